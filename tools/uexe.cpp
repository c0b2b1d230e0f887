#include "uexe.h"

#include "kqdialogs.h"
#include "kqlauncher.h"
#include "upath.h"

namespace {
void NoDisponible(const QString &que)
{
    ShowMessage(que + QStringLiteral(" no está disponible todavía."));
}
} // namespace

void PublicarXml(const QString &parametro)
{
    LanzarPrograma(ProgramaSuite(QStringLiteral("kqxml")),
                   parametro.isEmpty() ? QStringList() : QStringList{parametro});
}

void MostrarConfiguracion() { NoDisponible(QStringLiteral("El formulario de preferencias")); }
void MostrarSugerencia() { NoDisponible(QStringLiteral("El envío de sugerencias")); }
void MostrarCalculadora(double) { NoDisponible(QStringLiteral("La calculadora de hipotecas")); }
void MostrarDatosPropios() { NoDisponible(QStringLiteral("La ficha de datos propios")); }
void MostrarProgramas() { NoDisponible(QStringLiteral("La configuración de programas")); }

bool DetectarProgramas()
{
    NoDisponible(QStringLiteral("La instalación automática de programas"));
    return false;
}

void MostrarTips() { NoDisponible(QStringLiteral("El aviso del día")); }
void MostrarDonacion() { NoDisponible(QStringLiteral("La donación")); }
