#include "frinm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "RxKqLookupEdit.h"
#include "dmgen.h"
#include "frgst.h"
#include "frmsgi.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqDBGRID.h"
#include "kqPreCal.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "kqpi.h"
#include "kqvimgs.h"
#include "kqxmlprinter.h"
#include "rxedit.h"
#include "umsg.h"
#include "upath.h"
#include "utoolsv.h"

namespace {

const QDate FechaNula(1899, 12, 30);

const QString kImagenes = QStringLiteral("Se ha producido errores al grabar las imagenes.");

// The fee percentage: two decimals and "%".
class TPorcentajeEdit : public TCurrencyEdit {
public:
    explicit TPorcentajeEdit(QWidget *parent = nullptr) : TCurrencyEdit(parent) { SetDecimales(2); }

protected:
    QString TextoPresentacion(double valor) const override { return FormatoNumero(valor, 2) + QStringLiteral(" %"); }
};

template <class T>
T *Crear(QWidget *padre, const QString &nombre)
{
    auto *w = new T(padre);
    w->setObjectName(nombre);
    return w;
}

QLabel *Etiqueta(QWidget *padre, const QString &texto, QWidget *editor = nullptr)
{
    auto *l = new QLabel(texto, padre);
    if (editor) {
        l->setObjectName(QStringLiteral("lb") + editor->objectName());
        l->setBuddy(editor);
    }
    return l;
}

TkqEditCustom *Edit(QWidget *padre, const QString &nombre, int ancho)
{
    auto *e = Crear<TkqEditCustom>(padre, nombre);
    e->SetOptions(TkqEditOptions(eoAutoMayuscula | eoRecordatorio));
    e->setMaxLength(ancho);
    return e;
}

QPlainTextEdit *Memo(QWidget *padre, const QString &nombre, int alto = 60)
{
    auto *m = Crear<QPlainTextEdit>(padre, nombre);
    m->setMinimumHeight(alto);
    m->setTabChangesFocus(true);
    return m;
}

QDateTimeEdit *Fecha(QWidget *padre, const QString &nombre)
{
    auto *d = Crear<QDateTimeEdit>(padre, nombre);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    // A row without a date shows blank.
    d->setMinimumDateTime(FechaNula.startOfDay());
    d->setSpecialValueText(QStringLiteral(" "));
    return d;
}

QPushButton *Boton(QWidget *padre, const QString &nombre, const QString &texto)
{
    auto *b = Crear<QPushButton>(padre, nombre);
    b->setText(texto);
    // Return in an editor must not press a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QString Limpia(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

QString NombreImagen(int codigo, int orden, const QString &extension)
{
    return QStringLiteral("img_%1_%2%3").arg(codigo).arg(orden).arg(extension);
}

// ".jpg" for "a/b.jpg"; empty when the name has no extension.
QString Extension(const QString &path)
{
    const QString s = QFileInfo(path).suffix();
    return s.isEmpty() ? QString() : u'.' + s;
}

std::filesystem::path RutaNativa(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The feature flags of the General tab, by group.
struct TFlag {
    const char *columna;
    const char *texto;
};
const TFlag kGeneral[] = {{"P_RAMPA", "Rampas y acceso para minusvalidos"}, {"P_PANCHA", "Ancho de puertas >1.8"},
                          {"I_ASCENSOR", "Ascensor"}, {"P_OK", "Listo para ocupar"},
                          {"P_SOLEADO", "Soleado"}, {"P_M8", "Menos de 8 años"}};
const TFlag kInterior[] = {{"I_ARME", "Armarios empotrados"}, {"I_BANYO", "Baño reformado"},
                           {"I_CALCEN", "Calefaccion centralizada"}, {"I_VPVC", "Ventanas PVC"},
                           {"I_SMADERA", "Suelos de madera"}, {"I_PSEGUR", "Puerta blindada"},
                           {"I_HIDRO", "Hidromasaje"}, {"I_AA", "Aire acondicionado"},
                           {"I_DVEN", "Doble acristalamiento"}, {"I_CALIND", "Calefacción individual"},
                           {"I_COCINA", "Cocina amueblada"}, {"I_VALUMINIO", "Ventanas aluminio"}};
const TFlag kExterior[] = {{"E_BCOM", "Buena cominicaciones"}, {"E_METRO", "Renfe/Metro"},
                           {"E_PGARAJE", "Posibilidad de garaje"}, {"E_ZJARDIN", "Zonas ajardinadas"},
                           {"E_VIGILANCIA", "Vigilancia"}, {"E_ZCOMERCIAL", "Zona comercial"},
                           {"E_TENIS", "Tenis/Paddle"}, {"E_TRASTERO", "Trastero"},
                           {"E_PISCINA", "Piscina"}, {"E_GARAJE", "Garaje"}};
const TFlag kOtros[] = {{"O_ADOM", "Permiten animales domesticos"}};

template <size_t N>
QGroupBox *GrupoFlags(QWidget *padre, const QString &titulo, const TFlag (&flags)[N], int columnas)
{
    auto *g = new QGroupBox(titulo, padre);
    auto *l = new QGridLayout(g);
    for (size_t i = 0; i < N; ++i) {
        auto *c = Crear<QCheckBox>(g, QString::fromLatin1(flags[i].columna));
        c->setText(QString::fromUtf8(flags[i].texto));
        l->addWidget(c, int(i) / columnas, int(i) % columnas);
    }
    return g;
}

QString TextoFecha(const QVariant &v)
{
    const QDateTime dt = TField::parseDateTime(v.toString());
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

} // namespace

std::function<QStringList(QWidget *, const QString &, const QString &, const QString &)> TfrInmueble::DialogoImagenes =
    [](QWidget *parent, const QString &titulo, const QString &carpeta, const QString &filtro) {
        return QFileDialog::getOpenFileNames(parent, titulo, carpeta, filtro);
    };

TfrInmueble::TfrInmueble(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint),
      Control(new TkqCtrlTable(this)),
      tbInmueble(new TTable(QStringLiteral("fminm"), this)),
      tbImagenes(new TTable(QStringLiteral("FDIMG"), this)),
      tbBorrar(new TTable(QStringLiteral("FDDEL"), this)),
      consulta(new TQuery(this)),
      borraimgs(new TQuery(this)),
      consultaimg(new TQuery(this)),
      qrMensajes(new QSqlQueryModel(this)),
      qrGastos(new QSqlQueryModel(this)),
      kqxmlprinter(new Tkqxmlprinter(this))
{
    setObjectName(QStringLiteral("frInmueble"));
    setWindowTitle(QStringLiteral("Inmueble nº"));
    Control->setObjectName(QStringLiteral("Control"));
    tbInmueble->setObjectName(QStringLiteral("tbInmueble"));
    tbImagenes->setObjectName(QStringLiteral("tbImagenes"));
    tbBorrar->setObjectName(QStringLiteral("tbBorrar"));
    consulta->setObjectName(QStringLiteral("consulta"));
    consulta->SQL = QStringLiteral("select max(cod)+1 as nextrecord from fminm");
    borraimgs->setObjectName(QStringLiteral("borraimgs"));
    borraimgs->SQL = QStringLiteral("delete from fdimg where cod=:cod");
    consultaimg->setObjectName(QStringLiteral("consultaimg"));
    consultaimg->SQL = QStringLiteral("select * from fdimg where cod=:cod order by orden");
    qrMensajes->setObjectName(QStringLiteral("qrMensajes"));
    qrGastos->setObjectName(QStringLiteral("qrGastos"));
    kqxmlprinter->setObjectName(QStringLiteral("kqxmlprinter"));
    const QString base = dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta");
    for (TDataSet *d : std::initializer_list<TDataSet *>{tbInmueble, tbImagenes, tbBorrar, consulta, borraimgs, consultaimg})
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
    TabControl = Crear<QTabWidget>(this, QStringLiteral("TabControl"));
    const QStringList titulos = {QStringLiteral("General"),  QStringLiteral("Fotos"),   QStringLiteral("Mensajes"),
                                 QStringLiteral("Registro"), QStringLiteral("Gastos"),  QStringLiteral("Privado"),
                                 QStringLiteral("Estadisticas"), QStringLiteral("Ver anuncio")};
    QList<QWidget *> paginas;
    for (const QString &t : titulos) {
        auto *p = Crear<QWidget>(TabControl, QStringLiteral("tab") + QString(t).remove(u' '));
        TabControl->addTab(p, t);
        paginas << p;
    }
    CrearGeneral(paginas[0]);
    CrearFotos(paginas[1]);
    CrearMensajes(paginas[2]);
    CrearRegistro(paginas[3]);
    CrearGastos(paginas[4]);
    CrearPrivado(paginas[5]);
    CrearAnuncio(paginas[7]);

    TBXButton1 = Boton(this, QStringLiteral("TBXButton1"), QStringLiteral("Grabar cambios"));
    btcancelar = Boton(this, QStringLiteral("btcancelar"), QStringLiteral("Cancelar cambios"));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(TBXButton1);
    botones->addWidget(btcancelar);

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
    connect(TBXLink1, &TkqLinkLabel::onClick, this, [this] { TBXLink1Click(); });
    connect(TBXButton3, &QPushButton::clicked, this, [this] { TBXButton3Click(); });
    connect(fileimgBoton, &QAction::triggered, this, [this] { fileimgButtonClick(); });
    connect(OP, &QComboBox::activated, this, [this] { OPChange(); });
    connect(btNuevoMensaje, &QPushButton::clicked, this, [this] { btNuevoMensajeClick(); });
    connect(btModificaMensaje, &QPushButton::clicked, this, [this] { btModificaMensajeClick(); });
    connect(gmensajes, &QAbstractItemView::doubleClicked, this, [this] { btModificaMensajeClick(); });
    connect(TBXButton5, &QPushButton::clicked, this, [this] { TBXButton5Click(); });
    connect(btGastoNuevo, &QPushButton::clicked, this, [this] { btGastoNuevoClick(); });
    connect(btGastoModificar, &QPushButton::clicked, this, [this] { btGastoModificarClick(); });
    connect(ggastos, &QAbstractItemView::doubleClicked, this, [this] { btGastoModificarClick(); });
    connect(btGastoBorrar, &QPushButton::clicked, this, [this] { btGastoBorrarClick(); });
    auto *ayuda = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(ayuda, &QShortcut::activated, this, &TfrInmueble::onAyuda);

    ConectarCambios();
    // The form previews every key press; the gallery's panels come and go.
    qApp->installEventFilter(this);
    visorFotos->Contenido()->installEventFilter(this);

    FormCreate();
}

TfrInmueble::~TfrInmueble()
{
    FCargando = true;
    qApp->removeEventFilter(this);
    visorFotos->Contenido()->removeEventFilter(this);
    FTransaccion.reset();
    DescartarPendientes();
}

void TfrInmueble::FormCreate()
{
    Tfrdep_base::FormCreate();
    const QColor color = ColorAplicacion();
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(TabControl)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, color);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    TabControl->setCurrentIndex(0);
    FCarpetaDialogo = LeerIni(QStringLiteral("Main"), QStringLiteral("SourcePathImg"));
    LlenarListados();
}

void TfrInmueble::showEvent(QShowEvent *event)
{
    Tfrdep_base::showEvent(event);
    if (QScreen *pantalla = screen())
        move(x(), pantalla->availableGeometry().top());
}

// ---------------------------------------------------------------- layout

void TfrInmueble::CrearGeneral(QWidget *pagina)
{
    FECHA = Fecha(pagina, QStringLiteral("FECHA"));
    FECHA->setDateTime(QDateTime::currentDateTime());
    F_RENUEVA = Fecha(pagina, QStringLiteral("F_RENUEVA"));
    F_RENUEVA->setEnabled(false);
    F_RENUEVA->setDateTime(F_RENUEVA->minimumDateTime());
    EXPORTADO = Crear<QCheckBox>(pagina, QStringLiteral("EXPORTADO"));
    EXPORTADO->setText(QStringLiteral("Actualizado (se ha exportado)"));
    COD_PROV = Crear<TRxKqLookupEdit_Provincias>(pagina, QStringLiteral("COD_PROV"));
    COD_POB = Crear<TRxKqLookupEdit_Pueblos>(pagina, QStringLiteral("COD_POB"));
    COD_PROV->SetComboEnlace(COD_POB);
    auto *dir = Edit(pagina, QStringLiteral("DIR"), 40);
    auto *cpostal = Edit(pagina, QStringLiteral("C_POSTAL"), 5);
    DESCRIP = Memo(pagina, QStringLiteral("DESCRIP"));
    TIPO = Crear<TkqComboTipos>(pagina, QStringLiteral("TIPO"));
    OP = Crear<TkqComboOPs>(pagina, QStringLiteral("OP"));
    PRECIOVENTA = Crear<TkqPrecioCalc>(pagina, QStringLiteral("PRECIOVENTA"));
    PRECIOALQUILER = Crear<TkqPrecioCalc>(pagina, QStringLiteral("PRECIOALQUILER"));
    TBXLink1 = Crear<TkqLinkLabel>(pagina, QStringLiteral("TBXLink1"));
    TBXLink1->setText(QStringLiteral("Calcular cuota/mes"));
    auto *sup = Crear<TRxCalcEdit>(pagina, QStringLiteral("SUP"));
    sup->SetDecimales(2);
    auto *nban = Crear<TRxCalcEdit>(pagina, QStringLiteral("G_NBAN"));
    nban->SetDecimales(0);
    auto *nhab = Crear<TRxCalcEdit>(pagina, QStringLiteral("G_NHAB"));
    nhab->SetDecimales(0);
    auto *planta = Crear<TRxCalcEdit>(pagina, QStringLiteral("P_NPLANTA"));
    planta->SetDecimales(2);

    auto *datos = new QGridLayout;
    int f = 0;
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Fecha alta"), FECHA), f, 0);
    datos->addWidget(FECHA, f, 1);
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Ultima actuall."), F_RENUEVA), f, 2);
    datos->addWidget(F_RENUEVA, f, 3);
    datos->addWidget(EXPORTADO, f, 4, 1, 2);
    ++f;
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Provincia"), COD_PROV), f, 0);
    datos->addWidget(COD_PROV, f, 1);
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Poblacion"), COD_POB), f, 2);
    datos->addWidget(COD_POB, f, 3, 1, 3);
    ++f;
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Direccion"), dir), f, 0);
    datos->addWidget(dir, f, 1, 1, 3);
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Cód.Postal"), cpostal), f, 4);
    datos->addWidget(cpostal, f, 5);
    ++f;
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Tipo de inmueble"), TIPO), f, 0);
    datos->addWidget(TIPO, f, 1);
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Regimen"), OP), f, 2);
    datos->addWidget(OP, f, 3);
    ++f;
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Precio Venta"), PRECIOVENTA), f, 0);
    datos->addWidget(PRECIOVENTA, f, 1);
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Precio Alquiler"), PRECIOALQUILER), f, 2);
    datos->addWidget(PRECIOALQUILER, f, 3);
    datos->addWidget(TBXLink1, f, 4, 1, 2);
    ++f;
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Superficie"), sup), f, 0);
    auto *conM2 = new QHBoxLayout;
    conM2->addWidget(sup);
    conM2->addWidget(new QLabel(QStringLiteral("m2"), pagina));
    datos->addLayout(conM2, f, 1);
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Habitaciones"), nhab), f, 2);
    datos->addWidget(nhab, f, 3);
    ++f;
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Nº Baños"), nban), f, 0);
    datos->addWidget(nban, f, 1);
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Nº de planta"), planta), f, 2);
    datos->addWidget(planta, f, 3);
    ++f;
    datos->addWidget(Etiqueta(pagina, QStringLiteral("Observaciones"), DESCRIP), f, 0);
    datos->addWidget(DESCRIP, f, 1, 1, 5);

    auto *grupos = new QGridLayout;
    grupos->addWidget(GrupoFlags(pagina, QStringLiteral("General"), kGeneral, 2), 0, 0);
    grupos->addWidget(GrupoFlags(pagina, QStringLiteral("Otros"), kOtros, 1), 1, 0);
    grupos->addWidget(GrupoFlags(pagina, QStringLiteral("Interior"), kInterior, 3), 0, 1, 2, 1);
    grupos->addWidget(GrupoFlags(pagina, QStringLiteral("Exterior"), kExterior, 2), 0, 2, 2, 1);

    auto *l = new QVBoxLayout(pagina);
    l->addLayout(datos);
    l->addLayout(grupos);
    l->addStretch();
}

void TfrInmueble::CrearFotos(QWidget *pagina)
{
    auto *info = new tkqlabelInfo(QStringLiteral("El sistema adaptará automáticamente el tamaño de la foto. Utilice el "
                                                 "botón derecho para ver opciones."),
                                  pagina);
    fileimg = Crear<QLineEdit>(pagina, QStringLiteral("fileimg"));
    fileimgBoton = fileimg->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    fileimgBoton->setObjectName(QStringLiteral("fileimgBoton"));
    fileimgBoton->setToolTip(QStringLiteral("Seleccione imagen..."));
    visorFotos = Crear<TkqVisorImages>(pagina, QStringLiteral("visorFotos"));
    visorFotos->setMaxImages(6);
    visorFotos->setMinimumSize(380, 320);

    auto *fila = new QHBoxLayout;
    fila->addWidget(Etiqueta(pagina, QStringLiteral("Añadir foto"), fileimg));
    fila->addWidget(fileimg, 1);
    auto *l = new QVBoxLayout(pagina);
    l->addWidget(info);
    l->addLayout(fila);
    l->addWidget(visorFotos, 1);
}

void TfrInmueble::CrearMensajes(QWidget *pagina)
{
    gmensajes = Crear<TkqDBGRID>(pagina, QStringLiteral("gmensajes"));
    TkqGridField fecha;
    fecha.FieldName = QStringLiteral("FECHA");
    fecha.DisplayLabel = QStringLiteral("Fecha");
    fecha.OnGetText = [](const QVariant &v, int) { return TextoFecha(v); };
    TkqGridField de;
    de.FieldName = QStringLiteral("FROM");
    de.DisplayLabel = QStringLiteral("Enviado por");
    de.DisplayWidth = 25;
    TkqGridField cuerpo;
    cuerpo.FieldName = QStringLiteral("BODY");
    cuerpo.DisplayLabel = QStringLiteral("Mensaje");
    cuerpo.DisplayWidth = 50;
    gmensajes->SetFields({fecha, de, cuerpo});
    gmensajes->SetDataSource(qrMensajes);
    gmensajes->Loaded();
    // Attended messages are struck through.
    gmensajes->onDataPaint = [](TkqDBGRID *sender, QPainter *, const TkqColumn &, int fila, const QRect &rect,
                                bool &) {
        if (sender->Valor(fila, QStringLiteral("STATUS")).toInt() == 1)
            sender->TacharLinea(rect);
    };
    btNuevoMensaje = Boton(pagina, QStringLiteral("btNuevoMensaje"), QStringLiteral("Crear mensaje"));
    btModificaMensaje = Boton(pagina, QStringLiteral("btModificaMensaje"), QStringLiteral("Modificar"));
    TBXButton5 = Boton(pagina, QStringLiteral("TBXButton5"), QStringLiteral("Borrar"));
    auto *bts = new QHBoxLayout;
    bts->addWidget(btNuevoMensaje);
    bts->addWidget(btModificaMensaje);
    bts->addWidget(TBXButton5);
    bts->addStretch();
    auto *l = new QVBoxLayout(pagina);
    l->addLayout(bts);
    l->addWidget(gmensajes, 1);
}

void TfrInmueble::CrearRegistro(QWidget *pagina)
{
    struct TLinea {
        const char *columna;
        const char *texto;
        int ancho;
    };
    const TLinea lineas[] = {{"REG_EN", "Registrado en", 80},     {"REG_NO", "Nº Registro", 40},
                             {"REG_TOMO", "Tomo", 40},            {"REG_LIBRO", "Libro", 40},
                             {"REG_FOLIO", "Folio", 40},          {"REG_FINCA", "Finca", 40},
                             {"REG_INS", "Incripción", 40},       {"REG_UTM", "UTM", 60},
                             {"REG_CATASTRO", "Referencia catastral", 40}, {"REG_DFISICOS", "Datos fisicos", 60},
                             {"REG_TITULO", "Titulo", 80}};
    auto *g = new QGridLayout;
    int i = 0;
    for (const TLinea &t : lineas) {
        auto *e = Edit(pagina, QString::fromLatin1(t.columna), t.ancho);
        const int fila = i / 2, col = (i % 2) * 2;
        g->addWidget(Etiqueta(pagina, QString::fromUtf8(t.texto), e), fila, col);
        g->addWidget(e, fila, col + 1);
        ++i;
    }
    int fila = (i + 1) / 2;
    auto *vmin = Crear<TkqPrecioCalc>(pagina, QStringLiteral("REG_VAL_MIN"));
    auto *vmax = Crear<TkqPrecioCalc>(pagina, QStringLiteral("REG_VAL_MAX"));
    auto *valores = new QHBoxLayout;
    valores->addWidget(Etiqueta(pagina, QStringLiteral("Mínimo"), vmin));
    valores->addWidget(vmin);
    valores->addWidget(Etiqueta(pagina, QStringLiteral("Maximo"), vmax));
    valores->addWidget(vmax);
    g->addWidget(new QLabel(QStringLiteral("Valor escritura"), pagina), fila, 0);
    g->addLayout(valores, fila, 1, 1, 3);
    ++fila;
    const TLinea memos[] = {{"REG_PROPIETARIOS", "Propietarios registrales", 0},
                            {"REG_CARGAS", "Cargas", 0},
                            {"REG_GASTOS", "Gastos", 0},
                            {"REG_OBS", "Observaciones", 0}};
    i = 0;
    for (const TLinea &t : memos) {
        auto *m = Memo(pagina, QString::fromLatin1(t.columna), 50);
        const int col = (i % 2) * 2;
        g->addWidget(Etiqueta(pagina, QString::fromUtf8(t.texto), m), fila + i / 2, col, Qt::AlignTop);
        g->addWidget(m, fila + i / 2, col + 1);
        ++i;
    }
    auto *l = new QVBoxLayout(pagina);
    l->addLayout(g);
    l->addStretch();
}

void TfrInmueble::CrearGastos(QWidget *pagina)
{
    ggastos = Crear<TkqDBGRID>(pagina, QStringLiteral("ggastos"));
    TkqGridField fecha;
    fecha.FieldName = QStringLiteral("FECHA");
    fecha.DisplayLabel = QStringLiteral("Fecha");
    fecha.OnGetText = [](const QVariant &v, int) { return TextoFecha(v); };
    TkqGridField tipo;
    tipo.FieldName = QStringLiteral("TIPO");
    tipo.DisplayLabel = QStringLiteral("Tipo de gasto");
    tipo.DisplayWidth = 30;
    TkqGridField importe;
    importe.FieldName = QStringLiteral("IMPORTE");
    importe.DisplayLabel = QStringLiteral("Importe");
    importe.Alignment = taRightJustify;
    importe.DisplayWidth = 14;
    importe.OnGetText = [](const QVariant &v, int) { return v.isNull() ? QString() : FormatoMoneda(v.toDouble()); };
    TkqGridField notas;
    notas.FieldName = QStringLiteral("OBS");
    notas.DisplayLabel = QStringLiteral("Notas");
    notas.DisplayWidth = 40;
    ggastos->SetFields({fecha, tipo, importe, notas});
    ggastos->SetDataSource(qrGastos);
    ggastos->Loaded();
    btGastoNuevo = Boton(pagina, QStringLiteral("btGastoNuevo"), QStringLiteral("Nuevo gasto"));
    btGastoModificar = Boton(pagina, QStringLiteral("btGastoModificar"), QStringLiteral("Modificar"));
    btGastoBorrar = Boton(pagina, QStringLiteral("btGastoBorrar"), QStringLiteral("Borrar"));
    auto *bts = new QHBoxLayout;
    bts->addWidget(btGastoNuevo);
    bts->addWidget(btGastoModificar);
    bts->addWidget(btGastoBorrar);
    bts->addStretch();
    auto *l = new QVBoxLayout(pagina);
    l->addLayout(bts);
    l->addWidget(ggastos, 1);
}

void TfrInmueble::CrearPrivado(QWidget *pagina)
{
    auto *info = new tkqlabelInfo(QStringLiteral("Estos datos son de caracter informativo para la agencia gestora, y "
                                                 "permiten relacionar el inmueble con el propietario real. Por lo tanto "
                                                 "estos datos no serán traspasados ni publicados."),
                                  pagina);
    auto *nombre = Edit(pagina, QStringLiteral("CON_NOMBRE"), 80);
    auto *dir = Edit(pagina, QStringLiteral("CON_DIR"), 80);
    auto *cpostal = Edit(pagina, QStringLiteral("CON_C_POSTAL"), 7);
    CON_COD_PROV = Crear<TRxKqLookupEdit_Provincias>(pagina, QStringLiteral("CON_COD_PROV"));
    CON_COD_POB = Crear<TRxKqLookupEdit_Pueblos>(pagina, QStringLiteral("CON_COD_POB"));
    CON_COD_PROV->SetComboEnlace(CON_COD_POB);
    auto *tel = Edit(pagina, QStringLiteral("CON_TEL"), 10);
    auto *movil = Edit(pagina, QStringLiteral("CON_TEL_MOVIL"), 10);
    auto *horario = Edit(pagina, QStringLiteral("CON_HORARIO"), 20);
    auto *obs = Memo(pagina, QStringLiteral("CON_OBS"));
    TBXButton3 = Boton(pagina, QStringLiteral("TBXButton3"), QStringLiteral("Copiar datos del inmueble"));

    auto *g = new QGridLayout;
    g->addWidget(Etiqueta(pagina, QStringLiteral("Nombre"), nombre), 0, 0);
    g->addWidget(nombre, 0, 1, 1, 3);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Direccion"), dir), 1, 0);
    g->addWidget(dir, 1, 1, 1, 3);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Provincia"), CON_COD_PROV), 2, 0);
    g->addWidget(CON_COD_PROV, 2, 1);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Poblacion"), CON_COD_POB), 2, 2);
    g->addWidget(CON_COD_POB, 2, 3);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Cód.Postal"), cpostal), 3, 0);
    g->addWidget(cpostal, 3, 1);
    g->addWidget(TBXButton3, 3, 3);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Telefono"), tel), 4, 0);
    g->addWidget(tel, 4, 1);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Movil"), movil), 4, 2);
    g->addWidget(movil, 4, 3);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Horario de llamada"), horario), 5, 0);
    g->addWidget(horario, 5, 1);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Observaciones"), obs), 6, 0, Qt::AlignTop);
    g->addWidget(obs, 6, 1, 1, 3);

    // The fee group; its computations live with the valuation tools.
    auto *honorarios = new QGroupBox(pagina);
    honorarios->setObjectName(QStringLiteral("gbHonorarios"));
    auto *minimo = Crear<TCurrencyEdit>(honorarios, QStringLiteral("CON_PRECIO_MINIMO"));
    auto *pct = Crear<TPorcentajeEdit>(honorarios, QStringLiteral("CON_HONO_PCT"));
    auto *fija = Crear<TCurrencyEdit>(honorarios, QStringLiteral("CON_HONO_FIJA"));
    auto *total = Crear<TCurrencyEdit>(honorarios, QStringLiteral("CON_HONO_TOTAL"));
    total->setEnabled(false);
    auto *precio = Crear<TCurrencyEdit>(honorarios, QStringLiteral("CON_HONO_PRECIO"));
    precio->setEnabled(false);
    auto *h = new QGridLayout(honorarios);
    h->addWidget(Etiqueta(honorarios, QStringLiteral("Precio Propietario"), minimo), 0, 0);
    h->addWidget(minimo, 1, 0);
    h->addWidget(new QLabel(QStringLiteral("%"), honorarios), 1, 1);
    h->addWidget(Etiqueta(honorarios, QStringLiteral("Comision"), pct), 0, 2);
    h->addWidget(pct, 1, 2);
    h->addWidget(new QLabel(QStringLiteral("+"), honorarios), 1, 3);
    h->addWidget(Etiqueta(honorarios, QStringLiteral("Cantidad Fija"), fija), 0, 4);
    h->addWidget(fija, 1, 4);
    h->addWidget(new QLabel(QStringLiteral("="), honorarios), 1, 5);
    h->addWidget(Etiqueta(honorarios, QStringLiteral("Honorarios"), total), 0, 6);
    h->addWidget(total, 1, 6);
    h->addWidget(Etiqueta(honorarios, QStringLiteral("Precio final del inmueble"), precio), 0, 7);
    h->addWidget(precio, 1, 7);

    auto *l = new QVBoxLayout(pagina);
    l->addWidget(info);
    l->addLayout(g);
    l->addWidget(honorarios);
    l->addStretch();
}

void TfrInmueble::CrearAnuncio(QWidget *pagina)
{
    auto *info = new tkqlabelInfo(QStringLiteral("Este sistema proporciona una ayuda para la publicación de inmuebles "
                                                 "mediante prensa impresa. Es posible que se requieran de ajustes en el "
                                                 "texto generado automáticamente."),
                                  pagina);
    auto *cab = Edit(pagina, QStringLiteral("PUB_CAB"), 80);
    auto *cuerpo = Memo(pagina, QStringLiteral("PUB_BODY"), 70);
    auto *pie = Edit(pagina, QStringLiteral("PUB_PIE"), 80);
    auto *maxPal = Crear<TRxSpinEdit>(pagina, QStringLiteral("PUB_MAX_PAL"));
    maxPal->setRange(0, 500);
    auto *palabras = new QLabel(QStringLiteral("0 letras usadas en 0 palabras"), pagina);
    palabras->setObjectName(QStringLiteral("lbPalabras"));
    auto *trCab = Edit(pagina, QStringLiteral("PUB_TR_CAB"), 80);
    auto *trCuerpo = Memo(pagina, QStringLiteral("PUB_TR_BODY"), 70);
    auto *trPie = Edit(pagina, QStringLiteral("PUB_TR_PIE"), 80);

    auto *opciones = new QVBoxLayout;
    opciones->addWidget(Etiqueta(pagina, QStringLiteral("Max.Palabras 0=ilimitadas"), maxPal));
    opciones->addWidget(maxPal);
    const TFlag flags[] = {{"PUB_INC", "Incluir en publicidad"},
                           {"PUB_IPRECIO", "Mostrar precio"},
                           {"PUB_ISUP", "Mostrar superficie"},
                           {"PUB_IESCAP", "Incluir en escaparate"}};
    for (const TFlag &f : flags) {
        auto *c = Crear<QCheckBox>(pagina, QString::fromLatin1(f.columna));
        c->setText(QString::fromUtf8(f.texto));
        opciones->addWidget(c);
    }
    opciones->addStretch();

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Anuncio original"), pagina), 0, 0, 1, 2);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Cabecera"), cab), 1, 0);
    g->addWidget(cab, 1, 1);
    g->addWidget(cuerpo, 2, 0, 1, 2);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Pie"), pie), 3, 0);
    g->addWidget(pie, 3, 1);
    g->addWidget(palabras, 4, 1, Qt::AlignRight);
    g->addLayout(opciones, 1, 2, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Traducción online"), pagina), 5, 0, 1, 2);
    g->addWidget(new tkqlabelInfo(QStringLiteral("La traducción online necesita una conexión a Internet y utiliza un "
                                                 "servicio público de traducción web."),
                                  pagina),
                 6, 0, 1, 3);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Cabecera"), trCab), 7, 0);
    g->addWidget(trCab, 7, 1);
    g->addWidget(trCuerpo, 8, 0, 1, 2);
    g->addWidget(Etiqueta(pagina, QStringLiteral("Pie"), trPie), 9, 0);
    g->addWidget(trPie, 9, 1);

    auto *l = new QVBoxLayout(pagina);
    l->addWidget(info);
    l->addLayout(g);
    l->addStretch();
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
    } catch (...) {
        ultimos.clear();
    }
    for (int i = 0; i < ultimos.size(); ++i)
        listados->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(ultimos.at(i)));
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

