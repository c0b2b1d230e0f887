/*
 * Builds SQLite databases in the older layout by rewriting the current schema file's statements
 * and then filling them with fixed or generated rows. sentenciasEsquema splits data/schema.sql
 * into statements, tablaDe names the table each one creates, and esquema30 drops or edits those
 * statements and appends keyless provinces and towns tables. Base owns one named connection per
 * object; crear must run first so the loaders have tables to insert into. Each loader builds its
 * rows in memory and hands them to insertarFilas, which writes them in a single transaction.
 */
#pragma once
// Databases of data version 3.0 for the upgrade's tests and benchmark: the
// 3.1 tables of data/schema.sql less what 3.0 lacked (no FMPAIS, provinces
// and towns keyed without a country, FMTIPS without its title, fminm
// without the eleven PUB_* columns, FMAVS without the columns of who asked),
// filled through a connection of its own.
//
//   base30::Base b(fichero);
//   b.crear() && b.cargarEspana() && b.anadirInmuebles(300) && b.anadirConsejos();
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtDebug>

namespace base30 {

inline const QStringList &columnasPublicidad()
{
    // Built once on first call; the eleven names all carry the "PUB_" prefix that esquema30 strips
    // from fminm line by line.
    static const QStringList c{"PUB_CAB", "PUB_PIE", "PUB_BODY", "PUB_TR_CAB", "PUB_TR_PIE", "PUB_TR_BODY",
                               "PUB_MAX_PAL", "PUB_INC", "PUB_IPRECIO", "PUB_ISUP", "PUB_IESCAP"};
    return c;
}

// The statements of data/schema.sql, comments left out.
inline QStringList sentenciasEsquema()
{
    QFile f(QStringLiteral(SCHEMA_DIR "/schema.sql"));
    // With no schema file the list is empty, so esquema30 yields only its two appended tables and
    // crear creates just those.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lineas;
    // Whole comment lines are dropped before the split on ';', so a ';' inside one cannot cut a
    // statement; text after "--" on a code line is kept.
    for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!l.trimmed().startsWith(QLatin1String("--")))
            lineas << l;
    QStringList out;
    // Empty pieces, such as the one after the final ';', are left out.
    for (const QString &s : lineas.join(u'\n').split(u';'))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

inline QString tablaDe(const QString &sentencia)
{
    // Statements that create no table give an empty capture, which matches none of the names
    // esquema30 tests.
    static const QRegularExpression re(QStringLiteral("^CREATE TABLE (\\w+)"), QRegularExpression::CaseInsensitiveOption);
    return re.match(sentencia).captured(1);
}

// The 3.0 statements made from the 3.1 ones.
inline QStringList esquema30()
{
    QStringList out;
    for (QString s : sentenciasEsquema()) {
        // Lowered so the tests below hold whatever case schema.sql uses for table names.
        const QString tabla = tablaDe(s).toLower();
        // These two are replaced by the versions appended after the loop; FMPAIS simply does not
        // exist in 3.0.
        if (tabla == QLatin1String("fmpais") || tabla == QLatin1String("provincias") || tabla == QLatin1String("pueblos"))
            continue;
        if (tabla == QLatin1String("fminm") || tabla == QLatin1String("fmtips") || tabla == QLatin1String("fmavs")) {
            static const QStringList interesado{"\"NOMBRE\"", "\"TEL_MAIL\"", "\"HORARIO\""};
            QStringList lineas = s.split(u'\n');
            // Removal works per line, so it relies on each column sitting on its own line with its
            // quoted name first.
            lineas.removeIf([&](const QString &l) {
                const QString t = l.trimmed();
                // For fmavs the first word is compared, e.g. "\"NOMBRE\" VARCHAR(50)," gives
                // "\"NOMBRE\"".
                return (tabla == QLatin1String("fminm") && t.startsWith(QLatin1String("\"PUB_")))
                       || (tabla == QLatin1String("fmtips") && t.startsWith(QLatin1String("\"title\"")))
                       || (tabla == QLatin1String("fmavs") && interesado.contains(t.section(u' ', 0, 0)));
            });
            s = lineas.join(u'\n');
            // Dropping the last column leaves its predecessor's comma before ")"; since statements
            // are trimmed, ",\n)" at the end becomes "\n)".
            static const QRegularExpression comaFinal(QStringLiteral(",\\s*\\)$"));
            s.replace(comaFinal, QStringLiteral("\n)"));
        }
        out << s;
    }
    // Key parts are not declared NOT NULL: 3.0 data may hold a town the
    // 3.1 key refuses.
    out << QStringLiteral("CREATE TABLE provincias (\"idProvincia\" INTEGER PRIMARY KEY, \"Provincia\" VARCHAR(50))")
        << QStringLiteral("CREATE TABLE pueblos (\"refProvincia\" INTEGER, \"idpueblo\" INTEGER, \"Pueblo\" VARCHAR(50), "
                          "PRIMARY KEY (\"refProvincia\", \"idpueblo\"))");
    return out;
}

class Base {
public:
    // The object's address makes the connection name unique, so several Base objects can be open
    // at once; a failed open is kept in m_ok for crear.
    explicit Base(const QString &fichero) : m_conexion(QStringLiteral("base30-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexion);
        db.setDatabaseName(fichero);
        m_ok = db.open();
    }
    ~Base()
    {
        // Passing false looks the connection up without reopening it.
        QSqlDatabase::database(m_conexion, false).close();
        QSqlDatabase::removeDatabase(m_conexion);
    }
    Base(const Base &) = delete;
    Base &operator=(const Base &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_conexion, false); }

