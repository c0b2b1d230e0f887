// The donation dialog's layout: with its own texts and with the longer
// texts of a language file, every text is drawn whole inside the dialog,
// no text runs under another, and the typed text fits its area.
#include <QLabel>
#include <QSqlQuery>
#include <QtTest>

#include "dmgen.h"
#include "frdona.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "testutil.h"

namespace {

// Where a widget stands in the dialog.
QRect EnDialogo(const QWidget *w, const QWidget *dialogo)
{
    // mapTo gives the widget's top-left corner in the dialog's coordinates, which only works when
    // w lies inside dialogo; paired with the widget's own size, this yields the rectangle compared
    // in every placement and overlap check.
    return QRect(w->mapTo(dialogo, QPoint(0, 0)), w->size());
}

// The rectangle a label's text needs, drawn in its contents rectangle.
QRect TextoDe(const QLabel *l)
{
    // Measures the text the way the label lays it out: without TextWordWrap a wrapping label would
    // measure as one long line and look far wider than its area.
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    // Measured inside the contents rectangle, the result can still come out larger than that
    // rectangle when the text does not fit, and that overflow is what the test looks for.
    return l->fontMetrics().boundingRect(l->contentsRect(), flags, l->text());
}

} // namespace

class TstDonacion : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;

private Q_SLOTS:
    // Runs before each data row, so every row gets a new program folder and data module, and a
    // failed check skips that row.
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(pf->ok);
        dm = std::make_unique<Tdmgeneral>();
        QVERIFY(!dm->FalloConexion());
    }
    void cleanup()
    {
        // Releases in the reverse order of creation, so the data module goes before the folder it
        // was made in.
        dm.reset();
        pf.reset();
    }

    void textosVisibles_data();
    void textosVisibles();
};

void TstDonacion::textosVisibles_data()
{
    QTest::addColumn<QByteArray>("idioma");   // the language file, empty for the built-in texts
    QTest::addColumn<QString>("veces");
    QTest::newRow("built-in texts") << QByteArray() << "12";
    // Thirty digits try a count far longer than the usual one.
    QTest::newRow("built-in texts, a long count") << QByteArray() << "123456789012345678901234567890";
    // The texts are raw bytes with CRLF line ends, written to the file as they stand.
    QTest::newRow("longer texts of a language file")
        << QByteArray("167=Machen Sie eine Spende\r\n"
                      "169=Casmira wurde auf diesem Rechner bereits %s Mal gestartet, vielen Dank f\xFCr Ihr Vertrauen\r\n"
                      "170=Ich m\xF6" "chte dieses Projekt unterst\xFCtzen: bitte \xF6" "ffnen Sie die Seite, auf der ich "
                      "eine Spende machen kann.\r\n"
                      "171=Es tut mir leid, aber ich m\xF6" "chte im Moment keinen einzigen Cent f\xFCr dieses "
                      "Programm ausgeben.\r\n"
                      "172=Ich habe bereits gespendet, vielen Dank f\xFCr die Erinnerung.\r\n")
        << "4321";
}

void TstDonacion::textosVisibles()
{
    QFETCH(QByteArray, idioma);
    QFETCH(QString, veces);
    // Only rows with a language file write it under idiomas and set Preferencias/Idioma; the
    // built-in rows leave that setting alone.
    if (!idioma.isEmpty()) {
        QVERIFY(QDir(pf->path()).mkpath("idiomas"));
        QFile lng(pf->path() + "/idiomas/deutsch.lng");
        QVERIFY(lng.open(QIODevice::WriteOnly));
        lng.write(idioma);
        lng.close();
        pf->set("Preferencias", "Idioma", "deutsch.lng");
    }
    // The dialog must show this value: Label4 is later expected to contain it.
    pf->set("Preferencias", "BackupDesde", veces);
    QSqlQuery q(QSqlDatabase::database("beta"));
    QVERIFY(q.exec("insert into fminm (COD) values (100000)"));

    TfrDonacion f;
    f.show();
    // Waits until the window is on screen so the layout is final before anything is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.Label4->text().contains(veces));
    QVERIFY(f.width() >= 401);
    QVERIFY(f.height() >= 252);

    const QList<QLabel *> etiquetas{f.labelnumreg, f.Label4, f.wwwDonacion, f.kqLinkLabel1, f.kqLinkLabel2};
    QList<QWidget *> textos(etiquetas.begin(), etiquetas.end());
    // kqLabelfx is checked for placement and overlap, but its text is checked through its own
    // character layout, not through TextoDe.
    textos << f.kqLabelfx;
    for (QWidget *w : textos)
        QVERIFY2(f.rect().contains(EnDialogo(w, &f)), qPrintable(w->objectName()));
    for (QLabel *l : etiquetas) {
        const QRect texto = TextoDe(l);
        QVERIFY2(l->contentsRect().contains(texto),
                 qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                                .arg(l->objectName())
                                .arg(texto.width())
                                .arg(texto.height())
                                .arg(l->contentsRect().width())
                                .arg(l->contentsRect().height())));
    }
    // The typed text: every character within the area, the last line included.
    const QFontMetrics fm(f.kqLabelfx->font());
    // Each item has a character and its position; x plus advance gives its right edge. With a
    // width of 300, a character at x 290 with an advance of 12 reaches 302 and fails.
    const auto trazos = f.kqLabelfx->Disposicion();
    QVERIFY(!trazos.isEmpty());
    for (const auto &t : trazos)
        QVERIFY2(t.pos.x() + fm.horizontalAdvance(t.caracter) <= f.kqLabelfx->width()
                     && t.pos.y() + fm.height() <= f.kqLabelfx->height(),
                 qPrintable(QStringLiteral("'%1' at %2,%3 in %4x%5")
                                .arg(t.caracter)
                                .arg(t.pos.x())
                                .arg(t.pos.y())
                                .arg(f.kqLabelfx->width())
                                .arg(f.kqLabelfx->height())));
    // No text runs under another.
    for (int i = 0; i < textos.size(); ++i)
        for (int j = i + 1; j < textos.size(); ++j)
            QVERIFY2(!EnDialogo(textos[i], &f).intersects(EnDialogo(textos[j], &f)),
                     qPrintable(textos[i]->objectName() + " / " + textos[j]->objectName()));
}

// Runs every slot; the three data rows each run textosVisibles between init and cleanup.
QTEST_MAIN(TstDonacion)
#include "tst_donacion.moc"
