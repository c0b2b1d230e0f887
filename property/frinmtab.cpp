/*
 * Builds the tab pages of the property form, each a plain widget whose editors carry the object
 * names passed to small factory helpers (the flag tables call them columns). The form finds those
 * editors by name, so a name changed here has to change with the record's column. TpagGeneral,
 * TpagRegistro, TpagPrivado and TpagAnuncio are laid out once in their constructors. They then
 * expose getters, setters and signals such as honorariosEditados, cambiada, nuevo, modificar and
 * borrar for the form to react to. TpagLista binds the property code to a query on the "beta"
 * connection and fills a grid from it. TpagFotos keeps a signature of what it last showed so it
 * can tell a real change from its own loading. PaginaDesplazable moves a finished page's layout
 * into a scroll area that sizes the contents itself, using the TFlujo flow layout to wrap the flag
 * groups.
 */
#include "frinmtab.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QComboBox>

#include "RxKqLookupEdit.h"
#include "kqComboBox.h"
#include "kqcontroles.h"
#include "kqDBGRID.h"
#include "kqPreCal.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqfecha.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "kqmemo.h"
#include "kqpi.h"
#include "kqvimgs.h"
#include "rxedit.h"
#include "umsg.h"
#include "upath.h"
#include "utinm.h"

namespace {

// The fee percentage: two decimals and "%".
class TPorcentajeEdit : public TCurrencyEdit {
public:
    // Two decimals are set at construction, so both typing and display keep cents of a percent.
    explicit TPorcentajeEdit(QWidget *parent = nullptr) : TCurrencyEdit(parent) { SetDecimales(2); }

protected:
    // The shown text is the number formatted to two places by FormatoNumero, followed by a space
    // and a percent sign; the stored value stays a plain number.
    QString TextoPresentacion(double valor) const override { return FormatoNumero(valor, 2) + QStringLiteral(" %"); }
};

// Makes a single-line editor named `nombre` with the auto-uppercase and eoRecordatorio options.
// The maximum length is `ancho`, so C_POSTAL takes at most 5 characters and DIR at most 40.
TkqEditCustom *Edit(QWidget *padre, const QString &nombre, int ancho)
{
    auto *e = CrearControl<TkqEditCustom>(padre, nombre);
    e->SetOptions(TkqEditOptions(eoAutoMayuscula | eoRecordatorio));
    e->SetMaxLength(ancho);
    return e;
}

// `ancho`: the size of a sized column (0 for a memo column).
QPlainTextEdit *Memo(QWidget *padre, const QString &nombre, int alto = 60, int ancho = 0)
{
    // A memo column is passed 0 as its length.
    auto *m = CrearControl<TkqMemo>(padre, nombre);
    m->SetMaxLength(ancho);
    m->setMinimumHeight(alto);
    // Tab moves to the next editor instead of typing a tab character, so keyboard order runs
    // through memos like any other field.
    m->setTabChangesFocus(true);
    return m;
}

TkqFechaEdit *Fecha(QWidget *padre, const QString &nombre)
{
    // Every date editor made here accepts an empty date, which F_RENUEVA relies on when it is
    // cleared with a null QDateTime.
    auto *d = CrearControl<TkqFechaEdit>(padre, nombre);
    // A row without a date shows blank.
    d->SetSinFechaPermitida(true);
    return d;
}

QPushButton *Boton(QWidget *padre, const QString &nombre, const QString &texto)
{
    // Buttons get their object name as well, so the form can find and connect them by name.
    auto *b = CrearControl<QPushButton>(padre, nombre);
    b->setText(texto);
    // Return in an editor must not press a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The feature flags of the General tab, by group.
struct TFlag {
    // The column name is also the checkbox's object name; the text is read as UTF-8 so accented
    // labels keep their letters.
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

// Lays the flags out row by row: flag i goes to row i / columnas, column i % columnas. For
// example, the 12 interior flags in 3 columns fill 4 rows, with flag 7 at row 2, column 1; the 10
// exterior flags in 2 columns fill 5 rows.
template <size_t N>
QGroupBox *GrupoFlags(QWidget *padre, const QString &titulo, const TFlag (&flags)[N], int columnas)
{
    auto *g = new QGroupBox(titulo, padre);
    auto *l = new QGridLayout(g);
    for (size_t i = 0; i < N; ++i) {
        auto *c = CrearControl<QCheckBox>(g, QString::fromLatin1(flags[i].columna));
        c->setText(QString::fromUtf8(flags[i].texto));
        l->addWidget(c, int(i) / columnas, int(i) % columnas);
    }
    return g;
}

// Dates from a list's query are parsed with TField::parseDateTime and shown as dd/MM/yyyy; a value
// that does not parse is shown as its raw text instead of an empty cell.
QString TextoFecha(const QVariant &v)
{
    const QDateTime dt = TField::parseDateTime(v.toString());
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

// One column of a list: field, title, width in characters, alignment and
// the text of a value (empty: the value as it is).
TkqGridField CampoRejilla(const char *nombre, const QString &titulo, int ancho, TAlignment alineacion = taLeftJustify,
                          const std::function<QString(const QVariant &)> &texto = {})
{
    TkqGridField c;
    c.FieldName = QLatin1String(nombre);
    c.DisplayLabel = titulo;
    c.DisplayWidth = ancho;
    c.Alignment = alineacion;
    // Only a given formatter is installed; the row argument of OnGetText is dropped, since the
    // formatters here depend only on the value.
    if (texto)
        c.OnGetText = [texto](const QVariant &v, int) { return texto(v); };
    return c;
}

// Items side by side at their preferred sizes, in order, starting a new row
// where the width runs out; all on one row when there is room.
class TFlujo : public QLayout {
public:
    TFlujo() { setContentsMargins(0, 0, 0, 0); }
    ~TFlujo() override
    {
        // takeAt returns null once the list is empty, which ends the loop.
        while (QLayoutItem *i = takeAt(0))
            delete i;
    }

    void addItem(QLayoutItem *item) override { FItems.append(item); }
    int count() const override { return int(FItems.size()); }
    QLayoutItem *itemAt(int i) const override { return FItems.value(i); }
    // An index outside the list gives null instead of failing, as QLayout expects from takeAt.
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < FItems.size() ? FItems.takeAt(i) : nullptr; }
    // The flow never asks for extra room, so a parent layout gives it no stretch.
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement as setGeometry without moving anything, so the reported height
    // always matches what setGeometry will produce at that width.
    int heightForWidth(int ancho) const override { return Colocar(QRect(0, 0, ancho, 0), false); }
    // The one-row size: widths plus spacing between neighbours, and the tallest height. With
    // widths 100, 200 and 150 and spacing 6, this gives 100+6+200+6+150 = 462 wide.
    QSize sizeHint() const override
    {
        QSize s(0, 0);
        for (const QLayoutItem *i : FItems)
            s = QSize(s.width() + (s.width() > 0 ? spacing() : 0) + i->sizeHint().width(),
                      std::max(s.height(), i->sizeHint().height()));
        return s;
    }
    // The least size is the largest single item, because at the narrowest width each item sits on
    // a row of its own.
    QSize minimumSize() const override
    {
        QSize s(0, 0);
        for (const QLayoutItem *i : FItems)
            s = s.expandedTo(i->sizeHint());
        return s;
    }
    // The base class records the rectangle first; Colocar then places each item at its preferred
    // size within it.
    void setGeometry(const QRect &r) override
    {
        QLayout::setGeometry(r);
        Colocar(r, true);
    }

private:
    // The height the items take in `r`'s width; placed there when `poner`.
    int Colocar(const QRect &r, bool poner) const
    {
        // x and y walk the rectangle from its top-left corner; altoFila is the height of the
        // tallest item on the current row.
        int x = r.x(), y = r.y(), altoFila = 0;
        for (QLayoutItem *i : FItems) {
            const QSize s = i->sizeHint();
            // An item wraps only when it is not first on its row, so an item wider than the whole
            // width still gets a row of its own instead of leaving an empty row above it. With
            // width 300 and spacing 6, items of 200 and 150 go on two rows, because 206+150 = 356
            // > 300.
            if (x > r.x() && x + s.width() > r.x() + r.width()) {
                x = r.x();
                y += altoFila + spacing();
                altoFila = 0;
            }
            if (poner)
                i->setGeometry(QRect(QPoint(x, y), s));
            x += s.width() + spacing();
            altoFila = std::max(altoFila, s.height());
        }
        // The total height used, measured from the rectangle's top: the last row's top plus that
        // row's height.
        return y + altoFila - r.y();
    }

    QList<QLayoutItem *> FItems;
};

// A page's contents, scrolled up and down only: always as wide as the room
// there is (never narrower than they can be), and as high as they need.
class TDesplazamientoPagina : public QScrollArea {
public:
    // The horizontal bar is always off, so the width is fitted by Ajustar and only vertical
    // scrolling ever happens.
    explicit TDesplazamientoPagina(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("desplazamiento"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);   // Tab goes from editor to editor only
        // Whatever brings an editor the focus (Tab, a click, a refused save)
        // brings it into sight.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ahora) {
            if (ahora && widget() && widget()->isAncestorOf(ahora))
                ensureWidgetVisible(ahora, 0, 4);
        });
    }

    // The filter lets a layout request inside the contents, such as a note rewrapping, resize them
    // here at once; without it, the contents would keep their old size until the area itself was
    // resized.
    void PonerContenido(QWidget *contenido)
    {
        setWidget(contenido);
        contenido->installEventFilter(this);
        Ajustar();
    }

    // The preferred size is the contents' size plus the bar's width.
    QSize sizeHint() const override { return ConBarra(widget() ? widget()->sizeHint() : QSize()); }
    QSize minimumSizeHint() const override
    {
        // Height enough for a few lines; the width of the contents.
        const QSize minimo = widget() ? widget()->minimumSizeHint() : QSize();
        // The height is capped at four text lines: with a 16-pixel font, a page asks for at most
        // 64 pixels before it scrolls.
        return ConBarra(QSize(minimo.width(), std::min(minimo.height(), 4 * fontMetrics().height())));
    }

protected:
    void resizeEvent(QResizeEvent *evento) override
    {
        // Every resize of the area refits the contents to the new room.
        QScrollArea::resizeEvent(evento);
        Ajustar();
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // updateGeometry makes the page's parent reread this area's size hints after the contents'
        // needs have changed.
        if (objeto == widget() && evento->type() == QEvent::LayoutRequest) {
            updateGeometry();
            Ajustar();
        }
        return QScrollArea::eventFilter(objeto, evento);
    }

private:
    // Room for the scroll bar, so it never covers the contents.
    QSize ConBarra(const QSize &s) const { return s + QSize(verticalScrollBar()->sizeHint().width(), 0); }

    // Sized here rather than by QScrollArea, which lets contents whose
    // height follows their width (wrapped notes) slip under the scroll bar.
    void Ajustar()
    {
        QWidget *c = widget();
        if (!c)
            return;
        const QSize sitio = maximumViewportSize();   // the room with no scroll bar
        const QSize minimo = c->minimumSizeHint();
        // The least height at that width: wrapped notes and rows of flags
        // take what the width gives them, the rest their least.
        const auto alto = [&](int ancho) {
            const QLayout *l = c->layout();
            // The layout's minimum height at that width, when it has one, is never allowed below
            // the contents' own minimum height.
            return std::max(l && l->hasHeightForWidth() ? l->totalMinimumHeightForWidth(ancho) : 0, minimo.height());
        };
        int ancho = sitio.width();
        if (alto(ancho) > sitio.height())
            ancho -= verticalScrollBar()->sizeHint().width();
        // Below the contents' least width the area does not squeeze further; that width is then
        // wider than the room, and the part past the edge cannot be scrolled to horizontally.
        ancho = std::max(ancho, minimo.width());
        c->resize(ancho, std::max(alto(ancho), sitio.height()));
    }
};

} // namespace

