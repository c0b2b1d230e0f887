// The portfolio listing on n properties (argument, default 50,000):
// (a) the floor, a QtSql forward-only read of the columns of "fminm" that
// the listing uses, cache warm; (b) the listing's rows read whole, as
// the form does when it is created; (c) from the form to the preview with
// its first page painted (and, with BENCH_VISTA_QT set, Qt's
// QPrintPreviewDialog, which asks for every page and records glyphs as
// paths); (d) the whole listing printed to a PDF file, checked writer
// included, against its floor (d0): QPdfWriter writing the same text at the
// same points to a file, with no database, no formatting and no layout
// (texts and points are worked out beforehand, outside the timing).
// BENCH_GUARDAR keeps both PDFs.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "dmgen.h"
#include "lsinm.h"
#include "relleno_cartera.h"
#include "testutil.h"

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

constexpr int kVueltas = 5;
constexpr int kVueltasPdf = 3;
constexpr int kDpi = 1200;   // QPrinter::HighResolution writing a PDF

// The best of several runs: on a shared machine the others only add noise.
double Mejor(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

double Suelo(int n)
{
    std::vector<double> veces;
    for (int pasada = 0; pasada <= kVueltas; ++pasada) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select fecha,tipo,op,sup,precioventa,cod,cod_prov,cod_pob from fminm"));
        int filas = 0;
        qint64 nulos = 0;
        while (q.next()) {
            ++filas;
            for (int c = 0; c < 8; ++c)
                nulos += q.value(c).isNull();
        }
        if (filas != n)
            std::fprintf(stderr, "floor read %d rows of %d\n", filas, n);
        if (pasada > 0)   // the first pass only warms the cache
            veces.push_back(ms(t));
    }
    return Mejor(veces);
}

// One piece of text of a page: in what, how, where (the baseline's
// start, in the page's hundredths of a millimetre from the margins).
struct Texto {
    int letra;
    QColor color;
    QPointF punto;
    QString texto;
};
using Pagina = std::vector<Texto>;

// The fonts the listing prints with, by their screen pixels at 96 per inch.
QFont Letra(int pixeles, bool negrita = false, bool subrayada = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(qRound(pixeles * 25.4 / 96.0 * 100));
    f.setBold(negrita);
    f.setUnderline(subrayada);
    return f;
}

// Every page's text with its point, worked out from the report's layout
// as the listing places it: no database, no formatting at print time.
class Textos {
public:
    enum { Titulo, Fecha, Columnas, Detalle, DetalleNegrita, Grupo, Pie, Resumen };

    explicit Textos(TInforme &informe)
        : letras{Letra(19, true, true), Letra(11), Letra(12, true), Letra(12), Letra(12, true), Letra(15, true),
                 Letra(11),           Letra(13, true, true)}
    {
        const TDisenoInforme &d = informe.Diseno();
        const double ancho = TInforme::AnchoUtil() * 100;
        for (int i = 0; i < informe.NumeroPaginas(); ++i) {
            Pagina pagina;
            const TPaginaInforme p = informe.Pagina(i);
            for (const TBandaColocada &b : p.Bandas) {
                const double y = b.Arriba * 100;
                const double alto = b.Alto * 100;
                switch (b.Tipo) {
                case TBandaInforme::Cabecera:
                    Poner(pagina, Titulo, QColor(128, 0, 128), 0, y, ancho, 0, Qt::AlignHCenter | Qt::AlignTop, d.Titulo);
                    Poner(pagina, Fecha, Qt::black, 0, y, ancho, 0, Qt::AlignRight | Qt::AlignTop,
                          informe.FechaImpresion.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
                    for (const TColumnaInforme &c : d.Columnas)
                        Poner(pagina, Columnas, QColor(0, 0, 128), c.Izquierda * 100, y + 2750, c.Ancho * 100, 500,
                              Qt::AlignLeft | Qt::AlignVCenter, c.Titulo);
                    break;
                case TBandaInforme::Grupo:
                    Poner(pagina, Grupo, Qt::black, d.Grupo.Izquierda * 100, y, d.Grupo.Ancho * 100, alto,
                          Qt::AlignLeft | Qt::AlignVCenter, d.Grupo.Texto(b.Fila));
                    break;
                case TBandaInforme::Detalle:
                    for (int c = 0; c < d.Columnas.size(); ++c) {
                        const TColumnaInforme &col = d.Columnas.at(c);
                        if (col.Texto)
                            Poner(pagina, col.Negrita ? DetalleNegrita : Detalle, col.Color, col.Izquierda * 100, y,
                                  col.Ancho * 100, alto, col.Alineacion | Qt::AlignVCenter, informe.TextoCelda(b.Fila, c));
                    }
                    break;
                case TBandaInforme::Pie:
                    Poner(pagina, Pie, Qt::black, 0, y + 100, ancho, alto - 100, Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("Página %1").arg(p.Numero));
                    break;
                case TBandaInforme::Resumen:
                    Poner(pagina, Resumen, QColor(0, 0, 128), 0, y + 300, ancho, 600, Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("Nº de registros listados: %1").arg(informe.Filas()));
                    break;
                }
            }
            paginas.push_back(std::move(pagina));
        }
    }

    std::vector<QFont> letras;
    std::vector<Pagina> paginas;

private:
    void Poner(Pagina &pagina, int letra, const QColor &color, double x, double y, double ancho, double alto,
               Qt::Alignment alineacion, const QString &texto)
    {
        if (texto.isEmpty())
            return;
        const QFontMetricsF m(letras[size_t(letra)]);
        if (alineacion & Qt::AlignRight)
            x += ancho - m.horizontalAdvance(texto);
        else if (alineacion & Qt::AlignHCenter)
            x += (ancho - m.horizontalAdvance(texto)) / 2;
        if (alineacion & Qt::AlignVCenter)
            y += (alto - m.ascent() - m.descent()) / 2;
        pagina.push_back({letra, color, QPointF(x, y + m.ascent()), texto});
    }
};

// The floor: the text drawn at its points, font and pen set only when
// they change.
bool PdfSuelo(const Textos &textos, const QString &fichero)
{
    QPdfWriter pdf(fichero);
    pdf.setResolution(kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    pdf.setTitle(QStringLiteral("Cartera de inmuebles"));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    for (size_t i = 0; i < textos.paginas.size(); ++i) {
        if (i > 0)
            pdf.newPage();
        p.resetTransform();
        p.scale(kDpi / 25.4, kDpi / 25.4);
        p.translate(TInforme::Margen, TInforme::Margen);
        p.scale(0.01, 0.01);
        const Texto *anterior = nullptr;
        for (const Texto &t : textos.paginas[i]) {
            if (!anterior || t.letra != anterior->letra)
                p.setFont(textos.letras[size_t(t.letra)]);
            if (!anterior || t.color != anterior->color)
                p.setPen(t.color);
            p.drawText(t.punto, t.texto);
            anterior = &t;
        }
    }
    return p.end();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    if (!bench::RellenarCartera(QSqlDatabase::database(QStringLiteral("beta")), n))
        return 1;

    const double suelo = Suelo(n);

    std::vector<double> lecturas;
    std::unique_ptr<TfrlstCarteraInmuebles> listado;
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
        listado.reset();
        QElapsedTimer t;
        t.start();
        listado = std::make_unique<TfrlstCarteraInmuebles>();
        lecturas.push_back(ms(t));
    }
    if (listado->Registros() != n)
        std::fprintf(stderr, "the listing has %d rows of %d\n", listado->Registros(), n);

    std::vector<double> vistas;
    int paginas = 0;
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
        QElapsedTimer t;
        t.start();
        TVistaPreviaInforme vista(listado->Informe());
        vista.show();
        vista.grab();
        vistas.push_back(ms(t));
        paginas = vista.edPagina->maximum();
    }

