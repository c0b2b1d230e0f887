// Picture reduction, preview, rotation, picture panel and gallery.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include "frprv.h"
#include "kqfichero.h"
#include "kqxmlprinter.h"
#include "kqpi.h"
#include "kqvimgs.h"
#include "testutil.h"
#include "uimagen.h"
#include "umsg.h"
#include "utrot.h"

namespace {

// Gradient with noise: noise makes big JPEG files, as real photos do.
QImage Foto(int w, int h, quint32 semilla = 1, int ruido = 30)
{
    // A fixed seed and noise give the same picture on every run. Red rises with x, green with y,
    // blue is set by the seed. The noise is added to all three channels.
    QImage img(w, h, QImage::Format_RGB32);
    quint32 s = semilla * 2654435761u + 12345u;
    for (int y = 0; y < h; ++y) {
        auto *linea = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Three shift-and-xor steps move the generator on once per pixel. The sequence depends
            // only on the seed, so two calls with equal arguments give identical pictures.
            s ^= s << 13; s ^= s >> 17; s ^= s << 5;
            // The noise is spread evenly over -ruido..ruido. With ruido 30, s % 61 gives 0..60,
            // and subtracting 30 gives -30..30. With ruido 0 the noise is always 0.
            const int n = ruido ? int(s % (2 * ruido + 1)) - ruido : 0;
            // Integer division keeps each channel between 0 and 255 before the noise is added. For
            // example, x = 119 in a 120-wide picture gives 119*255/120 = 252. Blue for seed 2 is
            // 140, and for seed 4 it is 280 % 256 = 24. qBound clips the result after the noise.
            linea[x] = qRgb(qBound(0, int(x * 255 / w) + n, 255), qBound(0, int(y * 255 / h) + n, 255),
                            qBound(0, int(semilla * 70 % 256) + n, 255));
        }
    }
    return img;
}

// Encodes into memory at the given quality, so tests can size, pad or alter the bytes before
// anything touches disk.
QByteArray Jpeg(const QImage &img, int calidad = 95)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", calidad);
    return b;
}

// An EXIF block that says "turn a quarter to the right to show" (orientation 6).
QByteArray ConExifGirado(QByteArray jpeg)
{
    // A fixed TIFF block that holds the orientation tag described above.
    QByteArray tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const QByteArray seg = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The APP1 length is big-endian and counts its own two bytes as well as the segment.
    app1 += char((seg.size() + 2) >> 8);
    app1 += char((seg.size() + 2) & 0xFF);
    // Offset 2 is right after the JPEG start-of-image marker, so the new APP1 segment is the first
    // segment a reader meets.
    jpeg.insert(2, app1 + seg);
    return jpeg;
}

// Creates any missing parent folders and stops the whole run if the bytes can't all be written. It
// returns the path so calls can be nested inside expressions.
QString Escribir(const QString &path, const QByteArray &datos)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A missing or unreadable file reads as an empty array. "Unchanged" checks on a path that doesn't
// exist therefore compare two empty arrays.
QByteArray Leer(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QColor Pixel(const QImage &img, int x, int y) { return QColor(img.pixel(x, y)); }

bool Parecido(const QColor &a, const QColor &b)
{
    // Each channel may differ by up to 39, which absorbs JPEG loss and the ±30 noise while still
    // telling the corner colours apart.
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// Solid corners survive JPEG: red top-left, green top-right, blue bottom-left, yellow bottom-right.
QImage Esquinas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::gray);
    // The 64-pixel corners stay large enough to survive scaling and rotation. The checks sample
    // pixels 5 or 10 in from the edge.
    const int c = 64;
    for (int y = 0; y < c; ++y)
        for (int x = 0; x < c; ++x) {
            img.setPixel(x, y, qRgb(255, 0, 0));
            img.setPixel(w - 1 - x, y, qRgb(0, 255, 0));
            img.setPixel(x, h - 1 - y, qRgb(0, 0, 255));
            img.setPixel(w - 1 - x, h - 1 - y, qRgb(255, 255, 0));
        }
    return img;
}

// Looks up a panel's context-menu entry by its exact text. It returns nullptr when no entry
// matches, and callers trigger the result directly.
QAction *Accion(TpanelImagen *p, const QString &texto)
{
    for (QAction *a : p->Menu()->actions())
        if (a->text() == texto)
            return a;
    return nullptr;
}

} // namespace

// Each test function, and each data row, runs in its own ProgramFolder. carpeta->dialogs->shown
// records every message the code under test displays.
class TstImagenes : public QObject
{
    Q_OBJECT

    std::unique_ptr<testutil::ProgramFolder> carpeta;
    // Builds every test path inside the per-test folder, so files never leak from one test to the
    // next.
    QString dir(const QString &nombre = QString()) const { return QDir(carpeta->path()).filePath(nombre); }

private slots:
    // QtTest calls init before every test function and every data row, so each row starts with an
    // empty folder and no recorded dialogs.
    void init() { carpeta = std::make_unique<testutil::ProgramFolder>(false); }
    void cleanup() { carpeta.reset(); }

