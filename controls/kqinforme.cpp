/*
 * Lays out a banded report in hundredths of a millimetre, paints it on any QPainter, and shows it
 * in a preview dialog. TInforme::Maquetar advances an Estado (next row, next group start) through
 * one page, placing header, group, detail, summary and footer bands by height alone. PaginarHasta
 * records in FPaginas the Estado each page starts from, lazily, until a page ends the report.
 * PintarPagina lays out only the requested page with its bands, paints the detail fills, then each
 * band, then the too-wide cells collected in a Lienzo. Imprimir and the preview's THoja both paint
 * through PintarPagina, at printer and screen scale.
 */
#include "kqinforme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextLayout>
#include <QtMath>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "kqfichero.h"
#include "ctllog.h"
#include "kqcomando.h"
#include "rep_base.h"

namespace {

// Pages are laid out and painted in hundredths of a millimetre, so band
// heights add up exactly and fonts get whole pixel sizes.
constexpr double kCentesimas = 100.0;
// Rounds to the nearest hundredth: 5.3 mm gives 530, 27.5 mm gives 2750.
int cm(double mm) { return qRound(mm * kCentesimas); }
// Inverse of cm, without rounding: 530 gives 5.3.
double mm(int centesimas) { return centesimas / kCentesimas; }

const QColor kMorado(128, 0, 128);
const QColor kMarino(0, 0, 128);

// Sizes are screen pixels at 96 per inch, as the listings were drawn.
QFont Letra(int pixeles, bool negrita = false, bool subrayada = false, bool cursiva = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    // Metrics then scale with the zoom, so the preview and the paper agree.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Pixel size in page units: 12 px is 12 × 25.4 / 96 = 3.175 mm, so 317.5 rounds to 318
    // hundredths.
    f.setPixelSize(qRound(pixeles * 25.4 / 96.0 * kCentesimas));
    f.setBold(negrita);
    f.setUnderline(subrayada);
    f.setItalic(cursiva);
    return f;
}

// Left and width are in mm and converted here; top and height are already hundredths, as band tops
// are once placed.
QRectF Caja(double izquierda, int arriba, double ancho, int alto)
{
    return QRectF(cm(izquierda), arriba, cm(ancho), alto);
}

// The agency mark of the page header, 140 x 82 screen pixels: a house
// over the suite's initials.
void PintarLogo(QPainter &p)
{
    // 140 px × 25.4 / 96 = 37.04 mm gives 3704 wide; 82 px gives 21.70 mm, 2170 high.
    const QRectF marco(0, 0, cm(140 * 25.4 / 96), cm(82 * 25.4 / 96));
    p.save();
    p.setPen(QPen(kMarino, 30));
    p.setBrush(QColor(235, 240, 255));
    // Inset by half the 30-wide pen, so the stroke's outer edge stays on the frame.
    p.drawRoundedRect(marco.adjusted(15, 15, -15, -15), 250, 250);

    const double w = marco.width();
    const double h = marco.height();
    QPainterPath casa;
    // Every point is a fraction of the frame, so the drawing follows the frame's size: a roof
    // triangle from 8 % to 36 % of the width over a wall rectangle.
    casa.moveTo(w * 0.08, h * 0.48);
    casa.lineTo(w * 0.22, h * 0.16);
    casa.lineTo(w * 0.36, h * 0.48);
    casa.closeSubpath();
    casa.addRect(QRectF(w * 0.12, h * 0.48, w * 0.20, h * 0.36));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 128));
    p.drawPath(casa);
    // The white rectangle is drawn over the wall, inside it.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(w * 0.19, h * 0.62, w * 0.06, h * 0.22));

    p.setPen(kMarino);
    p.setFont(Letra(34, true));
    p.drawText(QRectF(w * 0.40, 0, w * 0.56, h), Qt::AlignCenter, QStringLiteral("vz"));
    p.restore();
}

void PintarLinea(QPainter &p, int y)
{
    p.setPen(QPen(kMarino, 25));
    // Spans the usable width, 190 mm, 0.25 mm thick.
    p.drawLine(QPointF(0, y), QPointF(cm(TInforme::AnchoUtil()), y));
}

} // namespace

