// Process start to painted main window of vz with the once-a-day version
// check: without the check, with a download page that answers at once,
// and with one that accepts the connection and never answers. The pages
// are served by this program on 127.0.0.1; each start is a child process
// of bench_arranque (its "--hijo-vz" mode), which must be built beside
// this one. Arguments: the number of timed runs (default 7).
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/servidorweb.h"
#include "testutil.h"
#include "uvernet.h"
#include "vz.h"

namespace {

const QByteArray kPintado = "PINTADO";

// Runs one child to its painted window while this program keeps serving
// the pages; the time in ms, or a negative value when the child failed.
double Medir(const QString &hijo, const QString &carpeta)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray salida;
    double ms = -1;
    QEventLoop bucle;
    QElapsedTimer t;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &bucle, [&] {
        salida += p.readAllStandardOutput();
        if (ms < 0 && salida.contains(kPintado))
            ms = double(t.nsecsElapsed()) / 1e6;
    });
    QObject::connect(&p, &QProcess::finished, &bucle, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &bucle, &QEventLoop::quit);
    QTimer::singleShot(120000, &bucle, &QEventLoop::quit);
    t.start();
    p.start(hijo, {QStringLiteral("--hijo-vz"), carpeta});
    bucle.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitCode() == 0 ? ms : -1;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// An empty portfolio, so that the check weighs as much as it can against
// the rest of the start-up; every start-up message is switched off.
std::unique_ptr<testutil::ProgramFolder> Carpeta(bool comprobar, const QString &sitio)
{
    auto pf = std::make_unique<testutil::ProgramFolder>();
    for (const char *clave : {"AutoBackup", "PantallaInicial", "InicioTips"})
        pf->set(QStringLiteral("Preferencias"), QLatin1String(clave), QStringLiteral("N"));
    pf->set(QStringLiteral("Preferencias"), QStringLiteral("AutoCheckWeb"), comprobar ? QStringLiteral("S") : QStringLiteral("N"));
    pf->set(QStringLiteral("Web"), QStringLiteral("Sitio"), sitio);
    return pf;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int vueltas = argc > 1 ? QByteArray(argv[1]).toInt() : 7;
    const QString hijo = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_arranque");
    if (!QFileInfo(hijo).isExecutable()) {
        std::fprintf(stderr, "build bench_arranque first: %s\n", qPrintable(hijo));
        return 1;
    }

    testutil::ServidorWeb pronto("HTTP/1.1 200 OK\r\n\r\n<html><meta name=\"VERSION\" content=\"3.6.710.1\"></html>");
    testutil::ServidorWeb mudo;
    mudo.modo = testutil::ServidorWeb::Callar;

    struct Caso {
        const char *nombre;
        std::unique_ptr<testutil::ProgramFolder> carpeta;
        std::vector<double> ms;
    };
    Caso casos[] = {
        {"no check", Carpeta(false, pronto.host()), {}},
        {"check, page at once", Carpeta(true, pronto.host()), {}},
        {"check, silent page", Carpeta(true, mudo.host()), {}},
    };
    const QString ayer = FechaCorta(QDate::currentDate().addDays(-1));
    // The first round only warms the caches; the rounds alternate the cases.
    for (int v = 0; v <= vueltas; ++v)
        for (Caso &c : casos) {
            // Each start records the day: set it back so that every start checks.
            c.carpeta->set(QStringLiteral("Preferencias"), QStringLiteral("LastCheckWeb"), ayer);
            const double ms = Medir(hijo, c.carpeta->path());
            if (ms < 0) {
                std::fprintf(stderr, "%s: the child failed\n", c.nombre);
                return 1;
            }
            if (v > 0)
                c.ms.push_back(ms);
        }
    const double sin = Mediana(casos[0].ms), pronta = Mediana(casos[1].ms), muda = Mediana(casos[2].ms);
    std::printf("runs: %d (median), requests served: %d at once, %d silent\n", vueltas,
                int(pronto.peticiones.size()), int(mudo.peticiones.size()));
    for (const Caso &c : casos)
        std::printf("  %-22s start to painted %8.1f ms\n", c.nombre, Mediana(c.ms));
    std::printf("page at once / no check  = %5.2f     goal <= 1.10\n", pronta / sin);
    std::printf("silent page - no check   = %7.0f ms  goal <= %d ms (the check's deadline)\n", muda - sin,
                PlazoVersionSilenciosa);
    return 0;
}
