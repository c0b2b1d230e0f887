// Main window on portfolios of n properties (argument, a comma-separated
// list, default 50,000) with every column filled and Spain's shipped places:
// the floors (QtSql forward-only reads of a statement's rows, cache warm)
// against opening the window until painted, a refresh (plain, sorted by a
// title, filtered) and a word search that matches nothing. The filtered
// refresh is the agency's town with the filter's start-up values; its floor
// is the same statement's rows.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dmgen.h"
#include "dmprv.h"
#include "main.h"
#include "relleno_cartera.h"
#include "testutil.h"
#include "utinm.h"

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

constexpr int kVueltas = 5;

// The best of several runs: on a shared machine the others only add noise.
double Mejor(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Reads every row of the statement forward-only, touching each value.
double Suelo(const QString &sql, const QVariantList &valores, int *filas)
{
    std::vector<double> veces;
    for (int pasada = 0; pasada <= kVueltas; ++pasada) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        q.exec();
        int leidas = 0;
        qint64 nulos = 0;
        const int columnas = q.record().count();
        while (q.next()) {
            ++leidas;
            for (int c = 0; c < columnas; ++c)
                nulos += q.value(c).isNull();
        }
        *filas = leidas;
        if (pasada > 0)   // the first pass only warms the cache
            veces.push_back(ms(t));
    }
    return Mejor(veces);
}

void Linea(const char *nombre, double v, double suelo, const char *cociente, double meta)
{
    std::printf("  %-34s %9.2f ms  %s = %6.2f  goal <= %.1f\n", nombre, v, cociente, v / suelo, meta);
}

void Informe(const char *nombre, double v)
{
    std::printf("  %-34s %9.2f ms\n", nombre, v);
}

bool Medir(int n)
{
    testutil::ProgramFolder pf;
    pf.set(QStringLiteral("Agencia"), QStringLiteral("COD_PROV"), QString::number(bench::kProvinciaAgencia));
    pf.set(QStringLiteral("Agencia"), QStringLiteral("COD_POB"), QString::number(bench::kPuebloAgencia));
    Tdmgeneral dm;
    QElapsedTimer relleno;
    relleno.start();
    if (!bench::RellenarCartera(QSqlDatabase::database(QStringLiteral("beta")), n))
        return false;
    const double msRelleno = ms(relleno);
    dm.CompletarEstructura();   // as vz's start does
    Tdmprovincias prv;

    const QStringList rejilla = {"COD", "FOTO", "COD_PROV", "COD_POB", "FECHA", "TIPO", "DIR", "OP",
                                 "PRECIOVENTA", "PRECIOALQUILER", "SUP", "G_NHAB", "G_NBAN"};
    int filas = 0;
    const double suelo = Suelo(QStringLiteral("select %1 from fminm").arg(rejilla.join(u',')), {}, &filas);
    if (filas != n)
        std::fprintf(stderr, "floor read %d rows of %d\n", filas, n);
    const double sueloDescripcion =
        Suelo(QStringLiteral("select %1 from fminm").arg(CamposDescripcion().join(u',')), {}, &filas);

    double sueloFiltro = 0;
    int filasFiltro = 0;
    std::vector<double> aperturas, refrescos, ordenados, ordenadosDir, filtrados, filtradosPintados, busquedas;
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
        QElapsedTimer t;
        t.start();
        Tfrmain w;
        w.AbridorInmueble = [](int) {};
        w.show();
        w.grab();
        aperturas.push_back(ms(t));

        // A property half-way down, shown, stays current across each refresh.
        w.gridmain->SetFilaActual(n / 2);
        w.grab();
        t.restart();
        w.RefrescarRejilla();
        w.grab();
        refrescos.push_back(ms(t));

        w.CampoOrden = QStringLiteral("COD_PROV");
        w.ModoOrden = moDescendente;
        t.restart();
        w.RefrescarRejilla();
        w.grab();
        ordenados.push_back(ms(t));

        // A column no index holds: the engine reads and sorts every row.
        w.CampoOrden = QStringLiteral("DIR");
        w.ModoOrden = moAscendente;
        t.restart();
        w.RefrescarRejilla();
        w.grab();
        ordenadosDir.push_back(ms(t));
        w.ModoOrden = moNada;
        w.RefrescarRejilla();
        w.grab();   // as the window is shown before the user clicks again

        // The filter's start-up values: the agency's town, type, operation, price.
        w.aFiltro->setChecked(true);
        if (vuelta == 0) {
            QVariantList valores;
            const QStringList lineas = w.SentenciaRejilla(&valores);
            sueloFiltro = Suelo(lineas.join(u'\n'), valores, &filasFiltro);
        }
        t.restart();
        w.RefrescarRejilla();
        filtrados.push_back(ms(t));
        w.grab();
        w.aFiltro->setChecked(false);
        w.RefrescarRejilla();
        w.grab();
        w.aFiltro->setChecked(true);
        t.restart();
        w.RefrescarRejilla();
        w.grab();
        filtradosPintados.push_back(ms(t));

        w.aFiltro->setChecked(false);
        w.RefrescarRejilla();
        w.gridmain->SetFilaActual(0);
        t.restart();
        w.SetTextoBusqueda(QStringLiteral("zzqxw nada"));
        w.aBusquedaExecute();
        busquedas.push_back(ms(t));
    }

    std::printf("properties: %d (best of %d runs; filled in %.1f s)\n", n, kVueltas, msRelleno / 1000);
    Informe("(a) floor, 13 grid columns:", suelo);
    Linea("(b) open window, painted:", Mejor(aperturas), suelo, "(b)/(a)", 2);
    Linea("(c) refresh, painted:", Mejor(refrescos), suelo, "(c)/(a)", 2);
    Linea("(c') refresh sorted by province:", Mejor(ordenados), suelo, "(c')/(a)", 2);
    Linea("(c'') refresh sorted by address:", Mejor(ordenadosDir), suelo, "(c'')/(a)", 2);
    std::printf("  (g) floor, the filter's statement (%d rows): %.3f ms\n", filasFiltro, sueloFiltro);
    Linea("(d) filtered refresh:", Mejor(filtrados), sueloFiltro, "(d)/(g)", 1.5);
    Informe("(d') filtered refresh, painted:", Mejor(filtradosPintados));
    Informe("(e) floor, description columns:", sueloDescripcion);
    Linea("(f) word search, no match:", Mejor(busquedas), sueloDescripcion, "(f)/(e)", 2);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const QByteArray &t : QByteArray(argc > 1 ? argv[1] : "50000").split(','))
        if (!Medir(t.toInt()))
            return 1;
    return 0;
}
