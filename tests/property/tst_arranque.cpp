#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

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
    void versionCheckOncePerDay();
    void indexBuiltOnceWithAWaitingWindow();
};

void TstArranque::sequence_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("texts");      // what the user sees, in order
    QTest::addColumn<QStringList>("started");    // programs started
    QTest::addColumn<bool>("mainWindow");

    const QString fatal = QString::fromUtf8("¡Error grave!. \rLa aplicacion no ha podido iniciarse.\r Probablemente el directorio de las bases de datos no existe");
    const QString towns = QString::fromUtf8("No tiene municipios cargardos, ¿desea cargarlos ahora?");

    QTest::newRow("normal") << "" << QList<int>{} << int(ResultadoArranque::Principal) << QStringList() << QStringList() << true;
    QTest::newRow("update missing") << "noupdate" << QList<int>{} << int(ResultadoArranque::Migracion)
                                    << QStringList({"Se van a realizar cambios en la base de datos (ver.30.35)"})
                                    << QStringList({"Migrasta"}) << false;
    QTest::newRow("update older") << "update30" << QList<int>{} << int(ResultadoArranque::Migracion)
                                  << QStringList({"Se van a realizar cambios en la base de datos (ver.30.35)"})
                                  << QStringList({"Migrasta"}) << false;
    QTest::newRow("empty towns, no") << "notowns" << QList<int>{mbNo} << int(ResultadoArranque::Principal)
                                     << QStringList({towns}) << QStringList() << true;
    QTest::newRow("empty towns, yes") << "notowns" << QList<int>{mbYes} << int(ResultadoArranque::Municipios)
                                      << QStringList({towns}) << QStringList({"Terrolan"}) << false;
    // Twice the preferences are offered to fix the folders; closed each time.
    const QString preferencias = QStringLiteral("<preferencias>");
    QTest::newRow("test table missing") << "nofminm" << QList<int>{} << int(ResultadoArranque::ErrorGrave)
                                        << QStringList({"No se encuentra la tabla FMINM.", preferencias,
                                                        "No se encuentra la tabla FMINM.", preferencias,
                                                        "No se encuentra la tabla FMINM.", fatal})
                                        << QStringList() << false;
    // The lock dialog closed by its close box: nothing of the data is shown.
    QTest::newRow("locked, closed") << "locked" << QList<int>{} << int(ResultadoArranque::Bloqueado)
                                    << QStringList({"<clave>"}) << QStringList() << false;
    const QString noAbre = QStringLiteral("No se ha podido abrir la base de datos.\r");
    QTest::newRow("no database") << "nodb" << QList<int>{} << int(ResultadoArranque::SinConexion)
                                 << QStringList({noAbre + "No existe la carpeta de las bases de datos @dbs"})
                                 << QStringList() << false;
    // An empty or foreign file is named at once: no towns question, no Terrolan.
    QTest::newRow("empty database file") << "emptydb" << QList<int>{} << int(ResultadoArranque::SinConexion)
                                         << QStringList({noAbre + QString::fromUtf8("El fichero @db está vacío: no es una base de "
                                                                                    "datos de la aplicación.\rRestaure una copia de seguridad.")})
                                         << QStringList() << false;
    QTest::newRow("foreign file") << "foreigndb" << QList<int>{} << int(ResultadoArranque::SinConexion)
                                  << QStringList({noAbre + QString::fromUtf8("El fichero @db no es una base de datos de la aplicación.")})
                                  << QStringList() << false;
    QTest::newRow("towns table missing") << "nopueblos" << QList<int>{mbNo} << int(ResultadoArranque::Excepcion)
                                         << QStringList({"<provincias>", QString::fromUtf8("Campo 'idPueblo' no encontrado")})
                                         << QStringList() << false;
}

void TstArranque::sequence()
{
    QFETCH(QString, setup);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, started);
    QFETCH(bool, mainWindow);

    testutil::ProgramFolder pf(setup != "nodb");
    pf.set("Preferencias", "PantallaInicial", "S");
    pf.set("Preferencias", "AutoBackup", "S");
    pf.set("Preferencias", "AutoBackupNumero", "20");
    pf.set("Preferencias", "BackupDesde", "0");
    if (setup == "noupdate")
        KqIniFile(pf.ini()).deleteKey("Preferencias", "Update");
    if (setup == "update30")
        pf.set("Preferencias", "Update", "30.30");
    if (setup == "locked") {
        pf.set("Password", "ActivarPWD", "S");
        pf.set("Password", "Password", CodificarClaveAcceso("Clave1"));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
        db.setDatabaseName(pf.database());
        if (setup != "nodb" && db.open()) {
            QSqlQuery q(db);
            if (setup == "notowns") q.exec("delete from pueblos");
            if (setup == "nofminm") q.exec("drop table fminm");
            if (setup == "nopueblos") q.exec("drop table pueblos");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("setup");
    if (setup == "emptydb" || setup == "foreigndb") {
        QFile f(pf.database());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (setup == "foreigndb")
            f.write("Listado de inmuebles\n1;Calle Mayor;250000\n");
    }

    pf.dialogs->answers = answers;
    // The forms that start-up opens are closed as a user would, each noted
    // in order among what the user sees.
    QTimer formularios;
    formularios.setInterval(10);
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

    QStringList shown = pf.dialogs->texts();
    for (QString &t : shown) {
        t.replace(pf.database(), "@db");
        t.replace(pf.databases(), "@dbs");
        if (t.startsWith("Se ha producido un error al abrir las bases de datos de provincias"))
            t = "<provincias>";
    }
    QCOMPARE(shown, texts);
    QStringList progs;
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
    const bool reachedBackup = setup == "" || setup == "notowns" || setup == "nofminm" || setup == "nopueblos";
    QCOMPARE(pf.get("Preferencias", "BackupDesde"), QString(reachedBackup ? "1" : "0"));
    // Nothing is ever created where there was no database.
    if (setup == "nodb")
        QVERIFY(!QFile::exists(pf.database()));
    if (setup == "emptydb")
        QCOMPARE(QFileInfo(pf.database()).size(), 0);
}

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
    auto indices = [&] {
        QSqlQuery q(QSqlDatabase::database("beta"));
        q.exec("select count(*) from sqlite_master where type='index' and name='IX_FMINM_LUGAR'");
        return q.next() ? q.value(0).toInt() : -1;
    };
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

QTEST_MAIN(TstArranque)
#include "tst_arranque.moc"
