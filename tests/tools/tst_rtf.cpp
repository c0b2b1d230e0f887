// The template's rich text as plain functions: what is written reads back
// as the same document and writes the same bytes; files of other editors
// open with their text; hostile files give a message and an empty document.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include "kqfichero.h"
#include "urtf.h"

namespace {

// A document as a reader sees it: per paragraph its alignment and its
// runs with every attribute resolved (adjacent equal runs merged, so
// fragment boundaries do not count).
QStringList Firma(const QTextDocument &doc)
{
    // Runs that set no family or size fall back to the document's default font, so a run that
    // inherits Arial and one that names Arial give the same signature.
    const QFont defecto = doc.defaultFont();
    QStringList lineas;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Only the horizontal bits count, and they are tested one by one; a block with no
        // alignment set falls through to "L".
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        QString linea = (a & Qt::AlignJustify) ? "J" : (a & Qt::AlignHCenter) ? "C" : (a & Qt::AlignRight) ? "R" : "L";
        // Reset for each paragraph, so the first run of every paragraph always gets its bracket:
        // attribute strings are never empty because they hold two slashes.
        QString anterior;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList familias = f.fontFamilies().toStringList();
            // Gives strings such as "Arial/12/bi"; any weight from DemiBold up counts as bold, and
            // an unset point size (0 or less) takes the default font's size.
            const QString atributos =
                QStringLiteral("%1/%2/%3%4%5%6")
                    .arg(familias.isEmpty() ? defecto.family() : familias.first())
                    .arg(f.fontPointSize() > 0 ? f.fontPointSize() : defecto.pointSizeF())
                    .arg(f.fontWeight() >= QFont::DemiBold ? "b" : "")
                    .arg(f.fontItalic() ? "i" : "")
                    .arg(f.fontUnderline() ? "u" : "")
                    .arg(f.fontStrikeOut() ? "s" : "");
            // A bracket is written only when the attributes change, so two adjacent fragments with
            // equal attributes read as one run, e.g. "L [Arial/12/]ab".
            if (atributos != anterior)
                linea += " [" + atributos + "]";
            anterior = atributos;
            // The text goes in as stored, so a line break inside a paragraph stays as U+2028 here
            // while toPlainText shows it as a newline.
            linea += it.fragment().text();
        }
        // A paragraph with no fragments gives just its alignment letter, e.g. "L".
        lineas << linea;
    }
    return lineas;
}

// Wraps a body in a header whose default font is f0 Arial, and adds the closing brace; rows built
// with it expect "Arial/12" runs.
QByteArray Rtf(const char *cuerpo)
{
    return QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}")
           + cuerpo + "}";
}

} // namespace

// Each slot with a _data twin runs once per row that the twin adds; QtTest pairs them by name.
class TstRtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void idaYVuelta_data();
    void idaYVuelta();
    void otrosEditores_data();
    void otrosEditores();
    void tamanosPegados_data();
    void tamanosPegados();
    void tamanosExtremos_data();
    void tamanosExtremos();
    void hostiles_data();
    void hostiles();
    void basuraTrasLaCabecera();
    void ficheros();
};

