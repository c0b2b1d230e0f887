// The printers that write a PDF file, on a disk that fills up: a small
// tmpfs really filled (the tests run as root; skipped where mounting is
// refused). A PDF that does not fit must be reported, not "printed", and
// the earlier file must stay as it was, with nothing left beside it.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextDocument>
#include <QtTest>
#include <memory>

#include "discopequeno.h"
#include "dmgen.h"
#include "frplcnf.h"
#include "kqcomando.h"
#include "kqxmlprinter.h"
#include "lsinm.h"
#include "testutil.h"
#include "vzlog.h"

namespace {

QStringList Entradas(const QString &carpeta)
{
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool Escribir(const QString &fichero, const QByteArray &datos)
{
    QFile f(fichero);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size() && f.flush();
}

// A picture that JPEG cannot shrink much, so the template's PDF is large.
bool FotoDeRuido(const QString &fichero)
{
    QImage img(160, 160, QImage::Format_RGB32);
    QRandomGenerator azar(7);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, azar.generate() | 0xff000000u);
    return img.save(fichero, "JPG", 90);
}

} // namespace

class TestImpresionPdf : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void discoLlenoReal_data();
    void discoLlenoReal();

private:
    // Prints into `pdf` as the user would with the printer named; false
    // when the printer said it failed (its message is in the dialogs).
    bool Imprimir(const QString &impresor, const QString &pdf);

    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    QString plantilla;
};

void TestImpresionPdf::init()
{
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("beta"));
    QVERIFY(db.transaction());
    QSqlQuery q(db);
    QVERIFY(q.prepare(QStringLiteral("insert into fminm (COD,COD_PROV,COD_POB,FECHA,TIPO,OP,SUP,PRECIOVENTA) "
                                     "values (?,39,54611,'2024-05-01 10:00:00',2,1,90.5,?)")));
    for (int cod = 1; cod <= 150; ++cod) {
        q.addBindValue(cod);
        q.addBindValue(1000.0 * cod);
        QVERIFY(q.exec());
    }
    QVERIFY(db.commit());

    const QDir dir(carpeta->path());
    QVERIFY(FotoDeRuido(dir.filePath(QStringLiteral("foto.jpg"))));
    plantilla = dir.filePath(QStringLiteral("ficha.xml"));
    QVERIFY(Escribir(plantilla, "<?xml version=\"1.0\"?>\n<plantilla><title>Ficha</title>"
                                "<objeto><left>20</left><top>20</top><width>100</width><height>100</height>"
                                "<align>left</align><id>foto.jpg</id><type>imagen</type></objeto>"
                                "<objeto><left>20</left><top>130</top><width>0</width><height>0</height>"
                                "<align>left</align><id>Piso en venta</id><type>texto</type></objeto>"
                                "</plantilla>\n"));
}

void TestImpresionPdf::cleanup()
{
    dm.reset();
    carpeta.reset();
}

bool TestImpresionPdf::Imprimir(const QString &impresor, const QString &pdf)
{
    const auto aPdf = [pdf](QWidget *, QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    const qsizetype mensajes = carpeta->dialogs->shown.size();
    if (impresor == QLatin1String("listado")) {
        TfrlstCarteraInmuebles f;
        TVistaPreviaInforme vista(f.Informe());
        const auto antes = TVistaPreviaInforme::DialogoImpresora;
        TVistaPreviaInforme::DialogoImpresora = aPdf;
        QTest::mouseClick(vista.btImprimir, Qt::LeftButton);
        TVistaPreviaInforme::DialogoImpresora = antes;
        return carpeta->dialogs->shown.size() == mensajes;
    }
    if (impresor == QLatin1String("plantilla XML")) {
        Tkqxmlprinter printer;
        QPrinter p(QPrinter::HighResolution);
        aPdf(nullptr, p);
        return printer.ImprimirPlantilla(plantilla, QStringLiteral("Escaparate de 1"), p)
               == Tkqxmlprinter::Resultado::Impreso;
    }
    TkqImprimirPlantilla imprimir;
    // Four faces: four fonts in the PDF.
    QString html;
    for (const char *cara : {"span", "b", "i", "u"})
        html += QStringLiteral("<p><%1>Piso luminoso en el centro, ÁÉÍÓÚ ñ ç 0123456789 %2 m² y garaje.</%1></p>")
                    .arg(QLatin1String(cara), QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    imprimir.Texto->setHtml(html.replace(QLatin1String("<u>"), QLatin1String("<b><i>"))
                                .replace(QLatin1String("</u>"), QLatin1String("</i></b>")));
    const auto antes = TkqImprimirPlantilla::DialogoImpresora;
    TkqImprimirPlantilla::DialogoImpresora = aPdf;
    const bool ok = EjecutarComando([&] { imprimir.Imprimir(QStringLiteral("demo")); }, lcVz());
    TkqImprimirPlantilla::DialogoImpresora = antes;
    return ok;
}

void TestImpresionPdf::discoLlenoReal_data()
{
    QTest::addColumn<QString>("impresor");
    QTest::newRow("listado") << "listado";
    QTest::newRow("plantilla XML") << "plantilla XML";
    QTest::newRow("plantilla de escaparate") << "plantilla de escaparate";
}

// 12 KB left, far less than the PDF needs. Before the PDF went through the
// checked writer, the listing was reported printed and left a PDF of
// 12,288 bytes without its trailer in place of the earlier one.
void TestImpresionPdf::discoLlenoReal()
{
    QFETCH(QString, impresor);
    constexpr qint64 libres = 12 * 1024;

    // What the PDF needs, printed on the ordinary disk.
    QTemporaryDir prueba;
    const QString medida = prueba.filePath(QStringLiteral("medida.pdf"));
    QVERIFY(Imprimir(impresor, medida));
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    const QByteArray completo = testutil::leer(medida);
    QVERIFY(completo.startsWith("%PDF"));
    QVERIFY(completo.trimmed().endsWith("%%EOF"));
    QVERIFY2(completo.size() > 2 * libres, qPrintable(QString::number(completo.size())));

    DiscoPequeno disco(512 * 1024);
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    const QString pdf = disco.carpeta.filePath(QStringLiteral("impreso.pdf"));
    const QByteArray anterior = "%PDF-1.4\n% el impreso de ayer\n" + QByteArray(6000, 'a') + "\n%%EOF\n";
    QVERIFY(Escribir(pdf, anterior));
    QVERIFY(disco.Llenar(libres));
    const QStringList antes = Entradas(disco.carpeta.path());

    QVERIFY(!Imprimir(impresor, pdf));
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    const QString mensaje = carpeta->dialogs->shown.first().text;
    QVERIFY2(mensaje.contains(QStringLiteral("No se puede escribir el fichero %1: ").arg(pdf)), qPrintable(mensaje));
    QCOMPARE(testutil::leer(pdf), anterior);
    QCOMPARE(Entradas(disco.carpeta.path()), antes);
}

QTEST_MAIN(TestImpresionPdf)
#include "tst_impresionpdf.moc"
