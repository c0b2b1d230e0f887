// The reference-data editor paises driven as a user would, offscreen, on a
// database holding Spain's shipped data; rows are read back from the file.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "cajasreales.h"
#include "dmgen.h"
#include "espana.h"
#include "frbuscar.h"
#include "frpais.h"
#include "frprincipal.h"
#include "kqDBGRID.h"
#include "kqedit.h"
#include "pintado.h"
#include "testutil.h"
#include "uconexion.h"
#include "uzip.h"

namespace {

// Acts on the modal dialog of type D once it shows; whatever the action
// does, a dialog still open afterwards is cancelled, so the test goes on.
template <class D>
void alAbrirse(QObject *contexto, std::function<void(D *)> accion)
{
    // The zero-time timer runs once the caller's next event loop turns, which is the modal loop of
    // the dialog the caller is about to open. The action is captured by value because this
    // function returns before the timer fires. Tying the timer to contexto drops it if contexto is
    // destroyed first.
    QTimer::singleShot(0, contexto, [accion] {
        // The widget is read when the timer fires. If it is not a D, the action is skipped, but a
        // dialog found there is still rejected.
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<D *>(modal))
            accion(d);
        // The rejection ends the dialog's exec so the call that opened it returns; without it, a
        // check that failed inside the action would leave the test waiting on the dialog.
        if (auto *dialogo = qobject_cast<QDialog *>(modal); dialogo && dialogo->isVisible())
            dialogo->reject();
    });
}

// An empty string stands for no current row, which is when FilaActual is negative.
QString provinciaActual(TfrPrincipal &w)
{
    const int fila = w.gridProvincias->FilaActual();
    return fila < 0 ? QString() : w.gridProvincias->Valor(fila, QStringLiteral("provincia")).toString();
}

void irAProvincia(TfrPrincipal &w, int id)
{
    // Every row is scanned, so if two rows share the id the last one stays selected, and if no row
    // matches the selection is left as it was.
    for (int i = 0; i < w.gridProvincias->RecordCount(); ++i)
        if (w.gridProvincias->Valor(i, QStringLiteral("idProvincia")).toInt() == id)
            w.gridProvincias->SetFilaActual(i);
}

// A double click on the row of `grid` whose `campo` is `valor`, on its name.
void dobleClic(TkqDBGRID *grid, const QString &campo, int valor, const QString &nombre)
{
    // Selects the row first, then scrolls the name cell into view before clicking, since
    // visualRect of a cell outside the viewport would put the clicks outside it.
    for (int i = 0; i < grid->RecordCount(); ++i)
        if (grid->Valor(i, campo).toInt() == valor)
            grid->SetFilaActual(i);
    const QModelIndex celda = grid->model()->index(grid->FilaActual(), grid->ColumnaDeCampo(nombre));
    grid->scrollTo(celda);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(celda).center());
    // A single click comes before the double click, in the order a real double click sends them.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(celda).center());
}

// Opens the dialog of a stored country ("pais"), province or town as a
// user does; `accion` then runs on it, shown and active.
void editar(QObject *contexto, TfrPrincipal &w, const QString &que, int provincia, int pueblo,
            std::function<void(TfrRegistroReferencia *)> accion)
{
    // The handler is queued before the dialog is opened, because trigger and the double click
    // block inside the dialog's exec until it closes.
    alAbrirse<TfrRegistroReferencia>(contexto, [accion](TfrRegistroReferencia *f) {
        // Waiting for activation lets focus and typed keys reach the dialog. A timeout only warns,
        // so the action still runs.
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f))
            qWarning("dialog not active");
        accion(f);
    });
    // A country opens through aEditarPais on the country shown, and the province and town
    // arguments are not used.
    if (que == QLatin1String("pais")) {
        w.aEditarPais->trigger();
        return;
    }
    // The province is selected first so the town grid holds its towns before the town's row is
    // looked for.
    irAProvincia(w, provincia);
    if (que == QLatin1String("provincia"))
        dobleClic(w.gridProvincias, QStringLiteral("idProvincia"), provincia, QStringLiteral("provincia"));
    else
        dobleClic(w.gridPoblacion, QStringLiteral("idpueblo"), pueblo, QStringLiteral("pueblo"));
}

} // namespace

// Each test builds its main window with abrir, so a test can first prepare the database, settings
// or driver the window will start on.
class TestPaises : public QObject {
    Q_OBJECT

private slots:
    // init and cleanup run around every test function and every data row.
    void init();
    void cleanup();

    // Each _data slot fills the rows that QFETCH reads in the slot of the same name.
    void administrador_data();
    void administrador();
    void espanaMuestraSusProvincias();
    void buscarYSiguiente();
    void f3SinBusqueda();
    void renombrarProvincia();
    void editarPoblacion();
    void cursorEnElNombre_data();
    void cursorEnElNombre();
    void cambiarCodigo_data();
    void cambiarCodigo();
    void grabacionRechazada();
    void cajaSobreElDialogo();
    void codigoEstrecho_data();
    void codigoEstrecho();
    void claveRepetida_data();
    void claveRepetida();
    void borrarProvincia();
    void paises();
    void exportarBorrarEImportar();
    void importacionRechazada();
    void importacionSinDatos_data();
    void importacionSinDatos();
    void ficheroMaestro();
    void borrarBaseDatosEsUnaTransaccion();
    void baseDatosQueNoAbre_data();
    void baseDatosQueNoAbre();
    void titulos();
    void arranqueSinRecuperarFotos_data();
    void arranqueSinRecuperarFotos();

private:
    // Shows and activates a fresh main window, so key clicks sent to it reach it.
    std::unique_ptr<TfrPrincipal> abrir(const QStringList &argumentos = {});
    // Reads the first column of the first row through SelectValue.
    QVariant valor(const QString &sql);
    // Builds a path inside the test's program folder.
    QString ruta(const QString &nombre) const { return QDir(carpeta->path()).filePath(nombre); }

    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
};

void TestPaises::init()
{
    // A fresh folder with its settings and database, then the data module, then Spain's shipped
    // data loaded into the connection named beta.
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    QVERIFY(espana::cargar(QStringLiteral("beta")));
}

void TestPaises::cleanup()
{
    // The data module is released before the folder it uses.
    dm.reset();
    carpeta.reset();
}

std::unique_ptr<TfrPrincipal> TestPaises::abrir(const QStringList &argumentos)
{
    auto w = std::make_unique<TfrPrincipal>(argumentos);
    w->show();
    w->activateWindow();
    // A window that never becomes active only warns, and the test's own checks then report what
    // goes wrong.
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("main window not active");
    return w;
}

QVariant TestPaises::valor(const QString &sql)
{
    return SelectValue(sql);
}

