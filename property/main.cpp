#include "main.h"

#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqidm.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "RxKqLookupEdit.h"
#include "udialog.h"
#include "ukqver.h"
#include "umsg.h"
#include "upath.h"
#include "utinm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

Tfrmain *frmain = nullptr;

const QStringList TablaPrecios = {
    QStringLiteral("1000"),   QStringLiteral("5000"),   QStringLiteral("10000"),  QStringLiteral("15000"),
    QStringLiteral("20000"),  QStringLiteral("25000"),  QStringLiteral("30000"),  QStringLiteral("40000"),
    QStringLiteral("60000"),  QStringLiteral("80000"),  QStringLiteral("100000"), QStringLiteral("150000"),
    QStringLiteral("200000"), QStringLiteral("300000"), QStringLiteral("400000"), QStringLiteral("500000"),
    QStringLiteral("1000000")};

namespace {
QString texto(const std::exception &e) { return QString::fromStdString(e.what()); }

// Key of a picker or code as a bound value: a number when it reads as one.
QVariant valorClave(const QString &s)
{
    bool ok = false;
    const qlonglong n = s.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(s);
}

QPixmap iconoFoto()
{
    QPixmap p(26, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(40, 40, 40));
    g.setBrush(QColor(90, 110, 140));
    g.drawRoundedRect(QRectF(3.5, 3.5, 19, 11), 2, 2);
    g.drawRect(QRectF(7.5, 1.5, 5, 2));
    g.setBrush(QColor(200, 220, 255));
    g.drawEllipse(QRectF(9.5, 5.5, 7, 7));
    return p;
}

// Lower-cases only A to Z: accented capitals stay as they are.
QString minusculasAscii(QString s)
{
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}
} // namespace

// ---------------------------------------------------------------- model

TkqModeloConsulta::TkqModeloConsulta(TQuery *consulta, QObject *parent) : QAbstractTableModel(parent), FConsulta(consulta)
{
}

void TkqModeloConsulta::Reiniciar()
{
    beginResetModel();
    FCampos = FConsulta->Active() ? FConsulta->FieldNames() : QStringList();
    FFilas = FConsulta->Active() ? FConsulta->RecordCount() : 0;
    endResetModel();
}

int TkqModeloConsulta::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FFilas; }
int TkqModeloConsulta::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FCampos.size()); }

QVariant TkqModeloConsulta::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return FConsulta->ValueAt(index.row(), index.column());
}

QVariant TkqModeloConsulta::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FCampos.size())
        return FCampos[section];
    return QAbstractTableModel::headerData(section, o, role);
}

// ---------------------------------------------------------------- loading window

Tfresperando::Tfresperando(QWidget *parent) : TfrRep_degradado(parent)
{
    setObjectName(QStringLiteral("fresperando"));
    setFixedSize(240, 61);
    auto *l = new QLabel(QStringLiteral("Cargando datos... espere por favor."), this);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(13);
    l->setFont(f);
    l->setWordWrap(true);
    barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setRange(0, 5);
    barra->setTextVisible(false);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(l);
    lay->addWidget(barra);
    timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &Tfresperando::Avanzar);
    timer->start();
    FormCreate();
}

void Tfresperando::Avanzar()
{
    if (barra->value() == barra->maximum())
        FBajando = true;
    else if (barra->value() == barra->minimum())
        FBajando = false;
    barra->setValue(barra->value() + (FBajando ? -1 : 1));
}

// ---------------------------------------------------------------- search dialog

