#include "udll.h"

#include "kqfichero.h"
#include "kqini.h"
#include "kqsqlite.h"
#include "ulog.h"
#include "upath.h"
#include "upendientes.h"
#include "ukqver.h"
#include "kqdialogs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>

namespace {
constexpr int kIteraciones = 100000;

QByteArray derivar(const QString &clave, const QByteArray &sal, int iteraciones)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, clave.toUtf8(), sal, iteraciones, 32);
}

bool esFicheroBase(const QString &nombre)
{
    return nombre == QLatin1String("beta.sqlite") || nombre == QLatin1String("beta.sqlite-wal")
        || nombre == QLatin1String("beta.sqlite-shm") || nombre == QLatin1String("beta.sqlite-journal");
}

// `mostrada`, when given, is the folder the user knows that `destino` is a
// staging folder in: failures name it instead.
bool copiarArbol(const QString &origen, const QString &destino, bool saltarBase, QString *error,
                 const QString &mostrada = QString())
{
    const QDir src(origen);
    if (!src.exists()) {
        *error = QStringLiteral("No existe la carpeta %1").arg(origen);
        return false;
    }
    const auto sinCarpeta = [&](const QString &carpeta) {
        *error = mostrada.isEmpty() ? QStringLiteral("No se puede crear la carpeta %1").arg(carpeta)
                                    : QStringLiteral("No se puede crear una carpeta en %1").arg(mostrada);
        return false;
    };
    if (!QDir().mkpath(destino))
        return sinCarpeta(destino);
    QDirIterator it(origen, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QString destAbs = QDir(destino).absolutePath();
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        // Never copy the backup into itself when it lies inside the source.
        if (fi.absoluteFilePath() == destAbs || fi.absoluteFilePath().startsWith(destAbs + u'/'))
            continue;
        const QString rel = src.relativeFilePath(path);
        const QString target = QDir(destino).filePath(rel);
        if (fi.isDir()) {
            if (!QDir().mkpath(target))
                return sinCarpeta(target);
            continue;
        }
        if (saltarBase && !rel.contains(u'/') && esFicheroBase(fi.fileName()))
            continue;
        // Copies of a save in progress are not pictures yet.
        if (saltarBase && fi.fileName().startsWith(TFicherosPendientes::PrefijoTemporal()))
            continue;
        QFile::remove(target);
        QString motivo;
        if (!CopiarFichero(path, target, &motivo, mostrada)) {
            *error = QStringLiteral("No se puede copiar %1\r%2").arg(path, motivo);
            return false;
        }
    }
    return true;
}
} // namespace

QString CodificarClave(const QString &clave)
{
    QByteArray sal(16, '\0');
    for (char &c : sal)
        c = char(QRandomGenerator::system()->bounded(256));
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIteraciones)
        .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(derivar(clave, sal, kIteraciones).toBase64()));
}