// Call this once, after the page's layout is complete. A page without a layout is left unchanged.
void PaginaDesplazable(QWidget *pagina)
{
    QLayout *disposicion = pagina->layout();
    if (!disposicion)
        return;
    auto *area = new TDesplazamientoPagina(pagina);
    // Made in the same window, so moving the editors keeps their tab order.
    auto *contenido = new QWidget(pagina);
    contenido->setObjectName(QStringLiteral("contenido"));
    // The layout has to leave the page here, before the frame layout below is installed, because a
    // widget holds only one layout.
    contenido->setLayout(disposicion);   // takes the page's layout and its widgets
    // Long notes wrap rather than widen the page.
    for (tkqlabelInfo *nota : contenido->findChildren<tkqlabelInfo *>())
        nota->setWordWrap(true);
    area->PonerContenido(contenido);
    // The page itself keeps just the scroll area, with no margins, so the contents sit where they
    // did before.
    auto *marco = new QVBoxLayout(pagina);
    marco->setContentsMargins(0, 0, 0, 0);
    marco->addWidget(area);
}


// ---------------------------------------------------------------- General

TpagGeneral::TpagGeneral(QWidget *parent) : QWidget(parent)
{
    auto *pagina = this;
    auto *FECHA = Fecha(pagina, QStringLiteral("FECHA"));
    // A page that is not loaded from a row shows today as its entry date.
    FECHA->setDateTime(QDateTime::currentDateTime());
    auto *F_RENUEVA = Fecha(pagina, QStringLiteral("F_RENUEVA"));
    // The renewal date is shown read-only and starts empty.
    F_RENUEVA->setEnabled(false);
    F_RENUEVA->setDateTime(QDateTime());
    EXPORTADO = CrearControl<QCheckBox>(pagina, QStringLiteral("EXPORTADO"));
    EXPORTADO->setText(QStringLiteral("Actualizado (se ha exportado)"));
    COD_PROV = CrearControl<TRxKqLookupEdit_Provincias>(pagina, QStringLiteral("COD_PROV"));
    COD_POB = CrearControl<TRxKqLookupEdit_Pueblos>(pagina, QStringLiteral("COD_POB"));
    // The town lookup is handed to the province lookup as its linked box.
    COD_PROV->SetComboEnlace(COD_POB);
    DIR = Edit(pagina, QStringLiteral("DIR"), 40);
    C_POSTAL = Edit(pagina, QStringLiteral("C_POSTAL"), 5);
    TIPO = CrearControl<TkqComboTipos>(pagina, QStringLiteral("TIPO"));
    OP = CrearControl<TkqComboOPs>(pagina, QStringLiteral("OP"));
    PRECIOVENTA = CrearControl<TkqPrecioCalc>(pagina, QStringLiteral("PRECIOVENTA"));
    PRECIOALQUILER = CrearControl<TkqPrecioCalc>(pagina, QStringLiteral("PRECIOALQUILER"));
    auto *TBXLink1 = CrearControl<TkqLinkLabel>(pagina, QStringLiteral("TBXLink1"));
    TBXLink1->setText(QStringLiteral("Calcular cuota/mes"));
    SUP = CrearControl<TRxCalcEdit>(pagina, QStringLiteral("SUP"));
    SUP->SetDecimales(2);
    // Whole-number columns: their boxes take no decimals.
    auto *nhab = CrearControl<TRxCalcEdit>(pagina, QStringLiteral("G_NHAB"));
    nhab->SetSoloEnteros(true);
    auto *nban = CrearControl<TRxCalcEdit>(pagina, QStringLiteral("G_NBAN"));
    nban->SetSoloEnteros(true);
    auto *planta = CrearControl<TRxCalcEdit>(pagina, QStringLiteral("P_NPLANTA"));
    planta->SetSoloEnteros(true);
    // Created in reading order, which is the order Tab moves in: the
    // notes come after the fields beside them.
    auto *DESCRIP = Memo(pagina, QStringLiteral("DESCRIP"));

    // A six-column grid of label and editor pairs; wide editors span the spare columns through the
    // column-span arguments.
    auto *datos = new QGridLayout;
    int f = 0;
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Fecha alta"), FECHA), f, 0);
    datos->addWidget(FECHA, f, 1);
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Ultima actuall."), F_RENUEVA), f, 2);
    datos->addWidget(F_RENUEVA, f, 3);
    datos->addWidget(EXPORTADO, f, 4, 1, 2);
    ++f;
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Provincia"), COD_PROV), f, 0);
    datos->addWidget(COD_PROV, f, 1);
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Poblacion"), COD_POB), f, 2);
    datos->addWidget(COD_POB, f, 3, 1, 3);
    ++f;
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Direccion"), DIR), f, 0);
    datos->addWidget(DIR, f, 1, 1, 3);
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Cód.Postal"), C_POSTAL), f, 4);
    datos->addWidget(C_POSTAL, f, 5);
    ++f;
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Tipo de inmueble"), TIPO), f, 0);
    datos->addWidget(TIPO, f, 1);
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Regimen"), OP), f, 2);
    datos->addWidget(OP, f, 3);
    ++f;
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Precio Venta"), PRECIOVENTA), f, 0);
    datos->addWidget(PRECIOVENTA, f, 1);
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Precio Alquiler"), PRECIOALQUILER), f, 2);
    datos->addWidget(PRECIOALQUILER, f, 3);
    datos->addWidget(TBXLink1, f, 4, 1, 2);
    ++f;
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Superficie"), SUP), f, 0);
    auto *conM2 = new QHBoxLayout;
    conM2->addWidget(SUP);
    conM2->addWidget(new QLabel(QStringLiteral("m2"), pagina));
    datos->addLayout(conM2, f, 1);
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Habitaciones"), nhab), f, 2);
    datos->addWidget(nhab, f, 3);
    ++f;
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Nº Baños"), nban), f, 0);
    datos->addWidget(nban, f, 1);
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Nº de planta"), planta), f, 2);
    datos->addWidget(planta, f, 3);
    ++f;
    datos->addWidget(EtiquetaControl(pagina, QStringLiteral("Observaciones"), DESCRIP), f, 0);
    datos->addWidget(DESCRIP, f, 1, 1, 5);

    // Side by side where the page is wide enough, else on further rows.
    auto *grupos = new TFlujo;
    // General and Otros stack into one column, so the flow layout treats them as a single item
    // next to Interior and Exterior.
    auto *primeros = new QVBoxLayout;
    primeros->addWidget(GrupoFlags(pagina, QStringLiteral("General"), kGeneral, 2));
    primeros->addWidget(GrupoFlags(pagina, QStringLiteral("Otros"), kOtros, 1));
    primeros->addStretch();
    grupos->addItem(primeros);
    grupos->addWidget(GrupoFlags(pagina, QStringLiteral("Interior"), kInterior, 3));
    grupos->addWidget(GrupoFlags(pagina, QStringLiteral("Exterior"), kExterior, 2));

    auto *l = new QVBoxLayout(pagina);
    l->addLayout(datos);
    l->addLayout(grupos);
    l->addStretch();

    // activated fires only on a user's choice in the box, not when the program sets the operation
    // while loading a record.
    connect(OP, &QComboBox::activated, this, &TpagGeneral::ReglaOperacion);
    connect(TBXLink1, &TkqLinkLabel::onClick, this, &TpagGeneral::calcularCuota);
}

