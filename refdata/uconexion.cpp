#include "uconexion.h"

#include <QApplication>

#include "dmgen.h"
#include "kqdialogs.h"

std::unique_ptr<Tdmgeneral> ConectarBaseDatos()
{
    return std::make_unique<Tdmgeneral>(nullptr, Tdmgeneral::Recuperacion::Ninguna);
}

bool ConexionAbierta(const Tdmgeneral &dm)
{
    if (!dm.FalloConexion())
        return true;
    // A missing engine has been told by the data module, which starts its installer.
    if (!dm.UltimoError().contains(QLatin1String("error $2108")))
        ShowMessage(QStringLiteral("No se puede abrir la base de datos:\r%1").arg(dm.UltimoError()));
    return false;
}

void TituloAplicacionPaises()
{
    // The name, not the display name: Qt appends a display name to every
    // window caption, and each window has its own.
    QApplication::setApplicationName(TituloPaises);
}
