// Turning a picture too large to be turned at its size (a panorama of more
// than 128 Mi pixels): the full-size copy is kept at the largest size under
// the limit, so the user is asked first, told which picture (as the gallery
// shows it) and the size it keeps; "No" changes nothing.
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "kqpi.h"
#include "kqvimgs.h"
#include "testutil.h"
#include "uimagen.h"
#include "utrot.h"

namespace {

QByteArray Huella(const QString &path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
}

} // namespace

class TstGiroReducido : public QObject
{
    Q_OBJECT

    QTemporaryDir fuente;
    QString panorama;   // 14000 x 10000, written once: red top-left corner, blue bottom-left
    QString pequena;    // a small picture to stand before it in the gallery
    const QSize medidas{14000, 10000};
    std::unique_ptr<testutil::ProgramFolder> carpeta;

private slots:
    void initTestCase()
    {
        QVERIFY(qint64(medidas.width()) * medidas.height() > MaximoPixelesCompleta);
        // One byte a pixel, so the test holds no more than the picture's pixels.
        QImage img(medidas, QImage::Format_Indexed8);
        img.setColorTable({qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 0, 255)});
        img.fill(0);
        for (int y = 0; y < 512; ++y) {
            memset(img.scanLine(y), 1, 512);
            memset(img.scanLine(medidas.height() - 1 - y), 2, 512);
        }
        panorama = fuente.filePath(QStringLiteral("panorama.jpg"));
        QImageWriter w(panorama, "jpeg");
        w.setQuality(90);
        QVERIFY2(w.write(img), qPrintable(w.errorString()));
        pequena = fuente.filePath(QStringLiteral("pequena.jpg"));
        QImage chica(40, 30, QImage::Format_RGB32);
        chica.fill(Qt::green);
        QVERIFY(chica.save(pequena, "jpeg"));
    }
    void init() { carpeta = std::make_unique<testutil::ProgramFolder>(false); }
    void cleanup() { carpeta.reset(); }

    void medidasQueCaben_data();
    void medidasQueCaben();
    void preguntaAntes_data();
    void preguntaAntes();
};

void TstGiroReducido::medidasQueCaben_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<qint64>("limite");
    QTest::addColumn<QSize>("esperada");   // invalid: only the rules below
    const qint64 mi128 = MaximoPixelesCompleta;
    QTest::newRow("fits") << QSize(1000, 800) << qint64(800000) << QSize(1000, 800);
    QTest::newRow("panorama") << QSize(14000, 10000) << mi128 << QSize(13708, 9791);
    QTest::newRow("tall") << QSize(10000, 14000) << mi128 << QSize(9791, 13708);
    QTest::newRow("square one pixel over") << QSize(11586, 11586) << mi128 << QSize(11585, 11585);
    QTest::newRow("strip") << QSize(200000, 1000) << mi128 << QSize();
    QTest::newRow("odd sides") << QSize(12347, 11113) << mi128 << QSize();
    QTest::newRow("one pixel wide") << QSize(1, 200000000) << mi128 << QSize(1, int(mi128));
}

void TstGiroReducido::medidasQueCaben()
{
    QFETCH(QSize, original);
    QFETCH(qint64, limite);
    QFETCH(QSize, esperada);
    const QSize m = MedidasQueCaben(original, limite);
    if (esperada.isValid())
        QCOMPARE(m, esperada);
    QVERIFY(qint64(m.width()) * m.height() <= limite);
    if (m == original)
        return;
    // The proportion kept within a pixel, and no larger size of that
    // proportion fits: one pixel more on the longer side breaks the limit.
    const bool ancha = original.width() >= original.height();
    const double largo = ancha ? original.width() : original.height();
    const double corto = ancha ? original.height() : original.width();
    const int l = ancha ? m.width() : m.height();
    const int c = ancha ? m.height() : m.width();
    QVERIFY2(std::abs(c - l * corto / largo) <= 0.5, qPrintable(QStringLiteral("%1 x %2").arg(l).arg(c)));
    const qint64 siguiente = l + 1;
    QVERIFY(siguiente * std::max<qint64>(1, std::llround(siguiente * corto / largo)) > limite);
}

void TstGiroReducido::preguntaAntes_data()
{
    QTest::addColumn<QString>("giro");         // the thumbnail clicked
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<QString>("descripcion");  // the caption the gallery shows
    QTest::addColumn<QString>("nombre");       // how the question names the picture
    QTest::addColumn<QSize>("guardada");       // the size the turned copy keeps
    QTest::addColumn<QPointF>("rojo");         // where the corners go, as fractions of it
    QTest::addColumn<QPointF>("azul");
    const QPointF arribaIzquierda(0.01, 0.01), arribaDerecha(0.99, 0.01), abajoDerecha(0.99, 0.99);
    QTest::newRow("quarter right, no") << "Image2" << int(mbNo) << QStringLiteral("Bahía") << QStringLiteral("\"Bahía\"")
                                       << QSize(9791, 13708) << arribaDerecha << arribaIzquierda;
    QTest::newRow("quarter right, yes") << "Image2" << int(mbYes) << QStringLiteral("Bahía")
                                        << QStringLiteral("\"Bahía\"") << QSize(9791, 13708) << arribaDerecha
                                        << arribaIzquierda;
    QTest::newRow("half turn, yes, no caption") << "Image3" << int(mbYes) << QString() << QStringLiteral("nº 2")
                                                << QSize(13708, 9791) << abajoDerecha << arribaDerecha;
}

