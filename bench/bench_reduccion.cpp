// Time of reducing a big camera photo below 32000 bytes, against the floor
// of one decode + scale + encode of the same picture.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>

#include "uimagen.h"

namespace {

// Gradients, soft shapes and sensor-like noise: compresses like a real photo.
QImage FotoSintetica(int w, int h, int ruido)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 s = 0x9E3779B9u;
    for (int y = 0; y < h; ++y) {
        auto *linea = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s ^= s << 13; s ^= s >> 17; s ^= s << 5;
            const int n = int(s % (2 * ruido + 1)) - ruido;
            const double ondas = 40 * std::sin(x / 97.0) * std::cos(y / 61.0);
            const int r = int(255.0 * x / w + ondas) + n;
            const int g = int(200.0 * y / h - ondas) + n;
            const int b = int(128 + 100 * std::sin((x + y) / 300.0)) + n;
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir tmp;
    const QString foto = tmp.filePath(QStringLiteral("IMG_4000x3000.jpg"));

    QByteArray datos;
    for (int ruido = 24; datos.size() < 3500000; ruido += 12) {
        datos.clear();
        QBuffer b(&datos);
        b.open(QIODevice::WriteOnly);
        FotoSintetica(4000, 3000, ruido).save(&b, "JPEG", 97);
    }
    QFile f(foto);
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size())
        return 1;
    f.close();
    out << "source: 4000x3000 JPEG, " << datos.size() << " bytes\n";

    const int vueltas = 5;
    std::vector<double> tReducir, tSuelo;
    QString result;
    for (int i = 0; i <= vueltas; ++i) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!ReducirImagen(foto, result, &error)) {
            out << "reduction failed: " << error << "\n";
            return 1;
        }
        if (i > 0)   // the first run loads the plugins
            tReducir.push_back(t.nsecsElapsed() / 1e6);
    }
    const QImage reducida(result);
    out << "reduced copy: " << reducida.width() << "x" << reducida.height() << ", "
        << TamanoArchivo(result) << " bytes\n";

    for (int i = 0; i <= vueltas; ++i) {
        QElapsedTimer t;
        t.start();
        QImageReader r(foto);
        r.setAutoTransform(true);
        const QImage full = r.read();
        const QImage s = full.scaled(reducida.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray jpg;
        QBuffer b(&jpg);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "jpeg");
        w.setQuality(90);
        if (!w.write(s))
            return 1;
        if (i > 0)
            tSuelo.push_back(t.nsecsElapsed() / 1e6);
    }

    const double red = Mediana(tReducir), suelo = Mediana(tSuelo);
    out << QStringLiteral("ReducirImagen: %1 ms (median of %2)\n").arg(red, 0, 'f', 1).arg(vueltas);
    out << QStringLiteral("floor (decode + scale + encode): %1 ms\n").arg(suelo, 0, 'f', 1);
    out << QStringLiteral("ratio: %1x (goal: within 3x)\n").arg(red / suelo, 0, 'f', 2);
    return 0;
}
