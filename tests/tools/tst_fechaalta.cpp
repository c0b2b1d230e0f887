// "Fecha de alta" of the agency's own data, typed as users type dates and
// saved with the form's own button: main.ini holds the date the box showed
// at the click, or the save is refused naming the box.
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "frvz.h"
#include "kqCtrlTb.h"
#include "tecleofecha.h"
#include "testutil.h"

// Each test starts from a new program folder and data module built by init, which cleanup destroys
// again, so no test sees main.ini as another one left it.
class TestFechaAlta : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tecleo_data();
    void tecleo();
    void calendario_data();
    void calendario();
    void marcaTrasCancelar();

private:
    // The form shown and active on its "General" tab, main.ini holding 29/12/2026.
    std::unique_ptr<TfrDatosPropios> abrir();
    // Finds the form's editor named "FECHA" through testutil::editor, as a plain QWidget that the
    // tecleofecha helpers drive.
    QWidget *caja(TfrDatosPropios *f) { return testutil::editor<QWidget>(f, "FECHA"); }
    // Reads key FECHA of section Agencia back from the folder's main.ini, so each check sees what
    // the save actually wrote.
    QString guardada() const { return carpeta->get(QStringLiteral("Agencia"), QStringLiteral("FECHA")); }

    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
};

void TestFechaAlta::init()
{
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    // Both keys are written before any form is opened; FECHA starts at kInicialTexto, which the
    // refused-save checks compare against.
    carpeta->set(QStringLiteral("Agencia"), QStringLiteral("COD"), QStringLiteral("inmosol"));
    carpeta->set(QStringLiteral("Agencia"), QStringLiteral("FECHA"), tecleofecha::kInicialTexto);
}

void TestFechaAlta::cleanup()
{
    // Released in the reverse order of init: the data module first, then the folder.
    dm.reset();
    carpeta.reset();
}

std::unique_ptr<TfrDatosPropios> TestFechaAlta::abrir()
{
    auto f = std::make_unique<TfrDatosPropios>();
    PrepararRegistro(*f, false);
    testutil::mostrarActiva(f.get());
    QTabBar *pestanas = f->TabControl->tabBar();
    // Clicks the centre of the second tab (index 1) as a user would, instead of setting the index
    // in code.
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
    return f;
}

void TestFechaAlta::tecleo_data()
{
    QTest::addColumn<int>("inicio");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QDate>("fecha");
    // The Inicio enum travels as an int column and is turned back into tecleofecha::Inicio in the
    // test.
    for (const tecleofecha::Caso &c : tecleofecha::Casos())
        QTest::newRow(c.nombre) << int(c.inicio) << c.teclas << c.mostrado << c.fecha;
}

// The agency's date cannot be left empty: an emptied box is refused too.
void TestFechaAlta::tecleo()
{
    QFETCH(int, inicio);
    QFETCH(QString, teclas);
    QFETCH(QString, mostrado);
    QFETCH(QDate, fecha);

    auto f = abrir();
    QWidget *c = caja(f.get());
    tecleofecha::Escribir(c, tecleofecha::Inicio(inicio), teclas);
    // A failure inside Escribir only leaves the helper, so the test has to stop here itself.
    if (QTest::currentTestFailed())
        return;
    // Captured before the click: it chooses the expected message and is checked again after a
    // refusal.
    const QString alClic = tecleofecha::Texto(c);
    QCOMPARE(alClic, mostrado);
    // An untouched box leaves the save button disabled, and the clicked form then reports result
    // 0.
    const bool tocada = tecleofecha::Inicio(inicio) != tecleofecha::Inicio::SinTocar;
    // Merely showing the form and clicking into the box changes nothing.
    QCOMPARE(f->btGrabar->isEnabled(), tocada);
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);

    if (fecha.isValid()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList());
        QCOMPARE(guardada(), fecha.toString(u"dd/MM/yyyy"));
        QCOMPARE(f->result(), tocada ? int(QDialog::Accepted) : 0);
        return;
    }
    // An empty box gets the "vacío" message; otherwise the shown text is quoted, e.g. "31/02/2026"
    // gives "'31/02/2026' no es una fecha válida…".
    const QString rechazo = alClic.isEmpty()
                                ? QStringLiteral("El campo Fecha de alta no puede quedar vacío")
                                : QStringLiteral("'%1' no es una fecha válida para el campo Fecha de alta").arg(alClic);
    QCOMPARE(carpeta->dialogs->texts(), QStringList{rechazo});
    // After a refusal main.ini keeps the seeded date, the form stays open and the box keeps its
    // text, still marked.
    QCOMPARE(guardada(), tecleofecha::kInicialTexto);
    QVERIFY(f->isVisible());
    QCOMPARE(tecleofecha::Texto(c), alClic);
    QVERIFY(tecleofecha::Marcada(c));
}