// Picks which price boxes can be edited from the operation code. Code 0 enables both prices, code
// 2 enables only the sale price, and any other code enables only the rent price, because the rent
// box follows whether sale is disabled.
void TpagGeneral::ReglaOperacion()
{
    const int op = OP->GetCodigo();
    PRECIOVENTA->setEnabled(op == 2 || op == 0);
    PRECIOALQUILER->setEnabled(!PRECIOVENTA->isEnabled() || op == 0);
}

void TpagGeneral::PonerLugar(const QString &provincia, const QString &pueblo)
{
    COD_PROV->SetValor(provincia);
    COD_POB->SetValor(pueblo);
}

void TpagGeneral::Desexportar() { EXPORTADO->setChecked(false); }
QString TpagGeneral::Provincia() const { return COD_PROV->GetValor(); }
QString TpagGeneral::Pueblo() const { return COD_POB->GetValor(); }
QString TpagGeneral::Direccion() const { return DIR->text(); }
QString TpagGeneral::CodigoPostal() const { return C_POSTAL->text(); }
double TpagGeneral::PrecioVenta() const { return PRECIOVENTA->Value(); }
void TpagGeneral::PonerPrecioVenta(double valor) { PRECIOVENTA->SetValue(valor); }
double TpagGeneral::Superficie() const { return SUP->Value(); }
QString TpagGeneral::TextoProvincia() const { return COD_PROV->currentText(); }
QString TpagGeneral::TextoPueblo() const { return COD_POB->currentText(); }
// When no type is chosen, the text is empty instead of whatever the combo would show.
QString TpagGeneral::TextoTipo() const { return TIPO->currentIndex() >= 0 ? TIPO->currentText() : QString(); }
int TpagGeneral::CodigoTipo() const { return TIPO->GetCodigo(); }
// The province key comes from the lookup's value; a value that is not a number gives 0, as does an
// empty one.
int TpagGeneral::ClaveProvincia() const { return COD_PROV->GetValor().toInt(); }
int TpagGeneral::ClavePueblo() const { return COD_POB->GetValor().toInt(); }

