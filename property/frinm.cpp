/*
 * Edits one property row of the fminm table through a TkqCtrlTable controller, which calls back
 * into the form to open the table, locate a code, load or blank the editors, enter new or edit
 * mode, save, post, cancel, move to a neighbour and delete. Editors sit on eight tab pages;
 * changes count as edits only through Marcar, which does nothing while FCargando is set, so every
 * programmatic load runs with that flag raised. New and edit mode open a TTransaction,
 * ControlGrabarDatos copies the editors into the row and prepares the pictures in FAlmacen, and
 * ControlPost commits them while ControlCancel or ControlCerrarDatos discards them. While an
 * advert translation waits for the web, FTraduciendo blocks every command and closing the form.
 * Printing fills templates from kqxmlprinter with text that kqxmlprinterCampoData derives from the
 * saved row and its pictures.
 */
#include "frinm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QFileInfo>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "RxKqLookupEdit.h"
#include "cnet.h"
#include "dmgen.h"
#include "dmprv.h"
#include "frgst.h"
#include "frinmtab.h"
#include "frmsgi.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqcomando.h"
#include "kqcontroles.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqfecha.h"
#include "kqxmlprinter.h"
#include "rxedit.h"
#include "umsg.h"
#include "upath.h"
#include "uexe.h"
#include "uinmueble.h"
#include "utinm.h"
#include "utoolsv.h"
#include "uttrad.h"
#include "vzlog.h"

