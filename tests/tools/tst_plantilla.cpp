// The shop-window template editor, its page set-up and its printing, driven
// as a user drives them: shortcuts and buttons on a shown editor, the set-up
// dialog's editors and its "Grabar cambios" read back from main.ini, pages
// painted at 254 dpi (one pixel a tenth of a millimetre) and printed to PDF.
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "frplan.h"
#include "frplcnf.h"
#include "kqfichero.h"
#include "property/subregistro.h"
#include "rxedit.h"
#include "testutil.h"
#include "urtf.h"

Q_DECLARE_METATYPE(ConfigPagina)

namespace {

// A4 at 254 dpi: one pixel is a tenth of a millimetre.
QImage Pagina254()
{
    QImage img(2100, 2970, QImage::Format_RGB32);
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    img.fill(Qt::white);
    return img;
}

bool Oscuro(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// A line drawn through (x, y) may be rasterised a pixel aside.
bool OscuroCerca(const QImage &img, int x, int y)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (Oscuro(img, x + dx, y + dy))
                return true;
    return false;
}

// Columns holding a dark pixel between rows y0 and y1.
QList<int> ColumnasOscuras(const QImage &img, int y0, int y1)
{
    QList<int> columnas;
    for (int x = 0; x < img.width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (Oscuro(img, x, y)) {
                columnas << x;
                break;
            }
    return columnas;
}

int PaginasPdf(const QString &pdf)
{
    return int(testutil::leer(pdf).count("/Type /Page\n"));
}

QString TextoPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    return p.waitForFinished(20000) && p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

QString Linea(const QString &texto, int n)
{
    return texto + QString(n, u'x');
}

} // namespace

class TstPlantilla : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void configuracionPorDefecto();
    void lecturaDeClaves_data();
    void lecturaDeClaves();
    void grabarConfiguracion();
    void vistaPreliminar();
    void disposicion_data();
    void disposicion();
    void fotoFantasmaA254ppp();
    void unaSolaPagina();
    void impresionCanceladaOFallida();

    void atajos_data();
    void atajos();
    void marcasSiguenLaSeleccion();
    void guardarYVolverAAbrir();
    void tamanoNoEntero();
    void tamanoFueraDeLoQueGuardaLaPlantilla_data();
    void tamanoFueraDeLoQueGuardaLaPlantilla();
    void tamanoDeTextoPegado();
    void macroAlImprimir();
    void grabacionFallida();
    void cerrarConCambios_data();
    void cerrarConCambios();
    void cerrarSinPoderGrabar();
    void plantillaRota();
    void configurarPaginaDesdeElEditor();
    void mostrar();

private:
    std::unique_ptr<TfrPlantilla> abrir();
    // Prints through the print dialog's stand-in into this PDF.
    void imprimirEn(const QString &pdf, bool aceptar = true);
    QString plantilla() const { return QDir(carpeta->path()).filePath("plantillas/default.pln"); }

    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::function<bool(QWidget *, QPrinter &)> dialogoReal;
    int dialogosDeImpresion = 0;
};

void TstPlantilla::init()
{
    carpeta = std::make_unique<testutil::ProgramFolder>(false);
    dialogoReal = TkqImprimirPlantilla::DialogoImpresora;
    dialogosDeImpresion = 0;
}

void TstPlantilla::cleanup()
{
    TkqImprimirPlantilla::DialogoImpresora = dialogoReal;
    SimularDiscoLleno(-1);
    carpeta.reset();
}

std::unique_ptr<TfrPlantilla> TstPlantilla::abrir()
{
    auto f = std::make_unique<TfrPlantilla>();
    f->show();
    if (!QTest::qWaitForWindowActive(f.get()))
        return nullptr;
    f->memo->setFocus();
    return f;
}

void TstPlantilla::imprimirEn(const QString &pdf, bool aceptar)
{
    TkqImprimirPlantilla::DialogoImpresora = [this, pdf, aceptar](QWidget *, QPrinter &p) {
        ++dialogosDeImpresion;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return aceptar;
    };
}

// ---------------------------------------------------------------- page set-up

// With no keys the dialog shows the defaults, in centimetres with a comma.
void TstPlantilla::configuracionPorDefecto()
{
    TfrConfiguraPagina f;
    QCOMPARE(f.msuperior->text(), QString("3,00"));
    QCOMPARE(f.minferior->text(), QString("3,00"));
    QCOMPARE(f.mizquierdo->text(), QString("2,50"));
    QCOMPARE(f.mderecho->text(), QString("2,50"));
    QCOMPARE(f.posimagen->currentItem()->text(), QString("Superior"));
    QVERIFY(!f.imgfantasma->isChecked());
    QCOMPARE(f.windowTitle(), QString::fromUtf8("Configurar página"));
}

