// A year typed with two digits into the date boxes of the property form,
// the expense and message dialogs and the agency data, saved every way a
// user saves: what is stored is the date the box shows, or the save is
// refused naming the field.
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
#include "tecleofecha.h"
#include "testutil.h"

using testutil::consultar;
using testutil::editor;
using testutil::Filas;

namespace {

// The box shown when a modified form is closed or left with Esc; the scripted answer Yes makes the
// form save.
const QString kPregunta = QStringLiteral("¿El registro se ha modificado, ¿Grabar?");

// For example, Rechazo("14/01/1", "Fecha alta") gives "'14/01/1' no es una fecha válida para el
// campo Fecha alta".
QString Rechazo(const QString &texto, const QString &campo)
{
    return QStringLiteral("'%1' no es una fecha válida para el campo %2").arg(texto, campo);
}

void mostrar(QWidget *w)
{
    w->show();
    w->activateWindow();
    // Keys and clicks only reach an active window. A failed check here returns only from this
    // helper.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Clicks into the day of the box, goes to its end, rubs out the year and
// types `ano` over it, as a user does.
void teclearAno(TkqCajaFecha *d, const QString &ano)
{
    // x = 8 lands on the day at the left of the box; End then moves the cursor after the year.
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(8, d->height() / 2));
    QTRY_VERIFY(d->hasFocus());
    QTest::keyClick(d, Qt::Key_End);
    // Four backspaces rub out "2026" from "14/01/2026", leaving "14/01/"; typing "19" then gives
    // "14/01/19".
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(d, Qt::Key_Backspace);
    QTest::keyClicks(d, ano);
    // A failure here ends only this helper, so every caller checks QTest::currentTestFailed()
    // afterwards.
    QCOMPARE(d->text(), QStringLiteral("14/01/") + ano);
}

// The date a box shows as the database stores its day.
QString DiaMostrado(const QLineEdit *d)
{
    // For example, "14/01/2019" becomes "2019-01-14"; text that is no date gives an invalid QDate,
    // whose string is empty.
    return QDate::fromString(d->text(), QStringLiteral("dd/MM/yyyy")).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

class TestFechas : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around every data row, so each row gets a new folder and
    // database, and the fixed COD 7 and COD 5 rows never collide.
    void init();
    void cleanup();

    void fechaAlta_data();
    void fechaAlta();
    void fechaDeDialogo_data();
    void fechaDeDialogo();
    void fechaDeAlta_data();
    void fechaDeAlta();

    void tecleo_data();
    void tecleo();
    void rutas_data();
    void rutas();
    void calendario_data();
    void calendario();
    void marca_data();
    void marca();

private:
    // One of the date boxes, on its form shown and active, its row holding 29/12/2026.
    struct Caja {
        // Owns the form. `caja` and `grabar` point into it and are valid only while it lives.
        std::unique_ptr<TfrRegistro> forma;
        QWidget *caja = nullptr;
        QPushButton *grabar = nullptr;
        QString etiqueta;   // the label naming the box in a refusal
        QString consulta;   // the stored FECHA
        QString hora;       // the time of day stored with the date; none: the day alone is compared
    };
    // For example, an expense with hora "09:15:00" and the day 2020-05-07 expects "2020-05-07
    // 09:15:00". "Fecha alta" has no hora, and its query keeps only the first 10 characters.
    static QString Esperada(const Caja &c, QDate fecha)
    {
        return c.hora.isEmpty() ? fecha.toString(u"yyyy-MM-dd") : fecha.toString(u"yyyy-MM-dd ") + c.hora;
    }
    Caja abrirCaja(const QString &cual);
    // The first column of the first row; a NULL FECHA gives a null QVariant.
    QVariant almacenada(const Caja &c) const { return consultar(c.consulta).value(0).value(0); }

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
    // The "verificar" connection is dropped after both data modules and before the folder is
    // reset.
    QSqlDatabase::removeDatabase(QStringLiteral("verificar"));
    carpeta.reset();
}

void TestFechas::fechaAlta_data()
{
    QTest::addColumn<QString>("ano");          // typed over the year of 14/01/2026
    QTest::addColumn<QString>("como");         // how the save is asked for
    QTest::addColumn<QString>("guardada");     // FECHA's day afterwards
    QTest::addColumn<QStringList>("mensajes");

    // Year "1" leaves "14/01/1", which is no date.
    const QString refusal = Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha alta"));
    // The toolbar click with the focus still in the box: saved, no box shown.
    QTest::newRow("19, barra sin salir") << "19" << "barra" << "2019-01-14" << QStringList();
    QTest::newRow("19, salir y barra") << "19" << "salir y barra" << "2019-01-14" << QStringList();
    QTest::newRow("19, botón") << "19" << "boton" << "2019-01-14" << QStringList();
    // Closing the form asks first; the answer Yes saves.
    QTest::newRow("19, ventana sí") << "19" << "ventana" << "2019-01-14" << QStringList{kPregunta};
    QTest::newRow("19, Esc sí") << "19" << "esc" << "2019-01-14" << QStringList{kPregunta};
    // A refused save leaves the stored day at 2026-01-14.
    QTest::newRow("1, barra: rechazada") << "1" << "barra" << "2026-01-14" << QStringList{refusal};
    // On close the question comes first, then the refusal.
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

    // The stored time 10:00:00 is never compared; only the day is.
    ExecSQL(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, DIR, FECHA) "
                           "values (7, 1, 1, 'Siete', '2026-01-14 10:00:00')"));
    auto f = std::make_unique<TfrInmueble>();
    f->CodigoActual = 7;
    PrepararRegistro(*f, false);
    mostrar(f.get());
    auto *fecha = editor<TkqCajaFecha>(f.get(), "FECHA");
    teclearAno(fecha, ano);
    if (QTest::currentTestFailed())
        return;

    // One scripted Yes, used by the close and Esc routes; the other routes show no question.
    carpeta->dialogs->answers = {mbYes};
    // The toolbar's own button, so that the save is a real mouse click.
    QWidget *barra = f->barra->widgetForAction(f->aGrabar);
    QVERIFY(barra);
    if (como == QLatin1String("barra")) {
        QTest::mouseClick(barra, Qt::LeftButton);
    } else if (como == QLatin1String("salir y barra")) {
        // Clicking into DIR first moves the focus out of the date box.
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
        // Going to another tab and back does not rewrite the typed text.
        QCOMPARE(fecha->text(), QStringLiteral("14/01/1"));
        QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    } else if (como == QLatin1String("ventana")) {
        // Closing raises the modified-record question.
        f->close();
    } else {
        QTest::keyClick(fecha, Qt::Key_Escape);
    }

    QCOMPARE(carpeta->dialogs->texts(), mensajes);
    QCOMPARE(consultar(QStringLiteral("select substr(FECHA, 1, 10) from fminm where COD=7")), Filas({{guardada}}));
    // Whether the case was refused is read from its expected messages.
    const bool rechazada = mensajes.contains(Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha alta")));
    if (rechazada) {
        QVERIFY(f->isVisible());
        // After a refusal the form stays open and still holds unsaved changes.
        QVERIFY(f->Control->Modificado());
        QCOMPARE(fecha->text(), QStringLiteral("14/01/1"));   // left as typed, to be mended
    } else {
        // A saved date is shown with its full year: "14/01/2019" matches the stored "2019-01-14".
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

    // Both dialogs name their box "Fecha".
    const QString refusal = Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha"));
    // The same four rows for each dialog; addRow puts the dialog's name into the row name.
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
    // The expense row carries a time, 09:15; the message row is at midnight.
    if (gasto)
        ExecSQL(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                               "values (5,1,'2026-01-14 09:15:00','Transporte',45,'Taxi')"));
    else
        ExecSQL(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                               "values (5,1,'2026-01-14 00:00:00','ANA',0,'Llamar')"));
    // Either dialog through the base type; cod 5 and orden 1 select the row inserted above.
    std::unique_ptr<TfrSubregistro> f;
    if (gasto)
        f = std::make_unique<TfrGasto>();
    else
        f = std::make_unique<TfrMensajeInmueble>();
    f->cod = 5;
    f->orden = 1;
    PrepararRegistro(*f, false);
    mostrar(f.get());
    auto *fecha = editor<TkqCajaFecha>(f.get(), "edfecha");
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
        // A successful save closes the dialog, while a refused one keeps it open.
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

    // The settings store the date as dd/MM/yyyy text, not in database form.
    QTest::newRow("19, botón") << "19" << "boton" << "14/01/2019" << QStringList();
    QTest::newRow("19, menú") << "19" << "menu" << "14/01/2019" << QStringList();
    QTest::newRow("19, orden sin salir") << "19" << "orden" << "14/01/2019" << QStringList();
    const QStringList refusal{Rechazo(QStringLiteral("14/01/1"), QStringLiteral("Fecha de alta"))};
    // Triggering the action directly, with no change of focus, is still refused.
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

    // Written to the settings before the form opens, so the form loads these values.
    carpeta->set(QStringLiteral("Agencia"), QStringLiteral("COD"), QStringLiteral("inmosol"));
    carpeta->set(QStringLiteral("Agencia"), QStringLiteral("FECHA"), QStringLiteral("14/01/2026"));
    auto f = std::make_unique<TfrDatosPropios>();
    PrepararRegistro(*f, false);
    mostrar(f.get());
    QTabBar *pestanas = f->TabControl->tabBar();
    // The FECHA box is on the second tab.
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
    QCOMPARE(f->TabControl->currentIndex(), 1);
    auto *fecha = editor<TkqCajaFecha>(f.get(), "FECHA");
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
        // A point 8 pixels above the bottom edge, at the middle of the form's width.
        const QPoint punto(f->width() / 2, f->height() - 8);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, punto, f->mapToGlobal(punto));
        QApplication::sendEvent(f.get(), &menu);
    } else {
        // The save action itself, fired while the focus is still in the box.
        f->agrabar->trigger();
    }

    QCOMPARE(carpeta->dialogs->texts(), mensajes);
    // The value read back from the settings.
    QCOMPARE(carpeta->get(QStringLiteral("Agencia"), QStringLiteral("FECHA")), guardada);
    // No box means the save was accepted.
    if (mensajes.isEmpty()) {
        QCOMPARE(fecha->text(), guardada);
        QVERIFY(!f->ControlDatos->Modificado());
    } else {
        QCOMPARE(fecha->text(), QStringLiteral("14/01/1"));
        QVERIFY(f->ControlDatos->Modificado());
    }
}