// Builds every widget first, then wires controller callbacks and commands, and only then calls
// ConectarCambios, FormCreate and TomarValoresNuevos, because those three walk or read the
// finished widget tree.
TfrInmueble::TfrInmueble(QWidget *parent)
    : TfrRegistro(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint),
      Control(new TkqCtrlTable(this)),
      tbInmueble(new TTable(QStringLiteral("fminm"), this)),
      tbBorrar(new TTable(QStringLiteral("FDDEL"), this)),
      consulta(new TQuery(this)),
      kqxmlprinter(new Tkqxmlprinter(this)),
      clienteweb(new TkqClientWeb(this)),
      FValoresNuevos(new TRegistroMemoria(this)),
      FAlmacen(dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta"))
{
    setObjectName(QStringLiteral("frInmueble"));
    setWindowTitle(QStringLiteral("Inmueble nº"));
    Control->setObjectName(QStringLiteral("Control"));
    tbInmueble->setObjectName(QStringLiteral("tbInmueble"));
    tbBorrar->setObjectName(QStringLiteral("tbBorrar"));
    consulta->setObjectName(QStringLiteral("consulta"));
    // SiguienteCodigo reads this one-column result and then steps past any code listed in FDDEL.
    consulta->SQL = QStringLiteral("select max(cod)+1 as nextrecord from fminm");
    kqxmlprinter->setObjectName(QStringLiteral("kqxmlprinter"));
    // The printer asks the form for the text of each template field through this callback while a
    // template prints.
    kqxmlprinter->onCampoData = [this](Tkqxmlprinter *s, const QString &campo, QString &data) {
        kqxmlprinterCampoData(s, campo, data);
    };
    clienteweb->setObjectName(QStringLiteral("clienteweb"));
    // Same fallback as FAlmacen, so the record table, the FDDEL table and the code query all use
    // one database.
    const QString base = dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta");
    for (TDataSet *d : std::initializer_list<TDataSet *>{tbInmueble, tbBorrar, consulta})
        d->DatabaseName = base;

    // Tool bar.
    barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    aGrabar = barra->addAction(QStringLiteral("Grabar cambios"));
    aGrabar->setObjectName(QStringLiteral("aGrabar"));
    aGrabar->setToolTip(QStringLiteral("Graba los cambios de este registro"));
    // Filled by LlenarListados with at most four template titles; rebuilt from scratch on each
    // call.
    listados = new QMenu(QStringLiteral("Imprimir"), this);
    listados->setObjectName(QStringLiteral("listados"));
    auto *imprimir = new QToolButton(barra);
    imprimir->setObjectName(QStringLiteral("Imprimir"));
    imprimir->setText(QStringLiteral("Imprimir"));
    imprimir->setMenu(listados);
    // InstantPopup opens the template menu on the first click, so the button itself triggers
    // nothing.
    imprimir->setPopupMode(QToolButton::InstantPopup);
    barra->addWidget(imprimir);
    aIrAnterior = barra->addAction(QStringLiteral("Anterior "));
    aIrAnterior->setObjectName(QStringLiteral("aIrAnterior"));
    aIrAnterior->setToolTip(QStringLiteral("Va al registro anterior"));
    aIrSiguiente = barra->addAction(QStringLiteral("Siguiente"));
    aIrSiguiente->setObjectName(QStringLiteral("aIrSiguiente"));
    aIrSiguiente->setToolTip(QStringLiteral("Va al siguiente registro"));
    aBorrar = barra->addAction(QStringLiteral("Borrar inmueble"));
    aBorrar->setObjectName(QStringLiteral("aBorrar"));
    aBorrar->setToolTip(QStringLiteral("Borra el registro actual"));
    aCancelar = barra->addAction(QStringLiteral("Cancelar cambios"));
    aCancelar->setObjectName(QStringLiteral("aCancelar"));
    aCancelar->setToolTip(QStringLiteral("Cancela los cambios y cierra este formulario"));

    // Tabs.
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    General = new TpagGeneral(TabControl);
    Fotos = new TpagFotos(TabControl);
    Mensajes = new TpagMensajes(TabControl);
    Registro = new TpagRegistro(TabControl);
    Gastos = new TpagGastos(TabControl);
    Privado = new TpagPrivado(TabControl);
    Estadisticas = new TpagEstadisticas(TabControl);
    Anuncio = new TpagAnuncio(TabControl);
    const std::pair<QWidget *, const char *> paginas[] = {
        {General, "General"},   {Fotos, "Fotos"},     {Mensajes, "Mensajes"},         {Registro, "Registro"},
        {Gastos, "Gastos"},     {Privado, "Privado"}, {Estadisticas, "Estadisticas"}, {Anuncio, "Ver anuncio"}};
    for (const auto &[pagina, titulo] : paginas) {
        // The object name drops spaces from the title, e.g. "Ver anuncio" gives "tabVerAnuncio".
        pagina->setObjectName(QStringLiteral("tab") + QString::fromLatin1(titulo).remove(u' '));
        TabControl->addTab(pagina, QString::fromLatin1(titulo));
        // The tab bar stays in sight; a page scrolls under it.
        PaginaDesplazable(pagina);
    }

    TBXButton1 = new QPushButton(QStringLiteral("Grabar cambios"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    btcancelar = new QPushButton(QStringLiteral("Cancelar cambios"), this);
    btcancelar->setObjectName(QStringLiteral("btcancelar"));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    for (QPushButton *b : {TBXButton1, btcancelar}) {
        // Return in an editor must not press a button.
        b->setAutoDefault(false);
        b->setDefault(false);
        botones->addWidget(b);
    }

    auto *principal = new QVBoxLayout(this);
    // The tool bar is the layout's menu bar, so it stays above the tabs and takes no stretch.
    principal->setMenuBar(barra);
    // Stretch 1 gives the tab widget all spare height; the button row keeps its own.
    principal->addWidget(TabControl, 1);
    principal->addLayout(botones);

    // Controller events.
    Control->onAbreDatos = [this] { ControlAbreDatos(); };
    Control->onCerrarDatos = [this] { ControlCerrarDatos(); };
    Control->onLocalizar = [this](bool &ok) { ControlLocalizar(ok); };
    Control->onCargarDatos = [this] { ControlCargarDatos(); };
    Control->onDatosDefault = [this] { ControlDatosDefault(); };
    Control->onModoNuevoRecord = [this] { ControlModoNuevoRecord(); };
    Control->onModoEditarRecord = [this] { ControlModoEditarRecord(); };
    Control->onGrabarDatos = [this] { ControlGrabarDatos(); };
    Control->onPost = [this] { ControlPost(); };
    Control->onCancel = [this] { ControlCancel(); };
    Control->onAnterior = [this](bool marca) { ControlAnterior(marca); };
    Control->onSiguiente = [this](bool marca) { ControlSiguiente(marca); };
    Control->onModificaciones = [this](bool valor) { ControlModificaciones(valor); };
    Control->onDelete = [this] { ControlDelete(); };

    // Commands.
    connect(aGrabar, &QAction::triggered, this, [this] { aGrabarExecute(); });
    connect(aIrAnterior, &QAction::triggered, this, [this] { aIrAnteriorExecute(); });
    connect(aIrSiguiente, &QAction::triggered, this, [this] { aIrSiguienteExecute(); });
    connect(aBorrar, &QAction::triggered, this, [this] { aBorrarExecute(); });
    // The tool bar's cancel and the cancel button share one handler, so both go through the same
    // three cases.
    connect(aCancelar, &QAction::triggered, this, [this] { btcancelarClick(); });
    connect(TBXButton1, &QPushButton::clicked, this, [this] { TBXButton1Click(); });
    connect(btcancelar, &QPushButton::clicked, this, [this] { btcancelarClick(); });
    connect(General, &TpagGeneral::calcularCuota, this, [this] { TBXLink1Click(); });
    connect(Privado, &TpagPrivado::copiarDatos, this, [this] { TBXButton3Click(); });
    // The picture-choosing action lives inside the Fotos page and is found by its object name;
    // BloquearComandos finds it the same way.
    connect(Fotos->findChild<QAction *>(QStringLiteral("fileimgBoton")), &QAction::triggered, this,
            [this] {
                if (!EsperandoTraduccion())
                    Comando([this] { Fotos->ElegirFicheros(); });
            });
    // Gallery signals go through ComprobarGaleria, which marks an edit only when Fotos reports a
    // real change and no load is running.
    connect(Fotos, &TpagFotos::cambiada, this, &TfrInmueble::ComprobarGaleria);
    connect(Mensajes, &TpagLista::nuevo, this, [this] { btNuevoMensajeClick(); });
    connect(Mensajes, &TpagLista::modificar, this, [this] { btModificaMensajeClick(); });
    connect(Mensajes, &TpagLista::borrar, this, [this] { TBXButton5Click(); });
    connect(Gastos, &TpagLista::nuevo, this, [this] { btGastoNuevoClick(); });
    connect(Gastos, &TpagLista::modificar, this, [this] { btGastoModificarClick(); });
    connect(Gastos, &TpagLista::borrar, this, [this] { btGastoBorrarClick(); });
    connect(TabControl, &QTabWidget::currentChanged, this, [this] { TabControlActiveTabChange(); });
    connect(Privado, &TpagPrivado::honorariosEditados, this, [this] { CON_HONO_PCTExit(); });
    connect(Privado, &TpagPrivado::traspasarPrecio, this, [this] { TBXButton4Click(); });
    connect(Anuncio, &TpagAnuncio::generar, this, [this] { TBXButton6Click(); });
    connect(Anuncio, &TpagAnuncio::traducir, this, [this] { btTRaducirClick(); });
    auto *ayuda = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(ayuda, &QShortcut::activated, this, &TfrInmueble::onAyuda);

    // Connects only editors that exist at this moment, found with findChildren; editors created
    // later are not watched.
    ConectarCambios();
    // The form previews every key press.
    qApp->installEventFilter(this);

    // FormCreate runs before TomarValoresNuevos, so the new-record snapshot holds the editors as
    // FormCreate leaves them, before any row is loaded.
    FormCreate();
    TomarValoresNuevos();
}

TfrInmueble::~TfrInmueble()
{
    // Raised first so change signals fired while the widgets are torn down never reach the
    // controller.
    FCargando = true;
    // The filter sits on the application object, which outlives the form; without removal it would
    // call into a destroyed form.
    qApp->removeEventFilter(this);
    // Dropping an uncommitted transaction rolls it back, as ControlCancel relies on; pending
    // picture files are then discarded.
    FTransaccion.reset();
    FAlmacen.Descartar();
}

void TfrInmueble::FormCreate()
{
    TfrRegistro::FormCreate();
    // The application colour is painted on both the form and the tab widget; autofill is needed
    // for a palette window colour to show.
    const QColor color = ColorAplicacion();
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(TabControl)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, color);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    TabControl->setCurrentIndex(0);
    LlenarListados();
}

void TfrInmueble::showEvent(QShowEvent *event)
{
    // A fixed size: its own where the screen has room for it; on a smaller
    // screen the room there is, and the pages scroll under the tab bar.
    layout()->activate();
    // activate() first so the hints reflect the finished layout. E.g. hint 900x700 on a screen
    // offering 1024x600 gives 900x600; a minimum of 400x650 then raises it to 900x650.
    setFixedSize(layout()->totalSizeHint().boundedTo(SitioEnPantalla(this)).expandedTo(layout()->totalMinimumSize()));
    TfrRegistro::showEvent(event);
    // Keeps the horizontal position but puts the top edge at the top of the screen's free area, so
    // the tall form starts as high as it can.
    if (QScreen *pantalla = screen())
        move(x(), pantalla->availableGeometry().top());
}

// Every user command goes through here, so all of them run under EjecutarComando with this form's
// log category.
void TfrInmueble::Comando(const std::function<void()> &orden)
{
    EjecutarComando(orden, lcVz());
}

void TfrInmueble::LlenarListados()
{
    listados->clear();
    // Kept in menu order: most recent template title first.
    QStringList ultimos;
    try {
        kqxmlprinter->CargarPlantillas(DirectorioPrograma());
        // Most recently added first, at most four, no title twice.
        for (const EntradaPlantilla &e : kqxmlprinter->Plantillas()) {
            // The duplicate test ignores case; listadosClick later matches the title exactly.
            for (int i = 0; i < ultimos.size(); ++i)
                if (ultimos.at(i).compare(e.titulo, Qt::CaseInsensitive) == 0) {
                    ultimos.removeAt(i);
                    break;
                }
            // Trace for titles A, B, A, C, D, E: [A], [B,A], [A,B], [C,A,B], [D,C,A,B], then
            // [E,D,C,A,B] trimmed to [E,D,C,A].
            ultimos.prepend(e.titulo);
            if (ultimos.size() > 4)
                ultimos.removeLast();
        }
    } catch (const std::exception &e) {
        // The form opens without a print menu rather than not at all.
        qCWarning(lcVz) << "templates not listed:" << e.what();
        // A list half built before the failure is dropped, so the menu is either whole or empty.
        ultimos.clear();
    }
    for (int i = 0; i < ultimos.size(); ++i) {
        const QString titulo = ultimos.at(i);
        // The entry reads e.g. "&1 Ficha"; the ampersand makes the digit its keyboard mnemonic,
        // and the title is captured by value for the later click.
        connect(listados->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(titulo)), &QAction::triggered, this,
                [this, titulo] { listadosClick(titulo); });
    }
}

// ---------------------------------------------------- new-record values

void TfrInmueble::TomarValoresNuevos()
{
    // The editors as a new form shows them, so a form left with no row to
    // show never keeps another (deleted) property's values.
    try {
        // The table is opened only long enough for the memory record to copy its field layout.
        tbInmueble->Open();
        FValoresNuevos->Definir(*tbInmueble);
        tbInmueble->Close();
        // Copies the editors' current contents into the memory record; PonerValoresNuevos later
        // puts exactly these back.
        GrabarControles(this, FValoresNuevos);
    } catch (const std::exception &e) {
        // On failure the table is still closed and the form opens anyway; FValoresNuevos is then
        // left as it was.
        tbInmueble->Close();
        qCWarning(lcVz) << "new-record values not taken:" << e.what();
    }
}

void TfrInmueble::PonerValoresNuevos()
{
    // Restored to its previous value on return, so a caller that already set the flag keeps it
    // set.
    QScopedValueRollback<bool> cargando(FCargando, true);
    CargarControles(this, FValoresNuevos);
}

// ------------------------------------------------------- marking changes

void TfrInmueble::ConectarCambios()
{
    // Only changes the user makes count; loads run with FCargando set.
    for (QCheckBox *c : findChildren<QCheckBox *>())
        connect(c, &QCheckBox::clicked, this, &TfrInmueble::Marcar);
    for (TkqComboBox *c : findChildren<TkqComboBox *>())
        connect(c, &QComboBox::activated, this, &TfrInmueble::Marcar);
    for (TRxKqLookupEdit *c : findChildren<TRxKqLookupEdit *>()) {
        connect(c, &QComboBox::activated, this, &TfrInmueble::Marcar);
        connect(c->lineEdit(), &QLineEdit::textEdited, this, &TfrInmueble::Marcar);
    }
    for (TkqCajaFecha *d : findChildren<TkqCajaFecha *>()) {
        connect(d, &QLineEdit::textEdited, this, &TfrInmueble::Marcar);
        connect(d, &TkqCajaFecha::dateTimeChanged, this, &TfrInmueble::Marcar);
    }
    // Number edits reformat themselves on focus changes: only edits count.
    for (TRxCalcEdit *e : findChildren<TRxCalcEdit *>())
        connect(e, &QLineEdit::textEdited, this, &TfrInmueble::Marcar);
    for (TkqEditCustom *e : findChildren<TkqEditCustom *>())
        connect(e, &QLineEdit::textEdited, this, &TfrInmueble::Marcar);
    // textChanged also fires when code sets the text, so these editors rely on FCargando to keep
    // loads from counting.
    for (QPlainTextEdit *m : findChildren<QPlainTextEdit *>())
        connect(m, &QPlainTextEdit::textChanged, this, &TfrInmueble::Marcar);
    // valueChanged fires for programmatic values too; loads are filtered only by FCargando.
    for (TRxSpinEdit *s : findChildren<TRxSpinEdit *>())
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrInmueble::Marcar);
}

