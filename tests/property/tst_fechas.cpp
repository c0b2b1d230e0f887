// A year typed with two digits into the date boxes of the property form,
// the expense and message dialogs and the agency data, saved every way a
// user saves: what is stored is the date the box shows, or the save is
// refused naming the field.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "dmprv.h"
#include "frgst.h"
#include "frinm.h"
#include "frmsgi.h"
#include "frvz.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "testutil.h"

using testutil::consultar;
using testutil::editor;
using testutil::Filas;

namespace {

const QString kPregunta = QStringLiteral("¿El registro se ha modificado, ¿Grabar?");

QString Rechazo(const QString &texto, const QString &campo)
{
    return QStringLiteral("'%1' no es una fecha válida para el campo %2").arg(texto, campo);
}

void mostrar(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Clicks into the day of the box, goes to its end, rubs out the year and
// types `ano` over it, as a user does. The click lands on the box's text,
// as a pointer over it does (the box itself would take it for its arrow).
void teclearAno(QDateTimeEdit *d, const QString &ano)
{
    auto *texto = d->findChild<QLineEdit *>();
    QVERIFY(texto);
    QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(8, texto->height() / 2));
    QTRY_VERIFY(d->hasFocus());
    QTest::keyClick(d, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(d, Qt::Key_Backspace);
    QTest::keyClicks(d, ano);
    QCOMPARE(d->text(), QStringLiteral("14/01/") + ano);
}

// The date a box shows as the database stores its day.
QString DiaMostrado(const QDateTimeEdit *d)
{
    return QDate::fromString(d->text(), QStringLiteral("dd/MM/yyyy")).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

class TestFechas : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fechaAlta_data();
    void fechaAlta();
    void fechaDeDialogo_data();
    void fechaDeDialogo();
    void fechaDeAlta_data();
    void fechaDeAlta();

private:
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> dmp;
};

void TestFechas::init()
{
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    dmp = std::make_unique<Tdmprovincias>();
}

void TestFechas::cleanup()
{
    dmp.reset();
    dm.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("verificar"));
    carpeta.reset();
}

void TestFechas::fechaAlta_data()
{
    QTest::addColumn<QString>("ano");          // typed over the year of 14/01/2026
    QTest::addColumn<QString>("como");         // how the save is asked for
    QTest::addColumn<QString>("guardada");     // FECHA's day afterwards
    QTest::addColumn<QStringList>("mensajes");

    const QString refusal = Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha alta"));
    QTest::newRow("19, barra sin salir") << "19" << "barra" << "2019-01-14" << QStringList();
    QTest::newRow("19, salir y barra") << "19" << "salir y barra" << "2019-01-14" << QStringList();
    QTest::newRow("19, botón") << "19" << "boton" << "2019-01-14" << QStringList();
    QTest::newRow("19, ventana sí") << "19" << "ventana" << "2019-01-14" << QStringList{kPregunta};
    QTest::newRow("19, Esc sí") << "19" << "esc" << "2019-01-14" << QStringList{kPregunta};
    QTest::newRow("1, barra: rechazada") << "1" << "barra" << "2026-01-14" << QStringList{refusal};
    QTest::newRow("1, ventana sí: rechazada") << "1" << "ventana" << "2026-01-14" << QStringList{kPregunta, refusal};
    // Leaving the box keeps what was typed: the click on a save button
    // (which takes the focus first) is refused too.
    QTest::newRow("1, salir y barra: rechazada") << "1" << "salir y barra" << "2026-01-14" << QStringList{refusal};
    QTest::newRow("1, botón: rechazada") << "1" << "boton" << "2026-01-14" << QStringList{refusal};
    QTest::newRow("1, otra pestaña y botón: rechazada") << "1" << "pestana y boton" << "2026-01-14" << QStringList{refusal};
}

// "Fecha alta" of the property form.
void TestFechas::fechaAlta()
{
    QFETCH(QString, ano);
    QFETCH(QString, como);
    QFETCH(QString, guardada);
    QFETCH(QStringList, mensajes);

    ExecSQL(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, DIR, FECHA) "
                           "values (7, 1, 1, 'Siete', '2026-01-14 10:00:00')"));
    auto f = std::make_unique<TfrInmueble>();
    f->CodigoActual = 7;
    PrepararRegistro(*f, false);
    mostrar(f.get());
    auto *fecha = editor<QDateTimeEdit>(f.get(), "FECHA");
    teclearAno(fecha, ano);
    if (QTest::currentTestFailed())
        return;

    carpeta->dialogs->answers = {mbYes};
    QWidget *barra = f->barra->widgetForAction(f->aGrabar);
    QVERIFY(barra);
    if (como == QLatin1String("barra")) {
        QTest::mouseClick(barra, Qt::LeftButton);
    } else if (como == QLatin1String("salir y barra")) {
        auto *dir = editor<QLineEdit>(f.get(), "DIR");
        QTest::mouseClick(dir, Qt::LeftButton);
        QTRY_VERIFY(dir->hasFocus());
        QTest::mouseClick(barra, Qt::LeftButton);
    } else if (como == QLatin1String("boton")) {
        QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    } else if (como == QLatin1String("pestana y boton")) {
        // To the pictures and back, then the button.
        auto *pestanas = f->findChild<QTabWidget *>();
        QVERIFY(pestanas);
        QTabBar *barraPestanas = pestanas->tabBar();
        QTest::mouseClick(barraPestanas, Qt::LeftButton, {}, barraPestanas->tabRect(1).center());
        QCOMPARE(pestanas->currentIndex(), 1);
        QTest::mouseClick(barraPestanas, Qt::LeftButton, {}, barraPestanas->tabRect(0).center());
        QCOMPARE(pestanas->currentIndex(), 0);
        QCOMPARE(fecha->text(), QStringLiteral("14/01/1"));
        QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    } else if (como == QLatin1String("ventana")) {
        f->close();
    } else {
        QTest::keyClick(fecha, Qt::Key_Escape);
    }

    QCOMPARE(carpeta->dialogs->texts(), mensajes);
    QCOMPARE(consultar(QStringLiteral("select substr(FECHA, 1, 10) from fminm where COD=7")), Filas({{guardada}}));
    const bool rechazada = mensajes.contains(Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha alta")));
    if (rechazada) {
        QVERIFY(f->isVisible());
        QVERIFY(f->Control->Modificado());
        QCOMPARE(fecha->text(), QStringLiteral("14/01/1"));   // left as typed, to be mended
    } else {
        QCOMPARE(DiaMostrado(fecha), guardada);
        QVERIFY(!f->Control->Modificado());
    }
}

