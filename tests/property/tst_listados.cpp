// The three listings on a real database file: which rows they list, how
// they show them, how pages break, and the PDF they print (read back with
// pdftotext when it is installed).
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "kqcomando.h"
#include "lsavs.h"
#include "lsinm.h"
#include "lsinmgp.h"
#include "testutil.h"
#include "vzlog.h"

namespace {

// Maps a test row's class key to a listing form: "cartera" and "provincias" pick their own forms,
// and any other key, "demandas" included, gives the demands listing. The form reads its rows while
// it is built, as errorDeConsulta shows, so insert the data before calling this.
std::unique_ptr<TfrListado> Crear(const QString &clase)
{
    if (clase == QLatin1String("cartera"))
        return std::make_unique<TfrlstCarteraInmuebles>();
    if (clase == QLatin1String("provincias"))
        return std::make_unique<TfrlstInmueblesXpro>();
    return std::make_unique<TfrlstDemandas>();
}

// Looks up pdftotext on the PATH. Most tests skip their PDF half when it is missing, but
// fechaEntera and numerosEnteros fail instead.
bool HayPdftotext()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Text of each page of a PDF (ligatures as letters).
QStringList PaginasPdf(const QString &pdf)
{
    // Runs pdftotext with -layout so columns keep their reading order, and with "-" so the text
    // goes to standard output. The wait is capped at one minute; whatever output has arrived by
    // then is parsed.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // Ligature characters are turned back into plain letters, so that a search for a word printed
    // with an fi or fl ligature still matches.
    texto.replace(u'\uFB01', QLatin1String("fi")).replace(u'\uFB02', QLatin1String("fl"));
    // pdftotext ends every page with a form feed, which leaves an empty piece after the last page.
    // Removing the empty pieces makes the list's size the page count. A page with no text at all
    // would be dropped too.
    QStringList paginas = texto.split(u'\f');
    paginas.removeAll(QString());
    return paginas;
}

// Finds the first column whose title matches and whose Texto flag is set. Returns -1 when none
// does, so callers that index with the result check it first, or get no cell.
int Columna(TfrListado &f, const QString &titulo)
{
    const QList<TColumnaInforme> &c = f.Informe().Diseno().Columnas;
    for (int i = 0; i < c.size(); ++i)
        if (c[i].Titulo == titulo && c[i].Texto)
            return i;
    return -1;
}

// Province of a listed row: its column, or the group header above it.
QString Provincia(TfrListado &f, int fila)
{
    // The grouped listing has no province column, so the group's text for the row is used instead.
    // The other listings read the cell under "Provincia".
    const TDisenoInforme &d = f.Informe().Diseno();
    return d.Grupo.Activo() ? d.Grupo.Texto(fila) : f.Informe().TextoCelda(fila, Columna(f, QStringLiteral("Provincia")));
}

// The fill behind each detail row of a page, as painted.
QList<QRgb> Sombras(TfrListado &f, int pagina)
{
    // Four pixels per millimetre is enough to sample one point inside each band.
    const double pxmm = 4;
    TInforme &inf = f.Informe();
    QImage img(qCeil(TInforme::AnchoPapel * pxmm), qCeil(TInforme::AltoPapel * pxmm), QImage::Format_RGB32);
    // The black background means any point the report leaves unpainted reads as black, never as
    // white or as the shade.
    img.fill(Qt::black);
    QPainter p(&img);
    // Scaling by pxmm makes one painter unit one millimetre, the unit PintarPagina and the band
    // positions use.
    p.scale(pxmm, pxmm);
    inf.PintarPagina(p, pagina);
    p.end();
    QList<QRgb> sombras;
    // Takes one sample per detail band, in band order, at the band's vertical middle. For example,
    // a band with Arriba 40 and Alto 5.3 is sampled at y = (Margen + 42.65) × 4 pixels, rounded.
    for (const TBandaColocada &b : inf.Pagina(pagina).Bandas)
        if (b.Tipo == TBandaInforme::Detalle)   // right of the price column, inside the fill
            sombras << img.pixel(qRound((TInforme::Margen + 189) * pxmm),
                                 qRound((TInforme::Margen + b.Arriba + b.Alto / 2) * pxmm));
    return sombras;
}

// The fill of an unshaded detail row.
const QRgb kBlanco = qRgb(255, 255, 255);
const QRgb kSombra = qRgb(0xDD, 0xDD, 0xFF);   // $FFDDDD as $00BBGGRR

} // namespace

