/*
 * Keeps the template's page set-up in [pagina] of the ini file, edits it in a dialog with a small
 * scaled preview, and prints a rich text on one page with it. CargarConfigPagina fills a
 * ConfigPagina from the ini file. The dialog loads it in FormCreate and writes it back on "Grabar
 * cambios", and DibujarVistaPagina redraws the preview after each change of margin or photo
 * position. TkqImprimirPlantilla needs its Config and its Texto filled before Imprimir. Imprimir
 * asks for a printer, then Dibujar lays the page out with Calcular in device pixels and paints the
 * ghost photo and the text.
 */
#include "frplcnf.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "kqcomando.h"
#include "kqfichero.h"
#include "kqidm.h"
#include "kqlbinf.h"
#include "rxedit.h"
#include "ulog.h"
#include "upath.h"
#include "urtf.h"

namespace {

const QString kPagina = QStringLiteral("pagina");

// A missing or non-numeric key falls back to `defecto`, then the value is held to 0-MaxMargen:
// "-50" gives 0, "5000" gives 3000.
int Margen(const QString &clave, int defecto)
{
    return std::clamp(EnteroDef(LeerIni(kPagina, clave), defecto), 0, int(MaxMargen));
}

// Whole hundredths of a centimetre, so the key reads back as a number.
QString TextoMargen(double centimetros)
{
    // Hundredths of a centimetre are tenths of a millimetre, the unit CargarConfigPagina reads
    // back: 2.5 cm is stored as "250".
    return QString::number(qRound(centimetros * 100));
}

// The photo symbol of the preview: a small camera.
QImage SimboloFoto()
{
    // The 21x17 size matches the fixed size of `sim_img`. With a one-pixel pen, drawRect covers
    // width+1 by height+1, so the body fills columns 0-20 and rows 3-16.
    QImage img(21, 17, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(0, 3, 20, 13);
    p.drawRect(6, 0, 7, 3);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(10, 9), 4, 4);
    return img;
}

// Two decimals and a range of 0 to MaxMargen/100, i.e. 0-30 cm, so every value the box allows
// stores within Margen's clamp.
TRxSpinEdit *Centimetros(const char *nombre, QWidget *padre)
{
    auto *s = new TRxSpinEdit(padre);
    s->setObjectName(QLatin1String(nombre));
    s->setDecimals(2);
    s->setRange(0, MaxMargen / 100);
    return s;
}

int DecimasAPixels(int dpi, qint32 decimas)
{
    // There are 254 tenths of a millimetre to the inch: 300 (3 cm) at 600 dpi gives 708.66,
    // rounded to 709 pixels.
    return qRound(double(dpi) * decimas / 254.0);
}

} // namespace

// Spaces around the number are ignored. Empty text, text that is not a number, or a number too big
// for an int all give `defecto`.
int EnteroDef(const QString &texto, int defecto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : defecto;
}

void CargarConfigPagina(ConfigPagina &config)
{
    // A default-built ConfigPagina supplies the defaults, so they are written only in the struct.
    const ConfigPagina defecto;
    config.mizquierdo = Margen(QStringLiteral("mizquierdo"), defecto.mizquierdo);
    config.mderecho = Margen(QStringLiteral("mderecho"), defecto.mderecho);
    config.msuperior = Margen(QStringLiteral("msuperior"), defecto.msuperior);
    config.minferior = Margen(QStringLiteral("minferior"), defecto.minferior);
    // The position is not range-checked here. The dialog shows an out-of-range value as no
    // selection, and Calcular treats it as no photo.
    config.posimagen = EnteroDef(LeerIni(kPagina, QStringLiteral("posimagen")), defecto.posimagen);
    config.imgFantasma = LeerIniSiNo(kPagina, QStringLiteral("imgFantasma"));
}