TfrBusquedaavanzada::TfrBusquedaavanzada(QWidget *parent) : TfrRep_degradado(parent)
{
    setObjectName(QStringLiteral("frBusquedaavanzada"));
    setWindowTitle(QStringLiteral("Busqueda avanzada"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->addWidget(new QLabel(QStringLiteral("Palabras de búsqueda"), this));
    edBuscar = new TkqEditCustom(this);
    edBuscar->setObjectName(QStringLiteral("edBuscar"));
    edBuscar->SetOptions(TkqEditOptions(eoAutoMayuscula) | eoRecordatorio);
    lay->addWidget(edBuscar);
    auto *info = new tkqlabelInfo(
        QStringLiteral("Utilice palabras separadas por espacios. El sistema le colocara en la primera coincidencia puede "
                       "pulsar F3 para repetir las búsquedas."),
        this);
    info->setWordWrap(true);
    lay->addWidget(info);
    auto *botones = new QHBoxLayout;
    auto *web = new TkqwwwLabel(QStringLiteral("Buscar en Internet"), this);
    web->SetLink(PortalWeb());
    botones->addWidget(web);
    botones->addStretch();
    auto *btok = new QPushButton(QStringLiteral("Buscar ahora"), this);
    btok->setObjectName(QStringLiteral("btok"));
    btok->setDefault(true);
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("btcerrar"));
    botones->addWidget(btok);
    botones->addWidget(cerrar);
    lay->addLayout(botones);
    connect(btok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 170);
    FormCreate();
    edBuscar->setFocus();
}

// ---------------------------------------------------------------- main window

Tfrmain::Tfrmain(QWidget *parent) : QMainWindow(parent)
{
    frmain = this;
    setObjectName(QStringLiteral("frmain"));
    setWindowTitle(QStringLiteral("Menú principal"));
    SetTag(this, 239);
    resize(700, 525);
    Image1 = iconoFoto();
    kqidioma = new tkqidioma(this);
    kqidioma->setObjectName(QStringLiteral("kqidioma"));

    consulta = new TQuery(this);
    consulta->setObjectName(QStringLiteral("consulta"));
    consulta->SQL = QStringLiteral("select * from fminm");
    modelo = new TkqModeloConsulta(consulta, this);

    AbridorInmueble = [this](int codigo) {
        auto espera = std::make_unique<Tfresperando>(this);
        espera->show();
        espera->repaint();
        TfrInmueble f(this);
        connect(&f, &TfrInmueble::onAyuda, this, [this] { FormHelp(); });
        if (codigo >= 0) {
            f.CodigoActual = codigo;
            f.Control->Cargar();
        } else {
            f.Control->Nuevo();
        }
        espera.reset();
        if (f.Encontrado())
            f.exec();
    };

    CrearAcciones();
    CrearRejilla();
    CrearFiltro();

    for (int i = 0; i < 3; ++i) {
        status[i] = new QLabel(this);
        status[i]->setObjectName(QStringLiteral("status%1").arg(i));
        statusBar()->addWidget(status[i]);
    }
    statusBar()->setObjectName(QStringLiteral("status"));
    status[0]->setMinimumWidth(140);
    status[1]->setMinimumWidth(100);
    status[2]->setMinimumWidth(200);
    QFont subrayado = status[0]->font();
    subrayado.setUnderline(true);
    status[0]->setFont(subrayado);
    status[0]->setStyleSheet(QStringLiteral("color: #0000ee"));

    FormCreate();
}

Tfrmain::~Tfrmain()
{
    if (frmain == this)
        frmain = nullptr;
}

void Tfrmain::Comando(const std::function<void()> &f)
{
    // No error may leave a command: it is shown as the default error box would.
    try {
        f();
    } catch (const std::exception &e) {
        ShowMessage(texto(e));
    }
}

void Tfrmain::CrearAcciones()
{
    auto accion = [this](const char *nombre, const QString &caption, const QString &hint, int tag) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setStatusTip(hint);
        a->setToolTip(hint);
        if (tag)
            SetTag(a, tag);
        return a;
    };
    aInm_Nuevo = accion("aInm_Nuevo", QStringLiteral("Nuevo inmueble"), QStringLiteral("Introducir un nuevo inmueble"), 240);
    aInm_Modificar = accion("aInm_Modificar", QStringLiteral("Modificar inmueble"), QStringLiteral("Modificar un inmueble"), 241);
    aSalir = accion("aSalir", QStringLiteral("Salir"), QStringLiteral("Cerrar la aplicacion"), 189);
    aBuscarInmueble = accion("aBuscarInmueble", QStringLiteral("Búsqueda avanzada"), QStringLiteral("Estado de filtro"), 0);
    aBusqueda = accion("aBusqueda", QStringLiteral("Repetir búsqueda"), QString(), 0);
    aBusqueda->setShortcut(QKeySequence(Qt::Key_F3));
    aBusqueda->setShortcutContext(Qt::ApplicationShortcut);
    aBusqueda->setEnabled(false);
    aActualizaDatos = accion("aActualizaDatos", QStringLiteral("Actulizar datos"), QStringLiteral("Actualizar datos de la regilla"), 252);
    aAyuda = accion("aAyuda", QStringLiteral("Ayuda en linea"), QStringLiteral("Ayuda online de la aplicación"), 263);
    aAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    AvisoDia = accion("AvisoDia", QStringLiteral("Aviso del dia..."), QStringLiteral("Aviso del día"), 265);

    connect(aInm_Nuevo, &QAction::triggered, this, [this] { Comando([this] { aInm_NuevoExecute(); }); });
    connect(aInm_Modificar, &QAction::triggered, this, [this] { Comando([this] { aInm_ModificarExecute(); }); });
    connect(aSalir, &QAction::triggered, this, &QWidget::close);
    connect(aBuscarInmueble, &QAction::triggered, this, [this] { Comando([this] { aBuscarInmuebleExecute(); }); });
    connect(aBusqueda, &QAction::triggered, this, [this] { Comando([this] { aBusquedaExecute(); }); });
    connect(aActualizaDatos, &QAction::triggered, this, [this] { Comando([this] { RefrescarRejilla(); }); });
    connect(aAyuda, &QAction::triggered, this, [this] { FormHelp(); });

    auto *menu = menuBar();
    menu->setObjectName(QStringLiteral("menuPrincipal"));
    QMenu *archivo = menu->addMenu(QStringLiteral("Archivo"));
    archivo->setObjectName(QStringLiteral("mArchivo"));
    SetTag(archivo, 187);
    archivo->addAction(aInm_Nuevo);
    archivo->addSeparator();
    archivo->addAction(aInm_Modificar);
    archivo->addSeparator();
    archivo->addAction(aSalir);

    QMenu *ver = menu->addMenu(QStringLiteral("Ver"));
    ver->setObjectName(QStringLiteral("mVer"));
    SetTag(ver, 249);
    auto *verFiltro = ver->addAction(QStringLiteral("Filtro"));
    verFiltro->setObjectName(QStringLiteral("mVerFiltro"));
    SetTag(verFiltro, 251);
    verFiltro->setCheckable(true);
    verFiltro->setChecked(true);
    connect(verFiltro, &QAction::toggled, this, [this](bool on) { pnFiltro->setVisible(on); });
    ver->addSeparator();
    auto *actualizar = ver->addAction(QStringLiteral("Actualizar datos"));
    actualizar->setObjectName(QStringLiteral("mVerActualizar"));
    SetTag(actualizar, 252);
    connect(actualizar, &QAction::triggered, aActualizaDatos, &QAction::trigger);

    QMenu *herramientas = menu->addMenu(QStringLiteral("Herramientas"));
    herramientas->setObjectName(QStringLiteral("mHerramientas"));
    SetTag(herramientas, 253);
    herramientas->addAction(aBuscarInmueble);
    herramientas->addAction(aBusqueda);
    herramientas->addSeparator();

    QMenu *ayuda = menu->addMenu(QStringLiteral("Ayuda"));
    ayuda->setObjectName(QStringLiteral("mAyuda"));
    SetTag(ayuda, 262);
    ayuda->addAction(aAyuda);
    ayuda->addSeparator();
    ayuda->addAction(AvisoDia);

    pnPrincipal = addToolBar(QStringLiteral("Panel Principal"));
    pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
    pnPrincipal->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QList<QAction *> barra = {aInm_Nuevo, aInm_Modificar, aActualizaDatos, aBuscarInmueble, aAyuda, aSalir};
    for (int i = 0; i < barra.size(); ++i) {
        pnPrincipal->addAction(barra[i]);
        if (i + 1 < barra.size())
            pnPrincipal->addSeparator();
    }
}

