#pragma once
// A banded report painted with QPainter, for the fixed listings: A4
// portrait, 10 mm margins, every measure in millimetres. Each page carries
// the page header (logo, title, printing date-time, column titles) and the
// page footer ("Página n"); the detail band is one row, the optional group
// header goes above the first row of each group, and the summary
// ("Nº de registros listados: n") follows the last row. An empty report is
// one page with its header, summary and footer.
//
// Every band has a fixed height and text never wraps, so page breaks are
// worked out by arithmetic on the heights: they are known before anything
// is painted, and any page can be painted on its own.
//
//   TDisenoInforme d;
//   d.Titulo = QStringLiteral("Cartera de inmuebles");
//   d.Columnas = {{QStringLiteral("Cód."), 0.0, 17.2, Qt::AlignLeft, [&](int f) { return ...; }}, ...};
//   d.ColorDetalle = [](int f) { ... };           // fill behind row f; none: no fill
//   TInforme informe(d, filas);
//   TVistaPreviaInforme(informe, parent).exec();  // preview; prints from there
//   informe.Imprimir(&impresora);                 // or straight to a printer
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;

// One column of the detail band, with its title above it in the page
// header, starting at the same place. The row's text is cut at the column's
// width, except in a number column, where a text too wide is shrunk to fit
// (a number cut is a wrong number); a column without a text function is a
// title only.
struct TColumnaInforme {
    QString Titulo;
    double Izquierda = 0;   // mm from the left margin
    double Ancho = 0;       // mm
    Qt::Alignment Alineacion = Qt::AlignLeft;
    std::function<QString(int fila)> Texto;
    QColor Color = Qt::black;
    bool Cursiva = false;
    bool Negrita = false;
    bool Numero = false;
    // Printed in place of Texto when that is wider than the column (a date
    // without its time), so that what is printed is whole.
    std::function<QString(int fila)> TextoCorto;
};

// Group header: printed above the first row of every group.
struct TGrupoInforme {
    std::vector<int> Inicios;   // first row of each group, ascending
    std::function<QString(int fila)> Texto;
    double Izquierda = 0;
    double Ancho = 0;

    bool Activo() const { return bool(Texto); }
    // The rows where the text of a row differs from the one before.
    static std::vector<int> Cambios(int filas, const std::function<QString(int fila)> &texto);
};

struct TDisenoInforme {
    QString Titulo;
    QList<TColumnaInforme> Columnas;
    double AltoDetalle = 5.3;   // mm
    TGrupoInforme Grupo;
    std::function<QColor(int fila)> ColorDetalle;
};

enum class TBandaInforme { Cabecera, Grupo, Detalle, Pie, Resumen };

// A band as laid out on a page; tops in mm from the top margin.
struct TBandaColocada {
    TBandaInforme Tipo;
    int Fila;   // the row of a group header or detail band; -1 for the others
    double Arriba;
    double Alto;
};

struct TPaginaInforme {
    int Numero = 0;   // from 1
    QList<TBandaColocada> Bandas;
};

class TInforme {
public:
    TInforme(TDisenoInforme diseno, int filas);

    // Paper and band sizes, in mm.
    static constexpr double AnchoPapel = 210.0;
    static constexpr double AltoPapel = 297.0;
    static constexpr double Margen = 10.0;
    static constexpr double AltoCabecera = 32.5;
    static constexpr double AltoGrupo = 8.5;
    static constexpr double AltoPie = 8.5;
    static constexpr double AltoResumen = 18.3;
    static double AnchoUtil() { return AnchoPapel - 2 * Margen; }

    const TDisenoInforme &Diseno() const { return FDiseno; }
    int Filas() const { return FFilas; }
    // The text printed in a detail cell.
    QString TextoCelda(int fila, int columna) const;

    // The time printed in the page header; fixed at creation so every page,
    // the preview and the printout agree.
    QDateTime FechaImpresion = QDateTime::currentDateTime();

    int NumeroPaginas();
    // Bands of page `indice` (from 0), laid out now.
    TPaginaInforme Pagina(int indice);

    // Paints page `indice` with `p` in millimetres, the origin at the top
    // left corner of the paper.
    void PintarPagina(QPainter &p, int indice);

