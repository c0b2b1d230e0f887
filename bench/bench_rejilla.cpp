// Main window on a portfolio of n properties (argument, default 50,000):
// the floors (QtSql forward-only reads of the grid's 13 columns and of the
// description's columns, cache warm) against opening the window until
// painted, a refresh (plain, sorted by a title, filtered) and a word search
// that matches nothing.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSqlQuery>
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

// Reads every row of the columns forward-only, touching each value.
double Suelo(const QStringList &columnas, int n)
{
    std::vector<double> veces;
    for (int pasada = 0; pasada <= kVueltas; ++pasada) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select %1 from fminm").arg(columnas.join(u',')));
        int filas = 0;
        qint64 nulos = 0;
        while (q.next()) {
            ++filas;
            for (int c = 0; c < columnas.size(); ++c)
                nulos += q.value(c).isNull();
        }
        if (filas != n)
            std::fprintf(stderr, "floor read %d rows of %d\n", filas, n);
        if (pasada > 0)   // the first pass only warms the cache
            veces.push_back(ms(t));
    }
    return Mejor(veces);
}

void Linea(const char *nombre, double v, double suelo, const char *cociente, double meta)
{
    std::printf("%-32s %8.1f ms  %s = %5.2f  goal <= %.0f\n", nombre, v, cociente, v / suelo, meta);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    if (!bench::RellenarCartera(QSqlDatabase::database(QStringLiteral("beta")), n))
        return 1;
    Tdmprovincias prv;

    const QStringList rejilla = {"COD", "FOTO", "COD_PROV", "COD_POB", "FECHA", "TIPO", "DIR", "OP",
                                 "PRECIOVENTA", "PRECIOALQUILER", "SUP", "G_NHAB", "G_NBAN"};
    const double suelo = Suelo(rejilla, n);
    const double sueloDescripcion = Suelo(CamposDescripcion(), n);

    std::vector<double> aperturas, refrescos, ordenados, ordenadosDir, filtrados, busquedas;
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
        QElapsedTimer t;
        t.start();
        Tfrmain w;
        w.AbridorInmueble = [](int) {};
        w.show();
        w.grab();
        aperturas.push_back(ms(t));

        // A property half-way down stays current across each refresh.
        w.gridmain->SetFilaActual(n / 2);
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

        t.restart();
        w.aFiltro->setChecked(true);
        w.RefrescarRejilla();
        w.grab();
        filtrados.push_back(ms(t));

        w.aFiltro->setChecked(false);
        w.RefrescarRejilla();
        w.gridmain->SetFilaActual(0);
        t.restart();
        w.SetTextoBusqueda(QStringLiteral("zzqxw nada"));
        w.aBusquedaExecute();
        busquedas.push_back(ms(t));
    }

    std::printf("properties: %d (best of %d runs)\n", n, kVueltas);
    std::printf("(a) floor, 13 grid columns:       %8.1f ms\n", suelo);
    Linea("(b) open window, painted:", Mejor(aperturas), suelo, "(b)/(a)", 2);
    Linea("(c) refresh:", Mejor(refrescos), suelo, "(c)/(a)", 2);
    Linea("(c') refresh sorted by province:", Mejor(ordenados), suelo, "(c')/(a)", 2);
    Linea("(c'') refresh sorted by address:", Mejor(ordenadosDir), suelo, "(c'')/(a)", 2);
    Linea("(d) filtered refresh:", Mejor(filtrados), suelo, "(d)/(a)", 2);
    std::printf("(e) floor, description columns (%lld): %6.1f ms\n", qint64(CamposDescripcion().size()), sueloDescripcion);
    Linea("(f) word search, no match:", Mejor(busquedas), sueloDescripcion, "(f)/(e)", 2);
    return 0;
}