// Stores a row dated 29/12/2026 for the chosen box, opens its form, and records the save button,
// the label, the query and any stored time.
TestFechas::Caja TestFechas::abrirCaja(const QString &cual)
{
    Caja c;
    if (cual == QLatin1String("Fecha alta")) {
        ExecSQL(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, DIR, FECHA) "
                               "values (7, 1, 1, 'Siete', '2026-12-29 10:00:00')"));
        auto f = std::make_unique<TfrInmueble>();
        f->CodigoActual = 7;
        // Read before the move, which leaves `f` empty.
        c.grabar = f->TBXButton1;
        c.forma = std::move(f);
        // The box keeps its own time of day: the day is what is typed.
        c.consulta = QStringLiteral("select substr(FECHA, 1, 10) from fminm where COD=7");
    } else {
        std::unique_ptr<TfrSubregistro> f;
        if (cual == QLatin1String("gasto")) {
            ExecSQL(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                                   "values (5,1,'2026-12-29 09:15:00','Transporte',45,'Taxi')"));
            f = std::make_unique<TfrGasto>();
            c.consulta = QStringLiteral("select FECHA from FMGST where COD=5 and ORDEN=1");
            c.hora = QStringLiteral("09:15:00");
        } else {
            ExecSQL(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                                   "values (5,1,'2026-12-29 00:00:00','ANA',0,'Llamar')"));
            f = std::make_unique<TfrMensajeInmueble>();
            c.consulta = QStringLiteral("select FECHA from FMMSG where COD=5 and ORDEN=1");
            c.hora = QStringLiteral("00:00:00");
        }
        f->cod = 5;
        f->orden = 1;
        c.grabar = f->btGrabar;
        c.forma = std::move(f);
    }
    // The label that a refusal names.
    c.etiqueta = cual == QLatin1String("Fecha alta") ? cual : QStringLiteral("Fecha");
    PrepararRegistro(*c.forma, false);
    mostrar(c.forma.get());
    // The box is "FECHA" on the property form and "edfecha" in the dialogs; the result is null if
    // it is not found, which tecleo checks.
    c.caja = c.forma->findChild<QWidget *>(cual == QLatin1String("Fecha alta") ? "FECHA" : "edfecha");
    return c;
}

