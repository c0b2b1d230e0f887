#pragma once
// Spain's reference data as the suite ships them (data/es-*.csv, UTF-8),
// put into a database and written as an interchange text by the tests
// themselves, to hold against what the programs write.
#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>

namespace espana {

struct Fila {
    int provincia = 0;
    int numero = 0;   // town number; 0 in the provinces' list
    QString nombre;
};

// The rows of one CSV ("provincias" or "municipios"), sorted by number.
inline QList<Fila> leerCsv(const QString &cual)
{
    QFile f(QStringLiteral(SCHEMA_DIR "/es-%1.csv").arg(cual));
    QList<Fila> filas;
    if (!f.open(QIODevice::ReadOnly))
        return filas;
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QStringList c = lineas.at(i).trimmed().split(u';');
        if (c.size() == 2)
            filas.append({c.at(0).toInt(), 0, c.at(1)});
        else if (c.size() == 3)
            filas.append({c.at(0).toInt(), c.at(1).toInt(), c.at(2)});
    }
    std::sort(filas.begin(), filas.end(), [](const Fila &a, const Fila &b) {
        return a.provincia != b.provincia ? a.provincia < b.provincia : a.numero < b.numero;
    });
    return filas;
}

// Replaces the country "ES" of the database `conexion` with the shipped data.
inline bool cargar(const QString &conexion)
{
    QSqlDatabase db = QSqlDatabase::database(conexion);
    QSqlQuery q(db);
    bool ok = db.transaction() && q.exec(QStringLiteral("delete from FMPAIS where cod='ES'"))
              && q.exec(QStringLiteral("delete from provincias where pais='ES'"))
              && q.exec(QStringLiteral("delete from pueblos where pais='ES'"))
              && q.exec(QStringLiteral("insert into FMPAIS values ('ES','España')"));
    ok = ok && q.prepare(QStringLiteral("insert into provincias values ('ES',?,?)"));
    for (const Fila &p : leerCsv(QStringLiteral("provincias"))) {
        q.addBindValue(p.provincia);
        q.addBindValue(p.nombre);
        ok = ok && q.exec();
    }
    ok = ok && q.prepare(QStringLiteral("insert into pueblos values ('ES',?,?,?)"));
    for (const Fila &p : leerCsv(QStringLiteral("municipios"))) {
        q.addBindValue(p.provincia);
        q.addBindValue(p.numero);
        q.addBindValue(p.nombre);
        ok = ok && q.exec();
    }
    if (!ok)
        qWarning() << q.lastError().text();
    return ok && db.commit();
}

// The ".int" text of Spain: country line, then each province followed by
// its towns, CR LF, every name in one byte a character (Latin-1 and
// Windows-1252 agree on all the letters Spanish names use).
inline QByteArray textoInt()
{
    QString t = QStringLiteral("0000#ES#España\r\n");
    const QList<Fila> pueblos = leerCsv(QStringLiteral("municipios"));
    for (const Fila &p : leerCsv(QStringLiteral("provincias"))) {
        t += QStringLiteral("0001#%1#%2\r\n").arg(p.provincia).arg(p.nombre);
        for (const Fila &m : pueblos)
            if (m.provincia == p.provincia)
                t += QStringLiteral("0002#%1#%2\r\n").arg(m.numero).arg(m.nombre);
    }
    for (const QChar c : t)
        if (c.unicode() > 0xFF)
            return QByteArray();
    return t.toLatin1();
}

// Every row of the three reference tables, in key order, one text a row.
inline QStringList tablas(const QString &conexion = QStringLiteral("beta"))
{
    QStringList r;
    QSqlQuery q(QSqlDatabase::database(conexion));
    for (const char *sql : {"select cod, pais from FMPAIS order by cod",
                            "select pais, idProvincia, provincia from provincias order by pais, idProvincia",
                            "select pais, RefProvincia, idpueblo, pueblo from pueblos order by 1, 2, 3"}) {
        q.exec(QLatin1String(sql));
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i)
                c << q.value(i).toString();
            r << c.join(u'|');
        }
    }
    return r;
}

} // namespace espana
