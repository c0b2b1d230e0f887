/*
 * Tests the program's start-up routine ArrancarVz end to end on a temporary program folder. Each
 * test prepares the settings file and the database, runs one start, and then checks the result,
 * the texts the user was shown in order, the programs launched, the main window, and what was left
 * on disk. Message-box answers come from a scripted dialog service. Modal forms that the start
 * opens (preferences, password) are closed by a timer that polls the active modal widget every 10
 * ms, and each one is noted in the shown list as "<preferencias>" or "<clave>". Static Tdmgeneral
 * settings that a test changes are put back by scope guards, and paths inside the shown texts are
 * replaced by placeholders such as @db so that the data rows can name them.
 */
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "discopequeno.h"
#include "frconf.h"
#include "frsgr.h"
#include "testutil.h"
#include "useg.h"
#include "vz.h"

// The start-up of vz, driven through scripted dialogs and a recording launcher.
class TstArranque : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sequence_data();
    void sequence();
    void carpetaCorregida_data();
    void carpetaCorregida();
    void discoLleno_data();
    void discoLleno();
    void baseOcupada_data();
    void baseOcupada();
    void ajustesIlegibles_data();
    void ajustesIlegibles();
    void versionCheckOncePerDay();
    void indexBuiltOnceWithAWaitingWindow();
};

