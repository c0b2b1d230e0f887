// Process start to painted main window, and resident memory once painted:
// a bare Qt main window against the real start-up of vz on a portfolio of n
// properties (argument, a comma-separated list, default 50,000) and on an
// empty one, both with Spain's shipped places. Each run is a
// child process (this program with a child-mode argument) timed from
// QProcess::start to the line it prints after its main window has painted.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "relleno_cartera.h"
#include "testutil.h"
#include "vz.h"

namespace {

const char *const kPintado = "PINTADO";

qint64 MemoriaResidenteKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Announces the first paint of a main window once that paint is done, then
// the resident memory, and ends the child.
class Vigia : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!FVisto && e->type() == QEvent::Paint && o->isWidgetType()
            && qobject_cast<QMainWindow *>(static_cast<QWidget *>(o)->window())) {
            FVisto = true;
            // Queued: it runs after the whole window has been painted and flushed.
            QTimer::singleShot(0, [] {
                std::printf("%s\n", kPintado);
                std::printf("VmRSS %lld\n", MemoriaResidenteKb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool FVisto = false;
};

// The bare window; with a text, the same window showing one line, which is
// what any window with text pays first (fontconfig, the font list, one font).
int HijoVacio(int argc, char **argv, bool texto)
{
    QApplication app(argc, argv);
    Vigia vigia;
    app.installEventFilter(&vigia);
    QMainWindow w;
    w.setCentralWidget(texto ? new QLabel(QStringLiteral("Casmira. Gestión de inmuebles")) : new QWidget);
    w.resize(700, 525);
    w.show();
    return app.exec();
}

int HijoVz(int argc, char **argv, const QString &carpeta)
{
    EstablecerDirectorioPrograma(carpeta);
    auto dialogos = std::make_shared<ScriptedDialogs>();
    DialogService::setInstance(dialogos);
    QApplication app(argc, argv);
    Vigia vigia;
    app.installEventFilter(&vigia);
    SesionVz sesion;
    if (ArrancarVz(sesion) != ResultadoArranque::Principal) {
        std::fprintf(stderr, "vz did not reach its main window: %s\n", qPrintable(dialogos->texts().join(u'|')));
        return 1;
    }
    const int rc = app.exec();
    if (!dialogos->shown.isEmpty())
        std::fprintf(stderr, "messages during start-up: %s\n", qPrintable(dialogos->texts().join(u'|')));
    return rc;
}

struct Medida {
    double ms = 0;
    qint64 kb = 0;
};

bool Medir(const QStringList &args, Medida *m)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray salida;
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), args);
    while (!salida.contains(kPintado)) {
        if (!p.waitForReadyRead(120000))
            return false;
        salida += p.readAllStandardOutput();
    }
    m->ms = double(t.nsecsElapsed()) / 1e6;
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return false;
    salida += p.readAllStandardOutput();
    const int i = salida.indexOf("VmRSS ");
    m->kb = i < 0 ? -1 : salida.mid(i + 6).split('\n').value(0).trimmed().toLongLong();
    return true;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A program folder for vz with the automatic backup and every start-up
// message switched off, Spain's shipped places, the agency in Santander and
// n properties.
std::unique_ptr<testutil::ProgramFolder> Carpeta(int n)
{
    auto pf = std::make_unique<testutil::ProgramFolder>();
    for (const char *clave : {"AutoBackup", "PantallaInicial", "InicioTips", "AutoCheckWeb"})
        pf->set(QStringLiteral("Preferencias"), QLatin1String(clave), QStringLiteral("N"));
    pf->set(QStringLiteral("Agencia"), QStringLiteral("COD_PROV"), QString::number(bench::kProvinciaAgencia));
    pf->set(QStringLiteral("Agencia"), QStringLiteral("COD_POB"), QString::number(bench::kPuebloAgencia));
    const QString conexion = QStringLiteral("bench-relleno");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(pf->database());
        if (!db.open() || !bench::CargarLugares(db) || (n > 0 && !bench::RellenarCartera(db, n)))
            pf->ok = false;
    }
    QSqlDatabase::removeDatabase(conexion);
    return pf;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--hijo-vacio")
        return HijoVacio(argc, argv, false);
    if (argc > 1 && QByteArray(argv[1]) == "--hijo-texto")
        return HijoVacio(argc, argv, true);
    if (argc > 2 && QByteArray(argv[1]) == "--hijo-vz")
        return HijoVz(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--conservar") {
        // Lays out one folder and keeps it, to profile a child on it.
        auto pf = Carpeta(QByteArray(argv[2]).toInt());
        pf->dir.setAutoRemove(false);
        std::printf("%s\n", qPrintable(pf->path()));
        return pf->ok ? 0 : 1;
    }
    // Sizes as a comma-separated list; each is measured against its own
    // bare windows and empty portfolio, rounds alternating the cases.
    QList<int> tamanos;
    for (const QByteArray &t : QByteArray(argc > 1 ? argv[1] : "50000").split(','))
        tamanos << t.toInt();
    const int vueltas = argc > 2 ? QByteArray(argv[2]).toInt() : 7;
    auto vacia = Carpeta(0);
    if (!vacia->ok) {
        std::fprintf(stderr, "could not lay out the empty program folder\n");
        return 1;
    }
    std::printf("runs: %d (median); the first start on each folder builds its index and is not counted\n", vueltas);
    for (const int n : tamanos) {
        auto llena = Carpeta(n);
        if (!llena->ok) {
            std::fprintf(stderr, "could not lay out the program folder of %d properties\n", n);
            return 1;
        }
        struct Caso {
            const char *nombre;
            QStringList args;
            std::vector<double> ms, kb;
        };
        Caso casos[] = {
            {"bare Qt main window", {QStringLiteral("--hijo-vacio")}, {}, {}},
            {"same with one label", {QStringLiteral("--hijo-texto")}, {}, {}},
            {"vz, n properties", {QStringLiteral("--hijo-vz"), llena->path()}, {}, {}},
            {"vz, empty portfolio", {QStringLiteral("--hijo-vz"), vacia->path()}, {}, {}},
        };
        // The first round only warms the caches; the rounds alternate the cases.
        for (int v = 0; v <= vueltas; ++v)
            for (Caso &c : casos) {
                Medida m;
                if (!Medir(c.args, &m)) {
                    std::fprintf(stderr, "%s: the child failed\n", c.nombre);
                    return 1;
                }
                if (v > 0) {
                    c.ms.push_back(m.ms);
                    c.kb.push_back(double(m.kb));
                }
            }
        const double bare = Mediana(casos[0].ms), texto = Mediana(casos[1].ms), vz = Mediana(casos[2].ms),
                     vacio = Mediana(casos[3].ms);
        const double kbVz = Mediana(casos[2].kb), kbVacio = Mediana(casos[3].kb);
        std::printf("properties: %d\n", n);
        for (const Caso &c : casos)
            std::printf("  %-22s start to painted %8.1f ms   VmRSS %8.1f MB\n", c.nombre, Mediana(c.ms),
                        Mediana(c.kb) / 1024.0);
        std::printf("  start-up: vz / empty portfolio = %5.2f  goal <= 1.15\n", vz / vacio);
        std::printf("  start-up: vz / bare window     = %5.2f  goal <= 2.2\n", vz / bare);
        std::printf("  (for reference: vz / the window with one label = %5.2f; the label alone costs %.1f ms)\n",
                    vz / texto, texto - bare);
        std::printf("  memory:   vz / empty portfolio = %5.2f  goal <= 3\n", kbVz / kbVacio);
        std::fflush(stdout);
    }
    return 0;
}
