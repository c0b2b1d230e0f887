/*
 * Converts a QTextDocument to and from a small RTF subset. The writer walks blocks and fragments
 * and emits a control word only when the alignment or a character attribute differs from the last
 * one written. It numbers font families as it meets them, so the body is built first and the font
 * table is put before it afterwards. The reader makes one forward pass over the bytes: braces push
 * and pop a group state, and control words looked up in a static table change it. Text is buffered
 * into runs of equal formatting and flushed through one cursor; reading ends at the outermost
 * closing brace, on an error, or at the end of the data.
 */
#include "urtf.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves
// undefined keep their value, as Windows does.
constexpr char16_t kAlto1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80-0x9F need the table; every other byte maps to the code point of the same value, as in
// Latin-1, so 0xE9 gives U+00E9.
char16_t Desde1252(uchar b)
{
    return b >= 0x80 && b < 0xA0 ? kAlto1252[b - 0x80] : char16_t(b);
}

// The byte of a character in Windows-1252, or -1 when it has none.
int A1252(char16_t c)
{
    // ASCII and 0xA0-0xFF are their own byte, so only the remaining characters are searched for,
    // one slot at a time.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    const auto i = std::find(std::begin(kAlto1252), std::end(kAlto1252), c);
    return i == std::end(kAlto1252) ? -1 : int(0x80 + (i - std::begin(kAlto1252)));
}

// Font sizes are half points; both sides keep them in this range so that
// what is written is what is read.
constexpr int kMinMediosPuntos = 2 * MinPuntosRtf;
// With the header's range of 1 to 1000 points, sizes run from 2 to 2000 half points.
constexpr int kMaxMediosPuntos = 2 * MaxPuntosRtf;
// 24 half points are 12 points, which is also the base size Puntos uses when the default font has
// no point size.
constexpr int kMediosPuntosRtf = 24;   // RTF's size when a file names none

// The character attributes the subset carries; `fuente` is a number of the
// font table.
struct FormatoRtf {
    int fuente = 0;
    int mediosPuntos = kMediosPuntosRtf;
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    bool tachado = false;
    // Compared as a whole by the reader, to decide when buffered text must be flushed and when its
    // cached character format can be reused.
    bool operator==(const FormatoRtf &) const = default;
};

// Any other Qt alignment is folded into one of these four by AlineacionDe.
enum class Alineacion { Izquierda, Centro, Derecha, Justificada };

// ---------------------------------------------------------------- writer

class EscritorRtf {
public:
    // The document is held by reference, so it must outlive the writer; its default font supplies
    // every attribute a run leaves unset and the family of runs that name none.
    explicit EscritorRtf(const QTextDocument &documento) : FDocumento(documento), FDefecto(documento.defaultFont()) {}

    // Builds the body first, because the font table that precedes it is known only once every
    // run's family has been numbered; then joins header, table and body.
    QByteArray Escribir()
    {
        // Roughly one byte per character plus room for control words, to limit reallocations.
        FCuerpo.reserve(FDocumento.characterCount() + 1024);
        Alineacion anterior = Alineacion::Izquierda;
        bool primero = true;
        for (QTextBlock b = FDocumento.begin(); b.isValid(); b = b.next()) {
            const Alineacion a = AlineacionDe(b.blockFormat().alignment());
            // \pard with its alignment is written for the first paragraph and afterwards only when
            // the alignment changes; plain \pard stands for left, since the reader's \pard sets
            // left alignment.
            if (primero || a != anterior)
                Palabra(a == Alineacion::Centro    ? "\\pard\\qc"
                        : a == Alineacion::Derecha ? "\\pard\\qr"
                        : a == Alineacion::Justificada ? "\\pard\\qj"
                                                       : "\\pard");
            anterior = a;
            primero = false;
            // A length of 1 is only the block separator: no text, so just the block's character
            // format is emitted, e.g. an empty 20-point line writes \fs40 before its \par.
            if (b.length() <= 1) {
                // An empty line keeps its size: it is what the line's height is made of.
                Cambiar(Formato(b.charFormat()));
            } else {
                // Each fragment has a single character format, so one Cambiar per fragment is
                // enough.
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextFragment f = it.fragment();
                    Cambiar(Formato(f.charFormat()));
                    Texto(f.text(), false);
                }
            }
            // Every paragraph ends with \par, the last one too, as word
            // processors write it: a reader adds no line after the last.
            FCuerpo += "\\par\r\n";
            // The line break after \par already ends the word (the reader stops a word at any
            // non-letter and skips CR and LF), so the next text needs no space.
            FDelimitar = false;
        }
        // Makes sure font 0 exists, so the \deff0 of the header names a listed family.
        if (FFuentes.isEmpty())
            NumeroFuente(FDefecto.family());