// Written, read and written again: the same bytes, the same runs, the same
// text, and only 7-bit bytes in the file (everything else is escaped).
void TstRtf::idaYVuelta_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("every style, alignment, three fonts, accents and euro")
        << QString::fromUtf8(
               "<p style=\"font-family:'DejaVu Sans'; font-size:12pt\">Normal <b>negrilla</b> <i>itálica</i> "
               "<u>subrayado</u> <s>tachado</s> <b><i><u><s>todo</s></u></i></b></p>"
               "<p align=center style=\"font-family:'DejaVu Serif'; font-size:18pt\">Centro: Ñandú, pingüino, ¿qué? ¡sí! "
               "1.234,50 €</p>"
               "<p align=right style=\"font-family:'Courier New'; font-size:9pt; white-space:pre\">Derecha\tcon\ttabuladores</p>"
               "<p align=justify><span style=\"font-family:'DejaVu Sans'; font-size:30pt\">Justificado</span> "
               "<span style=\"font-family:'Courier New'\">y otra fuente</span></p>"
               "<p><span style=\"font-size:26pt\"></span></p>"
               "<p>Última línea</p>");
    QTest::newRow("empty document") << QString();
    QTest::newRow("only empty paragraphs") << "<p></p><p align=center></p><p></p>";
    // A digit, space or hyphen right after a control word would be read as its parameter or
    // delimiter, so the writer must separate them, e.g. \b before "123".
    QTest::newRow("digits, spaces and hyphens after a control word")
        << "<p style=\"white-space:pre\"><b>123</b> <i> 4</i><u>-5</u>\t6\t 7<s> </s></p>";
    QTest::newRow("braces, backslashes and semicolons") << "<p>{\\rtf1 \\b } ; \\'41 \\u65?</p>";
    // None of these fit one Windows-1252 byte, so they must survive as Unicode escapes; the clef
    // is a surrogate pair.
    QTest::newRow("beyond Windows-1252")
        << QString::fromUtf8("<p>Ω → ✓ 𝄞 漢字 ‘comillas’ “dobles” – — … ™ ž Ÿ</p>");
    QTest::newRow("line break inside a paragraph") << "<p>uno<br/>dos<br/><br/>tres</p>";
    QTest::newRow("font names outside ASCII")
        << QString::fromUtf8("<p style=\"font-family:'Fuente Ñ; especial'\">texto</p>");
    QTest::newRow("a tab inside a font name") << "<p style=\"font-family:'Fuente\tcon tabulador'\">texto</p>";
    // Trailing empty paragraphs, one with its own size, must not be lost on the way back.
    QTest::newRow("ends with empty paragraphs") << "<p>texto</p><p></p><p style=\"font-size:20pt\"></p>";
}

