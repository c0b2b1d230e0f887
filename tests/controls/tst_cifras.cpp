// Numbers in the grid's cells: one wider than its column is painted whole
// and smaller, or marked as not fitting, never cut to another amount. The
// cells are painted by the grid itself onto a device that keeps the texts.
#include <QtTest>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <memory>

#include "dmgen.h"
#include "kqDBGRID.h"
#include "pintado.h"
#include "testutil.h"
#include "umsg.h"

namespace {

bool tieneCifras(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

class tst_cifras : public QObject
{
    Q_OBJECT

    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;

private slots:
    void initTestCase()
    {
        carpeta = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(carpeta->ok);
        dm = std::make_unique<Tdmgeneral>();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
        QVERIFY(q.exec(QStringLiteral("delete from fminm")));
        QVERIFY(q.exec(QStringLiteral("insert into fminm (COD, DIR, PRECIOVENTA) "
                                      "values (123456789, 'Calle de la Constitución, 123', 2000000000)")));
    }
    void cleanupTestCase()
    {
        dm.reset();
        carpeta.reset();
    }

    void numeroQueNoCabe_data();
    void numeroQueNoCabe();
};

void tst_cifras::numeroQueNoCabe_data()
{
    QTest::addColumn<bool>("propios");     // the form's own fields; else one per column of the query
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");    // what the cell shows when it fits
    QTest::addColumn<double>("ancho");     // the column, against the text's width
    QTest::addColumn<QString>("esperado"); // "entero": whole at full size; "menor": whole, smaller; "marca"; "cortado"

    // A price as the demand list shows it, right-aligned.
    QTest::newRow("price fits") << true << "PRECIOVENTA" << "2.000.000.000" << 1.5 << "entero";
    QTest::newRow("price, narrow column") << true << "PRECIOVENTA" << "2.000.000.000" << 0.7 << "menor";
    QTest::newRow("price, very narrow column") << true << "PRECIOVENTA" << "2.000.000.000" << 0.3 << "marca";
    // A number with no text of its own, left-aligned (a code).
    QTest::newRow("code, narrow column") << true << "COD" << "123456789" << 0.7 << "menor";
    // Columns made from the query: its numbers are right-aligned.
    QTest::newRow("query's price, narrow") << false << "PRECIOVENTA" << "2000000000" << 0.6 << "menor";
    QTest::newRow("query's code, narrow") << false << "COD" << "123456789" << 0.8 << "menor";
    // Words are cut at their column as always.
    QTest::newRow("address, narrow") << true << "DIR" << "Calle de la Constitución, 123" << 0.5 << "cortado";
}

void tst_cifras::numeroQueNoCabe()
{
    QFETCH(bool, propios);
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(double, ancho);
    QFETCH(QString, esperado);

    QSqlQueryModel modelo;
    modelo.setQuery(QStringLiteral("select COD, DIR, PRECIOVENTA from fminm"), QSqlDatabase::database(QStringLiteral("beta")));
    TkqDBGRID g;
    g.setObjectName(QStringLiteral("gridcifras"));
    if (propios) {
        TkqGridField cod;
        cod.FieldName = QStringLiteral("COD");
        TkqGridField dir;
        dir.FieldName = QStringLiteral("DIR");
        TkqGridField precio;
        precio.FieldName = QStringLiteral("PRECIOVENTA");
        precio.Alignment = taRightJustify;
        precio.OnGetText = [](const QVariant &v, int) { return FormatoNumero(v.toDouble(), 0); };
        g.SetFields({cod, dir, precio});
    }
    g.SetDataSource(&modelo);
    g.Loaded();
    g.resize(600, 150);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const int c = g.ColumnaDeCampo(campo);
    QVERIFY(c >= 0);
    QCOMPARE(g.TextoCelda(0, c), texto);

    // Only this column, so every text painted is one of its cells.
    for (int i = 0; i < g.model()->columnCount(); ++i)
        g.setColumnHidden(i, i != c);
    const QFontMetricsF fm(g.font());
    g.horizontalHeader()->resizeSection(c, qCeil(fm.horizontalAdvance(texto) * ancho) + 4);
    g.SetFilaActual(-1);
    const QRect celda = g.visualRect(g.model()->index(0, c));

    testutil::TextosPintados pintados(g.viewport()->size(), g.logicalDpiX());
    g.viewport()->render(&pintados);
    // What the grid painted for this cell, cut or not.
    QList<testutil::TextosPintados::Texto> enCelda;
    for (const auto &t : pintados.textos)
        if (t.caja.center().y() > celda.top() && t.caja.center().y() < celda.bottom())
            enCelda << t;
    QStringList vistos;
    for (const auto &t : enCelda)
        vistos << QStringLiteral("\"%1\" at %2..%3").arg(t.texto).arg(t.caja.left()).arg(t.caja.right());
    const QString informe = QStringLiteral("cell %1..%2: %3").arg(celda.left()).arg(celda.right() + 1).arg(vistos.join(u' '));
    QVERIFY2(enCelda.size() == 1, qPrintable(informe));
    const auto &t = enCelda.first();
    const QRectF dentro = QRectF(celda).adjusted(-0.5, -0.5, 0.5, 0.5);
    const qreal alto = fm.ascent() + fm.descent();

    if (esperado == QLatin1String("marca")) {
        QVERIFY2(!tieneCifras(t.texto) && !t.texto.isEmpty() && t.texto.count(u'#') == t.texto.size(), qPrintable(informe));
        QVERIFY2(dentro.contains(t.caja), qPrintable(informe));
        return;
    }
    QVERIFY2(t.texto == texto, qPrintable(informe));
    if (esperado == QLatin1String("cortado")) {
        QVERIFY2(t.caja.width() > celda.width() && qAbs(t.caja.height() - alto) < 0.5, qPrintable(informe));
        QCOMPARE(t.caja.left(), qreal(celda.left() + 2));
        return;
    }
    QVERIFY2(dentro.contains(t.caja), qPrintable(informe));
    if (esperado == QLatin1String("entero")) {
        QVERIFY2(qAbs(t.caja.height() - alto) < 0.5, qPrintable(informe));
        QVERIFY2(qAbs(t.caja.right() - (celda.right() + 1 - 2)) < 1, qPrintable(informe));   // right-aligned
    } else {
        // Smaller, but still to be read, and filling the column.
        QVERIFY2(t.caja.height() < alto * 0.95 && t.caja.height() >= alto * 0.5, qPrintable(informe));
        QVERIFY2(t.caja.width() >= celda.width() - 5, qPrintable(informe));
    }
}

QTEST_MAIN(tst_cifras)
#include "tst_cifras.moc"