QStringList TfrInmueble::FirmaGaleria() const
{
    QStringList firma;
    for (int i = 0; i < visorFotos->NumImagenes(); ++i) {
        const TpanelImagen *p = visorFotos->PanelImagen(i);
        firma << p->Fichero() + u'\n' + p->GetDescripcion();
    }
    return firma;
}

// Pictures added, removed, rotated or described differently are edits too.
void TfrInmueble::ComprobarGaleria()
{
    if (!FCargando && FirmaGaleria() != FFirma)
        Marcar();
}

bool TfrInmueble::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == visorFotos->Contenido()
        && (evento->type() == QEvent::ChildRemoved || evento->type() == QEvent::ChildPolished)) {
        ComprobarGaleria();
    } else if (evento->type() == QEvent::KeyPress && objeto->isWidgetType()) {
        auto *w = static_cast<QWidget *>(objeto);
        if (w == this || isAncestorOf(w)) {
            auto *k = static_cast<QKeyEvent *>(evento);
            const bool intro = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (intro && (w == DESCRIP || DESCRIP->isAncestorOf(w)))
                return true;   // the remarks stay on one paragraph
            const QString t = k->text();
            const bool escribe = (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127) || intro
                                 || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
            if (escribe && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                Marcar();
        }
    }
    return Tfrdep_base::eventFilter(objeto, evento);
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
        DescartarPendientes();
    }
    if (tbImagenes->Active())
        tbImagenes->Close();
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
        // No row to show: never another property's, so the form holds a new one.
        const int perdido = CodigoActual;
        const bool avisar = perdido >= 0 && !FBorrado;
        ControlDatosDefault();
        if (avisar) {
            FEncontrado = false;
            ShowMessage(QStringLiteral("El inmueble nº %1 no existe.").arg(perdido));
        }
        return;
    }
    FEncontrado = true;
    CargarControles(this, tbInmueble);
    CodigoActual = tbInmueble->FieldByName(QStringLiteral("COD"))->AsInteger();
    setWindowTitle(QStringLiteral("Inmueble nº ") + QString::number(CodigoActual));
    AbrirListas();
    CargarGaleria();
}