// ---------------------------------------------------------------- Fotos

std::function<QStringList(QWidget *, const QString &, const QString &, const QString &)> TpagFotos::DialogoImagenes =
    [](QWidget *parent, const QString &titulo, const QString &carpeta, const QString &filtro) {
        return QFileDialog::getOpenFileNames(parent, titulo, carpeta, filtro);
    };

TpagFotos::TpagFotos(QWidget *parent) : QWidget(parent)
{
    auto *pagina = this;
    auto *info = new tkqlabelInfo(QStringLiteral("El sistema adaptará automáticamente el tamaño de la foto. Utilice el "
                                                 "botón derecho para ver opciones."),
                                  pagina);
    fileimg = CrearControl<QLineEdit>(pagina, QStringLiteral("fileimg"));
    fileimgBoton = fileimg->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    fileimgBoton->setObjectName(QStringLiteral("fileimgBoton"));
    fileimgBoton->setToolTip(QStringLiteral("Seleccione imagen..."));
    visorFotos = CrearControl<TkqVisorImages>(pagina, QStringLiteral("visorFotos"));
    // The gallery holds at most six pictures.
    visorFotos->setMaxImages(6);
    visorFotos->SetMaxDescripcion(60);   // FDIMG.DESCRIP
    // A minimum size keeps the gallery usable inside the scroll area, which otherwise shrinks
    // pages to a few lines.
    visorFotos->setMinimumSize(380, 320);

    auto *fila = new QHBoxLayout;
    fila->addWidget(EtiquetaControl(pagina, QStringLiteral("Añadir foto"), fileimg));
    fila->addWidget(fileimg, 1);
    auto *l = new QVBoxLayout(pagina);
    l->addWidget(info);
    l->addLayout(fila);
    l->addWidget(visorFotos, 1);

    // The dialog starts in the folder remembered in the ini file's Main/SourcePathImg entry.
    FCarpetaDialogo = LeerIni(QStringLiteral("Main"), QStringLiteral("SourcePathImg"));
    // A path typed in the box adds its picture, as one chosen in the dialog.
    connect(fileimg, &QLineEdit::returnPressed, this, [this] {
        // The typed path is trimmed and turned into forward slashes. An empty box does nothing,
        // and a path that is not an existing file only shows a message.
        const QString escrito = QDir::fromNativeSeparators(fileimg->text().trimmed());
        if (escrito.isEmpty())
            return;
        if (!QFileInfo(escrito).isFile())
            ShowMessage(QStringLiteral("El fichero %1 no existe.").arg(QDir::toNativeSeparators(escrito)));
        else
            Anadir({escrito});
    });
    // The gallery's panels come and go: a drop or a removal is a change.
    visorFotos->Contenido()->installEventFilter(this);
    // The gallery's own change signal is passed on as this page's change signal.
    connect(visorFotos, &TkqVisorImages::cambio, this, &TpagFotos::cambiada);
}

// ChildRemoved covers a panel taken away, and ChildPolished a panel that has been fully built.
// While Mostrar is loading pictures, none of these count as changes.
bool TpagFotos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (!FMostrando && objeto == visorFotos->Contenido()
        && (evento->type() == QEvent::ChildRemoved || evento->type() == QEvent::ChildPolished))
        emit cambiada();
    return QWidget::eventFilter(objeto, evento);
}

// One TFoto per panel, in gallery order: the shown file, the original file, origin, size and
// description.
QList<TFoto> TpagFotos::Fotos() const
{
    QList<TFoto> fotos;
    for (int i = 0; i < visorFotos->NumImagenes(); ++i) {
        const TpanelImagen *p = visorFotos->PanelImagen(i);
        fotos << TFoto{p->Fichero(), p->FicheroOriginal(), p->Origen(), p->Tamano(), p->GetDescripcion()};
    }
    return fotos;
}

int TpagFotos::Numero() const { return visorFotos->NumImagenes(); }

// FMostrando is true for the whole load and is restored by the rollback object on every exit,
// including an exception thrown by the gallery.
void TpagFotos::Mostrar(const QList<TFoto> &fotos)
{
    QScopedValueRollback<bool> mostrando(FMostrando, true);
    visorFotos->LimpiarImagenes();
    for (const TFoto &f : fotos) {
        // A picture the gallery refuses is skipped, so the panel taken next is always the one just
        // added.
        if (!visorFotos->AnadirImagen(f.mostrado, f.descripcion))
            continue;
        TpanelImagen *p = visorFotos->PanelImagen(visorFotos->NumImagenes() - 1);
        p->SetDescripcion(f.descripcion);   // as stored, whole
        if (!f.completa.isEmpty())
            p->SetFicheroOriginal(f.completa);
        p->SetOrigen(f.origen);
    }
    // The signature is taken after loading, so Cambiada() is false right after a record is shown.
    FFirma = Firma();
}

// One entry per panel: the file and the description joined by a newline. Because the list keeps
// its order, swapping two pictures counts as a change, just like editing a description.
QStringList TpagFotos::Firma() const
{
    QStringList firma;
    for (int i = 0; i < visorFotos->NumImagenes(); ++i) {
        const TpanelImagen *p = visorFotos->PanelImagen(i);
        firma << p->Fichero() + u'\n' + p->GetDescripcion();
    }
    return firma;
}

bool TpagFotos::Cambiada() const { return Firma() != FFirma; }

// The filter offers jpg, bmp and gif together first, then each format alone.
void TpagFotos::ElegirFicheros()
{
    const QStringList ficheros = DialogoImagenes(
        this, QStringLiteral("Seleccione imagen..."), FCarpetaDialogo,
        QStringLiteral("Todos los formatos disponibles (*.jpg *.bmp *.gif);;Imagen Bitmap (*.bmp);;"
                       "Imagen Gif (*.gif);;Imagen JPG (*.jpg)"));
    Anadir(ficheros);
}

// The first chosen path is shown in the box. Each picture's description starts as its file name,
// so C:/fotos/casa.jpg gets casa.jpg.
void TpagFotos::Anadir(const QStringList &ficheros)
{
    if (ficheros.isEmpty())
        return;
    fileimg->setText(QDir::toNativeSeparators(ficheros.first()));
    for (const QString &f : ficheros)
        visorFotos->AnadirImagen(f, QFileInfo(f).fileName());
    // The folder of the first file is remembered both for this page and in the ini file, for the
    // next dialog and the next session.
    FCarpetaDialogo = QFileInfo(ficheros.first()).absolutePath();
    EscribirIni(QStringLiteral("Main"), QStringLiteral("SourcePathImg"), QDir::toNativeSeparators(FCarpetaDialogo));
    // One change signal is sent for the whole batch, even when the gallery refused some of the
    // files.
    emit cambiada();
}

// ---------------------------------------------------------------- lists

TpagLista::TpagLista(QWidget *parent, const QString &tabla, const QString &sql)
    : QWidget(parent), FTabla(tabla), FSql(sql), FModelo(new QSqlQueryModel(this))
{
}

