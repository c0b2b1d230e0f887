/*
 * Reads a listing's rows, with the place names joined in memory, and turns them into a printable
 * report. FilasListado loads the country's provinces and towns into hashes, then reads the table
 * and keeps only the rows whose place it finds. TfrListado owns those rows and an optional order,
 * and each report column is a closure that fetches a value through Valor and formats it. A derived
 * listing builds its columns in its constructor and calls Disenar last; Previsualizar and Imprimir
 * then use that report.
 */
#include "lsinm.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "kqComboBox.h"
#include "kqdataset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include "umsg.h"

std::vector<QVariantList> FilasListado(const QString &tabla, const QStringList &columnas)
{
    // With false the connection is only looked up, not opened here.
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("beta"), false);
    auto ejecutar = [&db](const QString &sql) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw EDatabaseError(q.lastError().text());
        return q;
    };
    // Places are limited to the lowest cod in FMPAIS. With FMPAIS empty, the coalesce gives each
    // row its own pais, so every place whose pais is not null passes.
    const QString pais = QStringLiteral("pais=coalesce((select cod from FMPAIS order by cod limit 1),pais)");
    QHash<qint64, QString> provincias;
    QSqlQuery p = ejecutar(QStringLiteral("select idprovincia, provincia from provincias where ") + pais);
    while (p.next())
        provincias.insert(p.value(0).toLongLong(), p.value(1).toString());
    // A town by (province, town): the pair makes one key.
    auto clave = [](qint64 provincia, qint64 pueblo) { return (provincia << 32) ^ (pueblo & 0xffffffff); };
    QHash<qint64, QString> pueblos;
    QSqlQuery t = ejecutar(QStringLiteral("select RefProvincia, idpueblo, pueblo from pueblos where ") + pais);
    while (t.next())
        pueblos.insert(clave(t.value(0).toLongLong(), t.value(1).toLongLong()), t.value(2).toString());

    // The two codes come first, so requested column c is read at index c + 2.
    QSqlQuery q = ejecutar(QStringLiteral("select cod_prov, cod_pob, %1 from %2").arg(columnas.join(u','), tabla));
    std::vector<QVariantList> filas;
    const int n = int(columnas.size());
    while (q.next()) {
        const qint64 provincia = q.value(0).toLongLong();
        const auto nombreProvincia = provincias.constFind(provincia);
        const auto nombrePueblo = pueblos.constFind(clave(provincia, q.value(1).toLongLong()));
        // Like an inner join: a row whose place is unknown is not listed.
        if (q.value(0).isNull() || q.value(1).isNull() || nombreProvincia == provincias.constEnd()
            || nombrePueblo == pueblos.constEnd())
            continue;
        QVariantList fila;
        fila.reserve(n + 2);
        fila << *nombreProvincia << *nombrePueblo;
        for (int c = 0; c < n; ++c)
            fila << q.value(c + 2);
        filas.push_back(std::move(fila));
    }
    // An error while stepping through the rows raises instead of returning a short list.
    if (q.lastError().isValid())
        throw EDatabaseError(q.lastError().text());
    return filas;
}

// ------------------------------------------------------------ TfrListado

TfrListado::TfrListado(const QString &tabla, const QStringList &columnas, QWidget *parent)
    : QWidget(parent), FFilas(FilasListado(tabla, columnas))
{
    // The rows are read in the initializer list, so a database error leaves the constructor by
    // exception before anything else is set.
    setWindowTitle(QStringLiteral("Listado"));
}

TfrListado::~TfrListado() = default;

int TfrListado::Registros() const
{
    return int(FFilas.size());
}

QVariant TfrListado::Valor(int fila, int columna) const
{
    // With no order set, the report row is the read row. A row outside the order maps to -1, and
    // an out-of-range row or column yields an empty QVariant.
    const int fuente = FOrden.empty() ? fila : (fila >= 0 && fila < int(FOrden.size()) ? FOrden[size_t(fila)] : -1);
    return fuente >= 0 && fuente < int(FFilas.size()) ? FFilas[size_t(fuente)].value(columna) : QVariant();
}