// The single place where user input raises the controller's modified flag; while a load runs it
// does nothing.
void TfrInmueble::Marcar()
{
    if (!FCargando)
        Control->SetModificado(true);
}

// Pictures added, removed, rotated or described differently are edits too.
void TfrInmueble::ComprobarGaleria()
{
    // Fotos->Cambiada() is asked first by every save, navigation, cancel and close command, so
    // gallery edits count before the controller checks its flag.
    if (!FCargando && Fotos->Cambiada())
        Marcar();
}

bool TfrInmueble::eventFilter(QObject *objeto, QEvent *evento)
{
    // Installed on the application object, this sees key presses for every widget; only those
    // aimed at the form or one of its descendants are examined.
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType()) {
        auto *w = static_cast<QWidget *>(objeto);
        if (w == this || isAncestorOf(w)) {
            auto *k = static_cast<QKeyEvent *>(evento);
            const bool intro = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            // Looked up by object name on each key press; if the remarks editor is absent, Return
            // is not swallowed anywhere.
            auto *descrip = findChild<QPlainTextEdit *>(QStringLiteral("DESCRIP"));
            if (intro && descrip && (w == descrip || descrip->isAncestorOf(w)))
                return true;   // the remarks stay on one paragraph
            const QString t = k->text();
            // A key counts as typing when its text starts with a printable character (code 32 or
            // more, but not 127), or it is Return, Enter, Backspace or Delete. E.g. "a" counts,
            // Tab (code 9) does not.
            const bool escribe = (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127) || intro
                                 || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
            // Ctrl or Alt combinations never mark, so Ctrl+C does not; Shift does not prevent
            // marking. Marking happens on any widget of the form, editor or not.
            if (escribe && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                Marcar();
        }
    }
    // Every event except Return in the remarks editor goes on to the base class, so the target
    // still receives the key.
    return TfrRegistro::eventFilter(objeto, evento);
}