// Row 0 is always a start when filas is positive, then each row whose text differs from the
// previous row's: texts A, A, B, B, A give {0, 2, 4}. No rows give an empty list.
std::vector<int> TGrupoInforme::Cambios(int filas, const std::function<QString(int)> &texto)
{
    std::vector<int> inicios;
    QString anterior;
    for (int f = 0; f < filas; ++f) {
        QString actual = texto(f);
        if (f == 0 || actual != anterior)
            inicios.push_back(f);
        anterior = std::move(actual);
    }
    return inicios;
}

// A negative row count becomes 0, which gives the one-page empty report.
TInforme::TInforme(TDisenoInforme diseno, int filas) : FDiseno(std::move(diseno)), FFilas(qMax(0, filas))
{
    // A fresh page must hold a group header and one row, or nothing would
    // ever move on to the next page.
    const double cuerpo = AltoPapel - 2 * Margen - AltoCabecera - AltoPie;
    // cuerpo is 297 − 20 − 32.5 − 8.5 = 236 mm, so the detail height is held within [0.1, 227.5]
    // mm.
    FDiseno.AltoDetalle = qBound(0.1, FDiseno.AltoDetalle, cuerpo - AltoGrupo);
    // The first page starts at row 0 and group 0; FPaginas is never empty, which PaginarHasta
    // relies on when it reads back().
    FPaginas.push_back(Estado{});
    // Bit 0 of the index is bold and bit 1 italic, the same mapping LetraDe uses to pick a font.
    for (int i = 0; i < 4; ++i)
        FLetrasDetalle[i] = Letra(12, i & 1, false, i & 2);
}

QString TInforme::TextoCelda(int fila, int columna) const
{
    // An out-of-range row or column, or a column without a text function, gives an empty string.
    if (columna < 0 || columna >= FDiseno.Columnas.size() || fila < 0 || fila >= FFilas)
        return {};
    const TColumnaInforme &c = FDiseno.Columnas.at(columna);
    if (!c.Texto)
        return {};
    QString texto = c.Texto(fila);
    // The full text is measured in the column's font, in hundredths, against the column width; the
    // short text replaces it unmeasured.
    if (c.TextoCorto && MaquetarCelda(LetraDe(c), texto).Ancho > cm(c.Ancho))
        return c.TextoCorto(fila);
    return texto;
}

bool TInforme::EmpiezaGrupo(const Estado &e) const
{
    const std::vector<int> &inicios = FDiseno.Grupo.Inicios;
    // True only while grouping is active and the next unconsumed group start is exactly the
    // current row.
    return FDiseno.Grupo.Activo() && e.grupo < int(inicios.size()) && inicios[size_t(e.grupo)] == e.fila;
}

