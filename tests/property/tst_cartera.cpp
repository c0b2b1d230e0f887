/*
 * Checks the SQL the portfolio builds from a filter value, with no window or database:
 * SentenciaCartera gives the statement as a list of lines plus the values for its ? marks, in
 * order, and SentenciaTramoCartera gives one block of rows after a given code. Each row compares
 * both outputs, so a clause and its bound value must appear together. The filter is built from
 * arranque(), the bar as the window starts, changed field by field.
 */
#include <QTest>

#include "ucartera.h"

// Lets TFiltroCartera be used as a QTest data column.
Q_DECLARE_METATYPE(TFiltroCartera)

// The portfolio statement as a function of the filter value, without a window.
class TstCartera : public QObject {
    Q_OBJECT

    // The filter bar as the window starts: the agency's town, the first type
    // and operation, the highest price.
    static TFiltroCartera arranque()
    {
        TFiltroCartera f;
        f.Activo = true;
        f.Provincia = QStringLiteral("39");
        f.Pueblo = QStringLiteral("54611");
        f.Tipo = 7;
        f.Operacion = 0;
        // An index into TablaPrecios: here the last entry gives 1000000.0, and 0 gives 1000.0 in
        // the "cheaper" row.
        f.Precio = int(TablaPrecios.size()) - 1;
        // The columns an order may name; CampoOrden outside this list gives no order.
        f.CamposOrden = CamposRejilla;
        return f;
    }

private Q_SLOTS:
    void sentencia_data()
    {
        QTest::addColumn<TFiltroCartera>("filtro");
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<QVariantList>("valores");

        const QString select = QStringLiteral("select COD,FOTO,COD_PROV,COD_POB,FECHA,TIPO,DIR,OP,PRECIOVENTA,"
                                              "PRECIOALQUILER,SUP,G_NHAB,G_NBAN from fminm");
        TFiltroCartera apagado;
        apagado.CamposOrden = CamposRejilla;
        // With the filter off, only the bare select is given and nothing is bound.
        QTest::newRow("filter off") << apagado << QStringList{select} << QVariantList();

        TFiltroCartera ignorado = arranque();
        ignorado.Activo = false;
        ignorado.Tipo = 19;
        ignorado.Operacion = 2;
        QTest::newRow("filter off ignores the controls") << ignorado << QStringList{select} << QVariantList();

        // Province and town are held as text but bound as the numbers 39 and 54611.
        QTest::newRow("start-up defaults")
            << arranque()
            << QStringList{select, "where cod_prov=?", "and cod_pob=?", "and tipo=?", "and op=?", "and precioventa<=?"}
            << QVariantList{39, 54611, 7, 0, 1000000.0};

        TFiltroCartera sinProvincia = arranque();
        sinProvincia.Provincia.clear();
        sinProvincia.Pueblo.clear();
        // An empty province is written as a literal 0, not bound, and the emptied town adds no
        // clause.
        QTest::newRow("no province shows nothing")
            << sinProvincia << QStringList{select, "where cod_prov=0", "and tipo=?", "and op=?", "and precioventa<=?"}
            << QVariantList{7, 0, 1000000.0};

        TFiltroCartera barato = arranque();
        barato.Pueblo.clear();
        barato.Precio = 0;
        QTest::newRow("cheaper, any town")
            << barato << QStringList{select, "where cod_prov=?", "and tipo=?", "and op=?", "and precioventa<=?"}
            << QVariantList{39, 7, 0, 1000.0};

        // Any type, operation and price: only the place is left.
        TFiltroCartera lugar = arranque();
        // -1 means any, so the type, operation and price clauses all drop out.
        lugar.Tipo = -1;
        lugar.Operacion = -1;
        lugar.Precio = -1;
        QTest::newRow("place only") << lugar << QStringList{select, "where cod_prov=?", "and cod_pob=?"}
                                    << QVariantList{39, 54611};

        // A key that is no number is bound as text, never pasted.
        TFiltroCartera texto = lugar;
        // Text that does not read as a number is bound as that same string.
        texto.Provincia = QStringLiteral("1 or 1=1");
        texto.Pueblo.clear();
        QTest::newRow("odd key bound as text")
            << texto << QStringList{select, "where cod_prov=?"} << QVariantList{QStringLiteral("1 or 1=1")};

        TFiltroCartera asc = apagado;
        // Lower case here, but written as the grid names it, COD_PROV.
        asc.CampoOrden = QStringLiteral("cod_prov");
        asc.ModoOrden = moAscendente;
        QTest::newRow("ascending, named as the grid names it")
            << asc << QStringList{select, "order by COD_PROV asc"} << QVariantList();

        TFiltroCartera desc = arranque();
        desc.CampoOrden = QStringLiteral("PRECIOVENTA");
        desc.ModoOrden = moDescendente;
        QTest::newRow("descending after the filter")
            << desc
            << QStringList{select, "where cod_prov=?", "and cod_pob=?", "and tipo=?", "and op=?", "and precioventa<=?",
                           "order by PRECIOVENTA desc"}
            << QVariantList{39, 54611, 7, 0, 1000000.0};

        TFiltroCartera nada = asc;
        // moNada gives no order even for a grid column.
        nada.ModoOrden = moNada;
        QTest::newRow("sort mode none") << nada << QStringList{select} << QVariantList();

        TFiltroCartera ajeno = apagado;
        ajeno.CampoOrden = QStringLiteral("DESCRIP");
        ajeno.ModoOrden = moAscendente;
        QTest::newRow("not a grid column: no order") << ajeno << QStringList{select} << QVariantList();

        // Neither a column outside CamposOrden nor arbitrary text reaches the statement.
        TFiltroCartera inyectado = apagado;
        inyectado.CampoOrden = QStringLiteral("COD; drop table fminm");
        inyectado.ModoOrden = moDescendente;
        QTest::newRow("text from outside: no order") << inyectado << QStringList{select} << QVariantList();
    }