// ------------------------------------------------------ controller events

void TfrInmueble::ControlAbreDatos()
{
    // Cleared at every open, so the silence a delete buys in ControlCargarDatos lasts only until
    // the table is opened again.
    FBorrado = false;
    tbInmueble->Open();
}

void TfrInmueble::ControlCerrarDatos()
{
    if (FTransaccion) {
        // A save that never reached its post leaves nothing behind.
        FTransaccion.reset();
        FAlmacen.Descartar();
    }
    tbInmueble->Close();
}

void TfrInmueble::ControlLocalizar(bool &ok)
{
    // A new form (code -1) is never looked up; FFilaValida keeps the result for
    // ControlCargarDatos, ControlAnterior and ControlSiguiente.
    ok = CodigoActual >= 0 && tbInmueble->FindKey({CodigoActual});
    FFilaValida = ok;
}

void TfrInmueble::ControlCargarDatos()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    // Counts every load, blank or not; btTRaducirClick compares it to notice that another record
    // replaced the one being translated.
    ++FCargas;
    if (!FFilaValida) {
        // No row to show: never another property's, nor the one just
        // deleted, so the form holds a blank new one.
        const int perdido = CodigoActual;
        // The code is kept before ControlDatosDefault resets it to -1. E.g. code 57 not found and
        // not deleted here: blank form plus "El inmueble nº 57 no existe."; after a delete with no
        // neighbour left the blank form comes silently.
        const bool avisar = perdido >= 0 && !FBorrado;
        ControlDatosDefault();
        if (avisar) {
            SetEncontrado(false);
            // std::exchange clears the callback before calling it, so it runs at most once, and
            // only before this warning.
            if (const auto antes = std::exchange(AntesDeAviso, nullptr))
                antes();
            ShowMessage(QStringLiteral("El inmueble nº %1 no existe.").arg(perdido));
        }
        return;
    }
    SetEncontrado(true);
    CargarControles(this, tbInmueble);
    // The code is read back from the row actually shown, which after navigation differs from the
    // one asked for.
    CodigoActual = tbInmueble->FieldByName(QStringLiteral("COD"))->AsInteger();
    setWindowTitle(QStringLiteral("Inmueble nº ") + QString::number(CodigoActual));
    // Lists and pictures are reopened only after CodigoActual holds the shown row's code, since
    // both are keyed by it.
    AbrirListas();
    MostrarFotos();
}

void TfrInmueble::ControlDatosDefault()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    ++FCargas;
    // Nested inside this function's own rollback; the flag stays set until this function returns.
    PonerValoresNuevos();
    General->PonerLugar(ProvinciaAgencia(), PuebloAgencia());
    setWindowTitle(QStringLiteral("Nuevo registro"));
    // -1 is the code every other method reads as "not stored yet" (Guardado, ControlLocalizar,
    // btcancelarClick).
    CodigoActual = -1;
    AbrirListas();
    Fotos->Mostrar({});
}

void TfrInmueble::ControlModoNuevoRecord()
{
    // The transaction opens before Append, so the new row and its code are covered until
    // ControlPost commits or the transaction is dropped.
    FTransaccion = std::make_unique<TTransaction>(tbInmueble->DatabaseName);
    FConfirmado = false;
    // Kept so a cancelled new record can restore the code the form showed before, possibly -1.
    FCodigoPrevio = CodigoActual;
    General->Desexportar();
    tbInmueble->Append();
    FCodigoNuevo = true;
    // The code is assigned after Append and written into COD at once, so it is visible before any
    // save.
    CodigoActual = SiguienteCodigo();
    tbInmueble->FieldByName(QStringLiteral("COD"))->SetAsInteger(CodigoActual);
}

void TfrInmueble::ControlModoEditarRecord()
{
    FTransaccion = std::make_unique<TTransaction>(tbInmueble->DatabaseName);
    FConfirmado = false;
    // An edited record keeps its code on cancel; only an unconfirmed new one rolls its code back.
    FCodigoNuevo = false;
    tbInmueble->Edit();
}

void TfrInmueble::ControlGrabarDatos()
{
    // A click on "Grabar cambios" takes the focus from a fee field before
    // the fees it queued are worked out.
    Privado->TomarHonorarios();
    setWindowTitle(QStringLiteral("Inmueble nº ") + QString::number(CodigoActual));
    GrabarControles(this, tbInmueble);
    // Each save stamps F_RENUEVA with the current time, whatever field changed.
    tbInmueble->FieldByName(QStringLiteral("F_RENUEVA"))->SetAsDateTime(QDateTime::currentDateTime());
    // FOTO is a flag, not a count: 1 with any picture, 0 with none.
    tbInmueble->FieldByName(QStringLiteral("FOTO"))->SetAsInteger(Fotos->Numero() > 0 ? 1 : 0);
    try {
        // Pictures are only prepared here; ControlPost confirms them and ControlCancel or
        // ControlCerrarDatos discards them.
        FAlmacen.Preparar(CodigoActual, Fotos->Fotos());
    } catch (const EValorCampo &e) {
        // Rethrown with the Fotos tab's name added, so the error points the user at the pictures
        // page.
        throw e.Nombrado(e.Nombre() + EnPestana(Fotos));
    }
}