QImage DibujarVistaPagina(QSize tamano, const QImage &simbolo, const QColor &fondo, int posicion, double superior,
                          double inferior, double izquierdo, double derecho)
{
    // Three pixels are kept at the right and bottom for the page's shadow.
    const int W = tamano.width() - 3;
    const int H = tamano.height() - 3;
    QImage img(tamano, QImage::Format_RGB32);
    img.fill(fondo);
    QPainter p(&img);
    p.fillRect(QRect(3, 3, W, H), Qt::black);   // the page's shadow
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // Drawn W-1 by H-1 because the pen adds a pixel, so the page covers exactly the W by H area
    // above its shadow.
    p.drawRect(QRect(0, 0, W - 1, H - 1));

    // The page is drawn 21 cm wide; the same scale serves both directions.
    const auto escala = [W](double v) { return qRound(W / 21.0 * v); };
    // With the 81-pixel preview, W is 78, so 1 cm is 3.71 pixels and the default 3 cm top margin
    // is 11 pixels.
    int sT = escala(superior);
    int sB = escala(inferior);
    int sL = escala(izquierdo);
    int sR = escala(derecho);
    const int gw = simbolo.width();
    const int gh = simbolo.height();
    // For top and left, the symbol is drawn at the margin and the margin then grows past it. For
    // bottom and right, the margin grows first and the symbol is placed from it, so the symbol
    // lies just inside the margin. Any other position reserves nothing.
    switch (posicion) {
    case piSuperior:
        p.drawImage(QPoint((W - gw) / 2, sT), simbolo);
        sT += gh;
        break;
    case piInferior:
        sB += gh;
        p.drawImage(QPoint((W - gw) / 2, H - sB), simbolo);
        break;
    case piIzquierda:
        p.drawImage(QPoint(sL, (H - gh) / 2), simbolo);
        sL += gw;
        break;
    case piDerecha:
        sR += gw;
        p.drawImage(QPoint(W - sR, (H - gh) / 2), simbolo);
        break;
    default:
        break;
    }

    // Lines of text, in pairs.
    for (int y = sT; y < H - sB; y += 5) {
        p.drawLine(sL, y, W - sR - 1, y);
        p.drawLine(sL, y + 2, W - sR - 1, y + 2);
    }
    // Closes the text area along its bottom edge.
    p.drawLine(sL, H - sB, W - sR - 1, H - sB);
    return img;
}

// ---------------------------------------------------------------- dialog

