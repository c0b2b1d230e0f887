/*
 * Exercises the data module against a temporary program folder. It covers how Tdmgeneral connects
 * and reconnects and how it reports each kind of broken or busy database, how it deletes a record
 * after asking, and how Tdmprovincias names provinces and towns. It also covers how backups are
 * made, rotated and refused, and the column layout of every table. Each test builds a
 * testutil::ProgramFolder, which supplies the folder paths, settings written with set and read
 * with get, and recorders for shown dialogs and launched programs that the assertions inspect.
 * Direct checks of the data go through the connection named beta; tests that open other
 * connections name and remove them themselves. Static settings of Tdmgeneral that a test changes
 * are put back even when a check fails.
 */
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

#include "discopequeno.h"
#include "dmgen.h"
#include "dmprv.h"
#include "kqsqlite.h"
#include "testutil.h"
#include "udll.h"

namespace {
// Runs a single-value query on the beta connection and returns its first column, or -1 when no row
// comes back, as when the statement fails. borrarRegistro relies on this to tell a dropped table
// (-1) from an unchanged one.
int count(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database("beta"));
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}
}

class TstDatos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conectarReconnectRules();
    void conectarFailures_data();
    void conectarFailures();
    void conectarBusy();
    void engineMissingStartsInstaller();
    void probarShowsError();
    void borrarRegistro();
    void nombres();
    void nombresEnUnaPasada();
    void missingReferenceTableAsks();
    void busyReferenceTableSaysBusy();
    void copiaAutomatica_data();
    void copiaAutomatica();
    void backupIsConsistentAndNew();
    void copiaSinCandado_data();
    void copiaSinCandado();
    void copiaSinEspacio_data();
    void copiaSinEspacio();
    void copiasAutomaticasViejas_data();
    void copiasAutomaticasViejas();
    void copiaSinBaseNoDesplazaCopias();
    void schemaHasEveryColumn();
    void applicationTablesAreTheSchemas();
};

void TstDatos::conectarReconnectRules()
{
    testutil::ProgramFolder pf;
    // A new module connects at once to the databases folder named in the settings.
    Tdmgeneral dm;
    QVERIFY(!dm.FalloConexion());
    QCOMPARE(dm.RutaActual(), pf.databases());
    QVERIFY(!dm.PathCambiado());
    QVERIFY(dm.ProbarBD());

    // Same setting: nothing happens, the open table stays open.
    dm.ConectarBD();
    QVERIFY(dm.tbtest->Active());

    // Changed to a folder that does not exist: fails, creates nothing, not retried.
    const QString wrong = pf.path() + "/otra";
    // A folder that does not exist is written into the settings, so the module sees a changed
    // path.
    pf.set("Databases", "Path", wrong);
    QVERIFY(dm.PathCambiado());
    dm.ConectarBD();
    QVERIFY(dm.FalloConexion());
    QVERIFY(!QDir(wrong).exists());
    // The failed path is taken as the current one, so PathCambiado is false and the next
    // ConectarBD does not try again, which keeps FalloConexion set.
    QVERIFY(!dm.PathCambiado());
    dm.ConectarBD();
    QVERIFY(dm.FalloConexion());

    // Back to a good folder: connects again after the failure.
    pf.set("Databases", "Path", pf.databases());
    dm.ConectarBD();
    QVERIFY(!dm.FalloConexion());
    QVERIFY(dm.ProbarBD());
    // None of these failures shows a dialog; they are only recorded.
    QVERIFY(pf.dialogs->shown.isEmpty());
}

void TstDatos::conectarFailures_data()
{
    // Each row names a broken state of the databases folder or file, built in conectarFailures
    // before the module is created.
    QTest::addColumn<QString>("setup");
    QTest::newRow("no databases folder") << "nofolder";
    QTest::newRow("no database file") << "nofile";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("text file") << "text";
    QTest::newRow("database is a folder") << "folder";
    QTest::newRow("cut short") << "cut";
}