    // Qt's preview asks for every page before it shows one.
    double vistaQt = 0;
    if (qEnvironmentVariableIsSet("BENCH_VISTA_QT")) {
        QElapsedTimer t;
        t.start();
        QPrintPreviewDialog vista;
        QObject::connect(&vista, &QPrintPreviewDialog::paintRequested,
                         [&](QPrinter *impresora) { listado->Imprimir(impresora); });
        vista.show();
        vista.grab();
        vistaQt = ms(t);
    }

    // The whole PDF and its floor, in turns, each from a fresh form so no
    // text of an earlier run is reused.
    const Textos textos(listado->Informe());
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("BENCH_GUARDAR")) {   // to look at both PDFs afterwards
        dir.setAutoRemove(false);
        std::printf("PDFs in %s\n", qPrintable(dir.path()));
    }
    std::vector<double> pdfs, suelosPdf;
    bool impreso = true;
    qint64 bytes = 0, bytesSuelo = 0;
    for (int vuelta = 0; vuelta < kVueltasPdf; ++vuelta) {
        {
            const QString fichero = dir.filePath(QStringLiteral("suelo.pdf"));
            QElapsedTimer t;
            t.start();
            impreso = PdfSuelo(textos, fichero) && impreso;
            suelosPdf.push_back(ms(t));
            bytesSuelo = QFileInfo(fichero).size();
        }
        listado = std::make_unique<TfrlstCarteraInmuebles>();
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(dir.filePath(QStringLiteral("cartera.pdf")));
        QElapsedTimer t;
        t.start();
        impreso = listado->Imprimir(&impresora) && impreso;
        pdfs.push_back(ms(t));
        bytes = QFileInfo(impresora.outputFileName()).size();
    }
    const double pdf = Mejor(pdfs);
    const double sueloPdf = Mejor(suelosPdf);

    std::printf("properties: %d, pages: %d (best of %d runs, the PDFs of %d; Qt's preview once)\n", n, paginas,
                kVueltas, kVueltasPdf);
    std::printf("(a) floor, 8 columns of fminm:        %9.1f ms\n", suelo);
    std::printf("(b) listing's rows read whole:        %9.1f ms  (b)/(a) = %5.2f  goal <= 1.5\n", Mejor(lecturas),
                Mejor(lecturas) / suelo);
    std::printf("(c) preview, first page painted:      %9.1f ms  goal: flat in the number of pages\n", Mejor(vistas));
    if (vistaQt > 0)
        std::printf("(c') QPrintPreviewDialog, same:       %9.1f ms\n", vistaQt);
    std::printf("(d0) floor, QPdfWriter same text:     %9.1f ms  %lld bytes\n", sueloPdf, bytesSuelo);
    std::printf("(d) whole PDF%s:                     %9.1f ms  (d)/(d0) = %5.2f  goal <= 1.5; %.2f ms per page, %lld bytes\n",
                impreso ? "" : " (FAILED)", pdf, pdf / sueloPdf, paginas ? pdf / paginas : 0.0, bytes);
    std::printf("(b)+(d) rows read, then the PDF:      %9.1f ms  ((b)+(d))/(d0) = %5.2f\n", Mejor(lecturas) + pdf,
                (Mejor(lecturas) + pdf) / sueloPdf);
    return impreso ? 0 : 1;
}