    void sentencia()
    {
        QFETCH(TFiltroCartera, filtro);
        // Starts with a leftover value that the rows expect gone, so the list is replaced, not
        // added to.
        QVariantList valores{QStringLiteral("left over")};
        QTEST(SentenciaCartera(filtro, CamposRejilla, &valores), "lineas");
        QTEST(valores, "valores");
    }

    // The same filter and order over other columns, as the word search reads.
    void otrasColumnas()
    {
        // DIR orders the rows though only COD and C_POSTAL are selected, since the order is
        // checked against CamposOrden, not the selected columns.
        TFiltroCartera f = arranque();
        f.Pueblo.clear();
        f.CampoOrden = QStringLiteral("DIR");
        f.ModoOrden = moAscendente;
        QVariantList valores;
        QCOMPARE(SentenciaCartera(f, {QStringLiteral("COD"), QStringLiteral("C_POSTAL")}, &valores),
                 QStringList({"select COD,C_POSTAL from fminm", "where cod_prov=?", "and tipo=?", "and op=?",
                              "and precioventa<=?", "order by DIR asc"}));
        QCOMPARE(valores, QVariantList({39, 7, 0, 1000000.0}));
    }

    // A block of the grid's rows in code order, after the last code of the
    // block before; the sort is left out.
    void tramo_data()
    {
        QTest::addColumn<TFiltroCartera>("filtro");
        QTest::addColumn<QVariant>("tras");
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<QVariantList>("valores");
        TFiltroCartera apagado;
        apagado.CamposOrden = CamposRejilla;
        apagado.CampoOrden = QStringLiteral("DIR");
        apagado.ModoOrden = moAscendente;
        // The ordering by DIR is ignored: blocks always follow COD, and the 256 passed becomes the
        // limit; with no code before, there is no COD>? clause.
        QTest::newRow("first block") << apagado << QVariant()
                                     << QStringList{"select COD,DIR from fminm", "order by COD", "limit 256"}
                                     << QVariantList();
        QTest::newRow("next block, filter off")
            << apagado << QVariant(700)
            << QStringList{"select COD,DIR from fminm", "where COD>?", "order by COD", "limit 256"} << QVariantList{700};
        TFiltroCartera lugar = arranque();
        lugar.Tipo = -1;
        lugar.Operacion = -1;
        lugar.Precio = -1;
        // COD>? comes after the filter clauses, so 700 is bound last.
        QTest::newRow("next block, filter on")
            << lugar << QVariant(700)
            << QStringList{"select COD,DIR from fminm", "where cod_prov=?", "and cod_pob=?", "and COD>?", "order by COD",
                           "limit 256"}
            << QVariantList{39, 54611, 700};
    }

    void tramo()
    {
        QFETCH(TFiltroCartera, filtro);
        QFETCH(QVariant, tras);
        QVariantList valores;
        QTEST(SentenciaTramoCartera(filtro, {QStringLiteral("COD"), QStringLiteral("DIR")}, tras, 256, &valores),
              "lineas");
        QTEST(valores, "valores");
    }
};

// No application object is made, as nothing here builds a widget.
QTEST_APPLESS_MAIN(TstCartera)
#include "tst_cartera.moc"
