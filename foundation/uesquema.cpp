/*
 * Adds to an existing table those columns it lacks. The table name, column names and types are
 * checked against fixed patterns first, because they are written into the statement text and not
 * bound. The driver's record of the table then shows which columns are absent. When some are
 * absent, a write transaction is opened and the absence is read again under its lock. One alter
 * statement runs for each missing column before the commit.
 */
#include "uesquema.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlRecord>

#include "kqdataset.h"

namespace {

void ComprobarNombre(const QString &nombre)
{
    // ASCII letters, digits and underscore, not starting with a digit, so a name can never close
    // the double quotes it is put in.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(nombre).hasMatch())
        throw EDatabaseError(QStringLiteral("Nombre no válido en el esquema: %1").arg(nombre));
}

void ComprobarTipo(const QString &tipo)
{
    // A word with an optional size in parentheses holding one or two numbers: "INTEGER",
    // "VARCHAR(60)" and "NUMERIC (10,2)" pass, "DOUBLE PRECISION" does not.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z]+( ?\\(\\d+(,\\d+)?\\))?$"));
    if (!valido.match(tipo).hasMatch())
        throw EDatabaseError(QStringLiteral("Tipo de columna no válido: %1").arg(tipo));
}

// The columns of `tabla` that are not there yet.
QList<TColumnaNueva> Ausentes(const QSqlDatabase &db, const QString &tabla, const QList<TColumnaNueva> &columnas)
{
    // The driver reads the layout, so no engine-specific statement is needed.
    const QSqlRecord actual = db.record(tabla);
    // The driver gives an empty record for a table it does not find.
    if (actual.isEmpty())
        throw EDatabaseError(QStringLiteral("No se encuentra la tabla %1.").arg(tabla));
    QList<TColumnaNueva> faltan;
    for (const TColumnaNueva &c : columnas) {
        bool hay = false;
        // Compared without regard to case, so "nombre" counts as present when the table has
        // "NOMBRE".
        for (int i = 0; i < actual.count() && !hay; ++i)
            hay = actual.fieldName(i).compare(c.nombre, Qt::CaseInsensitive) == 0;
        if (!hay)
            faltan << c;
    }
    return faltan;
}

} // namespace

QStringList AsegurarColumnas(const QString &conexion, const QString &tabla, const QList<TColumnaNueva> &columnas)
{
    ComprobarNombre(tabla);
    for (const TColumnaNueva &c : columnas) {
        ComprobarNombre(c.nombre);
        ComprobarTipo(c.tipo);
    }
    const QSqlDatabase db = QSqlDatabase::database(conexion, false);
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("La base de datos \"%1\" no está abierta").arg(conexion));
    // Nothing missing: this returns before the transaction, so an up-to-date table is never
    // locked.
    if (Ausentes(db, tabla, columnas).isEmpty())
        return {};

    // Read again under the write lock: another program may have added them
    // meanwhile, and adding a column twice fails.
    TTransaction transaccion(conexion);
    QStringList anadidas;
    for (const TColumnaNueva &c : Ausentes(db, tabla, columnas)) {
        ExecSQL(QStringLiteral("alter table \"%1\" add column \"%2\" %3").arg(tabla, c.nombre, c.tipo), {}, conexion);
        anadidas << c.nombre;
    }
    // If any alter raises, the commit is never reached and the transaction's destructor rolls
    // back, so none of the columns stays added.
    transaccion.commit();
    return anadidas;
}