// The three boxes that the data functions below iterate over.
static const QStringList kCajas = {QStringLiteral("Fecha alta"), QStringLiteral("gasto"), QStringLiteral("mensaje")};

void TestFechas::tecleo_data()
{
    QTest::addColumn<QString>("cual");
    QTest::addColumn<int>("inicio");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QDate>("fecha");
    // Every box is crossed with every typing case from tecleofecha::Casos().
    for (const QString &cual : kCajas)
        for (const tecleofecha::Caso &c : tecleofecha::Casos())
            QTest::addRow("%s, %s", qPrintable(cual), c.nombre)
                << cual << int(c.inicio) << c.teclas << c.mostrado << c.fecha;
}

// Typing sequences from each state a user leaves the box in, then a click
// on "Grabar cambios": what is stored is the date the box showed at the
// click, the time of day it held kept; text that is no date is refused,
// naming the box, and stays as typed, marked.
void TestFechas::tecleo()
{
    QFETCH(QString, cual);
    QFETCH(int, inicio);
    QFETCH(QString, teclas);
    QFETCH(QString, mostrado);
    QFETCH(QDate, fecha);

    Caja c = abrirCaja(cual);
    QVERIFY(c.caja);
    tecleofecha::Escribir(c.caja, tecleofecha::Inicio(inicio), teclas);
    if (QTest::currentTestFailed())
        return;
    // The text is captured before the click, because the expected outcome depends on what the box
    // showed then.
    const QString alClic = tecleofecha::Texto(c.caja);
    QCOMPARE(alClic, mostrado);
    // Merely showing the record and clicking into the box changes nothing.
    QCOMPARE(c.forma->Controlador()->Modificado(), tecleofecha::Inicio(inicio) != tecleofecha::Inicio::SinTocar);
    QTest::mouseClick(c.grabar, Qt::LeftButton);

    if (fecha.isValid()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList());
        QCOMPARE(almacenada(c).toString(), Esperada(c, fecha));
    } else if (alClic.isEmpty()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList());
        QVERIFY(almacenada(c).isNull());
    } else {
        QCOMPARE(carpeta->dialogs->texts(), QStringList{Rechazo(alClic, c.etiqueta)});
        // A refused save leaves the stored date at the row's start, kInicial.
        QCOMPARE(almacenada(c).toString(), Esperada(c, tecleofecha::kInicial));
        QVERIFY(c.forma->isVisible());
        QCOMPARE(tecleofecha::Texto(c.caja), alClic);
        // The refused text stays marked until it is mended.
        QVERIFY(tecleofecha::Marcada(c.caja));
    }
}

