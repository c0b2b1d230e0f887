#include "utinm.h"

#include "dmprv.h"
#include "kqComboBox.h"
#include "kqdataset.h"
#include "umsg.h"

namespace {

// The description under construction: text, words counted so far, budget.
class TDescripcion {
public:
    TDescripcion(TDataSet *row, int maxPalabras) : m_row(row), m_max(maxPalabras) {}

    QString texto;

    // A column the table lacks reads as empty, like a blank column.
    QString LeerTexto(const QString &campo) const
    {
        const TField *f = m_row->FindField(campo);
        return f ? f->AsString() : QString();
    }
    int LeerEntero(const QString &campo) const
    {
        const TField *f = m_row->FindField(campo);
        return f ? f->AsInteger() : 0;
    }
    double LeerReal(const QString &campo) const
    {
        const TField *f = m_row->FindField(campo);
        return f ? f->AsFloat() : 0.0;
    }

    // Gate text for a flag column: only a stored 1 lets its piece through;
    // blank columns of old rows are not set.
    QString Bandera(const QString &campo) const
    {
        return LeerTexto(campo) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    }

    // The budget is checked before the piece, so the text may run one piece
    // past it.
    void AnadirTexto(const QString &gate, const QString &piece)
    {
        if (m_max > 0 && m_palabras > m_max)
            return;
        if (!gate.isEmpty() && gate != QLatin1String("1"))
            return;
        if (QString(piece).remove(u' ').isEmpty())
            return;
        if (!texto.isEmpty())
            texto += QStringLiteral(", ");
        texto += piece;
        m_palabras += ContarPalabras(piece);
    }

private:
    TDataSet *m_row;
    int m_max;
    int m_palabras = 0;
};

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

} // namespace

int ContarPalabras(const QString &texto)
{
    const int blancos = int(texto.count(u' '));
    return blancos > 0 ? blancos + 1 : 0;
}

QString TextoCantidad(int n, const QString &palabra)
{
    QString texto = QString::number(n) + u' ' + palabra;
    if (n > 1)
        texto += u's';
    return texto;
}

QString DescripcionInmueble(TDataSet *row, int maxPalabras)
{
    if (!row || !row->Active())
        return {};
    TDescripcion d(row, maxPalabras);

    const int provincia = d.LeerEntero(QStringLiteral("COD_PROV"));
    const int pueblo = d.LeerEntero(QStringLiteral("COD_POB"));
    QString nombrePueblo, nombreProvincia;
    if (dmprovincias) {
        nombrePueblo = dmprovincias->NombrePueblo(provincia, pueblo);
        nombreProvincia = dmprovincias->NombreProvincia(provincia);
    }
    d.texto = NombreTipo(d.LeerEntero(QStringLiteral("TIPO"))) + QStringLiteral(" en ")
              + NombreOperacion(d.LeerEntero(QStringLiteral("OP"))) + QStringLiteral(" en ")
              + nombrePueblo + u'(' + nombreProvincia + u')';

    d.AnadirTexto(QString(), QStringLiteral(" de ") + FormatoNumero(d.LeerReal(QStringLiteral("SUP")), 2)
                                 + QStringLiteral(" m2"));
    d.AnadirTexto(QString(), d.LeerTexto(QStringLiteral("DIR")) + u'(' + d.LeerTexto(QStringLiteral("C_POSTAL")) + u')');

    // Each count is shown only when there is at least one.
    const int habitaciones = d.LeerEntero(QStringLiteral("G_NHAB"));
    const int banos = d.LeerEntero(QStringLiteral("G_NBAN"));
    d.AnadirTexto(habitaciones > 0 ? QStringLiteral("1") : QStringLiteral("0"),
                  TextoCantidad(habitaciones, QStringLiteral("Dormitorio")));
    d.AnadirTexto(banos > 0 ? QStringLiteral("1") : QStringLiteral("0"),
                  TextoCantidad(banos, QStringLiteral("Baño")));

    for (const TRasgo &r : RasgosAntes)
        d.AnadirTexto(d.Bandera(QLatin1String(r.campo)), QString::fromUtf8(r.texto));
    if (d.LeerTexto(QStringLiteral("P_PANCHA")) == QLatin1String("1")
        && d.LeerTexto(QStringLiteral("P_RAMPA")) == QLatin1String("1"))
        d.AnadirTexto(QString(), QStringLiteral("sin barreras arquitectónicas"));
    for (const TRasgo &r : RasgosDespues)
        d.AnadirTexto(d.Bandera(QLatin1String(r.campo)), QString::fromUtf8(r.texto));

    const int op = d.LeerEntero(QStringLiteral("OP"));
    const double precio = d.LeerReal(op == 2 || op == 0 ? QStringLiteral("PRECIOVENTA")
                                                        : QStringLiteral("PRECIOALQUILER"));
    d.AnadirTexto(QString(), QStringLiteral("Precio ") + FormatoNumero(precio, 2) + QStringLiteral(" €"));
    return d.texto;
}