void Tfrmain::CrearRejilla()
{
    gridmain = new TkqDBGRID(this);
    gridmain->setObjectName(QStringLiteral("gridmain"));
    gridmain->SetColor(0xFFEEEE);
    auto nombreProvincia = [](const QVariant &v, int) {
        return dmprovincias && !v.isNull() ? dmprovincias->NombreProvincia(v.toInt()) : QString();
    };
    auto nombrePueblo = [this](const QVariant &v, int fila) {
        if (!dmprovincias || v.isNull())
            return QString();
        return dmprovincias->NombrePueblo(gridmain->Valor(fila, QStringLiteral("COD_PROV")).toInt(), v.toInt());
    };
    auto precio = [](const QVariant &v, int) { return v.isNull() ? QString() : FormatoMoneda(v.toDouble()); };
    auto fecha = [](const QVariant &v, int) {
        const QDateTime d = TField::parseDateTime(v.toString());
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : v.toString();
    };
    auto numero = [](const QVariant &v, int) {
        if (v.isNull())
            return QString();
        const double d = v.toDouble();
        return d == qRound64(d) ? QString::number(qRound64(d)) : QString::number(d, 'f', 2).replace(u'.', u',');
    };
    QList<TkqGridField> campos;
    auto add = [&](const char *campo, const QString &titulo, int tag, int ancho, TAlignment al,
                   std::function<QString(const QVariant &, int)> f = {}) {
        TkqGridField c;
        c.FieldName = QString::fromLatin1(campo);
        c.DisplayLabel = titulo;
        c.Tag = tag;
        c.DisplayWidth = ancho;
        c.Alignment = al;
        c.OnGetText = std::move(f);
        campos << c;
    };
    add("COD", QStringLiteral("Cód."), 270, 5, taLeftJustify);
    add("FOTO", QStringLiteral("Foto"), 271, 1, taRightJustify);
    add("COD_PROV", QStringLiteral("Provincia"), 16, 30, taLeftJustify, nombreProvincia);
    add("COD_POB", QStringLiteral("Población"), 17, 50, taLeftJustify, nombrePueblo);
    add("FECHA", QStringLiteral("Fecha"), 113, 22, taLeftJustify, fecha);
    add("TIPO", QStringLiteral("Tipo"), 134, 12, taLeftJustify, [](const QVariant &v, int) { return NombreTipo(v.toInt()); });
    add("DIR", QStringLiteral("Dirección"), 272, 48, taLeftJustify);
    add("OP", QStringLiteral("Régimen"), 273, 12, taLeftJustify, [](const QVariant &v, int) { return NombreOperacion(v.toInt()); });
    add("PRECIOVENTA", QStringLiteral("P/Venta"), 274, 12, taRightJustify, precio);
    add("PRECIOALQUILER", QStringLiteral("P/Alquiler"), 275, 12, taRightJustify, precio);
    add("SUP", QStringLiteral("Sup."), 276, 12, taRightJustify, numero);
    add("G_NHAB", QStringLiteral("NºHab."), 277, 12, taRightJustify, numero);
    add("G_NBAN", QStringLiteral("NºBaños"), 278, 12, taRightJustify, numero);
    gridmain->SetFields(campos);
    gridmain->SetDataSource(modelo);
    gridmain->onSetOrder = [this](const TkqColumn &c, TkqModoOrden &m, bool &ok) { gridmainSetOrder(c, m, ok); };
    gridmain->onDataPaint = [this](TkqDBGRID *g, QPainter *p, const TkqColumn &c, int fila, const QRect &r, bool &pintado) {
        gridmainDataPaint(g, p, c, fila, r, pintado);
    };
    connect(gridmain, &QAbstractItemView::clicked, this, &Tfrmain::gridmainClick);
    connect(gridmain, &QAbstractItemView::doubleClicked, this, &Tfrmain::gridmainDblClick);
    setCentralWidget(gridmain);
}