        QByteArray rtf;
        rtf.reserve(FCuerpo.size() + 256);
        // \ansicpg1252 declares the code page that the \'hh escapes use, and \deff0 makes font 0
        // the default for text that names no font.
        rtf += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3082{\\fonttbl";
        for (int i = 0; i < FFuentes.size(); ++i) {
            // Each entry is \fN\fnil\fcharset0, then a space and the name, written by Texto in
            // name mode so backslashes, braces and ';' are escaped.
            rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            FDelimitar = false;
            // Texto writes into FCuerpo, so the buffers are swapped to make it write into the
            // header, then swapped back; FDelimitar is cleared first because the entry prefix
            // already ends with a space.
            std::swap(rtf, FCuerpo);
            Texto(FFuentes.at(i), true);
            std::swap(rtf, FCuerpo);
            rtf += ";}";
        }
        rtf += "}\r\n\\viewkind4\\uc1";
        rtf += FCuerpo;
        rtf += "}\r\n";
        return rtf;
    }

private:
    // Tested in the order justify, centre, right; Qt::AlignTrailing counts as right, and
    // everything else, AlignLeft and AlignLeading included, as left.
    static Alineacion AlineacionDe(Qt::Alignment a)
    {
        const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignJustify)
            return Alineacion::Justificada;
        if (h & Qt::AlignHCenter)
            return Alineacion::Centro;
        if (h & (Qt::AlignRight | Qt::AlignTrailing))
            return Alineacion::Derecha;
        return Alineacion::Izquierda;
    }

    // Numbers families in order of first use, so runs in families A, B, A get 0, 1, 0 and the
    // family met first becomes font 0.
    int NumeroFuente(const QString &familia)
    {
        const auto i = FNumeros.constFind(familia);
        if (i != FNumeros.cend())
            return i.value();
        FFuentes.append(familia);
        FNumeros.insert(familia, int(FFuentes.size() - 1));
        return int(FFuentes.size() - 1);
    }

    // Attributes a run does not set are the document's default font's.
    FormatoRtf Formato(const QTextCharFormat &f)
    {
        FormatoRtf r;
        QString familia;
        // Only the first family of the run is kept; an empty list or an empty first name falls
        // back to the default family.
        const QStringList familias = f.fontFamilies().toStringList();
        if (!familias.isEmpty())
            familia = familias.first();
        r.fuente = NumeroFuente(familia.isEmpty() ? FDefecto.family() : familia);
        // E.g. 10.3 points become 20.6 and round to 21 half points; 5000 points are clamped to
        // 2000 before rounding.
        const qreal puntos = Puntos(f);
        // Bounded before it becomes an integer, which a huge size would overflow.
        r.mediosPuntos = qRound(std::clamp(puntos * 2, qreal(kMinMediosPuntos), qreal(kMaxMediosPuntos)));
        // Bold means DemiBold or heavier, so Medium text is written as not bold, and the reader
        // gives back only Normal or Bold.
        r.negrita = (f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : FDefecto.weight()) >= QFont::DemiBold;
        r.cursiva = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : FDefecto.italic();
        // Underline counts as set by the run when either the flag or an underline style is
        // present; its value then comes from fontUnderline.
        r.subrayado = f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle)
                          ? f.fontUnderline()
                          : FDefecto.underline();
        r.tachado = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : FDefecto.strikeOut();
        return r;
    }

    // Pasted HTML gives sizes in pixels or as steps above and below the
    // normal size (<font size>, "large"): kept as the points they show.
    qreal Puntos(const QTextCharFormat &f) const
    {
        // Preference: an explicit point size, then pixels, then the default size scaled by any
        // adjustment step; 16 pixels give 16 * 72 / 96 = 12 points, and step +1 on a 10-point
        // default gives 10 * 1.2 = 12.
        if (f.fontPointSize() > 0)
            return f.fontPointSize();
        const int pixeles = f.intProperty(QTextFormat::FontPixelSize);
        if (pixeles > 0)
            return pixeles * 72.0 / 96.0;   // a CSS pixel is 1/96 inch
        const qreal normal = FDefecto.pointSizeF() > 0 ? FDefecto.pointSizeF() : kMediosPuntosRtf / 2.0;
        if (!f.hasProperty(QTextFormat::FontSizeAdjustment))
            return normal;
        // The factors Qt draws the steps -2 to +4 with.
        static constexpr qreal kEscala[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
        // The step is shifted by 2 to an index and clamped, so steps below -2 or above +4 use the
        // factor at that end.
        return normal * kEscala[std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6)];
    }

    // Emits only the attributes that differ from the last state written; FActual starts at font 0,
    // 24 half points and everything off, so the first run writes only what differs from those.
    void Cambiar(const FormatoRtf &n)
    {
        if (n.fuente != FActual.fuente)
            Palabra("\\f" + QByteArray::number(n.fuente));
        if (n.mediosPuntos != FActual.mediosPuntos)
            Palabra("\\fs" + QByteArray::number(n.mediosPuntos));
        if (n.negrita != FActual.negrita)
            Palabra(n.negrita ? "\\b" : "\\b0");
        if (n.cursiva != FActual.cursiva)
            Palabra(n.cursiva ? "\\i" : "\\i0");
        if (n.subrayado != FActual.subrayado)
            Palabra(n.subrayado ? "\\ul" : "\\ulnone");
        if (n.tachado != FActual.tachado)
            Palabra(n.tachado ? "\\strike" : "\\strike0");
        // The state carries across paragraphs: \pard resets no character attribute in the reader
        // either, so nothing needs rewriting after \par.
        FActual = n;
    }

    // A control word; the text after it needs a space to end it.
    void Palabra(const QByteArray &palabra)
    {
        FCuerpo += palabra;
        FDelimitar = true;
    }

    // When a control word was just written a space goes first, so \fs24 followed by the digit 5
    // becomes "\fs24 5" and not the parameter 245.
    void Literal(char c)
    {
        if (FDelimitar)
            FCuerpo += ' ';
        FDelimitar = false;
        FCuerpo += c;
    }

    void Simbolo(const char *s)
    {
        FCuerpo += s;
        FDelimitar = false;
    }

    // `nombre`: a font name, where ";" would end the name.
    void Texto(const QString &texto, bool nombre)
    {
        // Lower-case hex digits for the \'hh escapes.
        static const char kHex[] = "0123456789abcdef";
        for (const QChar qc : texto) {
            const char16_t c = qc.unicode();
            switch (c) {
            // Backslashes and braces are escaped because they would otherwise start a control word
            // or a group.
            case u'\\': Simbolo("\\\\"); continue;
            case u'{': Simbolo("\\{"); continue;
            case u'}': Simbolo("\\}"); continue;
            case u'\t':
                // Inside the font table \tab is no character.
                if (nombre)
                    Simbolo("\\'09");
                else
                    Palabra("\\tab");
                continue;
            // U+2028 is how the reader stores \line, so a line break inside a paragraph is written
            // back as \line.
            case 0x2028: Palabra("\\line"); continue;
            case QChar::ObjectReplacementCharacter: continue;   // pictures are not part of a template
            default: break;
            }
            // Remaining control characters, including any stray CR or LF, are dropped.
            if (c < 0x20)
                continue;
            if (nombre && c == u';') {
                Simbolo("\\'3b");
                continue;
            }
            if (c < 0x80) {
                Literal(char(c));
                continue;
            }
            // A character with a Windows-1252 byte is written as \'hh, e.g. é (U+00E9) as \'e9.
            const int b = A1252(c);
            if (b >= 0) {
                const char hex[] = {'\\', '\'', kHex[b >> 4], kHex[b & 15], 0};
                Simbolo(hex);
            } else {
                // The "?" is what a reader without Unicode shows (\uc1).
                FCuerpo += "\\u" + QByteArray::number(qint16(c)) + '?';
                FDelimitar = false;
            }
        }
    }

    // The writer's state: fonts numbered so far, the body being built, and the last character
    // state written.
    const QTextDocument &FDocumento;
    const QFont FDefecto;
    // FFuentes maps number to family and FNumeros family to number, keeping each family's number
    // unique and stable.
    QStringList FFuentes;
    QHash<QString, int> FNumeros;
    QByteArray FCuerpo;
    FormatoRtf FActual;
    // Set after a control word, cleared after anything that ends one; Literal reads it to decide
    // whether a space is needed.
    bool FDelimitar = false;
};

