/*
 * Tests TkqDBGRID against one program folder, one Tdmgeneral and one QSqlQueryModel on the "beta"
 * connection. All three are created once and shared by every test. Before each test, init()
 * deletes all .grid layout files and clears the recorded dialogs, then refills fminm with four
 * rows and requeries ordered by COD. Grids built by nuevaRejilla read the layout file named after
 * the grid, and later tests prove it is written back when the grid goes away. The tests cover the
 * binary column stream (round trip, damaged input, full disk), sorting driven by header clicks
 * through onSetOrder, painting of rows, titles and background, and RecordCount.
 */
#include <QtTest>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <memory>

#include "dmgen.h"
#include "kqDBGRID.h"
#include "kqfichero.h"
#include "testutil.h"
#include "umsg.h"

namespace {

// Only these three fields are read, so each grid built without form columns gets exactly COD, DIR
// and PRECIOVENTA.
const QString kSelect = QStringLiteral("select COD, DIR, PRECIOVENTA from fminm");

// The length goes into one char before the bytes, so it holds only for strings up to 255 bytes.
// For example, corta("COD") is "\x03COD".
QByteArray corta(const QByteArray &s) { return char(s.size()) + s; }

// A property list of one column as the stream holds it.
QByteArray columnaTipica(const QByteArray &campo, int ancho)
{
    // The tag bytes are written as the stream holds them, and one zero byte closes the column.
    // char(ancho) keeps only the low byte, so the -5 in the "negative width" row is written as the
    // single byte 0xFB.
    return "\x01" + corta("Expanded") + "\x08" + corta("FieldName") + "\x06" + corta(campo) + corta("Width")
           + "\x02" + char(ancho) + corta("Visible") + "\x09" + QByteArray(1, '\0');
}

// Every layout starts with this header, so tests can check a saved file with
// startsWith(cabecera()).
QByteArray cabecera() { return "TPF0" + corta("TColumnsWrapper") + QByteArray(1, '\0') + corta("Columns") + "\x0e"; }

// Three zero bytes follow the columns. Together with the zero that ends the last column, a saved
// file ends in the four zeros that layoutRoundTrip checks.
QByteArray envolver(const QByteArray &columnas) { return cabecera() + columnas + QByteArray(3, '\0'); }

void escribir(const QString &fichero, const QByteArray &datos)
{
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

QStringList nombres(const QList<TkqColumn> &cols)
{
    QStringList r;
    for (const TkqColumn &c : cols)
        r << c.FieldName;
    return r;
}

// Loose thresholds let anti-aliased text and the header's shading still match. esRojo finds the
// red of the current row and of the strike line, and esTinta finds the dark ink of ordinary text.
bool esRojo(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
bool esTinta(QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; }

} // namespace

class tst_grid : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and kept for the whole run. init() resets their contents rather than
    // rebuilding them.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<QSqlQueryModel> modelo;

    // An empty orden gives the unordered select. Anything else is appended as an "order by"
    // clause, so callers may pass "DIR asc".
    void consultar(const QString &orden = QString())
    {
        modelo->setQuery(kSelect + (orden.isEmpty() ? QString() : QStringLiteral(" order by ") + orden),
                         QSqlDatabase::database(QStringLiteral("beta")));
        QVERIFY2(!modelo->lastError().isValid(), qPrintable(modelo->lastError().text()));
    }

    // The object name chooses the layout file ("gridtest" reads and writes gridtest.grid), so it
    // is set before Loaded(). Form columns are given before Loaded() too, and they are what a
    // missing file leaves in place.
    std::unique_ptr<TkqDBGRID> nuevaRejilla(const QString &nombre = QStringLiteral("gridtest"),
                                            const QList<TkqColumn> &delFormulario = {})
    {
        auto g = std::make_unique<TkqDBGRID>();
        g->setObjectName(nombre);
        g->SetDataSource(modelo.get());
        if (!delFormulario.isEmpty())
            g->SetColumns(delFormulario);
        g->Loaded();
        g->resize(420, 200);
        return g;
    }

    // The arrow in the title of `columna`, read from the painted titles.
    static TkqModoOrden flechaPintada(TkqDBGRID *g, int columna)
    {
        QHeaderView *h = g->horizontalHeader();
        const QImage img = h->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The arrow is looked for in a 10-pixel strip ending 2 pixels before the title's right
        // edge.
        const int x0 = h->sectionViewportPosition(columna) + h->sectionSize(columna) - 12;
        // The 7-pixel arrow is centred vertically. With a 20-pixel header, y0 = (20 - 7) / 2 = 6,
        // so rows 6 and 12 are sampled.
        const int y0 = (h->height() - 7) / 2;
        auto cuenta = [&](int y) {
            int n = 0;
            for (int x = x0; x < x0 + 10; ++x) {
                const QRgb c = img.pixel(x, y0 + y);
                // Only the grey and white used by the arrow count, so title text and background
                // never add to the tally.
                if (c == qRgb(0x80, 0x80, 0x80) || c == qRgb(0xFF, 0xFF, 0xFF))
                    ++n;
            }
            return n;
        };
        // Rows 0 and 6 are the arrow's top and bottom lines. A triangle narrow at the top and wide
        // at the bottom (arriba < abajo) is read as ascending.
        const int arriba = cuenta(0), abajo = cuenta(6);
        if (arriba == 0 && abajo == 0)
            return moNada;
        return arriba < abajo ? moAscendente : moDescendente;
    }

private slots:
    // One program folder for the whole run; every test starts from the
    // same four properties and no layout files.
    void initTestCase()
    {
        // ok is checked at once, because every later test uses the folder's path and its dialogs.
        carpeta = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(carpeta->ok);
        dm = std::make_unique<Tdmgeneral>();
        modelo = std::make_unique<QSqlQueryModel>();
    }

    void init()
    {
        // Layout files from earlier tests are removed, so each grid starts with no file unless the
        // test writes one.
        QDir dir(carpeta->path());
        for (const QString &f : dir.entryList({QStringLiteral("*.grid")}, QDir::Files))
            QVERIFY(dir.remove(f));
        carpeta->dialogs->shown.clear();
        modelo->clear();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
        QVERIFY(q.exec(QStringLiteral("delete from fminm")));
        QVERIFY(q.prepare(QStringLiteral("insert into fminm (COD, DIR, PRECIOVENTA) values (?, ?, ?)")));
        // The rows are inserted out of COD order, and the last one has a NULL price. Ordered by
        // COD, row 0 is COD 1 "Calle C" 150000.5, row 1 is COD 2 "Calle A", row 2 is COD 3 "Calle
        // B" and row 3 is COD 4 "Calle D".
        const QList<QVariantList> filas = {{3, QStringLiteral("Calle B"), 90000.0},
                                           {1, QStringLiteral("Calle C"), 150000.5},
                                           {2, QStringLiteral("Calle A"), 120000.0},
                                           {4, QStringLiteral("Calle D"), QVariant()}};
        for (const QVariantList &f : filas) {
            for (int i = 0; i < f.size(); ++i)
                q.bindValue(i, f.at(i));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Every test starts with the model sorted by COD, and the row numbers used in the tests
        // depend on it.
        consultar(QStringLiteral("COD"));
    }

    void cleanupTestCase()
    {
        // Released in the reverse order of their creation in initTestCase.
        modelo.reset();
        dm.reset();
        carpeta.reset();
    }

    // --- layout file ----------------------------------------------------------

    void layoutRoundTrip()
    {
        // The first grid lives in the inner scope, so its layout must already be on disk when that
        // scope ends.
        const QString fichero = QDir(carpeta->path()).filePath(QStringLiteral("gridtest.grid"));
        {
            auto g = nuevaRejilla();
            QCOMPARE(nombres(g->Columns()), QStringList({"COD", "DIR", "PRECIOVENTA"}));
            TkqColumn oculta;
            oculta.FieldName = QStringLiteral("COD");
            oculta.Visible = false;
            TkqColumn titulada;
            titulada.FieldName = QStringLiteral("DIR");
            titulada.Titulo = QStringLiteral("Dirección");
            TkqColumn precio;
            precio.FieldName = QStringLiteral("PRECIOVENTA");
            // COD is hidden and DIR gets its own title, while PRECIOVENTA keeps the defaults.
            g->SetColumns({oculta, titulada, precio});
            // The user widens the address and drags the price before it.
            g->horizontalHeader()->resizeSection(1, 300);
            g->horizontalHeader()->moveSection(2, 1);
            // The wait lets the grid handle the header's move before Columns() is read, and
            // Columns() then lists the columns in visual order.
            QTest::qWait(0);
            QCOMPARE(nombres(g->Columns()), QStringList({"COD", "PRECIOVENTA", "DIR"}));
        }
        // Nothing here calls GuardarDiseno, so the file proves the layout is saved when the grid
        // is destroyed.
        QVERIFY(QFileInfo::exists(fichero));

        // A typical column is Expanded False, FieldName, Width, Visible.
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray datos = f.readAll();
        // The hidden COD column is written with no Width, and its Visible entry differs from the
        // one columnaTipica writes.
        QVERIFY(datos.startsWith(cabecera() + "\x01" + corta("Expanded") + "\x08" + corta("FieldName") + "\x06"
                                 + corta("COD") + corta("Visible") + "\x08" + QByteArray(1, '\0')));
        // The accented title is stored with one byte per character, and the widened address
        // carries its Width entry.
        QVERIFY(datos.contains(corta("Title.Caption") + "\x06" + corta("Direcci\xf3n") + corta("Width") + "\x03"
                               + QByteArray("\x2c\x01", 2) + corta("Visible") + "\x09"));
        QVERIFY(datos.endsWith(QByteArray(4, '\0')));

        // A new grid with the same name reads the file back and gets order, visibility, width and
        // title from it.
        auto g = nuevaRejilla();
        const QList<TkqColumn> cols = g->Columns();
        QCOMPARE(nombres(cols), QStringList({"COD", "PRECIOVENTA", "DIR"}));
        QCOMPARE(cols.at(0).Visible, false);
        QVERIFY(g->isColumnHidden(0));
        QCOMPARE(cols.at(1).Width.has_value(), false);
        QCOMPARE(cols.at(2).Width.value_or(-1), 300);
        QCOMPARE(g->horizontalHeader()->sectionSize(2), 300);
        QCOMPARE(cols.at(2).Titulo.value_or(QString()), QStringLiteral("Dirección"));
        QCOMPARE(g->TextoCelda(0, 2), QStringLiteral("Calle C"));
        // TextoCelda counts columns in the loaded order, so column 1 is now the price, shown here
        // with a decimal comma.
        QCOMPARE(g->TextoCelda(0, 1), QStringLiteral("150000,5"));
    }

    // Properties this grid does not use are written back byte for byte.
    void layoutKeepsOtherProperties()
    {
        // These properties are ones the grid does not use (alignment, colour, font, pick list,
        // title style), plus a title stored in the long form with a four-byte length and a
        // four-byte width.
        const QByteArray columna = "\x01" + corta("Alignment") + "\x07" + corta("taRightJustify") + corta("Color")
                                   + "\x07" + corta("clInfoBk") + corta("Expanded") + "\x08" + corta("FieldName")
                                   + "\x06" + corta("PRECIOVENTA") + corta("Font.Height") + "\x02" + "\xf5"
                                   + corta("PickList") + "\x01" + "\x06" + corta("uno") + QByteArray(1, '\0')
                                   + corta("Title.Alignment") + "\x07" + corta("taCenter") + corta("Title.Caption")
                                   + "\x0c" + QByteArray("\x03\x00\x00\x00", 4) + "P/V" + corta("Title.Font.Style")
                                   + "\x0b" + corta("fsBold") + QByteArray(1, '\0') + corta("Width") + "\x04"
                                   + QByteArray("\x40\x9c\x00\x00", 4) + corta("Visible") + "\x09"
                                   + QByteArray(1, '\0');
        QList<TkqColumn> cols;
        QVERIFY(TkqDBGRID::LeerColumnas(envolver(columna + columnaTipica("DIR", 64)), &cols));
        QCOMPARE(cols.size(), 2);
        QCOMPARE(cols.at(0).Titulo.value_or(QString()), QStringLiteral("P/V"));
        // The four-byte width still reads back as a number, 40000 here.
        QCOMPARE(cols.at(0).Width.value_or(-1), 40000);
        // Short strings come back short; the rest as they were.
        QByteArray esperado = envolver(columna + columnaTipica("DIR", 64));
        // Only the title changes on writing: the long form with its four-byte length becomes the
        // one-byte-length form.
        esperado.replace("\x0c" + QByteArray("\x03\x00\x00\x00", 4) + "P/V", "\x06\x03P/V");
        QCOMPARE(TkqDBGRID::EscribirColumnas(cols), esperado);
    }

    void damagedLayout_data()
    {
        QTest::addColumn<QByteArray>("datos");
        // A well-formed two-column layout. The damaged rows derive from it or mix its columns with
        // bad ones.
        const QByteArray buena = envolver(columnaTipica("DIR", 40) + columnaTipica("COD", 20));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("signature only") << QByteArray("TPF0");
        // The last 12 bytes are dropped, which cuts off the end of the COD column and the closing
        // zeros.
        QTest::newRow("cut in a column") << buena.left(buena.size() - 12);
        QTest::newRow("last zero missing") << buena.chopped(1);
        QTest::newRow("one column") << envolver(columnaTipica("DIR", 40));
        QTest::newRow("no columns") << envolver(QByteArray());
        QTest::newRow("garbage") << QByteArray("\x93\x11\xfe\x00\x7fzz\x01\x02\x03 no es un diseno", 26);
        QTest::newRow("other class") << QByteArray(buena).replace("TColumnsWrapper", "TColumnsWrappex");
        // The declared length is far larger than the whole stream, so the reader must stop before
        // it reads past the end.
        QTest::newRow("huge long string")
            << envolver("\x01" + corta("FieldName") + "\x0c" + QByteArray("\xf0\xff\xff\xff", 4) + "DIR"
                        + QByteArray(1, '\0') + columnaTipica("COD", 20));
        // A wide string whose declared character count is close to the int maximum.
        QTest::newRow("huge wide string")
            << envolver("\x01" + corta("FieldName") + "\x12" + QByteArray("\xff\xff\xff\x7f", 4) + "D\0I\0R\0"
                        + QByteArray(1, '\0') + columnaTipica("COD", 20));
        // The property name's length byte promises 255 bytes, but the stream holds far fewer.
        QTest::newRow("name longer than file") << envolver("\x01\xff" + QByteArray("FieldName") + columnaTipica("COD", 20));
        QTest::newRow("width as text")
            << envolver("\x01" + corta("Width") + "\x06" + corta("40") + QByteArray(1, '\0') + columnaTipica("COD", 20));
        // The rows from here on carry a value the reader must not accept where it sits, followed
        // by a column that is otherwise valid.
        QTest::newRow("negative width") << envolver(columnaTipica("DIR", -5) + columnaTipica("COD", 20));
        QTest::newRow("unknown tag") << envolver("\x01" + corta("Color") + "\x63" + QByteArray(1, '\0')
                                                 + columnaTipica("COD", 20));
        QTest::newRow("item without list") << envolver("\x05" + columnaTipica("DIR", 40) + columnaTipica("COD", 20));
        // Five thousand repeated bytes after PickList nest deeper and deeper without end, as the
        // row's name says.
        QTest::newRow("endless nesting") << envolver("\x01" + corta("PickList") + QByteArray(5000, '\x01'));
    }

    void damagedLayout()
    {
        QFETCH(QByteArray, datos);
        QList<TkqColumn> leidas;
        // Each input, whether damaged or holding fewer than two columns, may leave at most one
        // column read, and the result is ignored.
        TkqDBGRID::LeerColumnas(datos, &leidas);
        QVERIFY(leidas.size() < 2);

        escribir(QDir(carpeta->path()).filePath(QStringLiteral("gridtest.grid")), datos);
        TkqColumn a, b;
        a.FieldName = QStringLiteral("DIR");
        b.FieldName = QStringLiteral("COD");
        // The form's own columns give way too: only an absent file keeps them.
        auto g = nuevaRejilla(QStringLiteral("gridtest"), {a, b});
        // Whatever the bad file held, the grid falls back to the model's fields in query order,
        // visible and without widths.
        const QList<TkqColumn> cols = g->Columns();
        QCOMPARE(nombres(cols), QStringList({"COD", "DIR", "PRECIOVENTA"}));
        for (const TkqColumn &c : cols) {
            QVERIFY(c.Visible);
            QVERIFY(!c.Width);
            QCOMPARE(c.Campo, c.FieldName);
        }
        // Row 1 is COD 2, so its DIR cell shows that the fallback columns are still bound to data.
        QCOMPARE(g->TextoCelda(1, 1), QStringLiteral("Calle A"));
    }

    // A layout one byte too big for the disk is reported, and the one saved
    // before stays as it was, with no temporary file beside it.
    void layoutWriteOnFullDisk()
    {
        QDir dir(carpeta->path());
        const QString fichero = dir.filePath(QStringLiteral("gridtest.grid"));
        auto g = nuevaRejilla();
        // A first layout is saved so there is an older file to protect.
        QVERIFY(g->GuardarDiseno());
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray antes = f.readAll();
        f.close();
        g->horizontalHeader()->resizeSection(1, 300);
        // The bytes the next save would write. Their size sets how much room the simulated disk
        // leaves.
        const QByteArray nuevo = TkqDBGRID::EscribirColumnas(g->Columns());
        QVERIFY(nuevo != antes);

        // The room is set one byte short of the new layout, so the write fails part way through.
        SimularDiscoLleno(nuevo.size() - 1);
        // The guard lifts the limit with -1 even if a check below fails, so later tests can still
        // write.
        const auto fin = qScopeGuard([] { SimularDiscoLleno(-1); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gridtest.grid"));
        QVERIFY(!g->GuardarDiseno());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), antes);
        // Hidden files are listed too, so a leftover temporary file named after the layout would
        // also fail this check.
        QCOMPARE(dir.entryList({QStringLiteral("gridtest.grid*")}, QDir::Files | QDir::Hidden),
                 QStringList({"gridtest.grid"}));
    }

    void layoutEdges()
    {
        // Every cut of a whole layout is rejected.
        const QByteArray buena = envolver(columnaTipica("DIR", 40) + columnaTipica("COD", 20));
        QList<TkqColumn> cols;
        QVERIFY(TkqDBGRID::LeerColumnas(buena, &cols));
        QCOMPARE(nombres(cols), QStringList({"DIR", "COD"}));
        // Every proper prefix is tried, the empty one included, and each one must be refused.
        for (int n = 0; n < buena.size(); ++n)
            QVERIFY2(!TkqDBGRID::LeerColumnas(buena.left(n), &cols), qPrintable(QString::number(n)));

        // No file: the form's columns stay, a column of a missing field included.
        TkqColumn a, b;
        a.FieldName = QStringLiteral("DIR");
        b.FieldName = QStringLiteral("NOEXISTE");
        {
            auto g = nuevaRejilla(QStringLiteral("gridform"), {a, b});
            QCOMPARE(nombres(g->Columns()), QStringList({"DIR", "NOEXISTE"}));
            // A form column whose field the query lacks stays, with an empty Campo, an empty cell
            // and an empty title.
            QCOMPARE(g->Columns().at(1).Campo, QString());
            QCOMPARE(g->TextoCelda(0, 1), QString());
            QCOMPARE(g->model()->headerData(1, Qt::Horizontal).toString(), QString());
        }

        // Fields that arrive after loading still get their columns.
        {
            modelo->clear();
            auto g = nuevaRejilla(QStringLiteral("gridtarde"));
            // With the model cleared there are no fields yet, so the grid starts with no columns.
            QCOMPARE(g->Columns().size(), 0);
            // The requery brings the fields, and the grid adds their columns without being
            // reloaded.
            consultar();
            QCOMPARE(nombres(g->Columns()), QStringList({"COD", "DIR", "PRECIOVENTA"}));
        }

        // A layout that cannot be written does not stop the grid from closing.
        QVERIFY(QDir(carpeta->path()).mkdir(QStringLiteral("gridbloqueado.grid")));
        // A directory already sits where this grid's layout file would go, so every attempt to
        // write it fails.
        auto g = nuevaRejilla(QStringLiteral("gridbloqueado"));
        // Two warnings naming the file are expected from the failing saves below.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gridbloqueado.grid"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gridbloqueado.grid"));
        QVERIFY(!g->GuardarDiseno());
        // Destroying the grid must not throw or abort even though its save fails again.
        g.reset();
        QVERIFY(QFileInfo(QDir(carpeta->path()).filePath(QStringLiteral("gridbloqueado.grid"))).isDir());
    }

    // --- sorting --------------------------------------------------------------

    void titleClicksCycleOrder()
    {
        auto g = nuevaRejilla();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        QList<TkqModoOrden> pedidos;
        bool aceptar = true;
        // Each request is recorded before it is accepted. When the grid reports a column with no
        // field, the handler leaves ok false.
        g->onSetOrder = [&](const TkqColumn &col, TkqModoOrden &modo, bool &ok) {
            pedidos << modo;
            if (!aceptar || col.Campo.isEmpty())
                return;
            // moNada requeries with no order clause, and the other modes sort by the column's
            // field in that direction.
            consultar(modo == moNada ? QString() : col.Campo + (modo == moAscendente ? " asc" : " desc"));
            ok = true;
        };
        QHeaderView *h = g->horizontalHeader();
        auto pulsar = [&](int col) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(col) + 10, h->height() / 2));
        };