void TfrInmueble::ControlPost()
{
    tbInmueble->Post();
    // Commits only after Post has returned; if Post throws, the transaction stays open for a later
    // cancel or close to roll back.
    if (FTransaccion) {
        FTransaccion->commit();
        FTransaccion.reset();
    }
    // Set once the row is stored, so a cancel that follows no longer restores the previous code.
    FConfirmado = true;
    // Picture files are confirmed only after the row is committed.
    FAlmacen.Confirmar();
    // The panels must show the files now stored for their positions.
    MostrarFotos();
}

void TfrInmueble::ControlCancel()
{
    tbInmueble->Cancel();
    FTransaccion.reset();   // rolls back
    FAlmacen.Descartar();
    // E.g. the form showed 12, a new record took code 40 and was cancelled: the form goes back to
    // 12.
    if (FCodigoNuevo && !FConfirmado)
        CodigoActual = FCodigoPrevio;
    FCodigoNuevo = false;
    setWindowTitle(QStringLiteral("Modificado...") + QString::number(CodigoActual));
}

// Navigation moves only from a located row; the bool argument is ignored.
void TfrInmueble::ControlAnterior(bool)
{
    if (FFilaValida)
        tbInmueble->Prior();
}

void TfrInmueble::ControlSiguiente(bool)
{
    if (FFilaValida)
        tbInmueble->Next();
}

void TfrInmueble::ControlModificaciones(bool valor)
{
    if (valor)
        setWindowTitle(QStringLiteral("Modificado...") + QString::number(CodigoActual));
}

// Deletes through BorrarInmueble and then chooses the row the form shows next.
void TfrInmueble::ControlDelete()
{
    const int codigo = tbInmueble->FieldByName(QStringLiteral("COD"))->AsInteger();
    BorrarInmueble(codigo, tbInmueble->DatabaseName);
    // Set before the neighbour search, so if none is found ControlCargarDatos shows a blank form
    // without a warning.
    FBorrado = true;
    // The form goes on with the following property, else the one before.
    QVariant vecino = SelectValue(QStringLiteral("select min(COD) from fminm where COD>?"), {codigo},
                                  tbInmueble->DatabaseName);
    // With codes 3, 5 and 8, deleting 5 moves to 8; deleting 8 finds no higher code and moves to
    // 5; deleting the last row leaves both queries null.
    if (vecino.isNull())
        vecino = SelectValue(QStringLiteral("select max(COD) from fminm"), {}, tbInmueble->DatabaseName);
    // A null neighbour skips FindKey, and FFilaValida false makes the next load blank the form.
    FFilaValida = !vecino.isNull() && tbInmueble->FindKey({vecino});
}

// ------------------------------------------------------------- the code

int TfrInmueble::SiguienteCodigo()
{
    // Reopened on each call so the maximum reflects rows stored since the last new record.
    consulta->Close();
    consulta->Open();
    int codigo = consulta->FieldByName(QStringLiteral("nextrecord"))->AsInteger();
    consulta->Close();
    // Codes listed in FDDEL are never reused. E.g. max code 41 gives 42; with 42 and 43 in FDDEL
    // the result is 44.
    tbBorrar->Open();
    // The guard closes FDDEL on return and also when FindKey throws.
    const auto cerrar = qScopeGuard([this] { tbBorrar->Close(); });
    while (tbBorrar->FindKey({codigo}))
        ++codigo;
    return codigo;
}

// ------------------------------------------------------------- pictures

void TfrInmueble::MostrarFotos()
{
    // Raised so showing stored pictures never counts as a gallery edit.
    QScopedValueRollback<bool> cargando(FCargando, true);
    Fotos->Mostrar(FAlmacen.Leer(CodigoActual));
}

// ------------------------------------------------- messages and expenses

void TfrInmueble::AbrirListas()
{
    // Both lists are always reopened together for the current code, including -1 on a blank form.
    Mensajes->Abrir(CodigoActual);
    Gastos->Abrir(CodigoActual);
}

// True for any stored record; for a new one it shows a warning and returns false.
bool TfrInmueble::Guardado(const QString &accion)
{
    if (CodigoActual >= 0)
        return true;
    // The action text is appended, e.g. "Este inmueble todavía no se ha grabado: grábelo antes de
    // añadirle gastos."
    ShowMessage(QStringLiteral("Este inmueble todavía no se ha grabado: ") + accion);
    return false;
}

void TfrInmueble::Subregistro(const std::function<std::unique_ptr<TfrSubregistro>()> &crear, TpagLista *lista,
                              bool modificar, const QString &aviso)
{
    // Refused while a translation waits, before any dialog is built.
    if (EsperandoTraduccion())
        return;
    Comando([&] {
        if (!Guardado(aviso))
            return;
        // The factory builds a fresh dialog for each command; the unique_ptr destroys it when the
        // lambda ends.
        const std::unique_ptr<TfrSubregistro> f = crear();
        f->cod = CodigoActual;
        // In modify mode the list's selection overwrites cod and fills orden; with nothing
        // selected the command ends silently.
        if (modificar && !lista->Seleccion(&f->cod, &f->orden))
            return;
        // A row saved through "Cancelar cambios" is stored as well.
        AbrirRegistro(*f, !modificar);
        // The list is reopened and the record marked only when the dialog reports a stored row, so
        // a dialog closed without saving changes nothing.
        if (f->Grabado()) {
            lista->Abrir(CodigoActual);
            Marcar();
        }
    });
}

// Deletes the list row selected by its COD and ORDEN pair, then reloads the list for the current
// record.
void TfrInmueble::BorrarDeLista(TpagLista *lista)
{
    if (EsperandoTraduccion())
        return;
    if (!Guardado(QStringLiteral("no tiene nada que borrar.")))
        return;
    int cod = 0, orden = 0;
    // Without a selection or without dmgeneral nothing is deleted and nothing is shown.
    if (!lista->Seleccion(&cod, &orden) || !dmgeneral)
        return;
    // The key values come from the selection, not from CodigoActual; the list is reloaded and the
    // record marked only if a row was deleted.
    if (dmgeneral->BorrarRegistro(lista->Tabla(), QStringLiteral("COD=? and ORDEN=?"), {cod, orden})) {
        lista->Abrir(CodigoActual);
        Marcar();
    }
}

void TfrInmueble::btNuevoMensajeClick()
{
    Subregistro([this] { return std::make_unique<TfrMensajeInmueble>(this); }, Mensajes, false,
                QStringLiteral("grábelo antes de añadirle mensajes."));
}

