// Reading and writing a 1 MB shop-window template as RTF against Qt's own
// HTML of the same document (setHtml / toHtml), the floor to compare with.
// Each figure is the median of several runs.
//   bench_rtf [megabytes]
#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

#include "urtf.h"

namespace {

// Times the action the given number of times and returns the middle value after sorting; with the
// default 7 runs that is the fourth fastest, so one slow outlier does not move it.
double Mediana(const std::function<void()> &orden, int veces = 7)
{
    std::vector<double> ms;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        orden();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Paragraphs as an agency writes them: three fonts, sizes, every style, the
// three alignments, accents and prices.
void Rellenar(QTextDocument &doc, qsizetype bytesRtf)
{
    const QStringList fuentes{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("Courier New")};
    QTextCursor c(&doc);
    // Loops until the written RTF reaches the target size; the only exit is the size check below,
    // so even a zero target yields 200 paragraphs.
    for (int n = 0;; ++n) {
        QTextBlockFormat bf;
        // Cycles through left, centre and right alignment by paragraph number.
        bf.setAlignment(n % 3 == 0 ? Qt::AlignLeft : n % 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        // A new document already holds one empty block, so the first paragraph reuses it rather
        // than leaving an empty paragraph in front.
        if (n > 0)
            c.insertBlock(bf);
        else
            c.setBlockFormat(bf);
        for (int r = 0; r < 6; ++r) {
            QTextCharFormat f;
            f.setFontFamilies({fuentes[(n + r) % 3]});
            // Sizes step through 10, 12, 14, 16 and 18 points.
            f.setFontPointSize(10 + 2 * ((n + r) % 5));
            f.setFontWeight(r % 2 ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r == 2);
            f.setFontUnderline(r == 3);
            f.setFontStrikeOut(r == 4);
            c.insertText(QString::fromUtf8("Ático luminoso en el centro, 3 habitaciones,\tbaño y cocina: 185.000 € "), f);
        }
        // Checked now and then: writing is cheap next to filling.
        if (n % 200 == 199 && EscribirRtf(doc).size() >= bytesRtf)
            return;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const double megas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;

    QTextDocument original;
    // The argument may be fractional: 0.5 asks for 524288 bytes of RTF.
    Rellenar(original, qsizetype(megas * 1024 * 1024));
    const QByteArray rtf = EscribirRtf(original);
    const QString html = original.toHtml();

    QTextDocument leido;
    QString error;
    // The written RTF must read back to the same bytes; otherwise the read and write timings below
    // would not measure the same document.
    if (!LeerRtf(rtf, leido, &error) || EscribirRtf(leido) != rtf) {
        out << "the template does not read back: " << error << Qt::endl;
        return 1;
    }

    const double leerRtf = Mediana([&] {
        QTextDocument d;
        LeerRtf(rtf, d);
    });
    const double leerHtml = Mediana([&] {
        QTextDocument d;
        d.setHtml(html);
    });
    QByteArray escrito;
    QString escritoHtml;
    // Both writers work from the read-back document, so they serialize identical content.
    const double escribirRtf = Mediana([&] { escrito = EscribirRtf(leido); });
    const double escribirHtml = Mediana([&] { escritoHtml = leido.toHtml(); });

    out << "template: " << rtf.size() / 1024 << " KiB of RTF (" << html.toUtf8().size() / 1024 << " KiB as HTML), "
        << original.blockCount() << " paragraphs, " << original.characterCount() << " characters" << Qt::endl;
    out << "read:  RTF " << leerRtf << " ms, setHtml " << leerHtml << " ms, ratio " << leerRtf / leerHtml << Qt::endl;
    out << "write: RTF " << escribirRtf << " ms, toHtml " << escribirHtml << " ms, ratio " << escribirRtf / escribirHtml
        << Qt::endl;
    // The ratio of the summed times, which weights the slower operation more than an average of
    // the two ratios would.
    out << "read + write: ratio " << (leerRtf + escribirRtf) / (leerHtml + escribirHtml) << Qt::endl;
    return 0;
}