// Each test starts from a fresh program folder and data module, with the extra places from init.
// It inserts its own rows, builds a listing form, and then checks the report model, the page as
// painted, or the printed PDF.
class TestListados : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void vacio_data();
    void vacio();
    void lugarPorProvinciaYPueblo_data();
    void lugarPorProvinciaYPueblo();
    void formatos_data();
    void formatos();
    void fechaEntera_data();
    void fechaEntera();
    void numerosEnteros_data();
    void numerosEnteros();
    void sombreado_data();
    void sombreado();
    void agrupadoPorProvincia();
    void demandasEnOrdenEspanol();
    void variasPaginas_data();
    void variasPaginas();
    void errorDeConsulta_data();
    void errorDeConsulta();
    void previsualizar();

private:
    // Runs one statement on the "beta" connection, binding the values by position.
    void exec(const QString &sql, const QVariantList &valores = {});
    void inmueble(int cod, int prov, int pob, const QVariantList &resto = {});
    void demanda(int id, int prov, int pob, const QVariantList &resto = {});
    void anadir(const QString &clase, int codigo, int prov, int pob);
    QStringList imprimir(TfrListado &f);

    // The temporary program folder, including the scripted dialogs that errorDeConsulta reads. It
    // is created before dm and destroyed after it.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
};

void TestListados::init()
{
    // A new folder for every test keeps the rows one test inserts out of the next.
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    // Stops the test when the connection failed, since every insert below goes through the "beta"
    // connection.
    QVERIFY(!dm->FalloConexion());
    // Town 75 exists in two provinces and, with province 39, in a second
    // country: a join on the town number, or without the country, lists a
    // row more than once under wrong names.
    for (const char *sql : {"insert into FMPAIS values ('FR','France')",
                            "insert into provincias values ('FR',39,'Jura')",
                            "insert into provincias values ('ES',5,'Ávila')",
                            "insert into pueblos values ('ES',39,75,'Santander')",
                            "insert into pueblos values ('ES',1,75,'Laguardia')",
                            "insert into pueblos values ('FR',39,75,'Lons-le-Saunier')",
                            "insert into pueblos values ('ES',5,19,'Arévalo')",
                            "insert into pueblos values ('ES',39,80,'Ábalos')"})
        exec(QString::fromUtf8(sql));
}

void TestListados::cleanup()
{
    dm.reset();
    carpeta.reset();
}

// A QVERIFY2 failure inside this helper only returns from the helper. The failure is still
// recorded, and the calling test carries on.
void TestListados::exec(const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// resto: FECHA, TIPO, OP, SUP, PRECIOVENTA.
void TestListados::inmueble(int cod, int prov, int pob, const QVariantList &resto)
{
    // An empty resto means defaults: a date with no time, TIPO 1, OP 2, 90 of area and a price of
    // 120000. A given list must hold all five values in this order, because the statement has
    // eight placeholders.
    QVariantList v{cod, prov, pob};
    v << (resto.isEmpty() ? QVariantList{QStringLiteral("2024-05-01 00:00:00"), 1, 2, 90.0, 120000.0} : resto);
    exec(QStringLiteral("insert into fminm (COD,COD_PROV,COD_POB,FECHA,TIPO,OP,SUP,PRECIOVENTA) values (?,?,?,?,?,?,?,?)"), v);
}

// resto: FECHA, TIPO, OP, TM_DESDE, HASTA.
void TestListados::demanda(int id, int prov, int pob, const QVariantList &resto)
{
    // The defaults are a date with no time, TIPO 1, OP 2, TM_DESDE 60 and HASTA 90000. A given
    // list must hold all five values.
    QVariantList v{id, prov, pob};
    v << (resto.isEmpty() ? QVariantList{QStringLiteral("2024-05-01 00:00:00"), 1, 2, 60, 90000.0} : resto);
    exec(QStringLiteral("insert into FMAVS (ID,COD_PROV,COD_POB,FECHA,TIPO,OP,TM_DESDE,HASTA) values (?,?,?,?,?,?,?,?)"), v);
}

// Any key other than "demandas" inserts a property, so "cartera" and "provincias" share the fminm
// table.
void TestListados::anadir(const QString &clase, int codigo, int prov, int pob)
{
    if (clase == QLatin1String("demandas"))
        demanda(codigo, prov, pob);
    else
        inmueble(codigo, prov, pob);
}

// Deletes any earlier listado.pdf so that pdftotext can only read this print. It returns an empty
// list when Imprimir reports failure, which callers see as zero pages.
QStringList TestListados::imprimir(TfrListado &f)
{
    const QString pdf = QDir(carpeta->path()).filePath(QStringLiteral("listado.pdf"));
    QFile::remove(pdf);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    if (!f.Imprimir(&impresora))
        return {};
    return PaginasPdf(pdf);
}

// Each row pairs a class key for Crear with the exact title the report design must carry.
void TestListados::vacio_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("cartera") << "cartera" << "Cartera de inmuebles";
    QTest::newRow("por provincia") << "provincias" << "Imuebles agrupados por provincia";
    QTest::newRow("demandas") << "demandas" << "Listado de demandas";
}

