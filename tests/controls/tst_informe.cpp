// The banded report alone: page breaks from band heights, what each page
// paints where its layout says, printing a page range to PDF, and the
// preview window.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include "kqinforme.h"
#include "testutil.h"

namespace {

// Rows of `n` with a colour each, so a misplaced band shows as a wrong pixel.
QColor ColorDePrueba(int fila)
{
    return QColor::fromHsv((fila * 37) % 360, 60 + fila % 100, 255);
}

TDisenoInforme Diseno(double altoDetalle, std::vector<int> grupos = {})
{
    TDisenoInforme d;
    d.Titulo = QStringLiteral("Informe de prueba");
    d.AltoDetalle = altoDetalle;
    TColumnaInforme c;
    c.Titulo = QStringLiteral("Fila");
    c.Ancho = 30;
    c.Texto = [](int f) { return QStringLiteral("línea-%1").arg(f); };
    d.Columnas = {c};
    d.ColorDetalle = ColorDePrueba;
    if (!grupos.empty()) {
        d.Grupo.Inicios = std::move(grupos);
        d.Grupo.Texto = [](int f) { return QStringLiteral("grupo-%1").arg(f); };
        d.Grupo.Ancho = 68;
    }
    return d;
}

// Text of each page of a PDF, through pdftotext.
QStringList PaginasPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
}

QImage Pintar(TInforme &informe, int pagina, double pxmm)
{
    QImage img(qCeil(TInforme::AnchoPapel * pxmm), qCeil(TInforme::AltoPapel * pxmm), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(pxmm, pxmm);
    informe.PintarPagina(p, pagina);
    return img;
}

} // namespace

class TestInforme : public QObject {
    Q_OBJECT
private slots:
    void paginacion_data();
    void paginacion();
    void pintaDondeMaqueta();
    void imprimeRango();
    void vistaPrevia();
    void impresionFallidaAvisa();
    void pdfFallidoConservaElAnterior();
};

void TestInforme::paginacion_data()
{
    QTest::addColumn<int>("filas");
    QTest::addColumn<double>("alto");
    QTest::addColumn<std::vector<int>>("grupos");
    // Rows on each page; the summary always goes on the last one.
    QTest::addColumn<QList<int>>("porPagina");

    // The body between header and footer is 236 mm: 44 rows of 5.3 mm, or
    // 41 with the 18.3 mm summary below them.
    QTest::newRow("vacío") << 0 << 5.3 << std::vector<int>{} << QList<int>{0};
    QTest::newRow("resumen cabe") << 41 << 5.3 << std::vector<int>{} << QList<int>{41};
    QTest::newRow("resumen pasa solo") << 42 << 5.3 << std::vector<int>{} << QList<int>{42, 0};
    QTest::newRow("página llena") << 44 << 5.3 << std::vector<int>{} << QList<int>{44, 0};
    QTest::newRow("una fila más") << 45 << 5.3 << std::vector<int>{} << QList<int>{44, 1};
    QTest::newRow("cien") << 100 << 5.3 << std::vector<int>{} << QList<int>{44, 44, 12};
    // Header 8.5 + 39 rows of 5.6 leave 9.1 mm: room for the second group's
    // header but not for its first row, so both go over together.
    QTest::newRow("cabecera de grupo no queda sola") << 50 << 5.6 << std::vector<int>{0, 39} << QList<int>{39, 11};
    QTest::newRow("grupos dentro de una página") << 30 << 5.6 << std::vector<int>{0, 10, 20} << QList<int>{30};
}

