// Lays out a complete program folder next to the programs: settings file,
// database of the 3.1 layout with Spain's reference data and the tips of the day,
// language files, print templates and the splash picture. Whatever already
// exists is left as it is (user data).
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

// Returns exit status 1, so main can return the call directly.
static int fail(const QString &msg)
{
    std::fprintf(stderr, "mkfolder: %s\n", qPrintable(msg));
    return 1;
}

// Copies each file under `from`, at any depth, to the same relative path under `to`, skipping
// files that exist. It stops at the first failed copy and returns false, keeping files already
// copied.
static bool copyMissing(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(to).filePath(QDir(from).relativeFilePath(src));
        if (QFileInfo::exists(dst))
            continue;
        QDir().mkpath(QFileInfo(dst).absolutePath());
        if (!QFile::copy(src, dst))
            return false;
    }
    return true;
}

static bool runScript(QSqlDatabase &db, const QString &file, QString *err)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) { *err = "cannot read " + file; return false; }
    QString text = QString::fromUtf8(f.readAll());
    QStringList lines;
    // Only whole lines that start with "--" are dropped; a comment after a statement stays in the
    // text.
    for (const QString &l : text.split('\n'))
        if (!l.trimmed().startsWith("--"))
            lines << l;
    // Statements are cut at every semicolon, so the script may not hold one inside a literal.
    for (const QString &stmt : lines.join('\n').split(';')) {
        if (stmt.trimmed().isEmpty())
            continue;
        QSqlQuery q(db);
        if (!q.exec(stmt)) { *err = q.lastError().text() + "\n" + stmt; return false; }
    }
    return true;
}

// Each row binds 'ES' first, then the first `columns`-1 fields as integers and the last as text.
// For example, "28;Madrid" with 2 columns binds ES, 28, Madrid. Rows with fewer fields are
// skipped, and any extra fields are ignored.
static bool loadCsv(QSqlDatabase &db, const QString &file, const QString &sql, int columns, QString *err)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) { *err = "cannot read " + file; return false; }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    in.readLine();   // header
    QSqlQuery q(db);
    q.prepare(sql);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(';');
        if (parts.size() < columns)
            continue;
        q.addBindValue(QStringLiteral("ES"));
        for (int i = 0; i < columns; ++i)
            q.addBindValue(i < columns - 1 ? QVariant(parts[i].trimmed().toInt()) : QVariant(parts[i].trimmed()));
        if (!q.exec()) { *err = q.lastError().text(); return false; }
    }
    return true;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return fail("usage: mkfolder <data dir> <program dir>");
    const QDir data(QString::fromLocal8Bit(argv[1]));
    const QDir prog(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(prog.path());

    const QString ini = prog.filePath("main.ini");
    if (!QFileInfo::exists(ini)) {
        if (!QFile::copy(data.filePath("main.ini"), ini))
            return fail("cannot write " + ini);
        // The settings file becomes readable and writable by its owner only.
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!copyMissing(data.filePath("idiomas"), prog.filePath("idiomas"))
        || !copyMissing(data.filePath("plantillas"), prog.filePath("plantillas"))
        || !copyMissing(data.filePath("images"), prog.filePath("images")))
        return fail("cannot copy languages, templates or the splash picture");

    const QString dbDir = prog.filePath("Databases");
    QDir().mkpath(dbDir);
    QDir().mkpath(QDir(dbDir).filePath("images"));
    QDir().mkpath(QDir(dbDir).filePath("imagesf"));
    const QString dbFile = QDir(dbDir).filePath("beta.sqlite");
    // With a database present, the run ends once the missing files and folders are in place.
    if (QFileInfo::exists(dbFile))
        return 0;

    // Build under a temporary name so a failed run leaves no half database.
    const QString tmp = dbFile + ".new";
    QFile::remove(tmp);
    QString err;
    bool ok = false;
    {
        // A named connection leaves the default one alone; the block destroys `db` before
        // removeDatabase drops the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mkfolder");
        db.setDatabaseName(tmp);
        if (!db.open())
            return fail(db.lastError().text());
        // Everything goes in one transaction. Each step after a failure is skipped by the `ok &&`
        // chain, and commit runs only when all steps succeeded.
        db.transaction();
        ok = runScript(db, data.filePath("schema.sql"), &err);
        if (ok) {
            QSqlQuery q(db);
            // The country row comes before the provinces and towns, which carry 'ES'.
            ok = q.exec("insert into FMPAIS (cod, pais) values ('ES', 'España')");
            if (!ok) err = q.lastError().text();
        }
        ok = ok && loadCsv(db, data.filePath("es-provincias.csv"),
                           "insert into provincias (pais, idProvincia, provincia) values (?,?,?)", 2, &err);
        ok = ok && loadCsv(db, data.filePath("es-municipios.csv"),
                           "insert into pueblos (pais, RefProvincia, idpueblo, pueblo) values (?,?,?,?)", 3, &err);
        ok = ok && runScript(db, data.filePath("tips.sql"), &err);
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("mkfolder");
    if (!ok) {
        QFile::remove(tmp);
        return fail(err);
    }
    // The database takes its real name only after the connection is closed and the build
    // succeeded.
    if (!QFile::rename(tmp, dbFile))
        return fail("cannot create " + dbFile);
    return 0;
}