    void reduccion_data();
    void reduccion();
    void reduccionCopiasDistintas();
    void reduccionGiroExif();
    void jpegDiscoLleno();
    void rotarMapeo_data();
    void rotarMapeo();
    void rotacionDejaOriginal_data();
    void rotacionDejaOriginal();
    void vistaPrevia_data();
    void vistaPrevia();
    void galeriaAnadir_data();
    void galeriaAnadir();
    void galeriaMaximo_data();
    void galeriaMaximo();
    void galeriaBorrarYDistribuir();
    void galeriaRotarDesdeMenu();
    void fotoDeMovil_data();
    void fotoDeMovil();
    void descripciones();
    void soltarFicheros();
};

// Each row gives the file name, its bytes, whether ReducirImagen should succeed, and whether it
// should write a reduced copy rather than hand back the original path.
void TstImagenes::reduccion_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QByteArray>("datos");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("reducida");

    // The small JPEG must stay under 30000 bytes so it can be padded up to both 31999 and 32000.
    const QByteArray pequena = Jpeg(Foto(120, 90, 2, 0), 90);
    QVERIFY(pequena.size() < 30000);
    // Bytes after the end marker are ignored by decoders: exact sizes around the limit.
    QTest::newRow("31999 bytes, as is") << "p.jpg" << pequena + QByteArray(31999 - pequena.size(), '\0') << true << false;
    QTest::newRow("32000 bytes, reduced") << "p.jpg" << pequena + QByteArray(32000 - pequena.size(), '\0') << true << true;
    QTest::newRow("large photo") << "grande.jpg" << Jpeg(Foto(1600, 1200, 3)) << true << true;
    QTest::newRow("huge photo 6000x4000") << "enorme.JPG" << Jpeg(Foto(6000, 4000, 4, 12), 92) << true << true;
    QTest::newRow("portrait photo 3000x4000") << "retrato.jpg" << Jpeg(Foto(3000, 4000, 6, 12), 92) << true << true;
    // Heavy noise is most of the file and goes away when scaled down: the
    // first guess is far too small and a larger decode is needed.
    QTest::newRow("noise hides a smooth picture") << "ruido.jpg" << Jpeg(Foto(2000, 1500, 8, 60), 95) << true << true;
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        Foto(500, 400, 5).save(&b, "PNG");
    }
    QTest::newRow("large png becomes a jpeg") << "dibujo.png" << png << true << true;
    // A file under the size limit is passed through without being decoded, so even garbage counts
    // as success here.
    QTest::newRow("small broken file is not decoded here") << "roto.jpg" << QByteArray(5000, 'x') << true << false;
    // Above the limit the file must be decoded, so 40000 bytes that are not a picture fail.
    QTest::newRow("large non-picture refused") << "texto.jpg" << QByteArray(40000, 'x') << false << false;
    // A missing file is not an error: it comes back as its own path.
    QTest::newRow("missing file") << "" << QByteArray() << true << false;
}

void TstImagenes::reduccion()
{
    QFETCH(QString, nombre);
    QFETCH(QByteArray, datos);
    QFETCH(bool, ok);
    QFETCH(bool, reducida);

    // An empty name stands for a path inside a folder that doesn't exist.
    const QString origen = nombre.isEmpty() ? dir(QStringLiteral("no/existe.jpg")) : Escribir(dir(nombre), datos);
    const QByteArray antes = Leer(origen);
    QString result, error;
    QCOMPARE(ReducirImagen(origen, result, &error), ok);
    // Checked on every row, including failures: the source bytes must be identical after the call.
    QCOMPARE(Leer(origen), antes);   // the chosen file is never touched
    if (!ok) {
        QVERIFY(result.isEmpty());
        // The error text must name the file that failed.
        QVERIFY(error.contains(origen));
        return;
    }
    if (!reducida) {
        QCOMPARE(result, origen);
        return;
    }
    // Reduced copies go to the temporary picture folder. Only the extension changes: "dibujo.png"
    // becomes "dibujo.jpg" and "enorme.JPG" becomes "enorme.jpg".
    QVERIFY(result.startsWith(CarpetaImagenesTemporal() + u'/'));
    QCOMPARE(QFileInfo(result).fileName(), QFileInfo(nombre).completeBaseName() + QStringLiteral(".jpg"));
    const QByteArray copia = Leer(result);
    QVERIFY2(copia.size() < LimiteTamanoImagen, qPrintable(QString::number(copia.size())));
    // TamanoArchivo must agree with the real number of bytes on disk.
    QCOMPARE(TamanoArchivo(result), qint64(copia.size()));
    // The marker checks require a baseline JPEG and reject a progressive one.
    QVERIFY(copia.contains(QByteArray("\xFF\xC0", 2)));    // baseline frame
    QVERIFY(!copia.contains(QByteArray("\xFF\xC2", 2)));   // not progressive
    QImageReader r(result);
    QCOMPARE(r.format(), QByteArray("jpeg"));
    const QImage img = r.read();
    QVERIFY(!img.isNull());
    const QImage fuente(origen);
    QVERIFY(img.width() <= fuente.width());
    // The copy keeps the source's shape. A 6000x4000 source has a ratio of 1.5, so the copy's
    // ratio must lie between 1.48 and 1.52.
    QVERIFY(qAbs(double(img.width()) / img.height() - double(fuente.width()) / fuente.height()) < 0.02);
    // Not needlessly small: the copy keeps most of the room it was allowed.
    if (fuente.width() > 200)
        QVERIFY2(copia.size() > LimiteTamanoImagen / 2, qPrintable(QString::number(copia.size())));
}