// Works in hundredths from y just under the page header. fondo is the footer's top: (297 − 20 −
// 8.5) mm = 26850. Each pass places at most one group header, then a run of rows up to the next
// group start or the page bottom. With bandas null only e moves, so pages are counted without
// building band lists.
bool TInforme::Maquetar(Estado &e, QList<TBandaColocada> *bandas) const
{
    // Converts positions back to mm, and does nothing when only counting.
    const auto poner = [bandas](TBandaInforme tipo, int fila, int arriba, int alto) {
        if (bandas)
            bandas->append({tipo, fila, mm(arriba), mm(alto)});
    };
    const std::vector<int> &inicios = FDiseno.Grupo.Inicios;
    const int fondo = cm(AltoPapel - 2 * Margen - AltoPie);
    const int alto = cm(FDiseno.AltoDetalle);
    const int altoGrupo = cm(AltoGrupo);

    poner(TBandaInforme::Cabecera, -1, 0, cm(AltoCabecera));
    int y = cm(AltoCabecera);
    bool fin = false;
    for (;;) {
        // Steps past group starts already behind the row, so e.grupo names the first start at or
        // after e.fila.
        while (e.grupo < int(inicios.size()) && inicios[size_t(e.grupo)] < e.fila)
            ++e.grupo;
        // All rows placed: the summary goes here only if it fits above the footer. Otherwise fin
        // stays false, and the next page holds only header, summary and footer.
        if (e.fila >= FFilas) {
            if (y + cm(AltoResumen) <= fondo) {
                poner(TBandaInforme::Resumen, -1, y, cm(AltoResumen));
                fin = true;
            }
            break;
        }
        if (EmpiezaGrupo(e)) {
            // A group header never stays alone at the foot of a page.
            if (y + altoGrupo + alto > fondo)
                break;
            poner(TBandaInforme::Grupo, e.fila, y, altoGrupo);
            y += altoGrupo;
            ++e.grupo;
        }
        // The run of rows ends at the next group's first row, so the following pass places that
        // group's header.
        const int finTramo = FDiseno.Grupo.Activo() && e.grupo < int(inicios.size()) ? inicios[size_t(e.grupo)] : FFilas;
        // With 5.3 mm rows on a page without group headers: (26850 − 3250) / 530 = 44 rows, the
        // remainder left blank.
        const int filas = std::min((fondo - y) / alto, finTramo - e.fila);
        if (filas <= 0)
            break;
        for (int i = 0; bandas && i < filas; ++i)
            poner(TBandaInforme::Detalle, e.fila + i, y + i * alto, alto);
        y += filas * alto;
        e.fila += filas;
    }
    // Every page gets its footer at the same height, however full the page is.
    poner(TBandaInforme::Pie, -1, fondo, cm(AltoPie));
    return fin;
}

void TInforme::PaginarHasta(int indice)
{
    // Resumes from the last known page start, so reaching page n lays out only pages not yet
    // counted. The final page's start is already stored when Maquetar returns true.
    while (!FCompleto && int(FPaginas.size()) <= indice) {
        Estado e = FPaginas.back();
        if (Maquetar(e, nullptr))
            FCompleto = true;
        else
            FPaginas.push_back(e);
    }
}

int TInforme::NumeroPaginas()
{
    // INT_MAX runs pagination to the end; the loop stops on FCompleto.
    PaginarHasta(INT_MAX);
    return int(FPaginas.size());
}

TPaginaInforme TInforme::Pagina(int indice)
{
    TPaginaInforme pagina;
    // A negative or past-the-end index gives a page numbered 0 with no bands.
    if (indice < 0)
        return pagina;
    PaginarHasta(indice);
    if (indice >= int(FPaginas.size()))
        return pagina;
    // A copy, so laying the page out again with bands leaves FPaginas unchanged.
    Estado e = FPaginas[size_t(indice)];
    Maquetar(e, &pagina.Bandas);
    pagina.Numero = indice + 1;
    return pagina;
}

void TInforme::PintarPagina(QPainter &p, int indice)
{
    const TPaginaInforme pagina = Pagina(indice);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The margin is applied in mm before switching to hundredths, so band positions count from the
    // usable area's top-left corner.
    p.translate(Margen, Margen);
    p.scale(1 / kCentesimas, 1 / kCentesimas);
    // The fills go first so no row's background covers a neighbouring row's text. A fresh Lienzo
    // per page starts with no pen cached and no cut cells.
    PintarFondos(p, pagina);
    Lienzo lienzo;
    for (const TBandaColocada &b : pagina.Bandas)
        PintarBanda(p, b, pagina.Numero, lienzo);
    PintarCortadas(p, lienzo);
    p.restore();
}