void TstDatos::conectarFailures()
{
    QFETCH(QString, setup);
    // The false argument lets each row build the databases folder and file itself.
    testutil::ProgramFolder pf(false);
    if (setup != "nofolder")
        QDir().mkpath(pf.databases());
    // The empty row opens the file without writing, which leaves it at 0 bytes; garbage writes
    // 4096 bytes of x; text writes a few lines of semicolon-separated data.
    if (setup == "garbage" || setup == "empty" || setup == "text") {
        QFile f(pf.database());
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (setup == "garbage")
            f.write(QByteArray(4096, 'x'));
        if (setup == "text")
            f.write("COD;DIR\n1;Calle Mayor\n");
    }
    if (setup == "folder")
        QVERIFY(QDir().mkpath(pf.database()));
    if (setup == "cut")
        QVERIFY(testutil::crearBaseDatos(pf.database()) && QFile::resize(pf.database(), 4096));
    // The file's bytes before the attempt; they are compared afterwards so that a failed
    // connection is shown never to change the file.
    const QByteArray antes = testutil::leer(pf.database());
    Tdmgeneral dm;
    QVERIFY(dm.FalloConexion());
    QVERIFY(!dm.UltimoError().isEmpty());
    if (setup == "empty")
        QVERIFY2(dm.UltimoError().contains(QString::fromUtf8("está vacío")), qPrintable(dm.UltimoError()));
    if (setup == "garbage" || setup == "text")
        QVERIFY2(dm.UltimoError().contains(QString::fromUtf8("no es una base de datos de la aplicación")),
                 qPrintable(dm.UltimoError()));
    if (setup == "folder")
        QCOMPARE(dm.UltimoError(), QString::fromUtf8("%1 es una carpeta, no la base de datos de la aplicación.").arg(pf.database()));
    if (setup == "cut")
        QCOMPARE(dm.UltimoError(), TextoBaseDanada(pf.database()));
    // Nothing can run on the connection of a database that failed.
    QVERIFY(!QSqlDatabase::contains(dm.GetDatabaseName()));
    QCOMPARE(testutil::leer(pf.database()), antes);
    QVERIFY(pf.launcher->started.isEmpty());
    QVERIFY(pf.dialogs->shown.isEmpty());
    if (setup == "nofolder" || setup == "nofile")
        QVERIFY(!QFile::exists(pf.database()));
    if (setup == "empty")
        QCOMPARE(QFileInfo(pf.database()).size(), 0);   // never made into a database
}

// Another program holds the database (an exclusive lock, as a long write
// or an upgrade has) past the busy timeout: the connection says it is busy.
void TstDatos::conectarBusy()
{
    testutil::ProgramFolder pf;
    std::atomic<bool> bloqueada{false};
    // The lock is taken on another thread through its own connection, so the module's connection
    // has to contend with it.
    std::thread otro([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "otro");
            db.setDatabaseName(pf.database());
            QSqlQuery q(db);
            if (!db.open() || !q.exec("BEGIN EXCLUSIVE"))
                qFatal("cannot lock the test database");
            bloqueada = true;
            // 6500 ms outlasts the 5000 ms that busyReferenceTableSaysBusy restores into
            // EsperaOcupada, so the module gives up while the lock is still held.
            QThread::msleep(6500);
            q.exec("ROLLBACK");
            db.close();
        }
        // Removed only after the scope has closed, so no QSqlDatabase copy of the connection is
        // still alive.
        QSqlDatabase::removeDatabase("otro");
    });
    // Waits until the transaction is open; creating the module earlier could let it connect before
    // the lock exists.
    while (!bloqueada)
        QThread::msleep(5);
    {
        Tdmgeneral dm;
        QVERIFY(dm.FalloConexion());
        QVERIFY2(dm.UltimoError().contains(QString::fromUtf8("ocupada por otro programa")), qPrintable(dm.UltimoError()));
        // The busy case must not fall into the not-a-database wording used for garbage files.
        QVERIFY(!dm.UltimoError().contains(QString::fromUtf8("no es una base de datos")));
    }
    otro.join();
}

void TstDatos::engineMissingStartsInstaller()
{
    testutil::ProgramFolder pf;
    // A driver name that no Qt SQL plugin provides stands for a missing engine.
    Tdmgeneral::NombreDriver = "QNOSUCHDRIVER";
    Tdmgeneral dm;
    // Restored right after construction and before any check, so a failing check cannot leave the
    // bad name behind for later tests.
    Tdmgeneral::NombreDriver = "QSQLITE";
    QVERIFY(dm.FalloConexion());
    QCOMPARE(pf.dialogs->texts(), QStringList({"Es necesario el instalar el motor de bases de datos"}));
    QCOMPARE(pf.launcher->started.size(), 1);
    // The installer started is vzdownload in the program folder.
    QCOMPARE(pf.launcher->started[0].program, pf.path() + "/vzdownload");
}

void TstDatos::probarShowsError()
{
    testutil::ProgramFolder pf;
    {
        Tdmgeneral dm;
        // The table is dropped behind the module's back through the shared beta connection.
        QSqlQuery(QSqlDatabase::database("beta")).exec("drop table fminm");
        QVERIFY(!dm.ProbarBD());
    }
    // Exactly one dialog, and it names the missing table in upper case.
    QCOMPARE(pf.dialogs->shown.size(), 1);
    QVERIFY(pf.dialogs->shown[0].text.contains("FMINM"));
}