// What [pagina] holds, read into the set-up: text that is no number takes
// the default, margins stay within 0-30 cm, only "S" prints the ghost.
void TstPlantilla::lecturaDeClaves_data()
{
    QTest::addColumn<QStringList>("valores");   // msuperior minferior mizquierdo mderecho posimagen imgFantasma
    QTest::addColumn<QList<int>>("esperado");    // the same, imgFantasma as 0/1
    QTest::newRow("stored values") << QStringList{"100", "200", "300", "400", "3", "S"}
                                   << QList<int>{100, 200, 300, 400, 3, 1};
    QTest::newRow("not numbers") << QStringList{"abc", "2,5", "", "1e3", "x", "s"}
                                 << QList<int>{300, 300, 250, 250, 1, 0};
    QTest::newRow("out of range") << QStringList{"-5", "99999", "3001", "2147483648", "7", "N"}
                                  << QList<int>{0, 3000, 3000, 250, 7, 0};
    QTest::newRow("spaces around") << QStringList{" 120 ", "0", "3000", "1", "-1", "SI"}
                                   << QList<int>{120, 0, 3000, 1, -1, 0};
}

void TstPlantilla::lecturaDeClaves()
{
    QFETCH(QStringList, valores);
    QFETCH(QList<int>, esperado);
    const QStringList claves{"msuperior", "minferior", "mizquierdo", "mderecho", "posimagen", "imgFantasma"};
    for (int i = 0; i < claves.size(); ++i)
        carpeta->set("pagina", claves[i], valores[i]);
    ConfigPagina c;
    CargarConfigPagina(c);
    QCOMPARE((QList<int>{c.msuperior, c.minferior, c.mizquierdo, c.mderecho, c.posimagen, int(c.imgFantasma)}),
             esperado);
}

