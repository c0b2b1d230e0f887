/*
 * Checks how DescripcionInmueble turns one fminm row into a Spanish listing text. Each case
 * inserts a new row, built from a fixed example flat plus per-case column overrides, opens a
 * TTable on it, and compares the text, with or without a word limit. The folder, the general data
 * module and the province data module are created once for the whole test case and reset in
 * reverse order, so rows accumulate and every row gets a fresh COD. The helpers ContarPalabras and
 * TextoCantidad are checked directly.
 */
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "dmprv.h"
#include "kqdataset.h"
#include "testutil.h"
#include "utinm.h"

using Columnas = QVariantMap;

namespace {

// The heading every example shares: type, operation, town (province), surface and address
// (postcode). The double space before "de" is part of the expected text.
const QString Cabecera = QStringLiteral("Piso en Venta en Santander(Cantabria),  de 90,00 m2, CALLE MAYOR 5(39001)");

// A flat for sale in Santander: 3 bedrooms, 2 bathrooms, ready to move in,
// lift, not sunny; every other flag left blank.
Columnas Ejemplo()
{
    // The expected texts below show these codes yield "Piso", "Venta" and "Santander(Cantabria)";
    // PRECIOALQUILER only shows once OP is changed.
    return {{"TIPO", 19}, {"OP", 2}, {"COD_PROV", 39}, {"COD_POB", 54611}, {"SUP", 90.0},
            {"DIR", "CALLE MAYOR 5"}, {"C_POSTAL", "39001"}, {"PRECIOVENTA", 150000.0},
            {"PRECIOALQUILER", 650.0}, {"G_NHAB", 3}, {"G_NBAN", 2}, {"P_OK", 1},
            {"I_ASCENSOR", 1}, {"P_SOLEADO", 0}};
}

} // namespace

class TestDescripcion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void presupuesto_data();
    void presupuesto();
    void filas_data();
    void filas();
    void contarPalabras_data();
    void contarPalabras();
    void textoCantidad_data();
    void textoCantidad();

private:
    // Applies `cambios` over the example and returns the text for a limit of `maxPalabras`, where
    // 0 means no limit.
    QString describir(const Columnas &cambios, int maxPalabras);

    std::unique_ptr<testutil::ProgramFolder> m_folder;
    std::unique_ptr<Tdmgeneral> m_dmgeneral;
    std::unique_ptr<Tdmprovincias> m_dmprovincias;
    // The last COD used; rows stay in the database for the whole test case, so each call takes the
    // next code.
    int m_cod = 0;
};

// Creating Tdmgeneral opens the connection, which every later insert needs. The last check ensures
// that starting up showed no box.
void TestDescripcion::initTestCase()
{
    m_folder = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(m_folder->ok);
    m_dmgeneral = std::make_unique<Tdmgeneral>();
    QVERIFY(!m_dmgeneral->FalloConexion());
    m_dmprovincias = std::make_unique<Tdmprovincias>();
    QVERIFY(m_folder->dialogs->shown.isEmpty());
}

// Resets in the reverse order of creation, so the folder outlives both data modules.
void TestDescripcion::cleanupTestCase()
{
    m_dmprovincias.reset();
    m_dmgeneral.reset();
    m_folder.reset();
}

// Stores the example with `cambios` applied as a new fminm row and
// describes it through a table positioned on that row.
QString TestDescripcion::describir(const Columnas &cambios, int maxPalabras)
{
    Columnas fila = Ejemplo();
    // A null QVariant in `cambios` replaces the example value and is bound as SQL NULL.
    for (auto it = cambios.cbegin(); it != cambios.cend(); ++it)
        fila.insert(it.key(), it.value());
    fila.insert(QStringLiteral("COD"), ++m_cod);
    // One placeholder per column. keys() and values() of a QVariantMap come in the same key order,
    // so the names and the bound values line up.
    QStringList marcas;
    for (int i = 0; i < fila.size(); ++i)
        marcas << QStringLiteral("?");
    ExecSQL(QStringLiteral("insert into fminm (%1) values (%2)").arg(fila.keys().join(u','), marcas.join(u',')),
            fila.values());

    TTable tabla(QStringLiteral("fminm"));
    tabla.Open();
    // A missing row yields a text no case expects, so the comparison fails instead of the table
    // being used off-row.
    if (!tabla.FindKey({m_cod}))
        return QStringLiteral("<row not found>");
    return DescripcionInmueble(&tabla, maxPalabras);
}

