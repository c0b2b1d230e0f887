#include "frinm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "RxKqLookupEdit.h"
#include "dmgen.h"
#include "frgst.h"
#include "frinmtab.h"
#include "frmsgi.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqcomando.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqxmlprinter.h"
#include "rxedit.h"
#include "umsg.h"
#include "upath.h"
#include "utoolsv.h"
#include "vzlog.h"

TfrInmueble::TfrInmueble(QWidget *parent)
    : TfrRegistro(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint),
      Control(new TkqCtrlTable(this)),
      tbInmueble(new TTable(QStringLiteral("fminm"), this)),
      tbBorrar(new TTable(QStringLiteral("FDDEL"), this)),
      consulta(new TQuery(this)),
      kqxmlprinter(new Tkqxmlprinter(this)),
      FValoresNuevos(new TRegistroMemoria(this)),
      FAlmacen(dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta"))
{
    setObjectName(QStringLiteral("frInmueble"));
    setWindowTitle(QStringLiteral("Inmueble nº"));
    Control->setObjectName(QStringLiteral("Control"));
    tbInmueble->setObjectName(QStringLiteral("tbInmueble"));
    tbBorrar->setObjectName(QStringLiteral("tbBorrar"));
    consulta->setObjectName(QStringLiteral("consulta"));
    consulta->SQL = QStringLiteral("select max(cod)+1 as nextrecord from fminm");
    kqxmlprinter->setObjectName(QStringLiteral("kqxmlprinter"));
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
    listados = new QMenu(QStringLiteral("Imprimir"), this);
    listados->setObjectName(QStringLiteral("listados"));
    auto *imprimir = new QToolButton(barra);
    imprimir->setObjectName(QStringLiteral("Imprimir"));
    imprimir->setText(QStringLiteral("Imprimir"));
    imprimir->setMenu(listados);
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
        pagina->setObjectName(QStringLiteral("tab") + QString::fromLatin1(titulo).remove(u' '));
        TabControl->addTab(pagina, QString::fromLatin1(titulo));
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
    principal->setMenuBar(barra);
    principal->addWidget(TabControl, 1);
    principal->addLayout(botones);
    principal->setSizeConstraint(QLayout::SetFixedSize);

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
    connect(aCancelar, &QAction::triggered, this, [this] { btcancelarClick(); });
    connect(TBXButton1, &QPushButton::clicked, this, [this] { TBXButton1Click(); });
    connect(btcancelar, &QPushButton::clicked, this, [this] { btcancelarClick(); });
    connect(General, &TpagGeneral::calcularCuota, this, [this] { TBXLink1Click(); });
    connect(Privado, &TpagPrivado::copiarDatos, this, [this] { TBXButton3Click(); });
    connect(Fotos->findChild<QAction *>(QStringLiteral("fileimgBoton")), &QAction::triggered, this,
            [this] { Comando([this] { Fotos->ElegirFicheros(); }); });
    connect(Fotos, &TpagFotos::cambiada, this, &TfrInmueble::ComprobarGaleria);
    connect(Mensajes, &TpagLista::nuevo, this, [this] { btNuevoMensajeClick(); });
    connect(Mensajes, &TpagLista::modificar, this, [this] { btModificaMensajeClick(); });
    connect(Mensajes, &TpagLista::borrar, this, [this] { TBXButton5Click(); });
    connect(Gastos, &TpagLista::nuevo, this, [this] { btGastoNuevoClick(); });
    connect(Gastos, &TpagLista::modificar, this, [this] { btGastoModificarClick(); });
    connect(Gastos, &TpagLista::borrar, this, [this] { btGastoBorrarClick(); });
    auto *ayuda = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(ayuda, &QShortcut::activated, this, &TfrInmueble::onAyuda);

    ConectarCambios();
    // The form previews every key press.
    qApp->installEventFilter(this);

    FormCreate();
    TomarValoresNuevos();
}

TfrInmueble::~TfrInmueble()
{
    FCargando = true;
    qApp->removeEventFilter(this);
    FTransaccion.reset();
    FAlmacen.Descartar();
}

void TfrInmueble::FormCreate()
{
    TfrRegistro::FormCreate();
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
    TfrRegistro::showEvent(event);
    if (QScreen *pantalla = screen())
        move(x(), pantalla->availableGeometry().top());
}

void TfrInmueble::Comando(const std::function<void()> &orden)
{
    EjecutarComando(orden, lcVz());
}

void TfrInmueble::LlenarListados()
{
    listados->clear();
    QStringList ultimos;
    try {
        kqxmlprinter->CargarPlantillas(DirectorioPrograma());
        // Most recently added first, at most four, no title twice.
        for (const EntradaPlantilla &e : kqxmlprinter->Plantillas()) {
            for (int i = 0; i < ultimos.size(); ++i)
                if (ultimos.at(i).compare(e.titulo, Qt::CaseInsensitive) == 0) {
                    ultimos.removeAt(i);
                    break;
                }
            ultimos.prepend(e.titulo);
            if (ultimos.size() > 4)
                ultimos.removeLast();
        }
    } catch (const std::exception &e) {
        // The form opens without a print menu rather than not at all.
        qCWarning(lcVz) << "templates not listed:" << e.what();
        ultimos.clear();
    }
    for (int i = 0; i < ultimos.size(); ++i)
        listados->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(ultimos.at(i)));
}