void TInforme::PintarFondos(QPainter &p, const TPaginaInforme &pagina) const
{
    if (!FDiseno.ColorDetalle)
        return;
    // All of a page's fills at once, one brush per colour (see Lienzo).
    const int ancho = cm(AnchoUtil());
    // Colours are kept in first-seen order with a linear search, one drawRects per distinct
    // colour.
    QList<std::pair<QColor, QList<QRectF>>> porColor;
    for (const TBandaColocada &b : pagina.Bandas) {
        if (b.Tipo != TBandaInforme::Detalle)
            continue;
        const QColor color = FDiseno.ColorDetalle(b.Fila);
        auto it = std::find_if(porColor.begin(), porColor.end(), [&color](const auto &c) { return c.first == color; });
        if (it == porColor.end())
            it = porColor.insert(porColor.end(), {color, {}});
        it->second.append(QRectF(0, cm(b.Arriba), ancho, cm(b.Alto)));
    }
    p.save();
    p.setPen(Qt::NoPen);
    for (const auto &[color, cajas] : std::as_const(porColor)) {
        p.setBrush(color);
        p.drawRects(cajas.constData(), int(cajas.size()));
    }
    p.restore();
}

const TInforme::Celda &TInforme::MaquetarCelda(int letra, const QString &texto) const
{
    // The returned reference points into this hash, so callers must use it before this method is
    // called again.
    QHash<QString, Celda> &celdas = FCeldas[letra];
    auto it = celdas.constFind(texto);
    if (it != celdas.constEnd())
        return *it;
    constexpr qsizetype kMaximo = 20000;
    // At 20000 entries the whole font's cache is dropped, rather than evicting single entries.
    if (celdas.size() >= kMaximo)
        celdas.clear();
    // One line, as QPainter lays out a text that does not wrap.
    QTextLayout maqueta(texto, FLetrasDetalle[letra]);
    maqueta.setCacheEnabled(true);   // keeps the shaping for glyphRuns()
    QTextOption opcion;
    opcion.setTextDirection(Qt::LeftToRight);
    maqueta.setTextOption(opcion);
    maqueta.beginLayout();
    QTextLine linea = maqueta.createLine();
    linea.setLineWidth(0x01000000);
    linea.setPosition(QPointF(0, 0));
    maqueta.endLayout();
    Celda c;
    // The glyph runs are positioned relative to the line at (0, 0), so drawing them at a cell's
    // origin places the text.
    c.Glifos = maqueta.glyphRuns();
    c.Ancho = linea.naturalTextWidth();
    c.Avance = linea.horizontalAdvance();
    c.Alto = linea.height();
    c.Ascenso = linea.ascent();
    return *celdas.insert(texto, std::move(c));
}

