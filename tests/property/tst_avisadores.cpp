// The demand list and the demand dialog driven as a user would, checked
// against the rows of FMAVS in the database file.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <functional>

#include "RxKqLookupEdit.h"
#include "dmprv.h"
#include "fravs.h"
#include "frfav.h"
#include "kqComboBox.h"
#include "kqDBGRID.h"
#include "kqedit.h"
#include "pintado.h"
#include "rxedit.h"
#include "subregistro.h"

namespace {

// A stored demand with ID 5 that several tests open; its numbers drive their expected results:
// HB_DESDE 2 becomes 3 after one Up key, TM_HASTA 120 becomes 121 after one click on the arrow,
// and HORARIO 'Tardes' loses its first letter to Delete. Province 39 and town 75 are the Cantabria
// and Santander rows that init inserts. The FECHA '2020-01-01 10:00:00' serves as a witness:
// because a save stamps the current day, an unchanged FECHA shows that no save took place.
const QString kDemanda = QStringLiteral(
    "insert into FMAVS (ID,FECHA,COD_PROV,COD_POB,OP,HB_DESDE,HB_HASTA,TM_DESDE,TM_HASTA,TIPO,DESDE,HASTA,"
    "NOMBRE,TEL_MAIL,HORARIO) values (5,'2020-01-01 10:00:00',39,75,2,2,4,60,120,19,100000,200000,"
    "'Pepe','600 000 000','Tardes')");

// Opens the combo's list and clicks the entry.
void elegirConRaton(QComboBox *c, const QString &texto)
{
    // The popup is opened first so that the view has real on-screen geometry. A failing QVERIFY
    // here only returns from this helper; the failure is still recorded against the calling test.
    c->showPopup();
    QAbstractItemView *v = c->view();
    QVERIFY(QTest::qWaitForWindowExposed(v->window()));
    // findText returns -1 for an entry the combo does not list, and the next check catches that
    // case.
    const int fila = c->findText(texto);
    QVERIFY(fila >= 0);
    // visualRect is in viewport coordinates, so the click goes to the viewport at the centre of
    // the entry's row.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(fila, 0)).center());
}

// Clicks the spin edit's up arrow.
void subirConRaton(QDoubleSpinBox *s)
{
    // The option is filled as the spin box fills it for painting, so that subControlRect returns
    // the same up-arrow rectangle the style draws.
    QStyleOptionSpinBox opt;
    opt.initFrom(s);
    opt.rect = s->rect();
    opt.frame = s->hasFrame();
    opt.buttonSymbols = s->buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame
                      | QStyle::SC_SpinBoxEditField;
    // Both steps are marked enabled so that the style does not treat the up arrow as disabled when
    // it places it.
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect r = s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, s);
    // The click lands at the centre of the arrow, in the spin box's own coordinates, which makes
    // it the same input a user's click would be.
    QTest::mouseClick(s, Qt::LeftButton, {}, r.center());
}

// Focus is taken with a click, as a user does, and the helper waits for it before typing. This way
// the typing reaches the widget and the widget sees a real focus change. QTRY_VERIFY polls until
// its default timeout.
void escribir(QWidget *w, const QString &texto)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QTRY_VERIFY(w->hasFocus());
    teclear(w, texto);
}

} // namespace

// QtTest runs every private slot as a test, calling init before it and cleanup after it. A
// data-driven slot is run once per row of its _data slot, so each test and each row starts from a
// new program folder and database.
class TestAvisadores : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numeracionYFecha();
    void borrarDesdeLaLista_data();
    void borrarDesdeLaLista();
    void borradoPorOtroPrograma();
    void interesadoSeConserva();
    void columnasEnBaseAntigua_data();
    void columnasEnBaseAntigua();
    void nombresEnLaLista_data();
    void nombresEnLaLista();
    void importesEnteros();
    void dobleClic();
    void cambiosDelUsuario_data();
    void cambiosDelUsuario();
    void valoresDelPrograma();
    void cerrarSinGrabar_data();
    void cerrarSinGrabar();
    void lugarEscrito_data();
    void lugarEscrito();
    void lugarSinClaveVisible_data();
    void lugarSinClaveVisible();
    void valoresIntactos_data();
    void valoresIntactos();
    void provinciaSinSalir_data();
    void provinciaSinSalir();

private:
    // Creates dm and checks that it reports no connection failure, using its last error as the
    // failure message.
    void conectar();
    // Runs one SQL statement on the "beta" connection and fails the test with the driver's error
    // text if it does not execute.
    void exec(const QString &sql);
    // The rows of FMAVS as another connection reads them from the file.
    QList<QSqlRecord> filas();
    // Opens a second connection, named "verificar", on the same database file. Checks made through
    // it therefore see what was written to the file, not what the program's widgets hold.
    QSqlDatabase verificar();
    // The declared columns of FMAVS, "NAME TYPE" each.
    QStringList columnas();

    // Shows the demand list and waits until it is the active window. If it never becomes active,
    // only a warning is printed.
    std::unique_ptr<TfrAvisadores> lista();
    // Runs `accion` on the demand dialog once it shows modally; the flag
    // says it ran.
    std::shared_ptr<bool> enDialogo(std::function<void(TfrAvisador *)> accion);
    // Shows a demand dialog for the given id without a modal loop, so the test can drive it
    // directly and inspect it after it closes.
    std::unique_ptr<TfrAvisador> abrir(int id);
    // Clicks the row in the FECHA column and checks that the grid's current row followed the
    // click.
    void clicFila(TkqDBGRID *g, int fila);
    // Reads the text the grid shows for a field, such as "150.000", not the stored value.
    QString celda(TkqDBGRID *g, int fila, const char *campo);

    // Each test gets a fresh folder; the database file and the settings written in init live
    // there.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;
};