void TfrInmueble::btModificaMensajeClick()
{
    Subregistro([this] { return std::make_unique<TfrMensajeInmueble>(this); }, Mensajes, true,
                QStringLiteral("grábelo antes de añadirle mensajes."));
}

void TfrInmueble::btGastoNuevoClick()
{
    Subregistro([this] { return std::make_unique<TfrGasto>(this); }, Gastos, false,
                QStringLiteral("grábelo antes de añadirle gastos."));
}

void TfrInmueble::btGastoModificarClick()
{
    Subregistro([this] { return std::make_unique<TfrGasto>(this); }, Gastos, true,
                QStringLiteral("grábelo antes de añadirle gastos."));
}

// The translation check is inside BorrarDeLista, so both delete commands are refused there.
void TfrInmueble::TBXButton5Click()
{
    Comando([this] { BorrarDeLista(Mensajes); });
}

void TfrInmueble::btGastoBorrarClick()
{
    Comando([this] { BorrarDeLista(Gastos); });
}

// ------------------------------------------------------------- commands

void TfrInmueble::aGrabarExecute()
{
    if (EsperandoTraduccion())
        return;
    // ComprobarGaleria runs first so a gallery-only change is part of the modified state the save
    // looks at.
    Comando([this] {
        ComprobarGaleria();
        Control->Grabar();
    });
}

void TfrInmueble::aIrAnteriorExecute()
{
    if (EsperandoTraduccion())
        return;
    Comando([this] {
        // A new, unsaved record cannot be left by navigation; the user must save it first.
        if (!Guardado(QStringLiteral("grábelo antes de pasar a otro inmueble.")))
            return;
        ComprobarGaleria();
        Control->Anterior();
    });
}

void TfrInmueble::aIrSiguienteExecute()
{
    if (EsperandoTraduccion())
        return;
    Comando([this] {
        if (!Guardado(QStringLiteral("grábelo antes de pasar a otro inmueble.")))
            return;
        ComprobarGaleria();
        Control->Siguiente();
    });
}

void TfrInmueble::aBorrarExecute()
{
    if (EsperandoTraduccion())
        return;
    Comando([this] {
        if (!Guardado(QStringLiteral("no hay nada que borrar.")))
            return;
        Control->Borrar();
    });
}

void TfrInmueble::TBXButton1Click()
{
    if (EsperandoTraduccion())
        return;
    // accept() closes the dialog only when Control->Grabar() reports success.
    Comando([this] {
        ComprobarGaleria();
        // A failed save has been shown; the form stays open with the edits.
        if (Control->Grabar())
            accept();
    });
}

void TfrInmueble::btcancelarClick()
{
    if (EsperandoTraduccion())
        return;
    Comando([this] {
        ComprobarGaleria();
        // Unchanged closes; changed and never stored drops the new record and closes; changed and
        // stored reloads the stored row and stays open.
        if (!Control->Modificado()) {
            reject();
        } else if (CodigoActual < 0) {
            // Nothing stored to go back to: the new property is dropped.
            Control->SetModificado(false);
            reject();
        } else {
            Control->Cargar();
        }
    });
}

// Opens the calculator with the sale price shown on the General page.
void TfrInmueble::TBXLink1Click()
{
    Comando([this] { MostrarCalculadora(General->PrecioVenta()); });
}

void TfrInmueble::TBXButton3Click()
{
    if (EsperandoTraduccion())
        return;
    Comando([this] {
        {
            // The copy runs under FCargando so the editors it fills do not each mark an edit.
            QScopedValueRollback<bool> cargando(FCargando, true);
            Privado->CopiarDatos(General->Provincia(), General->Pueblo(), General->Direccion(), General->CodigoPostal());
        }
        // Values the user must save.
        Marcar();
    });
}

// accept() and reject() both end here, so every way of closing asks the controller first.
void TfrInmueble::done(int r)
{
    // The form must outlive the web request it waits for.
    if (FTraduciendo)
        return;
    // Set inside the command; if the command does not reach PreguntarGrabar, it stays false and
    // the form stays open.
    bool cerrar = false;
    Comando([&] {
        ComprobarGaleria();
        cerrar = Control->PreguntarGrabar();
    });
    if (cerrar)
        TfrRegistro::done(r);
}

// ------------------------------------------------------------ valuation

double TfrInmueble::PrecioMedioM2(const QString &condiciones, const QVariantList &valores)
{
    // Averages over the other records: sums of price and surface, not an average of per-record
    // prices.
    TQuery q;
    q.DatabaseName = tbInmueble->DatabaseName;
    // The extra conditions are appended after the current-record filter, so their placeholders
    // follow the first "?".
    q.SQL = QStringLiteral("select sum(precioventa) as sumprecio,sum(sup) as sumsup from fminm "
                           "where precioventa>0 and cod<>?")
            + condiciones;
    // Parameter order matches: CodigoActual for "cod<>?" and then the caller's values in condition
    // order.
    q.setParams(QVariantList{CodigoActual} + valores);
    q.Open();
    const double precio = q.FieldByName(QStringLiteral("sumprecio"))->AsFloat();
    const double superficie = q.FieldByName(QStringLiteral("sumsup"))->AsFloat();
    // E.g. records at 100000 for 50 m² and 300000 for 100 m² give 400000/150 = 2666.67; when the
    // summed surface is not positive the result is 0.
    return superficie > 0 ? precio / superficie : 0.0;
}

double TfrInmueble::ElegirPrecioM2(double tipoPueblo, double tipoProvincia, double provincia, double tipo)
{
    // The most specific positive average wins. E.g. (0, 1800, 1500, 1200) returns 1800.
    for (const double tasa : {tipoPueblo, tipoProvincia, provincia})
        if (tasa > 0)
            return tasa;
    // The type-wide average is the last resort and is returned even when it is 0.
    return tipo;
}