void TestDescripcion::presupuesto_data()
{
    QTest::addColumn<int>("maxPalabras");
    QTest::addColumn<QString>("esperado");

    // The pieces follow the heading in a fixed order: bedrooms, bathrooms, features, price.
    const QString completo = Cabecera + QStringLiteral(", 3 Dormitorios, 2 Baños, listo para ocupar, ascensor, Precio 150.000,00 €");
    QTest::newRow("sin limite") << 0 << completo;
    QTest::newRow("5 corta tras la direccion") << 5 << Cabecera;
    QTest::newRow("4: justo en el limite") << 4 << Cabecera;
    QTest::newRow("3 corta tras la superficie") << 3 << QStringLiteral("Piso en Venta en Santander(Cantabria),  de 90,00 m2");
    // 14 words after "listo para ocupar": one more piece still goes in.
    QTest::newRow("14 admite una pieza mas") << 14 << completo;
    // At 13 both "ascensor" and the price are left out, though 14 keeps everything.
    QTest::newRow("13 deja fuera las de una palabra")
        << 13 << Cabecera + QStringLiteral(", 3 Dormitorios, 2 Baños, listo para ocupar");
    QTest::newRow("limite amplio") << 100 << completo;
}

void TestDescripcion::presupuesto()
{
    QFETCH(int, maxPalabras);
    QFETCH(QString, esperado);
    // No overrides, so only the limit varies.
    QCOMPARE(describir({}, maxPalabras), esperado);
}

void TestDescripcion::filas_data()
{
    QTest::addColumn<Columnas>("cambios");
    QTest::addColumn<QString>("esperado");

    const QString precio = QStringLiteral(", Precio 150.000,00 €");
    const QString rasgos = QStringLiteral(", listo para ocupar, ascensor");
    // Bound as NULL, so the column counts as empty.
    const QVariant nulo;

    // A count of 0 drops the piece, just as NULL does in the next row.
    QTest::newRow("sin dormitorios, 2 baños") << Columnas{{"G_NHAB", 0}}
        << Cabecera + QStringLiteral(", 2 Baños") + rasgos + precio;
    QTest::newRow("3 dormitorios, sin baños") << Columnas{{"G_NBAN", nulo}}
        << Cabecera + QStringLiteral(", 3 Dormitorios") + rasgos + precio;
    // A count of 1 keeps the noun singular.
    QTest::newRow("1 dormitorio, 1 baño") << Columnas{{"G_NHAB", 1}, {"G_NBAN", 1}}
        << Cabecera + QStringLiteral(", 1 Dormitorio, 1 Baño") + rasgos + precio;
    QTest::newRow("aire acondicionado una vez")
        << Columnas{{"G_NHAB", nulo}, {"G_NBAN", nulo}, {"P_SOLEADO", 1}, {"I_PSEGUR", 1}, {"I_AA", 1}, {"I_CALIND", 1}}
        << Cabecera + QStringLiteral(", listo para ocupar, soleado, ascensor, puerta de seguridad, aire acondicionado, calefacion individual") + precio;
    // Both NULL and an empty string leave a flag unset, so "listo para ocupar" and "ascensor"
    // disappear.
    QTest::newRow("banderas vacias no cuentan")
        << Columnas{{"G_NHAB", nulo}, {"G_NBAN", nulo}, {"P_OK", nulo}, {"I_ASCENSOR", QString()}}
        << Cabecera + precio;
    // "sin barreras arquitectónicas" needs both P_PANCHA and P_RAMPA; the next row shows that one
    // alone adds nothing.
    QTest::newRow("sin barreras con ambas")
        << Columnas{{"G_NHAB", nulo}, {"G_NBAN", nulo}, {"P_OK", 0}, {"I_ASCENSOR", 0}, {"P_PANCHA", 1}, {"P_RAMPA", 1}}
        << Cabecera + QStringLiteral(", sin barreras arquitectónicas") + precio;
    QTest::newRow("sin barreras con una sola")
        << Columnas{{"G_NHAB", nulo}, {"G_NBAN", nulo}, {"P_OK", 0}, {"I_ASCENSOR", 0}, {"P_PANCHA", 1}}
        << Cabecera + precio;
    // The output order is fixed by the description, not by the map. "ascensor" still comes from
    // the example's I_ASCENSOR.
    QTest::newRow("todas las banderas en orden")
        << Columnas{{"G_NHAB", nulo}, {"G_NBAN", nulo}, {"P_M8", 1}, {"P_SOLEADO", 1}, {"P_PANCHA", 1}, {"P_RAMPA", 1},
                    {"I_ARME", 1}, {"I_SMADERA", 1}, {"I_HIDRO", 1}, {"I_DVEN", 1}, {"I_COCINA", 1}, {"I_BANYO", 1},
                    {"I_VPVC", 1}, {"I_VALUMINIO", 1}, {"I_PSEGUR", 1}, {"I_AA", 1}, {"I_CALIND", 1}, {"I_CALCEN", 1},
                    {"E_BCOM", 1}, {"E_ZJARDIN", 1}, {"E_VIGILANCIA", 1}, {"E_PISCINA", 1}, {"E_ZCOMERCIAL", 1},
                    {"E_PGARAJE", 1}, {"E_METRO", 1}, {"E_TENIS", 1}, {"E_TRASTERO", 1}, {"E_GARAJE", 1}, {"O_ADOM", 1}}
        << Cabecera + QStringLiteral(", listo para ocupar, construcion nueva, soleado, sin barreras arquitectónicas, "
                                     "armarios empotrados, suelo de madera, baño de hidromasaje, cocina, ascensor, "
                                     "ventanas de PVC, ventanas de aluminio, puerta de seguridad, aire acondicionado, "
                                     "calefacion individual, calefacion central, buenas comunicaciones, zonas ajardinadas, "
                                     "vigilancia privada, piscina, zona comercial, plaza de garaje, renfe/metro, "
                                     "pista de tenis, trastero, garaje") + precio;
    // A rent operation prices from PRECIOALQUILER, with a dot for thousands and a comma for
    // decimals: 1250.5 becomes "1.250,50 €".
    QTest::newRow("alquiler da la renta")
        << Columnas{{"OP", 1}, {"G_NHAB", nulo}, {"G_NBAN", nulo}, {"P_OK", nulo}, {"I_ASCENSOR", nulo}, {"PRECIOALQUILER", 1250.5}}
        << QStringLiteral("Piso en Alquiler en Santander(Cantabria),  de 90,00 m2, CALLE MAYOR 5(39001), Precio 1.250,50 €");
    // With no address and no postcode, the empty "()" stays in the text.
    QTest::newRow("sin direccion ni codigo postal")
        << Columnas{{"DIR", nulo}, {"C_POSTAL", nulo}, {"G_NHAB", nulo}, {"G_NBAN", nulo}, {"P_OK", nulo}, {"I_ASCENSOR", nulo}}
        << QStringLiteral("Piso en Venta en Santander(Cantabria),  de 90,00 m2, (), Precio 150.000,00 €");
    // Operation 0 prints "(NO definido)", and the unknown town 999 leaves only the province in
    // brackets, while TIPO 5 still names "Casa".
    QTest::newRow("pueblo desconocido, operacion sin definir")
        << Columnas{{"OP", 0}, {"TIPO", 5}, {"COD_PROV", 1}, {"COD_POB", 999}, {"G_NHAB", nulo}, {"G_NBAN", nulo},
                    {"P_OK", nulo}, {"I_ASCENSOR", nulo}}
        << QStringLiteral("Casa en (NO definido) en (Araba/Álava),  de 90,00 m2, CALLE MAYOR 5(39001), Precio 150.000,00 €");
}