// ---------------------------------------------------------------- reader

enum class Destino { Texto, TablaFuentes, Saltar };

// What a group inherits and restores: saved on '{' and restored on '}', so attributes and
// destinations set inside a group end with it.
struct EstadoGrupo {
    int fuente = -1;   // -1: the default font (\deff)
    int mediosPuntos = kMediosPuntosRtf;
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    bool tachado = false;
    Alineacion alineacion = Alineacion::Izquierda;
    int uc = 1;
    Destino destino = Destino::Texto;
};

enum class Orden {
    Par, Line, Tab, Cell, Pard, Ql, Qc, Qr, Qj, Plain, F, Deff, Fs, B, I, Ul, UlNone, UlVariante,
    Strike, StrikeD, U, Uc, Bin, FontTbl, Destino, Caracter,
};

struct Accion {
    Orden orden;
    char16_t caracter = 0;   // for Orden::Caracter
};

// Built once, on first call, and shared by every reader; words missing from it are ignored.
const QHash<QByteArray, Accion> &Palabras()
{
    static const QHash<QByteArray, Accion> palabras = [] {
        // sect, page and row end a paragraph as par does, and cell is read as a tab.
        QHash<QByteArray, Accion> h{
            {"par", {Orden::Par}}, {"sect", {Orden::Par}}, {"page", {Orden::Par}}, {"row", {Orden::Par}},
            {"line", {Orden::Line}}, {"tab", {Orden::Tab}}, {"cell", {Orden::Cell}},
            {"pard", {Orden::Pard}}, {"ql", {Orden::Ql}}, {"qc", {Orden::Qc}}, {"qr", {Orden::Qr}},
            {"qj", {Orden::Qj}}, {"plain", {Orden::Plain}}, {"f", {Orden::F}}, {"deff", {Orden::Deff}},
            {"fs", {Orden::Fs}}, {"b", {Orden::B}}, {"i", {Orden::I}}, {"ul", {Orden::Ul}},
            {"ulnone", {Orden::UlNone}}, {"strike", {Orden::Strike}}, {"striked", {Orden::StrikeD}},
            {"u", {Orden::U}}, {"uc", {Orden::Uc}}, {"bin", {Orden::Bin}}, {"fonttbl", {Orden::FontTbl}},
            {"emdash", {Orden::Caracter, 0x2014}}, {"endash", {Orden::Caracter, 0x2013}},
            {"lquote", {Orden::Caracter, 0x2018}}, {"rquote", {Orden::Caracter, 0x2019}},
            {"ldblquote", {Orden::Caracter, 0x201C}}, {"rdblquote", {Orden::Caracter, 0x201D}},
            {"bullet", {Orden::Caracter, 0x2022}}, {"emspace", {Orden::Caracter, 0x2003}},
            {"enspace", {Orden::Caracter, 0x2002}}, {"qmspace", {Orden::Caracter, 0x2005}},
        };
        // Every underline style turns underline on, or off with a 0 parameter; the style itself is
        // not kept.
        for (const char *u : {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
                              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            h.insert(u, {Orden::UlVariante});
        // Groups whose content is not text of the page.
        for (const char *d : {"colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
                              "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable",
                              "listoverridetable", "rsidtbl", "revtbl", "filetbl", "xmlnstbl", "generator",
                              "themedata", "colorschememapping", "latentstyles", "datastore", "xe", "tc", "txe"})
            h.insert(d, {Orden::Destino});
        return h;
    }();
    return palabras;
}

// The reasons returned by Leer and LeerRtf; an empty reason means success.
const QString kNoRtf = QStringLiteral("no es un fichero RTF");
// With the 8 MiB limit this reads "ocupa más de 8 MiB".
const QString kGrande = QStringLiteral("ocupa más de %1 MiB").arg(MaxBytesRtf / (1024 * 1024));
const QString kAnidado = QStringLiteral("tiene grupos anidados a más de %1 niveles").arg(MaxAnidamientoRtf);
const QString kCortado = QStringLiteral("está cortado: le faltan llaves de cierre");

// Reads the RTF subset into a document through one cursor; each instance reads one buffer once.
class LectorRtf {
public:
    // p and fin bound the bytes, which must stay alive while reading; the cursor starts in the
    // document LeerRtf has just cleared.
    LectorRtf(const QByteArray &datos, QTextDocument &documento)
        : p(datos.constData()), fin(datos.constData() + datos.size()), FDocumento(documento), FCursor(&documento)
    {
    }

    // Empty when the text was read; else why not.
    QString Leer()
    {
        // Whitespace may come before "{\rtf"; anything else there, or fewer than five bytes, is
        // refused.
        while (p < fin && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (fin - p < 5 || qstrncmp(p, "{\\rtf", 5) != 0)
            return kNoRtf;
        // Stops when the outermost group closes, when an error is set, or at the end of the data;
        // bytes after the closing brace are never read.
        while (p < fin && !FTerminado && FError.isEmpty()) {
            switch (*p) {
            case '{':
                ++p;
                AbrirGrupo();
                break;
            case '}':
                ++p;
                CerrarGrupo();
                break;
            case '\\':
                ++p;
                Control();
                break;
            // Bare line breaks only format the file and are no text; a backslash before one is
            // handled in Simbolo.
            case '\r':
            case '\n':
                ++p;
                break;
            default:
                TextoPlano();
                break;
            }
        }
        // Data that ends with groups still open lacks closing braces.
        if (FError.isEmpty() && !FTerminado)
            FError = kCortado;
        return FError;
    }

private:
    void AbrirGrupo()
    {
        // Checked before pushing, so at most 64 states are saved: the 65th nested '{' sets the
        // error and stops the loop.
        if (FPila.size() >= MaxAnidamientoRtf) {
            FError = kAnidado;
            return;
        }
        FPila.append(e);
        FSaltar = 0;
    }

    void CerrarGrupo()
    {
        if (FPila.isEmpty())
            return;
        // The last font entry may end at its group's brace without a ';'.
        if (e.destino == Destino::TablaFuentes)
            RegistrarFuente();
        // The last paragraph takes what is in force inside the outer group.
        if (FPila.size() == 1)
            FinParrafo(true);
        // Restores the enclosing group's state; when the outermost group closes the stack is empty
        // and reading ends.
        e = FPila.takeLast();
        FSaltar = 0;
        FTerminado = FPila.isEmpty();
    }

    void TextoPlano()
    {
        const char *inicio = p;
        while (p < fin && *p != '\\' && *p != '{' && *p != '}' && *p != '\r' && *p != '\n')
            ++p;
        // Text of skipped destinations is consumed but discarded.
        if (e.destino == Destino::Saltar)
            return;
        for (const char *c = inicio; c < p; ++c) {
            const uchar b = uchar(*c);
            if (FSaltar > 0) {
                --FSaltar;
                continue;
            }
            // Control bytes other than tab are not text.
            if (b < 0x20 && b != '\t')
                continue;
            // Only a literal ';' ends a font name; an escaped \'3b goes through Simbolo without
            // that flag and adds ';' to the name.
            Agregar(Desde1252(b), b == ';');
        }
    }

    // Controls, object marks and non-characters are not text a template
    // can show or write back.
    static bool EsTexto(char16_t c)
    {
        // The C1 range also drops the five undefined Windows-1252 bytes, which Desde1252 leaves at
        // their own value.
        if (c < 0x20)
            return c == u'\t';
        return !(c >= 0x7F && c < 0xA0) && c != QChar::ObjectReplacementCharacter && c != 0xFFFE && c != 0xFFFF;
    }

    // `finNombre`: a literal ";", which ends a name of the font table.
    void Agregar(char16_t c, bool finNombre = false)
    {
        if (!EsTexto(c))
            return;
        // In the font table characters build the current name, and ';' closes it.
        if (e.destino == Destino::TablaFuentes) {
            if (finNombre)
                RegistrarFuente();
            else
                FNombreFuente += QChar(c);
            return;
        }
        // Characters of skipped groups are dropped.
        if (e.destino != Destino::Texto)
            return;
        // The first character after a \par opens the new block.
        AbrirParrafo();
        const FormatoRtf k = Clave();
        // Characters gather while the formatting stays the same; a change flushes them as one
        // insertText, so "ab\b c" makes two inserts.
        if (!FPendiente.isEmpty() && k != FClavePendiente)
            Volcar();
        FClavePendiente = k;
        FPendiente += QChar(c);
    }

    // Stores the trimmed name under the number of the last \f seen; an entry without a number or
    // with an empty name is dropped, and a later entry with the same number replaces the earlier
    // one.
    void RegistrarFuente()
    {
        const QString nombre = FNombreFuente.trimmed();
        FNombreFuente.clear();
        if (FFuenteTabla >= 0 && !nombre.isEmpty())
            FFuentes.insert(FFuenteTabla, nombre);
        FFuenteTabla = -1;
    }

    // The default font is resolved here: a group that set no \f takes the current \deff, so after
    // \deff2 text before any \f is font 2.
    FormatoRtf Clave() const
    {
        return {e.fuente < 0 ? FDeff : e.fuente, e.mediosPuntos, e.negrita, e.cursiva, e.subrayado, e.tachado};
    }

    // Caches the last format built, as consecutive runs often share it; the returned reference
    // stays valid until a call with a different key.
    const QTextCharFormat &Formato(const FormatoRtf &k)
    {
        if (FHayFormato && k == FClaveFormato)
            return FFormato;
        // A number missing from the table falls back to the \deff font, then to the document's
        // default family.
        QString familia = FFuentes.value(k.fuente);
        if (familia.isEmpty())
            familia = FFuentes.value(FDeff, FDocumento.defaultFont().family());
        FFormato = QTextCharFormat();
        FFormato.setFontFamilies({familia});
        // Half points back to points: \fs21 gives 10.5.
        FFormato.setFontPointSize(k.mediosPuntos / 2.0);
        // Only Bold or Normal is set, matching the writer's DemiBold threshold.
        FFormato.setFontWeight(k.negrita ? QFont::Bold : QFont::Normal);
        FFormato.setFontItalic(k.cursiva);
        FFormato.setFontUnderline(k.subrayado);
        FFormato.setFontStrikeOut(k.tachado);
        FClaveFormato = k;
        FHayFormato = true;
        return FFormato;
    }

    // Inserts the buffered run with its format at the cursor, which then stands after it.
    void Volcar()
    {
        if (FPendiente.isEmpty())
            return;
        FCursor.insertText(FPendiente, Formato(FClavePendiente));
        FPendiente.clear();
    }

    // A paragraph is begun by what follows a \par, so the \par that ends
    // the last paragraph adds no empty line.
    void AbrirParrafo()
    {
        // Nothing to do unless a \par is waiting; the first paragraph uses the block the cleared
        // document already has.
        if (!FParrafoPendiente)
            return;
        FCursor.insertBlock();
        FParrafoPendiente = false;
    }

    // Paragraph attributes are those in force at the paragraph's end.
    void FinParrafo(bool ultimo)
    {
        // After a final \par there is nothing left to finish, so no empty block is added: "{\rtf1
        // a\par}" gives one paragraph, as the writer's \par after every paragraph expects.
        if (ultimo && FParrafoPendiente)
            return;
        // An empty paragraph between two \par still needs its block opened here.
        AbrirParrafo();
        Volcar();
        QTextBlockFormat bf;
        bf.setAlignment(e.alineacion == Alineacion::Centro    ? Qt::AlignHCenter
                        : e.alineacion == Alineacion::Derecha ? Qt::AlignRight
                        : e.alineacion == Alineacion::Justificada ? Qt::AlignJustify
                                                                  : Qt::AlignLeft);
        FCursor.setBlockFormat(bf);
        // An empty block keeps the character format in force, so its height survives, matching the
        // writer's empty-line case.
        if (FCursor.block().length() <= 1)
            FCursor.setBlockCharFormat(Formato(Clave()));
        // After the last paragraph no further block is owed.
        FParrafoPendiente = !ultimo;
    }

    // Reads letters, an optional '-' and digits, then one delimiting space, which is consumed; a
    // backslash followed by a non-letter goes to Simbolo.
    void Control()
    {
        if (p >= fin)
            return;
        const uchar c = uchar(*p);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            Simbolo();
            return;
        }
        const char *inicio = p;
        while (p < fin && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
            ++p;
        // A word longer than 32 letters matches nothing in the table; the cut only bounds the key.
        const QByteArray palabra = QByteArray::fromRawData(inicio, int(std::min<qsizetype>(p - inicio, 32)));
        bool conParametro = false;
        qint64 parametro = 0;
        bool negativo = false;
        // '-' counts only when a digit follows; otherwise it stays in the input and is read as
        // text.
        if (p + 1 < fin && *p == '-' && *(p + 1) >= '0' && *(p + 1) <= '9') {
            negativo = true;
            ++p;
        }
        while (p < fin && *p >= '0' && *p <= '9') {
            conParametro = true;
            // Digits stop accumulating once the value reaches 10^11, so a long run cannot
            // overflow; the value is then clamped to int, e.g. \fs99999999999999 gives 2147483647,
            // which Fs clamps again to 2000.
            if (parametro < 100000000000LL)
                parametro = parametro * 10 + (*p - '0');
            ++p;
        }
        // The space after a word belongs to it and is no text.
        if (p < fin && *p == ' ')
            ++p;
        if (negativo)
            parametro = -parametro;
        const int n = int(std::clamp<qint64>(parametro, -2147483647LL, 2147483647LL));

        const auto i = Palabras().constFind(palabra);
        // Unknown words are skipped with their parameter; their group's text is still read unless
        // the group began with \*.
        if (i == Palabras().cend())
            return;
        // Checked before the fallback count, so raw bytes are never text; the count is limited to
        // the bytes left, so a huge N ends the data.
        if (i->orden == Orden::Bin) {
            // Raw bytes follow: they may hold braces and backslashes.
            if (conParametro && n > 0)
                p += std::min<qint64>(n, fin - p);
            return;
        }
        if (FSaltar > 0) {
            --FSaltar;
            return;
        }
        Ejecutar(*i, conParametro, n);
    }

    void Ejecutar(const Accion &a, bool conParametro, int n)
    {
        // A toggle without a parameter or with a non-zero one turns on: \b sets bold, \b0 clears
        // it.
        const bool activo = !conParametro || n != 0;
        if (e.destino == Destino::TablaFuentes) {
            if (a.orden == Orden::F) {
                RegistrarFuente();
                FFuenteTabla = n;
            } else if (a.orden == Orden::U && conParametro) {
                Agregar(char16_t(n < 0 ? n + 65536 : n));
                FSaltar = e.uc;
            } else if (a.orden == Orden::Tab) {
                Agregar(u'\t');
            } else if (a.orden == Orden::Uc) {
                e.uc = std::max(0, n);
            } else if (a.orden == Orden::Destino) {
                e.destino = Destino::Saltar;
            }
            return;
        }
        if (e.destino == Destino::Saltar)
            return;
        switch (a.orden) {
        case Orden::Par: FinParrafo(false); break;
        case Orden::Line: Agregar(0x2028); break;
        case Orden::Tab:
        case Orden::Cell: Agregar(u'\t'); break;
        // \pard resets only alignment here; character attributes are untouched.
        case Orden::Pard: e.alineacion = Alineacion::Izquierda; break;
        case Orden::Ql: e.alineacion = Alineacion::Izquierda; break;
        case Orden::Qc: e.alineacion = Alineacion::Centro; break;
        case Orden::Qr: e.alineacion = Alineacion::Derecha; break;
        case Orden::Qj: e.alineacion = Alineacion::Justificada; break;
        // \plain restores the RTF defaults, with the font back to "none set", which then follows
        // \deff.
        case Orden::Plain:
            e.fuente = -1;
            e.mediosPuntos = kMediosPuntosRtf;
            e.negrita = e.cursiva = e.subrayado = e.tachado = false;
            break;
        case Orden::F: e.fuente = std::max(0, n); break;
        // \deff may come after text; only runs keyed afterwards see the new value.
        case Orden::Deff: FDeff = std::max(0, n); break;
        case Orden::Fs:
            // \fs0 and negative sizes are ignored; the rest are clamped to 2..2000 half points, so
            // \fs1 gives 2.
            if (n > 0)
                e.mediosPuntos = std::clamp(n, kMinMediosPuntos, kMaxMediosPuntos);
            break;
        case Orden::B: e.negrita = activo; break;
        case Orden::I: e.cursiva = activo; break;
        case Orden::Ul:
        case Orden::UlVariante: e.subrayado = activo; break;
        case Orden::UlNone: e.subrayado = false; break;
        case Orden::Strike:
        case Orden::StrikeD: e.tachado = activo; break;
        case Orden::U:
            // "\u" without a number is no character, and has no fallback.
            if (!conParametro)
                break;
            Agregar(char16_t(n < 0 ? n + 65536 : n));
            FSaltar = e.uc;
            break;
        case Orden::Uc: e.uc = std::max(0, n); break;
        case Orden::FontTbl: e.destino = Destino::TablaFuentes; break;
        case Orden::Destino: e.destino = Destino::Saltar; break;
        case Orden::Caracter: Agregar(a.caracter); break;
        case Orden::Bin: break;
        }
    }

    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Handles a backslash followed by a non-letter; "\*" marks its group as an optional
    // destination, skipped whatever word follows.
    void Simbolo()
    {
        const char s = *p++;
        if (s == '*') {
            e.destino = Destino::Saltar;
            return;
        }
        int byte = -1;
        if (s == '\'') {
            // A \' without two hex digits is dropped, and what follows is read again as ordinary
            // input.
            if (fin - p < 2 || Hex(p[0]) < 0 || Hex(p[1]) < 0)
                return;
            byte = Hex(p[0]) * 16 + Hex(p[1]);
            p += 2;
        }
        if (FSaltar > 0) {
            --FSaltar;
            return;
        }
        switch (s) {
        case '\\':
        case '{':
        case '}': Agregar(char16_t(s)); break;
        // The byte goes through Agregar, so an escaped ';' in a font name is kept in the name.
        case '\'': Agregar(Desde1252(uchar(byte))); break;
        // ~ is a non-breaking space and _ a non-breaking hyphen.
        case '~': Agregar(0x00A0); break;
        case '_': Agregar(0x2011); break;
        // A backslash before a line break ends a paragraph as \par does.
        case '\r':
        case '\n':
            if (e.destino == Destino::Texto)
                FinParrafo(false);
            break;
        default: break;   // "\-" optional hyphen, "\|", "\:" ... have no text
        }
    }

    // p is the read position and only moves forward; fin is one past the last byte.
    const char *p;
    const char *fin;
    QTextDocument &FDocumento;
    QTextCursor FCursor;
    // e is the current group's state; FPila holds the states saved by each open '{'.
    EstadoGrupo e;
    QList<EstadoGrupo> FPila;
    // Font numbers to families, from the font table; numbers may be sparse.
    QHash<int, QString> FFuentes;
    int FDeff = 0;
    // The number of the table entry whose name is being collected, -1 when none.
    int FFuenteTabla = -1;
    QString FNombreFuente;
    // Text waiting to be inserted with the format keyed by FClavePendiente.
    QString FPendiente;
    FormatoRtf FClavePendiente;
    // Cache of the last format built by Formato, valid while FHayFormato is set.
    QTextCharFormat FFormato;
    FormatoRtf FClaveFormato;
    bool FHayFormato = false;
    int FSaltar = 0;   // characters of a Unicode escape's fallback still to skip
    bool FTerminado = false;
    bool FParrafoPendiente = false;   // a \par was read, no text after it yet
    QString FError;
};

} // namespace

QByteArray EscribirRtf(const QTextDocument &documento)
{
    return EscritorRtf(documento).Escribir();
}

// The document is cleared first, so it is emptied even when the data is refused for its size; true
// only when the reader gave no reason.
bool LeerRtf(const QByteArray &datos, QTextDocument &documento, QString *error)
{
    QString motivo;
    documento.clear();
    if (datos.size() > MaxBytesRtf) {
        motivo = kGrande;
    } else {
        // One edit block: the layout is redone once, not once per run.
        const bool deshacer = documento.isUndoRedoEnabled();
        documento.setUndoRedoEnabled(false);
        {
            // A cursor apart from the reader's opens the edit block that spans all of the reader's
            // inserts.
            QTextCursor bloque(&documento);
            bloque.beginEditBlock();
            motivo = LectorRtf(datos, documento).Leer();
            bloque.endEditBlock();
        }
        documento.setUndoRedoEnabled(deshacer);
        // A failed read may have inserted part of the text, which is discarded.
        if (!motivo.isEmpty())
            documento.clear();
    }
    if (error)
        *error = motivo;
    return motivo.isEmpty();
}

// Existence and size are checked before opening, so a missing or oversized file gives its reason
// without being read.
bool LeerFicheroRtf(const QString &fichero, QTextDocument &documento, QString *error)
{
    QString motivo;
    QFile f(fichero);
    if (!QFileInfo::exists(fichero))
        motivo = QStringLiteral("no existe");
    else if (QFileInfo(fichero).size() > MaxBytesRtf)
        motivo = kGrande;
    else if (!f.open(QIODevice::ReadOnly))
        motivo = f.errorString();
    else if (LeerRtf(f.read(MaxBytesRtf + 1), documento, &motivo))
        return true;
    // Every failure reaches here and leaves the document empty, e.g. "La plantilla t.rtf no se
    // puede leer: no existe."
    documento.clear();
    if (error)
        *error = QStringLiteral("La plantilla %1 no se puede leer: %2.").arg(QDir::toNativeSeparators(fichero), motivo);
    return false;
}