void TfrInmueble::Valorar()
{
    TValoracion v;
    v.superficie = General->Superficie();
    v.precio = General->PrecioVenta();
    v.provincia = General->TextoProvincia();
    v.pueblo = General->TextoPueblo();
    v.tipo = General->TextoTipo();
    const int provincia = General->ClaveProvincia();
    const int pueblo = General->ClavePueblo();
    const int tipo = General->CodigoTipo();
    // Four queries run on each valuation, from province only to province, town and type together.
    v.provinciaM2 = PrecioMedioM2(QStringLiteral(" and cod_prov=?"), {provincia});
    v.tipoM2 = PrecioMedioM2(QStringLiteral(" and tipo=?"), {tipo});
    v.tipoProvinciaM2 = PrecioMedioM2(QStringLiteral(" and cod_prov=? and tipo=?"), {provincia, tipo});
    // A town number means a town only within its province.
    v.tipoPuebloM2 =
        PrecioMedioM2(QStringLiteral(" and cod_prov=? and cod_pob=? and tipo=?"), {provincia, pueblo, tipo});
    // E.g. a town-and-type average of 0, a province-and-type average of 1800 and 90 m² give a
    // value of 162000.
    v.valor = ElegirPrecioM2(v.tipoPuebloM2, v.tipoProvinciaM2, v.provinciaM2, v.tipoM2) * v.superficie;
    Estadisticas->Mostrar(v);
}

void TfrInmueble::TabControlActiveTabChange()
{
    // Recomputed every time the statistics tab becomes current, so it reflects the editors as they
    // are, saved or not.
    if (TabControl->currentWidget() == Estadisticas)
        Comando([this] { Valorar(); });
}

// ------------------------------------------------------------ fees

void TfrInmueble::CON_HONO_PCTExit()
{
    // The fees are stored with the record: a change of them is an edit.
    if (Privado->CalcularHonorarios())
        Marcar();
}

void TfrInmueble::TBXButton4Click()
{
    if (EsperandoTraduccion())
        return;
    Comando([this] {
        // Fees are taken first so the final price includes any fee edit still queued.
        Privado->TomarHonorarios();
        General->PonerPrecioVenta(Privado->PrecioFinal());
        Marcar();
    });
}

// ------------------------------------------------------------ advert

bool TfrInmueble::GrabarYLocalizar()
{
    // Saves first so the row read afterwards holds what the editors show.
    if (!Control->Grabar())
        return false;   // the failure has been shown
    // On success the table is left open and positioned; both callers close it with a scope guard.
    tbInmueble->Open();
    if (!tbInmueble->FindKey({CodigoActual})) {
        tbInmueble->Close();
        ShowMessage(QStringLiteral("El inmueble nº %1 no existe.").arg(CodigoActual));
        return false;
    }
    // True only when the save succeeded and the row was found again.
    return true;
}

void TfrInmueble::TBXButton6Click()
{
    if (EsperandoTraduccion())
        return;
    Comando([this] {
        if (!GrabarYLocalizar())
            return;
        // The table opened by GrabarYLocalizar is closed on every exit from this command.
        const auto cerrar = qScopeGuard([this] { tbInmueble->Close(); });
        // The advert is built from the saved row, limited to the word count the advert page asks
        // for.
        Anuncio->PonerAnuncio(DescripcionInmueble(tbInmueble, Anuncio->MaxPalabras()));
        // The advert is stored with the record: it must be saved.
        Marcar();
    });
}

// The refusal is only logged; callers return quietly when it is true.
bool TfrInmueble::EsperandoTraduccion() const
{
    if (FTraduciendo)
        qCInfo(lcVz) << "command refused: a translation is waiting for the web";
    return FTraduciendo;
}

void TfrInmueble::BloquearComandos(bool bloquear)
{
    FTraduciendo = bloquear;
    Anuncio->Traduciendo(bloquear);
    // Disables every tool-bar action, including the shared cancel action.
    for (QAction *a : {aGrabar, aIrAnterior, aIrSiguiente, aBorrar, aCancelar})
        a->setEnabled(!bloquear);
    if (auto *a = findChild<QAction *>(QStringLiteral("fileimgBoton")))
        a->setEnabled(!bloquear);
    // Widgets are found by object name; a name with no matching widget is skipped.
    for (const char *nombre : {"Imprimir", "TBXButton1", "btcancelar", "TBXButton3", "TBXButton4", "TBXButton6",
                               "btNuevoMensaje", "btModificaMensaje", "TBXButton5", "btGastoNuevo",
                               "btGastoModificar", "btGastoBorrar"})
        if (auto *w = findChild<QWidget *>(QLatin1String(nombre)))
            w->setEnabled(!bloquear);
}

void TfrInmueble::btTRaducirClick()
{
    if (FTraduciendo)
        return;
    // QPointer turns null if the form is destroyed during the web request, so nothing below
    // touches a deleted form.
    QPointer<TfrInmueble> vivo(this);
    BloquearComandos(true);
    // Unblocks on every way out of this method, early returns included, but only when the form
    // still exists.
    const auto fin = qScopeGuard([vivo] {
        if (vivo)
            vivo->BloquearComandos(false);
    });
    Comando([&] {
        const QString destino = Anuncio->IdiomaDestino();
        const QStringList lineas = Anuncio->LineasAnuncio();
        // The lines belong to the record shown now, and to no other.
        const int cargas = FCargas;
        // Lines are translated one at a time; lines already added stay when a later one fails or
        // the record changes.
        for (int i = 0; i < lineas.size(); ++i) {
            const QString linea = lineas.at(i).trimmed();
            QString motivo;
            // An empty line is not sent; it adds an empty translation and does not count as a
            // failure.
            const QString traduccion =
                linea.isEmpty() ? QString() : TraducirTexto(*clienteweb, linea, destino, nullptr, &motivo);
            // Checked after each request, before any member is touched.
            if (!vivo)
                return;
            // Any load during the wait, even of the same code, counts as another record and ends
            // the translation.
            if (FCargas != cargas) {
                ShowMessage(QStringLiteral("La traducción del anuncio se ha descartado: el formulario ya muestra "
                                           "otro inmueble."));
                return;
            }
            // E.g. a failure on the third line shows "línea 3" with the reason from TraducirTexto
            // and stops.
            if (!linea.isEmpty() && traduccion.isEmpty()) {
                ShowMessage(QStringLiteral("No se ha podido traducir la línea %1 del anuncio: %2.")
                                .arg(QString::number(i + 1), motivo));
                return;
            }
            // Every added line marks the record, because the translation is part of what must be
            // saved.
            Anuncio->AnadirTraduccion(traduccion);
            Marcar();
        }
    });
}

// ------------------------------------------------------------ printing