// The subclass must have created FRejilla before calling this. `botones` and `textos` need at
// least three entries each, for the new, modify and delete buttons in that order.
void TpagLista::Construir(const QString &nombre, const QStringList &botones, const QStringList &textos)
{
    FRejilla->setObjectName(nombre);
    FRejilla->SetDataSource(FModelo);
    FRejilla->Loaded();
    auto *bts = new QHBoxLayout;
    QList<QPushButton *> b;
    for (int i = 0; i < 3; ++i) {
        b << Boton(this, botones.at(i), textos.at(i));
        bts->addWidget(b.last());
    }
    bts->addStretch();
    auto *l = new QVBoxLayout(this);
    l->addLayout(bts);
    l->addWidget(FRejilla, 1);
    connect(b[0], &QPushButton::clicked, this, &TpagLista::nuevo);
    connect(b[1], &QPushButton::clicked, this, &TpagLista::modificar);
    // A double click on a row does the same as the modify button.
    connect(FRejilla, &QAbstractItemView::doubleClicked, this, &TpagLista::modificar);
    connect(b[2], &QPushButton::clicked, this, &TpagLista::borrar);
}

// Runs the list's query for property `cod`, bound as :cod. A failed prepare or exec throws
// EDatabaseError with the driver's text, and the model keeps its previous rows.
void TpagLista::Abrir(int cod)
{
    // Passing false asks for the existing "beta" connection without opening it.
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta"), false));
    if (!q.prepare(FSql))
        throw EDatabaseError(q.lastError().text());
    q.bindValue(QStringLiteral(":cod"), cod);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    FModelo->setQuery(std::move(q));
    // Read to the end, so no statement stays open on the connection.
    FRejilla->FetchAll();
}

// Hands back the current row's COD and ORDER values. Without a current row it returns false and
// leaves *cod and *orden untouched; a null value becomes 0 through toInt.
bool TpagLista::Seleccion(int *cod, int *orden) const
{
    const int fila = FRejilla->FilaActual();
    if (fila < 0)
        return false;
    *cod = FRejilla->Valor(fila, QStringLiteral("COD")).toInt();
    *orden = FRejilla->Valor(fila, QStringLiteral("ORDEN")).toInt();
    return true;
}

TpagMensajes::TpagMensajes(QWidget *parent)
    : TpagLista(parent, QStringLiteral("fmmsg"), QStringLiteral("select * from fmmsg where cod=:cod order by fmmsg.fecha desc"))
{
    // Messages are listed newest first by date, as the query orders them.
    FRejilla = new TkqDBGRID(this);
    FRejilla->SetFields({CampoRejilla("FECHA", QStringLiteral("Fecha"), 10, taLeftJustify, TextoFecha),
                         CampoRejilla("FROM", QStringLiteral("Enviado por"), 25),
                         CampoRejilla("BODY", QStringLiteral("Mensaje"), 50)});
    // Attended messages are struck through.
    FRejilla->onDataPaint = [](TkqDBGRID *sender, QPainter *, const TkqColumn &, int fila, const QRect &rect, bool &) {
        // A row whose STATUS is 1 gets a line through it.
        if (sender->Valor(fila, QStringLiteral("STATUS")).toInt() == 1)
            sender->TacharLinea(rect);
    };
    Construir(QStringLiteral("gmensajes"),
              {QStringLiteral("btNuevoMensaje"), QStringLiteral("btModificaMensaje"), QStringLiteral("TBXButton5")},
              {QStringLiteral("Crear mensaje"), QStringLiteral("Modificar"), QStringLiteral("Borrar")});
}

TpagGastos::TpagGastos(QWidget *parent)
    : TpagLista(parent, QStringLiteral("fmgst"),
                QStringLiteral("select * from fmgst where fmgst.cod=:cod order by fmgst.fecha desc"))
{
    // Expenses are listed newest first by date.
    FRejilla = new TkqDBGRID(this);
    FRejilla->SetFields({CampoRejilla("FECHA", QStringLiteral("Fecha"), 10, taLeftJustify, TextoFecha),
                         CampoRejilla("TIPO", QStringLiteral("Tipo de gasto"), 30),
                         CampoRejilla("IMPORTE", QStringLiteral("Importe"), 14, taRightJustify,
                                      [](const QVariant &v) { return v.isNull() ? QString() : FormatoMoneda(v.toDouble()); }),
                         CampoRejilla("OBS", QStringLiteral("Notas"), 40)});
    Construir(QStringLiteral("ggastos"),
              {QStringLiteral("btGastoNuevo"), QStringLiteral("btGastoModificar"), QStringLiteral("btGastoBorrar")},
              {QStringLiteral("Nuevo gasto"), QStringLiteral("Modificar"), QStringLiteral("Borrar")});
}

// ---------------------------------------------------------------- Registro

TpagRegistro::TpagRegistro(QWidget *parent) : QWidget(parent)
{
    auto *pagina = this;

    // A register field: its column, label and maximum length.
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
        // Two fields per row, label and editor in adjacent cells: i = 0 goes to row 0, column 0; i
        // = 1 to row 0, column 2; i = 10 to row 5, column 0.
        const int fila = i / 2, col = (i % 2) * 2;
        g->addWidget(EtiquetaControl(pagina, QString::fromUtf8(t.texto), e), fila, col);
        g->addWidget(e, fila, col + 1);
        ++i;
    }
    // With the 11 fields, (11+1)/2 = 6 is the first row after them, even though row 5 holds only
    // one field.
    int fila = (i + 1) / 2;
    auto *vmin = CrearControl<TkqPrecioCalc>(pagina, QStringLiteral("REG_VAL_MIN"));
    auto *vmax = CrearControl<TkqPrecioCalc>(pagina, QStringLiteral("REG_VAL_MAX"));
    auto *valores = new QHBoxLayout;
    valores->addWidget(EtiquetaControl(pagina, QStringLiteral("Mínimo"), vmin));
    valores->addWidget(vmin);
    valores->addWidget(EtiquetaControl(pagina, QStringLiteral("Maximo"), vmax));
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
        // Memos get 0 as their length and a least height of 50.
        auto *m = Memo(pagina, QString::fromLatin1(t.columna), 50);
        const int col = (i % 2) * 2;
        // The four memos also go two per row, from row 7 after the deed values: rows 7, 7, 8 and
        // 8. Their labels sit at the top of the taller memo cells.
        g->addWidget(EtiquetaControl(pagina, QString::fromUtf8(t.texto), m), fila + i / 2, col, Qt::AlignTop);
        g->addWidget(m, fila + i / 2, col + 1);
        ++i;
    }
    auto *l = new QVBoxLayout(pagina);
    l->addLayout(g);
    l->addStretch();
}

// ---------------------------------------------------------------- Privado