// ---------------------------------------------------- new-record values

void TfrInmueble::TomarValoresNuevos()
{
    // The editors as a new form shows them, so a form left with no row to
    // show never keeps another (deleted) property's values.
    try {
        tbInmueble->Open();
        FValoresNuevos->Definir(*tbInmueble);
        tbInmueble->Close();
        GrabarControles(this, FValoresNuevos);
    } catch (const std::exception &e) {
        tbInmueble->Close();
        qCWarning(lcVz) << "new-record values not taken:" << e.what();
    }
}

void TfrInmueble::PonerValoresNuevos()
{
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
    for (QDateTimeEdit *d : findChildren<QDateTimeEdit *>())
        connect(d, &QDateTimeEdit::dateTimeChanged, this, &TfrInmueble::Marcar);
    // Number edits reformat themselves on focus changes: only edits count.
    for (TRxCalcEdit *e : findChildren<TRxCalcEdit *>())
        connect(e, &QLineEdit::textEdited, this, &TfrInmueble::Marcar);
    for (TkqEditCustom *e : findChildren<TkqEditCustom *>())
        connect(e, &QLineEdit::textEdited, this, &TfrInmueble::Marcar);
    for (QPlainTextEdit *m : findChildren<QPlainTextEdit *>())
        connect(m, &QPlainTextEdit::textChanged, this, &TfrInmueble::Marcar);
    for (TRxSpinEdit *s : findChildren<TRxSpinEdit *>())
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrInmueble::Marcar);
}

void TfrInmueble::Marcar()
{
    if (!FCargando)
        Control->SetModificado(true);
}

// Pictures added, removed, rotated or described differently are edits too.
void TfrInmueble::ComprobarGaleria()
{
    if (!FCargando && Fotos->Cambiada())
        Marcar();
}

bool TfrInmueble::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType()) {
        auto *w = static_cast<QWidget *>(objeto);
        if (w == this || isAncestorOf(w)) {
            auto *k = static_cast<QKeyEvent *>(evento);
            const bool intro = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            auto *descrip = findChild<QPlainTextEdit *>(QStringLiteral("DESCRIP"));
            if (intro && descrip && (w == descrip || descrip->isAncestorOf(w)))
                return true;   // the remarks stay on one paragraph
            const QString t = k->text();
            const bool escribe = (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127) || intro
                                 || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
            if (escribe && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                Marcar();
        }
    }
    return TfrRegistro::eventFilter(objeto, evento);
}

// ------------------------------------------------------ controller events

