// Migrasta's upgrade on a 3.0 database of 100,000 towns (200 provinces of
// 500) and 50,000 properties (arguments: towns per province, properties):
// (a) the floor, on a copy of the same file: one transaction of the bare
// statements, the provinces and towns copied by INSERT ... SELECT into
// their 3.1 tables, the old ones dropped, and the ALTERs of the new
// columns; (b) the whole upgrade as Migrasta runs it: connection, progress
// window, the checks of what is already done, the chunked copies; (c) of
// which the connection alone, which on a 3.0 file also builds the
// portfolio's place index and the suite's own small table.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dmgen.h"
#include "testutil.h"
#include "umigra.h"
#include "upgrade/base30.h"

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

constexpr int kVueltas = 5;

// The best of several runs: on a shared machine the others only add noise.
double Mejor(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

bool Suelo(const QString &fichero, double *tiempo)
{
    const QStringList sentencias{
        "CREATE TABLE FMPAIS (\"cod\" VARCHAR(5) PRIMARY KEY, \"pais\" VARCHAR(50))",
        "insert into FMPAIS (cod, pais) values ('ES', 'España')",
        "alter table provincias rename to provincias_30",
        "CREATE TABLE provincias (\"pais\" VARCHAR(5) NOT NULL, \"idProvincia\" INTEGER NOT NULL, "
        "\"provincia\" VARCHAR(50), PRIMARY KEY (\"pais\", \"idProvincia\"))",
        "insert into provincias select 'ES', idProvincia, Provincia from provincias_30",
        "alter table pueblos rename to pueblos_30",
        "CREATE TABLE pueblos (\"pais\" VARCHAR(5) NOT NULL, \"RefProvincia\" INTEGER NOT NULL, "
        "\"idpueblo\" INTEGER NOT NULL, \"pueblo\" VARCHAR(50), PRIMARY KEY (\"pais\", \"RefProvincia\", \"idpueblo\"))",
        "insert into pueblos select 'ES', refProvincia, idpueblo, Pueblo from pueblos_30",
        "drop table provincias_30",
        "drop table pueblos_30",
        "alter table FMTIPS add \"title\" VARCHAR(50)",
        "update FMTIPS set title = '#1' where title = '' or title is null",
        "alter table fminm add \"PUB_CAB\" VARCHAR(80)",
        "alter table fminm add \"PUB_PIE\" VARCHAR(80)",
        "alter table fminm add \"PUB_BODY\" TEXT",
        "alter table fminm add \"PUB_TR_CAB\" VARCHAR(80)",
        "alter table fminm add \"PUB_TR_PIE\" VARCHAR(80)",
        "alter table fminm add \"PUB_TR_BODY\" TEXT",
        "alter table fminm add \"PUB_MAX_PAL\" INTEGER",
        "alter table fminm add \"PUB_INC\" INTEGER",
        "alter table fminm add \"PUB_IPRECIO\" INTEGER",
        "alter table fminm add \"PUB_ISUP\" INTEGER",
        "alter table fminm add \"PUB_IESCAP\" INTEGER",
        "commit"};
    const QString conexion = QStringLiteral("suelo");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(fichero);
        ok = db.open();
        QElapsedTimer t;
        t.start();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("begin immediate"));
        for (const QString &s : sentencias) {
            if (ok && !q.exec(s)) {
                std::fprintf(stderr, "floor: %s: %s\n", qPrintable(s), qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        *tiempo = ms(t);
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    return ok;
}

bool Copiar(const QString &origen, const QString &destino)
{
    QFile::remove(destino);
    return QFile::copy(origen, destino);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int porProvincia = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const int inmuebles = argc > 2 ? QByteArray(argv[2]).toInt() : 50000;
    constexpr int kProvincias = 200;

    QTemporaryDir plantillas;
    const QString modelo = plantillas.filePath(QStringLiteral("beta30.sqlite"));
    {
        base30::Base b(modelo);
        if (!b.crear() || !b.anadirLugares(kProvincias, porProvincia) || !b.anadirInmuebles(inmuebles)
            || !b.anadirConsejos())
            return 1;
    }

    testutil::ProgramFolder pf(false);
    QDir(pf.path()).mkpath(QStringLiteral("Databases"));
    std::vector<double> suelos, migraciones, conexiones;
    bool ok = true;
    for (int vuelta = 0; vuelta < kVueltas && ok; ++vuelta) {
        double suelo = 0;
        ok = Copiar(modelo, pf.database()) && Suelo(pf.database(), &suelo);
        suelos.push_back(suelo);

        ok = ok && Copiar(modelo, pf.database());
        pf.set(QStringLiteral("Preferencias"), QStringLiteral("Update"), QStringLiteral("30.10"));
        QElapsedTimer t;
        t.start();
        ok = ok && EjecutarMigracion(false) == ResultadoMigracion::Completada;
        migraciones.push_back(ms(t));

        ok = ok && Copiar(modelo, pf.database());
        t.start();
        {
            Tdmgeneral dm;
            ok = ok && !dm.FalloConexion();
        }
        conexiones.push_back(ms(t));
    }
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(pf.dialogs->texts().join(QStringLiteral(" / "))));
        return 1;
    }

    std::printf("towns: %d, properties: %d (best of %d runs, each on a fresh copy of the 3.0 file)\n",
                kProvincias * porProvincia, inmuebles, kVueltas);
    std::printf("(a) floor, INSERT ... SELECT + ALTERs:   %9.1f ms\n", Mejor(suelos));
    std::printf("(b) Migrasta's upgrade:                  %9.1f ms  (b)/(a) = %5.2f  goal <= 2\n", Mejor(migraciones),
                Mejor(migraciones) / Mejor(suelos));
    std::printf("(c) of which the connection:             %9.1f ms\n", Mejor(conexiones));
    return 0;
}