void TstRtf::idaYVuelta()
{
    QFETCH(QString, html);
    QTextDocument original;
    original.setHtml(html);
    const QByteArray primera = EscribirRtf(original);

    QTextDocument leido;
    QString error;
    QVERIFY2(LeerRtf(primera, leido, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(leido.toPlainText(), original.toPlainText());
    QCOMPARE(Firma(leido), Firma(original));
    // Writing what was read must give the first bytes exactly, so nothing the writer emits is lost
    // or altered by the reader.
    QCOMPARE(EscribirRtf(leido), primera);
    // The failure message prints the whole RTF so the offending byte can be found.
    for (const char c : primera)
        QVERIFY2(uchar(c) < 0x80, primera.constData());
}

// Files of other writers: unknown groups and words are skipped, their
// text kept, escapes decoded.
void TstRtf::otrosEditores_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("firma");

    // \fs counts half points, so \fs22 gives 11 points; \'f1 and \'80 decode through code page
    // 1252. The run "Hola " keeps its space before the bold bracket.
    QTest::newRow("WordPad")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang3082{\\fonttbl{\\f0\\fnil\\fcharset0 "
                      "Calibri;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n\\pard\\sa200\\sl276"
                      "\\slmult1\\f0\\fs22\\lang10 Hola \\b mundo\\b0\\par\r\n\\pard\\qc Se\\'f1or \\'80\\par\r\n}\r\n")
        << QString::fromUtf8("Hola mundo\nSeñor €")
        << QStringList{"L [Calibri/11/]Hola  [Calibri/11/b]mundo", QString::fromUtf8("C [Calibri/11/]Señor €")};
    // Three \par give three paragraphs: the last one adds no empty paragraph after "dos", while
    // the empty middle one stays as a bare "L".
    QTest::newRow("LibreOffice: \\par closes every paragraph, an empty one before the last stays")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\r\n"
                      "\\pard\\plain \\f0\\fs24 uno\\par \\pard\\plain \\f0\\fs24\\par \\pard\\plain \\qc\\f0\\fs24 dos\\par }")
        << "uno\n\ndos"
        << QStringList{"L [Liberation Serif/12/]uno", "L", "C [Liberation Serif/12/]dos"};
    QTest::newRow("Word: the last \\par inside a group, tables of the theme after it")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\plain {\\f0\\fs22 Piso en venta}"
                      "{\\f0\\fs22 \\par }{\\*\\themedata 504b0304}{\\*\\datastore 0105}}")
        << "Piso en venta" << QStringList{"L [Calibri/11/]Piso en venta"};
    QTest::newRow("unicode escapes that are no text: no digits, object marks, controls")
        << Rtf("\\pard a\\u b\\u-4?c\\u0?d\\u13?e\\'00f\\'07g\\u9?h\\u-2?i\\'81j")
        << "abcdefg\th" "ij" << QStringList{"L [Arial/12/]abcdefg\th" "ij"};
    // \bin5 skips five raw bytes, "{}\}x", whose braces must not count as groups; the spaces on
    // both sides of each skipped group stay, hence the double spaces.
    QTest::newRow("colours, style sheet, info and a picture with raw bytes")
        << Rtf("{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title Nada}}"
               "\\pard\\cf1 antes {\\pict\\wmetafile8\\bin5 {}\\}x} despues {\\*\\unknowndest oculto} fin")
        << "antes  despues  fin" << QStringList{"L [Arial/12/]antes  despues  fin"};
    QTest::newRow("unicode with fallbacks of one and two characters")
        << Rtf("\\pard a\\u8364?b{\\uc2\\u8364\\'80\\'80c}\\u-3913?d") << QString::fromUtf8("a€b€c\uF0B7d")
        << QStringList{QString::fromUtf8("L [Arial/12/]a€b€c\uF0B7d")};
    // \deff1 makes Helvetica the default, so \plain resets to Helvetica at 12 points; the inner
    // group inherits bold and 20 points (\fs40) and adds italic only inside it.
    QTest::newRow("font table without inner groups, plain and group scope")
        << QByteArray("{\\rtf1\\ansi\\deff1{\\fonttbl\\f0\\froman Times;\\f1\\fswiss Helvetica;}"
                      "\\f0\\fs40\\b uno{\\i\\f1 dos}\\plain tres}")
        << "unodostres" << QStringList{"L [Times/20/b]uno [Helvetica/20/bi]dos [Helvetica/12/]tres"};
    // \~ is U+00A0, which the plain text shows as a space; \- adds nothing and \_ gives U+2011.
    QTest::newRow("tab, line, special characters and symbols")
        << Rtf("\\pard a\\tab b\\line c\\~d\\emdash e\\endash f\\lquote g\\rquote\\ldblquote h\\rdblquote\\bullet "
               "\\-i\\_j\\{k\\}\\\\")
        << QString::fromUtf8("a\tb\nc d—e–f‘g’“h”•i\u2011j{k}\\")
        << QStringList{QString::fromUtf8("L [Arial/12/]a\tb\u2028c\u00A0d—e–f‘g’“h”•i\u2011j{k}\\")};
    QTest::newRow("underline variants and their ends")
        << Rtf("\\pard\\uldb a\\ulnone b\\ulw c\\ul0 d\\strike e\\strike0 f\\striked1 g")
        << "abcdefg" << QStringList{"L [Arial/12/u]a [Arial/12/]b [Arial/12/u]c [Arial/12/]d [Arial/12/s]e "
                                    "[Arial/12/]f [Arial/12/s]g"};
    QTest::newRow("a tab written as \\tab inside the font table")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Fuente\\tab con;}}\\pard x\\par\r\n}")
        << "x" << QStringList{"L [Fuente\tcon/12/]x"};
    QTest::newRow("a font number missing from the table takes the default font")
        << Rtf("\\pard\\f7 x") << "x" << QStringList{"L [Arial/12/]x"};
    // Once the outer group closes the rest is ignored, an unmatched "{" included.
    QTest::newRow("text after the closing brace is ignored")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}hola}\r\nadios{") << "hola" << QStringList{"L [Arial/12/]hola"};
}

void TstRtf::otrosEditores()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, texto);
    QFETCH(QStringList, firma);
    QTextDocument doc;
    QString error;
    QVERIFY2(LeerRtf(rtf, doc, &error), qPrintable(error));
    QCOMPARE(doc.toPlainText(), texto);
    QCOMPARE(Firma(doc), firma);
}

// HTML pasted into the editor, whose own font is 8 points: sizes given in
// pixels, by <font size> or by CSS words are saved as the points shown.
void TstRtf::tamanosPegados_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<qreal>("puntos");
    // Pixels count as three quarters of a point, so 16 px gives 12; the file keeps half points, so
    // 15 px (11.25) is saved as 11.5.
    QTest::newRow("16 pixels") << "<span style=\"font-size:16px\">x</span>" << 12.0;
    QTest::newRow("15 pixels, half points rounded") << "<span style=\"font-size:15px\">x</span>" << 11.5;
    QTest::newRow("font size 1") << "<font size=1>x</font>" << 5.5;
    QTest::newRow("font size 3, the normal one") << "<font size=3>x</font>" << 8.0;
    QTest::newRow("font size 5") << "<font size=5>x</font>" << 12.0;
    QTest::newRow("font size 7") << "<font size=7>x</font>" << 19.0;
    QTest::newRow("font size +1") << "<font size=+1>x</font>" << 9.5;
    QTest::newRow("CSS x-large") << "<span style=\"font-size:x-large\">x</span>" << 12.0;
    QTest::newRow("points stay points") << "<span style=\"font-size:14pt\">x</span>" << 14.0;
    QTest::newRow("no size: the editor's") << "<span>x</span>" << 8.0;
}

