#pragma once
// Columns that the program added to a table after databases were already
// in use: an older database gets them when it is opened, and its rows and
// other columns stay as they were. Called once per connection:
//
//   AsegurarColumnas(QStringLiteral("beta"), QStringLiteral("FMAVS"),
//                    {{QStringLiteral("NOMBRE"), QStringLiteral("VARCHAR(60)")}});
#include <QList>
#include <QString>
#include <QStringList>

struct TColumnaNueva {
    QString nombre;   // an identifier, from the program
    QString tipo;     // "VARCHAR(60)", "INTEGER", ...
};

// Adds to `tabla` those of `columnas` it lacks (names compared without
// regard to case), all in one transaction, empty in every row. Gives the
// names added; a table that has them all is left alone and not locked.
// Raises EDatabaseError (missing table, bad name, locked database).
QStringList AsegurarColumnas(const QString &conexion, const QString &tabla, const QList<TColumnaNueva> &columnas);