// With no rows there must still be one page, holding only the header, summary and footer bands in
// that order. The printed page must show the title, the page number and a count of zero.
void TestListados::vacio()
{
    QFETCH(QString, clase);
    QFETCH(QString, titulo);
    auto f = Crear(clase);
    QCOMPARE(f->Registros(), 0);
    QCOMPARE(f->Informe().Diseno().Titulo, titulo);
    QCOMPARE(f->Informe().NumeroPaginas(), 1);
    QList<TBandaInforme> tipos;
    for (const TBandaColocada &b : f->Informe().Pagina(0).Bandas)
        tipos << b.Tipo;
    QCOMPARE(tipos, (QList<TBandaInforme>{TBandaInforme::Cabecera, TBandaInforme::Resumen, TBandaInforme::Pie}));

    if (!HayPdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList paginas = imprimir(*f);
    QCOMPARE(paginas.size(), 1);
    QVERIFY(paginas[0].contains(titulo));
    QVERIFY(paginas[0].contains(QStringLiteral("Página 1")));
    QVERIFY(paginas[0].contains(QStringLiteral("Nº de registros listados: 0")));
}

void TestListados::lugarPorProvinciaYPueblo_data()
{
    QTest::addColumn<QString>("clase");
    QTest::newRow("cartera") << "cartera";
    QTest::newRow("por provincia") << "provincias";
    QTest::newRow("demandas") << "demandas";
}

// Town 75 appears under several provinces and countries (see init), and town 999 does not exist.
// Exactly one row must be listed: province 39, town 75, named Cantabria and Santander.
void TestListados::lugarPorProvinciaYPueblo()
{
    QFETCH(QString, clase);
    anadir(clase, 7, 39, 75);
    anadir(clase, 8, 39, 999);   // no such town: not listed, not counted
    auto f = Crear(clase);
    QCOMPARE(f->Registros(), 1);
    QCOMPARE(Provincia(*f, 0), QStringLiteral("Cantabria"));
    QCOMPARE(f->Informe().TextoCelda(0, Columna(*f, QStringLiteral("Poblacion"))), QStringLiteral("Santander"));
    QCOMPARE(f->Informe().TextoCelda(0, Columna(*f, QStringLiteral("Cód."))), QStringLiteral("7"));

    if (!HayPdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList paginas = imprimir(*f);
    QCOMPARE(paginas.size(), 1);
    // Counting occurrences catches a join that repeats the row. The loop below catches one that
    // picks up the other towns numbered 75.
    QCOMPARE(paginas[0].count(QStringLiteral("Cantabria")), 1);
    QCOMPARE(paginas[0].count(QStringLiteral("Santander")), 1);
    for (const char *ajeno : {"Laguardia", "Jura", "Lons"})
        QVERIFY2(!paginas[0].contains(QLatin1String(ajeno)), ajeno);
    QVERIFY(paginas[0].contains(QStringLiteral("Nº de registros listados: 1")));
}

void TestListados::formatos_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QVariantList>("resto");   // as inmueble() / demanda() take them
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("esperado");

    const QString sinHora = QStringLiteral("2024-05-01 00:00:00");
    const QString conHora = QStringLiteral("2024-05-01 10:30:00");
    QTest::newRow("precio") << "cartera" << QVariantList{sinHora, 1, 2, 90.0, 150000.0} << "Precio" << "150.000,00 €";
    QTest::newRow("precio con céntimos") << "cartera" << QVariantList{sinHora, 1, 2, 90.0, 1234567.891} << "Precio"
                                         << "1.234.567,89 €";
    QTest::newRow("superficie") << "cartera" << QVariantList{sinHora, 1, 2, 1234.56, 0.0} << "Superficie" << "1.234,6";
    QTest::newRow("superficie vacía") << "cartera" << QVariantList{sinHora, 1, 2, QVariant(), 0.0} << "Superficie" << "";
    QTest::newRow("tipo") << "cartera" << QVariantList{sinHora, 19, 2, 90.0, 0.0} << "Tipo" << "Piso";
    QTest::newRow("tipo desconocido") << "cartera" << QVariantList{sinHora, 25, 2, 90.0, 0.0} << "Tipo" << "?";
    QTest::newRow("operación") << "cartera" << QVariantList{sinHora, 1, 2, 90.0, 0.0} << "Operacion" << "Venta";
    QTest::newRow("operación desconocida") << "cartera" << QVariantList{sinHora, 1, 9, 90.0, 0.0} << "Operacion" << "?";
    QTest::newRow("fecha sin hora") << "cartera" << QVariantList{sinHora, 1, 2, 90.0, 0.0} << "Fecha" << "01/05/2024";
    // The time does not fit the column: the date is printed alone.
    QTest::newRow("fecha con hora") << "cartera" << QVariantList{conHora, 1, 2, 90.0, 0.0} << "Fecha"
                                    << "01/05/2024";
    // Dates another program wrote in other forms are still read.
    QTest::newRow("fecha con T") << "cartera" << QVariantList{"2024-05-01T10:30:00", 1, 2, 90.0, 0.0} << "Fecha"
                                 << "01/05/2024";
    QTest::newRow("fecha a la española") << "cartera" << QVariantList{"01/05/2024", 1, 2, 90.0, 0.0} << "Fecha"
                                         << "01/05/2024";
    // A date that cannot be read, such as February 30, is shown as stored.
    QTest::newRow("fecha imposible") << "cartera" << QVariantList{"2024-02-30 10:30:00", 1, 2, 90.0, 0.0} << "Fecha"
                                     << "2024-02-30 10:30:00";
    QTest::newRow("agrupado, precio") << "provincias" << QVariantList{sinHora, 1, 2, 90.0, 150000.0} << "Precio"
                                      << "150.000,00 €";
    QTest::newRow("demanda, precio hasta") << "demandas" << QVariantList{conHora, 1, 2, 60, 150000.0} << "Precio hasta"
                                           << "150.000,00 €";
    // A whole number in a demand's minimum area still gets one decimal: 1500 becomes "1.500,0".
    QTest::newRow("demanda, superficie mínima") << "demandas" << QVariantList{conHora, 1, 2, 1500, 0.0} << "Sup.Min"
                                                << "1.500,0";
    QTest::newRow("demanda, solo la fecha") << "demandas" << QVariantList{conHora, 1, 2, 60, 0.0} << "Fecha" << "01/05/2024";
    QTest::newRow("demanda, tipo") << "demandas" << QVariantList{conHora, 30, 5, 60, 0.0} << "Tipo" << "?";
}

void TestListados::formatos()
{
    QFETCH(QString, clase);
    QFETCH(QVariantList, resto);
    QFETCH(QString, columna);
    QFETCH(QString, esperado);
    if (clase == QLatin1String("demandas"))
        demanda(3, 39, 75, resto);
    else
        inmueble(3, 39, 75, resto);
    auto f = Crear(clase);
    QCOMPARE(f->Registros(), 1);
    const int c = Columna(*f, columna);
    QVERIFY(c >= 0);
    QCOMPARE(f->Informe().TextoCelda(0, c), esperado);

    // Every text contains the empty string, so an empty expectation cannot be checked in the PDF.
    if (esperado.isEmpty())
        return;
    if (!HayPdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // value(0) gives an empty string when printing failed, so the check fails instead of indexing
    // an empty list.
    QVERIFY(imprimir(*f).value(0).contains(esperado));
}

void TestListados::fechaEntera_data()
{
    QTest::addColumn<QString>("clase");
    QTest::newRow("cartera") << "cartera";
    QTest::newRow("por provincia") << "provincias";
}

// A property saved from its form carries the time with its date: the date
// column, too narrow for both, prints the date whole and leaves the time out.
void TestListados::fechaEntera()
{
    QFETCH(QString, clase);
    inmueble(7, 39, 75, {QStringLiteral("2026-12-14 08:30:00"), 1, 2, 90.0, 150000.0});
    auto f = Crear(clase);
    f->Informe().FechaImpresion = QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5));   // not the row's date or time
    const int c = Columna(*f, QStringLiteral("Fecha"));
    QVERIFY(c >= 0);
    QCOMPARE(f->Informe().TextoCelda(0, c), QStringLiteral("14/12/2026"));
    // Unlike most tests, this one fails rather than skips when pdftotext is missing.
    QVERIFY(HayPdftotext());

    const QString pdf = QDir(carpeta->path()).filePath(QStringLiteral("fecha.pdf"));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    QVERIFY(f->Imprimir(&impresora));
    const QStringList paginas = PaginasPdf(pdf);
    QCOMPARE(paginas.size(), 1);
    QVERIFY2(paginas[0].contains(QStringLiteral("14/12/2026")), qPrintable(paginas[0]));
    QVERIFY2(!paginas[0].contains(QStringLiteral("08:30")), qPrintable(paginas[0]));

    // Every word printed in the column, from its title down, lies inside it.
    QProcess texto;
    // -bbox lists every word with its box in PDF points, in the word elements matched below.
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(texto.waitForFinished(60000));
    static const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    // A point is 1/72 inch, so 72 pt is 25.4 mm.
    const double mmPunto = 25.4 / 72;
    const TColumnaInforme &col = f->Informe().Diseno().Columnas.at(c);
    const double izquierda = TInforme::Margen + col.Izquierda;
    const double derecha = izquierda + col.Ancho;
    const double titulos = TInforme::Margen + 27.0;   // the column titles' line, below the report's title
    QStringList enColumna;
    for (auto it = palabra.globalMatch(QString::fromUtf8(texto.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        const double desde = m.captured(1).toDouble() * mmPunto;
        const double arriba = m.captured(2).toDouble() * mmPunto;
        const double hasta = m.captured(3).toDouble() * mmPunto;
        // Collects the words at or below the titles' line whose left edge starts inside the
        // column, with 0.2 mm of slack. Each one must also end within 0.2 mm of the column's right
        // edge.
        if (arriba >= titulos && desde >= izquierda - 0.2 && desde < derecha) {
            enColumna << m.captured(4);
            QVERIFY2(hasta <= derecha + 0.2, qPrintable(QStringLiteral("\"%1\" printed from %2 to %3 mm, the column ends at %4 mm")
                                                             .arg(m.captured(4)).arg(desde).arg(hasta).arg(derecha)));
        }
    }
    // Exactly two words are allowed, the title and the date. A time printed in the column would be
    // a third.
    QCOMPARE(enColumna, (QStringList{QStringLiteral("Fecha"), QStringLiteral("14/12/2026")}));
}

// Each row names a listing, a column, the values to insert and the text each value must show. The
// values run from one million up to 999999999.99. The demands' minimum areas are integers, yet
// they show one decimal.
void TestListados::numerosEnteros_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QVariantList>("valores");
    QTest::addColumn<QStringList>("textos");
    const QVariantList precios{1000000.0, 1250000.0, 12500000.0, 999999999.99};
    const QStringList textosPrecios{"1.000.000,00 €", "1.250.000,00 €", "12.500.000,00 €", "999.999.999,99 €"};
    const QVariantList superficies{100000.0, 1500000.0};
    const QStringList textosSuperficies{"100.000,0", "1.500.000,0"};
    QTest::newRow("cartera, precio") << "cartera" << "Precio" << precios << textosPrecios;
    QTest::newRow("cartera, superficie") << "cartera" << "Superficie" << superficies << textosSuperficies;
    QTest::newRow("por provincia, precio") << "provincias" << "Precio" << precios << textosPrecios;
    QTest::newRow("por provincia, superficie") << "provincias" << "Superficie" << superficies << textosSuperficies;
    QTest::newRow("demandas, precio hasta") << "demandas" << "Precio hasta" << precios << textosPrecios;
    QTest::newRow("demandas, superficie mínima")
        << "demandas" << "Sup.Min" << QVariantList{100000, 1500000} << textosSuperficies;
}

// Large amounts are printed whole inside their column: in the PDF each
// word of the number lies in the column, and the page as poppler renders
// it has ink from the number's first figure to its last.
void TestListados::numerosEnteros()
{
    QFETCH(QString, clase);
    QFETCH(QString, columna);
    QFETCH(QVariantList, valores);
    QFETCH(QStringList, textos);
    // Both poppler tools are required; the test does not skip without them.
    for (const char *programa : {"pdftotext", "pdftoppm"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(programa)).isEmpty(),
                 "poppler-utils is installed by scripts/install-deps.sh");
    const QString fecha = QStringLiteral("2024-05-01 10:30:00");
    for (int i = 0; i < valores.size(); ++i) {
        const bool precio = columna.startsWith(QLatin1String("Precio"));
        // The value goes into the area slot or the price slot of resto, depending on the column.
        // The other slot gets a fixed filler.
        const QVariantList resto{fecha, 1, 2, precio ? QVariant(90) : valores[i], precio ? valores[i] : QVariant(0.0)};
        if (clase == QLatin1String("demandas"))
            demanda(i + 1, 39, 75, resto);
        else
            inmueble(i + 1, 39, 75, resto);
    }
    auto f = Crear(clase);
    const int c = Columna(*f, columna);
    QVERIFY(c >= 0);
    const TColumnaInforme &col = f->Informe().Diseno().Columnas.at(c);
    // The row order is not assumed: each of the first rows only has to show one of the expected
    // texts.
    for (int i = 0; i < textos.size(); ++i)
        QVERIFY(textos.contains(f->Informe().TextoCelda(i, c)));

    const QString pdf = QDir(carpeta->path()).filePath(QStringLiteral("grandes.pdf"));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    QVERIFY(f->Imprimir(&impresora));

    // Words with their boxes, in points.
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(texto.waitForFinished(60000));
    // A word from the -bbox listing with its box converted to millimetres.
    struct Palabra {
        QString texto;
        QRectF caja;   // mm
    };
    QList<Palabra> palabras;
    static const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double mmPunto = 25.4 / 72;
    for (auto it = palabra.globalMatch(QString::fromUtf8(texto.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        // The box is built from its top-left and bottom-right corners, both scaled from points to
        // millimetres.
        palabras.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble() * mmPunto, m.captured(2).toDouble() * mmPunto),
                                               QPointF(m.captured(3).toDouble() * mmPunto, m.captured(4).toDouble() * mmPunto))});
    }

    // The first page as printed, ten pixels a millimetre.
    const QString base = QDir(carpeta->path()).filePath(QStringLiteral("pagina"));
    QProcess ppm;
    // 254 dpi is ten pixels per millimetre (254 / 25.4). Only page 1 is rendered, and -singlefile
    // writes base.png without a page-number suffix.
    ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"), QStringLiteral("1"),
                                           QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), pdf, base});
    QVERIFY(ppm.waitForFinished(60000));
    const QImage pagina(base + QStringLiteral(".png"));
    QVERIFY(!pagina.isNull());
    // The scale is taken from the image's width rather than from the dpi asked for.
    const double pxmm = pagina.width() / TInforme::AnchoPapel;

    const double izquierda = TInforme::Margen + col.Izquierda;
    const double derecha = izquierda + col.Ancho;
    for (const QString &numero : textos) {
        // A number such as "150.000,00 €" prints as two words, so its parts are matched as a run
        // of consecutive words. The first run found is the one used.
        const QStringList partes = numero.split(u' ');
        int desde = -1;
        // The bound keeps the run inside the list, and the search stops at the first match.
        for (int i = 0; i + partes.size() <= palabras.size() && desde < 0; ++i) {
            bool igual = true;
            for (int k = 0; k < partes.size() && igual; ++k)
                igual = palabras[i + k].texto == partes[k];
            if (igual)
                desde = i;
        }
        QVERIFY2(desde >= 0, qPrintable(numero));
        const QRectF primera = palabras[desde].caja;
        const QRectF ultima = palabras[desde + partes.size() - 1].caja;
        // The first word's left edge and the last word's right edge must both lie in the column,
        // with 0.2 mm of slack.
        QVERIFY2(primera.left() >= izquierda - 0.2 && ultima.right() <= derecha + 0.2,
                 qPrintable(QStringLiteral("%1 printed from %2 to %3 mm, its column goes from %4 to %5 mm")
                                .arg(numero).arg(primera.left()).arg(ultima.right()).arg(izquierda).arg(derecha)));

        // The ink of the row around the column: the first figure to the last.
        QRect tinta;
        // The scan covers the first word's height, in pixels of the rendered page.
        const int arriba = qRound(primera.top() * pxmm), abajo = qRound(primera.bottom() * pxmm);
        // Scans from 2 mm left of the column to 0.5 mm past its right edge, so ink that spills out
        // is caught. Pixels darker than mid-grey grow the bounding rectangle of the ink.
        for (int y = arriba; y <= abajo; ++y)
            for (int x = qRound((izquierda - 2) * pxmm); x <= qRound((derecha + 0.5) * pxmm); ++x)
                if (qGray(pagina.pixel(x, y)) < 128)
                    tinta |= QRect(x, y, 1, 1);
        // The rendered figures must start and end within 0.6 mm of where pdftotext places the
        // first and last word.
        QVERIFY2(qAbs(tinta.left() / pxmm - primera.left()) <= 0.6 && qAbs((tinta.right() + 1) / pxmm - ultima.right()) <= 0.6,
                 qPrintable(QStringLiteral("%1: ink from %2 to %3 mm, text from %4 to %5 mm")
                                .arg(numero).arg(tinta.left() / pxmm).arg((tinta.right() + 1) / pxmm)
                                .arg(primera.left()).arg(ultima.right())));
    }
}