void Tfrmain::CrearFiltro()
{
    pnFiltro = new QDockWidget(QStringLiteral("Filtro"), this);
    pnFiltro->setObjectName(QStringLiteral("pnFiltro"));
    pnFiltro->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    pnFiltro->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    auto *panel = new QWidget(pnFiltro);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(6, 2, 6, 4);
    auto etiqueta = [&](const QString &t, int tag, int col) {
        auto *l = new QLabel(t, panel);
        SetTag(l, tag);
        g->addWidget(l, 0, col);
    };
    edCOD_PROV = new TRxKqLookupEdit_FiltroProvincias(panel);
    edCOD_PROV->setObjectName(QStringLiteral("edCOD_PROV"));
    edCOD_POB = new TRxKqLookupEdit_FiltroPueblos(panel);
    edCOD_POB->setObjectName(QStringLiteral("edCOD_POB"));
    edCOD_PROV->SetComboEnlace(edCOD_POB);
    edOP = new TkqComboOPs(panel);
    edOP->setObjectName(QStringLiteral("edOP"));
    edTIPO = new TkqComboTipos(panel);
    edTIPO->setObjectName(QStringLiteral("edTIPO"));
    edPRECIO = new QComboBox(panel);
    edPRECIO->setObjectName(QStringLiteral("edPRECIO"));
    aFiltro = new QCheckBox(QStringLiteral("Activar filtro"), panel);
    aFiltro->setObjectName(QStringLiteral("aFiltro"));
    SetTag(aFiltro, 269);
    etiqueta(QStringLiteral("Provincia"), 16, 0);
    etiqueta(QStringLiteral("Población"), 17, 1);
    etiqueta(QStringLiteral("Regimen"), 68, 2);
    etiqueta(QStringLiteral("Tipo"), 134, 3);
    etiqueta(QStringLiteral("Precio <="), 279, 4);
    g->addWidget(edCOD_PROV, 1, 0);
    g->addWidget(edCOD_POB, 1, 1);
    g->addWidget(edOP, 1, 2);
    g->addWidget(edTIPO, 1, 3);
    g->addWidget(edPRECIO, 1, 4);
    g->addWidget(aFiltro, 1, 5);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(4, 1);
    pnFiltro->setWidget(panel);
    addDockWidget(Qt::TopDockWidgetArea, pnFiltro);
    connect(aFiltro, &QCheckBox::clicked, this, [this] { Comando([this] { RefrescarRejilla(); }); });
}