void TestFechas::rutas_data()
{
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QString>("como");
    QTest::addColumn<int>("inicio");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QDate>("fecha");   // invalid: refused
    // The start states are passed as int, the column's type.
    const int dia = int(tecleofecha::Inicio::DobleClicDia);
    const int todo = int(tecleofecha::Inicio::CtrlA);
    // A valid typed day through each of the five ways a save is asked for on the property form.
    for (const char *como : {"barra", "Tab y barra", "ventana", "esc", "pestana y boton"})
        QTest::addRow("Fecha alta, %s, día 7/5/2020", como) << "Fecha alta" << como << dia << "7/5/2020" << QDate(2020, 5, 7);
    // February has no 31st, so the save is refused.
    QTest::newRow("Fecha alta, ventana, 31/02/2026") << "Fecha alta" << "ventana" << todo << "31/02/2026" << QDate();
    QTest::newRow("Fecha alta, pestana y boton, 31/02/2026")
        << "Fecha alta" << "pestana y boton" << todo << "31/02/2026" << QDate();
    for (const char *cual : {"gasto", "mensaje"}) {
        // The dialogs only take the Esc route here.
        QTest::addRow("%s, esc, día 7/5/2020", cual) << cual << "esc" << dia << "7/5/2020" << QDate(2020, 5, 7);
        QTest::addRow("%s, esc, 31/02/2026", cual) << cual << "esc" << todo << "31/02/2026" << QDate();
    }
}