void TestListados::sombreado_data()
{
    QTest::addColumn<QString>("clase");
    QTest::newRow("cartera") << "cartera";
    QTest::newRow("demandas") << "demandas";
}

// Three rows alternate white, shade, white, starting unshaded.
void TestListados::sombreado()
{
    QFETCH(QString, clase);
    for (int i = 1; i <= 3; ++i)
        anadir(clase, i, 39, 75);
    auto f = Crear(clase);
    // Calling Sombras twice checks that painting a page leaves no shading state behind for the
    // next paint.
    QCOMPARE(Sombras(*f, 0), (QList<QRgb>{kBlanco, kSombra, kBlanco}));
    // A second preview or print of the same listing shades the same way.
    QCOMPARE(Sombras(*f, 0), (QList<QRgb>{kBlanco, kSombra, kBlanco}));
}

// The rows are stored out of order, and groups must come sorted by province name. The shading
// alternates across the whole listing, not within each group.
void TestListados::agrupadoPorProvincia()
{
    // Stored out of order; "Ávila" sorts with the A's, before "Cantabria".
    inmueble(1, 39, 75);
    inmueble(2, 5, 19);
    inmueble(3, 1, 1);
    // Town 54611 of province 39 lists under Cantabria, as the five-row count and the groups below
    // require.
    inmueble(4, 39, 54611);
    inmueble(5, 5, 19);
    TfrlstInmueblesXpro f;
    QCOMPARE(f.Registros(), 5);

    QStringList grupos;
    QList<int> filasGrupo;
    for (const TBandaColocada &b : f.Informe().Pagina(0).Bandas)
        if (b.Tipo == TBandaInforme::Grupo) {
            grupos << f.Informe().Diseno().Grupo.Texto(b.Fila);
            filasGrupo << b.Fila;
        }
    QCOMPARE(grupos, (QStringList{"Araba/Álava", "Ávila", "Cantabria"}));
    // The group headers come before rows 0, 1 and 3: Álava's single row (code 3), Ávila's two
    // (codes 2 and 5), then Cantabria's two.
    QCOMPARE(filasGrupo, (QList<int>{0, 1, 3}));
    const int cod = Columna(f, QStringLiteral("Cód."));
    // Only this listing's code column is expected in italics.
    QVERIFY(f.Informe().Diseno().Columnas.at(cod).Cursiva);
    QCOMPARE(f.Informe().TextoCelda(0, cod), QStringLiteral("3"));
    QCOMPARE(f.Informe().TextoCelda(1, Columna(f, QStringLiteral("Poblacion"))), QStringLiteral("Arévalo"));

    // The shading runs on across groups: Ávila's first row is the second row.
    QCOMPARE(Sombras(f, 0), (QList<QRgb>{kBlanco, kSombra, kBlanco, kSombra, kBlanco}));

    if (!HayPdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList paginas = imprimir(f);
    QCOMPARE(paginas.size(), 1);
    // Each group name must be printed exactly once on the page.
    for (const QString &g : grupos)
        QCOMPARE(paginas[0].count(g), 1);
    QVERIFY(paginas[0].indexOf(QStringLiteral("Araba/Álava")) < paginas[0].indexOf(QStringLiteral("Ávila")));
    QVERIFY(paginas[0].indexOf(QStringLiteral("Ávila")) < paginas[0].indexOf(QStringLiteral("Cantabria")));
}

// Rows must be sorted by province name, then town name, with accented letters sorting with their
// base letter. So "Ábalos" comes before "Alfoz de Lloredo", and "Ávila" before "Cantabria".
void TestListados::demandasEnOrdenEspanol()
{
    demanda(1, 39, 75);      // Cantabria, Santander
    demanda(2, 39, 80);      // Cantabria, Ábalos
    demanda(3, 5, 19);       // Ávila, Arévalo
    demanda(4, 39, 1);       // Cantabria, Alfoz de Lloredo
    demanda(5, 1, 1);        // Araba/Álava, Alegría-Dulantzi
    TfrlstDemandas f;
    QStringList filas;
    for (int i = 0; i < f.Registros(); ++i)
        filas << Provincia(f, i) + u'/' + f.Informe().TextoCelda(i, Columna(f, QStringLiteral("Poblacion")));
    QCOMPARE(filas, (QStringList{"Araba/Álava/Alegría-Dulantzi", "Ávila/Arévalo", "Cantabria/Ábalos",
                                 "Cantabria/Alfoz de Lloredo", "Cantabria/Santander"}));
}

void TestListados::variasPaginas_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<int>("paginas");
    // 44 rows of 5.3 mm fill a page; the grouped listing's rows are 5.6 mm.
    QTest::newRow("cartera") << "cartera" << 3;
    QTest::newRow("por provincia") << "provincias" << 3;
    QTest::newRow("demandas") << "demandas" << 3;
}