void Tfrmain::FormCreate()
{
    kqidioma->CargarIdioma(LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Idioma")));
    TraducirRejilla();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorAplicacion());
    setPalette(pal);
    status[0]->setText(SitioWeb());
    status[1]->setText(VersionAplicacion());
    if (LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Maximizar")) == QLatin1String("S"))
        setWindowState(windowState() | Qt::WindowMaximized);
    try {
        edCOD_PROV->SetValor(ProvinciaAgencia());
        edCOD_POB->SetValor(PuebloAgencia());
    } catch (const std::exception &e) {
        ShowMessage(texto(e));
    }
    CargarCombo(edPRECIO, TablaPrecios);
    gridmain->Loaded();
    Comando([this] { RefrescarRejilla(); });
    // Item hints stay off the status bar: its panels have fixed meanings.
    edOP->setCurrentIndex(0);
    edTIPO->setCurrentIndex(0);
    edPRECIO->setCurrentIndex(edPRECIO->count() - 1);
}

void Tfrmain::TraducirRejilla()
{
    for (const TkqGridField &f : gridmain->Fields())
        gridmain->SetDisplayLabel(f.FieldName, kqidioma->Traduccion(f.Tag, f.DisplayLabel));
}

void Tfrmain::CargarCombo(QComboBox *combo, const QStringList &valores)
{
    combo->clear();
    combo->addItems(valores);
}

QStringList Tfrmain::SentenciaRejilla(QVariantList *valores) const
{
    QStringList l{QStringLiteral("select * from fminm")};
    valores->clear();
    if (aFiltro->isChecked()) {
        const QString prov = edCOD_PROV->GetValor();
        if (prov.isEmpty()) {
            l << QStringLiteral("where cod_prov=0");
        } else {
            l << QStringLiteral("where cod_prov=?");
            *valores << valorClave(prov);
        }
        const QString pob = edCOD_POB->GetValor();
        if (!pob.isEmpty()) {
            l << QStringLiteral("and cod_pob=?");
            *valores << valorClave(pob);
        }
        if (edTIPO->GetCodigo() >= 0) {
            l << QStringLiteral("and tipo=?");
            *valores << edTIPO->GetCodigo();
        }
        if (edOP->GetCodigo() >= 0) {
            l << QStringLiteral("and op=?");
            *valores << edOP->GetCodigo();
        }
        const int i = edPRECIO->currentIndex();
        if (i >= 0 && i < TablaPrecios.size()) {
            l << QStringLiteral("and precioventa<=?");
            *valores << TablaPrecios[i].toDouble();
        }
    }
    // The sort column comes from the grid's own columns, never from text.
    if (!CampoOrden.isEmpty() && modelo->columnCount() > 0) {
        QString campo;
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (modelo->headerData(c, Qt::Horizontal).toString().compare(CampoOrden, Qt::CaseInsensitive) == 0)
                campo = modelo->headerData(c, Qt::Horizontal).toString();
        if (!campo.isEmpty() && ModoOrden == moAscendente)
            l << QStringLiteral("order by %1 asc").arg(campo);
        else if (!campo.isEmpty() && ModoOrden == moDescendente)
            l << QStringLiteral("order by %1 desc").arg(campo);
    }
    return l;
}

void Tfrmain::RefrescarRejilla()
{
    const int fila = gridmain->FilaActual();
    const QVariant marca = fila >= 0 ? gridmain->Valor(fila, QStringLiteral("COD")) : QVariant();
    QVariantList valores;
    const QStringList lineas = SentenciaRejilla(&valores);
    FUltimaSentencia = lineas;
    gridmain->setUpdatesEnabled(false);
    struct Reactivar {
        Tfrmain *w;
        ~Reactivar()
        {
            w->gridmain->setUpdatesEnabled(true);
            w->status[2]->setText(QStringLiteral("Número de registro: %1").arg(w->consulta->Active() ? w->consulta->RecordCount() : 0));
        }
    } reactivar{this};

    consulta->Close();
    modelo->Reiniciar();
    consulta->SQL = lineas.join(u'\n');
    consulta->clearParams();
    QString sql = consulta->SQL;
    // Positional values become named ones for the query object.
    for (int i = 0; i < valores.size(); ++i) {
        const QString nombre = QStringLiteral("v%1").arg(i);
        sql.replace(sql.indexOf(u'?'), 1, u':' + nombre);
        consulta->setParam(nombre, valores[i]);
    }
    consulta->SQL = sql;
    consulta->Open();
    modelo->Reiniciar();
    if (consulta->RecordCount() > 0) {
        int destino = 0;
        if (marca.isValid()) {
            const int col = consulta->FieldByName(QStringLiteral("COD"))->Index();
            for (int r = 0; r < consulta->RecordCount(); ++r)
                if (consulta->ValueAt(r, col) == marca) {
                    destino = r;
                    break;
                }
        }
        gridmain->SetFilaActual(destino);
    }
}

void Tfrmain::gridmainSetOrder(const TkqColumn &column, TkqModoOrden &modo, bool &ok)
{
    if (column.Campo.isEmpty())
        return;
    CampoOrden = column.Campo;
    ModoOrden = modo;
    RefrescarRejilla();
    ok = true;
}

void Tfrmain::gridmainDataPaint(TkqDBGRID *sender, QPainter *canvas, const TkqColumn &column, int fila, const QRect &rect,
                                bool &pintado)
{
    if (column.FieldName != QLatin1String("FOTO"))
        return;
    pintado = true;
    if (sender->Valor(fila, QStringLiteral("FOTO")).toInt() == 1 && !sender->Valor(fila, QStringLiteral("FOTO")).isNull())
        canvas->drawPixmap(rect.adjusted(2, 2, -2, -2), Image1);
}

void Tfrmain::gridmainClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int fila = index.row();
    Comando([&] {
        edCOD_PROV->SetValor(gridmain->Valor(fila, QStringLiteral("COD_PROV")).toString());
        edCOD_POB->SetValor(gridmain->Valor(fila, QStringLiteral("COD_POB")).toString());
        edOP->SetCodigo(gridmain->Valor(fila, QStringLiteral("OP")).toInt());
        edTIPO->SetCodigo(gridmain->Valor(fila, QStringLiteral("TIPO")).toInt());
    });
}