void TestFechas::fechaDeDialogo_data()
{
    QTest::addColumn<QString>("dialogo");      // "gasto" or "mensaje"
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("como");         // "boton" or "esc" answered Sí
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<QStringList>("mensajes");

    const QString refusal = Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha"));
    for (const char *dialogo : {"gasto", "mensaje"}) {
        const QString d = QString::fromLatin1(dialogo);
        QTest::addRow("%s, 19, botón", dialogo) << d << "19" << "boton" << "2019-01-14" << QStringList();
        QTest::addRow("%s, 19, Esc sí", dialogo) << d << "19" << "esc" << "2019-01-14" << QStringList{kPregunta};
        QTest::addRow("%s, 1, Esc sí: rechazada", dialogo)
            << d << "1" << "esc" << "2026-01-14" << QStringList{kPregunta, refusal};
        QTest::addRow("%s, 1, botón: rechazada", dialogo) << d << "1" << "boton" << "2026-01-14" << QStringList{refusal};
    }
}

// "Fecha" of an expense and of a message of the property.
void TestFechas::fechaDeDialogo()
{
    QFETCH(QString, dialogo);
    QFETCH(QString, ano);
    QFETCH(QString, como);
    QFETCH(QString, guardada);
    QFETCH(QStringList, mensajes);

    const bool gasto = dialogo == QLatin1String("gasto");
    const QString tabla = gasto ? QStringLiteral("FMGST") : QStringLiteral("FMMSG");
    if (gasto)
        ExecSQL(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                               "values (5,1,'2026-01-14 09:15:00','Transporte',45,'Taxi')"));
    else
        ExecSQL(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                               "values (5,1,'2026-01-14 00:00:00','ANA',0,'Llamar')"));
    std::unique_ptr<TfrSubregistro> f;
    if (gasto)
        f = std::make_unique<TfrGasto>();
    else
        f = std::make_unique<TfrMensajeInmueble>();
    f->cod = 5;
    f->orden = 1;
    PrepararRegistro(*f, false);
    mostrar(f.get());
    auto *fecha = editor<QDateTimeEdit>(f.get(), "edfecha");
    teclearAno(fecha, ano);
    if (QTest::currentTestFailed())
        return;

    carpeta->dialogs->answers = {mbYes};
    if (como == QLatin1String("boton"))
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    else
        QTest::keyClick(fecha, Qt::Key_Escape);

    QCOMPARE(carpeta->dialogs->texts(), mensajes);
    QCOMPARE(consultar(QStringLiteral("select substr(FECHA, 1, 10) from %1 where COD=5 and ORDEN=1").arg(tabla)),
             Filas({{guardada}}));
    if (mensajes.contains(Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha")))) {
        QVERIFY(f->isVisible());
        QCOMPARE(fecha->text(), QStringLiteral("14/01/1"));
    } else {
        QVERIFY(!f->isVisible());
        QCOMPARE(DiaMostrado(fecha), guardada);
    }
}