void TestInforme::paginacion()
{
    QFETCH(int, filas);
    QFETCH(double, alto);
    QFETCH(std::vector<int>, grupos);
    QFETCH(QList<int>, porPagina);

    TInforme informe(Diseno(alto, grupos), filas);
    QCOMPARE(informe.NumeroPaginas(), porPagina.size());

    const double fondo = TInforme::AltoPapel - 2 * TInforme::Margen;
    int siguiente = 0;
    for (int i = 0; i < porPagina.size(); ++i) {
        const TPaginaInforme pagina = informe.Pagina(i);
        QCOMPARE(pagina.Numero, i + 1);
        QVERIFY(pagina.Bandas.size() >= 2);
        QCOMPARE(pagina.Bandas.first().Tipo, TBandaInforme::Cabecera);
        QCOMPARE(pagina.Bandas.last().Tipo, TBandaInforme::Pie);
        QCOMPARE(pagina.Bandas.last().Arriba + pagina.Bandas.last().Alto, fondo);

        int detalles = 0;
        double y = 0;
        for (int k = 0; k < pagina.Bandas.size(); ++k) {
            const TBandaColocada &b = pagina.Bandas.at(k);
            QVERIFY2(b.Arriba >= y - 1e-9, "bands overlap");
            y = b.Arriba + b.Alto;
            QVERIFY(y <= fondo + 1e-9);
            if (b.Tipo == TBandaInforme::Detalle) {
                QCOMPARE(b.Fila, siguiente);   // every row once, in order
                ++siguiente;
                ++detalles;
            }
            if (b.Tipo == TBandaInforme::Grupo) {
                QVERIFY(std::find(grupos.begin(), grupos.end(), b.Fila) != grupos.end());
                // Its first row follows it on the same page.
                QCOMPARE(pagina.Bandas.at(k + 1).Tipo, TBandaInforme::Detalle);
                QCOMPARE(pagina.Bandas.at(k + 1).Fila, b.Fila);
            }
            if (b.Tipo == TBandaInforme::Resumen)
                QCOMPARE(i, porPagina.size() - 1);
        }
        QCOMPARE(detalles, porPagina.at(i));
    }
    QCOMPARE(siguiente, filas);
    const TPaginaInforme ultima = informe.Pagina(porPagina.size() - 1);
    QCOMPARE(ultima.Bandas.at(ultima.Bandas.size() - 2).Tipo, TBandaInforme::Resumen);
    QCOMPARE(informe.Pagina(porPagina.size()).Numero, 0);

    int cabeceras = 0;
    for (int i = 0; i < porPagina.size(); ++i)
        for (const TBandaColocada &b : informe.Pagina(i).Bandas)
            cabeceras += b.Tipo == TBandaInforme::Grupo;
    QCOMPARE(cabeceras, int(grupos.size()));
}

void TestInforme::pintaDondeMaqueta()
{
    TInforme informe(Diseno(5.3), 60);
    const double pxmm = 4;
    for (int i = 0; i < informe.NumeroPaginas(); ++i) {
        const QImage img = Pintar(informe, i, pxmm);
        for (const TBandaColocada &b : informe.Pagina(i).Bandas) {
            if (b.Tipo != TBandaInforme::Detalle)
                continue;
            // Right of every column, inside the full-width fill.
            const QPoint punto(qRound((TInforme::Margen + 185) * pxmm),
                               qRound((TInforme::Margen + b.Arriba + b.Alto / 2) * pxmm));
            QCOMPARE(img.pixel(punto), ColorDePrueba(b.Fila).rgb());
        }
        // Nothing painted in the margins.
        QCOMPARE(img.pixelColor(qRound(5 * pxmm), qRound(150 * pxmm)), QColor(Qt::white));
        QCOMPARE(img.pixelColor(qRound(205 * pxmm), qRound(150 * pxmm)), QColor(Qt::white));
    }
}

void TestInforme::imprimeRango()
{
    QTemporaryDir dir;
    TInforme informe(Diseno(5.3), 100);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(dir.filePath(QStringLiteral("rango.pdf")));
    impresora.setPrintRange(QPrinter::PageRange);
    impresora.setFromTo(2, 9);   // past the end: up to the last page
    QVERIFY(informe.Imprimir(&impresora));
    QVERIFY(QFileInfo(impresora.outputFileName()).size() > 0);
    QCOMPARE(impresora.pageLayout().pageSize().id(), QPageSize::A4);

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList paginas = PaginasPdf(impresora.outputFileName());
    QCOMPARE(paginas.size(), 2);
    QVERIFY(paginas[0].contains(QStringLiteral("Página 2")));
    QVERIFY(paginas[0].contains(QStringLiteral("línea-44")));
    QVERIFY(!paginas[0].contains(QStringLiteral("línea-43")));
    QVERIFY(paginas[1].contains(QStringLiteral("Página 3")));
    QVERIFY(paginas[1].contains(QStringLiteral("Nº de registros listados: 100")));
    for (const QString &p : paginas)
        QVERIFY(p.contains(QStringLiteral("Informe de prueba")));
}