// Each row gives a setup keyword that sequence() acts on, the scripted message-box answers, the
// expected ResultadoArranque as an int, the exact texts in the order shown, the programs started
// relative to the program folder, and whether a main window must exist.
void TstArranque::sequence_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("texts");      // what the user sees, in order
    QTest::addColumn<QStringList>("started");    // programs started
    QTest::addColumn<bool>("mainWindow");

    // Final box for a missing databases folder; unlike the other fatal boxes it does not repeat
    // the cause, but names the folder as the probable reason.
    const QString fatal = QString::fromUtf8("¡Error grave!. \rLa aplicacion no ha podido iniciarse.\r Probablemente el directorio de las bases de datos no existe");
    const QString towns = QString::fromUtf8("No tiene municipios cargardos, ¿desea cargarlos ahora?");

    // An untouched folder asks nothing, starts nothing and ends at the main window.
    QTest::newRow("normal") << "" << QList<int>{} << int(ResultadoArranque::Principal) << QStringList() << QStringList() << true;
    // A missing or older Update key in the settings leads to the migration notice and to Migrasta
    // being launched instead of the main window.
    QTest::newRow("update missing") << "noupdate" << QList<int>{} << int(ResultadoArranque::Migracion)
                                    << QStringList({"Se van a realizar cambios en la base de datos (ver.30.35)"})
                                    << QStringList({"Migrasta"}) << false;
    QTest::newRow("update older") << "update30" << QList<int>{} << int(ResultadoArranque::Migracion)
                                  << QStringList({"Se van a realizar cambios en la base de datos (ver.30.35)"})
                                  << QStringList({"Migrasta"}) << false;
    // The towns question is asked in both rows; mbNo goes on to the main window, while mbYes
    // launches Terrolan and opens no main window.
    QTest::newRow("empty towns, no") << "notowns" << QList<int>{mbNo} << int(ResultadoArranque::Principal)
                                     << QStringList({towns}) << QStringList() << true;
    QTest::newRow("empty towns, yes") << "notowns" << QList<int>{mbYes} << int(ResultadoArranque::Municipios)
                                      << QStringList({towns}) << QStringList({"Terrolan"}) << false;
    // Twice the preferences are offered to fix the folders; closed each time.
    const QString preferencias = QStringLiteral("<preferencias>");
    // The lock dialog closed by its close box: nothing of the data is shown.
    QTest::newRow("locked, closed") << "locked" << QList<int>{} << int(ResultadoArranque::Bloqueado)
                                    << QStringList({"<clave>"}) << QStringList() << false;
    // A wrong folder or file gets two chances; what is wrong with the
    // database is said first, and again by the last box. No package is
    // offered, no Terrolan started.
    const QString noAbre = QStringLiteral("No se ha podido abrir la base de datos.\r");
    // Prefix of the last box; nombrada appends the cause to it, whereas the missing-folder row
    // ends with `fatal` instead.
    const QString grave = QString::fromUtf8("¡Error grave!. \rLa aplicacion no ha podido iniciarse.\r ");
    // Three reports of the cause, with a preferences form (closed unchanged by the timer) after
    // each of the first two, then the final box: six entries in all.
    const auto dosOcasiones = [&](const QString &causa, const QString &final) {
        return QStringList({noAbre + causa, preferencias, noAbre + causa, preferencias, noAbre + causa, final});
    };
    const auto nombrada = [&](const QString &causa) { return dosOcasiones(causa, grave + causa); };
    QTest::newRow("no database") << "nodb" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                 << dosOcasiones("No existe la carpeta de las bases de datos @dbs", fatal)
                                 << QStringList() << false;
    QTest::newRow("empty database file") << "emptydb" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                         << nombrada(QString::fromUtf8("El fichero @db está vacío: no es una base de "
                                                                       "datos de la aplicación.\rRestaure una copia de seguridad."))
                                         << QStringList() << false;
    QTest::newRow("foreign file") << "foreigndb" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                  << nombrada(QString::fromUtf8("El fichero @db no es una base de datos de la aplicación."))
                                  << QStringList() << false;
    QTest::newRow("database is a folder") << "folderdb" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                          << nombrada(QString::fromUtf8("@db es una carpeta, no la base de datos de la aplicación."))
                                          << QStringList() << false;
    const QString danada = QString::fromUtf8("La base de datos @db está dañada y no se puede usar.\rRestaure una copia de seguridad.");
    // The number after "cut" is the size the file is truncated to; both sizes must be reported as
    // a damaged database.
    QTest::newRow("cut to 100 bytes") << "cut100" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                      << nombrada(danada) << QStringList() << false;
    QTest::newRow("cut to 200000 bytes") << "cut200000" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                         << nombrada(danada) << QStringList() << false;
    const QString restaurar = QStringLiteral("\rRestaure una copia de seguridad.");
    QTest::newRow("test table missing") << "nofminm" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                        << nombrada("A la base de datos @db le falta la tabla fminm." + restaurar)
                                        << QStringList() << false;
    QTest::newRow("pictures table missing") << "nofdimg" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                            << nombrada("A la base de datos @db le falta la tabla FDIMG." + restaurar)
                                            << QStringList() << false;
    QTest::newRow("reference tables missing") << "noreference" << QList<int>{mbYes} << int(ResultadoArranque::ErrorGrave)
                                              << nombrada("A la base de datos @db le faltan las tablas FMPAIS, provincias, "
                                                          "pueblos." + restaurar)
                                              << QStringList() << false;
    // Only a missing engine ends the start at once.
    QTest::newRow("no engine") << "noengine" << QList<int>{} << int(ResultadoArranque::SinConexion)
                               << QStringList({"Es necesario el instalar el motor de bases de datos"})
                               << QStringList({"vzdownload"}) << false;
    QTest::newRow("towns table missing") << "nopueblos" << QList<int>{mbYes} << int(ResultadoArranque::ErrorGrave)
                                         << nombrada("A la base de datos @db le falta la tabla pueblos." + restaurar)
                                         << QStringList() << false;
}