TpagPrivado::TpagPrivado(QWidget *parent) : QWidget(parent)
{
    auto *pagina = this;

    auto *info = new tkqlabelInfo(QStringLiteral("Estos datos son de caracter informativo para la agencia gestora, y "
                                                 "permiten relacionar el inmueble con el propietario real. Por lo tanto "
                                                 "estos datos no serán traspasados ni publicados."),
                                  pagina);
    // The owner's phone, hours and notes are created in this order, so Tab moves through them that
    // way.
    auto *nombre = Edit(pagina, QStringLiteral("CON_NOMBRE"), 80);
    CON_DIR = Edit(pagina, QStringLiteral("CON_DIR"), 80);
    CON_C_POSTAL = Edit(pagina, QStringLiteral("CON_C_POSTAL"), 7);
    CON_COD_PROV = CrearControl<TRxKqLookupEdit_Provincias>(pagina, QStringLiteral("CON_COD_PROV"));
    CON_COD_POB = CrearControl<TRxKqLookupEdit_Pueblos>(pagina, QStringLiteral("CON_COD_POB"));
    CON_COD_PROV->SetComboEnlace(CON_COD_POB);
    // The owner's place may be unknown: emptied, it is stored empty.
    CON_COD_PROV->SetCasillaVacia(TCasillaVacia::Admitir);
    CON_COD_POB->SetCasillaVacia(TCasillaVacia::Admitir);
    auto *tel = Edit(pagina, QStringLiteral("CON_TEL"), 10);
    auto *movil = Edit(pagina, QStringLiteral("CON_TEL_MOVIL"), 10);
    auto *horario = Edit(pagina, QStringLiteral("CON_HORARIO"), 20);
    auto *obs = Memo(pagina, QStringLiteral("CON_OBS"), 60, 200);
    auto *TBXButton3 = Boton(pagina, QStringLiteral("TBXButton3"), QStringLiteral("Copiar datos del inmueble"));

    auto *g = new QGridLayout;
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Nombre"), nombre), 0, 0);
    g->addWidget(nombre, 0, 1, 1, 3);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Direccion"), CON_DIR), 1, 0);
    g->addWidget(CON_DIR, 1, 1, 1, 3);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Provincia"), CON_COD_PROV), 2, 0);
    g->addWidget(CON_COD_PROV, 2, 1);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Poblacion"), CON_COD_POB), 2, 2);
    g->addWidget(CON_COD_POB, 2, 3);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Cód.Postal"), CON_C_POSTAL), 3, 0);
    g->addWidget(CON_C_POSTAL, 3, 1);
    g->addWidget(TBXButton3, 3, 3);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Telefono"), tel), 4, 0);
    g->addWidget(tel, 4, 1);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Movil"), movil), 4, 2);
    g->addWidget(movil, 4, 3);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Horario de llamada"), horario), 5, 0);
    g->addWidget(horario, 5, 1);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Observaciones"), obs), 6, 0, Qt::AlignTop);
    g->addWidget(obs, 6, 1, 1, 3);

    // The fee group; its computations live with the valuation tools.
    auto *honorarios = new QGroupBox(pagina);
    honorarios->setObjectName(QStringLiteral("gbHonorarios"));
    auto *minimo = CON_PRECIO_MINIMO = CrearControl<TCurrencyEdit>(honorarios, QStringLiteral("CON_PRECIO_MINIMO"));
    auto *pct = CON_HONO_PCT = CrearControl<TPorcentajeEdit>(honorarios, QStringLiteral("CON_HONO_PCT"));
    auto *fija = CON_HONO_FIJA = CrearControl<TCurrencyEdit>(honorarios, QStringLiteral("CON_HONO_FIJA"));
    auto *total = CON_HONO_TOTAL = CrearControl<TCurrencyEdit>(honorarios, QStringLiteral("CON_HONO_TOTAL"));
    // The fee total and the final price are worked out by CalcularHonorarios and cannot be typed.
    total->setEnabled(false);
    auto *precio = CON_HONO_PRECIO = CrearControl<TCurrencyEdit>(honorarios, QStringLiteral("CON_HONO_PRECIO"));
    auto *TBXButton4 = Boton(honorarios, QStringLiteral("TBXButton4"), QStringLiteral("Traspasar precio"));
    precio->setEnabled(false);
    auto *h = new QGridLayout(honorarios);
    h->addWidget(EtiquetaControl(honorarios, QStringLiteral("Precio Propietario"), minimo), 0, 0);
    h->addWidget(minimo, 1, 0);
    h->addWidget(new QLabel(QStringLiteral("%"), honorarios), 1, 1);
    h->addWidget(EtiquetaControl(honorarios, QStringLiteral("Comision"), pct), 0, 2);
    h->addWidget(pct, 1, 2);
    h->addWidget(new QLabel(QStringLiteral("+"), honorarios), 1, 3);
    h->addWidget(EtiquetaControl(honorarios, QStringLiteral("Cantidad Fija"), fija), 0, 4);
    h->addWidget(fija, 1, 4);
    h->addWidget(new QLabel(QStringLiteral("="), honorarios), 1, 5);
    h->addWidget(EtiquetaControl(honorarios, QStringLiteral("Honorarios"), total), 0, 6);
    h->addWidget(total, 1, 6);
    h->addWidget(EtiquetaControl(honorarios, QStringLiteral("Precio final del inmueble"), precio), 0, 7);
    // The transfer button sits to the right of the final price.
    h->addWidget(TBXButton4, 1, 8);
    h->addWidget(precio, 1, 7);

    auto *l = new QVBoxLayout(pagina);
    l->addWidget(info);
    l->addLayout(g);
    l->addWidget(honorarios);
    l->addStretch();
    connect(TBXButton3, &QPushButton::clicked, this, &TpagPrivado::copiarDatos);
    connect(TBXButton4, &QPushButton::clicked, this, &TpagPrivado::traspasarPrecio);
    // Only the three inputs of the fee sum are watched; the total and the final price are outputs.
    for (TRxCalcEdit *w : {static_cast<TRxCalcEdit *>(CON_PRECIO_MINIMO), static_cast<TRxCalcEdit *>(CON_HONO_PCT),
                           static_cast<TRxCalcEdit *>(CON_HONO_FIJA)}) {
        w->installEventFilter(this);
        // A save with the cursor still in the box works them out first.
        connect(w, &TRxCalcEdit::EdicionTomada, this, &TpagPrivado::honorariosEditados);
    }
}

bool TpagPrivado::eventFilter(QObject *objeto, QEvent *evento)
{
    // Leaving a fee field, after the edit has taken its value. Queued, so a
    // form destroyed while shown runs nothing of it.
    if (evento->type() == QEvent::FocusOut) {
        // The editor handles the focus loss first, so the value it has just taken is already in
        // place when the queued computation runs.
        const bool r = QWidget::eventFilter(objeto, evento);
        // The flag lets a computation that already ran (for example through EdicionTomada during a
        // save) cancel this queued one, because CalcularHonorarios clears it.
        FHonorariosPendientes = true;
        QMetaObject::invokeMethod(this, &TpagPrivado::TomarHonorarios, Qt::QueuedConnection);
        return r;
    }
    return QWidget::eventFilter(objeto, evento);
}

// Runs from the event queue after focus has left a fee field. If a computation happened in
// between, it emits nothing.
void TpagPrivado::TomarHonorarios()
{
    if (FHonorariosPendientes)
        emit honorariosEditados();
}