void Tfrmain::gridmainDblClick(const QModelIndex &index)
{
    if (index.isValid())
        Comando([this] { aInm_ModificarExecute(); });
}

void Tfrmain::aInm_NuevoExecute()
{
    AbrirInmueble(-1);
}

void Tfrmain::aInm_ModificarExecute()
{
    const int fila = gridmain->FilaActual();
    if (!consulta->Active() || consulta->RecordCount() == 0 || fila < 0) {
        aInm_NuevoExecute();
        return;
    }
    AbrirInmueble(gridmain->Valor(fila, QStringLiteral("COD")).toInt());
}

void Tfrmain::AbrirInmueble(int codigo)
{
    struct Refrescar {
        Tfrmain *w;
        ~Refrescar() { w->Comando([this] { w->RefrescarRejilla(); }); }
    };
    Refrescar r{this};
    if (AbridorInmueble)
        AbridorInmueble(codigo < 0 ? -1 : codigo);
}

void Tfrmain::SetTextoBusqueda(const QString &texto)
{
    FTextoBusqueda = texto.trimmed();
    aBusqueda->setEnabled(!FTextoBusqueda.isEmpty());
}

bool Tfrmain::ContienePalabras(const QString &descripcion) const
{
    const QString d = minusculasAscii(descripcion);
    for (const QString &p : FTextoBusqueda.split(u' ', Qt::SkipEmptyParts))
        if (!d.contains(minusculasAscii(p)))
            return false;
    return true;
}