// The setup keyword alters the folder before the start; the checks that follow compare what the
// user saw and what stayed on disk.
void TstArranque::sequence()
{
    QFETCH(QString, setup);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, started);
    QFETCH(bool, mainWindow);

    // The flag is false only for nodb, which later checks that no database file exists at the
    // expected path.
    testutil::ProgramFolder pf(setup != "nodb");
    // BackupDesde starts at 0 so the end of the test can tell whether the start reached the backup
    // step and moved the counter to 1.
    pf.set("Preferencias", "PantallaInicial", "S");
    pf.set("Preferencias", "AutoBackup", "S");
    pf.set("Preferencias", "AutoBackupNumero", "20");
    pf.set("Preferencias", "BackupDesde", "0");
    // Both update rows expect the migration path: one with no Update key at all, one with an older
    // version.
    if (setup == "noupdate")
        KqIniFile(pf.ini()).deleteKey("Preferencias", "Update");
    if (setup == "update30")
        pf.set("Preferencias", "Update", "30.30");
    // Password protection on with an encoded key; the timer closes the TfrSeguridad form, so the
    // start ends as Bloqueado.
    if (setup == "locked") {
        pf.set("Password", "ActivarPWD", "S");
        pf.set("Password", "Password", CodificarClaveAcceso("Clave1"));
    }
    {
        // The damage is done through a separate "setup" connection inside a block, so that the
        // QSqlDatabase handle is gone before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
        db.setDatabaseName(pf.database());
        // Skipped for nodb, because opening an SQLite file creates it and that row requires that
        // no file appear.
        if (setup != "nodb" && db.open()) {
            QSqlQuery q(db);
            if (setup == "notowns") q.exec("delete from pueblos");
            if (setup == "nofminm") q.exec("drop table fminm");
            if (setup == "nopueblos") q.exec("drop table pueblos");
            if (setup == "nofdimg") q.exec("drop table FDIMG");
            if (setup == "noreference")
                for (const char *t : {"FMPAIS", "provincias", "pueblos"})
                    q.exec(QStringLiteral("drop table %1").arg(QLatin1String(t)));
            // 20000 towns make the file larger than 400000 bytes, which the truncation step below
            // requires.
            if (setup == "cut200000") {
                // Enough towns that the file is several times the 200,000 bytes kept.
                QVERIFY(q.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                               "insert into pueblos select 'ES', 39, 100000 + i, 'Pueblo ' || i from n"));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("setup");
    // emptydb leaves a zero-byte file; foreigndb then writes plain text, so the file is not an
    // SQLite database.
    if (setup == "emptydb" || setup == "foreigndb") {
        QFile f(pf.database());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (setup == "foreigndb")
            f.write("Listado de inmuebles\n1;Calle Mayor;250000\n");
    }
    if (setup.startsWith("cut")) {
        // "cut100" gives mid(3) = "100", i.e. 100; the file must exceed 200 bytes before it is cut
        // down to exactly 100.
        const qint64 conservados = setup.mid(3).toLongLong();
        QVERIFY(QFileInfo(pf.database()).size() > 2 * conservados);
        QVERIFY(QFile::resize(pf.database(), conservados));
    }
    // The database file is replaced by a folder with the same path.
    if (setup == "folderdb") {
        QVERIFY(QFile::remove(pf.database()));
        QVERIFY(QDir().mkpath(pf.database()));
    }
    // Snapshot taken after the damage; it is compared after any start that ends in ErrorGrave.
    const QByteArray baseAntes = testutil::leer(pf.database());

    // A driver name that no driver has; the guard puts QSQLITE back even when a check returns
    // early, so later tests get the real driver.
    if (setup == "noengine")
        Tdmgeneral::NombreDriver = QStringLiteral("QNINGUNO");
    const auto motor = qScopeGuard([] { Tdmgeneral::NombreDriver = QStringLiteral("QSQLITE"); });

    // The scripted message boxes use these answers in order.
    pf.dialogs->answers = answers;
    // The forms that start-up opens are closed as a user would, each noted
    // in order among what the user sees.
    QTimer formularios;
    formularios.setInterval(10);
    // Runs inside the event loops the start spins for its modal forms: preferences are closed with
    // TBXButton2 and the password form through close(), each noted first.
    connect(&formularios, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *f = qobject_cast<TfrConfig *>(modal)) {
            pf.dialogs->shown.append({QStringLiteral("form"), QStringLiteral("<preferencias>")});
            QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
        } else if (auto *f = qobject_cast<TfrSeguridad *>(modal)) {
            pf.dialogs->shown.append({QStringLiteral("form"), QStringLiteral("<clave>")});
            f->close();
        }
    });
    formularios.start();
    SesionVz s;
    QTEST(int(ArrancarVz(s)), "result");

    // Paths become placeholders, and the provinces error is reduced to "<provincias>" so that only
    // its opening is matched.
    QStringList shown = pf.dialogs->texts();
    for (QString &t : shown) {
        t.replace(pf.database(), "@db");
        t.replace(pf.databases(), "@dbs");
        if (t.startsWith("Se ha producido un error al abrir las bases de datos de provincias"))
            t = "<provincias>";
    }
    // Comparing the first text on its own reports a wrong cause clearly before the whole list is
    // compared.
    QCOMPARE(shown.value(0), texts.value(0));   // the true cause comes first
    QCOMPARE(shown, texts);
    QStringList progs;
    // Launched programs are made relative to the program folder, so "<folder>/Migrasta" becomes
    // "Migrasta".
    for (const auto &st : pf.launcher->started)
        progs << QDir(pf.path()).relativeFilePath(st.program);
    QCOMPARE(progs, started);
    QCOMPARE(bool(s.frmain), mainWindow);
    if (mainWindow) {
        QCOMPARE(s.frmain->windowTitle(), QString::fromUtf8("Menú principal"));
        QVERIFY(s.frmain->isVisible());
        QCOMPARE(QApplication::applicationName(), QString("Casmira. Gestion de inmuebles"));
    }
    QVERIFY(!s.presentacion);   // the splash never outlives the start-up
    // The start counter only moves once the backup step was reached.
    const bool reachedBackup = setup == "" || setup == "notowns" || s.resultado == ResultadoArranque::ErrorGrave;
    QCOMPARE(pf.get("Preferencias", "BackupDesde"), QString(reachedBackup ? "1" : "0"));
    // A database the start refused is left byte for byte as it was.
    if (s.resultado == ResultadoArranque::ErrorGrave)
        QCOMPARE(testutil::leer(pf.database()), baseAntes);
    // The folder that stood in for the database must still be a folder.
    if (setup == "folderdb")
        QVERIFY(QFileInfo(pf.database()).isDir());
    // Nothing is ever created where there was no database.
    if (setup == "nodb")
        QVERIFY(!QFile::exists(pf.database()));
    if (setup == "emptydb")
        QCOMPARE(QFileInfo(pf.database()).size(), 0);
}