void TfrInmueble::ControlAbreDatos()
{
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
    ok = CodigoActual >= 0 && tbInmueble->FindKey({CodigoActual});
    FFilaValida = ok;
}

void TfrInmueble::ControlCargarDatos()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    if (!FFilaValida) {
        // No row to show: never another property's, nor the one just
        // deleted, so the form holds a blank new one.
        const int perdido = CodigoActual;
        const bool avisar = perdido >= 0 && !FBorrado;
        ControlDatosDefault();
        if (avisar) {
            SetEncontrado(false);
            ShowMessage(QStringLiteral("El inmueble nº %1 no existe.").arg(perdido));
        }
        return;
    }
    SetEncontrado(true);
    CargarControles(this, tbInmueble);
    CodigoActual = tbInmueble->FieldByName(QStringLiteral("COD"))->AsInteger();
    setWindowTitle(QStringLiteral("Inmueble nº ") + QString::number(CodigoActual));
    AbrirListas();
    MostrarFotos();
}

void TfrInmueble::ControlDatosDefault()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    PonerValoresNuevos();
    General->PonerLugar(ProvinciaAgencia(), PuebloAgencia());
    setWindowTitle(QStringLiteral("Nuevo registro"));
    CodigoActual = -1;
    AbrirListas();
    Fotos->Mostrar({});
}

void TfrInmueble::ControlModoNuevoRecord()
{
    FTransaccion = std::make_unique<TTransaction>(tbInmueble->DatabaseName);
    FConfirmado = false;
    FCodigoPrevio = CodigoActual;
    General->Desexportar();
    tbInmueble->Append();
    FCodigoNuevo = true;
    CodigoActual = SiguienteCodigo();
    tbInmueble->FieldByName(QStringLiteral("COD"))->SetAsInteger(CodigoActual);
}

void TfrInmueble::ControlModoEditarRecord()
{
    FTransaccion = std::make_unique<TTransaction>(tbInmueble->DatabaseName);
    FConfirmado = false;
    FCodigoNuevo = false;
    tbInmueble->Edit();
}

void TfrInmueble::ControlGrabarDatos()
{
    setWindowTitle(QStringLiteral("Inmueble nº ") + QString::number(CodigoActual));
    GrabarControles(this, tbInmueble);
    tbInmueble->FieldByName(QStringLiteral("F_RENUEVA"))->SetAsDateTime(QDateTime::currentDateTime());
    tbInmueble->FieldByName(QStringLiteral("FOTO"))->SetAsInteger(Fotos->Numero() > 0 ? 1 : 0);
    FAlmacen.Preparar(CodigoActual, Fotos->Fotos());
}

void TfrInmueble::ControlPost()
{
    tbInmueble->Post();
    if (FTransaccion) {
        FTransaccion->commit();
        FTransaccion.reset();
    }
    FConfirmado = true;
    FAlmacen.Confirmar();
    // The panels must show the files now stored for their positions.
    MostrarFotos();
}

void TfrInmueble::ControlCancel()
{
    tbInmueble->Cancel();
    FTransaccion.reset();   // rolls back
    FAlmacen.Descartar();
    if (FCodigoNuevo && !FConfirmado)
        CodigoActual = FCodigoPrevio;
    FCodigoNuevo = false;
    setWindowTitle(QStringLiteral("Modificado...") + QString::number(CodigoActual));
}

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

void TfrInmueble::ControlDelete()
{
    const int codigo = tbInmueble->FieldByName(QStringLiteral("COD"))->AsInteger();
    TTransaction transaccion(tbInmueble->DatabaseName);
    FAlmacen.PrepararBorrado(codigo);
    tbBorrar->Open();
    const auto cerrar = qScopeGuard([this] { tbBorrar->Close(); });
    if (!tbBorrar->FindKey({codigo})) {
        tbBorrar->Append();
        tbBorrar->FieldByName(QStringLiteral("COD"))->SetAsInteger(codigo);
        tbBorrar->Post();
    }
    tbInmueble->Delete();
    transaccion.commit();
    FBorrado = true;
    FFilaValida = !tbInmueble->IsEmpty();
    FAlmacen.Confirmar();
}