void TstRtf::tamanosPegados()
{
    QFETCH(QString, html);
    QFETCH(qreal, puntos);
    QTextDocument doc;
    // Source and reader share the 8-point default, so the row with no size reads as 8.
    doc.setDefaultFont(QFont("DejaVu Sans", 8));
    // The HTML is pasted as a fragment into a document that already has its own default font, as
    // in the editor.
    QTextCursor(&doc).insertFragment(QTextDocumentFragment::fromHtml(html, &doc));
    QTextDocument leido;
    leido.setDefaultFont(QFont("DejaVu Sans", 8));
    QString error;
    QVERIFY2(LeerRtf(EscribirRtf(doc), leido, &error), qPrintable(error));
    QCOMPARE(leido.toPlainText(), QString("x"));
    // Reads the explicit point size of the first run, so the writer must store a size even where
    // the pasted HTML gave none.
    QCOMPARE(leido.firstBlock().begin().fragment().charFormat().fontPointSize(), puntos);
}

// Sizes beyond what the file keeps are saved as its largest or smallest,
// whatever their magnitude.
void TstRtf::tamanosExtremos_data()
{
    QTest::addColumn<qreal>("escrito");
    QTest::addColumn<qreal>("leido");
    QTest::newRow("1000, the largest") << 1000.0 << 1000.0;
    QTest::newRow("1500") << 1500.0 << 1000.0;
    QTest::newRow("2000000000") << 2000000000.0 << 1000.0;
    QTest::newRow("1e300") << 1e300 << 1000.0;
    // Sizes below one point are raised to 1; anything above 1000 is lowered to 1000, even 1e300.
    QTest::newRow("a quarter point") << 0.25 << 1.0;
}

void TstRtf::tamanosExtremos()
{
    QFETCH(qreal, escrito);
    QFETCH(qreal, leido);
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontPointSize(escrito);
    QTextCursor(&doc).insertText("x", f);
    QTextDocument vuelta;
    QString error;
    QVERIFY2(LeerRtf(EscribirRtf(doc), vuelta, &error), qPrintable(error));
    QCOMPARE(vuelta.firstBlock().begin().fragment().charFormat().fontPointSize(), leido);
}

// Refused with a reason, never a crash, and nothing half-read is left.
void TstRtf::hostiles_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("motivo");

    // The outer group plus 63 inner ones make 64 levels, the most accepted; one more is refused.
    QTest::newRow("64 levels, the bound") << QByteArray("{\\rtf1") + QByteArray(63, '{') + "x" + QByteArray(64, '}')
                                          << QString();
    QTest::newRow("65 levels") << QByteArray("{\\rtf1") + QByteArray(64, '{') + "x" + QByteArray(65, '}')
                               << "tiene grupos anidados a más de 64 niveles";
    // A million unclosed braces are refused by their depth and not as a truncated file, so depth
    // is checked while reading.
    QTest::newRow("a million levels") << QByteArray("{\\rtf1") + QByteArray(1000000, '{') << "tiene grupos anidados a más de 64 niveles";
    QByteArray grande = Rtf("\\pard ");
    // The letters go before the final brace, so the file is well formed and only its size is at
    // fault.
    grande.insert(grande.size() - 1, QByteArray(MaxBytesRtf, 'a'));
    QTest::newRow("more than 8 MiB") << grande << "ocupa más de 8 MiB";
    const QByteArray completo = Rtf("\\pard\\b hola\\par adios");
    QTest::newRow("truncated before the last brace") << completo.left(completo.size() - 1)
                                                      << "está cortado: le faltan llaves de cierre";
    QTest::newRow("truncated inside the font table") << completo.left(40) << "está cortado: le faltan llaves de cierre";
    QTest::newRow("truncated after a backslash") << QByteArray("{\\rtf1 a\\") << "está cortado: le faltan llaves de cierre";
    QTest::newRow("truncated in a hex escape") << QByteArray("{\\rtf1 a\\'8") << "está cortado: le faltan llaves de cierre";
    QTest::newRow("empty") << QByteArray() << "no es un fichero RTF";
    QTest::newRow("plain text") << QByteArray("Hola mundo") << "no es un fichero RTF";
    // A fixed seed gives the same garbage on every run.
    QByteArray basura(4096, 0);
    QRandomGenerator semilla(1234);
    for (char &c : basura)
        c = char(semilla.bounded(256));
    QTest::newRow("binary garbage") << basura << "no es un fichero RTF";
    // A \bin count past the end of the data is reported as a truncated file.
    QTest::newRow("a binary run longer than the file") << QByteArray("{\\rtf1 a{\\pict\\bin999999999 }b}")
                                                       << "está cortado: le faltan llaves de cierre";
    // Parameters that overflow and a 5000-letter control word are still read without error.
    QTest::newRow("huge numbers and words")
        << QByteArray("{\\rtf1\\fs99999999999999999999 a\\u99999999999 b\\f-99999999999 c\\") + QByteArray(5000, 'x')
               + "99 d\\uc99999999999\\u65 e}"
        << QString();
}

