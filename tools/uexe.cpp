/*
 * Launches the suite program kqxml, passing the argument only when it is non-empty.
 */
#include "uexe.h"

#include "kqlauncher.h"
#include "upath.h"

void PublicarXml(const QString &parametro)
{
    LanzarPrograma(ProgramaSuite(QStringLiteral("kqxml")),
                   parametro.isEmpty() ? QStringList() : QStringList{parametro});
}