void TInforme::PintarCelda(QPainter &p, const QRectF &caja, Qt::Alignment alineacion, int letra, const QString &texto,
                           Lienzo &lienzo, bool numero)
{
    // Several lines, or right-to-left text: QPainter's own layout.
    if (texto.isRightToLeft()
        || std::any_of(texto.cbegin(), texto.cend(),
                       [](QChar ch) { return ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator; })) {
        p.setFont(FLetrasDetalle[letra]);
        p.drawText(caja, int(alineacion & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, texto);
        return;
    }
    if (texto.isEmpty())
        return;
    // Placed as QPainter::drawText places one line in a box: vertically
    // centred, and cut at the box only when it does not fit.
    const Celda &c = MaquetarCelda(letra, texto);
    // x places the glyphs using the advance, and xCaja places the natural-width box tested for
    // fit. Right-aligned in a 1720-wide box, Avance 1500 and Ancho 1560 give x = 220 and xCaja =
    // 160.
    qreal x = 0;
    qreal xCaja = 0;
    if (alineacion & Qt::AlignRight) {
        x = caja.width() - c.Avance;
        xCaja = caja.width() - c.Ancho;
    } else if (alineacion & Qt::AlignHCenter) {
        x = (caja.width() - c.Avance) / 2;
        xCaja = (caja.width() - c.Ancho) / 2;
    }
    // A 530-high box and a 430-high line give y = 50.
    const qreal y = (caja.height() - c.Alto) / 2;
    const QPointF origen(caja.x() + x, caja.y() + y);
    const QRectF ocupa(caja.x() + xCaja, caja.y() + y, c.Ancho, c.Alto);
    // The Ancho > 0 test keeps the division below from being by zero.
    if (numero && c.Ancho > caja.width() && c.Ancho > 0) {
        // A number too wide is made smaller, whole, filling its column, on
        // the baseline of the row's other cells.
        const qreal escala = caja.width() / c.Ancho;
        p.save();
        p.translate(caja.x(), caja.y() + y + c.Ascenso * (1 - escala));
        p.scale(escala, escala);
        for (const QGlyphRun &g : c.Glifos)
            p.drawGlyphRun(QPointF(0, 0), g);
        p.restore();
    } else if (caja.contains(ocupa)) {
        for (const QGlyphRun &g : c.Glifos)
            p.drawGlyphRun(origen, g);
    } else if (ocupa.top() >= caja.top() && ocupa.bottom() <= caja.bottom()) {
        // Too wide only: cut at its column, with the others of the page.
        const QRectF franja(caja.x(), -cm(Margen), caja.width(), cm(AltoPapel));
        // The strip runs the paper's full height, so every cut cell of this column on the page has
        // an identical rectangle for PintarCortadas to group on. The colour kept is the pen
        // PintarBanda set for this column.
        lienzo.Cortadas.push_back({franja, lienzo.Color, origen, c.Glifos});
    } else {
        // Taller than the row: clipped at its own box, at once.
        p.save();
        p.setClipRect(caja, Qt::IntersectClip);
        for (const QGlyphRun &g : c.Glifos)
            p.drawGlyphRun(origen, g);
        p.restore();
    }
}

void TInforme::PintarCortadas(QPainter &p, const Lienzo &lienzo)
{
    // For each strip not yet drawn, one clip is set, then every remaining cell with an exactly
    // equal strip is drawn in order. The pen changes only when the colour does.
    std::vector<bool> hecha(lienzo.Cortadas.size());
    for (size_t i = 0; i < lienzo.Cortadas.size(); ++i) {
        if (hecha[i])
            continue;
        const QRectF &franja = lienzo.Cortadas[i].Franja;
        p.save();
        p.setClipRect(franja, Qt::IntersectClip);
        for (size_t k = i; k < lienzo.Cortadas.size(); ++k) {
            const Lienzo::Cortada &c = lienzo.Cortadas[k];
            if (hecha[k] || c.Franja != franja)
                continue;
            if (p.pen().color() != c.Color)
                p.setPen(c.Color);
            for (const QGlyphRun &g : c.Glifos)
                p.drawGlyphRun(c.Origen, g);
            hecha[k] = true;
        }
        p.restore();
    }
}

void TInforme::PintarCabecera(QPainter &p) const
{
    // The origin is the band's top-left corner, set by PintarBanda.
    const int ancho = cm(AnchoUtil());
    PintarLogo(p);

    p.setPen(kMorado);
    p.setFont(Letra(19, true, true));
    // Title in the top 8 mm; the date is right-aligned in the top 5 mm; column titles fill the 5
    // mm below 27.5 mm.
    p.drawText(QRectF(0, 0, ancho, cm(8)), Qt::AlignHCenter | Qt::AlignTop, FDiseno.Titulo);

    p.setPen(Qt::black);
    p.setFont(Letra(11));
    p.drawText(QRectF(0, 0, ancho, cm(5)), Qt::AlignRight | Qt::AlignTop,
               FechaImpresion.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));

    // Titles start where their column starts and are never cut: a title
    // label grows to fit its text.
    p.setPen(kMarino);
    p.setFont(Letra(12, true));
    for (const TColumnaInforme &c : FDiseno.Columnas)
        p.drawText(Caja(c.Izquierda, cm(27.5), c.Ancho, cm(AltoCabecera - 27.5)),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, c.Titulo);
}