void TstDatos::borrarRegistro()
{
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    ExecSQL("insert into fminm (COD, DIR) values (1,'a'),(2,'b'),(3,'c')");

    // With a No answer nothing is deleted; the question is then checked for its text, type 0 and
    // Yes/No buttons.
    pf.dialogs->answers = {mbNo};
    QVERIFY(!dm.BorrarRegistro("fminm", "COD=?", {2}));
    QCOMPARE(count("select count(*) from fminm"), 3);
    QCOMPARE(pf.dialogs->shown[0].text, QString::fromUtf8("¿Desea borrar este registro?"));
    QCOMPARE(pf.dialogs->shown[0].type, 0);
    QCOMPARE(pf.dialogs->shown[0].buttons, QList<int>({mbYes, mbNo}));

    pf.dialogs->answers = {mbYes};
    QVERIFY(dm.BorrarRegistro("fminm", "COD=?", {2}));
    QCOMPARE(count("select count(*) from fminm"), 2);

    // A value is bound, never pasted into the statement.
    pf.dialogs->answers = {mbYes};
    // If the text were pasted into the statement, the condition would match every row; the count
    // staying at 2 shows it matched none.
    QVERIFY(dm.BorrarRegistro("fminm", "DIR=?", {"x' or '1'='1"}));
    QCOMPARE(count("select count(*) from fminm"), 2);

    // A failing statement is reported, not swallowed.
    pf.dialogs->shown.clear();
    pf.dialogs->answers = {mbYes};
    QVERIFY(!dm.BorrarRegistro("nosuchtable", "COD=?", {1}));
    // Two dialogs: the confirming question, then the error.
    QCOMPARE(pf.dialogs->shown.size(), 2);
    QVERIFY(pf.dialogs->shown[1].text.startsWith("No se ha podido borrar el registro"));
    pf.dialogs->answers = {mbYes};
    // A table name carrying a second statement fails as a whole; count still returns 2, not -1, so
    // fminm was not dropped.
    QVERIFY(!dm.BorrarRegistro("fminm; drop table fminm", "1=1", {}));
    QCOMPARE(count("select count(*) from fminm"), 2);
}

void TstDatos::nombres()
{
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    // A French town with province 39 and town 7, a key that a Spanish lookup must not find.
    ExecSQL("insert into pueblos values ('FR',39,7,'Paris')");
    Tdmprovincias prv;
    QCOMPARE(prv.CodigoPais(), QString("ES"));
    QCOMPARE(prv.NombreProvincia(39), QString("Cantabria"));
    QCOMPARE(prv.NombreProvincia(99), QString());
    QCOMPARE(prv.NombrePueblo(39, 54611), QString("Santander"));
    QCOMPARE(prv.NombrePueblo(1, 1), QString::fromUtf8("Alegría-Dulantzi"));
    QCOMPARE(prv.NombrePueblo(39, 1), QString("Alfoz de Lloredo"));
    QCOMPARE(prv.NombrePueblo(39, 7), QString());   // another country's town
    QVERIFY(pf.dialogs->shown.isEmpty());

    // With no country row, a new Tdmprovincias has no country code and every lookup comes back
    // empty.
    ExecSQL("delete from FMPAIS");
    Tdmprovincias vacio;
    QCOMPARE(vacio.CodigoPais(), QString());
    QCOMPARE(vacio.NombreProvincia(39), QString());
    QCOMPARE(vacio.NombrePueblo(39, 54611), QString());
}

// A pass over many properties reads every town at once: the names are the
// ones asked one by one, another country's town and a missing one stay empty.
void TstDatos::nombresEnUnaPasada()
{
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    ExecSQL("insert into pueblos values ('FR',39,7,'Paris')");
    // 300 more Spanish towns in province 50, so the pass covers far more than the seeded towns.
    for (int i = 1; i <= 300; ++i)
        ExecSQL("insert into pueblos values ('ES',50,?,?)", {i, QString("Pueblo %1").arg(i)});
    Tdmprovincias prv;
    QList<QPair<int, int>> claves;
    QStringList esperados;
    {
        QSqlQuery q(QSqlDatabase::database("beta"));
        // The expected names come straight from the table, in the same order as the lookups below.
        QVERIFY(q.exec("select RefProvincia, idpueblo, pueblo from pueblos where pais='ES' order by RefProvincia, idpueblo"));
        while (q.next()) {
            claves << qMakePair(q.value(0).toInt(), q.value(1).toInt());
            esperados << q.value(2).toString();
        }
    }
    // More than the 300 inserted, since the seeded Spanish towns are included.
    QVERIFY(claves.size() > 300);
    // This object is alive for all the lookups below, and the names read while it exists must
    // equal the table's.
    Tdmprovincias::MemoriaNombres memoria;
    QStringList leidos;
    for (const auto &c : claves)
        leidos << prv.NombrePueblo(c.first, c.second);
    QCOMPARE(leidos, esperados);
    QCOMPARE(prv.NombrePueblo(39, 7), QString());        // another country's town
    QCOMPARE(prv.NombrePueblo(39, 999999), QString());   // no such town
    QCOMPARE(prv.NombrePueblo(39, 54611), QString("Santander"));
}