void TfrListado::OrdenarPorNombres(const QList<int> &columnas)
{
    const int n = Registros();
    // Each distinct name gets its rank once; rows then compare ranks.
    QCollator orden{QLocale(QLocale::Spanish, QLocale::Spain)};
    // For each column, every row gets the rank of its name among the distinct names. With rows
    // named B, A, B the distinct list is [B, A]; sorting ranks A 0 and B 1, so the rows get 1, 0,
    // 1. The collator thus compares pairs of names once, not on every comparison of rows.
    std::vector<std::vector<int>> rangos;
    for (const int c : columnas) {
        QHash<QString, int> indice;
        QStringList nombres;
        std::vector<int> deFila(static_cast<size_t>(n));
        for (int f = 0; f < n; ++f) {
            const QString nombre = FFilas[size_t(f)].value(c).toString();
            auto it = indice.constFind(nombre);
            if (it == indice.constEnd()) {
                it = indice.insert(nombre, int(nombres.size()));
                nombres << nombre;
            }
            deFila[size_t(f)] = *it;
        }
        std::vector<int> porNombre(size_t(nombres.size()));
        std::iota(porNombre.begin(), porNombre.end(), 0);
        std::sort(porNombre.begin(), porNombre.end(),
                  [&](int a, int b) { return orden.compare(nombres.at(a), nombres.at(b)) < 0; });
        std::vector<int> rango(porNombre.size());
        for (size_t r = 0; r < porNombre.size(); ++r)
            rango[size_t(porNombre[r])] = int(r);
        for (int &v : deFila)
            v = rango[size_t(v)];
        rangos.push_back(std::move(deFila));
    }
    FOrden.resize(size_t(n));
    std::iota(FOrden.begin(), FOrden.end(), 0);
    // Rows compare rank by rank, first column first, and stable_sort keeps the read order among
    // rows that are equal in every column.
    std::stable_sort(FOrden.begin(), FOrden.end(), [&rangos](int a, int b) {
        for (const std::vector<int> &r : rangos)
            if (r[size_t(a)] != r[size_t(b)])
                return r[size_t(a)] < r[size_t(b)];
        return false;
    });
}

TColumnaInforme TfrListado::Columna(const QString &titulo, double izquierda, double ancho, int campo, Formato formato,
                                    Qt::Alignment alineacion) const
{
    TColumnaInforme c;
    c.Titulo = titulo;
    c.Izquierda = izquierda;
    c.Ancho = ancho;
    c.Alineacion = alineacion;
    // The closure captures this and reads the value only when the report draws the row, so it sees
    // the order in force at that moment.
    c.Texto = [this, campo, formato](int fila) { return formato(Valor(fila, campo)); };
    // Numero is set only for the code, size and price formatters, found by comparing function
    // addresses.
    c.Numero = formato == &TextoNumero || formato == &TextoSuperficie || formato == &TextoPrecio;
    if (formato == &TextoFechaHora)
        c.TextoCorto = [this, campo](int fila) { return TextoFecha(Valor(fila, campo)); };
    return c;
}

QList<TColumnaInforme> TfrListado::ColumnasDesdeFecha(Formato fecha, const QString &tituloSuperficie,
                                                      const QString &tituloPrecio) const
{
    QList<TColumnaInforme> c = {
        Columna(QStringLiteral("Fecha"), 88.9, 19.3, clFecha, fecha),
        Columna(QStringLiteral("Tipo"), 112.2, 10.9, clTipo, TextoTipo),
        Columna(QStringLiteral("Operacion"), 127.0, 15.1, clOp, TextoOperacion),
        Columna(tituloSuperficie, 146.1, 15.1, clSup, TextoSuperficie, Qt::AlignRight),
        Columna(tituloPrecio, 165.1, 22.5, clPrecio, TextoPrecio, Qt::AlignRight),
    };
    // Only the price column, the last one, gets its own colour.
    c.last().Color = QColor(0, 128, 128);   // teal
    return c;
}

void TfrListado::Disenar(TDisenoInforme diseno)
{
    diseno.ColorDetalle = &TfrListado::ColorFila;
    // The report takes the row count now, and ColorFila replaces any shading already set in
    // diseno.
    informe = std::make_unique<TInforme>(std::move(diseno), Registros());
}

void TfrListado::Previsualizar()
{
    // Previsualizar and Imprimir need Disenar to have built informe; the preview is modal over the
    // listing's parent.
    TVistaPreviaInforme vista(*informe, parentWidget());
    vista.exec();
}

bool TfrListado::Imprimir(QPrinter *impresora, QString *error)
{
    return informe->Imprimir(impresora, error);
}

QColor TfrListado::ColorFila(int fila)
{
    // Row 0 is white and odd rows take the second colour.
    return fila % 2 == 0 ? QColor(Qt::white) : ColorDesdeEntero(0xFFDDDD);
}