// The other ways a save is asked for take the text typed the same way.
void TestFechas::rutas()
{
    QFETCH(QString, cual);
    QFETCH(QString, como);
    QFETCH(int, inicio);
    QFETCH(QString, teclas);
    QFETCH(QDate, fecha);

    Caja c = abrirCaja(cual);
    tecleofecha::Escribir(c.caja, tecleofecha::Inicio(inicio), teclas);
    if (QTest::currentTestFailed())
        return;
    const QString alClic = tecleofecha::Texto(c.caja);
    QCOMPARE(alClic, teclas);

    carpeta->dialogs->answers = {mbYes};
    // Null for the dialogs; it is only dereferenced on routes that only "Fecha alta" rows use.
    auto *ficha = qobject_cast<TfrInmueble *>(c.forma.get());
    if (como == QLatin1String("barra") || como == QLatin1String("Tab y barra")) {
        if (como == QLatin1String("Tab y barra"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::mouseClick(ficha->barra->widgetForAction(ficha->aGrabar), Qt::LeftButton);
    } else if (como == QLatin1String("ventana")) {
        c.forma->close();
    } else if (como == QLatin1String("esc")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QTabBar *pestanas = ficha->findChild<QTabWidget *>()->tabBar();
        QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
        QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(0).center());
        // Leaving the tab took the text: a date is shown whole, the rest kept.
        QCOMPARE(tecleofecha::Texto(c.caja), fecha.isValid() ? fecha.toString(u"dd/MM/yyyy") : alClic);
        QTest::mouseClick(c.grabar, Qt::LeftButton);
    }

    QStringList mensajes;
    // The question comes first, then any refusal, matching the order in which the boxes appear.
    if (como == QLatin1String("ventana") || como == QLatin1String("esc"))
        mensajes << kPregunta;
    if (!fecha.isValid())
        mensajes << Rechazo(alClic, c.etiqueta);
    QCOMPARE(carpeta->dialogs->texts(), mensajes);
    QCOMPARE(almacenada(c).toString(), Esperada(c, fecha.isValid() ? fecha : tecleofecha::kInicial));
    if (!fecha.isValid())
        QCOMPARE(tecleofecha::Texto(c.caja), alClic);
}

void TestFechas::calendario_data()
{
    QTest::addColumn<QString>("cual");
    QTest::addColumn<int>("inicio");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QDate>("abre");   // the day the calendar opens on
    // An emptied box opens the calendar on the current date.
    const QDate hoy = QDate::currentDate();
    for (const QString &cual : kCajas) {
        // An untouched box opens on the row's stored date.
        QTest::addRow("%s, con fecha", qPrintable(cual)) << cual << int(tecleofecha::Inicio::SinTocar) << QString()
                                                         << tecleofecha::kInicial;
        QTest::addRow("%s, vaciada", qPrintable(cual)) << cual << int(tecleofecha::Inicio::Vaciada) << QString() << hoy;
        QTest::addRow("%s, 7/5/2020 escrita", qPrintable(cual))
            << cual << int(tecleofecha::Inicio::CtrlA) << "7/5/2020" << QDate(2020, 5, 7);
    }
}

// The calendar speaks Spanish and opens on the date the box shows (today
// for an empty box); the day picked is shown and stored.
void TestFechas::calendario()
{
    QFETCH(QString, cual);
    QFETCH(int, inicio);
    QFETCH(QString, teclas);
    QFETCH(QDate, abre);

    Caja c = abrirCaja(cual);
    tecleofecha::Escribir(c.caja, tecleofecha::Inicio(inicio), teclas);
    if (QTest::currentTestFailed())
        return;
    QCalendarWidget *cal = tecleofecha::AbrirCalendario(c.caja);
    QVERIFY(cal);
    QCOMPARE(cal->yearShown(), abre.year());
    QCOMPARE(cal->monthShown(), abre.month());
    QCOMPARE(cal->selectedDate(), abre);
    // Month names are compared in lower case: May, month 5, is kMeses.at(4).
    QCOMPARE(tecleofecha::MesMostrado(cal).toLower(), tecleofecha::kMeses.at(abre.month() - 1));
    // The week starts on Monday.
    QCOMPARE(tecleofecha::PrimerDiaDeLaSemana(cal).toLower(), QStringLiteral("lun"));

    tecleofecha::ElegirQuince(cal);
    // ElegirQuince picks day 15 of the month shown: opening on May 2020 gives 15/05/2020.
    const QDate elegida(abre.year(), abre.month(), 15);
    // Picking a day closes the popup.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(tecleofecha::Texto(c.caja), elegida.toString(u"dd/MM/yyyy"));
    QTest::mouseClick(c.grabar, Qt::LeftButton);
    QCOMPARE(carpeta->dialogs->texts(), QStringList());
    QCOMPARE(almacenada(c).toString(), Esperada(c, elegida));
}

void TestFechas::marca_data()
{
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QString>("como");
    QTest::newRow("Fecha alta, Cancelar cambios") << "Fecha alta" << "cancelar";
    for (const QString &cual : kCajas) {
        QTest::addRow("%s, calendario", qPrintable(cual)) << cual << "calendario";
        QTest::addRow("%s, tecleo", qPrintable(cual)) << cual << "tecleo";
    }
}

// Text that is no date is marked when the box is left; the mark goes as
// soon as the box shows a date again, however it got there.
void TestFechas::marca()
{
    QFETCH(QString, cual);
    QFETCH(QString, como);

    Caja c = abrirCaja(cual);
    // "\b" is a backspace: four of them rub out "2026" from "29/12/2026", and "1" leaves
    // "29/12/1".
    tecleofecha::Escribir(c.caja, tecleofecha::Inicio::ClicAlFinal, QStringLiteral("\b\b\b\b1"));
    // The box is marked when the focus leaves it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(!c.caja->hasFocus());
    QCOMPARE(tecleofecha::Texto(c.caja), QStringLiteral("29/12/1"));
    QVERIFY(tecleofecha::Marcada(c.caja));

    QString muestra;
    if (como == QLatin1String("cancelar")) {
        QTest::mouseClick(qobject_cast<TfrInmueble *>(c.forma.get())->btcancelar, Qt::LeftButton);
        QVERIFY(c.forma->isVisible());
        // Cancelling restores the stored date, and the form stays open.
        muestra = tecleofecha::kInicialTexto;
    } else if (como == QLatin1String("calendario")) {
        QCalendarWidget *cal = tecleofecha::AbrirCalendario(c.caja);
        QVERIFY(cal);
        tecleofecha::ElegirQuince(cal);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // The 15th of December 2026, the month the calendar opens on here.
        muestra = QStringLiteral("15/12/2026");
    } else {
        // The cursor put at the end of the kept text, a year typed on.
        QLineEdit *e = tecleofecha::Editor(c.caja);
        // A click 12 pixels right of the last character puts the cursor after it, and "9" then
        // gives "29/12/19", a date again.
        tecleofecha::Clic(c.caja, QPoint(tecleofecha::PuntoDe(e, e->text().size() - 1).x() + 12, e->height() / 2));
        tecleofecha::Teclear(QStringLiteral("9"));
        muestra = QStringLiteral("29/12/19");
    }
    QCOMPARE(tecleofecha::Texto(c.caja), muestra);
    QVERIFY(!tecleofecha::Marcada(c.caja));
    // Neither the mark nor its removal shows a box.
    QCOMPARE(carpeta->dialogs->texts(), QStringList());
}

QTEST_MAIN(TestFechas)
#include "tst_fechas.moc"
