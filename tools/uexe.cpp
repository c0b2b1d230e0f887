#include "uexe.h"

#include "kqdialogs.h"
#include "kqlauncher.h"
#include "upath.h"

void NoDisponible(const QString &que)
{
    ShowMessage(que + QStringLiteral(" no está disponible todavía."));
}

void PublicarXml(const QString &parametro)
{
    LanzarPrograma(ProgramaSuite(QStringLiteral("kqxml")),
                   parametro.isEmpty() ? QStringList() : QStringList{parametro});
}
