#pragma once
// The statements and error codes that only SQLite has. Everything else in
// the suite is plain SQL with bound values, so these few names are what a
// shared server engine would have to provide again.
#include <QString>

class QSqlDatabase;
class QSqlError;

// Starts a transaction that takes the write lock at once, so the busy
// timeout of the connection applies to it (a deferred transaction that read
// first may be refused without waiting when another program writes). Raises
// EDatabaseError; a database held too long by another program is said so.
void IniciarTransaccionEscritura(QSqlDatabase &db);
void ConfirmarTransaccion(QSqlDatabase &db);   // raises EDatabaseError
void DeshacerTransaccion(QSqlDatabase &db);    // never raises
// Whether a transaction is still open on the connection. A failing
// statement may make the engine roll the whole transaction back by itself
// (OR ROLLBACK, RAISE(ROLLBACK), a full disk); what runs after it would then
// be saved statement by statement.
bool TransaccionAbierta(QSqlDatabase &db);

// Settings of a newly opened connection: no foreign-key enforcement (the
// suite's tables keep their own integrity), and pages read through a file
// mapping, since counting a large portfolio walks hundreds of index pages.
void AjustarConexion(QSqlDatabase &db);

// True when the error means another connection holds the database.
bool BaseOcupada(const QSqlError &error);
// The message for that case, naming what could not be done.
QString TextoBaseOcupada(const QString &accion);

// True when the engine found the file damaged, or no database at all.
bool BaseDanada(const QSqlError &error);
// The message for that case, naming the file when it is known.
QString TextoBaseDanada(const QString &fichero = QString());
// True when `fichero`, which begins as a database, has a broken header or is
// shorter than its header says: the rest was lost (a copy cut short, a full
// disk). A journal beside it may still complete it; then the engine decides.
bool BaseIncompleta(const QString &fichero);

// True when the engine could not write for lack of disk space; the text
// says so in the user's words instead of the engine's.
bool DiscoLlenoBD(const QSqlError &error);
QString TextoDiscoLleno();

// Writes a consistent copy of the whole database into `destino` (a new
// file) while other programs may use it. `carpeta`, when given, is the
// folder the user knows that `destino` is a staging file for: a failure
// names that folder instead.
bool CopiarBaseEnLinea(QSqlDatabase &db, const QString &destino, QString *error,
                       const QString &carpeta = QString());