    // Values bind positionally in list order; a failure is logged with its SQL.
    bool ejecutar(const QString &sql, const QVariantList &valores = {})
    {
        QSqlQuery q(db());
        if (!q.prepare(sql)) {
            qWarning() << q.lastError().text() << sql;
            return false;
        }
        for (const QVariant &v : valores)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << q.lastError().text() << sql;
            return false;
        }
        return true;
    }

    // Stops at the first failing statement, leaving the tables created before it in place.
    bool crear()
    {
        if (!m_ok)
            return false;
        for (const QString &s : esquema30())
            if (!ejecutar(s))
                return false;
        return true;
    }

    // Many rows of one statement in one transaction.
    bool insertarFilas(const QString &sql, const QList<QVariantList> &filas)
    {
        if (!db().transaction())
            return false;
        QSqlQuery q(db());
        bool ok = q.prepare(sql);
        // One prepared statement serves every row; the loop ends at the first failed exec.
        for (int i = 0; ok && i < filas.size(); ++i) {
            for (const QVariant &v : filas.at(i))
                q.addBindValue(v);
            ok = q.exec();
        }
        // Rolling back discards every row of this call; an empty list just commits an empty
        // transaction.
        if (!ok) {
            qWarning() << q.lastError().text() << sql;
            db().rollback();
            return false;
        }
        return db().commit();
    }

    // Spain's 52 provinces and 8,124 towns of data/.
    bool cargarEspana()
    {
        // Towns load only after provinces succeed; each file has its own transaction, so provinces
        // stay if towns fail.
        return cargarCsv(QStringLiteral(SCHEMA_DIR "/es-provincias.csv"),
                         QStringLiteral("insert into provincias (idProvincia, Provincia) values (?, ?)"), 2)
               && cargarCsv(QStringLiteral(SCHEMA_DIR "/es-municipios.csv"),
                            QStringLiteral("insert into pueblos (refProvincia, idpueblo, Pueblo) values (?, ?, ?)"), 3);
    }

    bool anadirLugares(int provincias, int pueblosPorProvincia)
    {
        QList<QVariantList> p, t;
        // For example anadirLugares(2, 3) gives provinces 1 and 2 and six towns keyed (1,1) to
        // (2,3).
        for (int i = 1; i <= provincias; ++i) {
            p << QVariantList{i, QStringLiteral("Provincia %1").arg(i)};
            for (int j = 1; j <= pueblosPorProvincia; ++j)
                t << QVariantList{i, j, QStringLiteral("Pueblo %1-%2").arg(i).arg(j)};
        }
        return insertarFilas(QStringLiteral("insert into provincias (idProvincia, Provincia) values (?, ?)"), p)
               && insertarFilas(QStringLiteral("insert into pueblos (refProvincia, idpueblo, Pueblo) values (?, ?, ?)"), t);
    }

    // Properties with dates, prices, text and empty columns, spread over
    // the first provinces.
    bool anadirInmuebles(int n)
    {
        QList<QVariantList> filas;
        // For i = 13: date "2006-02-15 10:30:00", TIPO 6, COD_PROV 14, COD_POB 14, DIR "Calle 13,
        // 4", price 103000.5, G_NHAB 3 (null when i is a multiple of 3), ESTADO "Ñ".
        for (int i = 1; i <= n; ++i)
            filas << QVariantList{i, QStringLiteral("2006-%1-15 10:30:00").arg(1 + i % 12, 2, 10, QChar(u'0')),
                                  i % 7, 1 + i % 52, 1 + i % 40, QStringLiteral("Calle %1, %2").arg(i).arg(i % 9),
                                  QStringLiteral("Piso luminoso nº %1\r\ncon terraza").arg(i), 90000.5 + i * 1000,
                                  i % 3 == 0 ? QVariant() : QVariant(i % 5), QStringLiteral("Ñ")};
        return insertarFilas(QStringLiteral("insert into fminm (COD, FECHA, TIPO, COD_PROV, COD_POB, DIR, DESCRIP, "
                                            "PRECIOVENTA, G_NHAB, ESTADO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             filas);
    }

    bool anadirConsejos()
    {
        QList<QVariantList> filas;
        // Odd i get a link and ISPRG 1; even i get a null link and ISPRG 0.
        for (int i = 1; i <= 5; ++i)
            filas << QVariantList{QStringLiteral("Consejo %1: use F3 para repetir la búsqueda").arg(i),
                                  i % 2 ? QVariant(QStringLiteral("http://ejemplo.invalid/%1").arg(i)) : QVariant(),
                                  i % 2};
        return insertarFilas(QStringLiteral("insert into FMTIPS (aviso, link, ISPRG) values (?, ?, ?)"), filas);
    }

private:
    bool cargarCsv(const QString &fichero, const QString &sql, int columnas)
    {
        QFile f(fichero);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QList<QVariantList> filas;
        const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Starts at 1 to skip the header; any row with the wrong column count fails the load
        // before anything is inserted.
        for (int i = 1; i < lineas.size(); ++i) {
            // trimmed removes a trailing "\r" from files with CRLF line ends.
            const QStringList c = lineas.at(i).trimmed().split(u';');
            if (c.size() != columnas)
                return false;
            QVariantList fila;
            // All but the last field become integers, with 0 for non-numeric text; the last stays
            // text.
            for (int k = 0; k < columnas - 1; ++k)
                fila << c.at(k).toInt();
            fila << c.last();
            filas << fila;
        }
        return insertarFilas(sql, filas);
    }

    QString m_conexion;
    bool m_ok = false;
};

} // namespace base30