// carpeta is "ninguna" (no folder), "vacia" (an empty folder) or "otra" (an unrelated SQLite
// file); arreglo is "corregir" (type the right path) or "enchufar" (put the database in place
// while the form is open).
void TstArranque::carpetaCorregida_data()
{
    QTest::addColumn<QString>("carpeta");        // what the configured folder holds
    QTest::addColumn<QString>("arreglo");        // what the user does in the first preferences
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("texts");
    const QString noAbre = QStringLiteral("No se ha podido abrir la base de datos.\r");
    QTest::newRow("disk not plugged in, folder corrected")
        << "ninguna" << "corregir" << QList<int>{}
        << QStringList({noAbre + "No existe la carpeta de las bases de datos @usb", "<preferencias>"});
    QTest::newRow("folder without the database, corrected")
        << "vacia" << "corregir" << QList<int>{}
        << QStringList({noAbre + "No existe la base de datos @usb/beta.sqlite", "<preferencias>"});
    // Another program's database is named as such: no package is offered.
    QTest::newRow("folder of another program's database, corrected")
        << "otra" << "corregir" << QList<int>{mbYes}
        << QStringList({noAbre + QString::fromUtf8("El fichero @usb/beta.sqlite no es una base de datos de la aplicación."),
                        "<preferencias>"});
    QTest::newRow("disk plugged in while the preferences are open")
        << "ninguna" << "enchufar" << QList<int>{}
        << QStringList({noAbre + "No existe la carpeta de las bases de datos @usb", "<preferencias>"});
}

