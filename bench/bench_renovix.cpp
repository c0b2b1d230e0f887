// The tray program at rest: CPU time and resident memory of the real
// Renovix, run from a copy in a throw-away program folder with its timer
// set to one minute against a rate page served here, beside a bare Qt
// window (this program with a child-mode argument) started at the same
// time. Both are read from /proc/<pid>/stat and status over the same
// window of time (argument: seconds, default 60), after a settling pause.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

#include "foundation/servidorweb.h"
#include "kqini.h"

namespace {

int HijoVentana(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Ventana"));
    w.resize(300, 150);
    w.show();
    return app.exec();
}

QByteArray LeerProc(qint64 pid, const char *fichero)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(fichero)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// User plus system time in clock ticks; -1 when the process is gone.
qint64 Ticks(qint64 pid)
{
    const QByteArray stat = LeerProc(pid, "stat");
    const qsizetype fin = stat.lastIndexOf(')');
    if (fin < 0)
        return -1;
    // After the name: state is field 3, utime 14 and stime 15.
    const QList<QByteArray> campos = stat.mid(fin + 2).split(' ');
    if (campos.size() < 13)
        return -1;
    return campos.at(11).toLongLong() + campos.at(12).toLongLong();
}

qint64 MemoriaKb(qint64 pid)
{
    for (const QByteArray &l : LeerProc(pid, "status").split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void Esperar(int ms)
{
    QEventLoop bucle;
    QTimer::singleShot(ms, Qt::PreciseTimer, &bucle, &QEventLoop::quit);
    bucle.exec();
}

struct Hijo {
    const char *nombre = "";
    QProcess proceso;
    qint64 ticks0 = 0, ticks1 = 0, kb = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--hijo-ventana")
        return HijoVentana(argc, argv);

    QCoreApplication app(argc, argv);
    const int segundos = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    const QString programa = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Renovix"));
    if (!QFile::exists(programa)) {
        std::fprintf(stderr, "build Renovix first: %s not found\n", qPrintable(programa));
        return 1;
    }

    testutil::ServidorWeb servidor(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head>"
        "<meta name=\"EURIBOR\" content=\"3.456\"></head><body>Euribor</body></html>");
    // The program folder is the one the executable lies in: a copy of it
    // reads this main.ini.
    QTemporaryDir carpeta, entorno;
    const QString copia = QDir(carpeta.path()).filePath(QStringLiteral("Renovix"));
    const QString ini = QDir(carpeta.path()).filePath(QStringLiteral("main.ini"));
    if (!QFile::copy(programa, copia)) {
        std::fprintf(stderr, "could not copy %s\n", qPrintable(programa));
        return 1;
    }
    KqIniFile(ini).writeString(QStringLiteral("Web"), QStringLiteral("Portal"), servidor.host());
    for (const auto &[clave, valor] : {std::pair{"Interval", "1"}, {"IntervalUnid", "0"}, {"actInterval", "S"},
                                       {"EURIBOR", "3,1"}})
        KqIniFile(ini).writeString(QStringLiteral("Preferencias"), QLatin1String(clave), QLatin1String(valor));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), entorno.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), entorno.path());
    Hijo hijos[2];
    hijos[0].nombre = "Renovix";
    hijos[1].nombre = "bare Qt window";
    for (Hijo &h : hijos) {
        h.proceso.setProcessEnvironment(env);
        h.proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    hijos[0].proceso.start(copia, {});
    hijos[1].proceso.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hijo-ventana")});
    for (Hijo &h : hijos)
        if (!h.proceso.waitForStarted(10000)) {
            std::fprintf(stderr, "%s did not start\n", h.nombre);
            return 1;
        }

    // Start-up is not part of the rest being measured.
    Esperar(2000);
    QElapsedTimer reloj;
    reloj.start();
    for (Hijo &h : hijos)
        h.ticks0 = Ticks(h.proceso.processId());
    Esperar(segundos * 1000);
    const double transcurrido = double(reloj.nsecsElapsed()) / 1e9;
    bool ok = true;
    for (Hijo &h : hijos) {
        h.ticks1 = Ticks(h.proceso.processId());
        h.kb = MemoriaKb(h.proceso.processId());
        ok = ok && h.ticks0 >= 0 && h.ticks1 >= 0 && h.kb > 0;
    }
    const QString euribor = KqIniFile(ini).readString(QStringLiteral("Preferencias"), QStringLiteral("EURIBOR"));
    for (Hijo &h : hijos) {
        h.proceso.terminate();
        if (!h.proceso.waitForFinished(5000))
            h.proceso.kill();
    }
    if (!ok) {
        std::fprintf(stderr, "a child ended before it was measured\n");
        return 1;
    }

    const double tick = double(sysconf(_SC_CLK_TCK));
    std::printf("idle for %.1f s, timer one minute, %lld request(s) served, EURIBOR now \"%s\"\n", transcurrido,
                qint64(servidor.peticiones.size()), qPrintable(euribor));
    double cpu[2];
    for (int i = 0; i < 2; ++i) {
        cpu[i] = 100.0 * double(hijos[i].ticks1 - hijos[i].ticks0) / tick / transcurrido;
        std::printf("  %-15s CPU %6.3f %% of one core   VmRSS %8.1f MB\n", hijos[i].nombre, cpu[i],
                    double(hijos[i].kb) / 1024.0);
    }
    std::printf("cpu:    Renovix                = %6.3f %%  goal < 1 %%\n", cpu[0]);
    std::printf("memory: Renovix / bare window  = %6.2f    goal <= 1.5\n", double(hijos[0].kb) / double(hijos[1].kb));
    return 0;
}
