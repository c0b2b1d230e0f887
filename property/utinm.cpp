#include "utinm.h"

#include "dmprv.h"
#include "kqComboBox.h"
#include "kqdataset.h"

#include <QStringBuilder>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

struct TRasgo {
    const char *campo;
    const char *texto;
};

const TRasgo RasgosAntes[] = {
    {"P_OK", "listo para ocupar"},
    {"P_M8", "construcion nueva"},
    {"P_SOLEADO", "soleado"},
};

const TRasgo RasgosDespues[] = {
    {"I_ARME", "armarios empotrados"},
    {"I_SMADERA", "suelo de madera"},
    {"I_HIDRO", "baño de hidromasaje"},
    {"I_COCINA", "cocina"},
    {"I_ASCENSOR", "ascensor"},
    {"I_VPVC", "ventanas de PVC"},
    {"I_VALUMINIO", "ventanas de aluminio"},
    {"I_PSEGUR", "puerta de seguridad"},
    {"I_AA", "aire acondicionado"},
    {"I_CALIND", "calefacion individual"},
    {"I_CALCEN", "calefacion central"},
    {"E_BCOM", "buenas comunicaciones"},
    {"E_ZJARDIN", "zonas ajardinadas"},
    {"E_VIGILANCIA", "vigilancia privada"},
    {"E_PISCINA", "piscina"},
    {"E_ZCOMERCIAL", "zona comercial"},
    {"E_PGARAJE", "plaza de garaje"},
    {"E_METRO", "renfe/metro"},
    {"E_TENIS", "pista de tenis"},
    {"E_TRASTERO", "trastero"},
    {"E_GARAJE", "garaje"},
};

constexpr int kRasgosAntes = int(std::size(RasgosAntes));
constexpr int kRasgosDespues = int(std::size(RasgosDespues));

// A column the table lacks reads as empty, like a blank column.
QString leerTexto(const TField *f) { return f ? f->AsString() : QString(); }
int leerEntero(const TField *f) { return f ? f->AsInteger() : 0; }
double leerReal(const TField *f) { return f ? f->AsFloat() : 0.0; }

// Only a stored 1 sets a flag; blank columns of old rows are not set: the
// property form shows them unticked and its save stores them as 0, so the
// text (and the word search over it) names no feature the record lacks.
// Whole numbers and text are read as they are; anything else as its text.
bool bandera(const TField *f)
{
    if (!f)
        return false;
    // Read in place: a search asks this for every feature of every row.
    // A NULL value holds 0 or "" and so is no flag.
    const QVariant &v = f->Valor();
    switch (v.typeId()) {
    case QMetaType::LongLong: return *static_cast<const qlonglong *>(v.constData()) == 1;
    case QMetaType::Int: return *static_cast<const int *>(v.constData()) == 1;
    case QMetaType::QString: return *static_cast<const QString *>(v.constData()) == QLatin1String("1");
    default: return !f->IsNull() && f->AsString() == QLatin1String("1");
    }
}

// FormatoNumero(valor, 2), built in one buffer: the description formats two
// numbers a row and a search describes every row. The same digits
// (QString::number), the same grouping of the whole part and the same sign
// rule (no "-" before a value that rounds to zero).
QString numeroDosDecimales(double valor)
{
    if (!std::isfinite(valor))
        valor = 0;
    const QString plano = QString::number(std::fabs(valor), 'f', 2);
    const qsizetype punto = plano.indexOf(u'.');
    const qsizetype entero = punto < 0 ? plano.size() : punto;
    bool cero = true;
    for (const QChar c : plano)
        cero = cero && (c == u'0' || c == u'.');
    QString out;
    out.reserve(plano.size() + entero / 3 + 2);
    if (valor < 0 && !cero)
        out += u'-';
    for (qsizetype i = 0; i < entero; ++i) {
        if (i > 0 && (entero - i) % 3 == 0)
            out += u'.';
        out += plano[i];
    }
    out += u',';
    if (punto >= 0)
        out += QStringView(plano).mid(punto + 1);
    return out;
}

bool soloBlancos(const QString &s)
{
    for (const QChar c : s)
        if (c != u' ')
            return false;
    return true;
}

// The description under construction: text, words counted so far, budget.
class TDescripcion {
public:
    explicit TDescripcion(int maxPalabras) : m_max(maxPalabras) {}

    QString texto;

    // The budget is checked before the piece, so the text may run one piece
    // past it.
    void AnadirTexto(const QString &piece)
    {
        if (m_max > 0 && m_palabras > m_max)
            return;
        if (soloBlancos(piece))
            return;
        if (!texto.isEmpty())
            texto += QLatin1String(", ");
        texto += piece;
        if (m_max > 0)   // words are counted only against a budget
            m_palabras += ContarPalabras(piece);
    }

private:
    int m_max;
    int m_palabras = 0;
};

} // namespace

// The dataset's field for every column the text reads, looked up once.
struct TDescriptorInmueble::Campos {
    const TField *provincia, *pueblo, *tipo, *op, *sup, *dir, *postal, *habitaciones, *banos, *pancha, *rampa,
        *venta, *alquiler;
    const TField *antes[kRasgosAntes];
    const TField *despues[kRasgosDespues];
};

