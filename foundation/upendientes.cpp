/*
 * Keeps files in the databases folder in step with rows saved in a transaction. Before the commit,
 * Reemplazar copies the new content to a hidden temporary beside its target, and Borrar notes the
 * identity of a file to remove. Registrar writes these operations, under one random batch name,
 * into KQPENDIENTES inside the same transaction. After the commit, Aplicar renames and removes,
 * then deletes the batch's rows; Descartar drops the temporaries after a rollback. Recuperar runs
 * at start under the write lock, replays rows a killed program left, and removes temporaries that
 * no row names.
 */
#include "upendientes.h"

#include "kqdataset.h"
#include "kqfichero.h"
#include "kqsqlite.h"
#include "ulog.h"
#include "upath.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Holds the recorded operations, one row per operation, grouped by LOTE.
const QString kTabla = QStringLiteral("KQPENDIENTES");

QString nombreAleatorio()
{
    // 36 letters and digits; sizeof counts the terminating zero, hence the -1 below.
    static const char letras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    // Twelve characters give about 62 bits of randomness, used for batch names and for temporary
    // names.
    for (int i = 0; i < 12; ++i)
        s += QLatin1Char(letras[QRandomGenerator::global()->bounded(int(sizeof letras) - 1)]);
    return s;
}

// The absolute, cleaned databases folder; every recorded path is relative to it.
QString base() { return QDir::cleanPath(QFileInfo(PathDatabases()).absoluteFilePath()); }

// "images/img_3_0.jpg" for a file of the databases folder.
QString relativo(const QString &fichero)
{
    // A path outside the folder comes out starting with "..", or absolute when no relative path
    // exists. Both are refused, so the table never names a file elsewhere.
    const QString r = QDir(base()).relativeFilePath(QDir::cleanPath(QFileInfo(fichero).absoluteFilePath()));
    if (r.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(r))
        throw EInOutError(QStringLiteral("%1 no está en la carpeta de las bases de datos").arg(fichero));
    return r;
}

// A recorded name comes from the database, which may be damaged: only plain
// names in the known folders are ever renamed or removed.
bool nombreSeguro(const QString &r)
{
    // Accepts exactly "folder/name" with the folder one of Carpetas, as in "images/img_3_0.jpg". A
    // name with more parts, or with "." or "..", is refused.
    const QStringList partes = r.split(u'/');
    return partes.size() == 2 && TFicherosPendientes::Carpetas().contains(partes[0]) && !partes[1].isEmpty()
        && partes[1] != QLatin1String("..") && partes[1] != QLatin1String(".") && QDir::cleanPath(r) == r;
}

QString absoluto(const QString &r) { return QDir(base()).filePath(r); }

QSqlDatabase conexionAbierta(const QString &conexion)
{
    QSqlDatabase db = QSqlDatabase::database(conexion, false);
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta").arg(conexion));
    return db;
}

} // namespace

QString IdentidadFichero(const QString &fichero)
{
    // stat gives the device, inode, size and modification time to the nanosecond. A file that is
    // missing gives an empty identity.
    struct stat st {};
    if (::stat(QFile::encodeName(fichero).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec));
}

QStringList TFicherosPendientes::Carpetas()
{
    return {QStringLiteral("images"), QStringLiteral("imagesf")};
}

// Each object gets its own random batch name, so Aplicar deletes only its own rows.
TFicherosPendientes::TFicherosPendientes(QString conexion) : FConexion(std::move(conexion)), FLote(nombreAleatorio()) {}

TFicherosPendientes::~TFicherosPendientes()
{
    // Recorded but not applied: the commit may have happened, so the
    // temporaries stay for whoever applies the records.
    if (!FRegistrado)
        Descartar();
}