        pulsar(1);   // DIR
        QCOMPARE(g->Orden().Campo, QStringLiteral("DIR"));
        QCOMPARE(g->Orden().Modo, moAscendente);
        QCOMPARE(g->TextoCelda(0, 1), QStringLiteral("Calle A"));
        QCOMPARE(flechaPintada(g.get(), 1), moAscendente);
        QCOMPARE(flechaPintada(g.get(), 0), moNada);

        pulsar(1);
        QCOMPARE(g->Orden().Modo, moDescendente);
        QCOMPARE(g->TextoCelda(0, 1), QStringLiteral("Calle D"));
        QCOMPARE(flechaPintada(g.get(), 1), moDescendente);

        // The third click on the same title cycles back to no order and removes the arrow.
        pulsar(1);
        QCOMPARE(g->Orden().Modo, moNada);
        QCOMPARE(flechaPintada(g.get(), 1), moNada);

        // From no order, a click on the same column starts again at ascending. That is the fourth
        // request in pedidos.
        pulsar(1);
        pulsar(2);   // another column starts ascending and takes the arrow
        QCOMPARE(g->Orden().Campo, QStringLiteral("PRECIOVENTA"));
        QCOMPARE(g->Orden().Modo, moAscendente);
        QCOMPARE(flechaPintada(g.get(), 1), moNada);
        QCOMPARE(flechaPintada(g.get(), 2), moAscendente);
        QCOMPARE(pedidos, QList<TkqModoOrden>({moAscendente, moDescendente, moNada, moAscendente, moAscendente}));

