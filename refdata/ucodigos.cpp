/*
 * Counts the records that name a place and refuses a code change for a place that is used. Usos
 * builds SQL conditions from a TFiltro for the properties (fminm) and the demands (FMAVS), and
 * checks the two [Agencia] place pairs of the ini file. It counts only when the country is the one
 * PaisDeLosRegistros gives. The CambiarCodigo functions check first, raise an EDatabaseError built
 * by CambioRechazado on refusal, and then move the dependent province and town rows; the place's
 * own row is left to the caller.
 */
#include "ucodigos.h"

#include <QStringList>
#include <optional>

#include "kqdataset.h"
#include "upath.h"

namespace {

// A place given by the columns of its province and town; a code left out
// matches any place that has a province.
struct TFiltro {
    std::optional<int> Provincia;
    std::optional<int> Pueblo;

    // Appends values in the order of its placeholders and wraps the result in parentheses, so
    // joining with " or " keeps each condition whole. For example, province 39 and town 5 give
    // ("COD_PROV" = ? and "COD_POB" = ?) with the values 39 and 5.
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

    // Used for the text values of the ini file. Without a province, any value that reads as an
    // integer counts; " 39 " trims to 39.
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

// The values must follow the placeholders across all the joined conditions, in order.
int Contar(const QString &tabla, const QStringList &condiciones, const QVariantList &valores, const QString &conexion)
{
    return SelectValue(QStringLiteral("select count(*) from %1 where %2").arg(tabla, condiciones.join(QStringLiteral(" or "))),
                       valores, conexion)
        .toInt();
}

TUsosLugar Usos(const QString &pais, const TFiltro &filtro, const QString &conexion)
{
    TUsosLugar u;
    // Codes are read only in the records' country, so any other country, or an empty one, has no
    // uses.
    if (pais.isEmpty() || pais != PaisDeLosRegistros(conexion))
        return u;
    QVariantList valores;
    // A property counts once, whether its own place or its owner's names it.
    const QStringList inmueble{filtro.Condicion("COD_PROV", "COD_POB", valores),
                               filtro.Condicion("CON_COD_PROV", "CON_COD_POB", valores)};
    // Both property conditions filled the same list, in the order they are joined.
    u.Inmuebles = Contar(QStringLiteral("fminm"), inmueble, valores, conexion);
    // Cleared, so the demands' query gets only its own values.
    valores.clear();
    const QStringList demanda{filtro.Condicion("COD_PROV", "COD_POB", valores)};
    u.Demandas = Contar(QStringLiteral("FMAVS"), demanda, valores, conexion);
    const QString agencia = QStringLiteral("Agencia");
    for (const auto &[provincia, pueblo] : {std::pair{"COD_PROV", "COD_POB"}, std::pair{"EPROV", "EPOB"}})
        if (filtro.Usa(LeerIni(agencia, QLatin1String(provincia)), LeerIni(agencia, QLatin1String(pueblo))))
            ++u.DatosPropios;
    return u;
}

QString Cuantos(int n, const char *uno, const char *varios)
{
    // Exactly 1 takes the singular: 1 gives "1 lugar", 2 gives "2 lugares".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? uno : varios));
}

// The code as the user knows it: the key's last column, or the whole
// key when an earlier column changes too.
QString TextoClave(const QVariantList &clave, const QVariantList &otra)
{
    QStringList partes;
    for (const QVariant &v : clave)
        partes << v.toString();
    QStringList otras;
    for (const QVariant &v : otra)
        otras << v.toString();
    // Every column but the last is compared. {"ES",39} against {"ES",99} gives "39"; against
    // {"FR",39} it gives "ES 39".
    if (partes.mid(0, partes.size() - 1) == otras.mid(0, otras.size() - 1))
        return partes.value(partes.size() - 1);
    return partes.join(u' ');
}

EDatabaseError CambioRechazado(const QString &que, const QString &nombre, const QVariantList &antes,
                               const QVariantList &despues, const QString &motivo)
{
    return EDatabaseError(QStringLiteral("No se puede cambiar el código %1 \"%2\" de %3 a %4: %5.")
                              .arg(que, nombre, TextoClave(antes, despues), TextoClave(despues, antes), motivo));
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
    // No parts give an empty text and one part gives that part alone; three parts give "a, b y c".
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
    return Usos(pais, TFiltro{provincia, std::nullopt}, conexion);
}

TUsosLugar UsosPueblo(const QString &pais, int provincia, int pueblo, const QString &conexion)
{
    return Usos(pais, TFiltro{provincia, pueblo}, conexion);
}

TUsosLugar UsosPais(const QString &pais, const QString &conexion)
{
    return Usos(pais, TFiltro{}, conexion);
}

void CambiarCodigoPais(const QString &nombre, const QVariantList &antes, const QVariantList &despues,
                       const QString &conexion)
{
    const QString viejo = antes.value(0).toString();
    const QString nuevo = despues.value(0).toString();
    // The records' country must stay the same one, under its old code or the new.
    const QString primero = PaisDeLosRegistros(conexion);
    // The first code once the change is made: the other codes plus the new one. If that is the new
    // code, the same country stays first, so viejo stands for it. Example with AR and ES: changing
    // ES to AA gives AA, which becomes ES, unlike AR, so the change is refused when AR's places
    // are used.
    QString primeroDespues =
        SelectValue(QStringLiteral("select min(c) from (select cod as c from FMPAIS where cod <> ? union all select ?)"),
                    {viejo, nuevo}, conexion)
            .toString();
    if (primeroDespues == nuevo)
        primeroDespues = viejo;
    if (primeroDespues != primero) {
        // The places of the country that is first now would be read in another country, so their
        // uses decide.
        const TUsosLugar usos = UsosPais(primero, conexion);
        if (!usos.Vacio())
            throw CambioRechazado(
                QStringLiteral("del país"), nombre, antes, despues,
                primero == viejo
                    ? QStringLiteral("sus lugares los usan %1, que solo se leen en el primer país por código")
                          .arg(usos.Texto())
                    : QStringLiteral("pasaría a ser el primer país por código, en el que se leen los lugares de %1")
                          .arg(usos.Texto()));
    }
    // Rows left by a deleted country would clash with the ones that move.
    if (SelectValue(QStringLiteral("select count(*) from provincias where pais = ?"), {nuevo}, conexion).toInt() > 0
        || SelectValue(QStringLiteral("select count(*) from pueblos where pais = ?"), {nuevo}, conexion).toInt() > 0)
        throw EDatabaseError(
            QStringLiteral("Ya hay provincias o poblaciones con el código de país %1, que quedaron de un país borrado: "
                           "elija otro código.")
                .arg(nuevo));
    // The FMPAIS row itself is left to the caller.
    ExecSQL(QStringLiteral("update provincias set pais = ? where pais = ?"), {nuevo, viejo}, conexion);
    ExecSQL(QStringLiteral("update pueblos set pais = ? where pais = ?"), {nuevo, viejo}, conexion);
}

void CambiarCodigoProvincia(const QString &nombre, const QVariantList &antes, const QVariantList &despues,
                            const QString &conexion)
{
    // Uses are counted under the old key, the one the records hold.
    const TUsosLugar usos = UsosProvincia(antes.value(0).toString(), antes.value(1).toInt(), conexion);
    if (!usos.Vacio())
        throw CambioRechazado(QStringLiteral("de la provincia"), nombre, antes, despues,
                              QStringLiteral("la usan %1").arg(usos.Texto()));
    // Towns left by a deleted province would mix with the ones that move.
    if (SelectValue(QStringLiteral("select count(*) from pueblos where pais = ? and RefProvincia = ?"),
                    {despues.value(0), despues.value(1)}, conexion)
            .toInt()
        > 0)
        throw EDatabaseError(QStringLiteral("Ya hay poblaciones con el código de provincia %1, que quedaron de una "
                                            "provincia borrada: elija otro código.")
                                 .arg(TextoClave(despues, antes)));
    // The towns move with the province; the province's own row is the caller's to post.
    ExecSQL(QStringLiteral("update pueblos set pais = ?, RefProvincia = ? where pais = ? and RefProvincia = ?"),
            {despues.value(0), despues.value(1), antes.value(0), antes.value(1)}, conexion);
}

void CambiarCodigoPueblo(const QString &nombre, const QVariantList &antes, const QVariantList &despues,
                         const QString &conexion)
{
    // Only checked: a town has no rows that depend on it here, and its own row is the caller's.
    const TUsosLugar usos =
        UsosPueblo(antes.value(0).toString(), antes.value(1).toInt(), antes.value(2).toInt(), conexion);
    if (!usos.Vacio())
        throw CambioRechazado(QStringLiteral("de la población"), nombre, antes, despues,
                              QStringLiteral("la usan %1").arg(usos.Texto()));
}
