// "Cargar SQL..." chosen from vz's menu as a user does: the box of a
// statement the engine refuses gives the engine's own reason.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "dmgen.h"
#include "dmprv.h"
#include "kqdataset.h"
#include "kqtraduccion.h"
#include "main.h"
#include "testutil.h"

namespace {

// Looks an entry up by its exact visible text and gives null when none matches, so a renamed entry
// fails the test's QVERIFY rather than being clicked by mistake.
QAction *entrada(QMenu *menu, const QString &texto)
{
    for (QAction *a : menu->actions())
        if (a->text() == texto)
            return a;
    return nullptr;
}

} // namespace

// Each row writes a script to a file, opens the main window with the file dialog replaced by a
// function that returns that path, and picks the menu entry with the mouse; the refusal must reach
// the user as one message box.
class TstCargarSql : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;

private Q_SLOTS:
    // Qt's own texts in Spanish, as vz shows them.
    void initTestCase() { QVERIFY(CargarTraduccionesQt()); }
    // Each test gets its own program folder, with its images folder made before the data modules
    // are built.
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(QDir().mkpath(pf->databases() + "/images"));
        dm = std::make_unique<Tdmgeneral>();
        prv = std::make_unique<Tdmprovincias>();
    }
    // Released in the reverse order of creation, so the modules go before the folder.
    void cleanup()
    {
        prv.reset();
        dm.reset();
        pf.reset();
    }

    // The expected message joins, with \r, the statement's position in the script counting from 1,
    // its text without the semicolon and the engine's reason; "quedan" being 1 shows statements
    // before the refused one stay and those after it do not run. In the trigger row the create
    // trigger counts as statement 1, so the refused insert is 3.
    void motivoDelMotor_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("quedan");   // the rows of prueba afterwards
        QTest::newRow("insert sin valor obligatorio")
            << QByteArray("insert into prueba values ('1');\ninsert into prueba values (null);\n"
                          "insert into prueba values ('3');\n")
            << "La sentencia 2 del script no se ha podido ejecutar:\rinsert into prueba values (null)\r"
               "NOT NULL constraint failed: prueba.v"
            << "1";
        QTest::newRow("raise abort de un trigger")
            << QByteArray("create trigger sin_x before insert on prueba when new.v = 'x'\nBEGIN\n"
                          "  select raise(abort, 'No se admite la x');\nEND;\n"
                          "insert into prueba values ('1');\ninsert into prueba values ('x');\n")
            << "La sentencia 3 del script no se ha podido ejecutar:\rinsert into prueba values ('x')\r"
               "No se admite la x"
            << "1";
    }
    void motivoDelMotor()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, mensaje);
        QFETCH(QString, quedan);
        // The not null column is what makes the null insert fail.
        ExecSQL("create table prueba (v text not null)");
        const QString fichero = pf->path() + "/script.sql";
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A short write would leave the script cut and the wrong statement refused.
        QVERIFY(f.write(script) == script.size());
        f.close();

        Tfrmain w;
        // No form opens and no real dialog is shown; the script path comes straight back.
        w.AbridorInmueble = [](int) {};
        w.DialogoScript = [fichero](QWidget *) { return fichero; };
        w.show();
        // The menu bar only takes the clicks once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // Archivo, then "Cargar SQL...", with the mouse.
        QAction *archivo = nullptr;
        for (QAction *a : w.menuBar()->actions())
            if (a->text() == QStringLiteral("Archivo"))
                archivo = a;
        QVERIFY(archivo && archivo->menu());
        // Clicks the centre of "Archivo" in the bar to open its menu.
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(archivo).center());
        QMenu *menu = archivo->menu();
        QTRY_VERIFY(menu->isVisible());
        QAction *cargar = entrada(menu, QStringLiteral("Cargar SQL..."));
        QVERIFY(cargar);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(cargar).center());

        // Waited for, since the message box comes from events the click starts.
        QTRY_COMPARE(pf->dialogs->texts(), QStringList{mensaje});
        QCOMPARE(SelectValue("select group_concat(v) from prueba").toString(), quedan);
    }
};

QTEST_MAIN(TstCargarSql)
#include "tst_cargarsql.moc"
