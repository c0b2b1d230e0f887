// Turning a picture too large to be turned at its size (a panorama of more
// than 128 Mi pixels): the full-size copy would be kept smaller, so the user
// is asked first, told the size it keeps; "No" changes nothing.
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
    QString panorama;   // 14000 x 10000, written once
    const QSize medidas{14000, 10000};
    std::unique_ptr<testutil::ProgramFolder> carpeta;

private slots:
    void initTestCase()
    {
        QVERIFY(qint64(medidas.width()) * medidas.height() > MaximoPixelesCompleta);
        // One byte a pixel, so the test holds no more than the picture's pixels.
        QImage img(medidas, QImage::Format_Indexed8);
        img.setColorTable({qRgb(128, 128, 128), qRgb(255, 0, 0)});
        img.fill(0);
        for (int y = 0; y < 512; ++y)
            memset(img.scanLine(y), 1, 512);   // red top-left corner
        panorama = fuente.filePath(QStringLiteral("panorama.jpg"));
        QImageWriter w(panorama, "jpeg");
        w.setQuality(90);
        QVERIFY2(w.write(img), qPrintable(w.errorString()));
    }
    void init() { carpeta = std::make_unique<testutil::ProgramFolder>(false); }
    void cleanup() { carpeta.reset(); }

    void preguntaAntes_data();
    void preguntaAntes();
};

void TstGiroReducido::preguntaAntes_data()
{
    QTest::addColumn<QString>("giro");        // the thumbnail clicked
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<QSize>("guardada");      // the size the turned copy keeps
    QTest::newRow("quarter right, no") << "Image2" << int(mbNo) << QSize(5000, 7000);
    QTest::newRow("quarter right, yes") << "Image2" << int(mbYes) << QSize(5000, 7000);
    QTest::newRow("half turn, yes") << "Image3" << int(mbYes) << QSize(7000, 5000);
}

void TstGiroReducido::preguntaAntes()
{
    QFETCH(QString, giro);
    QFETCH(int, respuesta);
    QFETCH(QSize, guardada);
    const QString f = QDir(carpeta->path()).filePath(QStringLiteral("fotos/panorama.jpg"));
    QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
    QVERIFY(QFile::copy(panorama, f));
    const QByteArray antes = Huella(f);

    TkqVisorImages visor;
    visor.setMaxImages(6);
    QVERIFY(visor.AnadirImagen(f, QStringLiteral("Bahía")));
    TpanelImagen *p = visor.PanelImagen(0);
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

    // One question, before anything is kept, naming both sizes.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    const auto &pregunta = carpeta->dialogs->shown.first();
    QCOMPARE(pregunta.kind, QStringLiteral("mensajeDlg"));
    QCOMPARE(pregunta.buttons, (QList<int>{mbYes, mbNo}));
    QVERIFY2(pregunta.text.contains(QStringLiteral("14000 × 10000")), qPrintable(pregunta.text));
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
}

QTEST_MAIN(TstGiroReducido)
#include "tst_giroreducido.moc"
