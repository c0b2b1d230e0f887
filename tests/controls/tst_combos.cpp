/*
 * Checks how the combo boxes map table codes to names and back. NombreTipo and NombreOperacion
 * return a name for each code in their table and "?" for any code outside it. TkqComboTipos and
 * TkqComboOPs list their table's entries sorted case-insensitively, yet SetCodigo and GetCodigo
 * still use table positions. A code outside the list, or an item that is not one of the loaded
 * entries, leaves GetCodigo at -1. A plain TkqComboBox gets its entries from CargarElementos, and
 * its codes follow the order of that loaded list rather than the displayed order.
 */
#include <QSignalSpy>
#include <QTest>

#include "kqComboBox.h"

class TestCombos : public QObject
{
    Q_OBJECT
private slots:
    void nombres_data();
    void nombres();
    void codigosIdaYVuelta();
    void listaOrdenadaCodigosDeTabla();
    void codigoFueraDeRango_data();
    void codigoFueraDeRango();
    void comboVacioYTextoAjeno();
};

void TestCombos::nombres_data()
{
    // When true the row is checked against NombreTipo, otherwise against NombreOperacion. The "?"
    // rows take codes just outside each table, at both ends.
    QTest::addColumn<bool>("tipos");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("tipo 0") << true << 0 << "cualquiera";
    QTest::newRow("tipo 11") << true << 11 << "Garaje abierto";
    QTest::newRow("tipo 17") << true << 17 << "Plazagaraje";
    QTest::newRow("tipo 19") << true << 19 << "Piso";
    QTest::newRow("tipo 20") << true << 20 << "?";
    QTest::newRow("tipo -1") << true << -1 << "?";
    QTest::newRow("op 0") << false << 0 << "(NO definido)";
    QTest::newRow("op 2") << false << 2 << "Venta";
    QTest::newRow("op 5") << false << 5 << "Compartir piso";
    QTest::newRow("op 6") << false << 6 << "?";
    QTest::newRow("op -3") << false << -3 << "?";
}

void TestCombos::nombres()
{
    QFETCH(bool, tipos);
    QFETCH(int, codigo);
    QFETCH(QString, nombre);
    QCOMPARE(tipos ? NombreTipo(codigo) : NombreOperacion(codigo), nombre);
}

void TestCombos::codigosIdaYVuelta()
{
    TkqComboTipos tipos;
    TkqComboOPs ops;
    // There are 20 types and 6 operations, and the two loops below walk every code of each.
    QCOMPARE(tipos.count(), 20);
    QCOMPARE(ops.count(), 6);
    QCOMPARE(tipos.GetCodigo(), -1);   // nothing chosen after loading
    for (int c = 0; c < 20; ++c) {
        tipos.SetCodigo(c);
        // The text shown must be the table entry at that code, so sorting the items does not shift
        // the codes.
        QCOMPARE(tipos.currentText(), TablaTipos.at(c));
        QCOMPARE(tipos.GetCodigo(), c);
    }
    for (int c = 0; c < 6; ++c) {
        ops.SetCodigo(c);
        QCOMPARE(ops.currentText(), TablaOperaciones.at(c));
        QCOMPARE(ops.GetCodigo(), c);
    }
    QVERIFY(!tipos.isEditable());
}

void TestCombos::listaOrdenadaCodigosDeTabla()
{
    TkqComboTipos tipos;
    QStringList items;
    for (int i = 0; i < tipos.count(); ++i)
        items << tipos.itemText(i);
    // The expected list is the table sorted with the same case-insensitive comparison.
    QStringList esperado = TablaTipos;
    std::sort(esperado.begin(), esperado.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(items, esperado);
    QCOMPARE(items.first(), QStringLiteral("Adosado"));

    // Picking by position in the sorted list still gives the table code.
    QSignalSpy cambio(&tipos, &QComboBox::currentIndexChanged);
    tipos.setCurrentIndex(items.indexOf(QStringLiteral("Piso")));
    QCOMPARE(tipos.GetCodigo(), 19);
    // A single pick must emit currentIndexChanged exactly once.
    QCOMPARE(cambio.count(), 1);
}

void TestCombos::codigoFueraDeRango_data()
{
    QTest::addColumn<int>("codigo");
    QTest::newRow("20") << 20;
    QTest::newRow("-1") << -1;
}

void TestCombos::codigoFueraDeRango()
{
    QFETCH(int, codigo);
    TkqComboTipos tipos;
    // A valid code is chosen first, so the test shows that an out-of-range code clears an earlier
    // selection instead of keeping it.
    tipos.SetCodigo(5);
    tipos.SetCodigo(codigo);
    QCOMPARE(tipos.currentIndex(), -1);
    QCOMPARE(tipos.GetCodigo(), -1);
}

void TestCombos::comboVacioYTextoAjeno()
{
    TkqComboBox vacio;
    QCOMPARE(vacio.count(), 0);
    // With no entries loaded, any code reads back as -1.
    vacio.SetCodigo(0);
    QCOMPARE(vacio.GetCodigo(), -1);

    // Names match case-insensitively when selecting, exactly when reading back.
    TkqComboBox c;
    c.CargarElementos({QStringLiteral("uno"), QStringLiteral("Dos")});
    c.SetCodigo(1);
    QCOMPARE(c.currentText(), QStringLiteral("Dos"));
    QCOMPARE(c.GetCodigo(), 1);
    // An item added with addItem is not among the loaded entries, so selecting it makes GetCodigo
    // return -1.
    c.addItem(QStringLiteral("DOS extra"));
    c.setCurrentIndex(c.count() - 1);
    QCOMPARE(c.GetCodigo(), -1);

    // Reloading replaces both entries and items.
    c.CargarElementos({QStringLiteral("b"), QStringLiteral("a")});
    QCOMPARE(c.count(), 2);
    QCOMPARE(c.itemText(0), QStringLiteral("a"));
    // Code 0 is "b", the first loaded entry, even though "a" is displayed first.
    c.SetCodigo(0);
    QCOMPARE(c.currentText(), QStringLiteral("b"));
}

QTEST_MAIN(TestCombos)
#include "tst_combos.moc"
