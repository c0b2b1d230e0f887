/*
 * Tests Tkqxmlprinter: millimetre-to-pixel rounding, parsing of alignment words, building the
 * template list from a "plantillas" folder, and drawing templates. Drawing goes onto a white A4
 * image at ten pixels per millimetre, so each object's expected place can be checked by measuring
 * the bounding box of its pixels. Helpers build <objeto> elements and whole templates as strings,
 * write JPEG fixtures and find inked areas. Other tests cover broken templates, error texts from
 * Qt's XML and image readers with and without Qt's Spanish translation, print failures and
 * printing the sample sheet to PDF. User messages are checked through the dialogs recorded by
 * testutil::ProgramFolder.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <stdexcept>

#include "kqxmlprinter.h"
#include "testutil.h"

using Resultado = Tkqxmlprinter::Resultado;

namespace {

// Font element added to every object unless a test passes its own, as the font-size error rows do.
const QString kFuente = QStringLiteral("<font><size>12</size><name>DejaVu Sans</name></font>");

// Only id is HTML-escaped; the other arguments are inserted as raw XML. This string overload lets
// tests pass values that are not plain integers, such as "12.5" or eleven-digit numbers.
QString objeto(const QString &left, const QString &top, const QString &width, const QString &height,
               const QString &align, const QString &id, const QString &type, const QString &font = kFuente)
{
    return QStringLiteral("<objeto><left>%1</left><top>%2</top><width>%3</width><height>%4</height>"
                          "<align>%5</align><id>%6</id><type>%7</type>%8</objeto>\n")
        .arg(left, top, width, height, align, id.toHtmlEscaped(), type, font);
}

QString objeto(int left, int top, int width, int height, const QString &align, const QString &id,
               const QString &type, const QString &font = kFuente)
{
    return objeto(QString::number(left), QString::number(top), QString::number(width), QString::number(height),
                  align, id, type, font);
}

// True only when the file opens and every byte is written.
bool escribir(const QString &fichero, const QByteArray &datos)
{
    QFile f(fichero);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

// Wraps already formatted objects in an XML declaration and a <plantilla> root element.
QString plantilla(const QString &cuerpo)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plantilla>\n%1</plantilla>\n").arg(cuerpo);
}

// A 40×40 solid colour JPEG at quality 90. The compression shifts colours slightly, which is why
// the colour tests below use thresholds instead of exact values.
bool jpeg(const QString &fichero, const QColor &color)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(color);
    return img.save(fichero, "JPG", 90);
}

// Thresholds accept JPEG colour drift and scaling blur while still telling red from blue.
bool esRojo(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
bool esAzul(QRgb c) { return qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90; }
// Any pixel darker than mid grey counts as text ink, which includes antialiased glyph edges.
bool esTinta(QRgb c) { return qGray(c) < 160; }
// Any pixel not exactly white; used to prove an area or the whole page stayed blank.
bool noBlanco(QRgb c) { return c != qRgb(255, 255, 255); }

// Bounding box of the pixels of a zone that pass the test.
QRect tinta(const QImage &img, const QRect &zona, bool (*prueba)(QRgb))
{
    // Starts as a null QRect and grows by union with each passing pixel, so a null result means no
    // pixel passed. The zone is clipped to the image first. Example: passing pixels at (3,4) and
    // (5,6) give QRect(3,4,3,3).
    QRect caja;
    const QRect z = zona & img.rect();
    for (int y = z.top(); y <= z.bottom(); ++y)
        for (int x = z.left(); x <= z.right(); ++x)
            if (prueba(img.pixel(x, y)))
                caja |= QRect(x, y, 1, 1);
    return caja;
}

// An A4 page at 254 dpi: ten pixels per millimetre.
QImage pagina()
{
    // 210 × 297 mm at 10 px/mm gives 2100 × 2970. 10000 dots per metre is 254 dpi, since 25.4 mm
    // make an inch, so 1 mm is exactly 10 px.
    QImage img(2100, 2970, QImage::Format_RGB32);
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    img.fill(Qt::white);
    return img;
}

} // namespace

class TestXmlPrinter : public QObject
{
    Q_OBJECT

    // Draws a template file on a fresh page through the printer's layout.
    QImage dibujar(Tkqxmlprinter &printer, const QString &fichero, Resultado &res,
                   MetricasImpresora m = MetricasImpresora())
    {
        QImage img = pagina();
        // A default MetricasImpresora has dpiX 0 and means "take the metrics from the image";
        // explicit metrics are used as given.
        if (m.dpiX == 0)
            m = MetricasImpresora::DeDispositivo(img);
        QPainter painter(&img);
        res = printer.DibujarPlantilla(fichero, painter, m);
        // The painter is ended before the image is returned, so all drawing has reached the image.
        painter.end();
        return img;
    }

    // Returns the path written. Since the helper returns a QString, a write failure aborts the
    // whole run with qFatal instead of using QVERIFY.
    QString crear(const QDir &dir, const QString &nombre, const QString &texto)
    {
        const QString f = dir.filePath(nombre);
        if (!escribir(f, texto.toUtf8()))
            qFatal("cannot write %s", qPrintable(f));
        return f;
    }

private slots:
    // The rows expect rounding to the nearest pixel of mm × dpi / 25.4. 10 mm at 300 dpi is 118.11
    // → 118; 1 mm at 300 is 11.81 → 12; -5 mm at 600 is -118.11 → -118. The last row converts the
    // largest allowed millimetre value at 2400 dpi.
    void conversion_data()
    {
        QTest::addColumn<int>("mm");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("px");
        QTest::newRow("exacto") << 10 << 254 << 100;
        QTest::newRow("abajo") << 10 << 300 << 118;      // 118.11
        QTest::newRow("arriba") << 1 << 300 << 12;       // 11.81
        QTest::newRow("negativo") << -5 << 600 << -118;  // -118.11
        QTest::newRow("cero") << 0 << 1200 << 0;
        QTest::newRow("limite") << Tkqxmlprinter::MaxMilimetros << 2400 << 944882;
    }
    void conversion()
    {
        QFETCH(int, mm);
        QFETCH(int, dpi);
        QFETCH(int, px);
        QCOMPARE(Tkqxmlprinter::MmAPixel(mm, dpi), px);
    }

    // Expected parsing: words are case sensitive (upper case yields 0), found as substrings with
    // no separator needed, even inside other letters, and combined with bitwise or; an empty text
    // gives 0.
    void alineacion_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("flags");
        QTest::newRow("vacio") << "" << 0;
        QTest::newRow("center_x") << "center_x" << int(Tkqxmlprinter::alCenterX);
        QTest::newRow("mayusculas") << "CENTER_X Right" << 0;
        QTest::newRow("right bottom") << "right bottom" << (Tkqxmlprinter::alRight | Tkqxmlprinter::alBottom);
        QTest::newRow("pegadas") << "center_xcenter_y" << (Tkqxmlprinter::alCenterX | Tkqxmlprinter::alCenterY);
        QTest::newRow("dentro de otra") << "xlefttopx" << (Tkqxmlprinter::alLeft | Tkqxmlprinter::alTop);
    }
    void alineacion()
    {
        QFETCH(QString, texto);
        QFETCH(int, flags);
        QCOMPARE(Tkqxmlprinter::LeerAlineacion(texto), flags);
    }

    // CargarPlantillas reads the "plantillas" subfolder of the path given. The expected list holds
    // regular *.xml files with the extension in any case, sorted ignoring case. Hidden, read-only,
    // non-xml files and a folder named like a template are left out. A title is the root's direct
    // <title> child, cut to 100 characters. The file name is used when the title is missing,
    // blank, unparsable or given only through an entity.
    void listaPlantillas()
    {
        QTemporaryDir tmp;
        Tkqxmlprinter printer;
        printer.CargarPlantillas(tmp.path());
        QCOMPARE(printer.NumeroPlantillas(), 0);   // no folder

        QDir dir(tmp.path());
        QVERIFY(dir.mkpath(QStringLiteral("plantillas")));
        dir.cd(QStringLiteral("plantillas"));
        printer.CargarPlantillas(tmp.path());
        QCOMPARE(printer.NumeroPlantillas(), 0);   // empty folder

        const QString largo(130, u'x');
        crear(dir, "b.xml", "<r><title>Beta</title><objeto/></r>");
        crear(dir, "A.xml", "<r><objeto/></r>");
        crear(dir, "c.xml", "<r><title>Rota</title>");
        crear(dir, "D.XML", "<r><title>  </title></r>");
        crear(dir, "e.xml", "<r><title>" + largo + "</title></r>");
        crear(dir, "f.xml", "<!DOCTYPE r [<!ENTITY t \"Entidad\">]><r><title>&t;</title></r>");
        crear(dir, "g.xml", "<r><otro><title>Interior</title></otro><title>Propio</title></r>");
        crear(dir, "solo.xml", "<r><title>Solo lectura</title></r>");
        // Leaves only read bits, so solo.xml exists and is readable but not writable.
        QFile::setPermissions(dir.filePath("solo.xml"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        crear(dir, ".oculta.xml", "<r><title>Oculta</title></r>");
        crear(dir, "nota.txt", "<r><title>Texto</title></r>");
        dir.mkdir(QStringLiteral("carpeta.xml"));

        printer.CargarPlantillas(tmp.path());
        QStringList titulos, ficheros;
        for (int i = 0; i < printer.NumeroPlantillas(); ++i) {
            const EntradaPlantilla e = printer.GetPlantilla(i);
            titulos << e.titulo;
            ficheros << QFileInfo(e.fichero).fileName();
            QCOMPARE(QFileInfo(e.fichero).absolutePath(), dir.absolutePath());
        }
        QCOMPARE(ficheros, QStringList({"A.xml", "b.xml", "c.xml", "D.XML", "e.xml", "f.xml", "g.xml"}));
        QCOMPARE(titulos, QStringList({"A.xml", "Beta", "c.xml", "D.XML", largo.left(100), "f.xml", "Propio"}));
        // Indexes below 0 or at the count must throw std::out_of_range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, printer.GetPlantilla(-1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, printer.GetPlantilla(printer.NumeroPlantillas()));

        // A new load starts from an empty list.
        QVERIFY(dir.removeRecursively());
        printer.CargarPlantillas(tmp.path());
        QCOMPARE(printer.NumeroPlantillas(), 0);
    }

    // Every object lands where the millimetre rules put it.
    void colocacion()
    {
        // Each object's rectangle is aligned on its anchor in whole millimetres and then converted
        // to pixels. Example: 200,280 with 50×20 and "right bottom" ends at (2000,2800) px, giving
        // QRect(1500,2600,500,200). With 51 mm and "center_x", half the width is taken as 25 mm:
        // 60−25 = 35 mm → left 350 px, width 510 px.
        testutil::ProgramFolder pf(false);
        QDir dir(pf.path());
        QVERIFY(jpeg(dir.filePath("rojo.jpg"), Qt::red));
        const QString azul = dir.filePath("fotos/azul.jpeg");
        QVERIFY(dir.mkpath("fotos") && jpeg(azul, Qt::blue));

        const QString texto = QStringLiteral("MMMM");
        const QString largo = QStringLiteral("MMMM MMMM MMMM MMMM MMMM MMMM MMMM");
        const QString f = crear(dir, "t.xml", plantilla(
            objeto(200, 280, 50, 20, "right bottom", "rojo.jpg", "imagen")
            + objeto(60, 10, 51, 10, "center_x", "#Azul", "Imagen")
            + objeto(10, 100, 20, 31, "center_y", "rojo.jpg", "IMAGEN")
            + objeto("12.5", "60", "10", "10", "left", "rojo.jpg", "imagen")
            + objeto(100, 60, 0, 20, "left", "rojo.jpg", "imagen")
            + objeto(30, 150, 20, 20, "left", "rojo.jpg", "imagen")
            + objeto(40, 150, 20, 20, "left", "#Azul", "imagen")
            + objeto(20, 180, 60, 10, "left", texto, "texto")
            + objeto(150, 180, 60, 10, "right", texto, "texto")
            + objeto(105, 200, 60, 10, "center_x", texto, "texto")
            + objeto(20, 230, 60, 20, "center_y", texto, "texto")
            + objeto(120, 230, 60, 20, "right bottom", texto, "texto")
            + objeto(105, 250, 0, 0, "center_x", "Precio", "campo")
            + objeto(20, 262, 30, 0, "left", largo, "texto")
            + objeto(120, 262, 30, 25, "left", largo, "texto")));

        Tkqxmlprinter printer;
        QStringList pedidos;
        // Ids starting with '#' arrive lower-cased with the original id as data, and a "campo"
        // arrives with empty data. Whatever the handler leaves in data becomes the picture path or
        // the printed text.
        printer.onCampoData = [&](Tkqxmlprinter *sender, const QString &campo, QString &data) {
            QCOMPARE(sender, &printer);
            pedidos << campo + "=" + data;
            data = campo == "precio" ? texto : azul;
        };
        Resultado res;
        const QImage img = dibujar(printer, f, res);
        QCOMPARE(res, Resultado::Impreso);
        QVERIFY(pf.dialogs->shown.isEmpty());
        // Calls come in template order; pictures named by a plain file name and plain texts never
        // reach the handler. The type names Imagen, IMAGEN and imagen all draw pictures.
        QCOMPARE(pedidos, QStringList({"#azul=#Azul", "#azul=#Azul", "precio="}));

        // Pictures: aligned in millimetres, then stretched exactly.
        QCOMPARE(tinta(img, QRect(1300, 2400, 800, 570), esRojo), QRect(1500, 2600, 500, 200));
        QCOMPARE(tinta(img, QRect(200, 0, 900, 300), esAzul), QRect(350, 100, 510, 100));
        QCOMPARE(tinta(img, QRect(0, 700, 500, 600), esRojo), QRect(100, 850, 200, 310));
        // left "12.5" is not an integer and is read as 0 mm, so this picture starts at the page
        // edge.
        QCOMPARE(tinta(img, QRect(0, 500, 300, 300), esRojo), QRect(0, 600, 100, 100));
        QVERIFY(tinta(img, QRect(800, 500, 500, 400), noBlanco).isNull());   // width 0
        // Later objects cover earlier ones.
        QCOMPARE(tinta(img, QRect(250, 1450, 500, 300), esRojo), QRect(300, 1500, 100, 200));
        QCOMPARE(tinta(img, QRect(250, 1450, 500, 300), esAzul), QRect(400, 1500, 200, 200));

        // Texts: the rectangle is aligned on its pixel size; lines start at its top.
        const QRect izq = tinta(img, QRect(100, 1700, 800, 300), esTinta);
        QVERIFY2(izq.left() >= 200 && izq.left() <= 210 && izq.top() >= 1800 && izq.top() <= 1815,
                 qPrintable(QStringLiteral("%1,%2").arg(izq.left()).arg(izq.top())));
        const QRect der = tinta(img, QRect(800, 1700, 800, 300), esTinta);
        QVERIFY2(der.right() >= 1488 && der.right() <= 1499 && der.top() >= 1800, qPrintable(QString::number(der.right())));
        const QRect cen = tinta(img, QRect(600, 1950, 900, 140), esTinta);
        QVERIFY2(qAbs(cen.center().x() - 1050) <= 6 && cen.top() >= 2000, qPrintable(QString::number(cen.center().x())));
        // center_y with height 20 mm moves the rectangle up 10 mm, from 230 to 220 mm, so ink
        // starts near 2200 px.
        const QRect cy = tinta(img, QRect(100, 2100, 700, 400), esTinta);
        QVERIFY2(cy.top() >= 2200 && cy.top() <= 2215 && cy.bottom() < 2300, qPrintable(QString::number(cy.top())));
        // "right bottom" at 120,230 with 60×20 mm gives a rectangle from 60 to 120 mm across and
        // 210 to 230 mm down, so ink starts near 2100 px and ends just left of 1200 px.
        const QRect bot = tinta(img, QRect(500, 2060, 800, 290), esTinta);
        QVERIFY2(bot.top() >= 2100 && bot.top() <= 2115 && bot.right() <= 1199 && bot.right() >= 1188,
                 qPrintable(QStringLiteral("%1,%2").arg(bot.top()).arg(bot.right())));
        // A field of natural size: one line of the value, centred on its anchor.
        const QRect campo = tinta(img, QRect(700, 2450, 700, 150), esTinta);
        QVERIFY2(qAbs(campo.center().x() - 1050) <= 6 && campo.top() >= 2500 && campo.height() < 50,
                 qPrintable(QStringLiteral("%1,%2").arg(campo.center().x()).arg(campo.height())));
        // Wrapped at the width and clipped to the height: one line, or several.
        const QRect corto = tinta(img, QRect(150, 2570, 500, 350), esTinta);
        QVERIFY2(corto.right() < 500 && corto.height() < 50, qPrintable(QString::number(corto.height())));
        // Width 30 and height 25 mm wrap the long text into several lines, all ending above 287
        // mm, the bottom of the rectangle.
        const QRect alto = tinta(img, QRect(1150, 2570, 349, 350), esTinta);
        QVERIFY2(alto.right() < 1500 && alto.height() > 120 && alto.bottom() < 2870,
                 qPrintable(QString::number(alto.height())));
    }

    // The template's corners are measured from the paper, not the printable area.
    void desplazamientoFisico()
    {
        testutil::ProgramFolder pf(false);
        QDir dir(pf.path());
        QVERIFY(jpeg(dir.filePath("rojo.jpg"), Qt::red));
        const QString f = crear(dir, "t.xml", plantilla(objeto(200, 280, 50, 20, "right bottom", "rojo.jpg", "imagen")));
        Tkqxmlprinter printer;
        Resultado res;
        const QImage img = dibujar(printer, f, res, MetricasImpresora{254, 254, 100, 50});
        QCOMPARE(res, Resultado::Impreso);
        QCOMPARE(tinta(img, img.rect(), esRojo), QRect(1400, 2550, 500, 200));

        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(72, 36, 10, 10), QPageLayout::Point);
        MetricasImpresora m = MetricasImpresora::DePrinter(pdf);
        QCOMPARE(m.dpiX, 1200);
        QCOMPARE(m.dpiY, 1200);
        QCOMPARE(m.offsetX, 1200);
        QCOMPARE(m.offsetY, 600);
        pdf.setFullPage(true);
        m = MetricasImpresora::DePrinter(pdf);
        QCOMPARE(m.offsetX, 0);
        QCOMPARE(m.offsetY, 0);
    }

    // A field prints exactly as a text object holding its value.
    void campoComoTexto_data()
    {
        QTest::addColumn<bool>("manejador");
        QTest::addColumn<QString>("equivalente");
        QTest::newRow("sin manejador") << false << "campo \"Precio\" no definido";
        QTest::newRow("con manejador") << true << "Valor de precio";
    }
    void campoComoTexto()
    {
        QFETCH(bool, manejador);
        QFETCH(QString, equivalente);
        testutil::ProgramFolder pf(false);
        QDir dir(pf.path());
        const QString fCampo = crear(dir, "campo.xml", plantilla(objeto(105, 100, 0, 0, "center_x", "Precio", "CAMPO")));
        const QString fTexto = crear(dir, "texto.xml", plantilla(objeto(105, 100, 0, 0, "center_x", equivalente, "texto")));
        Tkqxmlprinter printer;
        if (manejador)
            printer.onCampoData = [](Tkqxmlprinter *, const QString &campo, QString &data) { data = "Valor de " + campo; };
        Resultado r1, r2;
        const QImage a = dibujar(printer, fCampo, r1);
        const QImage b = dibujar(printer, fTexto, r2);
        QCOMPARE(r1, Resultado::Impreso);
        QCOMPARE(r2, Resultado::Impreso);
        // The field must draw something, so the equality below is not two blank pages.
        QVERIFY(!tinta(a, a.rect(), esTinta).isNull());
        QVERIFY(a == b);
    }

    // Pictures that name no drawable file are skipped and the rest prints.
    void imagenesOmitidas()
    {
        testutil::ProgramFolder pf(false);
        QDir dir(pf.path());
        QVERIFY(jpeg(dir.filePath("rojo.jpg"), Qt::red));
        QImage png(10, 10, QImage::Format_RGB32);
        png.fill(Qt::blue);
        QVERIFY(png.save(dir.filePath("azul.png")));
        QVERIFY(escribir(dir.filePath("dibujo.wmf"), QByteArray("\xd7\xcd\xc6\x9a", 4) + QByteArray(40, '\0')));
        const QString f = crear(dir, "t.xml", plantilla(
            objeto(10, 10, 20, 20, "left", "no_existe.jpg", "imagen")
            + objeto(10, 40, 20, 20, "left", "#foto_sin_respuesta", "imagen")
            + objeto(10, 70, 20, 20, "left", "azul.png", "imagen")
            + objeto(10, 100, 0, 0, "left", "dibujo.wmf", "imagen")
            + objeto(50, 50, 10, 10, "left", "rojo.jpg", "imagen")));
        Tkqxmlprinter printer;
        // An empty handler leaves data as the id, so "#foto_sin_respuesta" is tried as a file
        // name.
        printer.onCampoData = [](Tkqxmlprinter *, const QString &, QString &) {};   // keeps the id
        Resultado res;
        const QImage img = dibujar(printer, f, res);
        QCOMPARE(res, Resultado::Impreso);
        QVERIFY(pf.dialogs->shown.isEmpty());
        QCOMPARE(tinta(img, img.rect(), noBlanco), QRect(500, 500, 100, 100));

        // No object at all: a blank page.
        const QString vacia = crear(dir, "vacia.xml", "<r><title>Vacía</title><otro/></r>");
        const QImage blanca = dibujar(printer, vacia, res);
        QCOMPARE(res, Resultado::Impreso);
        QVERIFY(tinta(blanca, blanca.rect(), noBlanco).isNull());
    }

    // A broken template prints nothing and says which object is wrong and why.
    void plantillasRotas_data()
    {
        QTest::addColumn<QString>("contenido");
        QTest::addColumn<QStringList>("mensaje");
        const QString bueno = objeto(10, 10, 50, 10, "left", "Bueno", "texto");
        const QString cabecera = QStringLiteral("<?xml version=\"1.0\"?>\n");
        QTest::newRow("xml mal formado en un objeto")
            << plantilla(bueno + "<objeto><left>10</left><id>Roto</id><type>texto</type><align>left</objeto>")
            << QStringList{"Objeto 2", "línea"};
        QTest::newRow("xml sin raiz") << QString("no es xml") << QStringList{"línea 1"};
        QTest::newRow("sin align") << plantilla(bueno + "<objeto><id>Hola</id><type>texto</type></objeto>")
                                   << QStringList{"Objeto 2 (id \"Hola\")", "falta el elemento \"align\""};
        QTest::newRow("type vacio") << plantilla(bueno + objeto(1, 1, 1, 1, "left", "Hola", " "))
                                    << QStringList{"Objeto 2 (id \"Hola\")", "el elemento \"type\" está vacío"};
        QTest::newRow("sin id") << plantilla(bueno + "<objeto><align>left</align><type>campo</type></objeto>")
                                << QStringList{"Objeto 2:", "falta el elemento \"id\""};
        QTest::newRow("numero desmedido") << plantilla(bueno + objeto(99999, 1, 1, 1, "left", "Lejos", "texto"))
                                          << QStringList{"Objeto 2 (id \"Lejos\")", "\"left\" (99999)"};
        // Past the integer range is out of range too, not "not a number" (0 mm).
        QTest::newRow("numero fuera de los enteros")
            << plantilla(bueno + objeto("10", "99999999999", "1", "1", "left", "Fuera", "texto"))
            << QStringList{"Objeto 2 (id \"Fuera\")", "\"top\" (99999999999)"};
        QTest::newRow("numero negativo fuera de los enteros")
            << plantilla(bueno + objeto("-99999999999", "1", "1", "1", "left", "Fuera", "texto"))
            << QStringList{"Objeto 2 (id \"Fuera\")", "\"left\" (-99999999999)"};
        QTest::newRow("letra fuera de los enteros")
            << plantilla(bueno + objeto(1, 1, 1, 1, "left", "Enorme", "texto", "<font><size>99999999999</size></font>"))
            << QStringList{"Objeto 2 (id \"Enorme\")", "tamaño de letra (99999999999)"};
        QTest::newRow("letra imposible")
            << plantilla(bueno + objeto(1, 1, 1, 1, "left", "Cero", "texto", "<font><size>0</size></font>"))
            << QStringList{"Objeto 2 (id \"Cero\")", "tamaño de letra (0)"};
        QTest::newRow("entidad externa")
            << cabecera + "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<r>" + bueno
                   + "<objeto><left>1</left><align>left</align><id>&x;</id><type>texto</type></objeto></r>"
            << QStringList{"DOCTYPE"};
        QTest::newRow("imagen corrupta") << plantilla(bueno + objeto(1, 1, 10, 10, "left", "malo.jpg", "imagen"))
                                         << QStringList{"Objeto 2 (id \"malo.jpg\")", "no se puede leer la imagen"};
    }
    // Checks run before any drawing: even the valid first object leaves no pixel, and exactly one
    // dialog is shown. Its text begins with a fixed sentence ended by "\r".
    void plantillasRotas()
    {
        QFETCH(QString, contenido);
        QFETCH(QStringList, mensaje);
        testutil::ProgramFolder pf(false);
        QDir dir(pf.path());
        // A file with a .jpg name whose contents are not a readable picture, used by the "imagen
        // corrupta" row.
        QVERIFY(escribir(dir.filePath("malo.jpg"), QByteArray("\xff\xd8\xff\xe0 esto no es una foto", 24)));
        const QString f = crear(dir, "rota.xml", contenido);
        Tkqxmlprinter printer;
        Resultado res;
        const QImage img = dibujar(printer, f, res);
        QCOMPARE(res, Resultado::Error);
        QVERIFY(tinta(img, img.rect(), noBlanco).isNull());
        QCOMPARE(pf.dialogs->shown.size(), 1);
        const QString texto = pf.dialogs->shown.first().text;
        QVERIFY2(texto.startsWith("La plantilla " + f + " no se puede imprimir.\r"), qPrintable(texto));
        for (const QString &parte : mensaje)
            QVERIFY2(texto.contains(parte), qPrintable(texto));

        // The printer path refuses it the same way, before any file is made.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath("rota.pdf"));
        QCOMPARE(printer.ImprimirPlantilla(f, "Rota", pdf), Resultado::Error);
        QCOMPARE(pf.dialogs->shown.size(), 2);
        QVERIFY(!QFile::exists(dir.filePath("rota.pdf")));
    }

    // What the XML and picture readers say reaches the user in Spanish, in
    // one box naming the cause, whether or not Qt's own translation is loaded.
    void textosDeLaBiblioteca_data()
    {
        QTest::addColumn<QString>("contenido");
        QTest::addColumn<QStringList>("mensaje");
        const QString bueno = objeto(10, 10, 50, 10, "left", "Bueno", "texto");
        QTest::newRow("etiquetas cruzadas")
            << plantilla(bueno + "<objeto><left>10</left><id>Roto</id><type>texto</type><align>left</objeto>")
            << QStringList{"Objeto 2", "línea 4, columna", "la etiqueta <align> se cierra con </objeto>"};
        QTest::newRow("documento cortado") << QString("<plantilla><objeto><left>1</left>")
                                           << QStringList{"línea 1", "el documento termina sin cerrar todas sus etiquetas"};
        QTest::newRow("atributo repetido") << QString("<plantilla a='1' a='2'>") + bueno + "</plantilla>"
                                           << QStringList{"línea 1", "el atributo 'a' está repetido"};
        QTest::newRow("codificación desconocida")
            << QString("<?xml version=\"1.0\" encoding=\"ANSI\"?><plantilla>") + bueno + "</plantilla>"
            << QStringList{"línea 1", "la codificación ANSI no se admite"};
        QTest::newRow("standalone antes de encoding")
            << QString("<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><plantilla>") + bueno + "</plantilla>"
            << QStringList{"línea 1", "\"standalone\" debe ir después de \"encoding\""};
        QTest::newRow("no es una imagen") << plantilla(bueno + objeto(1, 1, 10, 10, "left", "texto.jpg", "imagen"))
                                          << QStringList{"Objeto 2 (id \"texto.jpg\")", "no se puede leer la imagen",
                                                         "no es una imagen de un formato conocido"};
        QTest::newRow("jpeg dañado") << plantilla(bueno + objeto(1, 1, 10, 10, "left", "cortada.jpg", "imagen"))
                                     << QStringList{"Objeto 2 (id \"cortada.jpg\")", "no se puede leer la imagen",
                                                    "los datos de la imagen están dañados o incompletos"};
    }
    void textosDeLaBiblioteca()
    {
        QFETCH(QString, contenido);
        QFETCH(QStringList, mensaje);
        testutil::ProgramFolder pf(false);
        QDir dir(pf.path());
        // Plain text saved under a .jpg name, for the "no es una imagen" row.
        QVERIFY(escribir(dir.filePath("texto.jpg"), "Esto es texto, no una foto.\n"));
        // A JPEG's header with no picture after it.
        QByteArray foto;
        {
            QBuffer b(&foto);
            QVERIFY(b.open(QIODevice::WriteOnly) && QImage(200, 200, QImage::Format_RGB32).save(&b, "JPG"));
        }
        // Keeps only the bytes of a real JPEG before the first occurrence of that marker, giving a
        // file that starts like a picture but stops early.
        QVERIFY(escribir(dir.filePath("cortada.jpg"), foto.left(foto.indexOf("\xff\xda"))));
        const QString f = crear(dir, "rota.xml", contenido);

        QStringList textos;
        // The translator is local to one pass and is removed before it goes out of scope. On the
        // second pass, QVERIFY returns from the test if Qt's translation files are not installed.
        for (const bool conTraduccion : {false, true}) {
            QTranslator traduccion;
            if (conTraduccion) {
                QVERIFY(traduccion.load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
                QCoreApplication::installTranslator(&traduccion);
            }
            Tkqxmlprinter printer;
            QPrinter pdf(QPrinter::HighResolution);
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(dir.filePath("rota.pdf"));
            // Cleared each pass so the size check and first() look only at this pass's dialog.
            pf.dialogs->shown.clear();
            QCOMPARE(printer.ImprimirPlantilla(f, "Rota", pdf), Resultado::Error);
            QCoreApplication::removeTranslator(&traduccion);
            QCOMPARE(pf.dialogs->shown.size(), 1);
            textos << pf.dialogs->shown.first().text;
        }
        QCOMPARE(textos[1], textos[0]);
        const QString texto = textos[0];
        QVERIFY2(texto.startsWith("La plantilla " + f + " no se puede imprimir.\r"), qPrintable(texto));
        for (const QString &parte : mensaje)
            QVERIFY2(texto.contains(parte), qPrintable(texto));
        // Nothing of Qt's texts in English.
        for (const char *ingles : {"mismatch", "Premature", "redefined", "Unsupported", "Unable", "image data"})
            QVERIFY2(!texto.contains(QLatin1String(ingles)), qPrintable(texto));
    }

    // Each failure must return Error and show a dialog. The causes are a missing template with
    // either overload, an exception thrown by the field handler, whose text must appear in the
    // message with no PDF left behind, and an output path in missing folders.
    void fallosAlImprimir()
    {
        testutil::ProgramFolder pf(false);
        QDir dir(pf.path());
        Tkqxmlprinter printer;
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath("salida.pdf"));

        // Missing template: checked before the print dialog would open.
        const QString falta = dir.filePath("no_hay.xml");
        // The overload without a printer would open the print dialog; the missing file must be
        // reported first, with the same text as the printer overload.
        QCOMPARE(printer.ImprimirPlantilla(falta, "x"), Resultado::Error);
        QCOMPARE(printer.ImprimirPlantilla(falta, "x", pdf), Resultado::Error);
        QCOMPARE(pf.dialogs->texts(), QStringList({"No existe la plantilla " + falta, "No existe la plantilla " + falta}));

        // The owner's answer fails.
        const QString f = crear(dir, "t.xml", plantilla(objeto(10, 10, 0, 0, "left", "cod", "campo")));
        printer.onCampoData = [](Tkqxmlprinter *, const QString &, QString &) {
            throw std::runtime_error("tabla cerrada");
        };
        QCOMPARE(printer.ImprimirPlantilla(f, "x", pdf), Resultado::Error);
        QVERIFY(pf.dialogs->texts().last().contains("tabla cerrada"));
        QVERIFY(!QFile::exists(dir.filePath("salida.pdf")));

        // The output cannot be written.
        printer.onCampoData = nullptr;
        pdf.setOutputFileName(dir.filePath("no/existe/salida.pdf"));
        QCOMPARE(printer.ImprimirPlantilla(f, "x", pdf), Resultado::Error);
        QCOMPARE(pf.dialogs->shown.size(), 4);
    }

    // The sample property sheet asks only for values the property form gives
    // and prints to a real PDF, once per copy.
    void fichaAPdf_data()
    {
        QTest::addColumn<int>("copias");
        QTest::newRow("una") << 1;
        QTest::newRow("tres") << 3;
    }
    void fichaAPdf()
    {
        QFETCH(int, copias);
        testutil::ProgramFolder pf(false);
        QDir dir(pf.path());
        QVERIFY(jpeg(dir.filePath("foto.jpg"), Qt::red));

        QFile esquema(QStringLiteral(SCHEMA_DIR "/schema.sql"));
        QVERIFY(esquema.open(QIODevice::ReadOnly));
        const QString sql = QString::fromUtf8(esquema.readAll());
        // Takes the schema text from the fminm table definition onward; the column scan below
        // stops at the first ");" after it.
        const QString fminm = sql.mid(sql.indexOf("CREATE TABLE fminm"));
        QSet<QString> validos = {"provincia", "poblacion", "precio", "precio_ptas", "tipo", "op"};
        // Collects each double-quoted identifier at the start of a line, lower-cased to match the
        // names the printer passes to the handler.
        const QRegularExpression columna(QStringLiteral("^\\s*\"(\\w+)\""), QRegularExpression::MultilineOption);
        for (auto it = columna.globalMatch(fminm.left(fminm.indexOf(");"))); it.hasNext();)
            validos << it.next().captured(1).toLower();

        QStringList pedidos;
        Tkqxmlprinter printer;
        printer.onCampoData = [&](Tkqxmlprinter *, const QString &campo, QString &data) {
            pedidos << campo;
            // Picture requests get the red test JPEG; every other field gets a distinct visible
            // text.
            data = campo.startsWith("#foto[") ? dir.filePath("foto.jpg") : "Valor " + campo;
        };
        printer.CargarPlantillas(QStringLiteral(SCHEMA_DIR));
        QVERIFY(printer.NumeroPlantillas() >= 1);
        EntradaPlantilla ficha;
        for (const EntradaPlantilla &e : printer.Plantillas())
            if (QFileInfo(e.fichero).fileName() == "ficha.xml")
                ficha = e;
        QCOMPARE(ficha.titulo, QString("Ficha del inmueble"));

        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setCopyCount(copias);
        const QString salida = dir.filePath("ficha.pdf");
        pdf.setOutputFileName(salida);
        QCOMPARE(printer.ImprimirPlantilla(ficha.fichero, "Escaparate de 7", pdf), Resultado::Impreso);
        QVERIFY2(pf.dialogs->shown.isEmpty(), qPrintable(pf.dialogs->texts().join('|')));
        QCOMPARE(pdf.docName(), QString("Escaparate de 7"));

        QVERIFY(pedidos.contains("precio") && pedidos.contains("#foto[0]"));
        for (const QString &campo : std::as_const(pedidos))
            QVERIFY2(validos.contains(campo) || campo.startsWith("#foto["), qPrintable(campo));

        QFile f(salida);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray datos = f.readAll();
        QVERIFY(datos.startsWith("%PDF"));
        QVERIFY(datos.size() > 1000);
        // The pattern counts page objects but not the "/Pages" tree node, since the character
        // after "Page" must not be "s".
        QCOMPARE(QString::fromLatin1(datos).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), copias);
    }
};

QTEST_MAIN(TestXmlPrinter)
#include "tst_xmlprinter.moc"