// A wrong databases folder, set right in the first preferences: the second
// test passes and the start goes on, everything on the new database.
void TstArranque::carpetaCorregida()
{
    QFETCH(QString, carpeta);
    QFETCH(QString, arreglo);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, texts);
    testutil::ProgramFolder pf;
    pf.set("Preferencias", "AutoBackup", "S");
    pf.set("Preferencias", "BackupDesde", "0");
    // The settings point the databases to a "usb" folder inside the program folder, which holds no
    // database of the program in any row.
    const QString usb = QDir(pf.path()).filePath("usb");
    pf.set("Databases", "Path", usb);
    if (carpeta != "ninguna")
        QVERIFY(QDir().mkpath(usb));
    const QString otra = QDir(usb).filePath("beta.sqlite");
    // An SQLite file with an unrelated table is placed under the expected name; its bytes are kept
    // to show later that the start never wrote to it.
    if (carpeta == "otra") {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "otra");
            db.setDatabaseName(otra);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("create table clientes (id integer primary key, nombre text)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("otra");
    }
    const QByteArray otraAntes = testutil::leer(otra);

    pf.dialogs->answers = answers;
    int vistas = 0;
    QTimer formularios;
    formularios.setInterval(10);
    connect(&formularios, &QTimer::timeout, this, [&] {
        auto *f = qobject_cast<TfrConfig *>(QApplication::activeModalWidget());
        if (!f)
            return;
        pf.dialogs->shown.append({QStringLiteral("form"), QStringLiteral("<preferencias>")});
        // Only the first preferences form acts; any later one is closed with TBXButton2, and would
        // also add a second "<preferencias>" that the expected texts do not have.
        if (vistas++ > 0) {
            f->TBXButton2->click();
        } else if (arreglo == "corregir") {
            // The edit must show the wrong path first; selectAll makes keyClicks replace it rather
            // than append to it.
            auto *ruta = testutil::editor<QLineEdit>(f, "edPathDatabases");
            QCOMPARE(ruta->text(), usb);
            ruta->selectAll();
            QTest::keyClicks(ruta, pf.databases());
            QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
        } else {
            // The disk comes back with the agency's database on it.
            QDir().mkpath(usb);
            QFile::copy(pf.database(), otra);
            QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
        }
    });
    formularios.start();
    SesionVz s;
    QCOMPARE(ArrancarVz(s), ResultadoArranque::Principal);
    // Stopped so that the timer cannot act on any form during the checks.
    formularios.stop();

    QStringList shown = pf.dialogs->texts();
    for (QString &t : shown) {
        t.replace(usb, "@usb");
        if (t.startsWith("Se ha producido un error al abrir las bases de datos de provincias"))
            t = "<provincias>";
    }
    QCOMPARE(shown.value(0), texts.value(0));
    QCOMPARE(shown, texts);
    QVERIFY(s.frmain && s.frmain->isVisible());
    // The path the data module must end on: the typed databases folder after "corregir", or the
    // original usb folder after "enchufar".
    const QString nueva = arreglo == "corregir" ? pf.databases() : usb;
    QCOMPARE(s.dmgeneral->RutaActual(), nueva);
    QCOMPARE(pf.get("Preferencias", "BackupDesde"), QString("1"));
    // The towns, the portfolio index and the test table are those of the new database.
    QCOMPARE(QSqlDatabase::database("beta").databaseName().section('?', 0, 0),
             QUrl::fromLocalFile(QDir(nueva).filePath("beta.sqlite")).toString(QUrl::FullyEncoded));
    // The towns table is open, and country code and a known town are read from it, together with
    // the place index, proving they came from the new database.
    QVERIFY(s.dmprovincias->tbPueblo->Active());
    QCOMPARE(s.dmprovincias->CodigoPais(), QString("ES"));
    QCOMPARE(s.dmprovincias->NombrePueblo(39, 54611), QString("Santander"));
    QCOMPARE(testutil::consultar("select count(*) from sqlite_master where name='IX_FMINM_LUGAR'"),
             testutil::Filas({{1}}));
    // Nothing was written into the other program's file.
    if (carpeta == "otra")
        QCOMPARE(testutil::leer(otra), otraAntes);
}

// desde is the starting BackupDesde; comprobarVersion adds a version check due today. With 19 the
// backup falls due, so the backup failure is reported before the settings failure.
void TstArranque::discoLleno_data()
{
    QTest::addColumn<QString>("desde");
    QTest::addColumn<bool>("comprobarVersion");
    QTest::addColumn<QStringList>("texts");
    const QString noGrabado = QStringLiteral("No se han podido guardar los datos del arranque.\r"
                                             "No se puede escribir el fichero @/main.ini: no queda espacio en el "
                                             "disco.\rLibere espacio e inténtelo de nuevo.");
    QTest::newRow("start counter") << "0" << false << QStringList({noGrabado});
    // The day of the version check and the counter: said once.
    QTest::newRow("counter and check date") << "0" << true << QStringList({noGrabado});
    QTest::newRow("backup due") << "19" << false
                                << QStringList({QString::fromUtf8("No se ha podido realizar la copia de seguridad:\r"
                                                                  "No se puede escribir en la carpeta @/Backup: "
                                                                  "no queda espacio en el disco.\rLibere espacio e "
                                                                  "inténtelo de nuevo."),
                                                noGrabado});
}