// A provinces table that is there but cannot be read now (another program
// holds the database): that is said, and no package is offered.
void TstDatos::busyReferenceTableSaysBusy()
{
    testutil::ProgramFolder pf;
    // A short wait for a busy database keeps the test quick; the scope guard puts 5000 back on
    // every way out of the test.
    Tdmgeneral::EsperaOcupada = 100;
    const auto espera = qScopeGuard([] { Tdmgeneral::EsperaOcupada = 5000; });
    Tdmgeneral dm;
    QVERIFY(!dm.FalloConexion());
    // Holds the database from another connection only after dm has connected, so the busy state
    // meets just the reference tables.
    testutil::BaseRetenida otro(pf.database());
    QVERIFY(otro.ok);
    // Yes is scripted so that an offered package would be accepted and appear in the launcher; the
    // empty launcher check below shows none was offered.
    pf.dialogs->answers = {mbYes};
    Tdmprovincias prv;
    // The only dialog is the message: the fixed heading, a carriage return, then
    // TextoBaseOcupada's wording.
    QCOMPARE(pf.dialogs->texts(),
             QStringList{QString::fromUtf8("No se pueden abrir las tablas de provincias y municipios:\r")
                         + TextoBaseOcupada(QStringLiteral("No se puede acceder a los datos"))});
    QVERIFY(!prv.tbPueblo->Active());
    QVERIFY(pf.launcher->started.isEmpty());
}

void TstDatos::missingReferenceTableAsks()
{
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    // Only provincias is missing, so the tables opened before it can be told apart from those
    // after it.
    ExecSQL("drop table provincias");
    // No declines the offer, so nothing is launched.
    pf.dialogs->answers = {mbNo};
    Tdmprovincias prv;
    QCOMPARE(pf.dialogs->shown.size(), 1);
    const auto &s = pf.dialogs->shown[0];
    QVERIFY(s.text.startsWith("Se ha producido un error al abrir las bases de datos de provincias\r"));
    QVERIFY(s.text.contains(PaginaDescargas()));
    QVERIFY(s.text.contains("provincias"));
    // Type 2, unlike the 0 of the delete question in borrarRegistro.
    QCOMPARE(s.type, 2);
    // tbPueblo, opened before the failure, stays active.
    QVERIFY(prv.tbPueblo->Active());
    QVERIFY(!prv.tbProvincia->Active());
    QVERIFY(!prv.tbpaises->Active());   // later tables stay closed
    QCOMPARE(prv.NombreProvincia(39), QString());
    QVERIFY(pf.launcher->started.isEmpty());
}

void TstDatos::copiaAutomatica_data()
{
    // auto_, numero and desde are the AutoBackup, AutoBackupNumero and BackupDesde settings before
    // the start; the After columns are the same settings afterwards.
    QTest::addColumn<QString>("auto_");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("desdeAfter");
    QTest::addColumn<QString>("numeroAfter");
    // The rows expect the counter to rise by one per start, with a copy made when the new counter
    // is a multiple of the period. Every start has period 1 and goes 5 to 6 with a copy. Not yet
    // due goes 17 to 18, and 18 is not a multiple of 20. Twentieth goes 19 to 20 with a copy.
    QTest::newRow("off: counter kept") << "N" << "1" << "5" << false << "5" << "1";
    QTest::newRow("every start") << "S" << "1" << "5" << true << "6" << "1";
    QTest::newRow("not yet due") << "S" << "20" << "17" << false << "18" << "20";
    QTest::newRow("twentieth") << "S" << "20" << "19" << true << "20" << "20";
    // A period that is a word, zero or negative is written back as 20: cada with 39 to 40 copies,
    // 0 with 3 to 4 does not, -3 with 19 to 20 does.
    QTest::newRow("word period") << "S" << "cada" << "39" << true << "40" << "20";
    QTest::newRow("zero period") << "S" << "0" << "3" << false << "4" << "20";
    QTest::newRow("negative period") << "S" << "-3" << "19" << true << "20" << "20";
    // A counter that is a word restarts at 1, which period 1 makes due.
    QTest::newRow("counter a word") << "S" << "1" << "muchas" << true << "1" << "1";
    // With nothing set, no copy is made and the counter stays empty, yet the period is still
    // written as 20.
    QTest::newRow("nothing set") << "" << "" << "" << false << "" << "20";
}