// Worked example: a minimum of 100000 at 3 % plus a fixed 500 gives a total of 3 × 100000 / 100 +
// 500 = 3500 and a final price of 103500. It returns true only when either box changed, so an
// unchanged sum does not mark the record.
bool TpagPrivado::CalcularHonorarios()
{
    FHonorariosPendientes = false;
    const double totalAntes = CON_HONO_TOTAL->Value();
    const double precioAntes = CON_HONO_PRECIO->Value();
    // Each box keeps the cents it shows, so the final price adds up on screen.
    CON_HONO_TOTAL->SetValue(CON_HONO_PCT->Value() * CON_PRECIO_MINIMO->Value() / 100 + CON_HONO_FIJA->Value());
    // The final price adds the total as read back from its box, not the unrounded product.
    CON_HONO_PRECIO->SetValue(CON_PRECIO_MINIMO->Value() + CON_HONO_TOTAL->Value());
    return CON_HONO_TOTAL->Value() != totalAntes || CON_HONO_PRECIO->Value() != precioAntes;
}

double TpagPrivado::PrecioFinal() const { return CON_HONO_PRECIO->Value(); }

// Copies the property's place and address into the owner's fields; the town is set after the
// province, since the two lookups are linked.
void TpagPrivado::CopiarDatos(const QString &provincia, const QString &pueblo, const QString &direccion,
                              const QString &codigoPostal)
{
    CON_COD_PROV->SetValor(provincia);
    CON_COD_POB->SetValor(pueblo);
    CON_DIR->setText(direccion);
    CON_C_POSTAL->setText(codigoPostal);
}

// ---------------------------------------------------------------- Estadisticas

TpagEstadisticas::TpagEstadisticas(QWidget *parent) : QWidget(parent)
{
    // Value labels are bold, title labels plain; both are named so they can be found by name.
    auto valor = [this](const char *nombre, const QString &texto) {
        auto *l = CrearControl<QLabel>(this, QString::fromLatin1(nombre));
        l->setText(texto);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    auto titulo = [this](const char *nombre, const QString &texto) {
        auto *l = CrearControl<QLabel>(this, QString::fromLatin1(nombre));
        l->setText(texto);
        return l;
    };
    // Starting texts shown until Mostrar is first called.
    const QString cero = QStringLiteral("0.00 €");
    lbsup = valor("lbsup", QStringLiteral("0.00 m2"));
    lbePrecioVENTA = valor("lbePrecioVENTA", cero);
    lbem2 = valor("lbem2", cero);
    lbeTasacion = valor("lbeTasacion", cero);
    lbPROV = titulo("lbPROV", QStringLiteral("Precio m2 de la provincia"));
    lbePROV = valor("lbePROV", cero);
    lbTIPO = titulo("lbTIPO", QStringLiteral("Precio m2 en la tipo"));
    lbeTIPO = valor("lbeTIPO", cero);
    lbTIPO_PROV = titulo("lbTIPO_PROV", QStringLiteral("Precio m2 en la tipo + provincia"));
    lbeTIPO_PROV = valor("lbeTIPO_PROV", cero);
    lbTIPO_PROV_POB = titulo("lbTIPO_PROV_POB", QStringLiteral("Precio m2 en la tipo + provincia + zona"));
    lbeTIPO_PROV_POB = valor("lbeTIPO_PROV_POB", cero);

    auto *g = new QGridLayout;
    const std::pair<QString, QLabel *> propios[] = {{QStringLiteral("Superficie"), lbsup},
                                                     {QStringLiteral("Valor del inmueble"), lbePrecioVENTA},
                                                     {QStringLiteral("Valoracion m2"), lbem2},
                                                     {QStringLiteral("Valoracón para este inmueble"), lbeTasacion}};
    int f = 0;
    for (const auto &[texto, etiqueta] : propios) {
        g->addWidget(new QLabel(texto, this), f, 0);
        g->addWidget(etiqueta, f++, 1);
    }
    auto *parametros = new QGroupBox(QStringLiteral("Parametros utilizados"), this);
    auto *p = new QGridLayout(parametros);
    const std::pair<QLabel *, QLabel *> tasas[] = {
        {lbPROV, lbePROV}, {lbTIPO, lbeTIPO}, {lbTIPO_PROV, lbeTIPO_PROV}, {lbTIPO_PROV_POB, lbeTIPO_PROV_POB}};
    f = 0;
    for (const auto &[titulo, valor] : tasas) {
        // The rate labels move into the parameter group, the widget they are shown in.
        titulo->setParent(parametros);
        valor->setParent(parametros);
        p->addWidget(titulo, f, 0);
        p->addWidget(valor, f++, 1);
    }
    auto *l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(parametros);
    l->addStretch();
}

void TpagEstadisticas::Mostrar(const TValoracion &v)
{
    lbsup->setText(FormatoNumero(v.superficie, 2) + QStringLiteral(" m2"));
    lbePrecioVENTA->setText(FormatoMoneda(v.precio));
    // With no surface, the per-m2 value keeps its previous text instead of dividing by zero.
    // 150000 over 100 m2 shows 1500.
    if (v.superficie > 0)
        lbem2->setText(FormatoMoneda(v.precio / v.superficie));
    // The titles name the province, town and type of this valuation, so each rate reads with the
    // place and type it applies to.
    lbPROV->setText(QStringLiteral("Precio del m2 en ") + v.provincia);
    lbTIPO->setText(QStringLiteral("Precio del m2 de inmuebles tipo ") + v.tipo);
    lbTIPO_PROV->setText(QStringLiteral("Precio del m2 en %1 de inmuebles tipo %2").arg(v.provincia, v.tipo));
    lbTIPO_PROV_POB->setText(
        QStringLiteral("Precio del m2 en %1-%2 de inmuebles tipo %3").arg(v.provincia, v.pueblo, v.tipo));
    lbePROV->setText(FormatoMoneda(v.provinciaM2));
    lbeTIPO->setText(FormatoMoneda(v.tipoM2));
    lbeTIPO_PROV->setText(FormatoMoneda(v.tipoProvinciaM2));
    lbeTIPO_PROV_POB->setText(FormatoMoneda(v.tipoPuebloM2));
    // The valuation is shown with FormatoEurosPesetas, unlike the rates, which use FormatoMoneda.
    lbeTasacion->setText(FormatoEurosPesetas(v.valor));
}

// ---------------------------------------------------------------- Ver anuncio

TpagAnuncio::TpagAnuncio(QWidget *parent) : QWidget(parent)
{
    auto *pagina = this;

    auto *info = new tkqlabelInfo(QStringLiteral("Este sistema proporciona una ayuda para la publicación de inmuebles "
                                                 "mediante prensa impresa. Es posible que se requieran de ajustes en el "
                                                 "texto generado automáticamente."),
                                  pagina);
    auto *cab = Edit(pagina, QStringLiteral("PUB_CAB"), 80);
    auto *cuerpo = PUB_BODY = Memo(pagina, QStringLiteral("PUB_BODY"), 70);
    auto *pie = Edit(pagina, QStringLiteral("PUB_PIE"), 80);
    auto *maxPal = CrearControl<TRxSpinEdit>(pagina, QStringLiteral("PUB_MAX_PAL"));
    // Word limits from 0 to 500; the label says 0 means no limit.
    maxPal->setRange(0, 500);
    auto *palabras = lbPalabras = new QLabel(QStringLiteral("0 letras usadas en 0 palabras"), pagina);
    palabras->setObjectName(QStringLiteral("lbPalabras"));
    auto *trCab = Edit(pagina, QStringLiteral("PUB_TR_CAB"), 80);
    auto *trCuerpo = PUB_TR_BODY = Memo(pagina, QStringLiteral("PUB_TR_BODY"), 70);
    auto *TBXButton6 = Boton(pagina, QStringLiteral("TBXButton6"), QStringLiteral("Generar ahora"));
    cbIdioma = CrearControl<QComboBox>(pagina, QStringLiteral("cbIdioma"));
    // The order of the languages must match the codes in IdiomaDestino.
    cbIdioma->addItems({QStringLiteral("Ingles"), QStringLiteral("Frances"), QStringLiteral("Aleman")});
    cbIdioma->setCurrentIndex(0);
    btTRaducir = Boton(pagina, QStringLiteral("btTRaducir"), QStringLiteral("Traducir"));
    auto *trPie = Edit(pagina, QStringLiteral("PUB_TR_PIE"), 80);

    auto *opciones = new QVBoxLayout;
    opciones->addWidget(EtiquetaControl(pagina, QStringLiteral("Max.Palabras 0=ilimitadas"), maxPal));
    opciones->addWidget(maxPal);
    const TFlag flags[] = {{"PUB_INC", "Incluir en publicidad"},
                           {"PUB_IPRECIO", "Mostrar precio"},
                           {"PUB_ISUP", "Mostrar superficie"},
                           {"PUB_IESCAP", "Incluir en escaparate"}};
    for (const TFlag &f : flags) {
        auto *c = CrearControl<QCheckBox>(pagina, QString::fromLatin1(f.columna));
        c->setText(QString::fromUtf8(f.texto));
        opciones->addWidget(c);
    }
    opciones->addWidget(TBXButton6);
    opciones->addStretch();
    auto *traduccion = new QVBoxLayout;
    traduccion->addWidget(EtiquetaControl(pagina, QStringLiteral("Idioma"), cbIdioma));
    traduccion->addWidget(cbIdioma);
    traduccion->addWidget(btTRaducir);
    traduccion->addStretch();

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Anuncio original"), pagina), 0, 0, 1, 2);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Cabecera"), cab), 1, 0);
    g->addWidget(cab, 1, 1);
    g->addWidget(cuerpo, 2, 0, 1, 2);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Pie"), pie), 3, 0);
    g->addWidget(pie, 3, 1);
    g->addWidget(palabras, 4, 1, Qt::AlignRight);
    g->addLayout(opciones, 1, 2, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Traducción online"), pagina), 5, 0, 1, 2);
    g->addWidget(new tkqlabelInfo(QStringLiteral("La traducción online necesita una conexión a Internet y utiliza un "
                                                 "servicio público de traducción web."),
                                  pagina),
                 6, 0, 1, 3);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Cabecera"), trCab), 7, 0);
    g->addWidget(trCab, 7, 1);
    g->addWidget(trCuerpo, 8, 0, 1, 2);
    g->addWidget(EtiquetaControl(pagina, QStringLiteral("Pie"), trPie), 9, 0);
    g->addWidget(trPie, 9, 1);
    g->addLayout(traduccion, 7, 2, 3, 1);

    auto *l = new QVBoxLayout(pagina);
    l->addWidget(info);
    l->addLayout(g);
    l->addStretch();

    // The count is refreshed on every change to the advert body, typed or set by PonerAnuncio.
    connect(PUB_BODY, &QPlainTextEdit::textChanged, this, &TpagAnuncio::ContarAnuncio);
    connect(TBXButton6, &QPushButton::clicked, this, &TpagAnuncio::generar);
    connect(btTRaducir, &QPushButton::clicked, this, &TpagAnuncio::traducir);
}

