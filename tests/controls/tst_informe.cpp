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
#include <csignal>
#include <sys/resource.h>

#include "kqfichero.h"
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
    void celdaComoDrawText_data();
    void celdaComoDrawText();
    void numeroNuncaCortado_data();
    void numeroNuncaCortado();
    void letraDeMedidasArial();
    void imprimeRango();
    void vistaPrevia();
    void impresionFallidaAvisa();
    void pdfFallidoConservaElAnterior_data();
    void pdfFallidoConservaElAnterior();
    void pdfIncompletoNoSeGraba();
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

void TestInforme::celdaComoDrawText_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("alineacion");
    QTest::addColumn<bool>("negrita");
    QTest::addColumn<bool>("cursiva");
    QTest::newRow("izquierda") << "Santander" << int(Qt::AlignLeft) << false << false;
    QTest::newRow("derecha") << "1.234.567,89 €" << int(Qt::AlignRight) << false << false;
    QTest::newRow("cursiva") << "12345" << int(Qt::AlignLeft) << false << true;
    QTest::newRow("negrita a la derecha") << "150.000,00 €" << int(Qt::AlignRight) << true << false;
    // Too wide: cut at the column, on the side the text runs over.
    QTest::newRow("cortada a la derecha") << "28/01/2020 12:26:00 y más texto" << int(Qt::AlignLeft) << false << false;
    QTest::newRow("cortada a la izquierda") << "999.999.999.999,99 € de sobra" << int(Qt::AlignRight) << false << false;
    QTest::newRow("vacía") << "" << int(Qt::AlignLeft) << false << false;
    QTest::newRow("dos líneas") << "Santander\nCantabria" << int(Qt::AlignLeft) << false << false;
}

// A detail cell is painted where, and as far as, QPainter::drawText puts
// its text in the cell's box: the ink of the row agrees to a pixel.
void TestInforme::celdaComoDrawText()
{
    QFETCH(QString, texto);
    QFETCH(int, alineacion);
    QFETCH(bool, negrita);
    QFETCH(bool, cursiva);
    TDisenoInforme d;
    TColumnaInforme c;
    c.Izquierda = 40;
    c.Ancho = 30;
    c.Alineacion = Qt::Alignment(alineacion);
    c.Negrita = negrita;
    c.Cursiva = cursiva;
    c.Texto = [texto](int) { return texto; };
    d.Columnas = {c};
    TInforme informe(d, 1);
    const double pxmm = 8;
    const QImage nuestra = Pintar(informe, 0, pxmm);

    // The report's fonts: 12 screen pixels, in hundredths of a millimetre.
    QFont letra;
    letra.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    letra.setStyleHint(QFont::SansSerif);
    letra.setHintingPreference(QFont::PreferNoHinting);
    letra.setPixelSize(qRound(12 * 25.4 / 96.0 * 100));
    letra.setBold(negrita);
    letra.setItalic(cursiva);
    QImage qt(nuestra.size(), QImage::Format_RGB32);
    qt.fill(Qt::white);
    {
        QPainter p(&qt);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(pxmm, pxmm);
        p.translate(TInforme::Margen, TInforme::Margen);
        p.scale(0.01, 0.01);
        p.setFont(letra);
        p.drawText(QRectF(4000, 3250, 3000, 530), alineacion | Qt::AlignVCenter, texto);
    }
    // The row's band across the paper, short of the summary's line below
    // it: the cut must keep the ink inside the column.
    const QRect banda(0, qFloor((TInforme::Margen + TInforme::AltoCabecera) * pxmm), nuestra.width(),
                      qFloor(5.3 * pxmm) - 4);
    const auto tinta = [&banda](const QImage &img) {
        QRect caja;
        for (int y = banda.top(); y <= banda.bottom(); ++y)
            for (int x = banda.left(); x <= banda.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    caja |= QRect(x, y, 1, 1);
        return caja;
    };
    const QRect esperada = tinta(qt);
    const QRect pintada = tinta(nuestra);
    QCOMPARE(pintada.isEmpty(), texto.isEmpty());
    for (const auto &[a, b] : {std::pair{pintada.left(), esperada.left()}, {pintada.right(), esperada.right()},
                               {pintada.top(), esperada.top()}, {pintada.bottom(), esperada.bottom()}})
        QVERIFY2(qAbs(a - b) <= 1, qPrintable(QStringLiteral("%1 against %2").arg(a).arg(b)));
    const QRect columna(qRound((TInforme::Margen + 40) * pxmm), banda.top(), qRound(30 * pxmm), banda.height());
    QVERIFY(columna.adjusted(-1, 0, 1, 0).contains(pintada) || pintada.isEmpty());
}

void TestInforme::numeroNuncaCortado_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("ancho");   // the column, mm
    QTest::addColumn<int>("alineacion");
    // The listings' price (22.5 mm) and surface (15.1 mm) columns.
    QTest::newRow("cabe") << "150.000,00 €" << 22.5 << int(Qt::AlignRight);
    QTest::newRow("un millón") << "1.000.000,00 €" << 22.5 << int(Qt::AlignRight);
    QTest::newRow("1,25 millones") << "1.250.000,00 €" << 22.5 << int(Qt::AlignRight);
    QTest::newRow("12,5 millones") << "12.500.000,00 €" << 22.5 << int(Qt::AlignRight);
    QTest::newRow("el mayor importe") << "999.999.999,99 €" << 22.5 << int(Qt::AlignRight);
    QTest::newRow("100.000 m2") << "100.000,0" << 15.1 << int(Qt::AlignRight);
    QTest::newRow("1.500.000 m2") << "1.500.000,0" << 15.1 << int(Qt::AlignRight);
    QTest::newRow("código a la izquierda") << "123456789012345" << 17.2 << int(Qt::AlignLeft);
}

