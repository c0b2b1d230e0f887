#include "kqsqlite.h"

#include "kqdataset.h"
#include "kqfichero.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// SQLITE_BUSY and SQLITE_LOCKED, with or without extended codes.
bool codigoOcupado(const QString &nativo)
{
    bool ok = false;
    const int c = nativo.toInt(&ok);
    return ok && ((c & 0xff) == 5 || (c & 0xff) == 6);
}

// SQLITE_CANTOPEN, with or without extended codes.
bool codigoNoAbre(const QString &nativo)
{
    bool ok = false;
    const int c = nativo.toInt(&ok);
    return ok && (c & 0xff) == 14;
}

// SQLITE_CORRUPT and SQLITE_NOTADB, with or without extended codes.
bool codigoDanada(const QString &nativo)
{
    bool ok = false;
    const int c = nativo.toInt(&ok);
    return ok && ((c & 0xff) == 11 || (c & 0xff) == 26);
}

// SQLITE_FULL, with or without extended codes.
bool codigoLleno(const QString &nativo)
{
    bool ok = false;
    const int c = nativo.toInt(&ok);
    return ok && (c & 0xff) == 13;
}

void ejecutar(QSqlDatabase &db, const QString &sql, const QString &accion)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return;
    const QSqlError e = q.lastError();
    if (BaseOcupada(e))
        throw EDatabaseError(TextoBaseOcupada(accion));
    if (DiscoLlenoBD(e))
        throw EDatabaseError(QStringLiteral("%1: %2").arg(accion, TextoDiscoLleno()));
    throw EDatabaseError(QStringLiteral("%1: %2").arg(accion, e.text()));
}
} // namespace

bool BaseOcupada(const QSqlError &error)
{
    return codigoOcupado(error.nativeErrorCode())
        || error.text().contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

bool BaseDanada(const QSqlError &error)
{
    return codigoDanada(error.nativeErrorCode())
        || error.text().contains(QLatin1String("database disk image is malformed"), Qt::CaseInsensitive)
        || error.text().contains(QLatin1String("file is not a database"), Qt::CaseInsensitive);
}

QString TextoBaseDanada(const QString &fichero)
{
    const QString base = fichero.isEmpty() ? QStringLiteral("La base de datos") : QStringLiteral("La base de datos ") + fichero;
    return base + QStringLiteral(" está dañada y no se puede usar.\rRestaure una copia de seguridad.");
}

bool BaseIncompleta(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray cabecera = f.read(100);
    if (cabecera.size() < 100)
        return true;
    // A journal left by a write cut short puts the file right on opening.
    if (QFileInfo::exists(fichero + QStringLiteral("-journal")) || QFileInfo::exists(fichero + QStringLiteral("-wal")))
        return false;
    const auto *h = reinterpret_cast<const uchar *>(cabecera.constData());
    quint32 pagina = qFromBigEndian<quint16>(h + 16);
    if (pagina == 1)
        pagina = 65536;
    if (pagina < 512 || pagina > 65536 || (pagina & (pagina - 1)) != 0)
        return true;
    // The page count is kept in the header only while its change counter
    // matches the one beside it; older writers left it stale.
    const quint32 paginas = qFromBigEndian<quint32>(h + 28);
    if (paginas == 0 || qFromBigEndian<quint32>(h + 24) != qFromBigEndian<quint32>(h + 92))
        return false;
    return f.size() < qint64(pagina) * paginas;
}

bool DiscoLlenoBD(const QSqlError &error)
{
    return codigoLleno(error.nativeErrorCode())
        || error.text().contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
}

QString TextoDiscoLleno()
{
    return QStringLiteral("no queda espacio en el disco de la base de datos.\rLibere espacio e inténtelo de nuevo.");
}

QString TextoBaseOcupada(const QString &accion)
{
    return QStringLiteral("%1: la base de datos está ocupada por otro programa.\rInténtelo de nuevo en unos momentos.")
        .arg(accion);
}

void IniciarTransaccionEscritura(QSqlDatabase &db)
{
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("No se puede iniciar la transacción: la base de datos no está abierta"));
    ejecutar(db, QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("No se puede iniciar la transacción"));
}

void ConfirmarTransaccion(QSqlDatabase &db)
{
    ejecutar(db, QStringLiteral("COMMIT"), QStringLiteral("No se han podido grabar los cambios"));
}

void DeshacerTransaccion(QSqlDatabase &db)
{
    if (db.isOpen())
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
}

bool TransaccionAbierta(QSqlDatabase &db)
{
    // A deferred BEGIN takes no lock and changes nothing: it is only refused
    // inside a transaction.
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("BEGIN"))) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return q.lastError().text().contains(QLatin1String("within a transaction"));
}

bool CopiarBaseEnLinea(QSqlDatabase &db, const QString &destino, QString *error, const QString &carpeta)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("vacuum into ?"));
    q.addBindValue(destino);
    if (q.exec())
        return true;
    if (!error)
        return false;
    const QSqlError e = q.lastError();
    if (BaseOcupada(e)) {
        *error = TextoBaseOcupada(QStringLiteral("No se puede copiar la base de datos"));
        return false;
    }
    // The disk that is full is the copy's, not the database's.
    bool lleno = DiscoLlenoBD(e);
    QString motivo = lleno ? TextoSinEspacio() : e.text();
    if (codigoNoAbre(e.nativeErrorCode())) {
        // "Unable to open" hides the system's reason: making the file tells it.
        QFile prueba(destino);
        if (prueba.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            prueba.remove();
        else
            motivo = MotivoSistema(prueba.errorString());
        lleno = motivo == TextoSinEspacio();
    }
    if (carpeta.isEmpty()) {
        *error = lleno ? QStringLiteral("No se puede copiar la base de datos: ") + motivo : motivo;
        return false;
    }
    // The engine's text may name the file it could not write: a staging name.
    motivo.replace(QStringLiteral(": ") + destino, QString()).replace(destino, carpeta);
    *error = QStringLiteral("No se puede copiar la base de datos en la carpeta %1: %2").arg(carpeta, motivo);
    return false;
}

void AjustarConexion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("pragma foreign_keys=off"));
    // The engine caps the mapping at its own limit; writes are unchanged.
    q.exec(QStringLiteral("pragma mmap_size=2147418112"));
}