void TestPaises::administrador_data()
{
    // Only "admin", exactly in lower case and as the first argument, turns on the administrator
    // commands.
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("visibles");
    QTest::newRow("sin argumentos") << QStringList() << false;
    QTest::newRow("Admin") << QStringList{"Admin"} << false;
    QTest::newRow("admin en segundo lugar") << QStringList{"x", "admin"} << false;
    QTest::newRow("admin") << QStringList{"admin"} << true;
}

void TestPaises::administrador()
{
    QFETCH(QStringList, argumentos);
    QFETCH(bool, visibles);
    auto w = abrir(argumentos);
    QCOMPARE(w->Admin(), visibles);
    // The master-file and delete-database commands and both of their separators show or hide
    // together.
    for (QAction *a : {w->miGenerarMaestro, w->miBorrarBaseDatos, w->sepAdmin1, w->sepAdmin2})
        QCOMPARE(a->isVisible(), visibles);
    // Import is shown to every user.
    QVERIFY(w->miImportar->isVisible());

    // A hidden command does nothing even when reached.
    if (!visibles) {
        // Triggering the hidden delete still leaves all 52 provinces.
        w->miBorrarBaseDatos->trigger();
        QCOMPARE(valor(QStringLiteral("select count(*) from provincias")).toInt(), 52);
    }
}

void TestPaises::espanaMuestraSusProvincias()
{
    auto w = abrir();
    QCOMPARE(w->edPaises->currentText(), QStringLiteral("España"));
    QCOMPARE(w->PaisActual(), QStringLiteral("ES"));
    QCOMPARE(w->gridProvincias->RecordCount(), 52);
    // The first province chosen is Araba/Álava, province 1.
    QCOMPARE(provinciaActual(*w), QStringLiteral("Araba/Álava"));

    // The towns follow the chosen province.
    int alava = 0, sevilla = 0;
    // The expected town counts come from the shipped CSV, so they follow the data rather than
    // fixed numbers.
    for (const espana::Fila &m : espana::leerCsv(QStringLiteral("municipios"))) {
        alava += m.provincia == 1;
        sevilla += m.provincia == 41;
    }
    QCOMPARE(w->gridPoblacion->RecordCount(), alava);
    irAProvincia(*w, 41);
    QCOMPARE(w->gridPoblacion->RecordCount(), sevilla);
    // Its first row belongs to province 41, so the grid was refilled for the new province.
    QCOMPARE(w->gridPoblacion->Valor(0, QStringLiteral("RefProvincia")).toInt(), 41);
}

// "sevi" finds Sevilla; F3 goes on past it, finds no other, says so and
// stands on the last province.
void TestPaises::buscarYSiguiente()
{
    auto w = abrir();
    // F3 stays disabled until a search has been made.
    QVERIFY(!w->miBuscarSiguiente->isEnabled());
    alAbrirse<TfrBuscar>(this, [](TfrBuscar *d) {
        d->edcadena->setText(QStringLiteral("sevi"));
        QTest::mouseClick(d->btBuscar, Qt::LeftButton);
    });
    // Ctrl+F opens the search dialog, and the queued handler types the text and presses Buscar.
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(provinciaActual(*w), QStringLiteral("Sevilla"));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
    QVERIFY(w->miBuscarSiguiente->isEnabled());

    // The main window is activated again after the dialog so F3 goes to it.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F3);
    // The next search starts past Sevilla, finds nothing, reports it and leaves row 51, the last
    // of the 52, current.
    QCOMPARE(carpeta->dialogs->texts(), QStringList{"Cadena \"sevi\" no encontrada"});
    QCOMPARE(w->gridProvincias->FilaActual(), 51);

    // From the last row F3 starts nowhere new: the same message again.
    QTest::keyClick(w.get(), Qt::Key_F3);
    QCOMPARE(carpeta->dialogs->texts().size(), 2);

    // A text in several names moves from one to the next, upper case or not.
    alAbrirse<TfrBuscar>(this, [](TfrBuscar *d) {
        // Upper-case "CA" still matches the lower-case "ca" in the names.
        d->edcadena->setText(QStringLiteral("CA"));
        QTest::mouseClick(d->btBuscar, Qt::LeftButton);
    });
    w->aBuscar->trigger();
    // Even with the last row current, the new search finds Alicante/Alacant.
    QCOMPARE(provinciaActual(*w), QStringLiteral("Alicante/Alacant"));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F3);
    QCOMPARE(provinciaActual(*w), QStringLiteral("Castellón/Castelló"));
}

void TestPaises::f3SinBusqueda()
{
    auto w = abrir();
    QTest::keyClick(w.get(), Qt::Key_F3);
    // With no search made, F3 looks for the empty string and reports it as not found.
    QCOMPARE(carpeta->dialogs->texts(), QStringList{"Cadena \"\" no encontrada"});
}