void TfrInmueble::ControlDatosDefault()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    COD_PROV->SetValor(ProvinciaAgencia());
    COD_POB->SetValor(PuebloAgencia());
    setWindowTitle(QStringLiteral("Nuevo registro"));
    CodigoActual = -1;
    AbrirListas();
    visorFotos->LimpiarImagenes();
    FFirma = FirmaGaleria();
}

void TfrInmueble::ControlModoNuevoRecord()
{
    FTransaccion = std::make_unique<TTransaction>(tbInmueble->DatabaseName);
    FConfirmado = false;
    FImagenesGrabadas = false;
    FCodigoPrevio = CodigoActual;
    EXPORTADO->setChecked(false);
    tbInmueble->Append();
    FCodigoNuevo = true;
    CodigoActual = SiguienteCodigo();
    tbInmueble->FieldByName(QStringLiteral("COD"))->SetAsInteger(CodigoActual);
}

void TfrInmueble::ControlModoEditarRecord()
{
    FTransaccion = std::make_unique<TTransaction>(tbInmueble->DatabaseName);
    FConfirmado = false;
    FImagenesGrabadas = false;
    FCodigoNuevo = false;
    tbInmueble->Edit();
}

void TfrInmueble::ControlGrabarDatos()
{
    setWindowTitle(QStringLiteral("Inmueble nº ") + QString::number(CodigoActual));
    GrabarControles(this, tbInmueble);
    tbInmueble->FieldByName(QStringLiteral("F_RENUEVA"))->SetAsDateTime(QDateTime::currentDateTime());
    tbInmueble->FieldByName(QStringLiteral("FOTO"))->SetAsInteger(visorFotos->NumImagenes() > 0 ? 1 : 0);
    GrabarImagenes();
}

