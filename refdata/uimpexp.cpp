#include "uimpexp.h"

namespace {

// What Windows-1252 puts at 0x80-0x9F; the five holes there (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) read as the control characters of the same number.
constexpr char16_t Altos1252[32] = {u'€', 0x81, u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š',
                                    u'‹', u'Œ', 0x8D, u'Ž', 0x8F, 0x90, u'‘', u'’', u'“', u'”', u'•',
                                    u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', 0x9D, u'ž', u'Ÿ'};

bool Hueco(char16_t u)
{
    return u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
}

// The byte of a character of Windows-1252; 0 for one it lacks (and for NUL).
char Byte1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (Altos1252[i] == u && !Hueco(u))
            return char(0x80 + i);
    return 0;
}

bool EnWindows1252(QChar c)
{
    return c.unicode() == 0 || Byte1252(c.unicode()) != 0;
}

// "007F", "0141", "1F600".
QString CodigoUnicode(char32_t c)
{
    return QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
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
    for (qsizetype i = 0; i < nombre.size(); ++i) {
        const QChar c = nombre.at(i);
        if (c == SeparadorInt)
            return QStringLiteral("contiene \"#\"");
        if (c == u'\r' || c == u'\n')
            return QStringLiteral("contiene un salto de línea");
        // A NUL or a control code (DEL too) is no letter of a name, and many readers cut the text there.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("contiene el carácter de control U+%1").arg(CodigoUnicode(c.unicode()));
        // Shown as the line is: a C1 code such as U+0081 would be invisible
        // in the box. A character beyond U+FFFF is its two halves together.
        if (!EnWindows1252(c)) {
            const bool par = c.isHighSurrogate() && i + 1 < nombre.size() && nombre.at(i + 1).isLowSurrogate();
            const QString visto = par ? nombre.mid(i, 2).toString() : c.isSurrogate() ? QStringLiteral("?") : TextoVisible(QString(c));
            const char32_t codigo = par ? QChar::surrogateToUcs4(c, nombre.at(i + 1)) : c.unicode();
            return QStringLiteral("contiene el carácter \"%1\" (U+%2), que no existe en Windows-1252")
                .arg(visto, CodigoUnicode(codigo));
        }
    }
    if (nombre.size() > ancho)
        return QStringLiteral("tiene más de %1 caracteres").arg(ancho);
    return QString();
}

QString TextoVisible(QStringView texto)
{
    QString r = texto.toString();
    for (QChar &c : r)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = u'?';
    return r;
}

QByteArray CodificarInt(const QString &texto)
{
    // Latin-1 covers nearly every name; the rest are a few fix-ups.
    QByteArray r = texto.toLatin1();
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t u = texto.at(i).unicode();
        if (u >= 0x80 && u < 0xA0)
            r[i] = '?';
        else if (u > 0xFF)
            r[i] = Byte1252(u) ? Byte1252(u) : '?';
    }
    return r;
}

QString DecodificarInt(const QByteArray &datos)
{
    QString r = QString::fromLatin1(datos);
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t u = r.at(i).unicode();
        if (u >= 0x80 && u < 0xA0)
            r[i] = QChar(Altos1252[u - 0x80]);
    }
    return r;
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