// ------------------------------------------------------------- the code

int TfrInmueble::SiguienteCodigo()
{
    consulta->Close();
    consulta->Open();
    int codigo = consulta->FieldByName(QStringLiteral("nextrecord"))->AsInteger();
    consulta->Close();
    tbBorrar->Open();
    const auto cerrar = qScopeGuard([this] { tbBorrar->Close(); });
    while (tbBorrar->FindKey({codigo}))
        ++codigo;
    return codigo;
}

// ------------------------------------------------------------- pictures

void TfrInmueble::MostrarFotos()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    Fotos->Mostrar(FAlmacen.Leer(CodigoActual));
}

// ------------------------------------------------- messages and expenses

void TfrInmueble::AbrirListas()
{
    Mensajes->Abrir(CodigoActual);
    Gastos->Abrir(CodigoActual);
}

bool TfrInmueble::Guardado(const QString &accion)
{
    if (CodigoActual >= 0)
        return true;
    ShowMessage(QStringLiteral("Este inmueble todavía no se ha grabado: ") + accion);
    return false;
}

void TfrInmueble::Subregistro(const std::function<std::unique_ptr<TfrSubregistro>()> &crear, TpagLista *lista,
                              bool modificar, const QString &aviso)
{
    Comando([&] {
        if (!Guardado(aviso))
            return;
        const std::unique_ptr<TfrSubregistro> f = crear();
        f->cod = CodigoActual;
        if (modificar && !lista->Seleccion(&f->cod, &f->orden))
            return;
        if (AbrirRegistro(*f, !modificar) == QDialog::Accepted) {
            lista->Abrir(CodigoActual);
            Marcar();
        }
    });
}

void TfrInmueble::BorrarDeLista(TpagLista *lista)
{
    if (!Guardado(QStringLiteral("no tiene nada que borrar.")))
        return;
    int cod = 0, orden = 0;
    if (!lista->Seleccion(&cod, &orden) || !dmgeneral)
        return;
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
    Comando([this] {
        ComprobarGaleria();
        Control->Grabar();
    });
}

void TfrInmueble::aIrAnteriorExecute()
{
    Comando([this] {
        if (!Guardado(QStringLiteral("grábelo antes de pasar a otro inmueble.")))
            return;
        ComprobarGaleria();
        Control->Anterior();
    });
}

void TfrInmueble::aIrSiguienteExecute()
{
    Comando([this] {
        if (!Guardado(QStringLiteral("grábelo antes de pasar a otro inmueble.")))
            return;
        ComprobarGaleria();
        Control->Siguiente();
    });
}

void TfrInmueble::aBorrarExecute()
{
    Comando([this] {
        if (!Guardado(QStringLiteral("no hay nada que borrar.")))
            return;
        Control->Borrar();
    });
}

void TfrInmueble::TBXButton1Click()
{
    Comando([this] {
        ComprobarGaleria();
        // A failed save has been shown; the form stays open with the edits.
        if (Control->Grabar())
            accept();
    });
}

void TfrInmueble::btcancelarClick()
{
    Comando([this] {
        ComprobarGaleria();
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

void TfrInmueble::TBXLink1Click()
{
    ShowMessage(QStringLiteral("La calculadora de hipotecas no está disponible todavía."));
}

void TfrInmueble::TBXButton3Click()
{
    Comando([this] {
        {
            QScopedValueRollback<bool> cargando(FCargando, true);
            Privado->CopiarDatos(General->Provincia(), General->Pueblo(), General->Direccion(), General->CodigoPostal());
        }
        // Values the user must save.
        Marcar();
    });
}

void TfrInmueble::done(int r)
{
    bool cerrar = false;
    Comando([&] {
        ComprobarGaleria();
        cerrar = Control->PreguntarGrabar();
    });
    if (cerrar)
        TfrRegistro::done(r);
}