void TfrInmueble::ControlPost()
{
    tbInmueble->Post();
    if (FTransaccion) {
        FTransaccion->commit();
        FTransaccion.reset();
    }
    FConfirmado = true;
    PonerImagenesEnSuSitio();
}

void TfrInmueble::ControlCancel()
{
    tbInmueble->Cancel();
    if (tbImagenes->Active()) {
        tbImagenes->Cancel();
        tbImagenes->Close();
    }
    FTransaccion.reset();   // rolls back
    DescartarPendientes();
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
    {
        TTransaction transaccion(tbInmueble->DatabaseName);
        borraimgs->setParam(QStringLiteral("cod"), codigo);
        borraimgs->ExecSQL();
        tbBorrar->Open();
        try {
            if (!tbBorrar->FindKey({codigo})) {
                tbBorrar->Append();
                tbBorrar->FieldByName(QStringLiteral("COD"))->SetAsInteger(codigo);
                tbBorrar->Post();
            }
        } catch (...) {
            tbBorrar->Cancel();
            tbBorrar->Close();
            throw;
        }
        tbBorrar->Close();
        tbInmueble->Delete();
        transaccion.commit();
    }
    FBorrado = true;
    FFilaValida = !tbInmueble->IsEmpty();
    // Files go once the rows are gone for good; the code is never given
    // again, so its full-size copies would be reached by nothing.
    BorrarFicheros(PathImagenes(), codigo, {});
    const QString completas = QDir(PathDatabases()).filePath(QStringLiteral("imagesf"));
    if (QFileInfo(completas).isDir())
        BorrarFicheros(completas, codigo, {});
}