void TestFechas::fechaDeAlta_data()
{
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("como");   // "boton", "menu" (the form's right-button menu) or "orden" (no focus change)
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<QStringList>("mensajes");

    QTest::newRow("19, botón") << "19" << "boton" << "14/01/2019" << QStringList();
    QTest::newRow("19, menú") << "19" << "menu" << "14/01/2019" << QStringList();
    QTest::newRow("19, orden sin salir") << "19" << "orden" << "14/01/2019" << QStringList();
    const QStringList refusal{Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha de alta"))};
    QTest::newRow("1, orden sin salir: rechazada") << "1" << "orden" << "14/01/2026" << refusal;
    QTest::newRow("1, botón: rechazada") << "1" << "boton" << "14/01/2026" << refusal;
}

// "Fecha de alta" of the agency data, stored in main.ini.
void TestFechas::fechaDeAlta()
{
    QFETCH(QString, ano);
    QFETCH(QString, como);
    QFETCH(QString, guardada);
    QFETCH(QStringList, mensajes);

    carpeta->set(QStringLiteral("Agencia"), QStringLiteral("COD"), QStringLiteral("inmosol"));
    carpeta->set(QStringLiteral("Agencia"), QStringLiteral("FECHA"), QStringLiteral("14/01/2026"));
    auto f = std::make_unique<TfrDatosPropios>();
    PrepararRegistro(*f, false);
    mostrar(f.get());
    QTabBar *pestanas = f->TabControl->tabBar();
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
    QCOMPARE(f->TabControl->currentIndex(), 1);
    auto *fecha = editor<QDateTimeEdit>(f.get(), "FECHA");
    teclearAno(fecha, ano);
    if (QTest::currentTestFailed())
        return;

    if (como == QLatin1String("boton")) {
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    } else if (como == QLatin1String("menu")) {
        // The right button on the form opens its menu; its entry is clicked.
        QTimer::singleShot(0, this, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *a : menu->actions())
                if (a->text() == QLatin1String("Grabar cambios"))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        });
        const QPoint punto(f->width() / 2, f->height() - 8);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, punto, f->mapToGlobal(punto));
        QApplication::sendEvent(f.get(), &menu);
    } else {
        f->agrabar->trigger();
    }

    QCOMPARE(carpeta->dialogs->texts(), mensajes);
    QCOMPARE(carpeta->get(QStringLiteral("Agencia"), QStringLiteral("FECHA")), guardada);
    if (mensajes.isEmpty()) {
        QCOMPARE(fecha->text(), guardada);
        QVERIFY(!f->ControlDatos->Modificado());
    } else {
        QCOMPARE(fecha->text(), QStringLiteral("14/01/1"));
        QVERIFY(f->ControlDatos->Modificado());
    }
}

QTEST_MAIN(TestFechas)
#include "tst_fechas.moc"