void TestAvisadores::init()
{
    // Every test starts from a new folder, so FMAVS starts empty and IDs start again at 1.
    carpeta = std::make_unique<testutil::ProgramFolder>(true, false);
    QVERIFY(carpeta->ok);
    // The agency's place, province 39 and town 75, is what a new demand shows by default
    // (numeracionYFecha and valoresDelPrograma check this).
    carpeta->set(QStringLiteral("Agencia"), QStringLiteral("COD_PROV"), QStringLiteral("39"));
    carpeta->set(QStringLiteral("Agencia"), QStringLiteral("COD_POB"), QStringLiteral("75"));
    conectar();
    exec(QStringLiteral("insert into FMPAIS values ('ES','España')"));
    // These lookup rows are the places the tests name. 39/75 is Cantabria/Santander, 39/20 is
    // Castro-Urdiales, and 1/1 is Alegría-Dulantzi in Araba/Álava.
    exec(QStringLiteral("insert into provincias values ('ES',39,'Cantabria'),('ES',1,'Araba/Álava')"));
    exec(QStringLiteral("insert into pueblos values ('ES',39,75,'Santander'),('ES',39,20,'Castro-Urdiales'),"
                        "('ES',1,1,'Alegría-Dulantzi')"));
    // Created last, after the lookup rows are in the file.
    prv = std::make_unique<Tdmprovincias>();
}

void TestAvisadores::cleanup()
{
    // Torn down in reverse order of creation. The "verificar" connection is removed before the
    // folder that holds its file goes away.
    prv.reset();
    dm.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("verificar"));
    carpeta.reset();
}

void TestAvisadores::conectar()
{
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY2(!dm->FalloConexion(), qPrintable(dm->UltimoError()));
    // Runs the structure completion that start-up runs, so every test sees the columns the program
    // adds to FMAVS.
    dm->CompletarEstructura();   // as vz does at start-up
}

void TestAvisadores::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

QSqlDatabase TestAvisadores::verificar()
{
    // The connection is registered once and reused on later calls. columnasEnBaseAntigua removes
    // it so that the next call registers a fresh one.
    QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("verificar"))
                          ? QSqlDatabase::database(QStringLiteral("verificar"))
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("verificar"));
    db.setDatabaseName(carpeta->database());
    // The connection is opened only when closed, so repeated calls within one test share one open
    // connection.
    if (!db.isOpen())
        db.open();
    return db;
}

QList<QSqlRecord> TestAvisadores::filas()
{
    QSqlQuery q(verificar());
    QList<QSqlRecord> out;
    // A failing query, such as one on a dropped table, leaves the list empty rather than failing
    // the test. Ordering by ID lets callers index rows by position.
    if (q.exec(QStringLiteral("select * from FMAVS order by ID")))
        while (q.next())
            out << q.record();
    return out;
}

QStringList TestAvisadores::columnas()
{
    QSqlQuery q(verificar());
    QStringList out;
    if (q.exec(QStringLiteral("pragma table_info(FMAVS)")))
        while (q.next())
            out << q.value(1).toString() + u' ' + q.value(2).toString();
    return out;
}

std::unique_ptr<TfrAvisadores> TestAvisadores::lista()
{
    auto d = std::make_unique<TfrAvisadores>();
    d->show();
    d->activateWindow();
    // An inactive window only warns here; the later checks on what the list shows decide the test.
    if (!QTest::qWaitForWindowActive(d.get()))
        qWarning("list not active");
    return d;
}

std::shared_ptr<bool> TestAvisadores::enDialogo(std::function<void(TfrAvisador *)> accion)
{
    // The flag is shared with the timer's lambda so that it stays alive after this call returns
    // and the caller can read it once the dialog has closed.
    auto hecho = std::make_shared<bool>(false);
    // A zero-delay single shot runs at the first pass of an event loop. That happens inside the
    // modal loop started by the click that opens the dialog, so callers must call enDialogo before
    // that click. The timer fires only once; if no demand dialog is modal at that moment, the
    // action never runs and the flag stays false.
    QTimer::singleShot(0, this, [hecho, accion] {
        // qobject_cast yields null for no modal widget, or for a modal widget of another class
        // such as a message box. Either way the flag is left false.
        auto *f = qobject_cast<TfrAvisador *>(QApplication::activeModalWidget());
        if (!f)
            return;
        *hecho = true;
        // The click that opened the dialog returns only when the modal loop ends. For that reason
        // each action given here ends with a click on btGrabar or TBXButton2.
        accion(f);
    });
    return hecho;
}

std::unique_ptr<TfrAvisador> TestAvisadores::abrir(int id)
{
    // f->id is set before PrepararRegistro, which is passed true when id is 0, the case the tests
    // treat as a new demand.
    auto f = std::make_unique<TfrAvisador>();
    f->id = id;
    PrepararRegistro(*f, id == 0);
    f->show();
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f.get()))
        qWarning("dialog not active");
    return f;
}

void TestAvisadores::clicFila(TkqDBGRID *g, int fila)
{
    // FECHA is a visible column. ID, COD and DIVISA are hidden, and a hidden column has an empty
    // rect, so FECHA gives a rect that can be clicked.
    const QRect r = g->visualRect(g->model()->index(fila, g->ColumnaDeCampo(QStringLiteral("FECHA"))));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(g->FilaActual(), fila);
}

QString TestAvisadores::celda(TkqDBGRID *g, int fila, const char *campo)
{
    return g->TextoCelda(fila, g->ColumnaDeCampo(QLatin1String(campo)));
}