// ------------------------------------------------------------- the code

int TfrInmueble::SiguienteCodigo()
{
    consulta->Close();
    consulta->Open();
    int codigo = consulta->FieldByName(QStringLiteral("nextrecord"))->AsInteger();
    consulta->Close();
    tbBorrar->Open();
    try {
        while (tbBorrar->FindKey({codigo}))
            ++codigo;
    } catch (...) {
        tbBorrar->Close();
        throw;
    }
    tbBorrar->Close();
    return codigo;
}

// ------------------------------------------------------------- pictures

void TfrInmueble::CargarGaleria()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    visorFotos->LimpiarImagenes();
    consultaimg->Close();
    consultaimg->setParam(QStringLiteral("cod"), CodigoActual);
    consultaimg->Open();
    const QDir carpeta(PathImagenes());
    try {
        while (!consultaimg->Eof()) {
            // Only a plain name is taken from the row.
            const QString nombre = QFileInfo(consultaimg->FieldByName(QStringLiteral("PATHDESTINO"))->AsString()).fileName();
            if (!nombre.isEmpty())
                visorFotos->AnadirImagen(carpeta.filePath(nombre),
                                         consultaimg->FieldByName(QStringLiteral("DESCRIP"))->AsString());
            consultaimg->Next();
        }
    } catch (...) {
        consultaimg->Close();
        throw;
    }
    consultaimg->Close();
    FFirma = FirmaGaleria();
}