void TestListados::variasPaginas()
{
    QFETCH(QString, clase);
    QFETCH(int, paginas);
    // One transaction around the 100 inserts keeps SQLite from committing each row on its own.
    exec(QStringLiteral("begin"));
    for (int i = 1; i <= 100; ++i)
        anadir(clase, i, i % 3 ? 39 : 1, i % 3 ? 75 : 1);
    exec(QStringLiteral("commit"));
    auto f = Crear(clase);
    QCOMPARE(f->Registros(), 100);
    QCOMPARE(f->Informe().NumeroPaginas(), paginas);

    if (!HayPdftotext())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QStringList texto = imprimir(*f);
    QCOMPARE(texto.size(), paginas);
    for (int i = 0; i < paginas; ++i) {
        QVERIFY(texto[i].contains(f->Informe().Diseno().Titulo));
        QVERIFY(texto[i].contains(QStringLiteral("Poblacion")));
        QVERIFY2(texto[i].contains(QStringLiteral("Página %1").arg(i + 1)), qPrintable(texto[i]));
        // The record count appears only in the summary, on the last page.
        QCOMPARE(texto[i].contains(QStringLiteral("Nº de registros listados: 100")), i == paginas - 1);
    }
}

void TestListados::errorDeConsulta_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("tabla");
    QTest::newRow("cartera") << "cartera" << "fminm";
    QTest::newRow("por provincia") << "provincias" << "fminm";
    QTest::newRow("demandas") << "demandas" << "FMAVS";
}