// Two files share a base name but sit in different folders. The copies must not overwrite each
// other, yet both keep the name IMG_0001.jpg.
void TstImagenes::reduccionCopiasDistintas()
{
    // Cameras name every card alike: two IMG_0001.jpg stay two pictures.
    const QString a = Escribir(dir(QStringLiteral("tarjeta1/IMG_0001.jpg")), Jpeg(Foto(1000, 750, 1)));
    // Seeds 1 and 3 give blue 70 and 210 at every pixel before noise. The top-left pixels then
    // differ by at least 140 - 60 = 80, so Parecido can never call them alike.
    const QString b = Escribir(dir(QStringLiteral("tarjeta2/IMG_0001.jpg")), Jpeg(Foto(1000, 750, 3)));
    QString ra, rb, ra2;
    QVERIFY(ReducirImagen(a, ra));
    QVERIFY(ReducirImagen(b, rb));
    QVERIFY(ra != rb);
    QCOMPARE(QFileInfo(ra).fileName(), QStringLiteral("IMG_0001.jpg"));
    QCOMPARE(QFileInfo(rb).fileName(), QStringLiteral("IMG_0001.jpg"));
    const QImage ia(ra), ib(rb);
    QVERIFY(!Parecido(Pixel(ia, 0, 0), Pixel(ib, 0, 0)));
    QVERIFY(Parecido(Pixel(ia, 0, 0), Pixel(QImage(a), 0, 0)));
    // Picking the same file again writes the same copy anew.
    QVERIFY(ReducirImagen(a, ra2));
    QCOMPARE(ra2, ra);
    QVERIFY(Parecido(Pixel(QImage(ra2), 0, 0), Pixel(QImage(a), 0, 0)));
}

void TstImagenes::reduccionGiroExif()
{
    // Stored landscape, shown portrait: the copy holds the picture as shown.
    const QString origen = Escribir(dir(QStringLiteral("movil.jpg")), ConExifGirado(Jpeg(Foto(1600, 1200, 7))));
    QString result;
    QVERIFY(ReducirImagen(origen, result));
    const QImage img(result);
    QVERIFY2(img.height() > img.width(), qPrintable(QStringLiteral("%1x%2").arg(img.width()).arg(img.height())));
    // Written upright, without an orientation of its own.
    QImageReader r(result);
    // The copy's pixels are already upright, so a reader must find no orientation to apply.
    // Otherwise viewers would turn it a second time.
    QCOMPARE(r.transformation(), QImageIOHandler::TransformationNone);
}

// A JPEG one byte too big for the disk is reported, and the picture it was
// to replace stays as it was, with no temporary file beside it.
void TstImagenes::jpegDiscoLleno()
{
    const QString destino = Escribir(dir(QStringLiteral("fotos/casa.jpg")), Jpeg(Foto(320, 240, 1)));
    const QByteArray antes = Leer(destino);
    const QImage img = Foto(320, 240, 2);
    QByteArray nuevo;
    // The image is encoded once here only to learn the exact byte count the real write will need.
    QVERIFY(CodificarJpeg(img, nuevo));
    // The simulated disk holds one byte less than the encoded file, so the write fails only at its
    // very end.
    SimularDiscoLleno(nuevo.size() - 1);
    // The guard lifts the limit with -1 even when a check below fails and returns early, so later
    // tests see a normal disk.
    const auto fin = qScopeGuard([] { SimularDiscoLleno(-1); });
    QString error;
    QVERIFY(!GrabarJpeg(img, destino, &error));
    // The message starts with the failed path followed by "\r", and any detail follows after that.
    QVERIFY2(error.startsWith(QStringLiteral("No se puede grabar la imagen %1\r").arg(destino)), qPrintable(error));
    QCOMPARE(Leer(destino), antes);
    // Hidden files are listed too. Only casa.jpg may remain, which proves that no partial or
    // temporary file was left behind.
    QCOMPARE(QDir(dir(QStringLiteral("fotos"))).entryList(QDir::Files | QDir::Hidden), QStringList({"casa.jpg"}));
}

void TstImagenes::rotarMapeo_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<QSize>("medidas");
    // Modes 0, 1 and 2 are left, half and right. The source is 3x2, with red at (0,0) and green at
    // (2,1).
    QTest::addColumn<QPoint>("destino");   // where the source pixel (0, 0) lands
    QTest::addColumn<QPoint>("destinoUltimo");   // where (W-1, H-1) lands
    // Source 3 x 2.
    QTest::newRow("left") << 0 << QSize(2, 3) << QPoint(0, 2) << QPoint(1, 0);
    // A half turn maps (x, y) to (W-1-x, H-1-y), so the two marked pixels swap corners.
    QTest::newRow("half") << 1 << QSize(3, 2) << QPoint(2, 1) << QPoint(0, 0);
    // A right quarter turn maps (x, y) to (H-1-y, x). Red goes to (1,0) and green to (0,2).
    QTest::newRow("right") << 2 << QSize(2, 3) << QPoint(1, 0) << QPoint(0, 2);
}

