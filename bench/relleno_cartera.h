/*
 * Fills the "fminm" table with generated property rows for benchmarks. CargarLugares first loads
 * Spain's provinces and towns from CSV files in SCHEMA_DIR when the reference tables lack them.
 * Lugares then reads the towns of the first country, and RellenarCartera inserts rows 1..n inside
 * one transaction. Each value is chosen by column name, then by column type, then by the VARCHAR
 * widths that AnchosTexto parses from schema.sql. A fixed seed makes every run produce the same
 * rows. Any failing statement rolls the transaction back and makes the call return false.
 */
#pragma once
// Fills "fminm" of a benchmark's program folder with n made-up properties in
// one transaction, every column with a plausible value (about 4 KB a row, as
// an agency's records are), over the shipped provinces and towns of Spain.
// Half of the portfolio lies in the agency's province, a third of that in
// its town; the rest is spread over every town of the country.
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <vector>

namespace bench {

// The agency of the benchmarks: Santander, Cantabria (shipped codes).
constexpr int kProvinciaAgencia = 39;
// A town key has meaning only together with its province key, which is why Lugar and the fminm
// columns always carry both.
constexpr int kPuebloAgencia = 75;

// One town, keyed as in pueblos by RefProvincia and idpueblo.
struct Lugar {
    int provincia;
    int pueblo;
};

namespace detalle {

// Gives the lines after the header, trimmed, which also strips a trailing carriage return. A file
// that cannot be opened gives an empty list, and CargarLugares treats that as failure. When UTF-8
// decoding yields replacement characters, the bytes are decoded again as Windows-1252.
inline QStringList LineasCsv(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QString texto = QString::fromUtf8(bytes);
    if (texto.contains(QChar::ReplacementCharacter))
        texto = QStringDecoder("windows-1252").decode(bytes);
    QStringList lineas = texto.split(u'\n', Qt::SkipEmptyParts);
    if (!lineas.isEmpty())
        lineas.removeFirst();   // the header
    for (QString &l : lineas)
        l = l.trimmed();
    return lineas;
}

// Gives the first column of the first row, or -1 when the query fails or returns no row. Because
// of the -1, a failed count makes CargarLugares reload the places.
inline int Contar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Widths of the text columns of "fminm", from the schema the database was made of.
inline QHash<QString, int> AnchosTexto()
{
    QHash<QString, int> anchos;
    // SCHEMA_DIR must be a string-literal macro defined by the build; it is joined to the file
    // name at compile time.
    QFile f(QStringLiteral(SCHEMA_DIR "/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return anchos;
    const QString s = QString::fromUtf8(f.readAll());
    // The table text runs from "CREATE TABLE fminm" to the first ");" after it. Only quoted column
    // names followed by VARCHAR(n) are matched there.
    const qsizetype desde = s.indexOf(QLatin1String("CREATE TABLE fminm"));
    const QString tabla = s.mid(desde, s.indexOf(QLatin1String(");"), desde) - desde);
    static const QRegularExpression re(QStringLiteral("\"(\\w+)\"\\s+VARCHAR\\((\\d+)\\)"));
    for (auto m = re.globalMatch(tabla); m.hasNext();) {
        const auto c = m.next();
        // Keys are upper-cased, and lookups use the names the driver reports, so a width is found
        // only when those names are upper case too. For example, "DIR" VARCHAR(40) gives DIR→40.
        anchos.insert(c.captured(1).toUpper(), c.captured(2).toInt());
    }
    return anchos;
}

// Words to make addresses, names and descriptions from.
inline const QStringList &Palabras()
{
    // Built once, on the first call, by splitting on single spaces. Each word is one entry for
    // Generador::Uno to draw.
    static const QStringList p = QString::fromUtf8(
        "piso luminoso reformado exterior amplio salón comedor cocina equipada independiente dormitorios baño "
        "completo aseo terraza balcón vistas mar montaña centro ciudad zona tranquila bien comunicada cerca "
        "colegios parques comercios transporte público calefacción gas natural individual suelos parquet "
        "ventanas climalit armarios empotrados ascensor portero garaje trastero incluido precio negociable "
        "ocasión única oportunidad inversión reforma integral orientación sur mucha luz altura techos "
        "finca rústica jardín piscina comunitaria urbanización cerrada vigilancia pista tenis chalet adosado "
        "parcela metros construidos útiles planta baja primera segunda ático dúplex estudio local comercial "
        "escaparate esquina nave industrial oficina despacho recepción sala reuniones archivo carpintería "
        "aluminio madera roble cerámica mármol gres encimera granito electrodomésticos nuevos lavadero tendedero")
                                      .split(u' ');
    return p;
}

inline const QStringList &Nombres()
{
    static const QStringList n = QString::fromUtf8(
        "María José Antonio Carmen Manuel Ana Francisco Laura David Isabel Javier Lucía Carlos Marta Pedro "
        "Elena Luis Cristina Miguel Pilar Alberto Rosa Fernando Teresa Jorge Beatriz")
                                     .split(u' ');
    return n;
}

inline const QStringList &Apellidos()
{
    static const QStringList a = QString::fromUtf8(
        "García Fernández González Rodríguez López Martínez Sánchez Pérez Gómez Martín Jiménez Ruiz "
        "Hernández Díaz Moreno Álvarez Muñoz Romero Alonso Gutiérrez Navarro Torres Domínguez Vázquez Ramos "
        "Gil Ramírez Serrano Blanco Suárez Molina Castro Ortega Rubio Sanz Iglesias Cano Prieto")
                                      .split(u' ');
    return a;
}

// Every random draw goes through one seeded QRandomGenerator, so the same seed and the same call
// order give the same values.
class Generador {
public:
    explicit Generador(quint32 semilla) : r(semilla) {}
    QRandomGenerator r;

    // Both ends are included: bounded excludes its upper bound, hence b + 1. For example, Entre(1,
    // 3) gives 1, 2 or 3.
    int Entre(int a, int b) { return int(r.bounded(a, b + 1)); }
    // The list must not be empty; bounded(0) has no valid result.
    template <class T>
    const T &Uno(const QList<T> &l) { return l.at(r.bounded(int(l.size()))); }

    // Words until about `largo` characters, never past `maximo`.
    QString Texto(int largo, int maximo = 1 << 20)
    {
        QString s;
        s.reserve(largo + 16);
        const QStringList &p = Palabras();
        // The loop stops once the text reaches largo, or when the next word would pass maximo. The
        // check counts a one-character separator, but one draw in nine uses ". ", which is two.
        while (s.size() < largo) {
            const QString &w = Uno(p);
            if (s.size() + w.size() + 1 > maximo)
                break;
            if (!s.isEmpty())
                s += (r.bounded(9) == 0) ? QStringLiteral(". ") : QStringLiteral(" ");
            s += w;
        }
        if (!s.isEmpty())
            s[0] = s[0].toUpper();
        // left trims the overshoot from a ". " separator. For example, with maximo 24, a
        // 20-character text plus ". mar" reaches 25, and the result is cut to 24.
        return s.left(maximo);
    }
    QString Digitos(int n, char primero)
    {
        // The first character is fixed, then random digits are added until n characters. For
        // example, Digitos(9, '6') gives '6' followed by 8 digits.
        QString s(1, QLatin1Char(primero));
        while (s.size() < n)
            s += QChar(u'0' + r.bounded(10));
        return s;
    }
    QString Persona(int maximo)
    {
        // A first name and two surnames, cut to the column width passed in.
        return (Uno(Nombres()) + u' ' + Uno(Apellidos()) + u' ' + Uno(Apellidos())).left(maximo);
    }
    QString Fecha()
    {
        // Days go only up to 28, so every month gives a valid date; seconds are always 00.
        return QStringLiteral("%1-%2-%3 %4:%5:00")
            .arg(Entre(2012, 2025))
            .arg(Entre(1, 12), 2, 10, QLatin1Char('0'))
            .arg(Entre(1, 28), 2, 10, QLatin1Char('0'))
            .arg(Entre(8, 20), 2, 10, QLatin1Char('0'))
            .arg(Entre(0, 59), 2, 10, QLatin1Char('0'));
    }
};

} // namespace detalle

// Loads Spain's shipped provinces and towns (data/es-*.csv) into the
// reference tables when they hold fewer towns than that, replacing the
// country's rows. True when the tables hold them afterwards.
inline bool CargarLugares(QSqlDatabase db)
{
    const QStringList provincias = detalle::LineasCsv(QStringLiteral(SCHEMA_DIR "/es-provincias.csv"));
    const QStringList pueblos = detalle::LineasCsv(QStringLiteral(SCHEMA_DIR "/es-municipios.csv"));
    if (provincias.isEmpty() || pueblos.isEmpty())
        return false;
    // Reloading is skipped when Spain already has at least as many towns as the CSV has lines, so
    // repeated benchmark runs reuse the tables.
    if (detalle::Contar(db, QStringLiteral("select count(*) from pueblos where pais='ES'")) >= pueblos.size())
        return true;
    QSqlQuery q(db);
    // The explicit begin makes the deletes and all inserts one transaction, and it keeps thousands
    // of single-row inserts from each committing on its own.
    if (!q.exec(QStringLiteral("begin")))
        return false;
    // Spain's rows are removed first so that a reload does not duplicate keys. The FMPAIS row is
    // then recreated.
    bool ok = q.exec(QStringLiteral("delete from pueblos where pais='ES'"))
              && q.exec(QStringLiteral("delete from provincias where pais='ES'"))
              && q.exec(QStringLiteral("delete from FMPAIS where cod='ES'"))
              && q.exec(QStringLiteral("insert into FMPAIS (cod, pais) values ('ES', 'España')"));
    ok = ok && q.prepare(QStringLiteral("insert into provincias (pais, idProvincia, provincia) values ('ES', ?, ?)"));
    for (int i = 0; ok && i < provincias.size(); ++i) {
        // A province line is "key;name". QStringList::value gives an empty string for a missing
        // field, so a short line binds 0 and an empty name instead of failing.
        const QStringList c = provincias[i].split(u';');
        q.addBindValue(c.value(0).toInt());
        q.addBindValue(c.value(1));
        ok = q.exec();
    }
    ok = ok && q.prepare(QStringLiteral("insert into pueblos (pais, RefProvincia, idpueblo, pueblo) values ('ES', ?, ?, ?)"));
    for (int i = 0; ok && i < pueblos.size(); ++i) {
        // A town line is "province key;town key;name".
        const QStringList c = pueblos[i].split(u';');
        q.addBindValue(c.value(0).toInt());
        q.addBindValue(c.value(1).toInt());
        q.addBindValue(c.value(2));
        ok = q.exec();
    }
    if (!ok) {
        qWarning("%s", qPrintable(q.lastError().text()));
        // A fresh query issues the rollback; q still holds the statement that failed.
        QSqlQuery(db).exec(QStringLiteral("rollback"));
        return false;
    }
    return q.exec(QStringLiteral("commit"));
}

// The towns of the reference tables, the first country's.
inline std::vector<Lugar> Lugares(QSqlDatabase db)
{
    std::vector<Lugar> l;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The first country is the lowest cod in FMPAIS. Ordering by province and town keeps the list
    // order fixed, so the seeded draws pick the same towns each run.
    if (q.exec(QStringLiteral("select RefProvincia, idpueblo from pueblos "
                              "where pais=(select cod from FMPAIS order by cod limit 1) order by RefProvincia, idpueblo")))
        while (q.next())
            l.push_back({q.value(0).toInt(), q.value(1).toInt()});
    return l;
}

// Adds properties with codes 1..n; the shipped places are loaded first when
// the database lacks them.
inline bool RellenarCartera(QSqlDatabase db, int n)
{
    if (!CargarLugares(db))
        return false;
    const std::vector<Lugar> lugares = Lugares(db);
    std::vector<Lugar> provincia;
    for (const Lugar &l : lugares)
        if (l.provincia == kProvinciaAgencia)
            provincia.push_back(l);
    // Without towns, or without any in the agency's province, the draws below would call
    // bounded(0), so the function gives up first.
    if (lugares.empty() || provincia.empty())
        return false;

    // Columns come from the live table, so every column gets a value; unknown ones fall through to
    // the type and width fallbacks.
    const QSqlRecord rec = db.record(QStringLiteral("fminm"));
    const QHash<QString, int> anchos = detalle::AnchosTexto();
    QStringList columnas, marcas;
    for (int i = 0; i < rec.count(); ++i) {
        columnas << rec.fieldName(i);
        marcas << QStringLiteral("?");
    }

    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("begin")))
        return false;
    // One placeholder per column, bound by position c, in the order of columnas.
    if (!q.prepare(QStringLiteral("insert into fminm (%1) values (%2)").arg(columnas.join(u','), marcas.join(u',')))) {
        qWarning("%s", qPrintable(q.lastError().text()));
        QSqlQuery(db).exec(QStringLiteral("rollback"));
        return false;
    }
    // A fixed seed gives the same portfolio on every run.
    detalle::Generador g(20240501);
    // Half of the draws fall in the agency's province, and of those one in three is exactly the
    // agency's town, so a sixth overall. The other half is a uniform town of the whole country.
    auto lugar = [&]() -> Lugar {
        if (g.r.bounded(2) == 0)
            return g.r.bounded(3) == 0 ? Lugar{kProvinciaAgencia, kPuebloAgencia}
                                       : provincia[g.r.bounded(int(provincia.size()))];
        return lugares[g.r.bounded(int(lugares.size()))];
    };
    for (int i = 1; i <= n; ++i) {
        const Lugar sitio = lugar();
        // The postal codes below join the zero-padded province key and three random digits. For
        // example, province 8 and a draw of 42 give "08042".
        const Lugar contacto = lugar();
        // op runs from 0 to 5. Values 1 and 3 are rentals with no sale price, 4 gets both a sale
        // price and a rent, and the rest get only a sale price. For example, op 4 gives a sale
        // price of 30,000..900,000 in steps of 1,000 and a rent of 300..2,500 in steps of 10.
        const int op = g.Entre(0, 5);
        const bool alquiler = op == 1 || op == 3;
        const double venta = alquiler ? 0 : double(g.Entre(30, 900)) * 1000;
        const double renta = alquiler || op == 4 ? double(g.Entre(30, 250)) * 10 : 0;
        // Specific column names are tested first, then the column type, then the VARCHAR widths,
        // and free text comes last. A zero price binds a typed null double. For rentals, the
        // derived minimum and maximum values become 0, because venta is 0.
        for (int c = 0; c < columnas.size(); ++c) {
            const QString &col = columnas[c];
            const int tipo = rec.field(c).metaType().id();
            QVariant v;
            if (col == QLatin1String("COD"))
                v = i;
            else if (col == QLatin1String("FECHA") || col == QLatin1String("F_RENUEVA"))
                v = g.Fecha();
            else if (col == QLatin1String("TIPO"))
                v = g.Entre(0, 19);
            else if (col == QLatin1String("OP"))
                v = op;
            else if (col == QLatin1String("COD_PROV"))
                v = sitio.provincia;
            else if (col == QLatin1String("COD_POB"))
                v = sitio.pueblo;
            else if (col == QLatin1String("CON_COD_PROV"))
                v = contacto.provincia;
            else if (col == QLatin1String("CON_COD_POB"))
                v = contacto.pueblo;
            else if (col == QLatin1String("PRECIOVENTA"))
                v = venta > 0 ? QVariant(venta) : QVariant(QMetaType::fromType<double>());
            else if (col == QLatin1String("PRECIOALQUILER"))
                v = renta > 0 ? QVariant(renta) : QVariant(QMetaType::fromType<double>());
            else if (col == QLatin1String("CON_PRECIO_MINIMO") || col == QLatin1String("REG_VAL_MIN"))
                v = venta * 0.9;
            else if (col == QLatin1String("REG_VAL_MAX") || col == QLatin1String("CON_HONO_PRECIO"))
                v = venta * 1.1;
            else if (col == QLatin1String("SUP"))
                v = double(g.Entre(30, 400));
            else if (col == QLatin1String("G_NHAB"))
                v = g.Entre(1, 6);
            else if (col == QLatin1String("G_NBAN"))
                v = g.Entre(1, 3);
            else if (col == QLatin1String("FOTO"))
                v = g.Entre(0, 1);
            else if (col == QLatin1String("P_NPLANTA"))
                v = g.Entre(0, 12);
            else if (col.startsWith(QLatin1String("ST_")))
                v = g.Entre(0, 5000);
            else if (col == QLatin1String("ZONA") || col == QLatin1String("PUB_MAX_PAL"))
                v = g.Entre(0, 60);
            else if (col == QLatin1String("C_POSTAL") || col == QLatin1String("CON_C_POSTAL"))
                v = QStringLiteral("%1%2").arg(col == QLatin1String("C_POSTAL") ? sitio.provincia : contacto.provincia, 2, 10,
                                               QLatin1Char('0')).arg(g.Entre(0, 999), 3, 10, QLatin1Char('0'));
            else if (col == QLatin1String("CON_TEL"))
                v = g.Digitos(9, '9');
            else if (col == QLatin1String("CON_TEL_MOVIL"))
                v = g.Digitos(9, '6');
            else if (col == QLatin1String("CON_NOMBRE") || col == QLatin1String("INF_PERITO"))
                v = g.Persona(anchos.value(col, 50));
            else if (col == QLatin1String("REG_PROPIETARIOS"))
                v = g.Persona(80) + QStringLiteral(", ") + g.Persona(80);
            else if (col == QLatin1String("DIR") || col == QLatin1String("CON_DIR"))
                v = (QStringLiteral("Calle ") + g.Texto(14, 24) + QStringLiteral(" %1").arg(g.Entre(1, 150)))
                        .left(anchos.value(col, 40));
            else if (col == QLatin1String("ESTADO"))
                v = QString(QLatin1Char("AVRB"[g.r.bounded(4)]));
            else if (col == QLatin1String("COD_VZ"))
                v = QStringLiteral("VZ-%1").arg(i, 7, 10, QLatin1Char('0'));
            else if (col == QLatin1String("DESCRIP"))
                v = g.Texto(g.Entre(700, 1300));
            else if (col == QLatin1String("PUB_BODY") || col == QLatin1String("PUB_TR_BODY"))
                v = g.Texto(g.Entre(350, 700));
            else if (tipo == QMetaType::Double)
                v = double(g.Entre(0, 5000)) / 10;
            else if (tipo == QMetaType::Int || tipo == QMetaType::LongLong)
                v = g.Entre(0, 1);
            else if (anchos.contains(col)) {
                const int ancho = anchos.value(col);
                // The length lies between half the width and the full width, capped at the width.
                // For example, a width of 40 gives 20 to 40 characters.
                v = g.Texto(g.Entre(ancho / 2, ancho), ancho);
            } else
                v = g.Texto(g.Entre(60, 220));   // the other memo columns
            q.bindValue(c, v);
        }
        // One failed insert rolls back the whole batch, leaving fminm as it was before the call.
        if (!q.exec()) {
            qWarning("%s", qPrintable(q.lastError().text()));
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            return false;
        }
    }
    // The result is whether the commit succeeded.
    return q.exec(QStringLiteral("commit"));
}

} // namespace bench