void TFicherosPendientes::Reemplazar(const QString &origen, const QString &destino, const QString &mensaje)
{
    // Called only for its check: a destination outside the databases folder raises before any copy
    // is made.
    relativo(destino);
    const QString carpeta = QFileInfo(destino).absolutePath();
    QString temporal, error;
    // Tries up to five random names and skips any already taken. A failed copy raises at once
    // rather than trying another name.
    for (int intento = 0; intento < 5 && temporal.isEmpty(); ++intento) {
        const QString t = QDir(carpeta).filePath(PrefijoTemporal() + nombreAleatorio());
        if (QFileInfo::exists(t))
            continue;
        // The temporary's name means nothing to the user: a failure names the folder.
        if (!CopiarFichero(origen, t, &error, carpeta))
            throw EInOutError(error.isEmpty() ? mensaje : mensaje + u'\r' + error);
        temporal = t;
    }
    // Five taken names in a row leave no temporary, and this raises with the caller's message.
    if (temporal.isEmpty())
        throw EInOutError(mensaje);
    // The identity stays empty; a replacement is recognised by its non-empty temporary.
    FOperaciones.append({temporal, destino, {}});
}

void TFicherosPendientes::Borrar(const QString &fichero)
{
    const QString identidad = IdentidadFichero(fichero);
    // A file already gone has no identity and adds no operation.
    if (!identidad.isEmpty())
        FOperaciones.append({{}, fichero, identidad});
}

void TFicherosPendientes::CrearTabla(const QString &conexion)
{
    // ORIGEN holds the temporary (null for a removal), DESTINO the target and IDENTIDAD the
    // identity of the file to remove. ID gives the order of replay.
    ExecSQL(QStringLiteral("create table if not exists %1 (ID INTEGER PRIMARY KEY, LOTE TEXT NOT NULL, ORIGEN TEXT, "
                           "DESTINO TEXT NOT NULL, IDENTIDAD TEXT)")
                .arg(kTabla),
            {}, conexion);
}

void TFicherosPendientes::Registrar()
{
    // With nothing to record, not even the table is created, so a save without files writes
    // nothing extra.
    if (FOperaciones.isEmpty())
        return;
    CrearTabla(FConexion);
    for (const TOperacion &op : std::as_const(FOperaciones))
        ExecSQL(QStringLiteral("insert into %1 (LOTE, ORIGEN, DESTINO, IDENTIDAD) values (?,?,?,?)").arg(kTabla),
                {FLote, op.temporal.isEmpty() ? QVariant() : QVariant(relativo(op.temporal)), relativo(op.destino),
                 op.identidad.isEmpty() ? QVariant() : QVariant(op.identidad)},
                FConexion);
    // Set only after every insert succeeded; from then on the destructor keeps the temporaries.
    FRegistrado = true;
}

bool TFicherosPendientes::Ejecutar(const TOperacion &op, QString *error)
{
    // For a removal, a file whose identity no longer matches (replaced or gone) is left alone and
    // counts as done. A failed remove is an error only while the file still exists.
    if (op.temporal.isEmpty()) {
        // Only the very file that was meant: a later save may have put a
        // new picture under the same name.
        if (IdentidadFichero(op.destino) == op.identidad && !QFile::remove(op.destino) && QFileInfo::exists(op.destino)) {
            *error = QStringLiteral("No se puede borrar %1").arg(op.destino);
            return false;
        }
        return true;
    }
    // rename() replaces the destination in one step.
    if (std::rename(QFile::encodeName(op.temporal).constData(), QFile::encodeName(op.destino).constData()) == 0)
        return true;
    // Already put in place by another program finishing our records.
    if (!QFileInfo::exists(op.temporal))
        return true;
    *error = QStringLiteral("No se puede poner %1 en su sitio").arg(op.destino);
    // The rename failed and the temporary is still there, so the operation stays to be tried
    // again.
    return false;
}

// Empty unless a test sets it.
std::function<void(int)> TFicherosPendientes::AntesDeOperacion;