void TestDescripcion::filas()
{
    QFETCH(Columnas, cambios);
    QFETCH(QString, esperado);
    QCOMPARE(describir(cambios, 0), esperado);
}

void TestDescripcion::contarPalabras_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("palabras");
    // By these rows the count is the number of blanks plus one, and 0 when there is no blank: " de
    // 90,00 m2" has 3 blanks and counts 4, and " " counts 2.
    QTest::newRow("una palabra") << "casa" << 0;
    QTest::newRow("vacio") << "" << 0;
    QTest::newRow("dos palabras") << "casa grande" << 2;
    QTest::newRow("superficie") << " de 90,00 m2" << 4;
    QTest::newRow("dos blancos seguidos") << "casa  grande" << 3;
    QTest::newRow("solo un blanco") << " " << 2;
}

void TestDescripcion::contarPalabras()
{
    QFETCH(QString, texto);
    QFETCH(int, palabras);
    QCOMPARE(ContarPalabras(texto), palabras);
}

void TestDescripcion::textoCantidad_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("palabra");
    QTest::addColumn<QString>("esperado");
    // Only counts above 1 take the plural "s"; 1, 0 and -2 keep the word as given.
    QTest::newRow("plural") << 3 << "Dormitorio" << "3 Dormitorios";
    QTest::newRow("uno") << 1 << "Baño" << "1 Baño";
    QTest::newRow("cero") << 0 << "Dormitorio" << "0 Dormitorio";
    QTest::newRow("negativo") << -2 << "Baño" << "-2 Baño";
}

void TestDescripcion::textoCantidad()
{
    QFETCH(int, n);
    QFETCH(QString, palabra);
    QFETCH(QString, esperado);
    QCOMPARE(TextoCantidad(n, palabra), esperado);
}

QTEST_MAIN(TestDescripcion)
#include "tst_descripcion.moc"
