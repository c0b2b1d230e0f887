/*
 * Checks CargarControles and GrabarControles, which copy values between the current record of a
 * dataset and the child widgets of a form whose object names match column names regardless of
 * case, even inside a tab page. Each test inserts an fminm row with raw SQL and positions a TTable
 * on it with FindKey. It then loads the form, edits widgets and saves between Edit and Post, or
 * rolls back with Cancel. Stored results are read back through fila on the "beta" connection, not
 * through the table object. init and cleanup give every test a fresh program folder and data
 * module, released in reverse order.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "dmgen.h"
#include "kqComboBox.h"
#include "kqPreCal.h"
#include "RxKqLookupEdit.h"
#include "kqedit.h"
#include "rxedit.h"
#include "testutil.h"
#include "utoolsv.h"

// A record form with one control of each kind, named after fminm columns
// (some in other case, some inside a tab page).
class FormaPrueba : public QWidget
{
public:
    // Every widget ends up in a layout inside the tab page, so the page and the tab widget own
    // them and they are deleted with the form. The names mix cases ("dir", "P_Rampa", "cod_pob")
    // so the matching is exercised against upper-case column names.
    FormaPrueba()
    {
        auto *lay = new QVBoxLayout(this);
        auto *tabs = new QTabWidget(this);
        lay->addWidget(tabs);
        auto *pagina = new QWidget;
        tabs->addTab(pagina, QStringLiteral("Datos"));
        auto *lp = new QVBoxLayout(pagina);
        // Captures lp by reference, so it must only be called while lp is alive, which is inside
        // this constructor. Names go through fromLatin1, so they must stay plain ASCII.
        auto poner = [&](QWidget *w, const char *nombre) {
            w->setObjectName(QString::fromLatin1(nombre));
            lp->addWidget(w);
        };
        poner(dir = new TkqEditCustom, "dir");
        poner(sup = new TkqEditCustom, "SUP");
        poner(fecha = new QDateTimeEdit, "FECHA");
        poner(rampa = new QCheckBox, "P_Rampa");
        poner(divisa = new QComboBox, "DIVISA");
        divisa->addItems({QStringLiteral("Euros"), QStringLiteral("Pesetas"), QStringLiteral("Dólares")});
        poner(tipo = new TkqComboTipos, "TIPO");
        poner(op = new TkqComboOPs, "OP");
        poner(precio = new TkqPrecioCalc, "PRECIOVENTA");
        poner(comision = new TCurrencyEdit, "CON_COMISION");
        poner(hab = new TRxSpinEdit, "G_NHAB");
        poner(descrip = new QPlainTextEdit, "DESCRIP");
        poner(zona = new QLabel(QStringLiteral("etiqueta")), "ZONA");
        poner(cpostal = new QLineEdit, "C_POSTAL");   // a plain edit takes no part
        poner(prov = new TRxKqLookupEdit_Provincias, "COD_PROV");
        poner(pob = new TRxKqLookupEdit_Pueblos, "cod_pob");
        // Links the province lookup to the town lookup after both exist; the tests load COD_PROV
        // and COD_POB together and change only the town.
        prov->SetComboEnlace(pob);
    }
    // Plain pointers kept so tests can reach each control directly; ownership stays with the Qt
    // parent chain, never with these fields.
    TkqEditCustom *dir, *sup;
    QDateTimeEdit *fecha;
    QCheckBox *rampa;
    QComboBox *divisa;
    TkqComboTipos *tipo;
    TkqComboOPs *op;
    TkqPrecioCalc *precio;
    TCurrencyEdit *comision;
    TRxSpinEdit *hab;
    QPlainTextEdit *descrip;
    QLabel *zona;
    QLineEdit *cpostal;
    TRxKqLookupEdit *prov, *pob;
};

class TestTransfer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void idaYVuelta();
    void nulosYValoresRaros();
    void letrasEnCampoNumericoParanLaGrabacion();
    void cambioDeComboUnaVezPorCarga();
    void sinCampos();

private:
    // Returns column name to value for the row with that COD, or an empty map when the query fails
    // or finds nothing, so a missing row makes the later comparisons fail instead of crashing.
    QVariantMap fila(int cod);
    void insertar(const QString &sql);
    // Created in init before dm and destroyed in cleanup after it.
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
};

// A failing QVERIFY here returns from init, and QtTest then skips the test function.
void TestTransfer::init()
{
    pf = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(pf->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
}

void TestTransfer::cleanup()
{
    // Released in the reverse order of creation in init.
    dm.reset();
    pf.reset();
}

QVariantMap TestTransfer::fila(int cod)
{
    // Reads straight from the database connection, so the map shows what Post actually stored
    // rather than what the table buffer holds.
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    q.prepare(QStringLiteral("select * from fminm where COD = ?"));
    q.addBindValue(cod);
    QVariantMap m;
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            m.insert(q.record().fieldName(i), q.value(i));
    return m;
}

void TestTransfer::insertar(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    // QVERIFY2 only returns from this helper; the calling test keeps running and fails later on
    // its own checks if the insert did not happen.
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

// Full round trip on row 7: every control kind is loaded and checked, changed by the user, saved
// and read back column by column.
void TestTransfer::idaYVuelta()
{
    insertar(QStringLiteral(
        "insert into fminm (COD, COD_PROV, COD_POB, FECHA, TIPO, OP, DIR, SUP, P_RAMPA, DIVISA, PRECIOVENTA, CON_COMISION, G_NHAB,"
        " DESCRIP, ZONA, C_POSTAL, CON_NOMBRE, REG_OBS) values (7, 39, 54611, '2023-05-17 08:00:00', 19, 2, 'Calle Mayor 3',"
        " 85.5, 1, 2, 150000.75, 3000, 4, 'Luminoso'||char(10)||'exterior', 12, '39001', 'Ana', 'sin cargas')"));
    FormaPrueba f;
    // A time of day is set first so the check below can show that loading FECHA replaces only the
    // date and keeps 10:30.
    f.fecha->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(10, 30)));

    TTable tb(QStringLiteral("fminm"));
    tb.Open();
    QVERIFY(tb.FindKey({7}));
    CargarControles(&f, &tb);

    QCOMPARE(f.dir->text(), QStringLiteral("Calle Mayor 3"));
    QCOMPARE(f.sup->text(), QStringLiteral("85.5"));
    QCOMPARE(f.fecha->dateTime(), QDateTime(QDate(2023, 5, 17), QTime(10, 30)));   // date only, own time kept
    QVERIFY(f.rampa->isChecked());
    QCOMPARE(f.divisa->currentIndex(), 2);
    QCOMPARE(f.tipo->currentText(), QStringLiteral("Piso"));
    QCOMPARE(f.op->GetCodigo(), 2);
    QCOMPARE(f.precio->Value(), 150000.75);
    // The price edit shows its value with a decimal comma and a euro sign, yet Value() holds the
    // plain number.
    QCOMPARE(f.precio->text(), QStringLiteral("150000,75 €"));
    QCOMPARE(f.comision->Value(), 3000.0);
    QCOMPARE(f.hab->Value(), 4.0);
    QCOMPARE(f.descrip->toPlainText(), QStringLiteral("Luminoso\nexterior"));
    QCOMPARE(f.zona->text(), QStringLiteral("etiqueta"));
    QVERIFY(f.cpostal->text().isEmpty());
    QCOMPARE(f.prov->currentText(), QStringLiteral("Cantabria"));
    QCOMPARE(f.pob->currentText(), QStringLiteral("Santander"));

    // The user changes every control.
    f.dir->selectAll();
    // selectAll makes the typed text replace the loaded one; the stored DIR becomes "Plaza Del
    // Sol", so this edit capitalises each word it receives.
    QTest::keyClicks(f.dir, QStringLiteral("plaza del sol"));
    f.sup->selectAll();
    // A comma is typed as the decimal mark and 90.25 is stored.
    QTest::keyClicks(f.sup, QStringLiteral("90,25"));
    f.fecha->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(9, 15, 0)));
    // Space toggles the box, which was checked by P_RAMPA = 1, so 0 is stored.
    QTest::keyClick(f.rampa, Qt::Key_Space);
    f.divisa->setCurrentIndex(0);
    f.tipo->SetCodigo(6);
    f.op->SetCodigo(1);
    f.precio->selectAll();
    // Dot as thousands separator and comma as decimal mark: "1.234,5" must be stored as 1234.5.
    QTest::keyClicks(f.precio, QStringLiteral("1.234,5"));
    f.comision->SetValue(45.5);
    f.hab->SetValue(3);
    f.descrip->setPlainText(QStringLiteral("Reformado"));
    f.cpostal->setText(QStringLiteral("99999"));
    // Only the town changes; COD_PROV must still be stored as 39 while COD_POB becomes 1.
    f.pob->SetValor(QStringLiteral("1"));

    // The table is put in edit mode before the transfer and posted after it; GrabarControles
    // itself does not post.
    tb.Edit();
    GrabarControles(&f, &tb);
    tb.Post();

    const QVariantMap r = fila(7);
    QCOMPARE(r.value("DIR").toString(), QStringLiteral("Plaza Del Sol"));
    QCOMPARE(r.value("SUP").toDouble(), 90.25);
    QCOMPARE(r.value("FECHA").toString(), QStringLiteral("2024-02-29 09:15:00"));
    QCOMPARE(r.value("P_RAMPA").toInt(), 0);
    QCOMPARE(r.value("DIVISA").toInt(), 0);
    QCOMPARE(r.value("TIPO").toInt(), 6);
    QCOMPARE(r.value("OP").toInt(), 1);
    QCOMPARE(r.value("PRECIOVENTA").toDouble(), 1234.5);
    QCOMPARE(r.value("CON_COMISION").toDouble(), 45.5);
    QCOMPARE(r.value("G_NHAB").toInt(), 3);
    QCOMPARE(r.value("DESCRIP").toString(), QStringLiteral("Reformado"));
    QCOMPARE(r.value("COD_PROV").toInt(), 39);
    QCOMPARE(r.value("COD_POB").toInt(), 1);
    // Columns without a control of a listed kind are untouched.
    QCOMPARE(r.value("ZONA").toInt(), 12);
    // A plain QLineEdit is not a handled kind, so "99999" typed into it never reaches C_POSTAL.
    QCOMPARE(r.value("C_POSTAL").toString(), QStringLiteral("39001"));
    QCOMPARE(r.value("CON_NOMBRE").toString(), QStringLiteral("Ana"));
    QCOMPARE(r.value("REG_OBS").toString(), QStringLiteral("sin cargas"));
    tb.Close();
}

// Row 8 leaves almost every column NULL and puts 2 in the 0/1 column P_RAMPA. Every control is
// preset to a non-default value so the load has to clear it.
void TestTransfer::nulosYValoresRaros()
{
    insertar(QStringLiteral("insert into fminm (COD, P_RAMPA, CON_NOMBRE) values (8, 2, 'Luis')"));
    FormaPrueba f;
    f.dir->setText(QStringLiteral("antes"));
    f.rampa->setChecked(true);
    f.divisa->setCurrentIndex(2);
    f.tipo->SetCodigo(5);
    f.op->SetCodigo(3);
    f.precio->SetValue(10);
    f.hab->SetValue(7);
    f.descrip->setPlainText(QStringLiteral("antes"));
    f.fecha->setDateTime(QDateTime(QDate(2020, 6, 1), QTime(12, 0)));

    TTable tb(QStringLiteral("fminm"));
    tb.Open();
    QVERIFY(tb.FindKey({8}));
    CargarControles(&f, &tb);
    QCOMPARE(f.dir->text(), QString());
    QVERIFY(!f.rampa->isChecked());   // 2 is not 1
    QCOMPARE(f.divisa->currentIndex(), 0);
    // NULL code combos show their own "no value" entries: "cualquiera" for TIPO and "(NO
    // definido)" for OP.
    QCOMPARE(f.tipo->currentText(), QStringLiteral("cualquiera"));
    QCOMPARE(f.op->currentText(), QStringLiteral("(NO definido)"));
    QCOMPARE(f.precio->Value(), 0.0);
    QCOMPARE(f.hab->Value(), 0.0);
    QCOMPARE(f.descrip->toPlainText(), QString());
    // A NULL date loads as 1899-12-30 in a picker without a "no date" minimum.
    QCOMPARE(f.fecha->date(), QDate(1899, 12, 30));

    // Saved back: empty texts are NULL, the odd check value becomes 0.
    f.fecha->setDate(QDate(2021, 3, 4));
    tb.Edit();
    GrabarControles(&f, &tb);
    tb.Post();
    QVariantMap r = fila(8);
    QVERIFY(r.value("DIR").isNull());
    QVERIFY(r.value("SUP").isNull());
    QVERIFY(r.value("DESCRIP").isNull());
    QCOMPARE(r.value("P_RAMPA").toInt(), 0);
    // TIPO was loaded from NULL as "cualquiera" and is saved as 0, not as NULL.
    QCOMPARE(r.value("TIPO").toInt(), 0);
    // CON_NOMBRE has no control, so the save must leave its value as inserted.
    QCOMPARE(r.value("CON_NOMBRE").toString(), QStringLiteral("Luis"));

    // A code combo or a plain combo without a choice stores -1.
    f.tipo->SetCodigo(-1);
    f.divisa->setCurrentIndex(-1);
    tb.Edit();
    GrabarControles(&f, &tb);
    tb.Post();
    r = fila(8);
    QCOMPARE(r.value("TIPO").toInt(), -1);
    QCOMPARE(r.value("DIVISA").toInt(), -1);

    // A picker that shows "no date" stands for NULL, both ways.
    f.fecha->setMinimumDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    f.fecha->setSpecialValueText(QStringLiteral(" "));
    f.fecha->setDateTime(f.fecha->minimumDateTime());
    tb.Edit();
    GrabarControles(&f, &tb);
    tb.Post();
    QVERIFY(fila(8).value("FECHA").isNull());
    // A real date is set first so the reload has to move the picker back to its minimum; the
    // special text " " proves it did.
    f.fecha->setDate(QDate(2022, 1, 1));
    CargarControles(&f, &tb);
    QCOMPARE(f.fecha->text(), QStringLiteral(" "));
    tb.Close();
}

// A non-numeric text in SUP must stop the save with ETransferenciaError. The error names SUP and
// the rejected value, as the edit shows it ("Setenta"). The other fields are still copied into the
// buffer, and Cancel must leave the stored row exactly as before.
void TestTransfer::letrasEnCampoNumericoParanLaGrabacion()
{
    insertar(QStringLiteral("insert into fminm (COD, DIR, SUP, G_NHAB, PRECIOVENTA) values (9, 'Antigua', 70, 2, 500)"));
    // Snapshot of the stored row, compared after each Cancel to prove nothing was written.
    const QVariantMap antes = fila(9);
    FormaPrueba f;
    TTable tb(QStringLiteral("fminm"));
    tb.Open();
    QVERIFY(tb.FindKey({9}));
    CargarControles(&f, &tb);

    f.dir->selectAll();
    QTest::keyClicks(f.dir, QStringLiteral("Nueva"));
    f.sup->selectAll();
    QTest::keyClicks(f.sup, QStringLiteral("setenta"));
    f.hab->SetValue(5);   // a later field

    tb.Edit();
    try {
        GrabarControles(&f, &tb);
        // Reached only if GrabarControles returned normally.
        QFAIL("the save went on with a value it could not store");
    } catch (const ETransferenciaError &e) {
        QCOMPARE(e.Campos(), QStringList{QStringLiteral("SUP")});
        QVERIFY2(e.message().contains(QStringLiteral("SUP")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("Setenta")));
    }
    // Every other field was still transferred.
    QCOMPARE(tb.FieldByName(QStringLiteral("G_NHAB"))->AsInteger(), 5);
    QCOMPARE(tb.FieldByName(QStringLiteral("DIR"))->AsString(), QStringLiteral("Nueva"));
    // Discards the buffered values, including G_NHAB and DIR already copied above.
    tb.Cancel();
    QCOMPARE(fila(9), antes);
    QVERIFY(pf->dialogs->shown.isEmpty());   // showing it is the caller's job

    // An edit that keeps text the price edit cannot read stops the save too.
    f.sup->setText(QStringLiteral("71"));
    f.precio->setText(QStringLiteral("mil"));
    tb.Edit();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, GrabarControles(&f, &tb));
    tb.Cancel();
    QCOMPARE(fila(9), antes);
    tb.Close();
}

// The DIVISA combo's currentIndexChanged handler must run exactly once per load. It sees the form
// as it was before later fields load. First load: index moves to 1 and the handler reads the
// preset 99. Second load: the index is already 1, yet the handler runs again and reads 4, left by
// the first load.
void TestTransfer::cambioDeComboUnaVezPorCarga()
{
    insertar(QStringLiteral("insert into fminm (COD, DIVISA, G_NHAB) values (10, 1, 4)"));
    insertar(QStringLiteral("insert into fminm (COD, DIVISA, G_NHAB) values (11, 1, 6)"));
    FormaPrueba f;
    f.hab->SetValue(99);
    QList<double> vistos;   // G_NHAB comes after DIVISA: not loaded yet
    // The form is the connection's context, so the connection is removed when f is destroyed at
    // the end of the test.
    connect(f.divisa, &QComboBox::currentIndexChanged, &f, [&](int) { vistos << f.hab->Value(); });

    TTable tb(QStringLiteral("fminm"));
    tb.Open();
    QVERIFY(tb.FindKey({10}));
    CargarControles(&f, &tb);
    QCOMPARE(vistos, QList<double>{99});
    QVERIFY(tb.FindKey({11}));
    CargarControles(&f, &tb);   // same index: the handler still runs once
    QCOMPARE(vistos, QList<double>({99, 4}));
    tb.Close();
}

// A dataset with no matching column leaves the form untouched. A null form or null dataset must
// return without touching anything or crashing.
void TestTransfer::sinCampos()
{
    FormaPrueba f;
    f.dir->setText(QStringLiteral("igual"));
    TQuery q;
    q.SQL = QStringLiteral("select 1 as OTRO");
    q.Open();
    CargarControles(&f, &q);
    QCOMPARE(f.dir->text(), QStringLiteral("igual"));
    CargarControles(&f, nullptr);
    GrabarControles(nullptr, &q);
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
