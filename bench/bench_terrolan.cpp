// Spain's package (52 provinces, 8,124 towns) installed by Terrolan from a
// local python3 -m http.server, end to end: the wizard made, the catalogue
// and the package downloaded, the package checked, every country replaced
// in one transaction. The floor, in the same run: the bare import of the
// same package by the interchange importer. Both start from empty tables,
// as when vz finds no towns and starts Terrolan.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dmgen.h"
#include "refdata/espana.h"
#include "frterrolan.h"
#include "kqdataset.h"
#include "testutil.h"
#include "uexp_int.h"
#include "uimp_int.h"

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

constexpr int kVueltas = 10;

// The best of several runs: on a shared machine the others only add noise.
double Mejor(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Serves `carpeta` on 127.0.0.1; the port, or 0.
int ArrancarServidor(QProcess &python, const QString &carpeta)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (programa.isEmpty())
        return 0;
    python.setStandardErrorFile(QProcess::nullDevice());
    python.start(programa, {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                            QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                            carpeta, QStringLiteral("0")});
    static const QRegularExpression puerto(QStringLiteral("port (\\d+)"));
    QByteArray salida;
    while (python.waitForReadyRead(20000)) {
        salida += python.readAllStandardOutput();
        const QRegularExpressionMatch m = puerto.match(QString::fromLatin1(salida));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    return 0;
}

void Vaciar()
{
    ExecSQL(QStringLiteral("delete from FMPAIS"));
    ExecSQL(QStringLiteral("delete from provincias"));
    ExecSQL(QStringLiteral("delete from pueblos"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testutil::ProgramFolder pf(true, false);
    Tdmgeneral dm;
    QTemporaryDir servidor;
    const QString plugins = QDir(servidor.path()).filePath(QStringLiteral("plugins"));
    if (!pf.ok || dm.FalloConexion() || !espana::cargar(QStringLiteral("beta")) || !QDir().mkpath(plugins)) {
        std::fprintf(stderr, "cannot prepare the database\n");
        return 1;
    }
    GenerarFicheroMaestro(plugins);
    const QString paquete = QDir(plugins).filePath(QStringLiteral("espa_a.int.zlib"));

    QProcess python;
    const int puerto = ArrancarServidor(python, servidor.path());
    if (puerto == 0) {
        std::fprintf(stderr, "python3 -m http.server did not start\n");
        return 1;
    }
    pf.set(QStringLiteral("Web"), QStringLiteral("Descargas"),
           QStringLiteral("http://127.0.0.1:%1/plugins/").arg(puerto));

    const QString copia = QDir(pf.path()).filePath(QStringLiteral("importar/espa_a.int.zlib"));
    QDir().mkpath(QFileInfo(copia).absolutePath());
    std::vector<double> suelos, instalaciones;
    bool ok = true;
    for (int vuelta = 0; vuelta < kVueltas && ok; ++vuelta) {
        QFile::remove(copia);
        ok = QFile::copy(paquete, copia);
        Vaciar();
        QElapsedTimer t;
        t.start();
        ImportarFichero(copia);
        suelos.push_back(ms(t));
        ok = ok && SelectValue(QStringLiteral("select count(*) from pueblos")).toInt() == 8124;

        pf.dialogs->shown.clear();
        Vaciar();
        t.start();
        {
            TForm1 asistente;
            asistente.show();
            asistente.BitBtn1->click();
        }
        instalaciones.push_back(ms(t));
        ok = ok && pf.dialogs->texts() == QStringList{QStringLiteral("La base de datos se instalo correctamente")}
             && SelectValue(QStringLiteral("select count(*) from pueblos")).toInt() == 8124;
    }
    python.terminate();
    python.waitForFinished(5000);
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(pf.dialogs->texts().join(QStringLiteral(" / "))));
        return 1;
    }

    std::printf("Spain: 52 provinces, 8,124 towns, package %lld bytes (best of %d runs)\n",
                QFileInfo(paquete).size(), kVueltas);
    std::printf("(a) floor, ImportarFichero of the package:   %8.1f ms\n", Mejor(suelos));
    std::printf("(b) Terrolan from a local server, end to end: %8.1f ms  (b)/(a) = %5.2f  goal <= 1.5\n",
                Mejor(instalaciones), Mejor(instalaciones) / Mejor(suelos));
    return 0;
}
