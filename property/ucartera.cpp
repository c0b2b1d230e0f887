/*
 * Builds the clauses of the statement that reads properties from "fminm" for the main grid, one
 * line per clause, with every filter value bound to a "?" and pushed to `valores` in the same
 * order. SentenciaCartera makes the filtered, optionally sorted select. SentenciaTramoCartera
 * reuses it without the sort to read a page of rows in code order after a given code. Only a
 * column found in the filter's CamposOrden is ever written into the text.
 */
#include "ucartera.h"

const QStringList TablaPrecios = {
    QStringLiteral("1000"),   QStringLiteral("5000"),   QStringLiteral("10000"),  QStringLiteral("15000"),
    QStringLiteral("20000"),  QStringLiteral("25000"),  QStringLiteral("30000"),  QStringLiteral("40000"),
    QStringLiteral("60000"),  QStringLiteral("80000"),  QStringLiteral("100000"), QStringLiteral("150000"),
    QStringLiteral("200000"), QStringLiteral("300000"), QStringLiteral("400000"), QStringLiteral("500000"),
    QStringLiteral("1000000")};

const QStringList CamposRejilla = {
    QStringLiteral("COD"),         QStringLiteral("FOTO"),           QStringLiteral("COD_PROV"),
    QStringLiteral("COD_POB"),     QStringLiteral("FECHA"),          QStringLiteral("TIPO"),
    QStringLiteral("DIR"),         QStringLiteral("OP"),             QStringLiteral("PRECIOVENTA"),
    QStringLiteral("PRECIOALQUILER"), QStringLiteral("SUP"),         QStringLiteral("G_NHAB"),
    QStringLiteral("G_NBAN")};

namespace {
// Key of a picker as a bound value: a number when it reads as one, so it
// matches the INTEGER column.
QVariant valorClave(const QString &s)
{
    bool ok = false;
    // "12" binds as the number 12, while "12a" fails the conversion and binds as text.
    const qlonglong n = s.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(s);
}
} // namespace

QStringList SentenciaCartera(const TFiltroCartera &filtro, const QStringList &columnas, QVariantList *valores)
{
    QStringList l{QStringLiteral("select %1 from fminm").arg(columnas.join(u','))};
    // Emptied first, so that `valores` holds exactly the "?" of this statement.
    valores->clear();
    if (filtro.Activo) {
        // No province chosen shows nothing: no property has province 0.
        if (filtro.Provincia.isEmpty()) {
            l << QStringLiteral("where cod_prov=0");
        } else {
            l << QStringLiteral("where cod_prov=?");
            *valores << valorClave(filtro.Provincia);
        }
        if (!filtro.Pueblo.isEmpty()) {
            l << QStringLiteral("and cod_pob=?");
            *valores << valorClave(filtro.Pueblo);
        }
        if (filtro.Tipo >= 0) {
            l << QStringLiteral("and tipo=?");
            *valores << filtro.Tipo;
        }
        if (filtro.Operacion >= 0) {
            l << QStringLiteral("and op=?");
            *valores << filtro.Operacion;
        }
        // The index picks a limit: 3 gives "15000", so the clause is precioventa<=15000.0. An
        // index of 17 or more adds no clause.
        if (filtro.Precio >= 0 && filtro.Precio < TablaPrecios.size()) {
            l << QStringLiteral("and precioventa<=?");
            *valores << TablaPrecios[filtro.Precio].toDouble();
        }
    }
    // The column named comes from the list, never from the value's text.
    QString campo;
    // The comparison ignores case, so "cod" selects the list's "COD".
    for (const QString &c : filtro.CamposOrden)
        if (!filtro.CampoOrden.isEmpty() && c.compare(filtro.CampoOrden, Qt::CaseInsensitive) == 0)
            campo = c;
    if (!campo.isEmpty() && filtro.ModoOrden == moAscendente)
        l << QStringLiteral("order by %1 asc").arg(campo);
    else if (!campo.isEmpty() && filtro.ModoOrden == moDescendente)
        l << QStringLiteral("order by %1 desc").arg(campo);
    return l;
}

QStringList SentenciaTramoCartera(const TFiltroCartera &filtro, const QStringList &columnas, const QVariant &tras,
                                  int filas, QVariantList *valores)
{
    // The sort is dropped so that "order by COD" below is the only ordering, which is what makes
    // "COD>?" a page boundary.
    TFiltroCartera sinOrden = filtro;
    sinOrden.ModoOrden = moNada;
    QStringList l = SentenciaCartera(sinOrden, columnas, valores);
    if (!tras.isNull()) {
        // An active filter always opens a "where", even with no province, so this condition must
        // join it with "and".
        l << (filtro.Activo ? QStringLiteral("and COD>?") : QStringLiteral("where COD>?"));
        *valores << tras;
    }
    l << QStringLiteral("order by COD");
    // Zero or a negative count adds no limit.
    if (filas > 0)
        l << QStringLiteral("limit %1").arg(filas);
    return l;
}
