// The portfolio listing on n properties (argument, default 50,000):
// (a) the floor, a QtSql forward-only read of the columns of "fminm" that
// the listing uses, cache warm; (b) the listing's rows read whole, as
// the form does when it is created; (c) from the form to the preview with
// its first page painted, ours and Qt's QPrintPreviewDialog; (d) the whole
// listing printed to a PDF file.
#include <QApplication>
#include <QElapsedTimer>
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
    {
        QElapsedTimer t;
        t.start();
        QPrintPreviewDialog vista;
        QObject::connect(&vista, &QPrintPreviewDialog::paintRequested,
                         [&](QPrinter *impresora) { listado->Imprimir(impresora); });
        vista.show();
        vista.grab();
        vistaQt = ms(t);
    }

    QTemporaryDir dir;
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(dir.filePath(QStringLiteral("cartera.pdf")));
    QElapsedTimer t;
    t.start();
    const bool impreso = listado->Imprimir(&impresora);
    const double pdf = ms(t);
    const qint64 bytes = QFileInfo(impresora.outputFileName()).size();

    std::printf("properties: %d, pages: %d (best of %d runs; Qt's preview and the PDF once)\n", n, paginas, kVueltas);
    std::printf("(a) floor, 8 columns of fminm:        %9.1f ms\n", suelo);
    std::printf("(b) listing's rows read whole:        %9.1f ms  (b)/(a) = %5.2f  goal <= 1.5\n", Mejor(lecturas),
                Mejor(lecturas) / suelo);
    std::printf("(c) preview, first page painted:      %9.1f ms  goal: flat in the number of pages\n", Mejor(vistas));
    std::printf("(c') QPrintPreviewDialog, same:       %9.1f ms\n", vistaQt);
    std::printf("(d) whole PDF%s:                     %9.1f ms  = %.2f ms per page, %lld bytes\n",
                impreso ? "" : " (FAILED)", pdf, paginas ? pdf / paginas : 0.0, bytes);
    return impreso ? 0 : 1;
}