void TstDatos::copiaAutomatica()
{
    QFETCH(QString, auto_);
    QFETCH(QString, numero);
    QFETCH(QString, desde);
    QFETCH(bool, backup);
    testutil::ProgramFolder pf;
    pf.set("Preferencias", "AutoBackup", auto_);
    pf.set("Preferencias", "AutoBackupNumero", numero);
    pf.set("Preferencias", "BackupDesde", desde);
    // Each copy is one folder under dest, so counting folders counts copies.
    const QString dest = pf.path() + "/Backup";
    CopiaAutomatica(pf.databases(), dest);
    QTEST(pf.get("Preferencias", "BackupDesde"), "desdeAfter");
    QTEST(pf.get("Preferencias", "AutoBackupNumero"), "numeroAfter");
    const QStringList copies = QDir(dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(copies.size(), backup ? 1 : 0);
    // The confirmation is shown only when a copy is made.
    QCOMPARE(pf.dialogs->texts(), backup ? QStringList({"Copia de seguridad realizada...."}) : QStringList());
}

void TstDatos::backupIsConsistentAndNew()
{
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    ExecSQL("insert into fminm (COD, DIR) values (7,'Calle Mayor 1')");
    // An image under images checks that the copy takes the folder's other files besides the
    // database.
    QDir().mkpath(pf.databases() + "/images");
    QFile img(pf.databases() + "/images/img_7_0.jpg");
    QVERIFY(img.open(QIODevice::WriteOnly));
    img.write("jpegdata");
    img.close();

    QString error;
    const QString first = CopiaSeguridad(pf.databases(), pf.path() + "/Backup", &error);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    const QString second = CopiaSeguridad(pf.databases(), pf.path() + "/Backup", &error);
    QVERIFY(!second.isEmpty());
    QVERIFY(first != second);   // never over an earlier copy
    QVERIFY(QFile::exists(first + "/images/img_7_0.jpg"));
    {
        // The copy is opened through its own SQLite connection: it must hold the row written
        // before the backup and pass integrity_check.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy");
        db.setDatabaseName(first + "/beta.sqlite");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("select DIR from fminm where COD=7") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Calle Mayor 1"));
        QVERIFY(q.exec("pragma integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QString("ok"));
    }
    QSqlDatabase::removeDatabase("copy");

    // A backup into a place that cannot be written says so.
    testutil::ProgramFolder pf2;
    pf2.set("Preferencias", "AutoBackup", "S");
    pf2.set("Preferencias", "AutoBackupNumero", "1");
    // blocked is a file, so blocked/Backup cannot be made as a folder.
    QFile blocker(pf2.path() + "/blocked");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CopiaAutomatica(pf2.databases(), pf2.path() + "/blocked/Backup");
    // The automatic backup reports the failure in one dialog instead of the confirmation.
    QCOMPARE(pf2.dialogs->shown.size(), 1);
    QVERIFY(pf2.dialogs->shown[0].text.startsWith("No se ha podido realizar la copia de seguridad"));
}

void TstDatos::copiaSinCandado_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("full disk") << "lleno"
                               << QString::fromUtf8("No se puede escribir en la carpeta @: no queda espacio en el disco.\r"
                                                    "Libere espacio e inténtelo de nuevo.");
    QTest::newRow("another backup under way") << "otra" << QString::fromUtf8("Otro programa está haciendo una copia de seguridad en @");
}

// The lock of a backup folder that cannot be taken: another program's
// backup, or the real reason why its file cannot be made.
void TstDatos::copiaSinCandado()
{
    QFETCH(QString, caso);
    testutil::ProgramFolder pf;
    // A 256 KiB disk; where it cannot be mounted, only the full-disk row is skipped, with the
    // reason, since the other row does not use it.
    DiscoPequeno disco(256 * 1024);
    if (caso == "lleno" && !disco.montado)
        QSKIP(qPrintable(disco.motivo));
    const QString destino = caso == "lleno" ? disco.carpeta.path() : pf.path() + "/Backup";
    // The lock file name of a backup in progress in that destination; in the otra row this object
    // takes the lock first and keeps it for the rest of the test.
    QLockFile otra(destino + "/.copia-en-curso.lock");
    if (caso == "lleno")
        QVERIFY(disco.Llenar(0));
    else
        QVERIFY(QDir().mkpath(destino) && otra.tryLock(0));
    QString error;
    QVERIFY(CopiaSeguridad(pf.databases(), destino, &error).isEmpty());
    // The destination path is replaced by @ so the expected text does not depend on the temporary
    // folder.
    QTEST(error.replace(destino, "@"), "motivo");
    // No copy folder is left behind in either case.
    QCOMPARE(QDir(destino).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TstDatos::copiaSinEspacio_data()
{
    QTest::addColumn<int>("nodos");   // files and folders the disk takes; 0: no such limit
    QTest::newRow("no room for the database's bytes") << 0;
    // The engine says only that it cannot open the copy's file.
    QTest::newRow("no room for one more file") << 64;
}

// The lock fits on the backup's disk, the database's copy does not: said
// in the suite's words, of the backup folder; never of the folder the copy
// was being made in, which does not stay.
void TstDatos::copiaSinEspacio()
{
    QFETCH(int, nodos);
    testutil::ProgramFolder pf;
    // A 1 MiB disk, which also has a limit on files and folders when nodos is positive.
    DiscoPequeno disco(1024 * 1024, nodos);
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    const QString destino = disco.carpeta.filePath("Backup");
    QVERIFY(QDir().mkpath(destino));
    // The database is over 64 KiB, so the 16 KiB left free below cannot hold it.
    QVERIFY(QFileInfo(pf.database()).size() > 64 * 1024);
    // Room for the lock and the copy's folder.
    QVERIFY(nodos > 0 ? disco.AgotarNodos(2) : disco.Llenar(16 * 1024));
    QString error;
    // Both rows must end in the same wording about the backup folder, whether bytes or files run
    // out.
    QVERIFY(CopiaSeguridad(pf.databases(), destino, &error, TipoCopia::Automatica).isEmpty());
    QCOMPARE(error.replace(destino, "@"),
             QString::fromUtf8("No se puede copiar la base de datos en la carpeta @: no queda espacio en el disco.\r"
                               "Libere espacio e inténtelo de nuevo."));
    // AllEntries rather than Dirs alone: neither the half-made copy folder nor the lock may stay.
    QCOMPARE(QDir(destino).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TstDatos::copiasAutomaticasViejas_data()
{
    QTest::addColumn<int>("viejas");         // automatic copies already there, one a day
    QTest::addColumn<bool>("falla");         // the new backup fails
    QTest::addColumn<int>("quedan");         // of the old ones, the newest that stay
    QTest::addColumn<int>("anyo");           // when the old ones were made, by the clock of then
    // With 7 old copies and 4 kept, three are deleted; with 4 old ones, none are.
    QTest::newRow("seven old ones") << 7 << false << 4 << 2020;
    QTest::newRow("four old ones") << 4 << false << 4 << 2020;
    QTest::newRow("none yet") << 0 << false << 0 << 2020;
    // A failed backup deletes nothing.
    QTest::newRow("backup fails") << 7 << true << 7 << 2020;
    // The clock was ahead then and has been put right: the new copy's stamp
    // is the oldest, and it is still the one copy of today's data.
    QTest::newRow("clock put back") << 7 << false << 4 << 2099;
}

// After an automatic backup only the newest five automatic copies stay;
// copies the user made, cut-short ones and anything else are left alone.
void TstDatos::copiasAutomaticasViejas()
{
    QFETCH(int, viejas);
    QFETCH(bool, falla);
    QFETCH(int, quedan);
    QFETCH(int, anyo);
    testutil::ProgramFolder pf;
    pf.set("Preferencias", "AutoBackup", "S");
    pf.set("Preferencias", "AutoBackupNumero", "1");
    const QString destino = pf.path() + "/Backup";
    QStringList automaticas;
    for (int i = 0; i < viejas; ++i)
        automaticas << QString::number(anyo) + QStringLiteral("01%1-093000-automatica").arg(i + 1, 2, 10, QChar('0'));
    // A manual copy without the automatica suffix, a cut-short one ending in .parcial, and an
    // unrelated folder; none may be touched.
    const QStringList ajenas = {"20190101-120000", "20200110-093000-automatica.parcial", "mis documentos"};
    for (const QString &n : automaticas + ajenas) {
        QVERIFY(QDir().mkpath(destino + "/" + n + "/images"));
        QFile f(destino + "/" + n + "/beta.sqlite");
        // Each fake copy gets an images folder and a five-byte beta.sqlite, so it is laid out like
        // a real copy.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("copia") == 5);
    }
    // A databases folder that does not exist makes the backup fail.
    CopiaAutomatica(falla ? pf.path() + "/no-existe" : pf.databases(), destino);

    QStringList nuevas = QDir(destino).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // mid(viejas - quedan) picks the newest by name: for 7 and 4, mid(3) is days 04 to 07. Each
    // expected survivor is taken out of the listing, and the test fails if it is absent; what
    // remains must be only the new copy.
    for (const QString &n : automaticas.mid(viejas - quedan) + ajenas)
        QVERIFY2(nuevas.removeOne(n), qPrintable(n));
    QCOMPARE(nuevas.size(), falla ? 0 : 1);
    if (!falla) {
        // The new copy is named with its date and time followed by -automatica.
        QVERIFY2(QRegularExpression("^\\d{8}-\\d{6}-automatica$").match(nuevas.first()).hasMatch(), qPrintable(nuevas.first()));
        QVERIFY(QFile::exists(destino + "/" + nuevas.first() + "/beta.sqlite"));
        QVERIFY2(!automaticas.contains(nuevas.first()), qPrintable(nuevas.first()));   // the new one, not an old one
    }
    // The manual copy's file keeps its original content.
    QCOMPARE(testutil::leer(destino + "/20190101-120000/beta.sqlite"), QByteArray("copia"));
}

// A databases folder on a disk that is not plugged in: its mount point is
// there, empty. Its copy holds none of the agency's data and pushes out no
// copy that does.
void TstDatos::copiaSinBaseNoDesplazaCopias()
{
    testutil::ProgramFolder pf;
    pf.set("Preferencias", "AutoBackup", "S");
    pf.set("Preferencias", "AutoBackupNumero", "1");
    const QString destino = pf.path() + "/Backup";
    QStringList copias;
    // Five automatic copies of the real database, each a full copy of its file.
    for (int i = 1; i <= 5; ++i) {
        copias << QStringLiteral("2026120%1-093000-automatica").arg(i);
        QVERIFY(QDir().mkpath(destino + "/" + copias.last()));
        QVERIFY(QFile::copy(pf.database(), destino + "/" + copias.last() + "/beta.sqlite"));
    }
    const QString montaje = pf.path() + "/usb";
    // An empty folder serves as the databases folder, with no beta.sqlite in it.
    QVERIFY(QDir().mkpath(montaje));
    // Three starts with period 1, so each one is due; any copy of the empty folder that rotated
    // the old ones out would remove a real copy.
    for (int arranque = 0; arranque < 3; ++arranque)
        CopiaAutomatica(montaje, destino);
    // All five real copies must still be there.
    for (const QString &n : std::as_const(copias))
        QVERIFY2(QFile::exists(destino + "/" + n + "/beta.sqlite"), qPrintable(n));
}

// The 3.1 layout of the properties table, column by column.
void TstDatos::schemaHasEveryColumn()
{
    static const char *expected =
        "COD:I FECHA:T TIPO:I COD_PROV:I COD_POB:I ZONA:I DIR:A40 C_POSTAL:A5 DESCRIP:M OP:I PRECIOVENTA:N "
        "PRECIOALQUILER:N DIVISA:I SUP:N G_NHAB:I G_NBAN:I P_RAMPA:I P_PANCHA:I P_APP:I P_ATICO:I P_DUPLEX:I "
        "P_ESTUDIO:I P_SOLEADO:I P_NPLANTA:I P_OK:I P_M8:I I_ARME:I I_SMADERA:I I_HIDRO:I I_DVEN:I I_COCINA:I "
        "I_ASCENSOR:I I_BANYO:I I_VPVC:I I_VALUMINIO:I I_PSEGUR:I I_AA:I I_CALIND:I I_CALCEN:I E_BCOM:I "
        "E_ZJARDIN:I E_VIGILANCIA:I E_PISCINA:I E_GARAJE:I E_ZCOMERCIAL:I E_TRASTERO:I E_PGARAJE:I E_METRO:I "
        "E_TENIS:I COD_VZ:A50 ST_CLICKS:I ST_VIEWS:I F_RENUEVA:T O_ADOM:I ST_INFO:I ESTADO:A1 PAGO:I "
        "CON_COD_PROV:I CON_COD_POB:I CON_NOMBRE:A80 CON_DIR:A80 CON_C_POSTAL:A7 CON_OBS:A200 CON_TEL:A10 "
        "CON_TEL_MOVIL:A10 CON_COMISION:N EXPORTADO:I FOTO:I CON_PRECIO_MINIMO:N CON_HORARIO:A20 REG_EN:A80 "
        "REG_NO:A40 REG_TOMO:A40 REG_LIBRO:A40 REG_FOLIO:A40 REG_FINCA:A40 REG_INS:A40 REG_UTM:A60 "
        "REG_CATASTRO:A40 REG_DFISICOS:A60 REG_PROPIETARIOS:M REG_TITULO:A80 REG_CARGAS:M REG_VAL_MIN:N "
        "REG_VAL_MAX:N REG_GASTOS:M REG_OBS:M CON_HONO_PCT:N CON_HONO_FIJA:N CON_HONO_TOTAL:N CON_HONO_PRECIO:N "
        "OBS_P_RAMPA:A30 OBS_P_PANCHA:A30 OBS_P_M8:A30 OBS_I_ARME:A30 OBS_I_SMADERA:A30 OBS_I_HIDRO:A30 "
        "OBS_I_DVEN:A30 OBS_I_COCINA:A30 OBS_I_ASCENSOR:A30 OBS_I_BANYO:A30 OBS_I_VPVC:A30 OBS_I_VALUMINIO:A30 "
        "OBS_I_PSERGUR:A30 OBS_I_AA:A30 OBS_I_CALIND:A30 OBS_I_CALCEN:A30 OBS_E_BCOM:A30 OBS_E_ZJARDIN:A30 "
        "OBS_E_VIGILANCIA:A30 OBS_E_PISCINA:A30 OBS_E_GARAJE:A30 OBS_E_ZCOMERCIAL:A30 OBS_E_TRASTERO:A30 "
        "OBS_E_PGARAJE:A30 OBS_E_METRO:A30 OBS_E_TENIS:A30 OBS_P_SOLEADO:A30 OBS_P_OK:A30 OBS_O_ADOM:A30 "
        "OBS_GNBAN:A30 OBS_GNHAB:A30 OBS_SUP:A30 INF_PLANOS:I INF_LLAVES:I INF_HVIS:I INF_VIS:I INF_PROT:I "
        "INF_DOC_ESCR:I INF_DOC_AGUA:I INF_DOC_IBI:I INF_DOC_HIPO:I INF_DOC_LUZ:I INF_DOC_GAS:I INF_EXCLUSIVA:I "
        "INF_PREFE:I INF_NOT_ENC:I INF_ORIGEN:A50 INF_ESTADO:A50 INF_PERITO:A50 INF_OBS:M PUB_CAB:A80 "
        "PUB_PIE:A80 PUB_BODY:M PUB_MAX_PAL:I PUB_INC:I PUB_IPRECIO:I PUB_ISUP:I PUB_IESCAP:I "
        "OBS_INF_PLANOS:A30 OBS_INF_LLAVES:A30 OBS_INF_HVIS:A30 OBS_INF_VIS:A30 OBS_INF_PROT:A30 "
        "PUB_TR_CAB:A80 PUB_TR_PIE:A80 PUB_TR_BODY:M";
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    // Any other field type gives ?, so an unexpected type fails the comparison.
    auto describe = [](TTable &t) {
        QStringList out;
        for (int i = 0; i < t.FieldCount(); ++i) {
            const TField *f = t.Fields(i);
            QString code;
            switch (f->DataType()) {
            case TFieldType::ftInteger: code = "I"; break;
            case TFieldType::ftFloat: code = "N"; break;
            case TFieldType::ftDateTime: code = "T"; break;
            case TFieldType::ftMemo: code = "M"; break;
            case TFieldType::ftString: code = "A" + QString::number(f->Size()); break;
            default: code = "?";
            }
            out << f->FieldName() + ":" + code;
        }
        return out.join(' ');
    };
    TTable fminm("fminm");
    fminm.Open();
    // The count is checked apart from the string, so a different number of fields shows plainly in
    // the failure.
    QCOMPARE(fminm.FieldCount(), 157);
    QCOMPARE(describe(fminm), QString(expected));
    // COD is the only key field.
    QCOMPARE(fminm.KeyFields(), QStringList({"COD"}));

    // The remaining tables with their expected layouts, compared the same way.
    const QList<QPair<QString, QString>> others = {
        {"FDIMG", "COD:I ORDEN:I FECHA:T PATHORIGEN:A200 SIZE:I PATHDESTINO:A200 DESCRIP:A60 WIDTH:I HEIGHT:I"},
        {"FDDEL", "COD:I"},
        {"FMMSG", "COD:I ORDEN:I FECHA:T FROM:A50 STATUS:I BODY:A200"},
        {"FMGST", "COD:I ORDEN:I FECHA:T TIPO:A60 IMPORTE:N OBS:M"},
        {"FMAVS", "ID:I COD:A13 FECHA:T COD_PROV:I COD_POB:I GESTION:I OP:I HB_DESDE:I HB_HASTA:I TM_DESDE:I "
                  "TM_HASTA:I TIPO:I DIVISA:I DESDE:N HASTA:N NOMBRE:A60 TEL_MAIL:A60 HORARIO:A30"},
        {"FMTIPS", "title:A50 aviso:M link:M ISPRG:I"},
        {"FMPAIS", "cod:A5 pais:A50"},
        {"provincias", "pais:A5 idProvincia:I provincia:A50"},
        {"pueblos", "pais:A5 RefProvincia:I idpueblo:I pueblo:A50"},
    };
    for (const auto &o : others) {
        TTable t(o.first);
        t.Open();
        QCOMPARE(describe(t), o.second);
    }
    TTable img("FDIMG");
    img.Open();
    // FDIMG has a two-field key.
    QCOMPARE(img.KeyFields(), QStringList({"COD", "ORDEN"}));
}

// The tables vz demands of a database are those a new one is made with.
void TstDatos::applicationTablesAreTheSchemas()
{
    testutil::ProgramFolder pf;
    QStringList nuevas;
    {
        // A separate connection on the database of the new program folder; the scope closes it
        // before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "nueva");
        db.setDatabaseName(pf.database());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Names are lowered and SQLite's own tables are left out, so only application tables are
        // compared, whatever their letter case.
        QVERIFY(q.exec("select lower(name) from sqlite_master where type = 'table' and name not like 'sqlite%'"));
        while (q.next())
            nuevas << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("nueva");
    QStringList exigidas;
    for (const QString &t : Tdmgeneral::TablasAplicacion())
        exigidas << t.toLower();
    // Both lists are sorted, so the order of TablasAplicacion does not matter, but a duplicate
    // name would still make them differ.
    nuevas.sort();
    exigidas.sort();
    QCOMPARE(exigidas, nuevas);
}

QTEST_MAIN(TstDatos)
#include "tst_datos.moc"