        // The owner refuses: neither state nor arrow change.
        aceptar = false;
        pulsar(0);
        pulsar(2);
        // The refused clicks still ask: COD, a new column, asks for ascending, and PRECIOVENTA,
        // already ascending, asks for descending.
        QCOMPARE(pedidos.mid(5), QList<TkqModoOrden>({moAscendente, moDescendente}));
        QCOMPARE(g->Orden().Campo, QStringLiteral("PRECIOVENTA"));
        QCOMPARE(g->Orden().Modo, moAscendente);
        QCOMPARE(flechaPintada(g.get(), 2), moAscendente);
        QCOMPARE(flechaPintada(g.get(), 0), moNada);

        // A handler that fails is reported and leaves the order alone.
        g->onSetOrder = [](const TkqColumn &, TkqModoOrden &, bool &ok) {
            // ok is set before the throw, yet the order must stay, because the exception wins over
            // ok.
            ok = true;
            throw EDatabaseError(QStringLiteral("no such column"));
        };
        pulsar(2);
        QCOMPARE(g->Orden().Modo, moAscendente);
        QCOMPARE(carpeta->dialogs->texts(), QStringList({"no such column"}));
    }

    void titleDoubleClick()
    {
        auto g = nuevaRejilla();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        int clics = 0;
        g->onSetOrder = [&](const TkqColumn &, TkqModoOrden &, bool &ok) {
            ++clics;
            ok = true;
        };
        // Counts doubleClicked from the grid's cells. A double click on a header title must not
        // reach it.
        QSignalSpy dobles(g.get(), &QAbstractItemView::doubleClicked);
        // What the window system delivers for a double click.
        auto dobleClic = [](QWidget *w, QPoint p) {
            // Press, release, press, double click is the sequence checked below. Only the first
            // press and release make a click on the header.
            QTest::mousePress(w, Qt::LeftButton, {}, p);
            QTest::mouseRelease(w, Qt::LeftButton, {}, p);
            QTest::mousePress(w, Qt::LeftButton, {}, p);
            QTest::mouseDClick(w, Qt::LeftButton, {}, p);
        };
        QHeaderView *h = g->horizontalHeader();
        dobleClic(h->viewport(), QPoint(h->sectionViewportPosition(1) + 10, h->height() / 2));
        QCOMPARE(dobles.count(), 0);
        QCOMPARE(clics, 1);   // the first click only
        QCOMPARE(g->Orden().Modo, moAscendente);

        // On a cell, the same sequence emits doubleClicked once, moves to row 1 and asks for no
        // sort.
        dobleClic(g->viewport(), g->visualRect(g->model()->index(1, 1)).center());
        QCOMPARE(dobles.count(), 1);
        QCOMPARE(g->FilaActual(), 1);
        QCOMPARE(clics, 1);
    }

    // --- painting -------------------------------------------------------------

    void stripedRows()
    {
        auto g = nuevaRejilla();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        // Column 1 is widened so the sampled point 3 pixels inside its right edge lies well past
        // the text.
        g->horizontalHeader()->resizeSection(1, 150);
        // Row 3 becomes the current row, so its background and red text can be told apart from the
        // stripes.
        g->SetFilaActual(3);
        const QImage img = g->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        auto fondo = [&](int fila) {
            const QRect r = g->visualRect(g->model()->index(fila, 1));
            return img.pixel(r.right() - 3, r.center().y());
        };
        // Rows 0 and 2 share one stripe colour, row 1 has the other, and the current row has its
        // own colour.
        QCOMPARE(QColor(fondo(0)), ColorDesdeEntero(0xF0FBFF));
        QCOMPARE(QColor(fondo(1)), ColorDesdeEntero(0xF0F0FF));
        QCOMPARE(QColor(fondo(2)), ColorDesdeEntero(0xF0FBFF));
        QCOMPARE(QColor(fondo(3)), ColorDesdeEntero(0xEFDEDE));   // current row

        auto tinta = [&](int fila, bool (*cumple)(QRgb)) {
            const QRect r = g->visualRect(g->model()->index(fila, 1));
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x < r.left() + 40; ++x)
                    if (cumple(img.pixel(x, y)))
                        return true;
            return false;
        };
        // Only the first 40 pixels of each cell are searched, where the text begins.
        QVERIFY(tinta(3, esRojo));
        QVERIFY(tinta(0, esTinta));
        QVERIFY(!tinta(0, esRojo));

        // Title bands, from the fixed colour down.
        const QImage titulos = g->horizontalHeader()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The sampled point is 30 pixels before column 1's right edge, away from the arrow area
        // that flechaPintada reads.
        const int x = g->horizontalHeader()->sectionViewportPosition(1) + g->horizontalHeader()->sectionSize(1) - 30;
        QCOMPARE(QColor(titulos.pixel(x, 0)), ColorDesdeEntero(0xF5E5E5));
        QCOMPARE(QColor(titulos.pixel(x, 9)), ColorDesdeEntero(0xCDBDBD));

        // After SetColor, row 2 (a row with the same stripe as row 0) takes the new colour.
        g->SetColor(0xFFEEEE);
        const QImage otra = g->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect r = g->visualRect(g->model()->index(2, 1));
        QCOMPARE(QColor(otra.pixel(r.right() - 3, r.center().y())), ColorDesdeEntero(0xFFEEEE));
    }

    void ownerPaintsAndStrikes()
    {
        auto g = nuevaRejilla();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->SetFilaActual(3);
        // For COD 2's DIR cell the handler strikes the cell and sets pintado, so the grid draws no
        // text of its own there.
        g->onDataPaint = [](TkqDBGRID *sender, QPainter *, const TkqColumn &col, int fila, const QRect &rect,
                            bool &pintado) {
            if (col.FieldName == QLatin1String("DIR") && sender->Valor(fila, QStringLiteral("COD")).toInt() == 2) {
                sender->TacharLinea(rect);
                pintado = true;
            }
        };
        const QImage img = g->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect r = g->visualRect(g->model()->index(1, 1));   // COD 2
        // The strike is checked at mid-height, one pixel in from each side of the cell.
        const int m = r.top() + r.height() / 2;
        QVERIFY(esRojo(img.pixel(r.left() + 1, m)));
        QVERIFY(esRojo(img.pixel(r.right() - 1, m)));
        // No dark ink anywhere in the text area shows the grid skipped its own drawing once
        // pintado was set.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x < r.left() + 40; ++x)
                QVERIFY(!esTinta(img.pixel(x, y)));
    }

    void backgroundPicture()
    {
        const QString antes = QDir::currentPath();
        // The picture is found through the current directory. Both guards restore the directory
        // and delete the picture, so later grids have no background.
        auto volver = qScopeGuard([&] { QDir::setCurrent(antes); });
        QVERIFY(QDir(carpeta->path()).mkpath(QStringLiteral("images")));
        QImage pic(8, 8, QImage::Format_RGB32);
        pic.fill(qRgb(0x80, 0xFF, 0x0F));
        QVERIFY(pic.save(QDir(carpeta->path()).filePath(QStringLiteral("images/fondo.bmp"))));
        QDir::setCurrent(carpeta->path());
        auto quitar = qScopeGuard([&] { QFile::remove(QDir(carpeta->path()).filePath(QStringLiteral("images/fondo.bmp"))); });

        auto g = nuevaRejilla();
        // TieneFondo is checked at once after loading, because the picture is picked up when the
        // grid loads.
        QVERIFY(g->TieneFondo());
        g->resize(420, 300);
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        // With no current row, row 2 is painted with its ordinary stripe colour.
        g->SetFilaActual(-1);
        const QImage img = g->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A cell combines its colour with the picture by bitwise AND. With these values that is
        // (0x80 & 0xFF, 0xFF & 0xFB, 0x0F & 0xF0) = (0x80, 0xFB, 0x00), while below the last row
        // the picture shows unchanged.
        const QRect r = g->visualRect(g->model()->index(2, 1));
        // Cell colour AND picture; below the rows, the picture itself.
        QCOMPARE(QColor(img.pixel(r.right() - 3, r.center().y())), QColor(0x80 & 0xFF, 0xFF & 0xFB, 0x0F & 0xF0));
        QCOMPARE(QColor(img.pixel(5, img.height() - 5)), QColor(0x80, 0xFF, 0x0F));
    }

    // --- rows -------------------------------------------------------------------

    void recordCountFetchesAll()
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("beta"));
        // The 600 extra rows (COD 10 to 609) go in through one transaction, committed before the
        // query runs.
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("insert into fminm (COD, DIR) values (?, 'x')")));
        for (int i = 10; i < 610; ++i) {
            q.bindValue(0, i);
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
        consultar(QStringLiteral("COD"));
        auto g = nuevaRejilla();
        // The model has not yet fetched all 604 rows (4 from init plus 600).
        QVERIFY(g->model()->rowCount() < 604);
        // RecordCount fetches the remaining rows, so afterwards the model's rowCount agrees.
        QCOMPARE(g->RecordCount(), 604);
        QCOMPARE(g->model()->rowCount(), 604);
        g->SetFilaActual(603);
        // Ordered by COD, rows 0 to 3 hold COD 1 to 4 and row 603 holds COD 609. Valor finds the
        // field here even with the lowercase name "cod".
        QCOMPARE(g->Valor(g->FilaActual(), QStringLiteral("cod")).toInt(), 609);
    }
};

QTEST_MAIN(tst_grid)
#include "tst_grid.moc"