// "Grabar cambios" writes whole hundredths (never "236.99999"), the list's
// index and "S"; "Cancelar" leaves main.ini byte-identical.
void TstPlantilla::grabarConfiguracion()
{
    {
        TfrConfiguraPagina f;
        f.show();
        f.msuperior->setValue(2.37);
        f.minferior->setValue(0);
        f.mizquierdo->setValue(30);
        f.mderecho->setValue(1.15);
        f.posimagen->setCurrentRow(piIzquierda);
        f.imgfantasma->setChecked(true);
        QTest::mouseClick(f.TBXButton1, Qt::LeftButton);
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    QCOMPARE(carpeta->get("pagina", "msuperior"), QString("237"));
    QCOMPARE(carpeta->get("pagina", "minferior"), QString("0"));
    QCOMPARE(carpeta->get("pagina", "mizquierdo"), QString("3000"));
    QCOMPARE(carpeta->get("pagina", "mderecho"), QString("115"));
    QCOMPARE(carpeta->get("pagina", "posimagen"), QString("3"));
    QCOMPARE(carpeta->get("pagina", "imgFantasma"), QString("S"));

    const QByteArray antes = testutil::leer(carpeta->ini());
    TfrConfiguraPagina f;
    f.show();
    QCOMPARE(f.msuperior->text(), QString("2,37"));
    QCOMPARE(f.posimagen->currentItem()->text(), QString("Izquierda"));
    QVERIFY(f.imgfantasma->isChecked());
    f.msuperior->setValue(5);
    f.posimagen->setCurrentRow(5);
    QTest::mouseClick(f.TBXButton2, Qt::LeftButton);
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(testutil::leer(carpeta->ini()), antes);
}

// The preview follows the position list: the photo symbol stands on the
// chosen side, and the text lines move away from it.
void TstPlantilla::vistaPreliminar()
{
    TfrConfiguraPagina f;
    const QImage simbolo = f.sim_img->pixmap().toImage();
    QCOMPARE(simbolo.size(), QSize(21, 17));
    QCOMPARE(f.papel->size(), QSize(81, 105));

    // Page 78 x 102 pixels: 3 cm are 11 pixels, 2,50 cm 9. The symbol's
    // frame starts 3 pixels down; the lines start right of it.
    f.posimagen->setCurrentRow(piIzquierda);
    const QImage izquierda = f.papel->pixmap().toImage();
    QVERIFY(Oscuro(izquierda, 9, (102 - 17) / 2 + 3));
    QVERIFY(Oscuro(izquierda, 9 + 21, 11));
    QVERIFY(!Oscuro(izquierda, 9 + 21 - 1, 11));

    f.posimagen->setCurrentRow(piSinImagen);
    const QImage sin = f.papel->pixmap().toImage();
    QVERIFY(!Oscuro(sin, 9, (102 - 17) / 2 + 3));
    QVERIFY(Oscuro(sin, 9, 11));
    QVERIFY(!Oscuro(sin, 8, 11));

    f.posimagen->setCurrentRow(piSuperior);
    const QImage arriba = f.papel->pixmap().toImage();
    QVERIFY(Oscuro(arriba, (78 - 21) / 2, 11 + 3));
    QVERIFY(!Oscuro(arriba, 9, 11));
    QVERIFY(Oscuro(arriba, 9, 11 + 17));
}

// Where the box and the text go on an A4 page at 254 dpi.
void TstPlantilla::disposicion_data()
{
    QTest::addColumn<ConfigPagina>("config");
    QTest::addColumn<bool>("hayFoto");
    QTest::addColumn<QRect>("foto");
    QTest::addColumn<QRect>("texto");
    const ConfigPagina defecto;
    ConfigPagina c = defecto;
    QTest::newRow("top (the default)") << c << true << QRect(300, 300, 1500, 1000) << QRect(250, 1300, 1600, 1370);
    c.posimagen = piInferior;
    QTest::newRow("bottom") << c << true << QRect(300, 1670, 1500, 1000) << QRect(250, 300, 1600, 1370);
    c.posimagen = piIzquierda;
    QTest::newRow("left") << c << true << QRect(250, 735, 1000, 1500) << QRect(1250, 300, 600, 2370);
    c.posimagen = piDerecha;
    QTest::newRow("right") << c << true << QRect(850, 735, 1000, 1500) << QRect(250, 300, 600, 2370);
    for (int p : {0, 5, -1, 9}) {
        c.posimagen = p;
        QTest::addRow("position %d: no box", p) << c << false << QRect() << QRect(250, 300, 1600, 2370);
    }
    c = defecto;
    c.msuperior = 0;
    c.minferior = 3000;
    c.mizquierdo = 0;
    c.mderecho = 0;
    QTest::newRow("extreme margins") << c << true << QRect(300, 0, 1500, 1000) << QRect(0, 1000, 2100, -1030);
}

void TstPlantilla::disposicion()
{
    QFETCH(ConfigPagina, config);
    QFETCH(bool, hayFoto);
    QFETCH(QRect, foto);
    QFETCH(QRect, texto);
    TkqImprimirPlantilla imprimir;
    imprimir.Config = config;
    const auto d = imprimir.Calcular(QSize(2100, 2970), 254, 254);
    QCOMPARE(d.hayFoto, hayFoto);
    if (hayFoto)
        QCOMPARE(d.foto, foto);
    QCOMPARE(d.texto, texto);
}

// Painted at 254 dpi: position "Izquierda" with margins 250 puts the ghost
// box 1000 x 1500 at x = 250 and the text from x = 1250 on; without the
// ghost flag the place stays blank.
void TstPlantilla::fotoFantasmaA254ppp()
{
    TkqImprimirPlantilla imprimir;
    imprimir.Config.posimagen = piIzquierda;
    imprimir.Config.imgFantasma = true;
    QStringList lineas;
    for (int i = 0; i < 40; ++i)
        lineas << "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
    imprimir.Texto->setPlainText(lineas.join('\n'));

    QImage img = Pagina254();
    {
        QPainter p(&img);
        imprimir.Dibujar(p);
    }
    // The frame's left and right sides, top and bottom, and the crossing diagonals.
    const int y0 = (2970 - 1500) / 2;
    for (int y : {y0 + 10, y0 + 750, y0 + 1490}) {
        QVERIFY(Oscuro(img, 250, y));
        QVERIFY(Oscuro(img, 1249, y));
        QVERIFY(!Oscuro(img, 249, y));
    }
    QVERIFY(Oscuro(img, 700, y0));
    QVERIFY(Oscuro(img, 700, y0 + 1499));
    QVERIFY(!Oscuro(img, 700, y0 - 1));
    QVERIFY(OscuroCerca(img, 750, y0 + 750));
    QVERIFY(OscuroCerca(img, 350, y0 + 150));
    QVERIFY(OscuroCerca(img, 350, y0 + 1500 - 150));
    QVERIFY(!OscuroCerca(img, 350, y0 + 750));

    // The text: nothing left of 1250 above the box, where only text could be,
    // and the first letter within a glyph's bearing of it.
    const QList<int> columnas = ColumnasOscuras(img, 300, y0 - 1);
    QVERIFY(!columnas.isEmpty());
    QVERIFY2(columnas.first() >= 1250 && columnas.first() < 1270, qPrintable(QString::number(columnas.first())));
    QVERIFY(columnas.last() < 2100 - 250);

    imprimir.Config.imgFantasma = false;
    QImage sin = Pagina254();
    {
        QPainter p(&sin);
        imprimir.Dibujar(p);
    }
    QCOMPARE(ColumnasOscuras(sin, y0, y0 + 1500).first(), columnas.first());
}

// A text longer than a page prints on exactly one page, cut at its end,
// the job titled as asked.
void TstPlantilla::unaSolaPagina()
{
    TkqImprimirPlantilla imprimir;
    QStringList lineas;
    for (int i = 1; i <= 400; ++i)
        lineas << QStringLiteral("Linea %1 de la plantilla").arg(i);
    imprimir.Texto->setPlainText(lineas.join('\n'));
    const QString pdf = QDir(carpeta->path()).filePath("escaparate.pdf");
    imprimirEn(pdf);
    QVERIFY(imprimir.Imprimir("demo"));
    QCOMPARE(dialogosDeImpresion, 1);
    QCOMPARE(PaginasPdf(pdf), 1);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
    const QString texto = TextoPdf(pdf);
    QVERIFY(texto.contains("Linea 1 de la plantilla"));
    QVERIFY(texto.contains("Linea 20 de la plantilla"));
    QVERIFY(!texto.contains("Linea 400 de la plantilla"));
}

// A cancelled dialog prints nothing; a print that cannot be made raises
// (the command shows it) and leaves no file.
void TstPlantilla::impresionCanceladaOFallida()
{
    TkqImprimirPlantilla imprimir;
    imprimir.Texto->setPlainText("Hola");
    const QString pdf = QDir(carpeta->path()).filePath("escaparate.pdf");
    imprimirEn(pdf, false);
    QVERIFY(!imprimir.Imprimir("demo"));
    QVERIFY(!QFileInfo::exists(pdf));

    const QString imposible = QDir(carpeta->path()).filePath("no/existe/escaparate.pdf");
    imprimirEn(imposible);
    QVERIFY_THROWS_EXCEPTION(std::exception, imprimir.Imprimir("demo"));
    QVERIFY(!QFileInfo::exists(imposible));
}

// ---------------------------------------------------------------- editor

// Each shortcut acts on the selection or the paragraph, and its action's
// check mark follows. Underline has Ctrl+U: Ctrl+S is "Grabar cambios".
void TstPlantilla::atajos_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QString>("efecto");
    QTest::newRow("Ctrl+N bold") << int(Qt::Key_N) << "aNegrita" << "b";
    QTest::newRow("Ctrl+I italic") << int(Qt::Key_I) << "aItalica" << "i";
    QTest::newRow("Ctrl+U underline") << int(Qt::Key_U) << "aSubrayado" << "u";
    QTest::newRow("Ctrl+T strike-out") << int(Qt::Key_T) << "aTachado" << "s";
    QTest::newRow("Ctrl+J centre") << int(Qt::Key_J) << "aJusCen" << "C";
    QTest::newRow("Ctrl+D right") << int(Qt::Key_D) << "aJusDer" << "R";
    QTest::newRow("Ctrl+Q left") << int(Qt::Key_Q) << "aJusIzq" << "L";
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << "aGrabar" << "grabado";
}

