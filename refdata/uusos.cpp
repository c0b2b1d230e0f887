/*
 * Counts the records that name a place through its province and town codes: properties (their own
 * place and their owner's), demands, and the two places of main.ini [Agencia]. TFiltro turns one
 * choice of place into an SQL condition with its bound values, and also tests the ini texts. Usos
 * counts only when the given country is the one PaisDeLosRegistros returns; for any other country
 * it gives all zeros.
 */
#include "uusos.h"

#include <QStringList>
#include <optional>

#include "kqdataset.h"
#include "upath.h"

namespace {

// A place given by the columns of its province and town; a code left out
// matches any place that has a province.
struct TFiltro {
    // With no province, the condition matches any row whose province column is non-empty.
    std::optional<int> Provincia;
    std::optional<int> Pueblo;

    // Appends its values to `valores` in placeholder order. For province 39 and town 75 it gives
    // ("COD_PROV" = ? and "COD_POB" = ?) and appends 39, 75.
    QString Condicion(const char *provincia, const char *pueblo, QVariantList &valores) const
    {
        if (!Provincia)
            return QStringLiteral("coalesce(\"%1\", '') <> ''").arg(QLatin1String(provincia));
        valores << *Provincia;
        QString c = QStringLiteral("\"%1\" = ?").arg(QLatin1String(provincia));
        if (Pueblo) {
            valores << *Pueblo;
            c += QStringLiteral(" and \"%1\" = ?").arg(QLatin1String(pueblo));
        }
        return QLatin1Char('(') + c + QLatin1Char(')');
    }

    // The ini texts are trimmed and parsed, so " 39" counts as 39. Without a province, any text
    // that parses as a number matches.
    bool Usa(const QString &provincia, const QString &pueblo) const
    {
        bool ok = false;
        const int p = provincia.trimmed().toInt(&ok);
        if (!Provincia)
            return ok;
        if (!ok || p != *Provincia)
            return false;
        if (!Pueblo)
            return true;
        const int t = pueblo.trimmed().toInt(&ok);
        return ok && t == *Pueblo;
    }
};

// Conditions are joined with "or", and `valores` must follow their placeholders in order.
int Contar(const QString &tabla, const QStringList &condiciones, const QVariantList &valores, const QString &conexion)
{
    return SelectValue(QStringLiteral("select count(*) from %1 where %2").arg(tabla, condiciones.join(QStringLiteral(" or "))),
                       valores, conexion)
        .toInt();
}

TUsosLugar Usos(const QString &pais, const TFiltro &filtro, const QString &conexion)
{
    TUsosLugar u;
    // No query runs for an empty or different country.
    if (pais.isEmpty() || pais != PaisDeLosRegistros(conexion))
        return u;
    QVariantList valores;
    // A property counts once, whether its own place or its owner's names it.
    const QStringList inmueble{filtro.Condicion("COD_PROV", "COD_POB", valores),
                               filtro.Condicion("CON_COD_PROV", "CON_COD_POB", valores)};
    u.Inmuebles = Contar(QStringLiteral("fminm"), inmueble, valores, conexion);
    // Cleared so the demand query does not receive the property query's extra values.
    valores.clear();
    const QStringList demanda{filtro.Condicion("COD_PROV", "COD_POB", valores)};
    u.Demandas = Contar(QStringLiteral("FMAVS"), demanda, valores, conexion);
    const QString agencia = QStringLiteral("Agencia");
    // Each matching pair of keys adds one, so DatosPropios is 0, 1 or 2.
    for (const auto &[provincia, pueblo] : {std::pair{"COD_PROV", "COD_POB"}, std::pair{"EPROV", "EPOB"}})
        if (filtro.Usa(LeerIni(agencia, QLatin1String(provincia)), LeerIni(agencia, QLatin1String(pueblo))))
            ++u.DatosPropios;
    return u;
}

QString Cuantos(int n, const char *uno, const char *varios)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? uno : varios));
}

} // namespace

QString TUsosLugar::Texto() const
{
    QStringList partes;
    if (Inmuebles > 0)
        partes << Cuantos(Inmuebles, "inmueble", "inmuebles");
    if (Demandas > 0)
        partes << Cuantos(Demandas, "demanda", "demandas");
    if (DatosPropios > 0)
        partes << QStringLiteral("\"Datos propios\" (%1)").arg(Cuantos(DatosPropios, "lugar", "lugares"));
    // No parts gives "" and one part stands alone. Three parts give "a, b y c".
    if (partes.size() < 2)
        return partes.join(QString());
    const QString ultima = partes.takeLast();
    return partes.join(QStringLiteral(", ")) + QStringLiteral(" y ") + ultima;
}

QString PaisDeLosRegistros(const QString &conexion)
{
    // As vz's reference module reads it: the first country in key order.
    return SelectValue(QStringLiteral("select cod from FMPAIS order by cod limit 1"), {}, conexion).toString();
}

TUsosLugar UsosProvincia(const QString &pais, int provincia, const QString &conexion)
{
    // Leaving the town out matches every town of the province.
    return Usos(pais, TFiltro{provincia, std::nullopt}, conexion);
}

TUsosLugar UsosPueblo(const QString &pais, int provincia, int pueblo, const QString &conexion)
{
    return Usos(pais, TFiltro{provincia, pueblo}, conexion);
}

TUsosLugar UsosPais(const QString &pais, const QString &conexion)
{
    // An empty filter matches any record whose province column is filled.
    return Usos(pais, TFiltro{}, conexion);
}
