// paises sorts names as Spanish does when a grid's title is clicked: the
// accented letters with their plain ones, on Spain's shipped data.
#include <QHeaderView>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "espana.h"
#include "frprincipal.h"
#include "kqDBGRID.h"
#include "testutil.h"

namespace {

// The names of a grid's column, top to bottom, as it shows them.
QStringList columna(TkqDBGRID *g, const QString &campo)
{
    // ColumnaDeCampo turns the field name into the grid's column, and TextoCelda reads each row's
    // text as drawn, so the list follows the order the grid shows after a sort rather than the
    // order of the underlying query.
    QStringList nombres;
    const int c = g->ColumnaDeCampo(campo);
    for (int i = 0; i < g->RecordCount(); ++i)
        nombres << g->TextoCelda(i, c);
    return nombres;
}

// The click lands 10 pixels inside the section's left edge and halfway down the header, away from
// the boundary with the column before it, so it reaches this column's title.
void pulsarTitulo(TkqDBGRID *g, const QString &campo)
{
    QHeaderView *h = g->horizontalHeader();
    const int c = g->ColumnaDeCampo(campo);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(c) + 10, h->height() / 2));
}

// `nombres` holds the names of `serie`, one right after another.
bool seguidos(const QStringList &nombres, const QStringList &serie)
{
    // Only the first occurrence of the series' first name is checked; if it is missing, indexOf
    // gives -1 and the result is false, and a series running past the end yields a shorter mid()
    // that compares unequal.
    const qsizetype i = nombres.indexOf(serie.first());
    return i >= 0 && nombres.mid(i, serie.size()) == serie;
}

} // namespace

// Every test gets its own program folder, data module and main window, built in init and released
// in cleanup, so a sort left by one test never reaches the next.
class TestOrdenPaises : public QObject {
    Q_OBJECT

private slots:
    // The order matters: the folder comes before the data module, Spain is loaded into the
    // connection named beta, and only then is the window built, so it reads the loaded rows when
    // it opens.
    void init()
    {
        carpeta = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(carpeta->ok);
        dm = std::make_unique<Tdmgeneral>();
        QVERIFY(!dm->FalloConexion());
        QVERIFY(espana::cargar(QStringLiteral("beta")));
        w = std::make_unique<TfrPrincipal>(QStringList());
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void cleanup()
    {
        // Released in the reverse order of creation, the window first and the folder last.
        w.reset();
        dm.reset();
        carpeta.reset();
    }

    // Ascending, descending, then back to the province numbers.
    void provincias()
    {
        TkqDBGRID *g = w->gridProvincias;
        pulsarTitulo(g, QStringLiteral("provincia"));
        QStringList nombres = columna(g, QStringLiteral("provincia"));
        // Spain ships 52 provinces, and all of them must be in the sorted list.
        QCOMPARE(nombres.size(), 52);
        // Accented letters sort as their plain ones: Araba/Álava falls between Almería and
        // Asturias, and Ávila after Asturias, because v follows s. A Coruña comes first, since its
        // space sorts before any letter.
        QCOMPARE(nombres.mid(0, 8), (QStringList{"A Coruña", "Albacete", "Alicante/Alacant", "Almería", "Araba/Álava",
                                                 "Asturias", "Ávila", "Badajoz"}));
        // Cáceres sits between Burgos and Cádiz because á compares as a and ce comes before di.
        QVERIFY2(seguidos(nombres, {"Burgos", "Cáceres", "Cádiz", "Cantabria"}), qPrintable(nombres.join(", ")));
        QVERIFY2(seguidos(nombres, {"Córdoba", "Cuenca"}), qPrintable(nombres.join(", ")));
        QVERIFY2(seguidos(nombres, {"Madrid", "Málaga", "Melilla", "Murcia"}), qPrintable(nombres.join(", ")));
        QCOMPARE(nombres.last(), QStringLiteral("Zaragoza"));
        // The chosen province stays chosen, wherever it moved.
        QCOMPARE(g->Valor(g->FilaActual(), QStringLiteral("provincia")).toString(), QStringLiteral("Araba/Álava"));

        // A second click on the same title reverses the order.
        pulsarTitulo(g, QStringLiteral("provincia"));
        nombres = columna(g, QStringLiteral("provincia"));
        QCOMPARE(nombres.first(), QStringLiteral("Zaragoza"));
        QVERIFY2(seguidos(nombres, {"Badajoz", "Ávila", "Asturias"}), qPrintable(nombres.join(", ")));
        QCOMPARE(nombres.last(), QStringLiteral("A Coruña"));

        // A third click drops the sort, and the rows are back in province-number order from 1 to
        // 52.
        pulsarTitulo(g, QStringLiteral("provincia"));
        QCOMPARE(g->Valor(0, QStringLiteral("idProvincia")).toInt(), 1);
        QCOMPARE(g->Valor(51, QStringLiteral("idProvincia")).toInt(), 52);
    }

    // Burgos has more towns than a query reads at once: all of them sort.
    void pueblos()
    {
        // Province 9 is Burgos. Selecting its row makes the town grid list Burgos's towns.
        TkqDBGRID *p = w->gridProvincias;
        for (int i = 0; i < p->RecordCount(); ++i)
            if (p->Valor(i, QStringLiteral("idProvincia")).toInt() == 9)
                p->SetFilaActual(i);
        TkqDBGRID *g = w->gridPoblacion;
        // Remembered so the test can check that the selection follows the town through the sort.
        const QString elegido = g->Valor(g->FilaActual(), QStringLiteral("pueblo")).toString();
        pulsarTitulo(g, QStringLiteral("pueblo"));
        const QStringList nombres = columna(g, QStringLiteral("pueblo"));
        // All 371 towns are counted, not only the rows read by the first fetch.
        QCOMPARE(nombres.size(), 371);
        // ó sorts as o, so Tórtoles falls between Torresandino and Tosantos.
        QVERIFY2(seguidos(nombres, {"Torresandino", "Tórtoles de Esgueva", "Tosantos"}), qPrintable(nombres.join(", ")));
        QVERIFY2(seguidos(nombres, {"Tubilla del Lago", "Úrbel del Castillo", "Vadocondes"}),
                 qPrintable(nombres.join(", ")));
        // The first row still belongs to province 9, so the sort did not bring in rows from
        // another province.
        QCOMPARE(g->Valor(0, QStringLiteral("RefProvincia")).toInt(), 9);
        QCOMPARE(g->Valor(g->FilaActual(), QStringLiteral("pueblo")).toString(), elegido);
    }

private:
    // Owned by the test and reset in cleanup, the window first.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<TfrPrincipal> w;
};

// QTEST_MAIN supplies main, which creates the application and runs each private slot with init
// before it and cleanup after it.
QTEST_MAIN(TestOrdenPaises)
#include "tst_ordenpaises.moc"