void TstPlantilla::atajos()
{
    QFETCH(int, tecla);
    QFETCH(QString, accion);
    QFETCH(QString, efecto);
    auto f = abrir();
    QVERIFY(f);
    // The paragraph starts aligned otherwise than the key asks.
    teclear(f->memo, "uno dos");
    const QString inicial = efecto == "L" ? "R" : "L";
    if (inicial == "R")
        QTest::keyClick(f->memo, Qt::Key_D, Qt::ControlModifier);
    f->memo->selectAll();
    QTest::keyClick(f->memo, Qt::Key(tecla), Qt::ControlModifier);

    auto *a = f->findChild<QAction *>(accion);
    QVERIFY(a);
    QTextCursor c(f->memo->document());
    c.setPosition(1);
    const QTextCharFormat fmt = c.charFormat();
    const QString estilos = QString(fmt.fontWeight() >= QFont::DemiBold ? "b" : "") + (fmt.fontItalic() ? "i" : "")
                            + (fmt.fontUnderline() ? "u" : "") + (fmt.fontStrikeOut() ? "s" : "");
    const Qt::Alignment al = f->memo->alignment();
    const QString alineacion = (al & Qt::AlignHCenter) ? "C" : (al & Qt::AlignRight) ? "R" : "L";
    if (efecto == "grabado") {
        QVERIFY(QFileInfo::exists(plantilla()));
        QVERIFY(f->isVisible());
        QCOMPARE(estilos, QString());
        return;
    }
    QVERIFY(!QFileInfo::exists(plantilla()));
    if (efecto.size() == 1 && efecto.at(0).isLower()) {
        QCOMPARE(estilos, efecto);
        QCOMPARE(alineacion, inicial);
    } else {
        QCOMPARE(estilos, QString());
        QCOMPARE(alineacion, efecto);
        // Shown so at once, not at the next resize: the line starts where
        // the alignment puts it in the editor's width.
        const int x = f->memo->cursorRect(QTextCursor(f->memo->document())).left();
        const int ancho = f->memo->viewport()->width();
        if (efecto == "L")
            QVERIFY2(x < 10, qPrintable(QString::number(x)));
        else if (efecto == "C")
            QVERIFY2(x > ancho / 4 && x < ancho / 2, qPrintable(QString::number(x)));
        else
            QVERIFY2(x > ancho / 2, qPrintable(QString::number(x)));
    }
    QVERIFY(a->isChecked());

    // Pressed again, a style comes off and its mark with it.
    if (a->actionGroup() == nullptr) {
        QTest::keyClick(f->memo, Qt::Key(tecla), Qt::ControlModifier);
        QVERIFY(!a->isChecked());
        QCOMPARE(c.charFormat().fontWeight() >= QFont::DemiBold || c.charFormat().fontItalic()
                     || c.charFormat().fontUnderline() || c.charFormat().fontStrikeOut(),
                 false);
    }
}