void TestInforme::vistaPrevia()
{
    QTemporaryDir dir;
    TInforme informe(Diseno(5.3), 100);
    TVistaPreviaInforme vista(informe);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    QCOMPARE(vista.lbPaginas->text(), QStringLiteral("de 3"));
    QCOMPARE(vista.PaginaActual(), 0);
    QVERIFY(!vista.btAnterior->isEnabled());

    QTest::mouseClick(vista.btSiguiente, Qt::LeftButton);
    QCOMPARE(vista.PaginaActual(), 1);
    QCOMPARE(vista.edPagina->value(), 2);
    QTest::mouseClick(vista.btUltima, Qt::LeftButton);
    QCOMPARE(vista.PaginaActual(), 2);
    QVERIFY(!vista.btSiguiente->isEnabled());
    vista.edPagina->setValue(1);
    QCOMPARE(vista.PaginaActual(), 0);

    const int ancho = vista.hoja->width();
    vista.cbZoom->setCurrentText(QStringLiteral("200 %"));
    QCOMPARE(vista.hoja->width(), qCeil(TInforme::AnchoPapel * 2 * vista.hoja->logicalDpiX() / 25.4));
    QVERIFY(vista.hoja->width() > ancho);

    // "Imprimir" prints every page through the printer the dialog set up.
    const QString pdf = dir.filePath(QStringLiteral("vista.pdf"));
    const auto antes = TVistaPreviaInforme::DialogoImpresora;
    TVistaPreviaInforme::DialogoImpresora = [&pdf](QWidget *, QPrinter &impresora) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        return true;
    };
    QTest::mouseClick(vista.btImprimir, Qt::LeftButton);
    TVistaPreviaInforme::DialogoImpresora = antes;
    QVERIFY(QFileInfo(pdf).size() > 0);

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QCOMPARE(PaginasPdf(pdf).size(), 3);
}

void TestInforme::impresionFallidaAvisa()
{
    testutil::ProgramFolder carpeta(false);
    TInforme informe(Diseno(5.3), 3);
    TVistaPreviaInforme vista(informe);
    const auto antes = TVistaPreviaInforme::DialogoImpresora;

    // Cancelled in the printer dialog: nothing printed, nothing said.
    TVistaPreviaInforme::DialogoImpresora = [](QWidget *, QPrinter &) { return false; };
    QVERIFY(!vista.Imprimir());
    QVERIFY(carpeta.dialogs->shown.isEmpty());

    TVistaPreviaInforme::DialogoImpresora = [&carpeta](QWidget *, QPrinter &impresora) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QDir(carpeta.path()).filePath(QStringLiteral("no-existe/listado.pdf")));
        return true;
    };
    QTest::mouseClick(vista.btImprimir, Qt::LeftButton);
    TVistaPreviaInforme::DialogoImpresora = antes;
    QCOMPARE(carpeta.dialogs->shown.size(), 1);
    QVERIFY(carpeta.dialogs->shown.first().text.contains(QStringLiteral("No se ha podido imprimir")));
    QVERIFY(!QFileInfo::exists(QDir(carpeta.path()).filePath(QStringLiteral("no-existe"))));
}




// A PDF is written beside its file and put in place only when the print
// worked: a failed one leaves the earlier file as it was, and no leftover.
void TestInforme::pdfFallidoConservaElAnterior()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
    TInforme informe(Diseno(5.3), 3);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    QVERIFY(informe.Imprimir(&impresora));
    QCOMPARE(impresora.outputFileName(), pdf);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    QVERIFY(antes.startsWith("%PDF"));

    // The temporary name is taken by a folder: the print cannot start.
    const QString temporal =
        dir.filePath(QStringLiteral(".listado.pdf.%1.tmp").arg(QCoreApplication::applicationPid()));
    QVERIFY(QDir().mkpath(temporal));
    TInforme otro(Diseno(5.3), 50);
    QVERIFY(!otro.Imprimir(&impresora));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), antes);
    QCOMPARE(impresora.outputFileName(), pdf);
    QVERIFY(QDir().rmdir(temporal));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"listado.pdf"}));
}

QTEST_MAIN(TestInforme)
#include "tst_informe.moc"
