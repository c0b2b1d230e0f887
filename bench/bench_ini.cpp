// Reading settings from a 10 MB main.ini: the first read (the file is parsed)
// against the reads after it (the file has not changed).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "kqini.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir tmp;
    const QString fichero = tmp.filePath(QStringLiteral("main.ini"));

    // Sections of 20 keys each, as long lists of programs and recent files make them.
    QByteArray texto;
    // The loop adds whole sections until the text passes 10 MB, so it ends a little past that; the
    // extra 4096 bytes leave room for that overshoot and the last section without a reallocation.
    texto.reserve(10 * 1024 * 1024 + 4096);
    int secciones = 0;
    while (texto.size() < 10 * 1024 * 1024) {
        texto += "[Seccion" + QByteArray::number(secciones++) + "]\r\n";
        for (int k = 0; k < 20; ++k)
            texto += "Clave" + QByteArray::number(k) + "=C:\\Archivos de programa\\Agencia\\dato " + QByteArray::number(k)
                     + "\r\n";
    }
    // The key is read from after every filler section, so finding it means parsing past all of
    // them.
    texto += "[Preferencias]\r\nUpdate=30.35\r\n";
    QFile f(fichero);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.flush()) {
        out << "cannot write " << fichero << Qt::endl;
        return 1;
    }
    f.close();

    const KqIniFile ini(fichero);
    const int lecturas = 200;
    QElapsedTimer t;
    t.start();
    // Timed on its own: only this first read includes the parse of the file.
    QString valor = ini.readString(QStringLiteral("Preferencias"), QStringLiteral("Update"));
    const double primera = t.nsecsElapsed() / 1e6;
    t.restart();
    // Starts at 1, so together with the first read there are `lecturas` reads, and the average is
    // over the other 199.
    for (int i = 1; i < lecturas; ++i)
        valor = ini.readString(QStringLiteral("Preferencias"), QStringLiteral("Update"));
    const double resto = t.nsecsElapsed() / 1e6 / (lecturas - 1);
    // Checked after the timing so the check does not count.
    if (valor != QLatin1String("30.35")) {
        out << "wrong value read: " << valor << Qt::endl;
        return 1;
    }
    out << "main.ini of " << texto.size() / (1024 * 1024.0) << " MB, " << secciones << " sections, " << lecturas
        << " reads of a key at its end" << Qt::endl;
    out << "first read: " << primera << " ms" << Qt::endl;
    out << "average of the other reads: " << resto << " ms" << Qt::endl;
    return 0;
}