// Moving through the text, the marks of the styles and of the alignment
// follow the place; the font boxes do not.
void TstPlantilla::marcasSiguenLaSeleccion()
{
    auto f = abrir();
    QVERIFY(f);
    f->memo->setHtml("<p>normal <b><i>fuerte</i></b> <s>tachado</s></p><p align=right><u>derecha</u></p>");
    const QString nombre = f->fontname->currentText();
    const QString tamano = f->fontsize->currentText();

    const auto ir = [&f](int desde, int hasta) {
        QTextCursor c(f->memo->document());
        c.setPosition(desde);
        c.setPosition(hasta, QTextCursor::KeepAnchor);
        f->memo->setTextCursor(c);
    };
    const auto marcas = [&f] {
        QString m;
        for (QAction *a : {f->aNegrita, f->aItalica, f->aSubrayado, f->aTachado, f->aJusIzq, f->aJusCen, f->aJusDer})
            m += a->isChecked() ? "1" : "0";
        return m;
    };
    ir(8, 11);   // inside "fuerte"
    QCOMPARE(marcas(), QString("1100100"));
    ir(1, 2);
    QCOMPARE(marcas(), QString("0000100"));
    ir(16, 17);  // "tachado"
    QCOMPARE(marcas(), QString("0001100"));
    ir(26, 28);  // "derecha"
    QCOMPARE(marcas(), QString("0010001"));
    ir(28, 24);  // the same, selected backwards
    QCOMPARE(marcas(), QString("0010001"));
    QCOMPARE(f->fontname->currentText(), nombre);
    QCOMPARE(f->fontsize->currentText(), tamano);
}