QString TfrInmueble::CopiaTemporal(const QString &origen, const QString &destino)
{
    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        return {};
    // Beside its destination, so putting it in place is a rename; the
    // name does not look like a picture of any property.
    QTemporaryFile salida(QFileInfo(destino).absoluteDir().filePath(QStringLiteral(".tmp-XXXXXX")));
    salida.setAutoRemove(true);
    if (!salida.open())
        return {};
    QByteArray bloque;
    bool ok = true;
    while (ok && !(bloque = entrada.read(1 << 20)).isEmpty())
        ok = salida.write(bloque) == bloque.size();
    ok = ok && entrada.error() == QFileDevice::NoError && salida.flush();
    if (!ok)
        return {};
    salida.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::ReadOther);
    salida.setAutoRemove(false);
    const QString nombre = salida.fileName();
    salida.close();
    return nombre;
}

void TfrInmueble::GrabarImagenes()
{
    const int n = visorFotos->NumImagenes();
    const QString carpeta = PathImagenes();
    FCarpeta = QFileInfo(carpeta).isDir() ? Limpia(carpeta) : QString();
    if (FCarpeta.isEmpty() && n > 0)
        throw EDatabaseError(QStringLiteral("El directorio destino de imagenes no existe. \r") + carpeta);
    borraimgs->setParam(QStringLiteral("cod"), CodigoActual);
    borraimgs->ExecSQL();
    if (n > 0) {
        FCarpetaF = Limpia(PathImagenesF());
    } else {
        const QString f = QDir(PathDatabases()).filePath(QStringLiteral("imagesf"));
        FCarpetaF = QFileInfo(f).isDir() ? Limpia(f) : QString();
    }
    FConservar.clear();
    FConservarF.clear();
    // A stored picture of this property, shown unchanged: its old position.
    const QRegularExpression guardada(QStringLiteral("^img_%1_(\\d+)(\\.[^.]*)?$").arg(CodigoActual));

    tbImagenes->Open();
    try {
        const QDateTime ahora = QDateTime::currentDateTime();
        for (int i = 0; i < n; ++i) {
            const TpanelImagen *panel = visorFotos->PanelImagen(i);
            const QString mostrado = panel->Fichero();
            const QString extension = Extension(mostrado);
            const QString nombre = NombreImagen(CodigoActual, i, extension);

            const QString destino = QDir(FCarpeta).filePath(nombre);
            if (Limpia(mostrado) != destino) {
                const QString t = CopiaTemporal(mostrado, destino);
                if (t.isEmpty())
                    throw EDatabaseError(kImagenes);
                FPendientes.append({t, destino});
            }
            FConservar << nombre;

            // The full-size copy: the source of a reduced picture, or the
            // copy a stored picture already had at its old position.
            QString completa;
            const QString original = panel->FicheroOriginal();
            if (!original.isEmpty() && QFileInfo(original).isFile()) {
                completa = original;
            } else if (QFileInfo(mostrado).absolutePath() == FCarpeta) {
                const auto m = guardada.match(QFileInfo(mostrado).fileName());
                if (m.hasMatch()) {
                    const QString anterior =
                        QDir(FCarpetaF).filePath(NombreImagen(CodigoActual, m.captured(1).toInt(), extension));
                    if (QFileInfo(anterior).isFile())
                        completa = anterior;
                }
            }
            if (!completa.isEmpty()) {
                const QString destinoF = QDir(FCarpetaF).filePath(nombre);
                if (Limpia(completa) != destinoF) {
                    const QString t = CopiaTemporal(completa, destinoF);
                    if (t.isEmpty())
                        throw EDatabaseError(QStringLiteral("Se ha producido errores al grabar las imagenes en ")
                                             + FCarpetaF);
                    FPendientes.append({t, destinoF});
                }
                FConservarF << nombre;
            }

            if (tbImagenes->FindKey({CodigoActual, i}))
                tbImagenes->Edit();
            else
                tbImagenes->Append();
            tbImagenes->FieldByName(QStringLiteral("COD"))->SetAsInteger(CodigoActual);
            tbImagenes->FieldByName(QStringLiteral("ORDEN"))->SetAsInteger(i);
            tbImagenes->FieldByName(QStringLiteral("PATHDESTINO"))->SetAsString(nombre);
            tbImagenes->FieldByName(QStringLiteral("PATHORIGEN"))->SetAsString(mostrado);
            tbImagenes->FieldByName(QStringLiteral("SIZE"))->SetAsInteger(int(panel->Tamano()));
            tbImagenes->FieldByName(QStringLiteral("DESCRIP"))->SetAsString(panel->GetDescripcion());
            tbImagenes->FieldByName(QStringLiteral("FECHA"))->SetAsDateTime(ahora);
            tbImagenes->Post();
        }
    } catch (...) {
        tbImagenes->Cancel();
        tbImagenes->Close();
        throw;
    }
    tbImagenes->Close();
    FImagenesGrabadas = true;
}