void TstImagenes::rotarMapeo()
{
    QFETCH(int, modo);
    QFETCH(QSize, medidas);
    QFETCH(QPoint, destino);
    QFETCH(QPoint, destinoUltimo);
    QImage src(3, 2, QImage::Format_RGB32);
    src.fill(Qt::black);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(2, 1, qRgb(0, 255, 0));
    const QImage r = Rotar(modo, src);
    QCOMPARE(r.size(), medidas);
    QCOMPARE(r.pixel(destino), qRgb(255, 0, 0));
    QCOMPARE(r.pixel(destinoUltimo), qRgb(0, 255, 0));
}

void TstImagenes::rotacionDejaOriginal_data()
{
    QTest::addColumn<QString>("imagen");
    // Each row gives the widget to click, the size of the written file and the colour expected at
    // its top-left. TBXButton1 closes the dialog without rotating.
    QTest::addColumn<QSize>("medidas");
    QTest::addColumn<QColor>("arribaIzquierda");
    QTest::addColumn<bool>("aceptado");
    // Turning right brings the blue bottom-left corner up to the top-left, and 640x480 becomes
    // 480x640.
    QTest::newRow("right") << "Image2" << QSize(480, 640) << QColor(0, 0, 255) << true;    // bottom-left comes up
    QTest::newRow("half") << "Image3" << QSize(640, 480) << QColor(255, 255, 0) << true;   // bottom-right
    QTest::newRow("left") << "Image1" << QSize(480, 640) << QColor(0, 255, 0) << true;     // top-right
    QTest::newRow("cancel") << "TBXButton1" << QSize() << QColor() << false;
}

void TstImagenes::rotacionDejaOriginal()
{
    QFETCH(QString, imagen);
    QFETCH(QSize, medidas);
    QFETCH(QColor, arribaIzquierda);
    QFETCH(bool, aceptado);
    const QString origen = Escribir(dir(QStringLiteral("fotos/casa.jpg")), Jpeg(Esquinas(640, 480), 90));
    const QByteArray antes = Leer(origen);

    Tfrrotacion frm;
    QVERIFY(frm.MostrarRotaciones(origen));
    QVERIFY(!frm.Image1->pixmap().isNull());
    // Each preview is 73x73 whatever the picture's shape.
    QCOMPARE(frm.Image1->pixmap().size(), QSize(73, 73));
    frm.show();
    QTest::mouseClick(frm.findChild<QWidget *>(imagen), Qt::LeftButton);
    QCOMPARE(frm.result(), aceptado ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // Whichever button is clicked, the chosen file keeps its bytes. A rotation is written as a new
    // file in the temporary picture folder.
    QCOMPARE(Leer(origen), antes);
    if (!aceptado)
        return;
    QVERIFY(frm.FicheroRotado() != origen);
    QVERIFY(frm.FicheroRotado().startsWith(CarpetaImagenesTemporal()));
    const QImage r(frm.FicheroRotado());
    QCOMPARE(r.size(), medidas);
    QVERIFY(Parecido(Pixel(r, 5, 5), arribaIzquierda));
    // A successful rotation shows no message.
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

void TstImagenes::vistaPrevia_data()
{
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<QRect>("geometria");
    // The picture is fitted into a 343x343 square at (9, 9) and centred. For 800x600 the height is
    // 343*600/800 = 257, and y = 9 + (343-257)/2 = 52.
    QTest::newRow("landscape 800x600") << QSize(800, 600) << QRect(9, 52, 343, 257);
    // Small pictures are enlarged. For 100x200 the width is 171.5, rounded to 172, and x = 9 +
    // (343-172)/2 = 94.
    QTest::newRow("portrait 100x200 enlarged") << QSize(100, 200) << QRect(94, 9, 172, 343);
    QTest::newRow("square") << QSize(50, 50) << QRect(9, 9, 343, 343);
}

void TstImagenes::vistaPrevia()
{
    QFETCH(QSize, tamano);
    QFETCH(QRect, geometria);
    const QString f = Escribir(dir(QStringLiteral("v.jpg")), Jpeg(Foto(tamano.width(), tamano.height(), 1, 0)));
    TfrPreview frm;
    QVERIFY(frm.MostrarImagen(f));
    frm.PonerInfo(QStringLiteral("Fachada"));
    QCOMPARE(frm.imagen->geometry(), geometria);
    QCOMPARE(frm.lbinfo->text(), QStringLiteral("Fachada"));

    TfrPreview vacio;
    // A missing file counts as success with an empty preview, but a file that exists and can't be
    // decoded fails and fills the error text.
    QVERIFY(vacio.MostrarImagen(dir(QStringLiteral("no.jpg"))));
    QVERIFY(vacio.imagen->pixmap().isNull());
    QString error;
    QVERIFY(!vacio.MostrarImagen(Escribir(dir(QStringLiteral("roto.jpg")), "no picture"), &error));
    QVERIFY(!error.isEmpty());
}

void TstImagenes::galeriaAnadir_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QByteArray>("datos");
    QTest::addColumn<bool>("aceptada");
    QTest::addColumn<bool>("reducida");
    // "mensaje" marks the rows where the user is told why the file was refused. A small BMP and a
    // missing file are refused silently.
    QTest::addColumn<bool>("mensaje");
    QTest::newRow("small jpg") << "a.jpg" << Jpeg(Foto(160, 120, 1, 0), 90) << true << false << false;
    QTest::newRow("capital extension") << "B.JPG" << Jpeg(Foto(160, 120, 2, 0), 90) << true << false << false;
    QTest::newRow("large jpg") << "c.jpg" << Jpeg(Foto(1200, 900, 3)) << true << true << false;
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        Foto(40, 30, 1, 0).save(&b, "BMP");
    }
    QTest::newRow("small bmp, silent") << "d.bmp" << bmp << false << false << false;
    QTest::newRow("missing, silent") << "" << QByteArray() << false << false << false;
    QTest::newRow("broken jpg, message") << "e.jpg" << QByteArray(3000, 'z') << false << false << true;
}

