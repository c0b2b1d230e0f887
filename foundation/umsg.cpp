/*
 * Holds number and money text in the Spanish style, colours kept as integers with red in the low
 * byte, and defaults for the two [Agencia] keys of main.ini. FormatoNumero builds its text from a
 * fixed-point rendering of the absolute value and puts the sign back last. LeerNumero goes the
 * other way and decides which separator is the decimal one.
 */
#include "umsg.h"
#include "upath.h"

#include <cmath>

QString FormatoNumero(double valor, int decimales)
{
    // Infinity and NaN print as zero.
    if (!std::isfinite(valor))
        valor = 0;
    const bool negativo = valor < 0;
    const QString plain = QString::number(std::fabs(valor), 'f', decimales);
    QString entero = plain.section(u'.', 0, 0);
    const QString frac = decimales > 0 ? plain.section(u'.', 1, 1) : QString();
    // A dot every three digits from the right: "1234567" gets dots at 4 and then 1, giving
    // "1.234.567"; "1234" becomes "1.234".
    for (int i = entero.size() - 3; i > 0; i -= 3)
        entero.insert(i, u'.');
    QString out = entero;
    if (decimales > 0)
        out += u',' + frac;
    // True when only zeros and separators are left, so -0.004 at two places prints "0,00" without
    // a minus.
    const bool cero = out.count(u'0') + out.count(u'.') + out.count(u',') == out.size();
    return (negativo && !cero ? QStringLiteral("-") : QString()) + out;
}

QString MonedaActual() { return QStringLiteral("€"); }

QString FormatoMoneda(double importe)
{
    return FormatoNumero(importe, 2) + u' ' + MonedaActual();
}

QString FormatoEurosPesetas(double importe)
{
    return FormatoMoneda(importe) + u'(' + FormatoMoneda(importe * PesetasPorEuro) + u')';
}

bool LeerNumero(const QString &texto, double *valor)
{
    QString s = texto.trimmed();
    // A currency sign anywhere in the text is dropped.
    s.remove(MonedaActual());
    s = s.trimmed();
    if (s.isEmpty())
        return false;
    const int coma = s.lastIndexOf(u',');
    const int punto = s.lastIndexOf(u'.');
    // With both separators present: "1.234,5" loses its dot and becomes "1234.5", and "1,234.5"
    // loses its comma.
    if (coma >= 0 && punto >= 0) {
        // The later separator is the decimal one.
        if (coma > punto) { s.remove(u'.'); s.replace(u',', u'.'); }
        else s.remove(u',');
    } else if (coma >= 0) {
        // A lone comma is decimal: "1234,5" reads 1234.5.
        s.replace(u',', u'.');
    } else if (punto >= 0 && s.count(u'.') > 1) {
        // A single dot stays decimal, so "1.5" reads 1.5; only several dots are taken as
        // thousands.
        s.remove(u'.');   // "1.234.567"
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    // A result that is not finite is refused as well.
    if (ok && std::isfinite(v)) {
        *valor = v;
        return true;
    }
    return false;
}

QColor ColorDesdeEntero(quint32 bgr)
{
    // Red comes from the lowest byte, green from the next and blue from the third; the top byte is
    // ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 EnteroDesdeColor(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QColor ColorAplicacion()
{
    const QString s = LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Color")).trimmed();
    bool ok = false;
    qlonglong v = 0;
    // A leading '$' marks hexadecimal, as in "$00BBGGRR"; any other text is read as decimal.
    if (s.startsWith(u'$'))
        v = s.mid(1).toLongLong(&ok, 16);
    else
        v = s.toLongLong(&ok, 10);
    // Text that is not a number, or one out of range, falls back to the default colour.
    if (!ok || v < INT_MIN || v > UINT_MAX)
        return ColorDesdeEntero(ColorAplicacionDefecto);
    return ColorDesdeEntero(quint32(v));
}

QString ProvinciaAgencia()
{
    const QString s = LeerIni(QStringLiteral("Agencia"), QStringLiteral("COD_PROV"));
    // An empty or missing key gives a fixed default code.
    return s.isEmpty() ? QStringLiteral("39") : s;
}

QString PuebloAgencia()
{
    const QString s = LeerIni(QStringLiteral("Agencia"), QStringLiteral("COD_POB"));
    return s.isEmpty() ? QStringLiteral("54611") : s;
}