// The program folder on a full disk: what cannot be written is said, and
// the agency still gets to its data.
void TstArranque::discoLleno()
{
    QFETCH(QString, desde);
    QFETCH(bool, comprobarVersion);
    // A 4 MiB disk; the test is skipped, with the reason given, where it cannot be mounted.
    DiscoPequeno disco(4 * 1024 * 1024);
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    testutil::ProgramFolder pf;
    pf.set("Preferencias", "AutoBackup", "S");
    pf.set("Preferencias", "AutoBackupNumero", "20");
    pf.set("Preferencias", "BackupDesde", desde);
    if (comprobarVersion) {
        // The version check is made due by setting yesterday as the last check, so a new date
        // would have to be written to the full disk.
        pf.set("Web", "Sitio", "127.0.0.1:1");   // nobody listens: the check fails at once
        pf.set("Preferencias", "AutoCheckWeb", "S");
        pf.set("Preferencias", "LastCheckWeb", FechaCorta(QDate::currentDate().addDays(-1)));
    }
    // The settings and the database are copied onto the small disk and the program directory is
    // pointed there; the disk is filled only after the copies, so they fit.
    const QString carpeta = disco.carpeta.path();
    QVERIFY(QDir().mkpath(carpeta + "/Databases"));
    QVERIFY(QFile::copy(pf.ini(), carpeta + "/main.ini"));
    QVERIFY(QFile::copy(pf.database(), carpeta + "/Databases/beta.sqlite"));
    EstablecerDirectorioPrograma(carpeta);
    const QByteArray ini = testutil::leer(carpeta + "/main.ini");
    QVERIFY(disco.Llenar(0));

    SesionVz s;
    QCOMPARE(ArrancarVz(s), ResultadoArranque::Principal);
    QVERIFY(s.frmain && s.frmain->isVisible());
    // The agency still reaches its data: a count of fminm comes back.
    QVERIFY(!testutil::consultar("select count(*) from fminm").isEmpty());
    QStringList shown = pf.dialogs->texts();
    for (QString &t : shown)
        t.replace(carpeta, "@");
    QTEST(shown, "texts");
    // main.ini is unchanged byte for byte, and no folder was left under Backup.
    QCOMPARE(testutil::leer(carpeta + "/main.ini"), ini);
    QCOMPARE(QDir(carpeta + "/Backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

namespace {
// Runs `antes` as each question is put, then answers it from the script.
class DialogosConAccion : public ScriptedDialogs {
public:
    // Called with the 0-based number of each question before the script answers it; preguntas
    // counts the questions put so far.
    std::function<void(int)> antes;
    int mensajeDlg(const QString &text, int type, const QList<int> &buttons, int number) override
    {
        if (antes)
            antes(preguntas++);
        return ScriptedDialogs::mensajeDlg(text, type, buttons, number);
    }
    int preguntas = 0;
};
} // namespace

void TstArranque::baseOcupada_data()
{
    QTest::addColumn<QList<int>>("answers");
    // With libre 1 and answers Yes, Yes, the base is still held at the first question and is
    // released just before the second is answered, so the retry opens it.
    QTest::addColumn<int>("libre");      // the question at which the other program lets go; -1 never
    QTest::addColumn<int>("result");
    QTest::newRow("no more waiting") << QList<int>{mbNo} << -1 << int(ResultadoArranque::SinConexion);
    QTest::newRow("waited once more, free") << QList<int>{mbYes} << 0 << int(ResultadoArranque::Principal);
    QTest::newRow("waited twice, then no") << QList<int>{mbYes, mbYes, mbNo} << -1 << int(ResultadoArranque::SinConexion);
    QTest::newRow("free at the second wait") << QList<int>{mbYes, mbYes} << 1 << int(ResultadoArranque::Principal);
}

// Another program holds the database: that is what the start says, first,
// offering to wait again; the provinces package is never offered.
void TstArranque::baseOcupada()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, libre);
    testutil::ProgramFolder pf;
    // Replaces the folder's dialog service for this test, so the shown texts are read from
    // dialogos rather than pf.dialogs.
    auto dialogos = std::make_shared<DialogosConAccion>();
    DialogService::setInstance(dialogos);
    dialogos->answers = answers;
    // A short busy wait keeps each retry brief; the guard restores 5000 for later tests.
    Tdmgeneral::EsperaOcupada = 100;
    const auto espera = qScopeGuard([] { Tdmgeneral::EsperaOcupada = 5000; });
    {
        // The index the first start makes is there, so a free start writes nothing.
        SesionVz primera;
        QCOMPARE(ArrancarVz(primera), ResultadoArranque::Principal);
    }
    // Snapshot taken after a free start has built the index, so a later free start has nothing to
    // write.
    const QByteArray antes = testutil::leer(pf.database());
    // Holds the database as another program would; Soltar releases it.
    testutil::BaseRetenida otro(pf.database());
    QVERIFY(otro.ok);
    dialogos->antes = [&](int pregunta) {
        if (pregunta == libre)
            otro.Soltar();
    };
    // Preferences that opened would be closed as a user would, and noted.
    QTimer formularios;
    formularios.setInterval(10);
    connect(&formularios, &QTimer::timeout, this, [&] {
        if (auto *f = qobject_cast<TfrConfig *>(QApplication::activeModalWidget())) {
            dialogos->shown.append({QStringLiteral("form"), QStringLiteral("<preferencias>")});
            QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
        }
    });
    formularios.start();

    SesionVz s;
    QTEST(int(ArrancarVz(s)), "result");
    formularios.stop();
    const QString pregunta = QString::fromUtf8("No se ha podido abrir la base de datos.\rNo se puede abrir @db: la base de "
                                               "datos está ocupada por otro programa.\rInténtelo de nuevo en unos "
                                               "momentos.\r\r¿Quiere esperar de nuevo?");
    QStringList shown = dialogos->texts();
    for (QString &t : shown)
        t.replace(pf.database(), "@db");
    QCOMPARE(shown.value(0), pregunta);
    // One question per answer when never released (3 for Yes, Yes, No), otherwise libre + 1 (2 for
    // libre 1).
    QCOMPARE(shown, QStringList(libre < 0 ? answers.size() : libre + 1, pregunta));
    QVERIFY(pf.launcher->started.isEmpty());
    QCOMPARE(bool(s.frmain), libre >= 0);
    // The session is replaced by an empty one before the release, so that the byte comparison runs
    // with the start's state gone.
    s = {};
    otro.Soltar();
    QCOMPARE(testutil::leer(pf.database()), antes);
}

void TstArranque::ajustesIlegibles_data()
{
    // forma chooses how the main.ini bytes are written; the settings point the databases to a
    // renamed folder.
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QString>("motivo");     // empty: the file is read
    const QString nulos = QString::fromUtf8("contiene caracteres nulos, que no son texto");
    QTest::newRow("UTF-16") << "utf-16" << QString::fromUtf8("está codificado en UTF-16, y solo se leen UTF-8 y Windows-1252");
    QTest::newRow("UTF-16 without mark") << "utf-16 sin marca" << nulos;
    QTest::newRow("NUL inside Update") << "nulo" << nulos;
    // Old Mac line ends are line ends: the settings are read and the start goes on.
    QTest::newRow("CR line ends") << "cr" << QString();
}

// A main.ini that cannot be read is not an old installation: the start says
// so, naming it, starts nothing and writes nothing into it.
void TstArranque::ajustesIlegibles()
{
    QFETCH(QString, forma);
    QFETCH(QString, motivo);
    testutil::ProgramFolder pf;
    // The database lies where only the settings say.
    const QString datos = QDir(pf.path()).filePath("datos");
    // After the rename, only the Path in the settings leads to the database, which the readable
    // row checks through RutaActual.
    QVERIFY(QDir().rename(pf.databases(), datos));
    const QString texto = "[Preferencias]\r\nUpdate=30.35\r\nAutoBackupNumero=20\r\n[Databases]\r\nPath=" + datos + "\r\n";
    QByteArray bytes;
    // Each character is written as two bytes, low then high, so '[' becomes 5B 00; only "utf-16"
    // is given the FF FE mark first.
    if (forma.startsWith("utf-16")) {
        if (forma == "utf-16")
            bytes = "\xFF\xFE";
        for (const QChar c : texto)
            bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    } else {
        bytes = texto.toUtf8();
        // A NUL byte goes inside the Update value; the explicit length 6 keeps it in the
        // QByteArray.
        if (forma == "nulo")
            bytes.replace("30.35", QByteArray("30\0.35", 6));
        // Every CR LF becomes a lone CR.
        if (forma == "cr")
            bytes.replace("\r\n", "\r");
    }
    {
        QFile f(pf.ini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The written size is checked, so the start reads exactly the intended bytes.
        QCOMPARE(f.write(bytes), bytes.size());
    }
    SesionVz s;
    const ResultadoArranque r = ArrancarVz(s);
    // The expected box names the settings path and the reason; the readable row expects no box at
    // all.
    const QStringList esperado = motivo.isEmpty() ? QStringList()
        : QStringList{QString::fromUtf8("No se puede leer el fichero de configuración %1: %2.\rEl programa no puede "
                                        "continuar sin él; no se ha cambiado nada en el fichero.").arg(pf.ini(), motivo)};
    QCOMPARE(pf.dialogs->texts(), esperado);
    QCOMPARE(r, motivo.isEmpty() ? ResultadoArranque::Principal : ResultadoArranque::SinAjustes);
    QVERIFY(pf.launcher->started.isEmpty());
    QCOMPARE(bool(s.frmain), motivo.isEmpty());
    if (s.frmain)
        QCOMPARE(s.dmgeneral->RutaActual(), datos);
    // In every row the settings file keeps its exact bytes after the start.
    QCOMPARE(testutil::leer(pf.ini()), bytes);
}

// With the check on and a last date of yesterday, the date moves to today even though the check
// fails; with the check off, an old date is left as it was.
void TstArranque::versionCheckOncePerDay()
{
    testutil::ProgramFolder pf;
    // The web site is a local port nobody listens on: the check fails at once.
    pf.set("Web", "Sitio", "127.0.0.1:1");
    pf.set("Preferencias", "AutoCheckWeb", "S");
    pf.set("Preferencias", "LastCheckWeb", FechaCorta(QDate::currentDate().addDays(-1)));
    {
        SesionVz s;
        QCOMPARE(ArrancarVz(s), ResultadoArranque::Principal);
    }
    QCOMPARE(pf.get("Preferencias", "LastCheckWeb"), FechaCorta(QDate::currentDate()));
    pf.set("Preferencias", "AutoCheckWeb", "N");
    pf.set("Preferencias", "LastCheckWeb", "01/01/2001");
    {
        SesionVz s;
        QCOMPARE(ArrancarVz(s), ResultadoArranque::Principal);
    }
    QCOMPARE(pf.get("Preferencias", "LastCheckWeb"), QString("01/01/2001"));
}

// The first start on a database without the portfolio's place index builds
// it behind the waiting window; later starts find it and show no window.
void TstArranque::indexBuiltOnceWithAWaitingWindow()
{
    testutil::ProgramFolder pf;
    // Records the label text of every Tfresperando window as it is shown; returning false lets
    // each event go on as usual.
    struct Vigia : QObject {
        QStringList vistas;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<Tfresperando *>(o))
                vistas << static_cast<QWidget *>(o)->findChild<QLabel *>()->text();
            return false;
        }
    } vigia;
    qApp->installEventFilter(&vigia);
    // Counts the place index in sqlite_master on the "beta" connection; -1 if the query gives no
    // row.
    auto indices = [&] {
        QSqlQuery q(QSqlDatabase::database("beta"));
        q.exec("select count(*) from sqlite_master where type='index' and name='IX_FMINM_LUGAR'");
        return q.next() ? q.value(0).toInt() : -1;
    };
    // The first start shows the waiting text once and builds the index; the second start finds the
    // index and shows nothing. No waiting window is left as a child of the main window.
    for (int vez = 0; vez < 2; ++vez) {
        vigia.vistas.clear();
        SesionVz s;
        QCOMPARE(ArrancarVz(s), ResultadoArranque::Principal);
        QCOMPARE(indices(), 1);
        QCOMPARE(vigia.vistas, vez == 0 ? QStringList{"Cargando datos... espere por favor."} : QStringList());
        QVERIFY(!s.frmain->findChild<Tfresperando *>());
    }
    qApp->removeEventFilter(&vigia);
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstArranque)
#include "tst_arranque.moc"