void TstImagenes::galeriaAnadir()
{
    QFETCH(QString, nombre);
    QFETCH(QByteArray, datos);
    QFETCH(bool, aceptada);
    QFETCH(bool, reducida);
    QFETCH(bool, mensaje);
    const QString f = nombre.isEmpty() ? dir(QStringLiteral("falta.jpg")) : Escribir(dir(nombre), datos);

    TkqVisorImages visor;
    // The limit is set before any picture is added.
    visor.setMaxImages(6);
    QCOMPARE(visor.AnadirImagen(f, QStringLiteral("Salón")), aceptada);
    QCOMPARE(visor.NumImagenes(), aceptada ? 1 : 0);
    // There must be exactly one panel widget inside the content area for each listed picture, with
    // none left over from refused files.
    QCOMPARE(visor.Contenido()->findChildren<TpanelImagen *>().size(), visor.NumImagenes());
    QCOMPARE(carpeta->dialogs->shown.size(), mensaje ? 1 : 0);
    if (mensaje)
        QVERIFY(carpeta->dialogs->shown.first().text.contains(f));
    if (!aceptada)
        return;
    TpanelImagen *p = visor.PanelImagen(0);
    QVERIFY(p->TieneImagen());
    QCOMPARE(p->GetDescripcion(), QStringLiteral("Salón"));
    // Gallery panels are 110 pixels wide.
    QCOMPARE(p->width(), 110);
    QCOMPARE(p->Tamano(), TamanoArchivo(p->Fichero()));
    QVERIFY(p->Tamano() < LimiteTamanoImagen);
    QCOMPARE(p->Fichero() != f, reducida);
    // FicheroOriginal holds the chosen path only when a reduced copy is shown instead of it.
    // Otherwise it stays empty.
    QCOMPARE(p->FicheroOriginal(), reducida ? f : QString());
    QVERIFY(visor.PanelImagen(1) == nullptr);

    // The properties message lists the path, the size in kilobytes with two decimals, the
    // description and the pixel size, separated by "\r".
    Accion(p, QStringLiteral("Propiedades imagen"))->trigger();
    QCOMPARE(carpeta->dialogs->shown.last().text,
             QStringLiteral("Path %1\rTamaño: %2 Ks\rDescripción: Salón\rDimensiones: %3 x %4 pixels")
                 .arg(p->Fichero(), FormatoNumero(p->Tamano() / 1024.0, 2))
                 .arg(p->Imagen().width())
                 .arg(p->Imagen().height()));
}

void TstImagenes::galeriaMaximo_data()
{
    QTest::addColumn<int>("maximo");
    // With a limit of zero even the first picture is refused and reported.
    QTest::newRow("six") << 6;
    QTest::newRow("zero") << 0;
}

void TstImagenes::galeriaMaximo()
{
    QFETCH(int, maximo);
    const QString f = Escribir(dir(QStringLiteral("a.jpg")), Jpeg(Foto(160, 120, 1, 0), 90));
    TkqVisorImages visor;
    visor.setMaxImages(maximo);
    for (int i = 0; i < maximo; ++i)
        QVERIFY(visor.AnadirImagen(f, QString::number(i)));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
    // One more than the limit is refused with a single user-error message that gives the limit.
    QVERIFY(!visor.AnadirImagen(f, QStringLiteral("una más")));
    QCOMPARE(visor.NumImagenes(), maximo);
    QCOMPARE(carpeta->dialogs->texts(),
             QStringList{QStringLiteral("[Error usuario] el número maximo de imagenes es de %1").arg(maximo)});
}

