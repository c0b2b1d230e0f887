// A property printed on a template from its form, as the user does it from
// the "Imprimir" menu: what each field prints, and a phone's photo on the
// sheet. The PDFs are read back with poppler (pdftotext, pdftoppm).
#include <QAction>
#include <QApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "frinmtab.h"
#include "kqpi.h"
#include "kqdataset.h"
#include "kqvimgs.h"
#include "rep_reg.h"
#include "testutil.h"
#include "utrot.h"

using testutil::editor;

namespace {

// Returns true only when the file opens and every byte of datos is written; any earlier content is
// truncated first.
bool Escribir(const QString &fichero, const QByteArray &datos)
{
    QFile f(fichero);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size();
}

// Waits at most 60 seconds and returns only standard output as UTF-8; the exit code and stderr are
// not checked, so a failed run gives empty or partial text that the later checks reject.
QString Ejecutar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// True when each of red, green and blue differs by less than 40, which absorbs JPEG and
// rasterising blur: qRgb(20,10,230) against pure blue differs by 20, 10 and 25, so it matches.
bool Parecido(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

class TestFicha : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void camposComoLosLeeLaAgencia_data();
    void camposComoLosLeeLaAgencia();
    void fichaDeMuestra();
    void fotoDeMovil();

private:
    // A negative code leaves CodigoActual as the form sets it and passes true to PrepararRegistro;
    // fotoDeMovil opens with -1, saves, then reads the assigned code back.
    std::unique_ptr<TfrInmueble> abrir(int codigo);
    // Prints the property shown with the template of that title from the
    // form's "Imprimir" menu; the PDF's path.
    QString imprimir(TfrInmueble *f, const QString &titulo);
    // Created by init, which copies the shipped ficha.xml into it; a test may add its own
    // templates here before opening a form.
    QString plantillas() const { return QDir(carpeta->path()).filePath(QStringLiteral("plantillas")); }

    // Rebuilt by init for each test function and each data row, so every case starts from its own
    // folder and database.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> dmp;
};

// Stops at once, with a hint, when the poppler tools that read the PDFs back are absent.
void TestFicha::init()
{
    for (const char *programa : {"pdftotext", "pdftoppm"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(programa)).isEmpty(),
                 "poppler-utils is installed by scripts/install-deps.sh");
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    QVERIFY(QDir().mkpath(QDir(carpeta->databases()).filePath(QStringLiteral("images"))));
    QVERIFY(QDir().mkpath(plantillas()));
    QVERIFY(QFile::copy(QStringLiteral(SCHEMA_DIR "/plantillas/ficha.xml"), QDir(plantillas()).filePath(QStringLiteral("ficha.xml"))));
    // Gives the owner read and write on the copy, so it can be rewritten even if the source was
    // read-only.
    QFile::setPermissions(QDir(plantillas()).filePath(QStringLiteral("ficha.xml")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    dmp = std::make_unique<Tdmprovincias>();
}

// Releases in reverse order of creation: the data modules go before the folder holding their
// database.
void TestFicha::cleanup()
{
    dmp.reset();
    dm.reset();
    carpeta.reset();
}

std::unique_ptr<TfrInmueble> TestFicha::abrir(int codigo)
{
    auto f = std::make_unique<TfrInmueble>();
    if (codigo >= 0)
        f->CodigoActual = codigo;
    PrepararRegistro(*f, codigo < 0);
    return f;
}

QString TestFicha::imprimir(TfrInmueble *f, const QString &titulo)
{
    // Removed first so that a print which writes nothing cannot leave an older PDF to be read as
    // this one.
    const QString pdf = QDir(carpeta->path()).filePath(QStringLiteral("ficha.pdf"));
    QFile::remove(pdf);
    // The static printer-dialog hook is swapped for one that sends output to the PDF and reports
    // acceptance, so no dialog is shown.
    const auto antes = TfrInmueble::DialogoImpresora;
    TfrInmueble::DialogoImpresora = [pdf](QWidget *, QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    // Entries read "&1 Title", as a recent-files list numbers them.
    for (QAction *a : f->listados->actions())
        if (a->text().section(u' ', 1) == titulo)
            a->trigger();
    // section(u' ', 1) keeps everything after the first space, so "&1 Un campo" gives "Un campo";
    // every matching entry prints, and the previous hook comes back after the loop.
    TfrInmueble::DialogoImpresora = antes;
    return pdf;
}

void TestFicha::camposComoLosLeeLaAgencia_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("impreso");   // a pattern
    // Escapes a literal result so its dots and commas are matched as written, not as regex
    // wildcards.
    const auto tal = [](const char *texto) { return QRegularExpression::escape(QString::fromUtf8(texto)); };
    QTest::newRow("superficie con decimales") << "SUP" << QVariant(95.5) << tal("95,50");
    // A whole number prints with no decimals, whereas 95.5 gets two: "95" against "95,50".
    QTest::newRow("superficie entera") << "SUP" << QVariant(95.0) << tal("95");
    QTest::newRow("superficie con miles") << "SUP" << QVariant(1234.5) << tal("1.234,50");
    QTest::newRow("precio de venta") << "PRECIOVENTA" << QVariant(1250000.0) << tal("1.250.000");
    // The date of the form's editor; printing saves first, which stamps the time.
    QTest::newRow("fecha") << "FECHA" << QVariant("2024-03-05 04:45:15") << "05/03/2024 \\d\\d:\\d\\d:\\d\\d";
    QTest::newRow("número de habitaciones") << "G_NHAB" << QVariant(3) << tal("3");
    QTest::newRow("texto") << "C_POSTAL" << QVariant("39001") << tal("39001");
}

// A field prints as the agency reads it on its forms: decimal comma,
// thousands points, dates as dd/MM/yyyy.
void TestFicha::camposComoLosLeeLaAgencia()
{
    QFETCH(QString, campo);
    QFETCH(QVariant, valor);
    QFETCH(QString, impreso);
    // A one-field template titled "Un campo": the label "Valor:" at left 20 and the field at left
    // 60, its id being the column name in lower case, e.g. SUP becomes sup.
    QVERIFY(Escribir(QDir(plantillas()).filePath(QStringLiteral("campo.xml")),
                     QStringLiteral("<plantilla><title>Un campo</title>"
                                    "<objeto><left>20</left><top>20</top><width>0</width><height>0</height>"
                                    "<align>left</align><id>Valor:</id><type>texto</type></objeto>"
                                    "<objeto><left>60</left><top>20</top><width>120</width><height>0</height>"
                                    "<align>left</align><id>%1</id><type>campo</type></objeto></plantilla>")
                         .arg(campo.toLower())
                         .toUtf8()));
    ExecSQL(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, TIPO, OP) values (4, 39, 54611, 19, 2)"));
    // The value goes in as a bound parameter, so the QVariant's double, int or text type reaches
    // the column; the column name comes only from the data rows.
    ExecSQL(QStringLiteral("update fminm set %1=? where COD=4").arg(campo), {valor});

    auto f = abrir(4);
    const QString pdf = imprimir(f.get(), QStringLiteral("Un campo"));
    // Any message shown while printing fails the case, listing the dialog texts joined by '|'.
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    // -layout keeps the label and its value on one line; "-" sends the text to stdout.
    const QString texto = Ejecutar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Captures from the first non-space after "Valor:" to the line end; MultilineOption lets $
    // match at each line end.
    static const QRegularExpression linea(QStringLiteral("Valor:\\s+(\\S.*)$"), QRegularExpression::MultilineOption);
    const QString valorImpreso = linea.match(texto).captured(1).trimmed();
    // Anchored at both ends, so the pattern "95" rejects a printed "95,50".
    QVERIFY2(QRegularExpression(u'^' + impreso + u'$').match(valorImpreso).hasMatch(), qPrintable(valorImpreso));
}

// The shipped sheet shows the surface as the form does.
void TestFicha::fichaDeMuestra()
{
    ExecSQL(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, TIPO, OP, FECHA, SUP, G_NHAB, PRECIOVENTA) "
                                     "values (4, 39, 54611, 19, 2, '2026-12-14 04:45:15', 95.5, 3, 185000)"));
    auto f = abrir(4);
    const QString texto = Ejecutar(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-layout"), imprimir(f.get(), QStringLiteral("Ficha del inmueble")),
                                    QStringLiteral("-")});
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Superficie \\(m2\\):\\s+95,50\\s+Habitaciones:\\s+3"))),
             qPrintable(texto));
    // On the shipped sheet the sale price shows two decimals and the euro sign.
    QVERIFY(texto.contains(QStringLiteral("185.000,00 €")));
}

