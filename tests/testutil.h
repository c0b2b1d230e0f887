#pragma once
// Shared test fixture: a throw-away program folder with "main.ini" and a
// database of the 3.1 layout, scripted dialogs and a recording launcher.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

#include "kqdialogs.h"
#include "kqini.h"
#include "kqlauncher.h"
#include "upath.h"

namespace testutil {

// Every file of a folder (hidden ones included) with its bytes.
using Carpeta = QMap<QString, QByteArray>;
inline Carpeta contenido(const QString &carpeta)
{
    Carpeta c;
    const QDir dir(carpeta);
    for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(n));
        if (f.open(QIODevice::ReadOnly))
            c.insert(n, f.readAll());
    }
    return c;
}

inline QByteArray leer(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs data/schema.sql (and optional extra statements) into a new SQLite file.
inline bool crearBaseDatos(const QString &fichero, bool conReferencia = true)
{
    QFile f(QStringLiteral(SCHEMA_DIR "/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QStringList lines;
    for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!l.trimmed().startsWith(QLatin1String("--")))
            lines << l;
    const QString conn = QStringLiteral("testutil-create");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(fichero);
        ok = db.open();
        for (const QString &stmt : lines.join(u'\n').split(u';')) {
            if (!ok || stmt.trimmed().isEmpty())
                continue;
            QSqlQuery q(db);
            ok = q.exec(stmt);
            if (!ok)
                qWarning() << q.lastError().text() << stmt;
        }
        if (ok && conReferencia) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("insert into FMPAIS values ('ES','España')"))
                 && q.exec(QStringLiteral("insert into provincias values ('ES',39,'Cantabria')"))
                 && q.exec(QStringLiteral("insert into provincias values ('ES',1,'Araba/Álava')"))
                 && q.exec(QStringLiteral("insert into pueblos values ('ES',39,54611,'Santander')"))
                 && q.exec(QStringLiteral("insert into pueblos values ('ES',39,1,'Alfoz de Lloredo')"))
                 && q.exec(QStringLiteral("insert into pueblos values ('ES',1,1,'Alegría-Dulantzi')"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

// A complete program folder in a temporary directory, made the current one.
class ProgramFolder {
public:
    explicit ProgramFolder(bool conBase = true, bool conReferencia = true)
    {
        EstablecerDirectorioPrograma(dir.path());
        KqIniFile(ini()).writeString(QStringLiteral("Preferencias"), QStringLiteral("Update"), QStringLiteral("30.35"));
        if (conBase) {
            QDir(dir.path()).mkpath(QStringLiteral("Databases"));
            ok = crearBaseDatos(database(), conReferencia);
        }
        dialogs = std::make_shared<ScriptedDialogs>();
        DialogService::setInstance(dialogs);
        launcher = std::make_shared<RecordedLauncher>();
        Launcher::setInstance(launcher);
    }
    ~ProgramFolder()
    {
        DialogService::setInstance(nullptr);
        Launcher::setInstance(nullptr);
        EstablecerDirectorioPrograma(QString());
    }
    QString path() const { return dir.path(); }
    QString ini() const { return QDir(dir.path()).filePath(QStringLiteral("main.ini")); }
    QString databases() const { return QDir(dir.path()).filePath(QStringLiteral("Databases")); }
    QString database() const { return QDir(databases()).filePath(QStringLiteral("beta.sqlite")); }
    void set(const QString &sec, const QString &key, const QString &value) { KqIniFile(ini()).writeString(sec, key, value); }
    QString get(const QString &sec, const QString &key) const { return KqIniFile(ini()).readString(sec, key); }

    QTemporaryDir dir;
    bool ok = true;
    std::shared_ptr<ScriptedDialogs> dialogs;
    std::shared_ptr<RecordedLauncher> launcher;
};

// Another program holding the database in a write transaction, so that
// this one finds it busy, until Soltar() or the end of the object.
class BaseRetenida {
public:
    explicit BaseRetenida(const QString &fichero)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre());
        db.setDatabaseName(fichero);
        ok = db.open() && QSqlQuery(db).exec(QStringLiteral("begin exclusive"));
    }
    ~BaseRetenida()
    {
        QSqlDatabase::database(nombre(), false).close();
        QSqlDatabase::removeDatabase(nombre());
    }
    void Soltar() { QSqlQuery(QSqlDatabase::database(nombre(), false)).exec(QStringLiteral("rollback")); }

    bool ok = false;

private:
    static QString nombre() { return QStringLiteral("testutil-otro-programa"); }
};

// The window shown and made the active one, as a user finds it.
inline void mostrarActiva(QWidget *w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("%s not active", qPrintable(w->objectName()));
}

// A child widget of a form by its object name; a missing one ends the test
// program, since every later step would be meaningless.
template <class T>
T *editor(QWidget *form, const char *nombre)
{
    T *w = form->findChild<T *>(QLatin1String(nombre));
    if (!w)
        qFatal("no editor %s", nombre);
    return w;
}

// The rows of a statement on the connection "beta".
using Filas = QList<QVariantList>;
inline Filas consultar(const QString &sql, const QVariantList &valores = {})
{
    Filas filas;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    if (!q.prepare(sql))
        qFatal("%s", qPrintable(q.lastError().text()));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    while (q.next()) {
        QVariantList f;
        for (int i = 0; i < q.record().count(); ++i)
            f << q.value(i);
        filas << f;
    }
    return filas;
}

} // namespace testutil