// Finds the limit box by its object name and rounds its value to a whole number.
int TpagAnuncio::MaxPalabras() const
{
    return qRound(findChild<TRxSpinEdit *>(QStringLiteral("PUB_MAX_PAL"))->Value());
}

QStringList TpagAnuncio::LineasAnuncio() const
{
    // The lines the memo wraps its paragraphs into, as the reader sees them.
    QStringList lineas;
    // Polishing first gives the memo its font, so the lines are laid out as the reader sees them.
    PUB_BODY->ensurePolished();
    // The memo lays out only the paragraphs it has had to show; the others
    // are laid out here, at the same width.
    auto *documento = qobject_cast<QPlainTextDocumentLayout *>(PUB_BODY->document()->documentLayout());
    for (QTextBlock b = PUB_BODY->document()->begin(); b.isValid(); b = b.next()) {
        if (documento)
            documento->ensureBlockLayout(b);
        const QTextLayout *disposicion = b.layout();
        // A paragraph with no laid-out lines counts as one line holding its whole text; an empty
        // paragraph gives one empty line.
        if (!disposicion || disposicion->lineCount() == 0) {
            lineas << b.text();
            continue;
        }
        for (int i = 0; i < disposicion->lineCount(); ++i) {
            const QTextLine linea = disposicion->lineAt(i);
            // Each line is the slice of its paragraph between the line's start and its length, so
            // the blank at a wrap stays at the end of the line.
            lineas << b.text().mid(linea.textStart(), linea.textLength());
        }
    }
    return lineas;
}

// Replaces the whole body; the counter updates through the textChanged connection.
void TpagAnuncio::PonerAnuncio(const QString &texto)
{
    PUB_BODY->setPlainText(texto);
}

// Letters are counted over the whole text with QChar::isLetter, so digits, spaces and punctuation
// do not count: "Piso luminoso" has 12 letters. Words are counted line by line, as wrapped on
// screen, by ContarPalabras.
void TpagAnuncio::ContarAnuncio()
{
    int letras = 0;
    for (const QChar c : PUB_BODY->toPlainText())
        letras += c.isLetter() ? 1 : 0;
    int palabras = 0;
    for (const QString &linea : LineasAnuncio()) {
        QString l = linea;
        while (l.endsWith(u' '))
            l.chop(1);   // the blank a line was wrapped at is not a word
        palabras += ContarPalabras(l);
    }
    lbPalabras->setText(QStringLiteral("%1 letras en %2 Palabras usadas").arg(letras).arg(palabras));
}

// Each call adds the text as a new paragraph at the end of the translated body.
void TpagAnuncio::AnadirTraduccion(const QString &linea)
{
    PUB_TR_BODY->appendPlainText(linea);
}

// Gives the code for the chosen language: index 0 gives en, 1 fr and 2 de. No selection, or any
// other index, falls back to en.
QString TpagAnuncio::IdiomaDestino() const
{
    static const char *const codigos[] = {"en", "fr", "de"};
    const int i = cbIdioma->currentIndex();
    return QLatin1String(i >= 0 && i < 3 ? codigos[i] : "en");
}

// While a translation runs, the button is disabled and its label says so, so it cannot be pressed
// twice.
void TpagAnuncio::Traduciendo(bool si)
{
    btTRaducir->setEnabled(!si);
    btTRaducir->setText(si ? QStringLiteral("Traduciendo...") : QStringLiteral("Traducir"));
}
