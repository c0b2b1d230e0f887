#include "uconexion.h"

#include <QApplication>
#include <QSqlDatabase>

#include "dmgen.h"
#include "kqdataset.h"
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

bool TablasDeReferencia(const Tdmgeneral &dm)
{
    const QSqlDatabase db = QSqlDatabase::database(dm.GetDatabaseName(), false);
    for (const QString &tabla : {QStringLiteral("FMPAIS"), QStringLiteral("provincias"), QStringLiteral("pueblos")}) {
        if (TTable::tableExists(db, tabla))
            continue;
        ShowMessage(QStringLiteral("No se puede abrir la base de datos:\r%1: no tiene la tabla %2.")
                        .arg(Tdmgeneral::TextoFicheroAjeno(Tdmgeneral::FicheroBaseDatos(dm.RutaActual())), tabla));
        return false;
    }
    return true;
}

void TituloAplicacionPaises()
{
    // The name, not the display name: Qt appends a display name to every
    // window caption, and each window has its own.
    QApplication::setApplicationName(TituloPaises);
}
