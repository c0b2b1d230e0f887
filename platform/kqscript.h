#pragma once
// The user's own SQL scripts ("Cargar SQL..."): running the user's
// statements is the job, so they are not bound; they are only split and run
// one by one, and the first one the database refuses is named.
#include <QString>
#include <QStringList>

// Statements of a script: a ";" outside quotes ('...', "...", `...`, [...])
// ends one where SQLite would call the statement complete (a CREATE TRIGGER
// runs to its "END;", the ";" inside its body included), and so does a line
// holding only "/"; lines are trimmed, empty statements skipped. Comments
// ("--" to the end of the line, "/* ... */") are left out.
QStringList DividirScript(const QString &texto);

// True for a statement that begins, ends or nests a transaction (BEGIN,
// COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE), which a script run inside a
// transaction of the program must not hold.
bool EsOrdenDeTransaccion(const QString &sentencia);

// Runs the statements in order, without a transaction (what ran stays). The
// index of the statement that failed and why, in the engine's own words,
// or -1 when all ran.
int EjecutarScript(const QStringList &sentencias, const QString &conexion, QString *error);