void TfrInmueble::PonerImagenesEnSuSitio()
{
    bool fallo = false;
    for (const TPendiente &p : std::as_const(FPendientes)) {
        std::error_code ec;
        // Replaces the destination in one step.
        std::filesystem::rename(RutaNativa(p.temporal), RutaNativa(p.destino), ec);
        if (ec) {
            fallo = true;
            QFile::remove(p.temporal);
        }
    }
    FPendientes.clear();
    if (fallo)
        throw EDatabaseError(kImagenes);
    if (FImagenesGrabadas) {
        // Positions beyond the gallery, and full-size copies of pictures
        // that have none now, belong to no picture any more.
        if (!FCarpeta.isEmpty())
            BorrarFicheros(FCarpeta, CodigoActual, FConservar);
        if (!FCarpetaF.isEmpty())
            BorrarFicheros(FCarpetaF, CodigoActual, FConservarF);
    }
    FImagenesGrabadas = false;
    // The panels must show the files now stored for their positions.
    CargarGaleria();
}

void TfrInmueble::DescartarPendientes()
{
    for (const TPendiente &p : std::as_const(FPendientes))
        QFile::remove(p.temporal);
    FPendientes.clear();
}

void TfrInmueble::BorrarFicheros(const QString &carpeta, int codigo, const QStringList &conservar)
{
    const QDir dir(carpeta);
    if (!dir.exists())
        return;
    const QStringList nombres = dir.entryList({QStringLiteral("img_%1_*.*").arg(codigo)},
                                              QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    for (const QString &n : nombres)
        if (!conservar.contains(n))
            QFile::remove(dir.filePath(n));
}

void TfrInmueble::fileimgButtonClick()
{
    Ejecutar([this] {
        const QStringList ficheros = DialogoImagenes(
            this, QStringLiteral("Seleccione imagen..."), FCarpetaDialogo,
            QStringLiteral("Todos los formatos disponibles (*.jpg *.bmp *.gif);;Imagen Bitmap (*.bmp);;"
                           "Imagen Gif (*.gif);;Imagen JPG (*.jpg)"));
        if (!ficheros.isEmpty())
            fileimgAfterDialog(ficheros);
    });
}

void TfrInmueble::fileimgAfterDialog(const QStringList &ficheros)
{
    if (ficheros.isEmpty())
        return;
    fileimg->setText(QDir::toNativeSeparators(ficheros.first()));
    for (const QString &f : ficheros)
        visorFotos->AnadirImagen(f, QFileInfo(f).fileName());
    FCarpetaDialogo = QFileInfo(ficheros.first()).absolutePath();
    EscribirIni(QStringLiteral("Main"), QStringLiteral("SourcePathImg"), QDir::toNativeSeparators(FCarpetaDialogo));
    ComprobarGaleria();
}

// ------------------------------------------------- messages and expenses

void TfrInmueble::AbrirLista(QSqlQueryModel *modelo, TkqDBGRID *grid, const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(tbInmueble->DatabaseName, false));
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text());
    q.bindValue(QStringLiteral(":cod"), CodigoActual);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    modelo->setQuery(std::move(q));
    // Read to the end, so no statement stays open on the connection.
    grid->FetchAll();
}

