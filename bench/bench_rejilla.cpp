// Main window on a portfolio of 50,000 properties: reading every row (the
// floor), opening the grid, a word search that matches nothing and a
// filtered refresh.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <vector>

#include "dmgen.h"
#include "dmprv.h"
#include "main.h"
#include "testutil.h"

static double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    testutil::ProgramFolder pf;
    Tdmgeneral dm;
    {
        QSqlQuery q(QSqlDatabase::database("beta"));
        q.exec("begin");
        q.prepare("insert into fminm (COD,FECHA,TIPO,COD_PROV,COD_POB,DIR,C_POSTAL,OP,PRECIOVENTA,PRECIOALQUILER,SUP,"
                  "G_NHAB,G_NBAN,FOTO,I_ASCENSOR,E_GARAJE,DESCRIP,PUB_BODY) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        auto *rnd = QRandomGenerator::global();
        const int towns[3][2] = {{39, 54611}, {39, 1}, {1, 1}};
        for (int i = 1; i <= n; ++i) {
            const auto &t = towns[rnd->bounded(3)];
            q.addBindValue(i);
            q.addBindValue("2024-05-01 10:00:00");
            q.addBindValue(rnd->bounded(20));
            q.addBindValue(t[0]);
            q.addBindValue(t[1]);
            q.addBindValue(QString("Calle %1 nº %2").arg(rnd->bounded(500)).arg(rnd->bounded(90)));
            q.addBindValue("39001");
            q.addBindValue(rnd->bounded(6));
            q.addBindValue(double(rnd->bounded(20000, 900000)));
            q.addBindValue(double(rnd->bounded(300, 3000)));
            q.addBindValue(double(rnd->bounded(30, 400)));
            q.addBindValue(rnd->bounded(1, 7));
            q.addBindValue(rnd->bounded(1, 4));
            q.addBindValue(rnd->bounded(2));
            q.addBindValue(rnd->bounded(2));
            q.addBindValue(rnd->bounded(2));
            q.addBindValue("Piso luminoso, reformado, cerca del centro y de todos los servicios.");
            q.addBindValue("Oportunidad única en zona tranquila.");
            q.exec();
        }
        q.exec("commit");
    }
    Tdmprovincias prv;

    QElapsedTimer t;
    // Reads everything once so the floor and the grid both find the file in the cache.
    for (int pass = 0; pass < 2; ++pass) {
        t.start();
        QSqlQuery q(QSqlDatabase::database("beta"));
        q.setForwardOnly(true);
        q.exec("select * from fminm");
        std::vector<QVariantList> rows;
        const int cols = q.record().count();
        while (q.next()) {
            QVariantList r;
            r.reserve(cols);
            for (int c = 0; c < cols; ++c)
                r << q.value(c);
            rows.push_back(std::move(r));
        }
        if (int(rows.size()) != n)
            return 1;
    }
    const double floor = ms(t);

    t.restart();
    Tfrmain w;
    w.AbridorInmueble = [](int) {};
    w.show();
    w.gridmain->grab();
    const double open = ms(t);

    t.restart();
    w.gridmain->SetFilaActual(0);
    w.SetTextoBusqueda("zzqxw nada");
    w.aBusquedaExecute();
    const double search = ms(t);

    t.restart();
    w.aFiltro->setChecked(true);
    w.RefrescarRejilla();
    w.gridmain->grab();
    const double filtered = ms(t);

    std::printf("properties:              %d\n", n);
    std::printf("(a) read all rows:        %8.1f ms\n", floor);
    std::printf("(b) open main grid:       %8.1f ms  (b)/(a) = %.2f  goal <= 1.5\n", open, open / floor);
    std::printf("(c) search, no match:     %8.1f ms  (c)/(a) = %.2f  goal <= 3\n", search, search / floor);
    std::printf("(d) filtered refresh:     %8.1f ms  (d)/(a) = %.2f  goal <= 1.5\n", filtered, filtered / floor);
    return 0;
}