void TstImagenes::galeriaBorrarYDistribuir()
{
    const QString f = Escribir(dir(QStringLiteral("a.jpg")), Jpeg(Foto(160, 120, 1, 0), 90));
    const QByteArray antes = Leer(f);
    TkqVisorImages visor;
    visor.setMaxImages(6);
    // The frame is added on both sides so the viewport is exactly 600 wide.
    visor.resize(600 + 2 * visor.frameWidth(), 400);
    visor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&visor));
    QCOMPARE(visor.viewport()->width(), 600);
    for (int i = 0; i < 6; ++i)
        QVERIFY(visor.AnadirImagen(f, QString::number(i)));
    // Panels are 110 wide with a 2-pixel gap, so x = 2 + 112*i. Five fit in 600 (the fifth ends at
    // 560), and the sixth wraps to a new row 147 pixels lower.
    const QList<QPoint> esperadas{{2, 2}, {114, 2}, {226, 2}, {338, 2}, {450, 2}, {2, 149}};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(visor.PanelImagen(i)->pos(), esperadas.at(i));
        QCOMPARE(visor.PanelImagen(i)->Posicion(), i);
    }

    // Hover frame: one pixel above/left, two below/right of the panel under the pointer.
    TpanelImagen *segundo = visor.PanelImagen(1);
    QTest::mouseMove(segundo, QPoint(20, 20));
    QTRY_VERIFY(visor.MarcoHover()->isVisible());
    // Panels are 145 high. The second panel at (114, 2) gives a frame of (113, 1) and size 110+3
    // by 145+3.
    QCOMPARE(visor.MarcoHover()->geometry(), QRect(113, 1, 113, 148));

    // "Borrar imagen" from the first panel's own menu: out of the list at once,
    // destroyed after the command returned, the rest closes up.
    QPointer<TpanelImagen> primero = visor.PanelImagen(0);
    // The command runs from the panel's own menu, so the panel can't be destroyed while that call
    // is still on the stack.
    Accion(primero, QStringLiteral("Borrar imagen"))->trigger();
    QCOMPARE(visor.NumImagenes(), 5);
    QVERIFY(!primero.isNull());
    // The panel is gone only once the event loop runs, which is why the check waits.
    QTRY_VERIFY(primero.isNull());
    QVERIFY(!visor.MarcoHover()->isVisible());
    // The remaining panels keep their order and move up one place, each taking the position of the
    // one before.
    QCOMPARE(visor.PanelImagen(0), segundo);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(visor.PanelImagen(i)->pos(), esperadas.at(i));
        QCOMPARE(visor.PanelImagen(i)->GetDescripcion(), QString::number(i + 1));
    }
    QCOMPARE(Leer(f), antes);

    // A narrower box re-flows the rows.
    visor.resize(300 + 2 * visor.frameWidth(), 600);
    QTRY_COMPARE(visor.PanelImagen(2)->pos(), QPoint(2, 149));

    // Clearing empties the list at once and removes the panel widgets later. The user's file stays
    // on disk.
    visor.LimpiarImagenes();
    QCOMPARE(visor.NumImagenes(), 0);
    QTRY_COMPARE(visor.Contenido()->findChildren<TpanelImagen *>().size(), 0);
    QVERIFY(QFileInfo::exists(f));
}

void TstImagenes::galeriaRotarDesdeMenu()
{
    // A picture small enough to be shown as it is: rotating must not rewrite the user's file.
    const QString f = Escribir(dir(QStringLiteral("fotos/casa.jpg")), Jpeg(Esquinas(320, 240), 90));
    const QByteArray antes = Leer(f);
    TkqVisorImages visor;
    visor.setMaxImages(6);
    QVERIFY(visor.AnadirImagen(f, QStringLiteral("Casa")));
    TpanelImagen *p = visor.PanelImagen(0);
    QCOMPARE(p->Fichero(), f);

    bool pulsado = false;
    // The timer fires inside the modal dialog's own event loop. It clicks Image2 (turn right), and
    // "pulsado" records that the dialog really opened.
    QTimer::singleShot(0, this, [&] {
        auto *frm = qobject_cast<Tfrrotacion *>(QApplication::activeModalWidget());
        if (!frm)
            return;
        pulsado = true;
        QTest::mouseClick(frm->Image2, Qt::LeftButton);
    });
    Accion(p, QStringLiteral("Rotar..."))->trigger();
    QVERIFY(pulsado);
    QCOMPARE(Leer(f), antes);
    // A 320x240 source is shown as it is, so turning it must write a new file rather than touch
    // the chosen one.
    QVERIFY(p->Fichero() != f);
    QCOMPARE(p->Imagen().size(), QSize(240, 320));
    QCOMPARE(p->Tamano(), TamanoArchivo(p->Fichero()));
    // No full-size original exists for a picture that was never reduced, so nothing else needs
    // turning.
    QVERIFY(p->FicheroOriginal().isEmpty());
    // After a right turn the blue bottom-left corner is at the top-left.
    QVERIFY(Parecido(Pixel(QImage(p->Fichero()), 5, 5), QColor(0, 0, 255)));
}

void TstImagenes::fotoDeMovil_data()
{
    QTest::addColumn<QSize>("medidas");
    QTest::newRow("48 MP") << QSize(8064, 6048);
    QTest::newRow("108 MP") << QSize(12000, 9000);
}