void TInforme::PintarBanda(QPainter &p, const TBandaColocada &b, int numero, Lienzo &lienzo)
{
    if (b.Tipo != TBandaInforme::Detalle)
        lienzo.Color = QColor();   // the other bands set their own pens and fonts
    const int y = cm(b.Arriba);
    const int alto = cm(b.Alto);
    const int ancho = cm(AnchoUtil());
    switch (b.Tipo) {
    case TBandaInforme::Cabecera:
        p.save();
        p.translate(0, y);
        PintarCabecera(p);
        p.restore();
        return;
    case TBandaInforme::Grupo:
        p.setPen(Qt::black);
        p.setFont(Letra(15, true));
        // b.Fila is the group's first row, and the text uses the group's own left and width.
        p.drawText(Caja(FDiseno.Grupo.Izquierda, y, FDiseno.Grupo.Ancho, alto), Qt::AlignLeft | Qt::AlignVCenter,
                   FDiseno.Grupo.Texto(b.Fila));
        return;
    case TBandaInforme::Detalle:   // its fill is painted with the page's fills
        for (int i = 0; i < FDiseno.Columnas.size(); ++i) {
            const TColumnaInforme &c = FDiseno.Columnas.at(i);
            if (!c.Texto)
                continue;
            // lienzo.Color is invalid after any other band, so the first cell of a row after them
            // sets the pen.
            if (c.Color != lienzo.Color) {
                p.setPen(c.Color);
                lienzo.Color = c.Color;
            }
            PintarCelda(p, Caja(c.Izquierda, y, c.Ancho, alto), c.Alineacion, LetraDe(c), TextoCelda(b.Fila, i), lienzo,
                        c.Numero);
        }
        return;
    case TBandaInforme::Pie:
        PintarLinea(p, y);
        p.setPen(Qt::black);
        p.setFont(Letra(11));
        // The text box starts 0.1 mm below the rule.
        p.drawText(QRectF(0, y + cm(1), ancho, alto - cm(1)), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página %1").arg(numero));
        return;
    case TBandaInforme::Resumen:
        PintarLinea(p, y);
        p.setPen(kMarino);
        p.setFont(Letra(13, true, true));
        p.drawText(QRectF(0, y + cm(3), ancho, cm(6)), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Nº de registros listados: %1").arg(FFilas));
        return;
    }
}

bool TInforme::Imprimir(QPrinter *impresora, QString *error)
{
    // A null printer gives false.
    if (!impresora)
        return false;
    // The margins are the report's own; the origin is the paper's corner.
    impresora->setFullPage(true);
    // Zero margins and full-page mode put the painter's origin at the paper's corner, which
    // PintarPagina offsets by Margen.
    impresora->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    if (impresora->docName().isEmpty())
        impresora->setDocName(FDiseno.Titulo);

    // Pages are counted first, and the printer's range is 1-based. With 12 pages, range 3–40
    // prints 3 to 12; a "to" below "from" prints only "from"; a "from" past the end returns false
    // before printing.
    const int total = NumeroPaginas();
    int desde = 1;
    int hasta = total;
    if (impresora->printRange() == QPrinter::PageRange && impresora->fromPage() > 0) {
        desde = std::max(1, impresora->fromPage());
        hasta = std::min(total, std::max(impresora->toPage(), desde));
    }
    if (desde > hasta)
        return false;

    TSalidaImpresora salida(*impresora);
    QPainter p;
    if (!p.begin(impresora))
        return false;
    // Device units per mm (about 47.2 at 1200 dpi), so PintarPagina gets millimetres.
    const double escala = impresora->resolution() / 25.4;
    p.scale(escala, escala);
    // Printers that cannot repeat a job get the pages once per copy.
    const int copias = impresora->supportsMultipleCopies() ? 1 : std::max(1, impresora->copyCount());
    bool ok = true;
    for (int copia = 0; ok && copia < copias; ++copia) {
        for (int i = desde; ok && i <= hasta; ++i) {
            // newPage precedes every page but the very first; one that fails stops both loops.
            if ((copia > 0 || i > desde) && !impresora->newPage())
                ok = false;
            else
                PintarPagina(p, i - 1);
        }
    }
    // The painter is ended even after a failure. Confirmar is asked only when all else succeeded.
    ok = p.end() && ok;
    return ok && impresora->printerState() != QPrinter::Error && salida.Confirmar(error);
}

// ------------------------------------------------------------ preview

namespace {

// The paper of the page being shown, painted at the window's zoom.
class THoja : public QWidget {
public:
    THoja(TInforme &informe, QWidget *parent) : QWidget(parent), FInforme(informe)
    {
        // paintEvent fills the whole widget itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void Mostrar(int pagina, double zoom)
    {
        FPagina = pagina;
        // Screen pixels per mm: at 96 dpi and zoom 1, 3.78, so A4 becomes 794 × 1123 pixels after
        // rounding up.
        FEscala = zoom * logicalDpiX() / 25.4;
        setFixedSize(qCeil(TInforme::AnchoPapel * FEscala), qCeil(TInforme::AltoPapel * FEscala));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.scale(FEscala, FEscala);
        FInforme.PintarPagina(p, FPagina);
    }

private:
    TInforme &FInforme;
    int FPagina = 0;
    double FEscala = 1;
};

// Zoom entries: a factor, or a fit (0 page width, -1 whole page).
const QList<std::pair<QString, double>> kZooms = {
    {QStringLiteral("Página entera"), -1}, {QStringLiteral("Ancho de página"), 0}, {QStringLiteral("50 %"), 0.5},
    {QStringLiteral("75 %"), 0.75},        {QStringLiteral("100 %"), 1},           {QStringLiteral("150 %"), 1.5},
    {QStringLiteral("200 %"), 2},
};

QPushButton *Boton(const QString &texto, const QString &ayuda, QWidget *parent)
{
    auto *b = new QPushButton(texto, parent);
    b->setToolTip(ayuda);
    // Not auto-default, so Enter in the dialog does not press whichever button last had focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

std::function<bool(QWidget *, QPrinter &)> TVistaPreviaInforme::DialogoImpresora = [](QWidget *parent, QPrinter &impresora) {
    QPrintDialog dialogo(&impresora, parent);
    // Imprimir sets toPage to the page count before calling this; a toPage of 0 still allows page
    // 1.
    dialogo.setMinMax(1, std::max(1, impresora.toPage()));   // the report's pages
    return dialogo.exec() == QDialog::Accepted;
};

TVistaPreviaInforme::TVistaPreviaInforme(TInforme &informe, QWidget *parent) : QDialog(parent), FInforme(informe)
{
    setObjectName(QStringLiteral("frVistaPrevia"));
    setWindowTitle(informe.Diseno().Titulo);

    btPrimera = Boton(QStringLiteral("|<"), QStringLiteral("Primera página"), this);
    btAnterior = Boton(QStringLiteral("<"), QStringLiteral("Página anterior"), this);
    edPagina = new QSpinBox(this);
    lbPaginas = new QLabel(this);
    btSiguiente = Boton(QStringLiteral(">"), QStringLiteral("Página siguiente"), this);
    btUltima = Boton(QStringLiteral(">|"), QStringLiteral("Última página"), this);
    cbZoom = new QComboBox(this);
    for (const auto &z : kZooms)
        cbZoom->addItem(z.first);
    btImprimir = Boton(QStringLiteral("Imprimir"), QStringLiteral("Imprimir el listado"), this);
    btCerrar = Boton(QStringLiteral("Cerrar"), QStringLiteral("Cerrar la vista previa"), this);
    btAnterior->setShortcut(Qt::Key_PageUp);
    btSiguiente->setShortcut(Qt::Key_PageDown);
    btPrimera->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    btUltima->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));

    hoja = new THoja(informe, this);
    scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setWidget(hoja);

    auto *barra = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btPrimera, btAnterior, edPagina, lbPaginas, btSiguiente, btUltima, cbZoom})
        barra->addWidget(w);
    barra->addStretch();
    barra->addWidget(btImprimir);
    barra->addWidget(btCerrar);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(barra);
    todo->addWidget(scroll, 1);

    // Page breaks are arithmetic on band heights: counting the pages paints
    // nothing, and only the page shown is ever laid out and painted.
    const int paginas = informe.NumeroPaginas();
    // NumeroPaginas is at least 1, so the spin box's maximum is the page count that the other
    // methods use.
    edPagina->setRange(1, paginas);
    lbPaginas->setText(QStringLiteral("de %1").arg(paginas));

    connect(btPrimera, &QPushButton::clicked, this, [this] { IrAPagina(0); });
    connect(btAnterior, &QPushButton::clicked, this, [this] { IrAPagina(FPagina - 1); });
    connect(btSiguiente, &QPushButton::clicked, this, [this] { IrAPagina(FPagina + 1); });
    connect(btUltima, &QPushButton::clicked, this, [this] { IrAPagina(edPagina->maximum() - 1); });
    // ActualizarControles blocks this signal when it sets the value, so the two do not call each
    // other.
    connect(edPagina, &QSpinBox::valueChanged, this, [this](int v) { IrAPagina(v - 1); });
    connect(cbZoom, &QComboBox::currentIndexChanged, this, &TVistaPreviaInforme::ZoomElegido);
    connect(btImprimir, &QPushButton::clicked, this, [this] { EjecutarComando([this] { Imprimir(); }, lcControls()); });
    connect(btCerrar, &QPushButton::clicked, this, &QDialog::accept);

    resize(900, 1000);
    // The items were added before the connection, so only this change reaches ZoomElegido, which
    // sets 100 %.
    cbZoom->setCurrentIndex(4);   // 100 %
    IrAPagina(0);
}

void TVistaPreviaInforme::showEvent(QShowEvent *event)
{
    // A page at 100 % is taller than most screens: the window takes what
    // the screen offers and the page scrolls.
    if (!FAjustada && !event->spontaneous()) {
        FAjustada = true;
        AjustarAPantalla(this);
    }
    QDialog::showEvent(event);
}

void TVistaPreviaInforme::IrAPagina(int indice)
{
    // The maximum is at least 1, so the bounds stay ordered.
    FPagina = std::clamp(indice, 0, edPagina->maximum() - 1);
    static_cast<THoja *>(hoja)->Mostrar(FPagina, FZoom);
    // A new page is shown from its top.
    scroll->verticalScrollBar()->setValue(0);
    ActualizarControles();
}

void TVistaPreviaInforme::SetZoom(double zoom)
{
    // Mostrar resizes the sheet to the new zoom; the scroll position is kept.
    FZoom = std::clamp(zoom, 0.1, 8.0);
    static_cast<THoja *>(hoja)->Mostrar(FPagina, FZoom);
}

void TVistaPreviaInforme::ZoomElegido(int indice)
{
    if (indice < 0 || indice >= kZooms.size())
        return;
    const double z = kZooms.at(indice).second;
    if (z > 0) {
        SetZoom(z);
        return;
    }
    // Fits leave room for the frame and the scroll bar.
    const QSize sitio = scroll->viewport()->size() - QSize(24, 8);
    const double pxmm = logicalDpiX() / 25.4;
    const double ancho = sitio.width() / (TInforme::AnchoPapel * pxmm);
    const double alto = sitio.height() / (TInforme::AltoPapel * pxmm);
    SetZoom(z < 0 ? std::min(ancho, alto) : ancho);
}

void TVistaPreviaInforme::ActualizarControles()
{
    // Blocks valueChanged so setting the value does not re-enter IrAPagina.
    const QSignalBlocker bloqueo(edPagina);
    edPagina->setValue(FPagina + 1);
    const bool hayAntes = FPagina > 0;
    const bool hayDespues = FPagina + 1 < edPagina->maximum();
    btPrimera->setEnabled(hayAntes);
    btAnterior->setEnabled(hayAntes);
    btSiguiente->setEnabled(hayDespues);
    btUltima->setEnabled(hayDespues);
}

bool TVistaPreviaInforme::Imprimir()
{
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setDocName(FInforme.Diseno().Titulo);
    // The full range gives DialogoImpresora its bounds through toPage.
    impresora.setFromTo(1, edPagina->maximum());
    if (!DialogoImpresora(this, impresora))
        return false;
    QString error;
    if (!FInforme.Imprimir(&impresora, &error))
        throw std::runtime_error(QStringLiteral("No se ha podido imprimir el listado \"%1\"\n%2")
                                     .arg(FInforme.Diseno().Titulo, error)
                                     .trimmed()
                                     .toStdString());
    return true;
}
