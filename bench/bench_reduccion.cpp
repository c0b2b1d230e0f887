// Adding 12-megapixel camera photos to a property's gallery: each one is
// reduced below 32000 bytes, shown, and copied at full size. The floor is
// the least that work needs: one decode at the copy's size through the
// reader's reduced-scale decoding, one JPEG encode and the full-size copy.
//
//   bench_reduccion [rounds]
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>

#include "kqfichero.h"
#include "kqvimgs.h"
#include "uimagen.h"

namespace {

// Gradients, soft shapes and sensor-like noise: compresses like a real photo.
QImage FotoSintetica(int w, int h, int ruido, quint32 semilla)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 s = 0x9E3779B9u ^ (semilla * 2654435761u);
    const double fase = semilla * 0.7;
    for (int y = 0; y < h; ++y) {
        auto *linea = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s ^= s << 13; s ^= s >> 17; s ^= s << 5;
            const int n = int(s % (2 * ruido + 1)) - ruido;
            // Sharp-edged patches of a few sizes: detail that survives scaling down.
            const quint32 c1 = (quint32(x / 23) * 73856093u) ^ (quint32(y / 19) * 19349663u) ^ semilla;
            const quint32 c2 = (quint32(x / 7) * 83492791u) ^ (quint32(y / 9) * 2971215073u) ^ semilla;
            const int manchas = int((c1 * 2654435761u) >> 27) - 16 + int((c2 * 2246822519u) >> 28) - 8;
            const double ondas = 40 * std::sin(x / 97.0 + fase) * std::cos(y / 61.0);
            const int r = int(255.0 * x / w + ondas) + n + manchas;
            const int g = int(200.0 * y / h - ondas) + n + manchas / 2;
            const int b = int(128 + 100 * std::sin((x + y) / 300.0 + fase)) + n;
            linea[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What a user's "add these photos" costs: the gallery reduces and shows
// each one, and the save copies it whole into the full-size folder.
bool Anadir(const QStringList &fotos, const QString &completas, QTextStream &out)
{
    TkqVisorImages galeria;
    galeria.setMaxImages(10);
    for (int i = 0; i < fotos.size(); ++i) {
        const QString copia = QDir(completas).filePath(QStringLiteral("img_1_%1.jpg").arg(i + 1));
        QFile::remove(copia);
        QString error;
        if (!galeria.AnadirImagen(fotos[i], QString()) || !CopiarFichero(fotos[i], copia, &error)) {
            out << "adding failed: " << error << "\n";
            return false;
        }
    }
    return true;
}

// The floor for the same photos: decode straight at the copy's size, one
// encode, the full-size copy.
bool Suelo(const QStringList &fotos, const QList<QSize> &medidas, const QString &completas)
{
    for (int i = 0; i < fotos.size(); ++i) {
        QImageReader r(fotos[i]);
        r.setAutoTransform(true);
        r.setScaledSize(medidas[i]);
        const QImage img = r.read();
        QByteArray jpg;
        QBuffer b(&jpg);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "jpeg");
        w.setQuality(90);
        const QString copia = QDir(completas).filePath(QStringLiteral("img_1_%1.jpg").arg(i + 1));
        QFile::remove(copia);
        if (img.isNull() || !w.write(img) || !CopiarFichero(fotos[i], copia))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int rondas = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir tmp;
    const QString completas = tmp.filePath(QStringLiteral("imagesf"));
    QDir().mkpath(completas);

    // Three different 12 MP photos of the size a camera writes (3.5-5 MB).
    QStringList fotos;
    for (quint32 semilla = 1; semilla <= 3; ++semilla) {
        QByteArray datos;
        QBuffer b(&datos);
        b.open(QIODevice::WriteOnly);
        FotoSintetica(4000, 3000, 10, semilla).save(&b, "JPEG", 92);
        const QString foto = tmp.filePath(QStringLiteral("IMG_%1.jpg").arg(semilla));
        QFile f(foto);
        if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size())
            return 1;
        fotos << foto;
        out << "source " << semilla << ": 4000x3000 JPEG, " << datos.size() << " bytes\n";
    }

    // The reduced copies' sizes, for the floor; also warms the plugins up.
    QList<QSize> medidas;
    for (const QString &foto : fotos) {
        QString result, error;
        if (!ReducirImagen(foto, result, &error)) {
            out << "reduction failed: " << error << "\n";
            return 1;
        }
        const QImage copia(result);
        medidas << copia.size();
        out << "reduced copy: " << copia.width() << "x" << copia.height() << ", " << TamanoArchivo(result) << " bytes\n";
    }

    for (const int n : {1, 3}) {
        const QStringList lote = fotos.mid(0, n);
        const QList<QSize> m = medidas.mid(0, n);
        std::vector<double> tAnadir, tSuelo;
        // Alternated rounds, so that both see the same machine load.
        for (int i = 0; i <= rondas; ++i) {
            QElapsedTimer t;
            t.start();
            if (!Anadir(lote, completas, out))
                return 1;
            const double a = t.nsecsElapsed() / 1e6;
            t.restart();
            if (!Suelo(lote, m, completas))
                return 1;
            const double s = t.nsecsElapsed() / 1e6;
            if (i > 0) {   // the first round fills the caches
                tAnadir.push_back(a);
                tSuelo.push_back(s);
            }
        }
        const double anadir = Mediana(tAnadir), suelo = Mediana(tSuelo);
        out << QStringLiteral("%1 photo(s): floor %2 ms, adding %3 ms, ratio %4x (median of %5 rounds)\n")
                   .arg(n)
                   .arg(suelo, 0, 'f', 1)
                   .arg(anadir, 0, 'f', 1)
                   .arg(anadir / suelo, 0, 'f', 2)
                   .arg(rondas);
    }
    return 0;
}