void TfrInmueble::AbrirListas()
{
    AbrirLista(qrMensajes, gmensajes,
               QStringLiteral("select * from fmmsg where cod=:cod order by fmmsg.fecha desc"));
    AbrirLista(qrGastos, ggastos,
               QStringLiteral("select * from fmgst where fmgst.cod=:cod order by fmgst.fecha desc"));
}

bool TfrInmueble::Guardado(const QString &accion)
{
    if (CodigoActual >= 0)
        return true;
    ShowMessage(QStringLiteral("Este inmueble todavía no se ha grabado: ") + accion);
    return false;
}

void TfrInmueble::Subregistro(TfrSubregistro &f, TkqDBGRID *grid, QSqlQueryModel *modelo, const QString &sql,
                              bool modificar)
{
    f.cod = CodigoActual;
    if (modificar) {
        const int fila = grid->FilaActual();
        if (fila < 0)
            return;
        f.cod = grid->Valor(fila, QStringLiteral("COD")).toInt();
        f.orden = grid->Valor(fila, QStringLiteral("ORDEN")).toInt();
        f.ControlDatos->Cargar();
    } else {
        f.ControlDatos->Nuevo();
    }
    if (f.exec() == QDialog::Accepted) {
        AbrirLista(modelo, grid, sql);
        Marcar();
    }
}

void TfrInmueble::Mensaje(bool modificar)
{
    if (!Guardado(QStringLiteral("grábelo antes de añadirle mensajes.")))
        return;
    TfrMensajeInmueble f(this);
    Subregistro(f, gmensajes, qrMensajes, QStringLiteral("select * from fmmsg where cod=:cod order by fmmsg.fecha desc"),
                modificar);
}

void TfrInmueble::Gasto(bool modificar)
{
    if (!Guardado(QStringLiteral("grábelo antes de añadirle gastos.")))
        return;
    TfrGasto f(this);
    Subregistro(f, ggastos, qrGastos,
                QStringLiteral("select * from fmgst where fmgst.cod=:cod order by fmgst.fecha desc"), modificar);
}

void TfrInmueble::BorrarDeLista(TkqDBGRID *grid, QSqlQueryModel *modelo, const QString &tabla, const QString &sql)
{
    if (!Guardado(QStringLiteral("no tiene nada que borrar.")))
        return;
    const int fila = grid->FilaActual();
    if (fila < 0 || !dmgeneral)
        return;
    const QVariant cod = grid->Valor(fila, QStringLiteral("COD"));
    const QVariant orden = grid->Valor(fila, QStringLiteral("ORDEN"));
    if (dmgeneral->BorrarRegistro(tabla, QStringLiteral("COD=? and ORDEN=?"), {cod, orden})) {
        AbrirLista(modelo, grid, sql);
        Marcar();
    }
}

void TfrInmueble::btNuevoMensajeClick() { Ejecutar([this] { Mensaje(false); }); }
void TfrInmueble::btModificaMensajeClick() { Ejecutar([this] { Mensaje(true); }); }
void TfrInmueble::btGastoNuevoClick() { Ejecutar([this] { Gasto(false); }); }
void TfrInmueble::btGastoModificarClick() { Ejecutar([this] { Gasto(true); }); }

void TfrInmueble::TBXButton5Click()
{
    Ejecutar([this] {
        BorrarDeLista(gmensajes, qrMensajes, QStringLiteral("fmmsg"),
                      QStringLiteral("select * from fmmsg where cod=:cod order by fmmsg.fecha desc"));
    });
}

void TfrInmueble::btGastoBorrarClick()
{
    Ejecutar([this] {
        BorrarDeLista(ggastos, qrGastos, QStringLiteral("fmgst"),
                      QStringLiteral("select * from fmgst where fmgst.cod=:cod order by fmgst.fecha desc"));
    });
}

// ------------------------------------------------------------- commands

void TfrInmueble::Ejecutar(const std::function<void()> &orden)
{
    try {
        orden();
    } catch (const std::exception &e) {
        ShowMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("Error desconocido"));
    }
}

void TfrInmueble::aGrabarExecute()
{
    Ejecutar([this] {
        ComprobarGaleria();
        Control->Grabar();
    });
}

void TfrInmueble::aIrAnteriorExecute()
{
    Ejecutar([this] {
        if (!Guardado(QStringLiteral("grábelo antes de pasar a otro inmueble.")))
            return;
        ComprobarGaleria();
        Control->Anterior();
    });
}

void TfrInmueble::aIrSiguienteExecute()
{
    Ejecutar([this] {
        if (!Guardado(QStringLiteral("grábelo antes de pasar a otro inmueble.")))
            return;
        ComprobarGaleria();
        Control->Siguiente();
    });
}

void TfrInmueble::aBorrarExecute()
{
    Ejecutar([this] {
        if (!Guardado(QStringLiteral("no hay nada que borrar.")))
            return;
        Control->Borrar();
    });
}

void TfrInmueble::TBXButton1Click()
{
    Ejecutar([this] {
        ComprobarGaleria();
        // A failed save has been shown; the form stays open with the edits.
        if (Control->Grabar())
            accept();
    });
}

void TfrInmueble::btcancelarClick()
{
    Ejecutar([this] {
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
    Ejecutar([this] {
        {
            QScopedValueRollback<bool> cargando(FCargando, true);
            CON_COD_PROV->SetValor(COD_PROV->GetValor());
            CON_COD_POB->SetValor(COD_POB->GetValor());
            findChild<QLineEdit *>(QStringLiteral("CON_DIR"))->setText(findChild<QLineEdit *>(QStringLiteral("DIR"))->text());
            findChild<QLineEdit *>(QStringLiteral("CON_C_POSTAL"))
                ->setText(findChild<QLineEdit *>(QStringLiteral("C_POSTAL"))->text());
        }
        // Values the user must save.
        Marcar();
    });
}

void TfrInmueble::OPChange()
{
    const int op = OP->GetCodigo();
    PRECIOVENTA->setEnabled(op == 2 || op == 0);
    PRECIOALQUILER->setEnabled(!PRECIOVENTA->isEnabled() || op == 0);
}

void TfrInmueble::done(int r)
{
    bool cerrar = true;
    try {
        ComprobarGaleria();
        cerrar = Control->PreguntarGrabar();
    } catch (const std::exception &e) {
        ShowMessage(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    if (cerrar)
        Tfrdep_base::done(r);
}

bool TfrInmueble::Editar(int codigo, QWidget *parent)
{
    try {
        TfrInmueble f(parent);
        if (codigo >= 0) {
            f.CodigoActual = codigo;
            f.Control->Cargar();
            if (!f.Encontrado())
                return false;
        } else {
            f.Control->Nuevo();
        }
        f.exec();
        return true;
    } catch (const std::exception &e) {
        ShowMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("Error al abrir el inmueble"));
    }
    return false;
}