bool ComprobarClave(const QString &clave, const QString &codificada)
{
    const QStringList p = codificada.split(u'$');
    if (p.size() != 4 || p[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int it = p[1].toInt(&ok);
    if (!ok || it < 1 || it > 10000000)
        return false;
    const QByteArray sal = QByteArray::fromBase64(p[2].toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(p[3].toLatin1());
    const QByteArray calculado = derivar(clave, sal, it);
    if (esperado.size() != calculado.size() || esperado.isEmpty())
        return false;
    // Constant-time compare.
    unsigned char diff = 0;
    for (int i = 0; i < esperado.size(); ++i)
        diff |= static_cast<unsigned char>(esperado[i] ^ calculado[i]);
    return diff == 0;
}

bool CopiarDirectorio(const QString &origen, const QString &destino)
{
    QString error;
    if (!copiarArbol(origen, destino, false, &error)) {
        ShowMessage(error);
        return false;
    }
    return true;
}

namespace {
QString candado(const QString &destino) { return QDir(destino).filePath(QStringLiteral(".copia-en-curso.lock")); }
const QString kParcial = QStringLiteral(".parcial");

// Automatic copies carry their kind in the name: only they are removed
// when newer ones are made; a copy the user asked for stays.
const QString kAutomatica = QStringLiteral("-automatica");
constexpr int kCopiasAutomaticas = 5;

// Keeps the newest automatic copies. An older one is first renamed as cut
// short, so that one that cannot be removed whole never passes for a
// complete copy and the next start clears it. The copy just made always
// stays: after the clock was put back its stamp is older than the others'.
// Only copies that hold the database count: the copy of a folder without it
// (a disk not plugged in, its mount point empty) pushes none of them out.
void PurgarCopiasAutomaticas(const QString &destino, const QString &hecha)
{
    static const QRegularExpression nombre(QStringLiteral("^\\d{8}-\\d{6}") + kAutomatica + QStringLiteral("(-\\d+)?$"));
    const auto conBase = [](const QString &copia) {
        return QFileInfo(QDir(copia).filePath(QStringLiteral("beta.sqlite"))).isFile();
    };
    if (!conBase(hecha))
        return;
    const QDir dir(destino);
    const QString recienHecha = QFileInfo(hecha).fileName();
    QStringList copias;
    for (const QString &n : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (n != recienHecha && nombre.match(n).hasMatch() && conBase(dir.filePath(n)))
            copias << n;
    std::sort(copias.begin(), copias.end(), [](const QString &a, const QString &b) {
        // The same second: "-2" after the first, "-10" after "-9".
        const QString sa = a.left(15), sb = b.left(15);
        if (sa != sb)
            return sa < sb;
        return a.section(u'-', 3).toInt() < b.section(u'-', 3).toInt();
    });
    for (int i = 0; i + kCopiasAutomaticas - 1 < copias.size(); ++i) {
        const QString vieja = dir.filePath(copias.at(i));
        const QString cortada = vieja + kParcial;
        if (QFileInfo::exists(cortada) || !QDir().rename(vieja, cortada) || !QDir(cortada).removeRecursively())
            qCWarning(lcFoundation).noquote() << "No se puede borrar la copia de seguridad" << vieja;
    }
}
} // namespace

QString CopiaSeguridad(const QString &origen, const QString &destino, QString *error, TipoCopia tipo)
{
    // One backup at a time into a folder; the lock also tells the clean-up
    // of cut-short copies that this one is alive.
    if (!QDir().mkpath(destino)) {
        *error = QStringLiteral("No se puede crear la carpeta %1").arg(destino);
        return {};
    }
    QLockFile bloqueo(candado(destino));
    if (!bloqueo.tryLock(30000)) {
        // Only a lock held by another program means another backup; a lock
        // file that cannot be made (a full or read-only disk) says why, of
        // the folder the user chose.
        const QString causa = CausaSinBloqueo(bloqueo, destino);
        if (bloqueo.error() == QLockFile::LockFailedError)
            *error = QStringLiteral("Otro programa está haciendo una copia de seguridad en %1").arg(destino);
        else if (causa.isEmpty())
            *error = QStringLiteral("No se puede bloquear la carpeta %1").arg(destino);
        else
            *error = QStringLiteral("No se puede escribir en la carpeta %1: %2").arg(destino, causa);
        return {};
    }
    // A new folder every time: a failed copy never replaces a good one.
    const QString base = QDir(destino).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                                + (tipo == TipoCopia::Automatica ? kAutomatica : QString()));
    QString carpeta = base;
    for (int n = 2; QFileInfo::exists(carpeta); ++n)
        carpeta = base + QStringLiteral("-%1").arg(n);
    const QString temporal = carpeta + kParcial;
    QDir(temporal).removeRecursively();

    // The copy is made in `temporal` and renamed when whole: what fails is
    // told of the folder the user chose.
    bool ok = copiarArbol(origen, temporal, true, error, destino);
    const QString fichero = QDir(origen).filePath(QStringLiteral("beta.sqlite"));
    if (ok && QFileInfo::exists(fichero)) {
        const QString conexion = QStringLiteral("copia-%1").arg(QRandomGenerator::global()->generate());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
            db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(fichero).absoluteFilePath()).toString(QUrl::FullyEncoded)
                               + QStringLiteral("?mode=ro"));
            if (!db.open()) {
                ok = false;
                *error = db.lastError().text();
            } else {
                ok = CopiarBaseEnLinea(db, QDir(temporal).filePath(QStringLiteral("beta.sqlite")), error, destino);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(conexion);
    }
    if (ok && !QDir().rename(temporal, carpeta)) {
        ok = false;
        *error = QStringLiteral("No se puede crear la carpeta %1").arg(carpeta);
    }
    if (!ok) {
        QDir(temporal).removeRecursively();
        return {};
    }
    if (tipo == TipoCopia::Automatica)
        PurgarCopiasAutomaticas(destino, carpeta);
    return carpeta;
}

void LimpiarCopiasParciales(const QString &destino)
{
    const QDir dir(destino);
    if (!dir.exists())
        return;
    QLockFile bloqueo(candado(destino));
    if (!bloqueo.tryLock(0))
        return;   // a backup is being made right now
    for (const QString &n : dir.entryList({u'*' + kParcial}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!QDir(dir.filePath(n)).removeRecursively())
            qCWarning(lcFoundation).noquote() << "No se puede borrar" << dir.filePath(n);
}

QString CopiaAutomatica(const QString &origen, const QString &destino)
{
    const QString sec = QStringLiteral("Preferencias");
    // A counter that cannot be written (a full disk) does not stop the
    // start, nor a backup that is due: the first reason goes to the caller.
    QString fallo;
    const auto escribir = [&](const QString &clave, const QString &valor) {
        try {
            EscribirIni(sec, clave, valor);
        } catch (const std::exception &e) {
            if (fallo.isEmpty())
                fallo = QString::fromStdString(e.what());
        }
    };
    bool ok = false;
    int n = LeerIni(sec, QStringLiteral("AutoBackupNumero")).trimmed().toInt(&ok);
    if (!ok || n < 1) {   // a word, 0 or a negative period: the default
        n = 20;
        escribir(QStringLiteral("AutoBackupNumero"), QStringLiteral("20"));
    }
    int c = LeerIni(sec, QStringLiteral("BackupDesde")).trimmed().toInt(&ok);
    c = ok ? c + 1 : 1;
    if (LeerIniSiNo(sec, QStringLiteral("AutoBackup")) && c % n == 0) {
        QString error;
        if (!CopiaSeguridad(origen, destino, &error, TipoCopia::Automatica).isEmpty())
            ShowMessage(QStringLiteral("Copia de seguridad realizada...."));
        else
            ShowMessage(QStringLiteral("No se ha podido realizar la copia de seguridad:\r") + error);
    }
    if (LeerIniSiNo(sec, QStringLiteral("AutoBackup")))
        escribir(QStringLiteral("BackupDesde"), QString::number(c));
    return fallo;
}

bool AcercaDe()
{
    ShowMessage(QStringLiteral("Casmira. Gestion de inmuebles\rVersión ") + VersionAplicacion());
    return true;
}