// A phone's photo, past what Qt's reader takes in one go (128 MB), is
// added, turned from the panel's menu and printed, as any other.
void TstImagenes::fotoDeMovil()
{
    QFETCH(QSize, medidas);
    // Corners as in Esquinas(), 512 pixels wide; made with one byte a pixel
    // so the test holds no more than the picture's pixels.
    const QString f = dir(QStringLiteral("movil/IMG_0001.jpg"));
    QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
    {
        // An indexed picture uses one byte per pixel: index 0 is grey and 1 to 4 are the corner
        // colours.
        QImage img(medidas, QImage::Format_Indexed8);
        img.setColorTable({qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)});
        img.fill(0);
        const int c = 512;
        for (int y = 0; y < c; ++y) {
            // Each memset paints one row of a 512-pixel corner, using the colour index as the byte
            // value.
            memset(img.scanLine(y), 1, c);
            memset(img.scanLine(y) + medidas.width() - c, 2, c);
            memset(img.scanLine(medidas.height() - 1 - y), 3, c);
            memset(img.scanLine(medidas.height() - 1 - y) + medidas.width() - c, 4, c);
        }
        QImageWriter w(f, "jpeg");
        w.setQuality(90);
        QVERIFY2(w.write(img), qPrintable(w.errorString()));
    }
    // The size comes from the header, so this check decodes no pixels.
    QCOMPARE(QImageReader(f).size(), medidas);
    // At four bytes a pixel, the 48 MP picture needs 8064*6048*4 = 195,084,288 bytes. That is more
    // than 128 MB = 134,217,728 bytes, so a plain read would be refused.
    QVERIFY(qint64(medidas.width()) * medidas.height() * 4 > qint64(QImageReader::allocationLimit()) * 1024 * 1024);

    TkqVisorImages visor;
    visor.setMaxImages(6);
    QVERIFY(visor.AnadirImagen(f, QStringLiteral("Salón")));
    TpanelImagen *p = visor.PanelImagen(0);
    // A picture this large is shown through a reduced copy, and the chosen file is remembered as
    // the original.
    QCOMPARE(p->FicheroOriginal(), f);
    QVERIFY(TamanoArchivo(p->Fichero()) < LimiteTamanoImagen);

    // A quarter turn to the right: the shown copy and the full-size picture.
    bool pulsado = false;
    QTimer::singleShot(0, this, [&] {
        if (auto *frm = qobject_cast<Tfrrotacion *>(QApplication::activeModalWidget())) {
            pulsado = true;
            QTest::mouseClick(frm->Image2, Qt::LeftButton);
        }
    });
    Accion(p, QStringLiteral("Rotar..."))->trigger();
    QVERIFY(pulsado);
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    // After turning, FicheroOriginal names a new full-size file that has been turned too. The
    // phone's file stays as it was.
    const QString girada = p->FicheroOriginal();
    QVERIFY(girada != f);
    QCOMPARE(QImageReader(girada).size(), medidas.transposed());
    QImageReader octavo(girada);
    // Reading at one eighth (1008x756 for 48 MP) stays under the allocation limit. The 512-pixel
    // corners become 64 pixels, so samples 10 in from the edge fall inside them.
    octavo.setScaledSize(medidas.transposed() / 8);
    const QImage vista = octavo.read();
    QVERIFY(!vista.isNull());
    QVERIFY(Parecido(Pixel(vista, 10, 10), QColor(0, 0, 255)));   // bottom-left comes up
    QVERIFY(Parecido(Pixel(vista, vista.width() - 10, vista.height() - 10), QColor(0, 255, 0)));
    QVERIFY(p->Imagen().height() > p->Imagen().width());

    // Printed: the original and the turned picture side by side.
    const QString xml = Escribir(dir(QStringLiteral("ficha.xml")),
                                 "<plantilla>"
                                 "<objeto><left>10</left><top>10</top><width>80</width><height>60</height>"
                                 "<align>left</align><id>#foto[0]</id><type>imagen</type></objeto>"
                                 "<objeto><left>110</left><top>10</top><width>60</width><height>80</height>"
                                 "<align>left</align><id>#foto[1]</id><type>imagen</type></objeto>"
                                 "</plantilla>");
    Tkqxmlprinter printer;
    printer.onCampoData = [&](Tkqxmlprinter *, const QString &campo, QString &data) {
        // Any field other than #foto[0] gets the turned picture.
        data = campo == QLatin1String("#foto[0]") ? f : girada;
    };
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir(QStringLiteral("ficha.pdf")));
    QCOMPARE(printer.ImprimirPlantilla(xml, QStringLiteral("Escaparate de 4"), pdf), Tkqxmlprinter::Resultado::Impreso);
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    QVERIFY(TamanoArchivo(pdf.outputFileName()) > 0);

    // The same page on a picture of five pixels a millimetre.
    QImage hoja(1050, 1485, QImage::Format_RGB32);
    // 5000 dots per metre is 5 per millimetre, so 1050x1485 is a 210x297 mm page. The template's
    // numbers are millimetres.
    hoja.setDotsPerMeterX(5000);
    hoja.setDotsPerMeterY(5000);
    hoja.fill(Qt::white);
    QPainter pintor(&hoja);
    QCOMPARE(printer.DibujarPlantilla(xml, pintor, MetricasImpresora::DeDispositivo(hoja)), Tkqxmlprinter::Resultado::Impreso);
    pintor.end();
    // The first box spans pixels 50 to 450 across and 50 to 350 down. Its 4:3 picture fills it, so
    // red sits near (50, 50) and yellow near (450, 350).
    QVERIFY(Parecido(Pixel(hoja, 52, 52), QColor(255, 0, 0)));
    QVERIFY(Parecido(Pixel(hoja, 447, 347), QColor(255, 255, 0)));
    // The second box spans 550 to 850 across and 50 to 450 down. The turned picture shows blue
    // top-left and green bottom-right.
    QVERIFY(Parecido(Pixel(hoja, 552, 52), QColor(0, 0, 255)));
    QVERIFY(Parecido(Pixel(hoja, 847, 447), QColor(0, 255, 0)));
}

