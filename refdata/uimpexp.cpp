#include "uimpexp.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The characters Windows-1252 puts at 0x80-0x9F; the five holes there
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) have none.
constexpr char16_t Altos1252[] = {u'€', u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š', u'‹', u'Œ', u'Ž',
                                  u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', u'ž', u'Ÿ'};

bool EnWindows1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    for (char16_t a : Altos1252)
        if (a == u)
            return true;
    return false;
}

} // namespace

QStringView TCampos::Campo(int n) const
{
    if (n < 1 || n > FSeparadores + 1)
        return {};
    const qsizetype desde = n == 1 ? 0 : FPosicion[n - 2] + 1;
    const qsizetype hasta = n <= FSeparadores ? FPosicion[n - 1] : FLinea.size();
    return FLinea.mid(desde, hasta - desde);
}

TCampos SepararCampos(QStringView linea, QChar separador)
{
    TCampos c;
    c.FLinea = linea;
    for (qsizetype i = 0; i < linea.size() && c.FSeparadores < MaxSeparadores; ++i)
        if (linea.at(i) == separador)
            c.FPosicion[c.FSeparadores++] = int(i);
    return c;
}

QString ProblemaCampo(QStringView nombre, int ancho)
{
    for (const QChar c : nombre) {
        if (c == SeparadorInt)
            return QStringLiteral("contiene \"#\"");
        if (c == u'\r' || c == u'\n')
            return QStringLiteral("contiene un salto de línea");
        if (!EnWindows1252(c))
            return QStringLiteral("contiene el carácter \"%1\" (U+%2), que no existe en Windows-1252")
                .arg(c.isSurrogate() ? QStringLiteral("?") : QString(c))
                .arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    if (nombre.size() > ancho)
        return QStringLiteral("tiene más de %1 caracteres").arg(ancho);
    return QString();
}

QByteArray CodificarInt(const QString &texto)
{
    QStringEncoder codificador("windows-1252");
    return codificador.encode(texto);
}

QString DecodificarInt(const QByteArray &datos)
{
    QStringDecoder decodificador("windows-1252");
    return decodificador.decode(datos);
}

QString NombreFichero(const QString &nombre)
{
    QString r;
    r.reserve(nombre.size());
    for (const QChar c : nombre) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            r += QChar(u + (u'a' - u'A'));
        else if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            r += c;
        else
            r += u'_';
    }
    return r;
}