QString TfrListado::TextoPlano(const QVariant &v)
{
    return v.toString();
}

namespace {

// A stored date as "dd/MM/yyyy", followed by " HH:mm:ss" when `conHora`
// and the time is not midnight (a date stored without its time); an empty
// text when there is none, the text as it is when it is no date. Dates are
// stored in one form, read straight; the parser is for the rest.
QString TextoDeFecha(const QVariant &v, bool conHora)
{
    if (v.isNull())
        return {};
    QDate fecha;
    QTime hora;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        fecha = dt.date();
        hora = dt.time();
    } else {
        const QString texto = v.toString();
        if (texto.isEmpty())
            return {};
        // The stored form is tried first, on the trimmed text; the general parser is the fallback.
        if (!TField::parseStoredDateTime(QStringView(texto).trimmed(), &fecha, &hora)) {
            const QDateTime dt = TField::parseDateTime(texto);
            fecha = dt.date();
            hora = dt.time();
        }
        // Text that neither parser reads as a date is returned as it stands.
        if (!fecha.isValid())
            return texto;
    }
    // A QDateTime with an invalid date gives an empty text.
    if (!fecha.isValid())
        return {};
    QString r;
    r.reserve(19);
    // cifras writes valor digit by digit, from divisor down to the units: 7 with divisor 10 gives
    // 07, and divisor 1000 always writes four digits.
    const auto cifras = [&r](int valor, int divisor) {
        for (; divisor > 0; divisor /= 10)
            r += QChar(u'0' + valor / divisor % 10);
    };
    cifras(fecha.day(), 10);
    r += u'/';
    cifras(fecha.month(), 10);
    r += u'/';
    cifras(fecha.year(), 1000);
    // With conHora, a time of 14:07:05 adds " 14:07:05"; exactly midnight adds nothing.
    if (conHora && hora != QTime(0, 0)) {
        r += u' ';
        cifras(hora.hour(), 10);
        r += u':';
        cifras(hora.minute(), 10);
        r += u':';
        cifras(hora.second(), 10);
    }
    return r;
}

} // namespace

QString TfrListado::TextoFechaHora(const QVariant &v)
{
    return TextoDeFecha(v, true);
}

QString TfrListado::TextoFecha(const QVariant &v)
{
    return TextoDeFecha(v, false);
}

QString TfrListado::TextoSuperficie(const QVariant &v)
{
    // A null value stays empty; any other value prints with one decimal through FormatoNumero.
    return v.isNull() ? QString() : FormatoNumero(v.toDouble(), 1);
}

QString TfrListado::TextoPrecio(const QVariant &v)
{
    return v.isNull() ? QString() : FormatoMoneda(v.toDouble());
}

QString TfrListado::TextoTipo(const QVariant &v)
{
    return NombreTipo(v.toInt());
}

QString TfrListado::TextoOperacion(const QVariant &v)
{
    return NombreOperacion(v.toInt());
}

QString TfrListado::TextoNumero(const QVariant &v)
{
    // A null code prints empty rather than 0.
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// ------------------------------------------------------------ portfolio

const QStringList ColumnasListadoCartera = {QStringLiteral("fecha"), QStringLiteral("tipo"), QStringLiteral("op"),
                                            QStringLiteral("sup"),   QStringLiteral("precioventa"), QStringLiteral("cod")};

// The names in ColumnasListadoCartera follow TCampoListado after the two place names: fecha lands
// at clFecha, sup at clSup and cod at clCod, so their order must match the enum.
TfrlstCarteraInmuebles::TfrlstCarteraInmuebles(QWidget *parent)
    : TfrListado(QStringLiteral("fminm"), ColumnasListadoCartera, parent)
{
    setObjectName(QStringLiteral("frlstCarteraInmuebles"));
    TDisenoInforme d;
    d.Titulo = QStringLiteral("Cartera de inmuebles");
    d.AltoDetalle = 5.3;
    d.Columnas = {
        Columna(QStringLiteral("Cód."), 0.0, 17.2, clCod, TextoNumero),
        Columna(QStringLiteral("Provincia"), 19.1, 34.1, clProvincia, TextoPlano),
        Columna(QStringLiteral("Poblacion"), 55.0, 32.0, clPueblo, TextoPlano),
    };
    // The portfolio asks for no sort, so it keeps the statement's order, and it shows dates with
    // their time.
    d.Columnas << ColumnasDesdeFecha(TextoFechaHora, QStringLiteral("Superficie"), QStringLiteral("Precio"));
    Disenar(std::move(d));
}