// A 48-megapixel photo added to a property and saved keeps its full-size
// copy; turned from the gallery and saved again, it prints on the sheet.
void TestFicha::fotoDeMovil()
{
    // 8064 × 6048 is 48,771,072 pixels.
    const QSize medidas(8064, 6048);
    const QString foto = QDir(carpeta->path()).filePath(QStringLiteral("IMG_0001.jpg"));
    {
        // Corners of 512 pixels: red top-left, green top-right, blue
        // bottom-left, yellow bottom-right; one byte a pixel while made.
        QImage img(medidas, QImage::Format_Indexed8);
        // Index 0 is the grey background and 1 to 4 are the corner colours; at one byte a pixel
        // the image takes about 48.8 MB instead of about 195 MB at four bytes.
        img.setColorTable({qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)});
        img.fill(0);
        // Each of the first 512 rows fills 512 bytes at both ends, and so does the matching row
        // counted up from the bottom.
        for (int y = 0; y < 512; ++y) {
            memset(img.scanLine(y), 1, 512);
            memset(img.scanLine(y) + medidas.width() - 512, 2, 512);
            memset(img.scanLine(medidas.height() - 1 - y), 3, 512);
            memset(img.scanLine(medidas.height() - 1 - y) + medidas.width() - 512, 4, 512);
        }
        QImageWriter w(foto, "jpeg");
        QVERIFY2(w.write(img), qPrintable(w.errorString()));
    }

    auto f = abrir(-1);
    // The image-chooser hook returns just the photo, and is restored right after the add button's
    // action runs.
    const auto dialogo = TpagFotos::DialogoImagenes;
    TpagFotos::DialogoImagenes = [foto](QWidget *, const QString &, const QString &, const QString &) {
        return QStringList{foto};
    };
    editor<QAction>(f.get(), "fileimgBoton")->trigger();
    TpagFotos::DialogoImagenes = dialogo;
    f->aGrabar->trigger();
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    const int codigo = f->CodigoActual;
    // Closing the form and reopening it shows what the save stored rather than what the form kept
    // in memory.
    f.reset();

    f = abrir(codigo);
    TpanelImagen *panel = editor<TkqVisorImages>(f.get(), "visorFotos")->PanelImagen(0);
    QVERIFY(panel);
    const QString completa = QDir(carpeta->databases()).filePath(QStringLiteral("imagesf/img_%1_0.jpg").arg(codigo));
    QCOMPARE(panel->FicheroOriginal(), completa);
    // Queued at zero delay so it runs inside the rotation dialog's modal loop, which trigger
    // blocks on; if the active modal widget is not a Tfrrotacion, nothing happens.
    QTimer::singleShot(0, this, [] {
        if (auto *r = qobject_cast<Tfrrotacion *>(QApplication::activeModalWidget()))
            r->AplicarRotacion(2);   // a quarter turn to the right
    });
    for (QAction *a : panel->Menu()->actions())
        if (a->text() == QLatin1String("Rotar..."))
            a->trigger();
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    f->aGrabar->trigger();
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    // After the turn and the second save, the full-size copy is 6048 × 8064.
    QCOMPARE(QImageReader(completa).size(), medidas.transposed());

    const QString pdf = imprimir(f.get(), QStringLiteral("Ficha del inmueble"));
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    // The sheet at two pixels a millimetre: the photo fills 15..195 mm
    // across and 30..130 mm down, turned (bottom-left up, top-right down).
    const QString base = QDir(carpeta->path()).filePath(QStringLiteral("hoja"));
    // 50.8 dpi is 50.8 / 25.4 = 2 pixels per millimetre; -singlefile writes base.png with no page
    // suffix.
    Ejecutar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50.8"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, base});
    const QImage hoja(base + QStringLiteral(".png"));
    QVERIFY(!hoja.isNull());
    // The point at 17,32 mm is pixel 34,64, near the photo's top-left, where a quarter turn right
    // brings the blue bottom-left corner.
    QVERIFY(Parecido(hoja.pixel(2 * 17, 2 * 32), qRgb(0, 0, 255)));
    // At 193,128 mm, near the bottom-right, the green top-right corner should now lie.
    QVERIFY(Parecido(hoja.pixel(2 * 193, 2 * 128), qRgb(0, 255, 0)));
    // The middle of the photo area is the grey background.
    QVERIFY(Parecido(hoja.pixel(2 * 105, 2 * 80), qRgb(128, 128, 128)));
}

// QTEST_MAIN builds the application object that the widget forms need; the moc include is required
// because TestFicha declares Q_OBJECT in this file.
QTEST_MAIN(TestFicha)
#include "tst_ficha.moc"