std::function<bool(QWidget *, QPrinter &)> TfrInmueble::DialogoImpresora = [](QWidget *parent, QPrinter &impresora) {
    // True only when the user accepts the print dialog; ImprimirConPlantilla stops on false.
    QPrintDialog dialogo(&impresora, parent);
    return dialogo.exec() == QDialog::Accepted;
};

void TfrInmueble::listadosClick(const QString &titulo)
{
    if (EsperandoTraduccion())
        return;
    Comando([&] {
        // The title must match exactly, including case; the first matching template is printed,
        // and an unmatched title does nothing.
        for (const EntradaPlantilla &e : kqxmlprinter->Plantillas())
            if (e.titulo == titulo) {
                ImprimirConPlantilla(e.fichero);
                return;
            }
    });
}

void TfrInmueble::ImprimirConPlantilla(const QString &fichero)
{
    // Printing always saves first; a failed save or missing row prints nothing.
    if (!GrabarYLocalizar())
        return;
    // The guard closes the table and drops the print pictures on every exit, including a cancelled
    // print dialog.
    const auto cerrar = qScopeGuard([this] {
        tbInmueble->Close();
        FFotosImpresion.clear();
    });
    // kqxmlprinterCampoData serves "#foto[n]" fields from this list, so it holds only the current
    // record's pictures.
    FFotosImpresion = FAlmacen.Leer(CodigoActual);
    QPrinter impresora;
    // DialogoImpresora is a replaceable static function; its result alone decides whether printing
    // goes on.
    if (!DialogoImpresora(this, impresora))
        return;
    kqxmlprinter->ImprimirPlantilla(fichero, QStringLiteral("Escaparate de ") + QString::number(CodigoActual),
                                    impresora);
}

namespace {
// A field as the agency reads it on its forms and grids: numbers with a
// decimal comma (two decimals unless whole), dates as dd/MM/yyyy, with the
// time when there is one.
QString TextoImpreso(const TField &f)
{
    // A null field prints as an empty string, whatever its type.
    if (f.IsNull())
        return QString();
    switch (f.DataType()) {
    case TFieldType::ftFloat: {
        const double d = f.AsFloat();
        // E.g. 1250.0 prints with no decimals and 1250.5 with two.
        return FormatoNumero(d, d == std::floor(d) ? 0 : 2);
    }
    case TFieldType::ftDateTime: {
        const QDateTime dt = f.AsDateTime();
        if (!dt.isValid())
            return f.AsString();
        // A time of exactly midnight counts as "no time": only the date is printed.
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return f.AsString();
    }
}

// n of "#foto[n]": 0 when there is no whole number between the brackets.
int NumeroFoto(const QString &campo)
{
    // Only the first "[" and the first "]" are used.
    const int abre = campo.indexOf(u'[');
    const int cierra = campo.indexOf(u']');
    // E.g. "#foto" (no brackets) or "#foto]x[" (closing bracket first) both give 0.
    if (abre < 0 || cierra < abre)
        return 0;
    bool ok = false;
    // Spaces inside the brackets are ignored: "#foto[ 3 ]" gives 3; "#foto[x]" fails toInt and
    // gives 0.
    const int n = campo.mid(abre + 1, cierra - abre - 1).trimmed().toInt(&ok);
    // A negative number such as "#foto[-1]" is returned as is; the caller's range check rejects
    // it.
    return ok ? n : 0;
}
} // namespace

// Each template field first gets the row's column of that name, then the named special fields
// override it.
void TfrInmueble::kqxmlprinterCampoData(Tkqxmlprinter *, const QString &campo, QString &data)
{
    // Only the columns the form itself shows (remarks and reports excluded).
    const TField *f = tbInmueble->Active() ? tbInmueble->FindField(campo) : nullptr;
    // Columns whose names start with OBS_ or INF_ are treated as unknown, whatever the case of the
    // prefix.
    if (f && (f->FieldName().startsWith(QLatin1String("OBS_"), Qt::CaseInsensitive)
              || f->FieldName().startsWith(QLatin1String("INF_"), Qt::CaseInsensitive)))
        f = nullptr;
    // An unknown or excluded field prints as its own name between exclamation marks, e.g.
    // "!OBS_1!".
    data = f ? TextoImpreso(*f) : u'!' + campo + u'!';
    // With no open row the special fields are not computed, so they also print as "!name!".
    if (!tbInmueble->Active())
        return;
    auto entero = [this](const char *c) { return tbInmueble->FieldByName(QLatin1String(c))->AsInteger(); };
    auto real = [this](const char *c) { return tbInmueble->FieldByName(QLatin1String(c))->AsFloat(); };
    // Operation codes 0 and 2 price with PRECIOVENTA; any other code uses PRECIOALQUILER.
    const int op = entero("OP");
    const double precio = real(op == 2 || op == 0 ? "PRECIOVENTA" : "PRECIOALQUILER");
    if (campo == QLatin1String("provincia"))
        data = dmprovincias ? dmprovincias->NombreProvincia(entero("COD_PROV")) : QString();
    else if (campo == QLatin1String("poblacion"))
        data = dmprovincias ? dmprovincias->NombrePueblo(entero("COD_PROV"), entero("COD_POB")) : QString();
    else if (campo == QLatin1String("precio"))
        data = FormatoNumero(precio, 2) + QStringLiteral(" €");
    else if (campo == QLatin1String("precio_ptas"))
        data = FormatoNumero(precio * PesetasPorEuro, 0) + QStringLiteral(" ptas");
    else if (campo == QLatin1String("tipo"))
        data = NombreTipo(entero("TIPO"));
    else if (campo == QLatin1String("op"))
        data = NombreOperacion(op);
    else if (campo.startsWith(QLatin1String("#foto"))) {
        // Only this property's pictures; none past its last one.
        const int n = NumeroFoto(campo);
        // Cleared first, so an index outside the list prints nothing rather than "!#foto[n]!".
        data.clear();
        // Indexes start at 0: "#foto[0]" is the first picture; with three pictures "#foto[3]"
        // prints nothing.
        if (n >= 0 && n < FFotosImpresion.size()) {
            const TFoto &foto = FFotosImpresion.at(n);
            // The full-size file is used only when its path is set and names an existing file;
            // otherwise the displayed picture's path is printed.
            data = !foto.completa.isEmpty() && QFileInfo(foto.completa).isFile() ? foto.completa : foto.mostrado;
        }
    }
}
