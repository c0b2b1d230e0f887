// The splash: the picture that ships with the program, and the splash
// window showing it, grabbed as the screen would show it.
#include <QImageReader>
#include <QLabel>
#include <QtTest>

#include "frpresen.h"
#include "kqlb.h"
#include "testutil.h"
#include "ukqver.h"

namespace {
const QString kImagen = QStringLiteral(SCHEMA_DIR "/images/spash_3.jpg");

// Pixels of the two pictures that differ by more than a rounding.
int Distintos(const QImage &a, const QImage &b, const QRect &zona)
{
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 || qAbs(qBlue(p) - qBlue(q)) > 2;
        }
    return n;
}
} // namespace

class TstPresentacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void imagenIncluida();
    void muestraLaImagen();
};

// The picture the program folder gets: the splash's size, and a picture,
// not a blank.
void TstPresentacion::imagenIncluida()
{
    QImageReader lector(kImagen);
    QCOMPARE(lector.format(), QByteArray("jpeg"));
    const QImage img = lector.read();
    QCOMPARE(img.size(), QSize(399, 301));
    QSet<QRgb> colores;
    int blancos = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            colores.insert(img.pixel(x, y));
            blancos += qGray(img.pixel(x, y)) > 250;
        }
    QVERIFY(colores.size() > 100);
    QVERIFY(blancos < img.width() * img.height() / 2);
}

// The splash draws the picture from the program folder's "images" under
// its labels: outside the labels, what shows is the picture's pixels.
void TstPresentacion::muestraLaImagen()
{
    testutil::ProgramFolder pf(false);
    QVERIFY(QDir(pf.path()).mkpath("images"));
    QVERIFY(QFile::copy(kImagen, pf.path() + "/images/spash_3.jpg"));
    TfrPresentacion f;
    QCOMPARE(TfrPresentacion::FicheroPresentacion(), pf.path() + "/images/spash_3.jpg");
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.size(), QSize(399, 301));
    QCOMPARE(f.version->text(), VersionAplicacion());

    const QImage pantalla = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage imagen = QImage(kImagen).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(pantalla.size(), imagen.size());
    const QList<QWidget *> etiquetas{f.wwwDownload, f.kqwwwLabel1, f.version};
    QRegion libre(f.rect());
    for (QWidget *w : etiquetas)
        libre -= w->geometry();
    for (const QRect &zona : libre)
        QCOMPARE(Distintos(pantalla, imagen, zona), 0);
    // The labels stand on the picture, each whole within the splash.
    for (QWidget *w : etiquetas)
        QVERIFY2(f.rect().contains(w->geometry()), qPrintable(w->objectName()));
}

QTEST_MAIN(TstPresentacion)
#include "tst_presentacion.moc"