// "Guardar plantilla" saves and closes; opened again the editor shows the
// same text in the same fonts, sizes, styles and alignment.
void TstPlantilla::guardarYVolverAAbrir()
{
    QStringList firma;
    {
        auto f = abrir();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString("Plantilla escaparate"));
        QCOMPARE(f->fontsize->count(), 46);
        QCOMPARE(f->fontsize->itemText(0), QString("8"));
        QCOMPARE(f->fontsize->itemText(45), QString("98"));
        teclear(f->memo, QString::fromUtf8("Ático en venta\n"));
        QTest::keyClick(f->memo, Qt::Key_J, Qt::ControlModifier);
        QTest::keyClick(f->memo, Qt::Key_N, Qt::ControlModifier);
        teclear(f->memo, QString::fromUtf8("120.000 €"));
        f->memo->selectAll();
        f->fontsize->lineEdit()->selectAll();
        teclear(f->fontsize, "20\n");
        f->fontname->lineEdit()->selectAll();
        teclear(f->fontname, "DejaVu Serif\n");
        QVERIFY(carpeta->dialogs->shown.isEmpty());
        const QByteArray esperado = EscribirRtf(*f->memo->document());
        QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(!f->isVisible());
        QCOMPARE(testutil::leer(plantilla()), esperado);
        QTextCursor c(f->memo->document()->lastBlock());
        c.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(c.charFormat().fontPointSize(), 20.0);
        QCOMPARE(c.charFormat().fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    }
    const QByteArray guardado = testutil::leer(plantilla());
    auto f = abrir();
    QVERIFY(f);
    QCOMPARE(f->memo->toPlainText(), QString::fromUtf8("Ático en venta\n120.000 €"));
    QCOMPARE(f->memo->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    const int x = f->memo->cursorRect(QTextCursor(f->memo->document()->lastBlock())).left();
    QVERIFY2(x > f->memo->viewport()->width() / 4, qPrintable(QString::number(x)));
    QCOMPARE(EscribirRtf(*f->memo->document()), guardado);
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

// A size that is no whole number is refused with the conversion message;
// the selection keeps its size.
void TstPlantilla::tamanoNoEntero()
{
    auto f = abrir();
    QVERIFY(f);
    teclear(f->memo, "abc");
    f->memo->selectAll();
    const qreal antes = f->memo->currentCharFormat().font().pointSizeF();
    f->fontsize->lineEdit()->selectAll();
    teclear(f->fontsize, "12,5\n");
    QCOMPARE(carpeta->dialogs->texts(), QStringList{QString::fromUtf8("'12,5' no es un valor entero válido")});
    QCOMPARE(f->memo->currentCharFormat().font().pointSizeF(), antes);
    QCOMPARE(f->fontsize->findText("12,5"), -1);
}

// The size box takes what the template file keeps (1 to 1000 points): a
// size beyond is refused with a message and the selection keeps its size;
// 1000 is shown and saved as 1000.
void TstPlantilla::tamanoFueraDeLoQueGuardaLaPlantilla_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<qreal>("guardado");   // 0: refused
    QTest::newRow("1000") << "1000" << 1000.0;
    QTest::newRow("1001") << "1001" << 0.0;
    QTest::newRow("2000000000") << "2000000000" << 0.0;
    QTest::newRow("0") << "0" << 0.0;
}

void TstPlantilla::tamanoFueraDeLoQueGuardaLaPlantilla()
{
    QFETCH(QString, tecleado);
    QFETCH(qreal, guardado);
    auto f = abrir();
    QVERIFY(f);
    teclear(f->memo, "abc");
    f->memo->selectAll();
    const qreal antes = f->memo->currentCharFormat().font().pointSizeF();
    f->fontsize->lineEdit()->selectAll();
    teclear(f->fontsize, tecleado + "\n");
    const qreal mostrado = f->memo->currentCharFormat().font().pointSizeF();
    QTest::keyClick(f->memo, Qt::Key_S, Qt::ControlModifier);
    QTextDocument leido;
    QVERIFY(LeerFicheroRtf(plantilla(), leido));
    const qreal enFichero = leido.firstBlock().begin().fragment().charFormat().fontPointSize();
    if (guardado > 0) {
        QVERIFY(carpeta->dialogs->shown.isEmpty());
        QCOMPARE(mostrado, guardado);
        QCOMPARE(enFichero, guardado);
    } else {
        QCOMPARE(carpeta->dialogs->texts(),
                 QStringList{QString::fromUtf8("El tamaño %1 no es válido: la plantilla admite de 1 a 1000 puntos").arg(tecleado)});
        QCOMPARE(mostrado, antes);
        QCOMPARE(enFichero, antes);
    }
}

// Text pasted with its sizes in pixels or as <font size> keeps them on
// screen and in the file; a size chosen for it afterwards is the one shown
// and saved.
void TstPlantilla::tamanoDeTextoPegado()
{
    auto f = abrir();
    QVERIFY(f);
    f->memo->textCursor().insertHtml("<span style=\"font-size:16px\">pixeles</span> <font size=5>paso</font>");
    // The size shown for the first letter of each word.
    const auto tamanos = [](const QTextDocument &doc) {
        QList<qreal> puntos;
        for (int posicion : {1, 9}) {
            QTextCursor c(const_cast<QTextDocument *>(&doc));
            c.setPosition(posicion);
            const QFont fuente = c.charFormat().font();
            puntos << (fuente.pixelSize() > 0 ? fuente.pixelSize() * 0.75 : fuente.pointSizeF());
        }
        return puntos;
    };
    QCOMPARE(f->memo->toPlainText(), QString("pixeles paso"));
    const QList<qreal> pegados = tamanos(*f->memo->document());
    QCOMPARE(pegados.first(), 12.0);
    QVERIFY(pegados.last() > 9);
    QTest::keyClick(f->memo, Qt::Key_S, Qt::ControlModifier);
    QTextDocument leido;
    QVERIFY(LeerFicheroRtf(plantilla(), leido));
    QCOMPARE(tamanos(leido), pegados);

    f->memo->selectAll();
    f->fontsize->lineEdit()->selectAll();
    teclear(f->fontsize, "20\n");
    QCOMPARE(tamanos(*f->memo->document()), (QList<qreal>{20.0, 20.0}));
    QTest::keyClick(f->memo, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(LeerFicheroRtf(plantilla(), leido));
    QCOMPARE(tamanos(leido), (QList<qreal>{20.0, 20.0}));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

// "Imprimir" replaces each "<#macro>" of the editor's lines, twice on a
// line that holds it twice, keeping the rest of a long line whole; the
// page printed is the template as last saved.
void TstPlantilla::macroAlImprimir()
{
    const QString larga = Linea(" y ", 400);
    {
        QTextDocument doc;
        doc.setHtml("<p>Guardado <b>&lt;#macro&gt;</b></p>");
        QVERIFY(GrabarFichero(FicheroPlantillaRtf(), EscribirRtf(doc)));
    }
    auto f = abrir();
    QVERIFY(f);
    f->memo->moveCursor(QTextCursor::End);
    teclear(f->memo, "\n<#macro>" + larga + "<#macro>" + larga);
    const QString pdf = QDir(carpeta->path()).filePath("escaparate.pdf");
    imprimirEn(pdf);
    f->aImprimir->trigger();
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join('|')));
    QCOMPARE(dialogosDeImpresion, 1);

    const QTextDocument *doc = f->memo->document();
    QCOMPARE(doc->firstBlock().text(), QString("Guardado cambio-macro"));
    QCOMPARE(doc->lastBlock().text(), "cambio-macro" + larga + "cambio-macro" + larga);
    QTextCursor c(doc->firstBlock());
    c.setPosition(doc->firstBlock().position() + 12);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(doc->isModified());
    QCOMPARE(PaginasPdf(pdf), 1);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
    const QString impreso = TextoPdf(pdf);
    QVERIFY2(impreso.contains("Guardado <#macro>"), qPrintable(impreso));
    QVERIFY(!impreso.contains("cambio-macro"));
    QVERIFY(!impreso.contains("xxxx"));
}

// A save that fails says so, keeps the editor open with its text, and the
// file on disk stays as it was.
void TstPlantilla::grabacionFallida()
{
    QTextDocument viejo;
    viejo.setPlainText("anterior");
    QVERIFY(GrabarFichero(FicheroPlantillaRtf(), EscribirRtf(viejo)));
    const QByteArray antes = testutil::leer(plantilla());

    auto f = abrir();
    QVERIFY(f);
    f->memo->moveCursor(QTextCursor::End);
    teclear(f->memo, " y nuevo");
    SimularDiscoLleno(10);
    QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY(carpeta->dialogs->shown.first().text.contains(plantilla()));
    QVERIFY(f->isVisible());
    QCOMPARE(f->memo->toPlainText(), QString("anterior y nuevo"));
    QCOMPARE(testutil::leer(plantilla()), antes);

    QTest::keyClick(f->memo, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(carpeta->dialogs->shown.size(), 2);
    QCOMPARE(testutil::leer(plantilla()), antes);

    SimularDiscoLleno(-1);
    QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QTextDocument leido;
    QVERIFY(LeerFicheroRtf(plantilla(), leido));
    QCOMPARE(leido.toPlainText(), QString("anterior y nuevo"));
}

// Every way of closing asks before unsaved text is dropped: "Sí" saves and
// closes, "No" closes and keeps the file as it was; nothing changed, nothing
// is asked.
void TstPlantilla::cerrarConCambios_data()
{
    QTest::addColumn<int>("forma");
    QTest::addColumn<bool>("cambiar");
    QTest::addColumn<int>("respuesta");
    const char *formas[] = {"Cerrar", "Salir", "title-bar button", "Esc in the text", "Esc in the size box"};
    for (int forma = 0; forma < 5; ++forma) {
        QTest::addRow("%s, unchanged", formas[forma]) << forma << false << -1;
        QTest::addRow("%s, changed, No", formas[forma]) << forma << true << int(mbNo);
        QTest::addRow("%s, changed, Yes", formas[forma]) << forma << true << int(mbYes);
    }
}

void TstPlantilla::cerrarConCambios()
{
    QFETCH(int, forma);
    QFETCH(bool, cambiar);
    QFETCH(int, respuesta);
    QTextDocument viejo;
    viejo.setPlainText("anterior");
    QVERIFY(GrabarFichero(FicheroPlantillaRtf(), EscribirRtf(viejo)));
    const QByteArray antes = testutil::leer(plantilla());
    auto f = abrir();
    QVERIFY(f);
    if (cambiar)
        teclear(f->memo, "cambio ");
    if (respuesta >= 0)
        carpeta->dialogs->answers << respuesta;
    switch (forma) {
    case 0: QTest::mouseClick(f->TBXButton1, Qt::LeftButton); break;
    case 1: f->aSalir->trigger(); break;
    case 2: f->close(); break;
    case 3: QTest::keyClick(f->memo, Qt::Key_Escape); break;
    default:
        f->fontsize->setFocus();
        QTest::keyClick(f->fontsize->lineEdit(), Qt::Key_Escape);
        break;
    }
    QVERIFY(!f->isVisible());
    QCOMPARE(f->result(), int(QDialog::Rejected));
    if (!cambiar) {
        QVERIFY(carpeta->dialogs->shown.isEmpty());
        QCOMPARE(testutil::leer(plantilla()), antes);
        return;
    }
    QCOMPARE(carpeta->dialogs->texts(), QStringList{QString::fromUtf8("La plantilla se ha modificado, ¿Grabar los cambios?")});
    QCOMPARE(carpeta->dialogs->shown.first().buttons, (QList<int>{mbYes, mbNo}));
    if (respuesta == mbNo) {
        QCOMPARE(testutil::leer(plantilla()), antes);
    } else {
        QTextDocument leido;
        QVERIFY(LeerFicheroRtf(plantilla(), leido));
        QCOMPARE(leido.toPlainText(), QString("cambio anterior"));
    }
}

// Answering "Sí" when the save fails: the message, and the editor stays
// open with its text; the file stays as it was.
void TstPlantilla::cerrarSinPoderGrabar()
{
    QTextDocument viejo;
    viejo.setPlainText("anterior");
    QVERIFY(GrabarFichero(FicheroPlantillaRtf(), EscribirRtf(viejo)));
    const QByteArray antes = testutil::leer(plantilla());
    auto f = abrir();
    QVERIFY(f);
    teclear(f->memo, "cambio ");
    SimularDiscoLleno(10);
    carpeta->dialogs->answers << mbYes;
    QTest::keyClick(f->memo, Qt::Key_Escape);
    QCOMPARE(carpeta->dialogs->shown.size(), 2);
    QVERIFY(carpeta->dialogs->shown.at(1).text.contains(plantilla()));
    QVERIFY(f->isVisible());
    QCOMPARE(f->memo->toPlainText(), QString("cambio anterior"));
    QCOMPARE(testutil::leer(plantilla()), antes);
}

// A broken template gives one message naming the file and an empty editor.
void TstPlantilla::plantillaRota()
{
    QVERIFY(GrabarFichero(FicheroPlantillaRtf(), QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard texto cortado")));
    auto f = abrir();
    QVERIFY(f);
    QCOMPARE(carpeta->dialogs->texts(),
             QStringList{QString::fromUtf8("La plantilla %1 no se puede leer: está cortado: le faltan llaves de cierre.")
                             .arg(plantilla())});
    QVERIFY(f->memo->document()->isEmpty());
}

// "Configurar página" shows the set-up dialog modally over the editor.
void TstPlantilla::configurarPaginaDesdeElEditor()
{
    auto f = abrir();
    QVERIFY(f);
    QStringList archivo;
    for (QAction *a : f->mnArchivo->actions())
        archivo << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(archivo, (QStringList{"Grabar cambios", "-", QString::fromUtf8("Configurar página"), "-", "Imprimir", "-",
                                   "Salir"}));
    bool visto = false;
    QTimer::singleShot(0, this, [&visto] {
        if (auto *d = qobject_cast<TfrConfiguraPagina *>(QApplication::activeModalWidget())) {
            visto = true;
            d->TBXButton2->click();
        }
    });
    f->TBXItem2->trigger();
    QVERIFY(visto);
    QVERIFY(f->isVisible());
}

// The main window's handler hides it while the editor is open.
void TstPlantilla::mostrar()
{
    QWidget principal;
    principal.show();
    bool oculta = false;
    QTimer::singleShot(0, this, [&] {
        if (auto *f = qobject_cast<TfrPlantilla *>(QApplication::activeModalWidget())) {
            oculta = !principal.isVisible();
            f->TBXButton1->click();
        }
    });
    MostrarPlantillaEscaparate(&principal);
    QVERIFY(oculta);
    QVERIFY(principal.isVisible());
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

QTEST_MAIN(TstPlantilla)
#include "tst_plantilla.moc"
