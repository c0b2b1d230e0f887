#pragma once
// Fills "fminm" of a benchmark's program folder with n made-up properties in
// one transaction, in the three towns of the test reference data.
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace bench {

inline bool RellenarCartera(QSqlDatabase db, int n)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("begin")))
        return false;
    q.prepare(QStringLiteral(
        "insert into fminm (COD,FECHA,TIPO,COD_PROV,COD_POB,DIR,C_POSTAL,OP,PRECIOVENTA,PRECIOALQUILER,SUP,"
        "G_NHAB,G_NBAN,FOTO,P_OK,I_ASCENSOR,I_COCINA,E_GARAJE,E_TRASTERO,DESCRIP,PUB_BODY) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    QRandomGenerator rnd(20240501);
    const int towns[3][2] = {{39, 54611}, {39, 1}, {1, 1}};
    for (int i = 1; i <= n; ++i) {
        const auto &t = towns[rnd.bounded(3)];
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("2024-05-01 10:00:00"));
        q.addBindValue(rnd.bounded(20));
        q.addBindValue(t[0]);
        q.addBindValue(t[1]);
        q.addBindValue(QStringLiteral("Calle %1 nº %2").arg(rnd.bounded(500)).arg(rnd.bounded(90)));
        q.addBindValue(QStringLiteral("39001"));
        q.addBindValue(rnd.bounded(6));
        q.addBindValue(double(rnd.bounded(20000, 900000)));
        q.addBindValue(double(rnd.bounded(300, 3000)));
        q.addBindValue(double(rnd.bounded(30, 400)));
        q.addBindValue(rnd.bounded(1, 7));
        q.addBindValue(rnd.bounded(1, 4));
        q.addBindValue(rnd.bounded(2));
        for (int f = 0; f < 5; ++f)
            q.addBindValue(rnd.bounded(2));
        q.addBindValue(QStringLiteral("Piso luminoso, reformado, cerca del centro y de todos los servicios."));
        q.addBindValue(QStringLiteral("Oportunidad única en zona tranquila."));
        if (!q.exec()) {
            qWarning("%s", qPrintable(q.lastError().text()));
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            return false;
        }
    }
    return q.exec(QStringLiteral("commit"));
}

} // namespace bench