void TFicherosPendientes::Aplicar()
{
    QStringList errores;
    int indice = 0;
    // Every operation is tried, even after a failure, and the errors are collected.
    for (const TOperacion &op : std::as_const(FOperaciones)) {
        if (AntesDeOperacion)
            AntesDeOperacion(indice++);
        QString error;
        if (!Ejecutar(op, &error))
            errores << error;
    }
    // Emptied whatever happened, so the destructor finds nothing left to discard.
    FOperaciones.clear();
    // Records are deleted only when every operation succeeded. After any failure the whole batch
    // stays for Recuperar, whose replay treats finished renames and removals as done.
    if (FRegistrado && errores.isEmpty()) {
        try {
            ExecSQL(QStringLiteral("delete from %1 where LOTE=?").arg(kTabla), {FLote}, FConexion);
        } catch (const std::exception &e) {
            // Done already; applying the records again changes nothing.
            qCWarning(lcFoundation) << "pending file records kept:" << e.what();
        }
    }
    // Cleared even when the records stay, since the operations list is already empty.
    FRegistrado = false;
    if (!errores.isEmpty()) {
        for (const QString &e : std::as_const(errores))
            qCWarning(lcFoundation).noquote() << e;
        // One line per failed operation, separated by '\r'.
        throw EInOutError(errores.join(u'\r'));
    }
}

void TFicherosPendientes::Descartar()
{
    // Only temporaries are removed; the files that were due for removal stay.
    for (const TOperacion &op : std::as_const(FOperaciones))
        if (!op.temporal.isEmpty())
            QFile::remove(op.temporal);
    FOperaciones.clear();
    FRegistrado = false;
}

void TFicherosPendientes::Recuperar(const QString &conexion)
{
    QSqlDatabase db = conexionAbierta(conexion);
    // The write lock is taken before reading, so no save can record or commit between the replay
    // and the sweep below.
    IniciarTransaccionEscritura(db);
    try {
        // Created here as well, so the first start on a database without the table succeeds.
        CrearTabla(conexion);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select ID, ORIGEN, DESTINO, IDENTIDAD from %1 order by ID").arg(kTabla)))
            throw EDatabaseError(q.lastError().text());
        QVariantList hechos;
        QSet<QString> conservados;
        while (q.next()) {
            const QString origen = q.value(1).toString();
            const QString destino = q.value(2).toString();
            QString error;
            bool hecho = true;
            // A refused row still counts as done and is deleted, so a damaged name is not tried
            // again at every start.
            if (!nombreSeguro(destino) || (!origen.isEmpty() && !nombreSeguro(origen))) {
                qCWarning(lcFoundation) << "pending file record refused:" << origen << destino;
            } else {
                const TOperacion op{origen.isEmpty() ? QString() : absoluto(origen), absoluto(destino),
                                    q.value(3).toString()};
                hecho = Ejecutar(op, &error);
                if (!hecho) {
                    qCWarning(lcFoundation).noquote() << error;
                    // The temporary must survive the sweep below, because its row stays for the
                    // next start.
                    conservados.insert(op.temporal);
                }
            }
            if (hecho)
                hechos << q.value(0);
        }
        // The select is finished first, so the deletes do not run while it is still open on the
        // table.
        q.finish();
        for (const QVariant &id : std::as_const(hechos))
            ExecSQL(QStringLiteral("delete from %1 where ID=?").arg(kTabla), {id}, conexion);

        // Holding the write lock, no save is between its copies and its
        // commit: a temporary nobody recorded belongs to a save that died.
        for (const QString &c : Carpetas()) {
            const QDir carpeta(absoluto(c));
            if (!carpeta.exists())
                continue;
            // Hidden and System are needed because the prefix starts with a dot, which QDir treats
            // as hidden on Unix.
            const QStringList restos =
                carpeta.entryList({PrefijoTemporal() + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
            for (const QString &n : restos)
                if (!conservados.contains(carpeta.filePath(n)))
                    QFile::remove(carpeta.filePath(n));
        }
        ConfirmarTransaccion(db);
    } catch (...) {
        // A failure rolls back the row deletions. Files already renamed or removed stay that way,
        // and replaying those rows later treats them as done.
        DeshacerTransaccion(db);
        throw;
    }
}