// IDs count over the whole table from 1; a new demand starts at the
// agency's place with nothing else chosen; each save dates the demand.
void TestAvisadores::numeracionYFecha()
{
    auto d = lista();
    QCOMPARE(d->windowTitle(), QStringLiteral("Avisadores / demandas"));
    // FMAVS starts with no rows in every test, so the grid is empty.
    QCOMPARE(d->kqDBGRID1->RecordCount(), 0);

    // Queued before the click on btNuevo, because the dialog's modal loop is what runs it.
    auto visto = enDialogo([](TfrAvisador *f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Avisador/Demanda."));
        QCOMPARE(f->COD_PROV->currentText(), QStringLiteral("Cantabria"));
        QCOMPARE(f->COD_POB->currentText(), QStringLiteral("Santander"));
        QCOMPARE(f->OP->currentText(), QStringLiteral("(NO definido)"));
        QCOMPARE(f->TIPO->currentText(), QStringLiteral("cualquiera"));
        // The defaults the program puts in a new demand do not count as a change by the user.
        QVERIFY(!f->ControlDatos->Modificado());
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    QTest::mouseClick(d->btNuevo, Qt::LeftButton);
    QVERIFY(*visto);

    QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("ID").toInt(), 1);
    // FECHA is stored as text that starts with the date and may go on with a time, so only the
    // date prefix is compared.
    QVERIFY2(r[0].value("FECHA").toString().startsWith(QDate::currentDate().toString(u"yyyy-MM-dd")),
             qPrintable(r[0].value("FECHA").toString()));
    QCOMPARE(r[0].value("COD_PROV").toInt(), 39);
    QCOMPARE(r[0].value("COD_POB").toInt(), 75);
    // Fields left at their defaults are stored as 0, not as NULL.
    for (const char *c : {"OP", "TIPO", "HB_DESDE", "HB_HASTA", "TM_DESDE", "TM_HASTA", "DESDE", "HASTA"}) {
        QVERIFY2(!r[0].value(c).isNull(), c);
        QCOMPARE(r[0].value(c).toInt(), 0);
    }
    QCOMPARE(d->kqDBGRID1->RecordCount(), 1);
    QCOMPARE(celda(d->kqDBGRID1, 0, "COD_PROV"), QStringLiteral("Cantabria"));
    QCOMPARE(celda(d->kqDBGRID1, 0, "COD_POB"), QStringLiteral("Santander"));

    // Past a gap the next one follows the greatest; saved again, a demand
    // takes the day of that save.
    exec(QStringLiteral("insert into FMAVS (ID,FECHA,COD_PROV,COD_POB) values (7,'2019-03-04 00:00:00',1,1)"));
    visto = enDialogo([](TfrAvisador *f) { QTest::mouseClick(f->btGrabar, Qt::LeftButton); });
    QTest::mouseClick(d->btNuevo, Qt::LeftButton);
    QVERIFY(*visto);
    r = filas();
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[2].value("ID").toInt(), 8);
    // After the save the list stands on the new row.
    QCOMPARE(d->kqDBGRID1->Valor(d->kqDBGRID1->FilaActual(), QStringLiteral("ID")).toInt(), 8);

    // The row holding ID 7 is found by value rather than assumed to be at a given position in the
    // grid.
    for (int i = 0; i < d->kqDBGRID1->RecordCount(); ++i)
        if (d->kqDBGRID1->Valor(i, QStringLiteral("ID")).toInt() == 7)
            clicFila(d->kqDBGRID1, i);
    visto = enDialogo([](TfrAvisador *f) {
        QCOMPARE(f->id, 7);
        QCOMPARE(f->COD_PROV->currentText(), QStringLiteral("Araba/Álava"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    QTest::mouseClick(d->btModificar, Qt::LeftButton);
    QVERIFY(*visto);
    r = filas();
    QCOMPARE(r.size(), 3);
    // filas orders by ID, so the rows are 1, 7, 8 and row 7 is at index 1. Its FECHA moved from
    // 2019-03-04 to today.
    QCOMPARE(r[1].value("ID").toInt(), 7);
    QVERIFY(r[1].value("FECHA").toString().startsWith(QDate::currentDate().toString(u"yyyy-MM-dd")));
    QCOMPARE(r[1].value("COD_PROV").toInt(), 1);
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

void TestAvisadores::borrarDesdeLaLista_data()
{
    // respuesta is the answer queued for the confirmation; quedan is the list of IDs left in FMAVS
    // afterwards.
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<QList<int>>("quedan");
    // Answered Yes, only ID 1 goes. Answered No, both rows stay.
    QTest::newRow("sí: se borra solo esa") << int(mbYes) << QList<int>{2};
    QTest::newRow("no: sigue") << int(mbNo) << QList<int>{1, 2};
}

// Rows made by the dialog have no COD; the delete must still find them.
void TestAvisadores::borrarDesdeLaLista()
{
    QFETCH(int, respuesta);
    QFETCH(QList<int>, quedan);

    auto d = lista();
    for (int i = 0; i < 2; ++i) {
        auto visto = enDialogo([](TfrAvisador *f) { QTest::mouseClick(f->btGrabar, Qt::LeftButton); });
        QTest::mouseClick(d->btNuevo, Qt::LeftButton);
        QVERIFY(*visto);
    }
    QCOMPARE(filas().size(), 2);
    // Dialog-made rows leave COD NULL, so the delete cannot rely on COD to find its row.
    QVERIFY(filas()[0].value("COD").isNull());

    clicFila(d->kqDBGRID1, 0);
    QCOMPARE(d->kqDBGRID1->Valor(0, QStringLiteral("ID")).toInt(), 1);
    // One queued answer, used by the single confirmation message.
    carpeta->dialogs->answers = {respuesta};
    QTest::mouseClick(d->btBorrar, Qt::LeftButton);

    // Exactly one message is shown, and it is the confirmation.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QCOMPARE(carpeta->dialogs->shown[0].text, QStringLiteral("¿Desea borrar este registro?"));
    QList<int> ids;
    for (const QSqlRecord &r : filas())
        ids << r.value("ID").toInt();
    QCOMPARE(ids, quedan);
    QCOMPARE(d->kqDBGRID1->RecordCount(), quedan.size());
}

// A demand deleted elsewhere while the list showed it is not opened, and
// the row the table stands on instead is neither shown nor written.
void TestAvisadores::borradoPorOtroPrograma()
{
    exec(QStringLiteral("insert into FMAVS (ID,FECHA,COD_PROV,COD_POB,TIPO) values "
                        "(1,'2021-01-01 00:00:00',39,75,5),(2,'2021-02-02 00:00:00',1,1,8)"));
    auto d = lista();
    clicFila(d->kqDBGRID1, 0);
    // Row 1 is removed behind the list's back; the grid still shows it and stands on it.
    exec(QStringLiteral("delete from FMAVS where ID=1"));

    auto visto = enDialogo([](TfrAvisador *f) { QTest::mouseClick(f->btGrabar, Qt::LeftButton); });
    QTest::mouseClick(d->btModificar, Qt::LeftButton);
    // Lets the queued timer run. No demand dialog is modal at that point, so the flag stays false.
    QCoreApplication::processEvents();
    QVERIFY(!*visto);
    // The only message names the missing ID.
    QCOMPARE(carpeta->dialogs->texts(), QStringList{QStringLiteral("El avisador nº 1 no existe.")});
    const QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("ID").toInt(), 2);
    // Row 2 keeps TIPO 8, so it was neither opened in place of row 1 nor written.
    QCOMPARE(r[0].value("TIPO").toInt(), 8);
    // The list no longer shows the deleted row.
    QCOMPARE(d->kqDBGRID1->RecordCount(), 1);
}

void TestAvisadores::interesadoSeConserva()
{
    auto d = lista();
    auto visto = enDialogo([](TfrAvisador *f) {
        escribir(f->NOMBRE, QStringLiteral("ana lópez"));
        escribir(f->TEL_MAIL, QStringLiteral("ana@correo.es"));
        escribir(f->HORARIO, QStringLiteral("mañanas"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    QTest::mouseClick(d->btNuevo, Qt::LeftButton);
    QVERIFY(*visto);
    // The list is destroyed so that the reopen builds a fresh one from the file.
    d.reset();

    QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("NOMBRE").toString(), QStringLiteral("Ana López"));
    QCOMPARE(r[0].value("TEL_MAIL").toString(), QStringLiteral("Ana@correo.es"));
    QCOMPARE(r[0].value("HORARIO").toString(), QStringLiteral("Mañanas"));

    // Opened again from a new list, the demand shows what was typed.
    d = lista();
    QString nombre, contacto, horario;
    // Capture by reference holds because the click below returns only after the action has run and
    // the dialog has closed.
    visto = enDialogo([&](TfrAvisador *f) {
        nombre = f->NOMBRE->text();
        contacto = f->TEL_MAIL->text();
        horario = f->HORARIO->text();
        QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
    });
    QTest::mouseClick(d->btModificar, Qt::LeftButton);
    QVERIFY(*visto);
    QCOMPARE(nombre, QStringLiteral("Ana López"));
    QCOMPARE(contacto, QStringLiteral("Ana@correo.es"));
    QCOMPARE(horario, QStringLiteral("Mañanas"));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

void TestAvisadores::columnasEnBaseAntigua_data()
{
    QTest::addColumn<QString>("tabla");       // the older FMAVS; empty: none
    QTest::addColumn<QStringList>("nuevas");  // the declared columns after connecting

    // %1 takes an extra column definition, or nothing for the plain older table.
    const QString antigua = QStringLiteral(
        "create table FMAVS (ID INTEGER PRIMARY KEY, COD VARCHAR(13), FECHA DATE, COD_PROV INTEGER, "
        "COD_POB INTEGER, GESTION INTEGER, OP INTEGER, HB_DESDE INTEGER, HB_HASTA INTEGER, TM_DESDE INTEGER, "
        "TM_HASTA INTEGER, TIPO INTEGER, DIVISA INTEGER, DESDE REAL, HASTA REAL%1)");
    const QStringList anteriores = {
        "ID INTEGER", "COD VARCHAR(13)", "FECHA DATE", "COD_PROV INTEGER", "COD_POB INTEGER", "GESTION INTEGER",
        "OP INTEGER", "HB_DESDE INTEGER", "HB_HASTA INTEGER", "TM_DESDE INTEGER", "TM_HASTA INTEGER",
        "TIPO INTEGER", "DIVISA INTEGER", "DESDE REAL", "HASTA REAL"};
    // The three new columns are appended at the end, in this order, with these declared types.
    QTest::newRow("sin ninguna") << antigua.arg(QString())
                                 << anteriores + QStringList{"NOMBRE VARCHAR(60)", "TEL_MAIL VARCHAR(60)",
                                                             "HORARIO VARCHAR(30)"};
    // An existing lower-case "nombre" of length 20 is kept as it was, and no second NOMBRE is
    // added. Only TEL_MAIL and HORARIO are added.
    QTest::newRow("con un nombre más corto")
        << antigua.arg(QStringLiteral(", nombre VARCHAR(20)"))
        << anteriores + QStringList{"nombre VARCHAR(20)", "TEL_MAIL VARCHAR(60)", "HORARIO VARCHAR(30)"};
    // An empty table text means FMAVS is dropped and not recreated, so no columns are expected.
    QTest::newRow("sin la tabla") << QString() << QStringList();
}

// An older database gets the columns when vz starts and keeps every row and
// column as it was; nothing there stops the program from starting.
void TestAvisadores::columnasEnBaseAntigua()
{
    QFETCH(QString, tabla);
    QFETCH(QStringList, nuevas);

    // Drops the FMAVS that the init connection left, so the older layout can be created in its
    // place.
    exec(QStringLiteral("drop table FMAVS"));
    const QString anteriores = QStringLiteral("ID,COD,FECHA,COD_PROV,COD_POB,GESTION,OP,HB_DESDE,HB_HASTA,"
                                              "TM_DESDE,TM_HASTA,TIPO,DIVISA,DESDE,HASTA");
    if (!tabla.isEmpty()) {
        exec(tabla);
        // Row 3 fills every older column. Row 9 leaves most of them NULL and COD empty, so that
        // NULLs and a real value of 1000.5 must come through unchanged.
        exec(QStringLiteral("insert into FMAVS (%1) values "
                            "(3,'ABC','2010-05-06 07:08:09',39,75,1,2,1,3,50,90,19,1,1000.5,2000),"
                            "(9,'',NULL,1,1,NULL,NULL,NULL,NULL,NULL,NULL,25,NULL,NULL,NULL)")
                 .arg(anteriores));
        if (tabla.contains(QLatin1String("nombre")))
            exec(QStringLiteral("update FMAVS set nombre='Pepe' where ID=3"));
    }
    // Reads only the older columns, in a fixed order. The before and after snapshots therefore
    // compare the old data and ignore the added columns.
    auto leer = [&] {
        QSqlQuery q(verificar());
        QList<QVariantList> out;
        if (q.exec(QStringLiteral("select %1 from FMAVS order by ID").arg(anteriores)))
            while (q.next()) {
                QVariantList fila;
                for (int i = 0; i < q.record().count(); ++i)
                    fila << q.value(i);
                out << fila;
            }
        return out;
    };
    const QList<QVariantList> antes = leer();
    // Every connection is closed so that conectar runs the start-up path on the older file, and
    // the next verificar opens a new connection that reads the altered schema.
    prv.reset();
    dm.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("verificar"));

    if (tabla.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("demand columns not added")));
    conectar();
    // Names, declared types and order must all match.
    QCOMPARE(columnas(), nuevas);
    QCOMPARE(leer(), antes);
    if (tabla.isEmpty())
        return;
    const QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), 2);
    // Only the pre-existing "nombre" had a value. Every other new cell of both rows stays NULL.
    QCOMPARE(r[0].value("NOMBRE").toString(), tabla.contains(QLatin1String("nombre")) ? QStringLiteral("Pepe") : QString());
    QVERIFY(r[1].value("NOMBRE").isNull());
    QVERIFY(r[0].value("TEL_MAIL").isNull());
    QVERIFY(r[1].value("HORARIO").isNull());

    // Connecting again finds them all and changes nothing.
    dm.reset();
    conectar();
    QCOMPARE(columnas(), nuevas);
    QCOMPARE(leer(), antes);
}

void TestAvisadores::nombresEnLaLista_data()
{
    QTest::addColumn<QString>("valores");   // COD_PROV,COD_POB,OP,TIPO,DESDE
    QTest::addColumn<QStringList>("textos"); // province, town, operation, type, price from

    // Known codes show their names; 150000 is shown with dot grouping and no decimals.
    QTest::newRow("piso en venta") << "39,75,2,19,150000"
                                   << QStringList{"Cantabria", "Santander", "Venta", "Piso", "150.000"};
    // Unknown codes show an empty place and "?" for operation and type. 1234.5 shows as
    // "1.234,50", with grouping and two decimals.
    QTest::newRow("códigos fuera de las tablas") << "99,75,9,25,1234.5"
                                                 << QStringList{"", "", "?", "?", "1.234,50"};
    // Town 75 belongs to province 39, so under province 1 it names no town. Codes 0 show the
    // placeholder texts, and a NULL price shows nothing.
    QTest::newRow("pueblo de otra provincia") << "1,75,0,0,NULL"
                                              << QStringList{"Araba/Álava", "", "(NO definido)", "cualquiera", ""};
}

void TestAvisadores::nombresEnLaLista()
{
    QFETCH(QString, valores);
    QFETCH(QStringList, textos);

    // The values are spliced in as raw SQL, so "NULL" in a data row stores a real NULL.
    exec(QStringLiteral("insert into FMAVS (ID,COD,DIVISA,FECHA,COD_PROV,COD_POB,OP,TIPO,DESDE) "
                        "values (4,'X1',1,'2023-02-01 09:30:00',%1)").arg(valores));
    auto d = lista();
    TkqDBGRID *g = d->kqDBGRID1;
    QCOMPARE(g->RecordCount(), 1);
    QCOMPARE((QStringList{celda(g, 0, "COD_PROV"), celda(g, 0, "COD_POB"), celda(g, 0, "OP"), celda(g, 0, "TIPO"),
                          celda(g, 0, "DESDE")}),
             textos);
    // FECHA is a date: the time a save stored with it is not shown.
    QCOMPARE(celda(g, 0, "FECHA"), QStringLiteral("01/02/2023"));
    // Each hidden field must still be a column of the grid and be hidden. A missing column would
    // give -1 and fail here.
    for (const char *oculta : {"ID", "COD", "DIVISA"})
        QVERIFY2(g->ColumnaDeCampo(QLatin1String(oculta)) >= 0 && g->isColumnHidden(g->ColumnaDeCampo(QLatin1String(oculta))),
                 oculta);
    QVERIFY(!g->isColumnHidden(g->ColumnaDeCampo(QStringLiteral("TIPO"))));
}

// The list's amounts are painted whole in their columns as the list opens:
// 2.000.000.000 in "€. Max" is never shown as "000.000.000".
void TestAvisadores::importesEnteros()
{
    exec(QStringLiteral("insert into FMAVS (ID,FECHA,COD_PROV,COD_POB,OP,TIPO,DESDE,HASTA) "
                        "values (4,'2023-02-01 09:30:00',39,75,2,19,150000000,2000000000)"));
    auto d = lista();
    TkqDBGRID *g = d->kqDBGRID1;
    QCOMPARE(g->RecordCount(), 1);
    // Rendering needs the viewport on screen, so the test waits for it.
    QTRY_VERIFY(g->viewport()->isVisible());
    const QFontMetricsF fm(g->font());
    for (const char *campo : {"DESDE", "HASTA"}) {
        const int c = g->ColumnaDeCampo(QLatin1String(campo));
        QVERIFY(c >= 0);
        const QString texto = celda(g, 0, campo);
        // The cell is scrolled into view so that its rect is on the viewport and gets painted.
        g->scrollTo(g->model()->index(0, c));
        const QRect r = g->visualRect(g->model()->index(0, c));
        // Guards the case under test. The HASTA text must be wider than its cell less a 4-pixel
        // margin, or the check below would pass without any squeezing to handle.
        if (QByteArray(campo) == "HASTA")   // too wide for its column at the grid's size
            QVERIFY2(fm.horizontalAdvance(texto) > r.width() - 4,
                     qPrintable(QStringLiteral("%1 fits its column at %2 pixels").arg(texto).arg(r.width())));
        // Render the viewport into a recorder whose textos list holds each string drawn and the
        // box it was drawn in.
        testutil::TextosPintados pintados(g->viewport()->size(), g->logicalDpiX());
        g->viewport()->render(&pintados);
        QStringList enCelda;
        for (const auto &t : pintados.textos)
            if (QRectF(r).contains(t.caja.center()))
                enCelda << t.texto;
        // The cell must hold exactly one drawn string equal to the whole formatted amount. A
        // truncated or split drawing fails here.
        QCOMPARE(enCelda, QStringList{texto});
        for (const auto &t : pintados.textos)
            if (t.texto == texto)
                QVERIFY2(QRectF(r).adjusted(-0.5, -0.5, 0.5, 0.5).contains(t.caja),
                         qPrintable(QStringLiteral("%1 painted from %2 to %3, its cell goes from %4 to %5")
                                        .arg(texto).arg(t.caja.left()).arg(t.caja.right()).arg(r.left()).arg(r.right() + 1)));
    }
    QCOMPARE(celda(g, 0, "HASTA"), QStringLiteral("2.000.000.000"));
}

// On an empty list a double click creates a demand; on a row it opens it.
void TestAvisadores::dobleClic()
{
    auto d = lista();
    TkqDBGRID *g = d->kqDBGRID1;
    int abierto = -1;
    auto visto = enDialogo([&](TfrAvisador *f) {
        abierto = f->id;
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    // (20,20) on an empty grid hits no row, so the double click creates a new demand with id 0.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(*visto);
    QCOMPARE(abierto, 0);
    QCOMPARE(filas().size(), 1);
    QCOMPARE(g->RecordCount(), 1);

    visto = enDialogo([&](TfrAvisador *f) {
        abierto = f->id;
        QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
    });
    const QRect r = g->visualRect(g->model()->index(0, g->ColumnaDeCampo(QStringLiteral("TIPO"))));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QVERIFY(*visto);
    // The demand just created is the first in an empty table, so its ID is 1.
    QCOMPARE(abierto, 1);
    // Leaving by TBXButton2 without changes writes nothing new.
    QCOMPARE(filas().size(), 1);
}

void TestAvisadores::cambiosDelUsuario_data()
{
    // Each row changes a different kind of editor, by keyboard or by mouse.
    QTest::addColumn<QString>("accion");
    QTest::newRow("tecla en Nombre") << "nombre";
    QTest::newRow("Supr en Horario") << "supr";
    QTest::newRow("flecha en habitaciones") << "flecha";
    QTest::newRow("ratón en la flecha del tamaño") << "spin";
    QTest::newRow("teclado en Gestión") << "op";
    QTest::newRow("ratón en Tipo") << "tipo";
    QTest::newRow("ratón en Provincia") << "provincia";
    QTest::newRow("teclear en Población") << "poblacion";
}

// Whatever the user changes marks the record, so closing asks; answered
// No, the stored demand stays as it was.
void TestAvisadores::cambiosDelUsuario()
{
    QFETCH(QString, accion);
    exec(kDemanda);
    auto f = abrir(5);
    // Loading a stored demand does not count as a change.
    QVERIFY(!f->ControlDatos->Modificado());

    if (accion == "nombre") {
        escribir(f->NOMBRE, QStringLiteral("s"));
    } else if (accion == "supr") {
        f->HORARIO->setFocus();
        // home(false) puts the cursor at the start with nothing selected, so Delete removes the
        // "T" of "Tardes".
        f->HORARIO->home(false);
        QTest::keyClick(f->HORARIO, Qt::Key_Delete);
        QCOMPARE(f->HORARIO->text(), QStringLiteral("ardes"));
    } else if (accion == "flecha") {
        f->HB_DESDE->setFocus();
        QTest::keyClick(f->HB_DESDE, Qt::Key_Up);
        QCOMPARE(f->HB_DESDE->Value(), 3.0);
    } else if (accion == "spin") {
        subirConRaton(f->TM_HASTA);
        QCOMPARE(f->TM_HASTA->Value(), 121.0);
    } else if (accion == "op") {
        f->OP->setFocus();
        QTest::keyClick(f->OP, Qt::Key_Up);
        // Up on the operation combo moves it from the loaded entry to the one listed before it.
        QCOMPARE(f->OP->currentText(), QStringLiteral("Traspaso"));
    } else if (accion == "tipo") {
        elegirConRaton(f->TIPO, QStringLiteral("Casa"));
        // Choosing "Casa" by mouse gives code 5.
        QCOMPARE(f->TIPO->GetCodigo(), 5);
    } else if (accion == "provincia") {
        elegirConRaton(f->COD_PROV, QStringLiteral("Araba/Álava"));
        QCOMPARE(f->COD_PROV->GetValor(), QStringLiteral("1"));
    } else if (accion == "poblacion") {
        f->COD_POB->setFocus();
        QTRY_VERIFY(f->COD_POB->hasFocus());
        // Selecting all first makes the typed "ca" replace "Santander". In province 39 it then
        // picks Castro-Urdiales, code 20.
        f->COD_POB->lineEdit()->selectAll();
        QTest::keyClicks(f->COD_POB->lineEdit(), QStringLiteral("ca"));
        QCOMPARE(f->COD_POB->GetValor(), QStringLiteral("20"));
    }
    QVERIFY(f->ControlDatos->Modificado());

    // No is the only answer queued, for the save question.
    carpeta->dialogs->answers = {mbNo};
    QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
    QCOMPARE(carpeta->dialogs->texts(), QStringList{QStringLiteral("¿El registro se ha modificado, ¿Grabar?")});
    QVERIFY(!f->isVisible());
    const QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), 1);
    // FECHA still reads 2020-01-01 10:00:00, which shows that no save happened, since a save would
    // put today's date there.
    QCOMPARE(r[0].value("FECHA").toString(), QStringLiteral("2020-01-01 10:00:00"));
}

// What the program puts in the editors (a loaded demand, a new one's
// defaults) and moving through them leave nothing to ask about.
void TestAvisadores::valoresDelPrograma()
{
    exec(kDemanda);
    auto f = abrir(5);
    QCOMPARE(f->COD_PROV->currentText(), QStringLiteral("Cantabria"));
    QCOMPARE(f->COD_POB->currentText(), QStringLiteral("Santander"));
    QCOMPARE(f->OP->GetCodigo(), 2);
    QCOMPARE(f->TIPO->currentText(), QStringLiteral("Piso"));
    QCOMPARE(f->HB_HASTA->Value(), 4.0);
    QCOMPARE(f->HASTA->Value(), 200000.0);
    QCOMPARE(f->NOMBRE->text(), QStringLiteral("Pepe"));
    // Each editor takes focus in turn, so that focus-in and focus-out handling on loaded values is
    // exercised.
    const QList<QWidget *> editores = {f->COD_PROV, f->COD_POB, f->OP, f->HB_DESDE, f->HB_HASTA, f->TM_DESDE,
                                       f->TM_HASTA, f->TIPO, f->DESDE, f->HASTA, f->NOMBRE, f->TEL_MAIL, f->HORARIO};
    for (QWidget *w : editores) {
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
    }
    // A final move takes focus off HORARIO, the last editor, so it too is left once.
    f->NOMBRE->setFocus();
    QTRY_VERIFY(f->NOMBRE->hasFocus());
    QVERIFY(!f->ControlDatos->Modificado());
    QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
    QVERIFY(!f->isVisible());

    // A new demand takes 39/75 from the agency settings written in init.
    auto n = abrir(0);
    QCOMPARE(n->COD_PROV->GetValor(), QStringLiteral("39"));
    QCOMPARE(n->COD_POB->GetValor(), QStringLiteral("75"));
    QVERIFY(!n->ControlDatos->Modificado());
    n->close();
    QVERIFY(!n->isVisible());
    QVERIFY(carpeta->dialogs->shown.isEmpty());
    // Only the kDemanda row remains; neither dialog wrote anything.
    QCOMPARE(filas().size(), 1);
}

void TestAvisadores::cerrarSinGrabar_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<int>("respuesta");
    // When true, a trigger makes every insert into FMAVS fail.
    QTest::addColumn<bool>("falla");     // the save refused by the database
    QTest::addColumn<bool>("cerrado");
    QTest::addColumn<int>("guardadas");

    // The three ways out are the button, Esc, and closing the window. Yes saves one row, No saves
    // nothing. Yes with a failing save keeps the dialog open.
    QTest::newRow("Cancelar cambios, sí graba") << "boton" << int(mbYes) << false << true << 1;
    QTest::newRow("Esc, sí graba") << "esc" << int(mbYes) << false << true << 1;
    QTest::newRow("ventana, no descarta") << "ventana" << int(mbNo) << false << true << 0;
    QTest::newRow("sí pero falla: sigue abierto") << "boton" << int(mbYes) << true << false << 0;
}

// Leaving edited changes by any way out offers to save them.
void TestAvisadores::cerrarSinGrabar()
{
    QFETCH(QString, como);
    QFETCH(int, respuesta);
    QFETCH(bool, falla);
    QFETCH(bool, cerrado);
    QFETCH(int, guardadas);

    if (falla)
        exec(QStringLiteral("create trigger t before insert on FMAVS begin select raise(abort,'bloqueado'); end"));
    auto f = abrir(0);
    escribir(f->NOMBRE, QStringLiteral("luis"));
    carpeta->dialogs->answers = {respuesta};
    if (como == "boton")
        QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
    else if (como == "esc")
        QTest::keyClick(f->NOMBRE, Qt::Key_Escape);
    else
        f->close();

    // value(0) gives an empty entry when nothing was shown, so this check fails instead of reading
    // past the end of the list.
    QCOMPARE(carpeta->dialogs->shown.value(0).text, QStringLiteral("¿El registro se ha modificado, ¿Grabar?"));
    QCOMPARE(f->isVisible(), !cerrado);
    const QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), guardadas);
    // The typed "luis" is stored as "Luis".
    if (guardadas)
        QCOMPARE(r[0].value("NOMBRE").toString(), QStringLiteral("Luis"));
    if (falla) {
        QVERIFY(carpeta->dialogs->texts().join(u'\n').contains(QStringLiteral("bloqueado")));
        // After a refused save, the record is still marked and the editor shows the capitalised
        // text.
        QVERIFY(f->ControlDatos->Modificado());
        QCOMPARE(f->NOMBRE->text(), QStringLiteral("Luis"));
    }
}

void TestAvisadores::lugarEscrito_data()
{
    QTest::addColumn<QString>("tecleado");      // over the province of a new demand
    QTest::addColumn<QStringList>("mostrado");  // province and town once the box is left
    QTest::addColumn<QString>("mensaje");       // the refusal at the click on "Grabar cambios"; empty: saved
    QTest::addColumn<QVariantList>("lugar");    // COD_PROV, COD_POB stored in the end
    // Refused, and once "Cantabria" is typed over it, saved with the town
    // the box shows all along.
    QTest::newRow("nombre que la lista no tiene") << QString::fromUtf8("La Coruña")
                                                  << QStringList{QString::fromUtf8("La Coruña"), "Santander"}
                                                  << QString::fromUtf8("Provincia (COD_PROV): 'La Coruña' no está en la lista.")
                                                  << QVariantList{39, 75};
    QTest::newRow("sin acento ni mayusculas") << "a coruna" << QStringList{QString::fromUtf8("A Coruña"), "Abegondo"}
                                              << QString() << QVariantList{15, 1};
}

// A typed province is stored as the place its box shows, never as the
// place the typing passed by, nor as the one it held when the text names
// none: the dialog's own button refuses that save and keeps the text.
void TestAvisadores::lugarEscrito()
{
    QFETCH(QString, tecleado);
    QFETCH(QStringList, mostrado);
    QFETCH(QString, mensaje);
    // "La Coruña" passes "La " while being typed, the start of "La Rioja". That must not be
    // stored, and the final text names no province.
    exec(QStringLiteral("insert into provincias values ('ES',15,'A Coruña'),('ES',26,'La Rioja')"));
    exec(QStringLiteral("insert into pueblos values ('ES',15,1,'Abegondo'),('ES',26,1,'Ábalos')"));
    auto f = abrir(0);
    // Clicks into the province box to give it focus, without typing.
    escribir(f->COD_PROV->lineEdit(), QString());
    // Selecting all makes the typed text replace the province shown.
    f->COD_PROV->lineEdit()->selectAll();
    teclear(f->COD_PROV->lineEdit(), tecleado);
    // Typing the name moves focus out of the province box and marks the record, so the save below
    // is attempted.
    escribir(f->NOMBRE, QStringLiteral("ana"));
    QCOMPARE((QStringList{f->COD_PROV->currentText(), f->COD_POB->currentText()}), mostrado);
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    if (!mensaje.isEmpty()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
        QVERIFY(f->isVisible());
        QVERIFY(filas().isEmpty());
        QCOMPARE((QStringList{f->COD_PROV->currentText(), f->COD_POB->currentText()}), mostrado);
        escribir(f->COD_PROV->lineEdit(), QString());
        f->COD_PROV->lineEdit()->selectAll();
        teclear(f->COD_PROV->lineEdit(), QStringLiteral("Cantabria"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        carpeta->dialogs->shown.clear();
    }
    QVERIFY(!f->isVisible());
    QVERIFY(carpeta->dialogs->shown.isEmpty());
    const QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), 1);
    // QTEST compares with the "lugar" column of the current row: 39/75 after the retry, or 15/1
    // for "a coruna".
    QTEST((QVariantList{r[0].value("COD_PROV").toInt(), r[0].value("COD_POB").toInt()}), "lugar");
}

void TestAvisadores::lugarSinClaveVisible_data()
{
    QTest::addColumn<QString>("provincia");     // COD_PROV stored ("NULL": none)
    QTest::addColumn<QString>("pueblo");        // COD_POB stored
    QTest::addColumn<QStringList>("mostrado");  // the boxes on opening
    QTest::addColumn<QString>("mensaje");       // the refusal of the save
    // The message expected whenever the town box ends up empty.
    const QString vacia = QString::fromUtf8("Población (COD_POB): la casilla está vacía; elija un lugar de la lista.");
    // Town 69 is a town of Alicante and of Málaga: with no province it names none.
    QTest::newRow("pueblo sin provincia") << "NULL" << "69" << QStringList{"", ""} << vacia;
    // Town 9999 exists nowhere, so the province shows and the town box is empty.
    QTest::newRow("pueblo que no existe") << "39" << "9999" << QStringList{"Cantabria", ""} << vacia;
}

// A demand whose keys name no place shows empty boxes, and a save is
// refused naming the box instead of keeping the key unseen.
void TestAvisadores::lugarSinClaveVisible()
{
    QFETCH(QString, provincia);
    QFETCH(QString, pueblo);
    QFETCH(QString, mensaje);
    exec(QStringLiteral("insert into provincias values ('ES',3,'Alicante'),('ES',29,'Málaga')"));
    exec(QStringLiteral("insert into pueblos values ('ES',3,69,'Benisuera'),('ES',29,69,'Marbella')"));
    // Spliced in raw, so "NULL" stores a real NULL province.
    exec(QStringLiteral("insert into FMAVS (ID,FECHA,COD_PROV,COD_POB,NOMBRE) values (7,'2019-03-04 00:00:00',%1,%2,'Ana')")
             .arg(provincia, pueblo));
    // A snapshot of the stored row, to show that the refused save changes nothing.
    const QList<QSqlRecord> antes = filas();
    auto f = abrir(7);
    QTEST((QStringList{f->COD_PROV->currentText(), f->COD_POB->currentText()}), "mostrado");
    // A change to the name makes the dialog try to save.
    escribir(f->NOMBRE, QStringLiteral("s"));
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
    QVERIFY(f->isVisible());
    // The refusal leaves the town box marked.
    QVERIFY(f->COD_POB->Marcado());
    // The records compare equal field by field and value by value, so the row was not rewritten.
    QCOMPARE(filas(), antes);
}

void TestAvisadores::valoresIntactos_data()
{
    QTest::addColumn<QString>("accion");
    // OP, TIPO, DESDE, HASTA, HB_DESDE as stored after the save.
    QTest::addColumn<QVariantList>("esperado");

    // OP 9 and TIPO 25 are codes the combos do not list. Only HB_DESDE moves, from 2 to 3.
    QTest::newRow("solo habitaciones") << "habitaciones" << QVariantList{9, 25, 100000.6, 2000000000.0, 3};
    // Only TIPO changes, to 5.
    QTest::newRow("tipo elegido") << "tipo" << QVariantList{9, 5, 100000.6, 2000000000.0, 2};
    // "150000,5" typed with a decimal comma is stored as 150000.5.
    QTest::newRow("precio hasta tecleado") << "hasta" << QVariantList{9, 25, 100000.6, 150000.5, 2};
}

// What the user did not change is saved as it was read, also a code the
// combo does not list and a price the form could not show.
void TestAvisadores::valoresIntactos()
{
    QFETCH(QString, accion);
    QFETCH(QVariantList, esperado);

    exec(QStringLiteral("insert into FMAVS (ID,FECHA,COD_PROV,COD_POB,OP,HB_DESDE,HB_HASTA,TIPO,DESDE,HASTA) "
                        "values (5,'2020-01-01 10:00:00',39,75,9,2,4,25,100000.6,2000000000)"));
    auto f = abrir(5);
    QVERIFY(!f->ControlDatos->Modificado());
    // The price edits hold the stored prices whole.
    QCOMPARE(f->DESDE->Value(), 100000.6);
    QCOMPARE(f->HASTA->Value(), 2000000000.0);

    if (accion == "habitaciones") {
        f->HB_DESDE->setFocus();
        QTest::keyClick(f->HB_DESDE, Qt::Key_Up);
    } else if (accion == "tipo") {
        elegirConRaton(f->TIPO, QStringLiteral("Casa"));
    } else {
        f->HASTA->setFocus();
        // Selecting all makes the typed text replace the whole amount.
        f->HASTA->selectAll();
        QTest::keyClicks(f->HASTA, QStringLiteral("150000,5"));
    }
    QVERIFY(f->ControlDatos->Modificado());
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QVERIFY(carpeta->dialogs->shown.isEmpty());

    const QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), 1);
    QCOMPARE((QVariantList{r[0].value("OP").toInt(), r[0].value("TIPO").toInt(), r[0].value("DESDE").toDouble(),
                           r[0].value("HASTA").toDouble(), r[0].value("HB_DESDE").toInt()}),
             esperado);
    // Fields that no row touches keep their loaded values.
    QCOMPARE(r[0].value("HB_HASTA").toInt(), 4);
    QCOMPARE(r[0].value("COD_POB").toInt(), 75);
}