void TstImagenes::descripciones()
{
    const QString f = Escribir(dir(QStringLiteral("a.jpg")), Jpeg(Foto(160, 120, 1, 0), 90));
    QWidget ventana;
    auto *otro = new QLineEdit(&ventana);
    otro->setGeometry(0, 200, 100, 20);
    auto *panel = new TpanelImagen(&ventana);
    panel->move(0, 0);
    auto *fijo = new TpanelImagen(&ventana);
    fijo->move(130, 0);
    // With no options the panel lacks poEditar, so it must not let its description be edited.
    fijo->setOptions({});
    ventana.resize(300, 260);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    QVERIFY(panel->CargarImagen(f));
    QVERIFY(fijo->CargarImagen(f));
    panel->SetDescripcion(QStringLiteral("Cocina"));

    // A click opens the edit over the description; leaving it takes the text.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 50));
    QPointer<QLineEdit> ed = panel->EditorDescripcion();
    QVERIFY(ed);
    QCOMPARE(ed->text(), QStringLiteral("Cocina"));
    // The editor sits 5 pixels in from the left, 27 pixels above the bottom of the 145-high panel,
    // and is 108 wide.
    QCOMPARE(ed->geometry().topLeft(), QPoint(5, 145 - 27));
    QCOMPARE(ed->width(), 108);
    QTRY_VERIFY(ed->hasFocus());
    ed->selectAll();
    QTest::keyClicks(ed, QStringLiteral("Cocina amueblada"));
    // Moving focus elsewhere commits the typed text. The editor is detached at once and destroyed
    // later by the event loop.
    otro->setFocus();
    QCOMPARE(panel->GetDescripcion(), QStringLiteral("Cocina amueblada"));
    QVERIFY(!panel->EditorDescripcion());
    QTRY_VERIFY(ed.isNull());
    // The menu item opens a new one.
    Accion(panel, QStringLiteral("Cambiar descripcion"))->trigger();
    QVERIFY(panel->EditorDescripcion());

    // Without poEditar: the item is disabled and a click does nothing.
    QVERIFY(!Accion(fijo, QStringLiteral("Cambiar descripcion"))->isEnabled());
    QTest::mouseClick(fijo, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!fijo->EditorDescripcion());
    // "Borrar imagen" outside a gallery does nothing; BorrarImagen keeps file and text.
    Accion(fijo, QStringLiteral("Borrar imagen"))->trigger();
    fijo->SetDescripcion(QStringLiteral("Logo"));
    // BorrarImagen removes only the picture. Fichero and the description survive.
    fijo->BorrarImagen();
    QVERIFY(!fijo->TieneImagen());
    QCOMPARE(fijo->Fichero(), f);
    QCOMPARE(fijo->GetDescripcion(), QStringLiteral("Logo"));

    // A long description is painted shortened; the full text is kept.
    const QString largo = QStringLiteral("Dormitorio principal con vestidor y baño en suite");
    panel->SetDescripcion(largo);
    const QString visible = panel->DescripcionVisible();
    QVERIFY(visible.endsWith(QStringLiteral("...")));
    QVERIFY(largo.startsWith(visible.chopped(3)));
    // The shortened text must fit within the panel width minus 10 pixels and must end in "...".
    QVERIFY(panel->fontMetrics().horizontalAdvance(visible) <= panel->width() - 10);
    QCOMPARE(panel->GetDescripcion(), largo);
    // Rendering exercises the painting of the shortened description.
    panel->grab();   // paints without trouble
}

void TstImagenes::soltarFicheros()
{
    QStringList ficheros;
    for (const char *n : {"a.jpg", "bb/dos.jpg", "ccc/tres/tres.jpg"})
        ficheros << Escribir(dir(QLatin1String(n)), Jpeg(Foto(160, 120, 1, 0), 90));
    TkqVisorImages visor;
    visor.setMaxImages(6);
    visor.resize(400, 400);
    visor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&visor));

    QMimeData datos;
    QList<QUrl> urls;
    for (const QString &f : ficheros)
        urls << QUrl::fromLocalFile(f);
    // A path that doesn't exist goes along with the real files. It must be skipped without any
    // message.
    urls << QUrl::fromLocalFile(dir(QStringLiteral("no-existe.jpg")));
    datos.setUrls(urls);
    const QPoint punto(50, 50);
    QDragEnterEvent entrar(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(visor.viewport(), &entrar);
    QVERIFY(entrar.isAccepted());
    QDropEvent soltar(QPointF(punto), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(visor.viewport(), &soltar);
    QVERIFY(soltar.isAccepted());
    // The drop is only accepted here. The files are added later from the event loop, so the count
    // is still zero when sendEvent returns.
    QCOMPARE(visor.NumImagenes(), 0);   // nothing happens inside the drop

    // Only the three existing files arrive, in drop order, and each takes its full path as its
    // description.
    QTRY_COMPARE(visor.NumImagenes(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(visor.PanelImagen(i)->GetDescripcion(), ficheros.at(i));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

QTEST_MAIN(TstImagenes)
#include "tst_imagenes.moc"