void TstGiroReducido::preguntaAntes()
{
    QFETCH(QString, giro);
    QFETCH(int, respuesta);
    QFETCH(QString, descripcion);
    QFETCH(QString, nombre);
    QFETCH(QSize, guardada);
    QFETCH(QPointF, rojo);
    QFETCH(QPointF, azul);
    QVERIFY(qint64(guardada.width()) * guardada.height() <= MaximoPixelesCompleta);
    const QString f = QDir(carpeta->path()).filePath(QStringLiteral("fotos/img_0_1.jpg"));
    QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
    QVERIFY(QFile::copy(panorama, f));
    const QByteArray antes = Huella(f);

    TkqVisorImages visor;
    visor.setMaxImages(6);
    QVERIFY(visor.AnadirImagen(pequena, QStringLiteral("Portal")));
    QVERIFY(visor.AnadirImagen(f, descripcion));
    TpanelImagen *p = visor.PanelImagen(1);
    QCOMPARE(p->FicheroOriginal(), f);
    const QString mostrada = p->Fichero();
    const QSize vista = p->Imagen().size();
    QSignalSpy cambios(p, &TpanelImagen::onCambio);

    carpeta->dialogs->answers = {respuesta};
    bool pulsado = false;
    QTimer::singleShot(0, this, [&] {
        if (auto *frm = qobject_cast<Tfrrotacion *>(QApplication::activeModalWidget())) {
            pulsado = true;
            QTest::mouseClick(frm->findChild<QLabel *>(giro), Qt::LeftButton);
        }
    });
    QAction *rotar = nullptr;
    for (QAction *a : p->Menu()->actions())
        if (a->text() == QStringLiteral("Rotar..."))
            rotar = a;
    QVERIFY(rotar);
    rotar->trigger();
    QVERIFY(pulsado);

    // One question, before anything is kept, naming the picture as the
    // gallery shows it (never its file) and both sizes.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    const auto &pregunta = carpeta->dialogs->shown.first();
    QCOMPARE(pregunta.kind, QStringLiteral("mensajeDlg"));
    QCOMPARE(pregunta.buttons, (QList<int>{mbYes, mbNo}));
    QVERIFY2(pregunta.text.startsWith(QStringLiteral("La imagen %1 mide 14000 × 10000").arg(nombre)),
             qPrintable(pregunta.text));
    QVERIFY2(!pregunta.text.contains(QStringLiteral("img_0_1")), qPrintable(pregunta.text));
    QVERIFY2(pregunta.text.contains(QStringLiteral("%1 × %2").arg(guardada.width()).arg(guardada.height())),
             qPrintable(pregunta.text));

    QCOMPARE(Huella(f), antes);
    if (respuesta == mbNo) {
        // Nothing turned: the panel shows and keeps what it had.
        QCOMPARE(p->FicheroOriginal(), f);
        QCOMPARE(p->Fichero(), mostrada);
        QCOMPARE(p->Imagen().size(), vista);
        QCOMPARE(cambios.count(), 0);
        return;
    }
    QCOMPARE(cambios.count(), 1);
    QVERIFY(p->FicheroOriginal() != f);
    QCOMPARE(QImageReader(p->FicheroOriginal()).size(), guardada);
    QCOMPARE(p->Imagen().size(), guardada.width() > guardada.height() ? vista : vista.transposed());

    // The whole picture is there, turned: each corner where the turn puts it.
    QImage girada;
    QVERIFY(LeerImagenParaMedidas(p->FicheroOriginal(), guardada / 8, girada));
    const auto color = [&](const QPointF &donde) {
        return girada.pixelColor(int(donde.x() * (girada.width() - 1)), int(donde.y() * (girada.height() - 1)));
    };
    QVERIFY2(color(rojo).red() > 200 && color(rojo).blue() < 60, qPrintable(color(rojo).name()));
    QVERIFY2(color(azul).blue() > 200 && color(azul).red() < 60, qPrintable(color(azul).name()));
    const QColor centro = color(QPointF(0.5, 0.5));
    QVERIFY2(std::abs(centro.red() - 128) < 12 && std::abs(centro.blue() - 128) < 12, qPrintable(centro.name()));
}

QTEST_MAIN(TstGiroReducido)
#include "tst_giroreducido.moc"