// A number too wide for its column is drawn whole, smaller, inside the
// column: its ink is QPainter::drawText's ink of the whole text, scaled
// alike in both directions, on the column's side it is aligned to.
void TestInforme::numeroNuncaCortado()
{
    QFETCH(QString, texto);
    QFETCH(double, ancho);
    QFETCH(int, alineacion);
    TDisenoInforme d;
    TColumnaInforme c;
    c.Izquierda = 40;
    c.Ancho = ancho;
    c.Alineacion = Qt::Alignment(alineacion);
    c.Numero = true;
    c.Texto = [texto](int) { return texto; };
    d.Columnas = {c};
    TInforme informe(d, 1);

    // The row alone, finely: 40 pixels a millimetre, with room for the
    // whole text on either side of the column.
    const double pxmm = 40;
    const double x0 = TInforme::Margen + 40 - ancho - 5;
    const double y0 = TInforme::Margen + TInforme::AltoCabecera;
    const QSize medidas(qRound((3 * ancho + 10) * pxmm), qRound(5.3 * pxmm) - 6);
    const auto pintar = [&](const std::function<void(QPainter &)> &f) {
        QImage img(medidas, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(pxmm, pxmm);
        p.translate(-x0, -y0);
        f(p);
        return img;
    };
    const QImage nuestra = pintar([&](QPainter &p) { informe.PintarPagina(p, 0); });
    QFont letra;
    letra.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    letra.setStyleHint(QFont::SansSerif);
    letra.setHintingPreference(QFont::PreferNoHinting);
    letra.setPixelSize(qRound(12 * 25.4 / 96.0 * 100));
    const QImage entera = pintar([&](QPainter &p) {
        p.translate(TInforme::Margen, TInforme::Margen);
        p.scale(0.01, 0.01);
        p.setFont(letra);
        p.drawText(QRectF(4000, 3250, ancho * 100, 530), alineacion | Qt::AlignVCenter | Qt::TextDontClip, texto);
    });
    const auto tinta = [](const QImage &img) {
        QRect caja;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    caja |= QRect(x, y, 1, 1);
        return caja;
    };
    const QRect pintada = tinta(nuestra);
    const QRect esperada = tinta(entera);
    QVERIFY(!pintada.isEmpty() && !esperada.isEmpty());
    const QRect columna(qRound((ancho + 5) * pxmm), 0, qRound(ancho * pxmm), medidas.height());
    QVERIFY2(columna.adjusted(-1, 0, 1, 0).contains(pintada),
             qPrintable(QStringLiteral("ink from %1 to %2, column from %3 to %4")
                            .arg(pintada.left()).arg(pintada.right()).arg(columna.left()).arg(columna.right())));
    // Whole: as wide as the whole text's ink at the scale of its height.
    const double escala = double(pintada.height()) / esperada.height();
    QVERIFY(escala <= 1.0 + 0.03);
    QVERIFY2(qAbs(pintada.width() - esperada.width() * escala) <= esperada.width() * 0.02 + 2,
             qPrintable(QStringLiteral("ink %1 wide, the whole text %2 at %3").arg(pintada.width()).arg(esperada.width()).arg(escala)));
    if (esperada.width() <= columna.width()) {
        // It fits: exactly where drawText puts it.
        QVERIFY(qAbs(pintada.left() - esperada.left()) <= 1 && qAbs(pintada.right() - esperada.right()) <= 1);
    } else if (alineacion & Qt::AlignRight) {
        // Against the column's edge, the last figure's margin made smaller.
        QVERIFY(pintada.right() >= esperada.right() - 1 && pintada.right() <= columna.right() + 1);
    } else {
        QVERIFY(pintada.left() <= esperada.left() + 1 && pintada.left() >= columna.left() - 1);
    }
    // On the row's baseline, inside the height the whole text takes.
    QVERIFY(pintada.top() >= esperada.top() - 1 && pintada.bottom() <= esperada.bottom() + 1);
}

// The listings were measured for Arial: the set-up installs a family of
// the same widths, which the reports take before any other.
void TestInforme::letraDeMedidasArial()
{
    QFont letra;
    letra.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    letra.setStyleHint(QFont::SansSerif);
    letra.setPixelSize(1000);
    const QString familia = QFontInfo(letra).family();
    QVERIFY2(familia == QLatin1String("Arial") || familia == QLatin1String("Liberation Sans"), qPrintable(familia));
    // Arial's digits are 556 thousandths of the letter's size.
    QCOMPARE(qRound(QFontMetricsF(letra).horizontalAdvance(QStringLiteral("0"))), 556);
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

void TestInforme::pdfFallidoConservaElAnterior_data()
{
    QTest::addColumn<double>("parte");   // free room, as a part of what the new PDF needs
    QTest::newRow("disco lleno") << 0.0;
    QTest::newRow("cabe la mitad") << 0.5;
}

// A PDF is put in place only when the print worked and its file was
// written whole: a failed one leaves the earlier file as it was, and no
// leftover. (The disk is simulated here; tst_impresionpdf fills a real one.)
void TestInforme::pdfFallidoConservaElAnterior()
{
    QFETCH(double, parte);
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

    // What the new PDF needs, printed on the real disk.
    TInforme otro(Diseno(5.3), 50);
    QTemporaryDir prueba;
    QPrinter medida(QPrinter::HighResolution);
    medida.setOutputFormat(QPrinter::PdfFormat);
    medida.setOutputFileName(prueba.filePath(QStringLiteral("medida.pdf")));
    QVERIFY(otro.Imprimir(&medida));
    const qint64 necesita = QFileInfo(medida.outputFileName()).size();

    SimularDiscoLleno(qint64(necesita * parte));
    QString error;
    const bool ok = otro.Imprimir(&impresora, &error);
    SimularDiscoLleno(-1);
    QVERIFY(!ok);
    QVERIFY2(error.startsWith(QStringLiteral("No se puede escribir el fichero %1: ").arg(pdf)), qPrintable(error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), antes);
    QCOMPARE(impresora.outputFileName(), pdf);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"listado.pdf"}));
}

// The printer does not check its own writes: a PDF it could not finish
// (here no file of the process may grow past 16 KB) is not put in place.
void TestInforme::pdfIncompletoNoSeGraba()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
    const QByteArray anterior("%PDF-1.4\n% el listado de ayer\n%%EOF\n");
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(anterior) == anterior.size());
    }
    TInforme informe(Diseno(5.3), 100);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);

    rlimit antes{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &antes) == 0);
    rlimit limite = antes;
    limite.rlim_cur = 16 * 1024;
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);   // a write past it fails instead
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limite) == 0);
    QString error;
    const bool ok = informe.Imprimir(&impresora, &error);
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);

    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("No se puede escribir el fichero %1: el documento impreso está incompleto").arg(pdf));
    QCOMPARE(testutil::leer(pdf), anterior);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"listado.pdf"}));
}

QTEST_MAIN(TestInforme)
#include "tst_informe.moc"