void TestAvisadores::provinciaSinSalir_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("cierre de la ventana") << "ventana";
}

// A province typed over a stored demand and left by Esc or the title bar
// (the cursor still in its box) and saved there: the town stored is the
// one the box then shows, of that province, not the town the load read.
void TestAvisadores::provinciaSinSalir()
{
    QFETCH(QString, como);
    exec(kDemanda);
    auto f = abrir(5);
    QCOMPARE(f->COD_POB->currentText(), QStringLiteral("Santander"));
    // Focus the province box, then select its text so that typing replaces "Cantabria".
    escribir(f->COD_PROV->lineEdit(), QString());
    f->COD_PROV->lineEdit()->selectAll();
    // "araba" in lower case picks "Araba/Álava", province 1.
    teclear(f->COD_PROV->lineEdit(), QStringLiteral("araba"));
    // The cursor is still in the box, so the province has not been left by a focus change before
    // the way out.
    QVERIFY(f->COD_PROV->lineEdit()->hasFocus());
    // Yes is queued, so the way out saves.
    carpeta->dialogs->answers = {mbYes};
    if (como == "esc")
        QTest::keyClick(f->COD_PROV->lineEdit(), Qt::Key_Escape);
    else
        f->close();

    QCOMPARE(carpeta->dialogs->texts(), QStringList{QStringLiteral("¿El registro se ha modificado, ¿Grabar?")});
    QVERIFY(!f->isVisible());
    const QList<QSqlRecord> r = filas();
    QCOMPARE(r.size(), 1);
    // The stored place is 1/1, Alegría-Dulantzi, the town the box shows under the new province,
    // not the loaded town 75.
    QCOMPARE((QVariantList{r[0].value("COD_PROV").toInt(), r[0].value("COD_POB").toInt()}), (QVariantList{1, 1}));
    // f still exists after closing, so the town box can be read.
    QCOMPARE(f->COD_POB->currentText(), QString::fromUtf8("Alegría-Dulantzi"));
    // The name that was not touched is saved as it was loaded.
    QCOMPARE(r[0].value("NOMBRE").toString(), QStringLiteral("Pepe"));
}

// Builds the application object and runs every private slot in declaration order, each data row
// separately, with init and cleanup around each one.
QTEST_MAIN(TestAvisadores)
#include "tst_avisadores.moc"