void TstRtf::hostiles()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, motivo);
    QTextDocument doc;
    // The document and the error start filled, so the test sees a success clear the error and a
    // failure empty the document.
    doc.setPlainText("lo que había");
    QString error = "sin tocar";
    const bool ok = LeerRtf(rtf, doc, &error);
    QCOMPARE(error, motivo);
    QCOMPARE(ok, motivo.isEmpty());
    if (!ok)
        QVERIFY(doc.isEmpty());
}

// Random bytes behind a valid start, braces and backslashes included:
// every case ends with a document or a reason, and a document read
// from it is written so that it reads back the same.
void TstRtf::basuraTrasLaCabecera()
{
    QRandomGenerator semilla(42);
    // RTF-significant bytes and two high bytes; sizeof minus one leaves out the terminating NUL.
    const char alfabeto[] = "{}\\'*abfsuic0123456789- ;\r\n\x80\xff";
    for (int vuelta = 0; vuelta < 300; ++vuelta) {
        QByteArray rtf("{\\rtf1");
        const int n = semilla.bounded(2000);
        for (int i = 0; i < n; ++i)
            rtf += alfabeto[semilla.bounded(int(sizeof alfabeto) - 1)];
        QTextDocument doc;
        QString error;
        const bool ok = LeerRtf(rtf, doc, &error);
        // A read succeeds exactly when it leaves no error message.
        QVERIFY2(ok != !error.isEmpty(), rtf.constData());
        if (!ok)
            continue;
        // Random input need not give back its own bytes, so only the second write is compared with
        // the first.
        const QByteArray escrito = EscribirRtf(doc);
        QTextDocument otra;
        QVERIFY(LeerRtf(escrito, otra, &error));
        QCOMPARE(EscribirRtf(otra), escrito);
    }
}

// The file is refused by its size before it is read, and the message
// names it; a written file reads back.
void TstRtf::ficheros()
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath("default.pln");
    QTextDocument doc;
    QString error;
    QVERIFY(!LeerFicheroRtf(fichero, doc, &error));
    // A missing file is refused with a message naming the path.
    QCOMPARE(error, QString("La plantilla %1 no se puede leer: no existe.").arg(fichero));

    QTextDocument original;
    original.setHtml(QString::fromUtf8("<p align=center><b>Piso en venta</b></p><p>Precio: 120.000 €</p>"));
    QVERIFY(GrabarFichero(fichero, EscribirRtf(original), &error));
    QVERIFY2(LeerFicheroRtf(fichero, doc, &error), qPrintable(error));
    QCOMPARE(Firma(doc), Firma(original));

    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file becomes MaxBytesRtf + 1 NUL bytes; read, they would be "no es un fichero RTF", so
    // the size message shows the size is checked first.
    QVERIFY(f.resize(MaxBytesRtf + 1));
    f.close();
    // The document is filled first so the failure is seen to empty it.
    doc.setPlainText("antes");
    QVERIFY(!LeerFicheroRtf(fichero, doc, &error));
    QCOMPARE(error, QString::fromUtf8("La plantilla %1 no se puede leer: ocupa más de 8 MiB.").arg(fichero));
    QVERIFY(doc.isEmpty());
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TstRtf)
#include "tst_rtf.moc"