    // Prints the printer's page range (every page when it has none) on A4.
    // False when the printer could not start, take a page or finish, or
    // its file could not be written (`error` then says why, when it can).
    bool Imprimir(QPrinter *impresora, QString *error = nullptr);

private:
    struct Estado {
        int fila = 0;
        int grupo = 0;   // next entry of Grupo.Inicios at or after `fila`
    };
    // The text of a detail cell laid out on one line, once: its glyphs,
    // ready to draw, and its sizes.
    struct Celda {
        QList<QGlyphRun> Glifos;
        qreal Ancho = 0;    // natural width
        qreal Avance = 0;   // without trailing spaces: what right alignment uses
        qreal Alto = 0;     // ascent + descent
        qreal Ascenso = 0;  // top to baseline
    };
    // What painting a page carries from band to band. Each change of pen
    // or of clip costs a printer (a PDF) a new graphics state, so the pen
    // is set only when it changes, and the cells too wide for their column
    // are painted last, cut at their column, one clip per column.
    struct Lienzo {
        struct Cortada {
            QRectF Franja;   // the column, the paper's height
            QColor Color;
            QPointF Origen;
            QList<QGlyphRun> Glifos;
        };
        QColor Color;   // the pen of the last detail cell
        std::vector<Cortada> Cortadas;
    };
    // Lays out one page from `e`, moving it to the next page's start; true
    // when the page ends the report.
    bool Maquetar(Estado &e, QList<TBandaColocada> *bandas) const;
    void PaginarHasta(int indice);
    void PintarCabecera(QPainter &p) const;
    void PintarFondos(QPainter &p, const TPaginaInforme &pagina) const;
    void PintarBanda(QPainter &p, const TBandaColocada &b, int numero, Lienzo &lienzo);
    void PintarCelda(QPainter &p, const QRectF &caja, Qt::Alignment alineacion, int letra, const QString &texto,
                     Lienzo &lienzo, bool numero = false);
    static void PintarCortadas(QPainter &p, const Lienzo &lienzo);
    const Celda &MaquetarCelda(int letra, const QString &texto) const;
    static int LetraDe(const TColumnaInforme &c) { return (c.Negrita ? 1 : 0) + (c.Cursiva ? 2 : 0); }
    bool EmpiezaGrupo(const Estado &e) const;

    TDisenoInforme FDiseno;
    int FFilas;
    std::vector<Estado> FPaginas;   // where each known page starts
    QFont FLetrasDetalle[4];        // plain, bold, italic, bold italic: made once, used on every row
    // Cells already laid out, by font: names, dates and types repeat from
    // row to row. Bounded, as most numbers never come back.
    mutable QHash<QString, Celda> FCeldas[4];
    bool FCompleto = false;
};

// The preview window of a report: one page at a time, painted only when it
// is shown, with page navigation, zoom and an "Imprimir" button.
class TVistaPreviaInforme : public QDialog {
    Q_OBJECT
public:
    explicit TVistaPreviaInforme(TInforme &informe, QWidget *parent = nullptr);

    int PaginaActual() const { return FPagina; }
    void IrAPagina(int indice);
    // Factor against the paper's size on the screen.
    double Zoom() const { return FZoom; }
    void SetZoom(double zoom);

    // Asks the printer dialog and prints the pages chosen there; false when
    // cancelled. Raises when the printer fails.
    bool Imprimir();

    // The printer dialog; tests replace it. False: cancelled.
    static std::function<bool(QWidget *parent, QPrinter &impresora)> DialogoImpresora;

    QPushButton *btPrimera;
    QPushButton *btAnterior;
    QSpinBox *edPagina;
    QLabel *lbPaginas;
    QPushButton *btSiguiente;
    QPushButton *btUltima;
    QComboBox *cbZoom;
    QPushButton *btImprimir;
    QPushButton *btCerrar;
    QScrollArea *scroll;
    QWidget *hoja;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ActualizarControles();
    void ZoomElegido(int indice);

    TInforme &FInforme;
    int FPagina = 0;
    double FZoom = 1.0;
    bool FAjustada = false;   // fitted to its screen at the first show
};
