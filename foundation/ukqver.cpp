/*
 * Gives version text for the suite's programs. One build-time constant, APP_VERSION, stands for
 * every executable beside the running program or in the program folder. SepararVersion splits such
 * a text at its dots.
 */
#include "ukqver.h"
#include "upath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef APP_VERSION
// Builds that define no APP_VERSION report 0.0.0.0.
#define APP_VERSION "0.0.0.0"
#endif

QString VersionFichero(const QString &fichero)
{
    const QFileInfo fi(fichero);
    // Every program of the suite is built with one version.
    if (fi.isFile() && fi.isExecutable()
        && (fi.absolutePath() == QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
            || fi.absolutePath() == QDir(DirectorioPrograma()).absolutePath()))
        return QStringLiteral(APP_VERSION);
    return {};
}

QString VersionAplicacion()
{
    return QStringLiteral(APP_VERSION);
}

void SepararVersion(const QString &version, QString &a, QString &b, QString &c, QString &d)
{
    QList<int> dots;
    for (int i = 0; i < version.size() && dots.size() < 4; ++i)
        if (version[i] == u'.')
            dots << i;
    // Part k runs from after dot k-1 up to dot k, or to the end. For "1.2.3", part 3 is "3" and
    // part 4 is empty because there are only two dots. Text after a fourth dot is dropped.
    auto part = [&](int k) -> QString {   // k = 1..4
        int start = 0;
        if (k > 1) {
            if (dots.size() < k - 1)
                return {};
            start = dots[k - 2] + 1;
        }
        const int end = dots.size() >= k ? dots[k - 1] : int(version.size());
        return version.mid(start, end - start);
    };
    a = part(1);
    b = part(2);
    c = part(3);
    d = part(4);
}