void TestFechaAlta::calendario_data()
{
    QTest::addColumn<int>("inicio");
    QTest::addColumn<QDate>("abre");
    // An untouched box opens the calendar on the stored date; an emptied one opens it on today.
    QTest::newRow("con fecha") << int(tecleofecha::Inicio::SinTocar) << tecleofecha::kInicial;
    QTest::newRow("vaciada") << int(tecleofecha::Inicio::Vaciada) << QDate::currentDate();
}

void TestFechaAlta::calendario()
{
    QFETCH(int, inicio);
    QFETCH(QDate, abre);

    auto f = abrir();
    QWidget *c = caja(f.get());
    // An empty key string applies only the starting action, with nothing typed.
    tecleofecha::Escribir(c, tecleofecha::Inicio(inicio), QString());
    if (QTest::currentTestFailed())
        return;
    QCalendarWidget *cal = tecleofecha::AbrirCalendario(c);
    QVERIFY(cal);
    QCOMPARE(cal->selectedDate(), abre);
    QCOMPARE(cal->yearShown(), abre.year());
    QCOMPARE(cal->monthShown(), abre.month());
    // kMeses is indexed from zero, hence month() - 1; the caption is lowercased before the
    // comparison.
    QCOMPARE(tecleofecha::MesMostrado(cal).toLower(), tecleofecha::kMeses.at(abre.month() - 1));
    tecleofecha::ElegirQuince(cal);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Day 15 of the month shown: for 29/12/2026 that is 15/12/2026.
    const QDate elegida(abre.year(), abre.month(), 15);
    QCOMPARE(tecleofecha::Texto(c), elegida.toString(u"dd/MM/yyyy"));
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(carpeta->dialogs->texts(), QStringList());
    QCOMPARE(guardada(), elegida.toString(u"dd/MM/yyyy"));
}

// The form's own menu "Cancelar" shows the stored date again, unmarked.
void TestFechaAlta::marcaTrasCancelar()
{
    auto f = abrir();
    QWidget *c = caja(f.get());
    tecleofecha::Escribir(c, tecleofecha::Inicio::CtrlA, QStringLiteral("14/01/1"));
    // Tab moves the focus out of the box, and the check after it confirms that the invalid text is
    // still marked on leaving.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(!c->hasFocus());
    QVERIFY(tecleofecha::Marcada(c));

    // Queued before sendEvent so that it runs from the event loop while the form's menu is open; a
    // failed QVERIFY here only returns from the lambda.
    QTimer::singleShot(0, this, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String("Cancelar"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    });
    // A point halfway across the form and 8 pixels above its bottom edge.
    const QPoint punto(f->width() / 2, f->height() - 8);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, punto, f->mapToGlobal(punto));
    QApplication::sendEvent(f.get(), &menu);

    QCOMPARE(tecleofecha::Texto(c), tecleofecha::kInicialTexto);
    QVERIFY(!tecleofecha::Marcada(c));
    QCOMPARE(carpeta->dialogs->texts(), QStringList());
}

QTEST_MAIN(TestFechaAlta)
#include "tst_fechaalta.moc"