void TestPaises::renombrarProvincia()
{
    auto w = abrir();
    // Province 41 is Sevilla.
    irAProvincia(*w, 41);
    QStringList mostrado;
    alAbrirse<TfrProvincia>(this, [&mostrado](TfrProvincia *f) {
        // The title, codes and name are captured before typing, to check what the dialog opened
        // on.
        mostrado = {f->windowTitle(), f->PAIS->text(), f->NPAIS->text(), f->IdProvincia->text(), f->PROVINCIA->text()};
        // Selecting the whole name first makes the typed text replace it.
        f->PROVINCIA->selectAll();
        QTest::keyClicks(f->PROVINCIA, QStringLiteral("sevilla la vieja"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    TkqDBGRID *g = w->gridProvincias;
    const QModelIndex celda = g->model()->index(g->FilaActual(), g->ColumnaDeCampo(QStringLiteral("provincia")));
    g->scrollTo(celda);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(celda).center());
    // The double click on the province name opens its dialog.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(celda).center());
    // NPAIS shows no name, only the code ES.
    QCOMPARE(mostrado, (QStringList{"Definir Provincia", "ES", "", "41", "Sevilla"}));
    // The name is stored with each word capitalised, even though it was typed in lower case.
    QCOMPARE(valor(QStringLiteral("select provincia from provincias where pais='ES' and idProvincia=41")).toString(),
             QStringLiteral("Sevilla La Vieja"));
    // Still 52 rows: the edit renamed the province and added none.
    QCOMPARE(valor(QStringLiteral("select count(*) from provincias")).toInt(), 52);
    // The grid shows the new name on the same selected row.
    QCOMPARE(provinciaActual(*w), QStringLiteral("Sevilla La Vieja"));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

// The town dialog opens on the selected town with its country and province
// shut, while the main window is hidden; a new name is stored.
void TestPaises::editarPoblacion()
{
    auto w = abrir();
    // Province 39 is Cantabria, and its town 75 is Santander.
    irAProvincia(*w, 39);
    for (int i = 0; i < w->gridPoblacion->RecordCount(); ++i)
        if (w->gridPoblacion->Valor(i, QStringLiteral("idpueblo")).toInt() == 75)
            w->gridPoblacion->SetFilaActual(i);
    // Read from the database before the edit, to compare with what the dialog shows.
    const QString antes = valor(QStringLiteral("select pueblo from pueblos where RefProvincia=39 and idpueblo=75")).toString();
    QVERIFY(!antes.isEmpty());

    bool principalVisible = true;
    QList<bool> activos;
    QStringList mostrado;
    alAbrirse<TfrPoblacion>(this, [&](TfrPoblacion *f) {
        // Checked while the dialog is open: the main window is hidden then.
        principalVisible = w->isVisible();
        // The order here matches the expected list below, so country and province must be disabled
        // and the town code and name enabled.
        for (TkqEditCustom *e : {f->PAIS, f->NPAIS, f->REFPROVINCIA, f->PROVINCIA, f->IDPUEBLO, f->PUEBLO})
            activos << e->isEnabled();
        mostrado = {f->PAIS->text(), f->REFPROVINCIA->text(), f->PROVINCIA->text(), f->IDPUEBLO->text(), f->PUEBLO->text()};
        f->PUEBLO->setText(QStringLiteral("Santander Capital"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    w->aEditarPoblacion->trigger();
    QVERIFY(!principalVisible);
    // The main window is back once the dialog closes.
    QVERIFY(w->isVisible());
    QCOMPARE(activos, (QList<bool>{false, false, false, false, true, true}));
    // The province name box is empty, and only its number 39 is shown.
    QCOMPARE(mostrado, (QStringList{"ES", "39", "", "75", antes}));
    QCOMPARE(valor(QStringLiteral("select pueblo from pueblos where RefProvincia=39 and idpueblo=75")).toString(),
             QStringLiteral("Santander Capital"));
    QCOMPARE(w->gridPoblacion->Valor(w->gridPoblacion->FilaActual(), QStringLiteral("pueblo")).toString(),
             QStringLiteral("Santander Capital"));
}

void TestPaises::cursorEnElNombre_data()
{
    QTest::addColumn<QString>("que");
    QTest::addColumn<QString>("nombre");    // the name edit
    QTest::addColumn<QString>("guardado");  // the name as stored before
    QTest::addColumn<QString>("sql");       // reads the name back
    QTest::newRow("país") << "pais" << "PAIS" << "España" << "select pais from FMPAIS where cod='ES'";
    QTest::newRow("provincia") << "provincia" << "PROVINCIA" << "Cantabria"
                               << "select provincia from provincias where pais='ES' and idProvincia=39";
    QTest::newRow("población") << "pueblo" << "PUEBLO" << "Santander"
                               << "select pueblo from pueblos where pais='ES' and RefProvincia=39 and idpueblo=75";
}

// A stored row opens with its name selected: what the user types at once
// is its new name, and the codes stay. Shown and cancelled, nothing changes.
void TestPaises::cursorEnElNombre()
{
    QFETCH(QString, que);
    QFETCH(QString, nombre);
    QFETCH(QString, guardado);
    QFETCH(QString, sql);
    auto w = abrir();
    // espana::tablas is the snapshot that the later comparisons use to prove nothing changed.
    const QStringList antes = espana::tablas();
    QString foco;
    // The first pass only looks at where the focus lands and cancels the dialog.
    editar(this, *w, que, 39, 75, [&](TfrRegistroReferencia *f) {
        foco = f->focusWidget() ? f->focusWidget()->objectName() : QString();
        QTest::mouseClick(f->btCancelar, Qt::LeftButton);
    });
    QCOMPARE(foco, nombre);
    QCOMPARE(espana::tablas(), antes);

    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QString seleccion;
    editar(this, *w, que, 39, 75, [&](TfrRegistroReferencia *f) {
        if (auto *e = qobject_cast<QLineEdit *>(f->focusWidget()))
            seleccion = e->selectedText();
        // Typing into the focused edit replaces its selected text, so the name changes and the
        // codes are left alone.
        QTest::keyClicks(f->focusWidget(), QStringLiteral("Nuevo nombre"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    QCOMPARE(seleccion, guardado);
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'/')));
    // Stored as "Nuevo Nombre", with each word capitalised.
    QCOMPARE(valor(sql).toString(), QStringLiteral("Nuevo Nombre"));
    QCOMPARE(espana::tablas().size(), antes.size());
    // Province 39 keeps all 102 of its towns whichever of the three was renamed.
    QCOMPARE(valor(QStringLiteral("select count(*) from pueblos where pais='ES' and RefProvincia=39")).toInt(), 102);
}

// Each despues entry is a query and the text it must return, joined by the last '='. The queries
// may hold '=' themselves.
void TestPaises::cambiarCodigo_data()
{
    QTest::addColumn<QString>("que");
    QTest::addColumn<QString>("pais");          // the country shown
    QTest::addColumn<QStringList>("usos");      // statements, or "ini SECTION KEY VALUE"
    QTest::addColumn<QString>("codigo");        // typed over the code
    QTest::addColumn<QString>("mensaje");       // empty: stored
    QTest::addColumn<QStringList>("despues");   // "query=value" when stored

    // A property row with its code, province and town filled in by arg().
    const QString inmueble = QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB) values (%1, %2, %3)");
    const QString santander = inmueble.arg(1).arg(39).arg(75);
    // Property 2 lies in 28/79, but its CON_ columns point at 39/75, so it counts as a second use
    // of Santander.
    const QString propietario = QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, CON_COD_PROV, CON_COD_POB) "
                                               "values (2, 28, 79, 39, 75)");
    const QString demanda = QStringLiteral("insert into FMAVS (ID, COD_PROV, COD_POB) values (1, 39, 75)");
    const QString portugal = QStringLiteral("insert into FMPAIS values ('PT', 'Portugal')");

    // Two properties, one demand, and the agency's COD_PROV and COD_POB in the settings, which
    // count together as one place.
    QTest::newRow("población de inmuebles, demandas y agencia")
        << "pueblo" << "ES"
        << QStringList{santander, propietario, demanda, "ini Agencia COD_PROV 39", "ini Agencia COD_POB 75"} << "999"
        << "No se puede cambiar el código de la población \"Santander\" de 75 a 999: la usan 2 inmuebles, "
           "1 demanda y \"Datos propios\" (1 lugar)."
        << QStringList();
    // The billing EPROV and EPOB keys count as a use too.
    QTest::newRow("población de la facturación")
        << "pueblo" << "ES" << QStringList{"ini Agencia EPROV 39", "ini Agencia EPOB 75"} << "999"
        << "No se puede cambiar el código de la población \"Santander\" de 75 a 999: la usan "
           "\"Datos propios\" (1 lugar)."
        << QStringList();
    // The same numbers in another province, or another town of it, are not its.
    QTest::newRow("población que nadie usa")
        << "pueblo" << "ES" << QStringList{inmueble.arg(1).arg(39).arg(1), inmueble.arg(2).arg(28).arg(75), "ini Agencia EPOB 75"}
        << "999" << ""
        << QStringList{"select pueblo from pueblos where pais='ES' and RefProvincia=39 and idpueblo=999=Santander",
                       "select count(*) from pueblos where RefProvincia=39 and idpueblo=75=0"};
    // A property in any town of province 39 blocks the province's code.
    QTest::newRow("provincia de un inmueble")
        << "provincia" << "ES" << QStringList{inmueble.arg(1).arg(39).arg(1)} << "99"
        << "No se puede cambiar el código de la provincia \"Cantabria\" de 39 a 99: la usan 1 inmueble." << QStringList();
    // Its towns go with it.
    QTest::newRow("provincia que nadie usa")
        << "provincia" << "ES" << QStringList{inmueble.arg(1).arg(28).arg(79), "ini Agencia COD_POB 39"} << "99" << ""
        << QStringList{"select provincia from provincias where pais='ES' and idProvincia=99=Cantabria",
                       "select count(*) from provincias where idProvincia=39=0",
                       "select count(*) from pueblos where pais='ES' and RefProvincia=99=102",
                       "select count(*) from pueblos where RefProvincia=39=0"};
    // Another country would come first, and vz reads every place in the first.
    QTest::newRow("país que dejaría de ser el primero")
        << "pais" << "ES" << QStringList{portugal, santander} << "XX"
        << "No se puede cambiar el código del país \"España\" de ES a XX: sus lugares los usan 1 inmueble, que solo "
           "se leen en el primer país por código."
        << QStringList();
    // AA would sort before ES and become the first country, and the agency's province 28 would
    // then be read in Portugal.
    QTest::newRow("país que pasaría a ser el primero")
        << "pais" << "PT" << QStringList{portugal, "ini Agencia COD_PROV 28"} << "AA"
        << "No se puede cambiar el código del país \"Portugal\" de PT a AA: pasaría a ser el primer país por código, "
           "en el que se leen los lugares de \"Datos propios\" (1 lugar)."
        << QStringList();
    // Still the first: the places read the same under the new code.
    QTest::newRow("país que sigue siendo el primero")
        << "pais" << "ES" << QStringList{santander} << "ESP" << ""
        << QStringList{"select group_concat(cod || ' ' || pais) from FMPAIS=ESP España",
                       "select count(*) from provincias where pais='ESP'=52",
                       "select count(*) from pueblos where pais='ESP'=8124",
                       "select count(*) from provincias where pais='ES'=0"};
}

// The code of a stored country, province or town, typed over after a click
// in its box and Ctrl+A: refused with the count of what uses it (the
// dialog still open, every table as it was), or stored with what hangs
// from it.
void TestPaises::cambiarCodigo()
{
    QFETCH(QString, que);
    QFETCH(QString, pais);
    QFETCH(QStringList, usos);
    QFETCH(QString, codigo);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, despues);
    // An "ini" entry splits on spaces into section, key and value for the folder's settings, and
    // anything else runs as SQL, all before the window opens and reads them.
    for (const QString &u : usos) {
        const QStringList ini = u.split(u' ');
        if (ini.first() == QLatin1String("ini"))
            carpeta->set(ini.at(1), ini.at(2), ini.at(3));
        else
            ExecSQL(u);
    }
    auto w = abrir();
    // Shows the country of this row, so aEditarPais opens that country.
    w->MostrarPais(pais);
    const QStringList antes = espana::tablas();
    const QString editor = que == QLatin1String("pais") ? QStringLiteral("COD")
                         : que == QLatin1String("provincia") ? QStringLiteral("IdProvincia") : QStringLiteral("IDPUEBLO");
    bool abierta = false;
    editar(this, *w, que, 39, 75, [&](TfrRegistroReferencia *f) {
        auto *e = testutil::editor<TkqEditCustom>(f, qPrintable(editor));
        // The click gives the code box focus, and Ctrl+A selects all of it so the typed code
        // replaces the old one.
        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, codigo);
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        // Read right after Grabar: a dialog still visible means the save was refused.
        abierta = f->isVisible();
    });
    // A refusal shows exactly one message, leaves the dialog open and leaves every table as it
    // was.
    if (!mensaje.isEmpty()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
        QVERIFY(abierta);
        QCOMPARE(espana::tablas(), antes);
        return;
    }
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'/')));
    QVERIFY(!abierta);
    for (const QString &d : despues) {
        // Split at the last '=', so "select count(*) from provincias where idProvincia=39=0" runs
        // "...idProvincia=39" and expects "0".
        const qsizetype igual = d.lastIndexOf(u'=');
        QCOMPARE(valor(d.left(igual)).toString(), d.mid(igual + 1));
    }
    // The window shows the row under its new code.
    if (que == QLatin1String("pais"))
        QCOMPARE(w->PaisActual(), codigo);
    else if (que == QLatin1String("provincia"))
        QCOMPARE(w->gridProvincias->Valor(w->gridProvincias->FilaActual(), QStringLiteral("idProvincia")).toString(), codigo);
    else
        QCOMPARE(w->gridPoblacion->Valor(w->gridPoblacion->FilaActual(), QStringLiteral("idpueblo")).toString(), codigo);
}

// A save the database refuses is said, and the dialog stays open with the edits.
void TestPaises::grabacionRechazada()
{
    // The new-province dialog is given the existing key ES/41, so the insert is refused.
    auto w = abrir();
    bool abierta = false;
    QString texto;
    alAbrirse<TfrProvincia>(this, [&](TfrProvincia *f) {
        f->PAIS->setText(QStringLiteral("ES"));
        f->IdProvincia->setText(QStringLiteral("41"));
        f->PROVINCIA->setText(QStringLiteral("Otra Sevilla"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        // Read inside the handler, after Grabar and before the dialog is rejected, so this is the
        // state the user would see.
        abierta = f->isVisible();
        texto = f->PROVINCIA->text();
    });
    w->aNuevaProvincia->trigger();
    QVERIFY(abierta);
    QCOMPARE(texto, QStringLiteral("Otra Sevilla"));
    QCOMPARE(carpeta->dialogs->texts(), QStringList{"Ya existe la provincia 41 de ES"});
    // The existing Sevilla row keeps its name.
    QCOMPARE(valor(QStringLiteral("select provincia from provincias where idProvincia=41")).toString(),
             QStringLiteral("Sevilla"));
}

// The refusal of the province dialog opens over that dialog, with the real
// dialog service.
void TestPaises::cajaSobreElDialogo()
{
    auto w = abrir();
    // CajasReales records the real boxes as they show, so their placement can be checked.
    testutil::CajasReales cajas(carpeta->dialogs);
    alAbrirse<TfrProvincia>(this, [&](TfrProvincia *f) {
        // The country code is left empty, which is the cause named in the box.
        QTest::keyClicks(f->IdProvincia, QStringLiteral("60"));
        QTest::keyClicks(f->PROVINCIA, QStringLiteral("Nueva"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        QCOMPARE(cajas.cajas.size(), 1);
        QCOMPARE(cajas.cajas.first().texto, QStringLiteral("El campo \"Código país\" no puede quedar vacío"));
        // testutil::sobre checks the box against the province dialog while that dialog is still
        // open.
        QVERIFY(testutil::sobre(cajas.cajas.first(), f));
    });
    w->aNuevaProvincia->trigger();
    // Exactly one box in all, so no second message followed the first.
    QCOMPARE(cajas.cajas.size(), 1);
}

void TestPaises::claveRepetida_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<int>("provincia");      // selected in the grid before the command
    QTest::addColumn<int>("pueblo");
    // The pairs are read as edit name, then text, and an odd last element is ignored.
    QTest::addColumn<QStringList>("tecleado");   // edit name, then what is typed over its text
    QTest::addColumn<QString>("mensaje");
    // Code 3 is another province of ES that already exists.
    QTest::newRow("Cód.Prov. cambiado al de otra") << "aEditarProvincia" << 41 << 0
                                                    << QStringList{"IdProvincia", "3"} << "Ya existe la provincia 3 de ES";
    QTest::newRow("Cód.Municipio cambiado al de otro") << "aEditarPoblacion" << 39 << 75
                                                        << QStringList{"IDPUEBLO", "1"}
                                                        << "Ya existe la población 1 de la provincia 39 de ES";
    QTest::newRow("población nueva con la clave de otra")
        << "aNuevaPoblacion" << 39 << 0
        << QStringList{"PAIS", "ES", "REFPROVINCIA", "39", "IDPUEBLO", "75", "PUEBLO", "Otra"}
        << "Ya existe la población 75 de la provincia 39 de ES";
    // An empty key is named by its edit's label, not by the engine's
    // "NOT NULL constraint failed".
    QTest::newRow("población nueva sin Cód.Municipio")
        << "aNuevaPoblacion" << 39 << 0 << QStringList{"PAIS", "ES", "REFPROVINCIA", "39", "PUEBLO", "Villanueva"}
        << "El campo \"Cód.Municipio\" no puede quedar vacío";
    QTest::newRow("provincia nueva sin Código país")
        << "aNuevaProvincia" << 41 << 0 << QStringList{"IdProvincia", "60", "PROVINCIA", "Nueva"}
        << "El campo \"Código país\" no puede quedar vacío";
    QTest::newRow("país nuevo sin Código")
        << "aNuevoPais" << 41 << 0 << QStringList{"PAIS", "Francia"} << "El campo \"Código\" no puede quedar vacío";
}

// A key that is empty or that another row has: one Spanish box naming
// the edit or the row, the dialog still open with what was typed, no row
// changed.
void TestPaises::claveRepetida()
{
    QFETCH(QString, accion);
    QFETCH(int, provincia);
    QFETCH(int, pueblo);
    QFETCH(QStringList, tecleado);
    QFETCH(QString, mensaje);
    auto w = abrir();
    irAProvincia(*w, provincia);
    for (int i = 0; i < w->gridPoblacion->RecordCount(); ++i)
        if (w->gridPoblacion->Valor(i, QStringLiteral("idpueblo")).toInt() == pueblo)
            w->gridPoblacion->SetFilaActual(i);
    const QStringList antes = espana::tablas();
    bool abierta = false;
    QStringList quedan;
    alAbrirse<TfrRegistroReferencia>(this, [&](TfrRegistroReferencia *f) {
        // Each edit is fully selected before typing, so the typed text replaces its contents.
        for (int i = 0; i + 1 < tecleado.size(); i += 2) {
            auto *e = testutil::editor<TkqEditCustom>(f, qPrintable(tecleado.at(i)));
            e->selectAll();
            QTest::keyClicks(e, tecleado.at(i + 1));
        }
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        abierta = f->isVisible();
        // The edits are read back after the refused save to check they still hold what was typed.
        for (int i = 0; i + 1 < tecleado.size(); i += 2)
            quedan << testutil::editor<TkqEditCustom>(f, qPrintable(tecleado.at(i)))->text();
    });
    // The action is found on the main window by its object name.
    testutil::editor<QAction>(w.get(), qPrintable(accion))->trigger();
    QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
    QVERIFY(abierta);
    QStringList tecleados;
    // The odd positions hold the typed texts, in the same order as quedan.
    for (int i = 1; i < tecleado.size(); i += 2)
        tecleados << tecleado.at(i);
    QCOMPARE(quedan, tecleados);
    QCOMPARE(espana::tablas(), antes);
}

void TestPaises::borrarProvincia()
{
    auto w = abrir();
    irAProvincia(*w, 41);
    // The answers are consumed in order: the first delete is answered No and the second Yes.
    carpeta->dialogs->answers << mbNo << mbYes;
    w->aBorrarProvincia->trigger();
    // Still 52 rows after the No.
    QCOMPARE(valor(QStringLiteral("select count(*) from provincias")).toInt(), 52);
    w->aBorrarProvincia->trigger();
    // Both deletes asked: the second question is the one checked here.
    QCOMPARE(carpeta->dialogs->shown.size(), 2);
    const ScriptedDialogs::Shown &pregunta = carpeta->dialogs->shown.at(1);
    QCOMPARE(pregunta.text, QStringLiteral("¿Desea borrar permanentemente la Provincia Sevilla ?"));
    QCOMPARE(pregunta.type, 0);
    QCOMPARE(pregunta.buttons, (QList<int>{mbYes, mbNo}));
    QCOMPARE(pregunta.number, 10);
    QCOMPARE(valor(QStringLiteral("select count(*) from provincias")).toInt(), 51);
    // The grid drops the deleted row as well as the table.
    QCOMPARE(w->gridProvincias->RecordCount(), 51);
    // Its towns stay.
    QVERIFY(valor(QStringLiteral("select count(*) from pueblos where RefProvincia=41")).toInt() > 100);
}

void TestPaises::paises()
{
    auto w = abrir();
    // A new code adds a country; the combo lists it and shows it.
    alAbrirse<TfrPais>(this, [](TfrPais *f) {
        f->COD->setText(QStringLiteral("PT"));
        f->PAIS->setText(QStringLiteral("Portugal"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    // The window's button opens the same new-country dialog as aNuevoPais.
    QTest::mouseClick(w->btNuevoPais, Qt::LeftButton);
    // Codigos holds the codes in the combo's order.
    QCOMPARE(w->Codigos, (QStringList{"ES", "PT"}));
    QCOMPARE(w->edPaises->currentText(), QStringLiteral("Portugal"));
    // Portugal has no provinces yet.
    QCOMPARE(w->gridProvincias->RecordCount(), 0);

    // A code that exists updates that country's name.
    alAbrirse<TfrPais>(this, [](TfrPais *f) {
        f->COD->setText(QStringLiteral("ES"));
        f->PAIS->setText(QStringLiteral("Reino de España"));
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    });
    // Saving a new country with an existing code renames that country, and the count stays at 2.
    w->aNuevoPais->trigger();
    QCOMPARE(valor(QStringLiteral("select count(*) from FMPAIS")).toInt(), 2);
    QCOMPARE(valor(QStringLiteral("select pais from FMPAIS where cod='ES'")).toString(), QStringLiteral("Reino de España"));

    // Deleting a country leaves its provinces.
    w->edPaises->setCurrentIndex(0);
    QCOMPARE(w->gridProvincias->RecordCount(), 52);
    w->aBorrarPais->trigger();
    // Only PT remains in the combo.
    QCOMPARE(w->Codigos, QStringList{"PT"});
    QCOMPARE(valor(QStringLiteral("select count(*) from provincias where pais='ES'")).toInt(), 52);
}

// Spain written by paises is the text built from the shipped data; after
// the tables are emptied, importing it brings them back, and writing them
// again gives the same package.
void TestPaises::exportarBorrarEImportar()
{
    // Admin is needed here because the delete-database command does nothing for other users.
    auto w = abrir({QStringLiteral("admin")});
    const QString fichero = ruta(QStringLiteral("espa_a.int"));
    // The file chooser is replaced by a fixed path, so no dialog opens.
    w->ElegirFicheroExportar = [&](QWidget *, const QString &) { return fichero; };
    w->miExportar->trigger();
    QVERIFY(w->isVisible());
    // The export writes the path with ".zlib" appended.
    const QByteArray paquete = testutil::leer(fichero + QStringLiteral(".zlib"));
    QCOMPARE(DescomprimirDatos(paquete, fichero), espana::textoInt());

    // The delete empties all three tables, and the combo and grid follow.
    w->miBorrarBaseDatos->trigger();
    for (const char *tabla : {"FMPAIS", "provincias", "pueblos"})
        QCOMPARE(valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabla))).toInt(), 0);
    QCOMPARE(w->edPaises->count(), 0);
    QCOMPARE(w->gridProvincias->RecordCount(), 0);

    // The import reads a copy, so the original can be removed and written again later.
    QFile::copy(fichero + QStringLiteral(".zlib"), ruta(QStringLiteral("copia.int.zlib")));
    w->ElegirFicheroImportar = [&](QWidget *, const QString &) { return ruta(QStringLiteral("copia.int.zlib")); };
    w->miImportar->trigger();
    QVERIFY(w->isVisible());
    QVERIFY(carpeta->dialogs->shown.isEmpty());
    QCOMPARE(w->Codigos, QStringList{"ES"});
    QCOMPARE(w->edPaises->currentText(), QStringLiteral("España"));
    QCOMPARE(w->gridProvincias->RecordCount(), 52);
    // All 8124 towns come back.
    QCOMPARE(valor(QStringLiteral("select count(*) from pueblos")).toInt(), 8124);

    // Removed first, so the comparison below reads the package this second export writes.
    QFile::remove(fichero + QStringLiteral(".zlib"));
    w->miExportar->trigger();
    // The second export gives a package identical byte for byte to the first.
    QCOMPARE(testutil::leer(fichero + QStringLiteral(".zlib")), paquete);
    w.reset();
    // Read after the window is gone: the import's folder stays saved under paises/path_import.
    QCOMPARE(carpeta->get(QStringLiteral("paises"), QStringLiteral("path_import")), carpeta->path());
}

void TestPaises::importacionRechazada()
{
    auto w = abrir();
    QByteArray paquete = ComprimirDatos("0000#PT#Portugal\r\n0001#11#Lisboa\r\n");
    // Flipping one bit of the second-to-last byte gives the same damaged package as the "suma
    // cambiada" row below.
    paquete[paquete.size() - 2] = char(paquete.at(paquete.size() - 2) ^ 0x40);
    QFile f(ruta(QStringLiteral("pt.int.zlib")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(paquete);
    f.close();
    w->ElegirFicheroImportar = [&](QWidget *, const QString &) { return f.fileName(); };
    w->miImportar->trigger();
    QVERIFY(w->isVisible());
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    // One box, naming the package as damaged.
    QVERIFY2(carpeta->dialogs->texts().first().contains(QStringLiteral("dañado")), qPrintable(carpeta->dialogs->texts().first()));
    QCOMPARE(w->Codigos, QStringList{"ES"});
    // FMPAIS still holds only the one row.
    QCOMPARE(valor(QStringLiteral("select count(*) from FMPAIS")).toInt(), 1);
}

void TestPaises::importacionSinDatos_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("mensaje");   // "@" stands for the file's path
    const QByteArray portugal("0000#PT#Portugal\r\n0001#11#Lisboa\r\n");
    const QString nada = QStringLiteral("El fichero @ no trae ningún país, provincia ni población: no se ha importado nada");
    // The upper-case name is not decompressed and is read as text, so the box adds the naming rule
    // after the no-data message.
    QTest::newRow("paquete con el nombre en mayúsculas")
        << "PORTUGAL.INT.ZLIB" << ComprimirDatos(portugal)
        << nada + ".\rNo se ha descomprimido: solo se descomprime un paquete cuyo nombre acaba en un único \".zlib\", "
                  "en minúsculas";
    // Neither of its lines is taken as a country, province or town.
    QTest::newRow("texto sin líneas de datos") << "pt.int" << QByteArray("hola\r\n0003#1#x\r\n") << nada;
    QTest::newRow("fichero vacío") << "pt.int" << QByteArray("") << nada;
    QTest::newRow("paquete que no es zlib") << "pt.int.zlib" << portugal
                                            << "El paquete @ está dañado: no es un fichero comprimido con zlib";
    QByteArray suma = ComprimirDatos(portugal);
    // Flipping one bit near the end breaks the checksum, as the message names.
    suma[suma.size() - 2] = char(suma.at(suma.size() - 2) ^ 0x40);
    QTest::newRow("suma cambiada") << "pt.int.zlib" << suma
                                   << "El paquete @ está dañado: la suma de comprobación no coincide con su contenido";
}

// "Importar..." of a file that brings nothing, or is no package: one box
// in Spanish naming the cause; no row and no file changes.
void TestPaises::importacionSinDatos()
{
    QFETCH(QString, nombre);
    QFETCH(QByteArray, contenido);
    QFETCH(QString, mensaje);
    auto w = abrir();
    const QString fichero = ruta(nombre);
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(contenido), contenido.size());
    f.close();
    const QStringList antes = espana::tablas();
    // A snapshot of the folder, so no decompressed or partial file may be left behind.
    const testutil::Carpeta ficheros = testutil::contenido(carpeta->path());
    w->ElegirFicheroImportar = [&](QWidget *, const QString &) { return fichero; };
    w->miImportar->trigger();
    QVERIFY(w->isVisible());
    // Replaces @ on a copy of mensaje with the path written above.
    QCOMPARE(carpeta->dialogs->texts(), QStringList{QString(mensaje).replace(u'@', fichero)});
    QCOMPARE(espana::tablas(), antes);
    QCOMPARE(testutil::contenido(carpeta->path()), ficheros);
}

void TestPaises::ficheroMaestro()
{
    auto w = abrir({QStringLiteral("admin")});
    const QString maestro = ruta(QStringLiteral("maestro"));
    QDir().mkpath(maestro);
    QString inicial = QStringLiteral("sin preguntar");
    // An empty return stands for a cancelled choice, and the starting folder it was offered is
    // recorded. The "sin preguntar" start value shows whether it was asked at all.
    w->ElegirCarpeta = [&](QWidget *, const QString &carpeta) {
        inicial = carpeta;
        return QString();
    };
    w->miGenerarMaestro->trigger();
    // No export folder has been saved yet, so the chooser starts with an empty folder.
    QCOMPARE(inicial, QString());
    // A cancelled choice writes nothing.
    QVERIFY(testutil::contenido(maestro).isEmpty());

    w->ElegirCarpeta = [&](QWidget *, const QString &) { return maestro; };
    w->miGenerarMaestro->trigger();
    QVERIFY(w->isVisible());
    // The keys come back sorted, so this is exactly the package and its ini file.
    QCOMPARE(testutil::contenido(maestro).keys(), (QStringList{"espa_a.int.zlib", "wzpaises.ini"}));
    QCOMPARE(KqIniFile(QDir(maestro).filePath(QStringLiteral("wzpaises.ini"))).readString(QStringLiteral("ES"), QStringLiteral("nlines")),
             QStringLiteral("52"));
    // The chosen folder is remembered under paises/path_export.
    QCOMPARE(carpeta->get(QStringLiteral("paises"), QStringLiteral("path_export")), maestro);
}

// The third delete fails: the first two are undone with it.
void TestPaises::borrarBaseDatosEsUnaTransaccion()
{
    // The trigger aborts any delete on pueblos, so the last of the deletes fails.
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    QVERIFY(q.exec(QStringLiteral("create trigger sin_borrar before delete on pueblos "
                                  "begin select raise(abort, 'pueblos protegidos'); end")));
    auto w = abrir({QStringLiteral("admin")});
    w->miBorrarBaseDatos->trigger();
    // One box, carrying the trigger's own text.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY(carpeta->dialogs->texts().first().contains(QStringLiteral("pueblos protegidos")));
    // FMPAIS and provincias still hold their rows: the earlier deletes were rolled back with the
    // failed one.
    QCOMPARE(valor(QStringLiteral("select count(*) from FMPAIS")).toInt(), 1);
    QCOMPARE(valor(QStringLiteral("select count(*) from provincias")).toInt(), 52);
    QCOMPARE(w->gridProvincias->RecordCount(), 52);
}

void TestPaises::baseDatosQueNoAbre_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("mensaje");    // the one message, how it begins
    QTest::addColumn<QStringList>("lanzados");
    // The database file is removed, so opening it fails.
    QTest::newRow("sin base") << "QSQLITE" << "No se puede abrir la base de datos:\rNo existe la base de datos"
                              << QStringList();
    // The data module itself says so and starts the installer.
    QTest::newRow("sin motor") << "QNINGUNO" << "Es necesario el instalar el motor de bases de datos"
                               << QStringList{QStringLiteral("vzdownload")};
}

// Without a database the program says why, once, and shows no window.
void TestPaises::baseDatosQueNoAbre()
{
    QFETCH(QString, driver);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, lanzados);
    // The data module goes first, so its connection no longer holds the file being removed.
    dm.reset();
    QVERIFY(QFile::remove(carpeta->database()));
    // NombreDriver is static and shared. The scope guard puts QSQLITE back even when a check below
    // fails.
    Tdmgeneral::NombreDriver = driver;
    const auto restaurar = qScopeGuard([] { Tdmgeneral::NombreDriver = QStringLiteral("QSQLITE"); });
    Tdmgeneral sinBase;
    QVERIFY(sinBase.FalloConexion());
    // Startup returns false and no window is built.
    QVERIFY(!ArrancarPaises(sinBase, {}));
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY2(carpeta->dialogs->texts().first().startsWith(mensaje), qPrintable(carpeta->dialogs->texts().first()));
    QStringList programas;
    // Only the file names of the started programs are compared, not their full paths.
    for (const auto &p : carpeta->launcher->started)
        programas << QFileInfo(p.program).fileName();
    QCOMPARE(programas, lanzados);
}

void TestPaises::arranqueSinRecuperarFotos_data()
{
    QTest::addColumn<QString>("programa");
    QTest::newRow("paises") << "paises";
    QTest::newRow("Terrolan") << "Terrolan";
}

// paises and Terrolan never save pictures: their start leaves the picture
// folders alone (a copy there may be a save of vz in progress) and writes
// nothing in the database.
void TestPaises::arranqueSinRecuperarFotos()
{
    QFETCH(QString, programa);
    // The data module is released so the connection made below is the program's own, as at
    // startup.
    dm.reset();
    const QString imagenes = QDir(carpeta->databases()).filePath("images");
    QVERIFY(QDir().mkpath(imagenes));
    // A file in the images folder, standing in for a picture save of vz in progress.
    const QString copia = QDir(imagenes).filePath(".tmp-guardando");
    {
        QFile f(copia);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("jpeg") == 4);
    }
    // The database's bytes before startup, to prove startup writes nothing there.
    const QByteArray base = testutil::leer(carpeta->database());

    // As each program's start does.
    const auto conexion = ConectarBaseDatos();
    if (programa == "paises")
        QVERIFY(ArrancarPaises(*conexion, {}));
    else
        QVERIFY(ConexionAbierta(*conexion));

    // The file keeps its four bytes, and the database is unchanged byte for byte.
    QCOMPARE(testutil::leer(copia), QByteArray("jpeg"));
    QCOMPARE(testutil::leer(carpeta->database()), base);
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

void TestPaises::codigoEstrecho_data()
{
    QTest::addColumn<QString>("rejilla");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("codigo");       // the row shown
    QTest::addColumn<double>("ancho");     // the column, against the code's width
    QTest::addColumn<QString>("esperado"); // "entero", "menor" (whole, smaller) or "marca"
    QTest::newRow("Cód.Prov. que cabe") << "gridProvincias" << "idProvincia" << 41 << 1.5 << "entero";
    QTest::newRow("Cód.Prov. estrecho") << "gridProvincias" << "idProvincia" << 41 << 0.7 << "menor";
    QTest::newRow("Cód.Prov. sin sitio para un #") << "gridProvincias" << "idProvincia" << 41 << 0.3 << "marca";
    QTest::newRow("Cód.Prov. tan estrecho como se puede") << "gridProvincias" << "idProvincia" << 41 << 0.0 << "marca";
    QTest::newRow("Cód.Municipio sin sitio para un #") << "gridPoblacion" << "idpueblo" << 75 << 0.2 << "marca";
}

// A code in a column narrowed by dragging its title's edge is drawn whole,
// smaller, or marked "#", never as an empty cell.
void TestPaises::codigoEstrecho()
{
    QFETCH(QString, rejilla);
    QFETCH(QString, campo);
    QFETCH(int, codigo);
    QFETCH(double, ancho);
    QFETCH(QString, esperado);
    auto w = abrir();
    irAProvincia(*w, 39);
    auto *g = testutil::editor<TkqDBGRID>(w.get(), qPrintable(rejilla));
    for (int i = 0; i < g->RecordCount(); ++i)
        if (g->Valor(i, campo).toInt() == codigo)
            g->SetFilaActual(i);
    const int c = g->ColumnaDeCampo(campo);
    const int fila = g->FilaActual();
    const QString texto = QString::number(codigo);
    QCOMPARE(g->TextoCelda(fila, c), texto);

    // The title's right edge, dragged to the width wanted.
    QHeaderView *titulos = g->horizontalHeader();
    // The last pixel of the section, where the drag starts to resize it.
    const int borde = titulos->sectionViewportPosition(c) + titulos->sectionSize(c) - 1;
    // The width is the code's text width times ancho, rounded up, plus 4, and never under the
    // header's minimum. If "41" were 14 pixels wide, 0.7 would give ceil(9.8)+4 = 14. At 0.0 it
    // gives 4, so the header's minimum applies.
    const int deseado = qMax(titulos->minimumSectionSize(), qCeil(QFontMetricsF(g->font()).horizontalAdvance(texto) * ancho) + 4);
    const int y = titulos->height() / 2;
    QTest::mousePress(titulos->viewport(), Qt::LeftButton, {}, QPoint(borde, y));
    // Moving left by the current width minus deseado leaves the section deseado pixels wide.
    QTest::mouseMove(titulos->viewport(), QPoint(borde - (titulos->sectionSize(c) - deseado), y));
    QTest::mouseRelease(titulos->viewport(), Qt::LeftButton, {}, QPoint(borde - (titulos->sectionSize(c) - deseado), y));
    // A pixel either way is accepted, since the drag itself may round.
    QVERIFY2(qAbs(titulos->sectionSize(c) - deseado) <= 1,
             qPrintable(QStringLiteral("%1 wide, %2 wanted").arg(titulos->sectionSize(c)).arg(deseado)));

    const QRect celda = g->visualRect(g->model()->index(fila, c));
    // TextosPintados records each text drawn, with its box, when the viewport is rendered into it.
    testutil::TextosPintados pintados(g->viewport()->size(), g->logicalDpiX());
    g->viewport()->render(&pintados);
    QList<testutil::TextosPintados::Texto> enCelda;
    QStringList vistos;
    // A text counts for the cell when its box's vertical centre lies inside the cell and it
    // overlaps the cell across. Because QRect's right() is one short of the edge, celda.right() +
    // 1 is used.
    for (const auto &t : pintados.textos)
        if (t.caja.center().y() > celda.top() && t.caja.center().y() < celda.bottom()
            && t.caja.right() > celda.left() && t.caja.left() < celda.right() + 1) {
            enCelda << t;
            vistos << QStringLiteral("\"%1\" at %2..%3").arg(t.texto).arg(t.caja.left()).arg(t.caja.right());
        }
    const QString informe = QStringLiteral("cell %1..%2: %3").arg(celda.left()).arg(celda.right() + 1).arg(vistos.join(u' '));
    QVERIFY2(enCelda.size() == 1, qPrintable(informe));
    const auto &t = enCelda.first();
    // The text must stay inside the cell, with half a pixel of slack for rounding.
    QVERIFY2(QRectF(celda).adjusted(-0.5, -0.5, 0.5, 0.5).contains(t.caja), qPrintable(informe));
    // A "menor" text is drawn shorter than 95% of the font's full height. A whole one is at least
    // that tall.
    const qreal alto = QFontMetricsF(g->font()).height();
    if (esperado == QLatin1String("marca"))
        QVERIFY2(!t.texto.isEmpty() && t.texto.count(u'#') == t.texto.size(), qPrintable(informe));
    else if (esperado == QLatin1String("menor"))
        QVERIFY2(t.texto == texto && t.caja.height() < alto * 0.95, qPrintable(informe));
    else
        QVERIFY2(t.texto == texto && t.caja.height() >= alto * 0.95, qPrintable(informe));
}

// The program's title goes to its message boxes, never onto the windows'
// captions (a pinned display name is appended to every caption).
void TestPaises::titulos()
{
    // The name is saved, and the guard restores it and clears the display name so later tests
    // start as before.
    const QString antes = QCoreApplication::applicationName();
    const auto restaurar = qScopeGuard([&antes] {
        QCoreApplication::setApplicationName(antes);
        QGuiApplication::setApplicationDisplayName(QString());
    });
    // Sets the application name to TituloPaises, the title the message boxes use.
    TituloAplicacionPaises();
    QCOMPARE(QCoreApplication::applicationName(), TituloPaises);
    QCoreApplication::setApplicationName(QStringLiteral("otro"));
    // Qt's display name falls back to the application name only when none is set, so this proves
    // no display name was pinned.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("otro"));
    auto w = abrir();
    // The caption carries no program title.
    QCOMPARE(w->windowTitle(), QStringLiteral("Base de datos de pueblos"));
}

// QTEST_MAIN supplies main, which creates the application and runs every private slot.
QTEST_MAIN(TestPaises)
#include "tst_paises.moc"