TfrConfiguraPagina::TfrConfiguraPagina(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frConfiguraPagina"));
    setWindowTitle(QString::fromUtf8("Configurar página"));
    SetTag(this, 188);

    msuperior = Centimetros("msuperior", this);
    minferior = Centimetros("minferior", this);
    mizquierdo = Centimetros("mizquierdo", this);
    mderecho = Centimetros("mderecho", this);
    const auto etiqueta = [this](const char *nombre, const QString &texto, int tag, QWidget *editor) {
        auto *l = new QLabel(texto, this);
        l->setObjectName(QLatin1String(nombre));
        l->setBuddy(editor);
        SetTag(l, tag);
        return l;
    };

    tkqlabelInfo1 = new tkqlabelInfo(QString::fromUtf8("Las unidades son en centímetros."), this);
    tkqlabelInfo1->setObjectName(QStringLiteral("tkqlabelInfo1"));
    SetTag(tkqlabelInfo1, 195);

    posimagen = new QListWidget(this);
    posimagen->setObjectName(QStringLiteral("posimagen"));
    // Six entries, the last one empty, so the list index is the position value of the enum.
    posimagen->addItems({QStringLiteral("Sin imagen"), QStringLiteral("Superior"), QStringLiteral("Inferior"),
                         QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QString()});
    // Tall enough for all six rows plus the frame.
    posimagen->setFixedHeight(posimagen->sizeHintForRow(0) * 6 + 2 * posimagen->frameWidth());

    imgfantasma = new QCheckBox(QStringLiteral("Imprimir foto \"fantasma\""), this);
    imgfantasma->setObjectName(QStringLiteral("imgfantasma"));
    SetTag(imgfantasma, 198);

    auto *vista = new QGroupBox(QStringLiteral("Vista preliminar"), this);
    vista->setObjectName(QStringLiteral("GroupBox1"));
    papel = new QLabel(vista);
    papel->setObjectName(QStringLiteral("papel"));
    papel->setFixedSize(81, 105);
    sim_img = new QLabel(vista);
    sim_img->setObjectName(QStringLiteral("sim_img"));
    sim_img->setFixedSize(21, 17);
    sim_img->setPixmap(QPixmap::fromImage(SimboloFoto()));
    // Never shown; it only holds the symbol that ActualizarVistaPagina passes to the preview.
    sim_img->hide();
    auto *enVista = new QVBoxLayout(vista);
    enVista->addWidget(papel, 0, Qt::AlignCenter);

    TBXButton1 = new QPushButton(QStringLiteral("Grabar cambios"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    SetTag(TBXButton1, 2);
    TBXButton2 = new QPushButton(QStringLiteral("Cancelar"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    SetTag(TBXButton2, 197);

    auto *margenes = new QGridLayout;
    margenes->addWidget(etiqueta("lbSuperior", QStringLiteral("Superior"), 193, msuperior), 0, 0);
    margenes->addWidget(msuperior, 0, 1);
    margenes->addWidget(etiqueta("lbInferior", QStringLiteral("Inferior"), 194, minferior), 1, 0);
    margenes->addWidget(minferior, 1, 1);
    margenes->addWidget(etiqueta("lbIzquierdo", QStringLiteral("Izquierdo"), 191, mizquierdo), 2, 0);
    margenes->addWidget(mizquierdo, 2, 1);
    margenes->addWidget(etiqueta("lbDerecho", QStringLiteral("Derecho"), 192, mderecho), 3, 0);
    margenes->addWidget(mderecho, 3, 1);
    margenes->addWidget(tkqlabelInfo1, 4, 0, 1, 2);
    margenes->addWidget(etiqueta("lbPosicion", QStringLiteral("Posicion de la imagen"), 196, posimagen), 5, 0, 1, 2);
    margenes->addWidget(posimagen, 6, 0, 1, 2);
    margenes->addWidget(imgfantasma, 7, 0, 1, 2);

    auto *cuerpo = new QHBoxLayout;
    cuerpo->addLayout(margenes);
    cuerpo->addWidget(vista, 0, Qt::AlignTop);
    auto *pie = new QHBoxLayout;
    pie->addStretch(1);
    pie->addWidget(TBXButton1);
    pie->addWidget(TBXButton2);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(cuerpo);
    todo->addLayout(pie);
    // The dialog takes the size of its layout and cannot be resized.
    todo->setSizeConstraint(QLayout::SetFixedSize);

    connect(TBXButton1, &QPushButton::clicked, this, [this] {
        EjecutarComando([this] { TBXButton1Click(); }, lcFoundation());
    });
    // Cancelling writes nothing to the ini file.
    connect(TBXButton2, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();

    // Connected after the values are in, so the preview is drawn once on opening.
    for (TRxSpinEdit *s : {msuperior, minferior, mizquierdo, mderecho})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrConfiguraPagina::ActualizarVistaPagina);
    connect(posimagen, &QListWidget::currentRowChanged, this, &TfrConfiguraPagina::ActualizarVistaPagina);
}

void TfrConfiguraPagina::FormCreate()
{
    // The base set-up runs before the fields are filled.
    Tfrdep_base::FormCreate();
    ConfigPagina c;
    CargarConfigPagina(c);
    // Stored values are tenths of a millimetre, and the boxes show centimetres.
    msuperior->setValue(c.msuperior / 100.0);
    minferior->setValue(c.minferior / 100.0);
    mizquierdo->setValue(c.mizquierdo / 100.0);
    mderecho->setValue(c.mderecho / 100.0);
    // An out-of-range position shows as no selection (-1), and the preview then draws no photo.
    posimagen->setCurrentRow(c.posimagen >= 0 && c.posimagen < posimagen->count() ? c.posimagen : -1);
    imgfantasma->setChecked(c.imgFantasma);
    // Drawn by hand because the change signals are not connected yet.
    ActualizarVistaPagina();
}

void TfrConfiguraPagina::ActualizarVistaPagina()
{
    // Uses the current box values in centimetres, the hidden label's symbol and the form's window
    // colour as the background.
    papel->setPixmap(QPixmap::fromImage(DibujarVistaPagina(papel->size(), sim_img->pixmap().toImage(),
                                                           palette().color(QPalette::Window), posimagen->currentRow(),
                                                           msuperior->value(), minferior->value(),
                                                           mizquierdo->value(), mderecho->value())));
}

void TfrConfiguraPagina::TBXButton1Click()
{
    // Written in the unit and under the keys that CargarConfigPagina reads.
    EscribirIni(kPagina, QStringLiteral("mizquierdo"), TextoMargen(mizquierdo->value()));
    EscribirIni(kPagina, QStringLiteral("mderecho"), TextoMargen(mderecho->value()));
    EscribirIni(kPagina, QStringLiteral("msuperior"), TextoMargen(msuperior->value()));
    EscribirIni(kPagina, QStringLiteral("minferior"), TextoMargen(minferior->value()));
    // With no row selected, -1 is written, which reads back as no photo.
    EscribirIni(kPagina, QStringLiteral("posimagen"), QString::number(posimagen->currentRow()));
    EscribirIni(kPagina, QStringLiteral("imgFantasma"), imgfantasma->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    accept();
}

// ---------------------------------------------------------------- printing

std::function<bool(QWidget *, QPrinter &)> TkqImprimirPlantilla::DialogoImpresora = [](QWidget *parent,
                                                                                      QPrinter &impresora) {
    // True only when the dialog is accepted. The choices made there are left in `impresora`.
    QPrintDialog dialogo(&impresora, parent);
    return dialogo.exec() == QDialog::Accepted;
};

// `Texto` is a child of this object, so it is deleted with it.
TkqImprimirPlantilla::TkqImprimirPlantilla(QWidget *parent) : QObject(parent), Texto(new QTextDocument(this))
{
    setObjectName(QStringLiteral("kqImprimirPlantilla"));
}

void TkqImprimirPlantilla::CargarFichero(const QString &fichero)
{
    QString error;
    // The reader's error text becomes the exception's message.
    if (!LeerFicheroRtf(fichero, *Texto, &error))
        throw EInOutError(error);
}

TkqImprimirPlantilla::Disposicion TkqImprimirPlantilla::Calcular(QSize pagina, int dpiX, int dpiY) const
{
    // Each axis is converted at its own resolution, since dpiX and dpiY may differ.
    const auto x = [dpiX](qint32 v) { return DecimasAPixels(dpiX, v); };
    const auto y = [dpiY](qint32 v) { return DecimasAPixels(dpiY, v); };
    const int W = pagina.width();
    const int H = pagina.height();
    qint32 T = Config.msuperior;
    qint32 B = Config.minferior;
    qint32 L = Config.mizquierdo;
    qint32 R = Config.mderecho;
    Disposicion d;
    // At a side the photo box is portrait (1000 by 1500). At the top or bottom it is landscape
    // (1500 by 1000).
    const bool vertical = Config.posimagen == piIzquierda || Config.posimagen == piDerecha;
    const int ancho = x(AnchoFoto(vertical));
    const int alto = y(AltoFoto(vertical));
    d.hayFoto = true;
    switch (Config.posimagen) {
    case piSuperior:
        // At 600 dpi with the defaults, the photo is 3543 by 2362 pixels at y 709. The top margin
        // grows by 1000, the photo's height, so the text starts at y(1300), which is 3071.
        d.foto = QRect((W - ancho) / 2, y(T), ancho, alto);
        T += 1000;
        break;
    case piInferior:
        // The margin grows by the photo's height before placing it, so the photo's top is H - y(B
        // + 1000).
        B += 1000;
        d.foto = QRect((W - ancho) / 2, H - y(B), ancho, alto);
        break;
    case piIzquierda:
        d.foto = QRect(x(L), (H - alto) / 2, ancho, alto);
        L += 1000;
        break;
    case piDerecha:
        // Here 1000 is the portrait photo's width.
        R += 1000;
        d.foto = QRect(W - x(R), (H - alto) / 2, ancho, alto);
        break;
    default:
        d.hayFoto = false;
        break;
    }
    // Margins larger than the page give a text box of zero or negative size, which Dibujar checks.
    d.texto = QRect(x(L), y(T), W - x(R) - x(L), H - y(B) - y(T));
    return d;
}

void TkqImprimirPlantilla::DibujarFotoFantasma(QPainter &painter, const QRect &caja) const
{
    // Shrunk by one pixel so the one-pixel outline stays inside the box. The diagonals run corner
    // to corner.
    painter.drawRect(caja.adjusted(0, 0, -1, -1));
    painter.drawLine(caja.topLeft(), caja.bottomRight());
    painter.drawLine(caja.bottomLeft(), caja.topRight());
}

void TkqImprimirPlantilla::Dibujar(QPainter &painter) const
{
    // The device's own size is taken as the page, so margins count from the edge of the printable
    // area.
    QPaintDevice *dispositivo = painter.device();
    const Disposicion d = Calcular(QSize(dispositivo->width(), dispositivo->height()), dispositivo->logicalDpiX(),
                                   dispositivo->logicalDpiY());
    // Without imgFantasma, the photo's place is only left empty.
    if (d.hayFoto && Config.imgFantasma)
        DibujarFotoFantasma(painter, d.foto);
    if (d.texto.width() <= 0 || d.texto.height() <= 0)
        return;

    // Laid out for the device, one page tall: lines that cross the page's
    // end move to a second page, which is never drawn.
    const std::unique_ptr<QTextDocument> copia(Texto->clone());
    // Lays the text out with the device's metrics, so line breaks match the printed fonts.
    copia->documentLayout()->setPaintDevice(dispositivo);
    // No document margin, so the text starts exactly at the page's margins.
    copia->setDocumentMargin(0);
    copia->setPageSize(d.texto.size());
    painter.save();
    painter.translate(d.texto.topLeft());
    // The clip is the text box, so only the first page of the layout is painted.
    copia->drawContents(&painter, QRectF(QPointF(0, 0), d.texto.size()));
    painter.restore();
}

bool TkqImprimirPlantilla::Imprimir(const QString &titulo)
{
    // Printer resolution, so Calcular's pixel sizes are in printer dots.
    QPrinter impresora(QPrinter::HighResolution);
    // Returns false when the dialog is cancelled. A parent that is not a widget leaves the dialog
    // without one.
    if (!DialogoImpresora(qobject_cast<QWidget *>(parent()), impresora))
        return false;
    impresora.setDocName(titulo);
    TSalidaImpresora salida(impresora);
    QPainter painter;
    // Raised when the printer cannot start painting.
    if (!painter.begin(&impresora))
        throw std::runtime_error("No se ha podido iniciar la impresión de la plantilla.");
    Dibujar(painter);
    QString error;
    // The checks short-circuit, so Confirmar is reached only after the painter ended and the
    // printer is not in error.
    const bool ok = painter.end() && impresora.printerState() != QPrinter::Error && salida.Confirmar(&error);
    if (!ok)
        throw std::runtime_error(QStringLiteral("No se ha podido imprimir la plantilla. %1").arg(error).trimmed().toStdString());
    return true;
}