// Dropping the table makes the listing's query fail. EjecutarComando must report failure, and
// creado must stay false, so the failure happened while the form was being built. Exactly one
// message must have been shown, and it must name the table.
void TestListados::errorDeConsulta()
{
    QFETCH(QString, clase);
    QFETCH(QString, tabla);
    exec(QStringLiteral("drop table ") + tabla);
    bool creado = false;
    QVERIFY(!EjecutarComando(
        [&] {
            auto f = Crear(clase);
            creado = true;
            f->Previsualizar();
        },
        lcVz()));
    QVERIFY(!creado);
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY(carpeta->dialogs->shown.first().text.contains(tabla, Qt::CaseInsensitive));
}

// Previsualizar opens a modal preview and blocks. A 10 ms timer polls for the active modal widget,
// records its title and page label, and clicks close, which lets the call return.
void TestListados::previsualizar()
{
    inmueble(1, 39, 75);
    TfrlstCarteraInmuebles f;
    QString titulo;
    QString paginas;
    QTimer vigia;
    vigia.setInterval(10);
    connect(&vigia, &QTimer::timeout, this, [&] {
        if (auto *v = qobject_cast<TVistaPreviaInforme *>(QApplication::activeModalWidget())) {
            vigia.stop();
            titulo = v->windowTitle();
            paginas = v->lbPaginas->text();
            v->btCerrar->click();
        }
    });
    vigia.start();
    f.Previsualizar();
    QCOMPARE(titulo, QStringLiteral("Cartera de inmuebles"));
    // The page label shows the total only, as "de 1".
    QCOMPARE(paginas, QStringLiteral("de 1"));
}

QTEST_MAIN(TestListados)
#include "tst_listados.moc"