void Tfrmain::aBusquedaExecute()
{
    Buscar(false);
}

void Tfrmain::Buscar(bool nueva)
{
    if (!aBusqueda->isEnabled() || FTextoBusqueda.isEmpty() || !consulta->Active())
        return;
    if (!FTextoBusqueda.endsWith(u' '))
        FTextoBusqueda += u' ';
    const int total = consulta->RecordCount();
    int fila = nueva ? 0 : gridmain->FilaActual() + 1;
    bool encontrado = false;
    QString descripcion;
    Tdmprovincias::MemoriaNombres memoria;
    for (; fila < total; ++fila) {
        consulta->MoveTo(fila);
        descripcion = DescripcionInmueble(consulta, 0);
        if (ContienePalabras(descripcion)) {
            encontrado = true;
            break;
        }
    }
    if (encontrado) {
        gridmain->SetFilaActual(fila);
        gridmain->setFocus();
        ShowMessage(descripcion);
    } else {
        if (total > 0)
            gridmain->SetFilaActual(total - 1);
        SetTextoBusqueda(QString());
    }
    gridmain->setFocus();
}

void Tfrmain::aBuscarInmuebleExecute()
{
    TfrBusquedaavanzada dlg(this);
    if (dlg.exec() != 1)
        return;
    if (consulta->Active() && consulta->RecordCount() > 0)
        gridmain->SetFilaActual(0);
    SetTextoBusqueda(dlg.edBuscar->text());
    Buscar(true);
}

void Tfrmain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
}

bool Tfrmain::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void Tfrmain::FormActivate()
{
    if (TipsMostrados || LeerIni(QStringLiteral("Preferencias"), QStringLiteral("InicioTips")) != QLatin1String("S"))
        return;
    TipsMostrados = true;
    // The tip of the day dialog is not in this build yet.
    AvisoDia->trigger();
}

bool Tfrmain::FormCloseQuery()
{
    if (LeerIni(QStringLiteral("Preferencias"), QStringLiteral("askOut")) != QLatin1String("S"))
        return true;
    if (!dmgeneral || !dmgeneral->ProbarBD())
        return true;
    return MensajeDlg(QStringLiteral("Desea salir de la aplicacion"), 2, {mbYes, mbNo}, 10) == mbYes;
}

void Tfrmain::closeEvent(QCloseEvent *e)
{
    bool salir = true;
    try {
        salir = FormCloseQuery();
    } catch (const std::exception &ex) {
        ShowMessage(texto(ex));
    }
    if (salir)
        e->accept();
    else
        e->ignore();
}

void Tfrmain::FormHelp()
{
    const QDir ayuda(DirectorioAyuda());
    for (const char *f : {"index.html", "index.htm", "ayuda.html"}) {
        if (QFileInfo::exists(ayuda.filePath(QLatin1String(f)))) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(ayuda.filePath(QLatin1String(f))));
            return;
        }
    }
    ShowMessage(QStringLiteral("No se encuentra la ayuda de la aplicación en %1").arg(ayuda.path()));
}