namespace {
const QString *textosRasgos()
{
    static const auto textos = [] {
        std::vector<QString> t;
        for (const TRasgo &r : RasgosAntes)
            t.push_back(QString::fromUtf8(r.texto));
        for (const TRasgo &r : RasgosDespues)
            t.push_back(QString::fromUtf8(r.texto));
        return t;
    }();
    return textos.data();
}
} // namespace

TDescriptorInmueble::TDescriptorInmueble(TDataSet *row) : FRow(row)
{
    if (!row || !row->Active())
        return;
    auto c = std::make_shared<Campos>();
    auto campo = [row](const char *nombre) -> const TField * { return row->FindField(QLatin1String(nombre)); };
    c->provincia = campo("COD_PROV");
    c->pueblo = campo("COD_POB");
    c->tipo = campo("TIPO");
    c->op = campo("OP");
    c->sup = campo("SUP");
    c->dir = campo("DIR");
    c->postal = campo("C_POSTAL");
    c->habitaciones = campo("G_NHAB");
    c->banos = campo("G_NBAN");
    c->pancha = campo("P_PANCHA");
    c->rampa = campo("P_RAMPA");
    c->venta = campo("PRECIOVENTA");
    c->alquiler = campo("PRECIOALQUILER");
    for (int i = 0; i < kRasgosAntes; ++i)
        c->antes[i] = campo(RasgosAntes[i].campo);
    for (int i = 0; i < kRasgosDespues; ++i)
        c->despues[i] = campo(RasgosDespues[i].campo);
    FCampos = std::move(c);
}

int ContarPalabras(const QString &texto)
{
    const int blancos = int(texto.count(u' '));
    return blancos > 0 ? blancos + 1 : 0;
}

QString TextoCantidad(int n, const QString &palabra)
{
    return QString::number(n) % u' ' % palabra % (n > 1 ? QLatin1String("s") : QLatin1String());
}

QStringList CamposDescripcion()
{
    QStringList campos = {QStringLiteral("COD_PROV"), QStringLiteral("COD_POB"), QStringLiteral("TIPO"),
                          QStringLiteral("OP"),       QStringLiteral("SUP"),     QStringLiteral("DIR"),
                          QStringLiteral("C_POSTAL"), QStringLiteral("G_NHAB"),  QStringLiteral("G_NBAN"),
                          QStringLiteral("P_PANCHA"), QStringLiteral("P_RAMPA")};
    for (const TRasgo &r : RasgosAntes)
        campos << QLatin1String(r.campo);
    for (const TRasgo &r : RasgosDespues)
        campos << QLatin1String(r.campo);
    campos << QStringLiteral("PRECIOVENTA") << QStringLiteral("PRECIOALQUILER");
    return campos;
}

QString DescripcionInmueble(TDataSet *row, int maxPalabras)
{
    return TDescriptorInmueble(row).Describir(maxPalabras);
}

QString TDescriptorInmueble::Describir(int maxPalabras) const
{
    if (!FCampos || !FRow->Active())
        return {};
    const Campos &c = *FCampos;
    TDescripcion d(maxPalabras);

    const int provincia = leerEntero(c.provincia);
    const int pueblo = leerEntero(c.pueblo);
    QString nombrePueblo, nombreProvincia;
    if (dmprovincias) {
        nombrePueblo = dmprovincias->NombrePueblo(provincia, pueblo);
        nombreProvincia = dmprovincias->NombreProvincia(provincia);
    }
    const int op = leerEntero(c.op);
    d.texto.reserve(320);
    d.texto += NombreTipo(leerEntero(c.tipo)) % QLatin1String(" en ") % NombreOperacion(op) % QLatin1String(" en ")
               % nombrePueblo % u'(' % nombreProvincia % u')';

    d.AnadirTexto(QLatin1String(" de ") % numeroDosDecimales(leerReal(c.sup)) % QLatin1String(" m2"));
    d.AnadirTexto(leerTexto(c.dir) % u'(' % leerTexto(c.postal) % u')');

    // Each count is shown only when there is at least one.
    const int habitaciones = leerEntero(c.habitaciones);
    const int banos = leerEntero(c.banos);
    if (habitaciones > 0)
        d.AnadirTexto(TextoCantidad(habitaciones, QStringLiteral("Dormitorio")));
    if (banos > 0)
        d.AnadirTexto(TextoCantidad(banos, QStringLiteral("Baño")));

    const QString *textos = textosRasgos();
    for (int i = 0; i < kRasgosAntes; ++i)
        if (bandera(c.antes[i]))
            d.AnadirTexto(textos[i]);
    if (leerTexto(c.pancha) == QLatin1String("1") && leerTexto(c.rampa) == QLatin1String("1"))
        d.AnadirTexto(QStringLiteral("sin barreras arquitectónicas"));
    for (int i = 0; i < kRasgosDespues; ++i)
        if (bandera(c.despues[i]))
            d.AnadirTexto(textos[kRasgosAntes + i]);

    const double precio = leerReal(op == 2 || op == 0 ? c.venta : c.alquiler);
    d.AnadirTexto(QLatin1String("Precio ") % numeroDosDecimales(precio) % QStringLiteral(" €"));
    return d.texto;
}
