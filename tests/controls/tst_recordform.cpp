// A record form end to end: a property row loaded into one control of every
// kind, edited with keyboard and mouse, saved through the controller, and
// checked in the database file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

#include "RxKqLookupEdit.h"
#include "dmgen.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqPreCal.h"
#include "kqdataset.h"
#include "kqedit.h"
#include "rxedit.h"
#include "testutil.h"
#include "utoolsv.h"

namespace {

// A property form in miniature: editors named after fminm columns, the
// controller's events bound to a table on fminm, and the record marked
// modified by any key typed in the form, a click on the check box or a
// choice in a combo.
class FichaPrueba : public QDialog {
    // Members are initialised in declaration order, so this layout must be declared before the
    // editors: each editor's initialiser calls add(), which adds a row to m_layout, and a later
    // declaration would leave it null at that point.
    QFormLayout *m_layout = new QFormLayout;   // first: the editors below are added to it

public:
    // The controller does no table work of its own. Cargar and Grabar run the handlers that the
    // constructor assigns, and all of those handlers act on m_tabla.
    TkqCtrlTable ctrl;
    // This is the key of the record on screen. onLocalizar looks it up, onCargarDatos sets it
    // again from the loaded row, and onModoNuevoRecord sets it to the largest COD plus one (with
    // row 7 alone, that gives 8).
    int CodigoActual = 0;

    // Each editor's object name is an fminm column, the same names as the columns in the row that
    // init inserts.
    TkqEditCustom *DIR = add<TkqEditCustom>("DIR");
    TkqEditCustom *ZONA = add<TkqEditCustom>("ZONA");   // text into an integer column
    // Only the date is shown: the display format sets no time section.
    QDateTimeEdit *FECHA = add<QDateTimeEdit>("FECHA");
    QCheckBox *I_ASCENSOR = add<QCheckBox>("I_ASCENSOR");
    // Index 0 is Pesetas and index 1 is Euros, matching the 0 and 1 stored in the DIVISA column.
    QComboBox *DIVISA = add<QComboBox>("DIVISA");
    TkqPrecioCalc *PRECIOVENTA = add<TkqPrecioCalc>("PRECIOVENTA");
    TRxCalcEdit *SUP = add<TRxCalcEdit>("SUP");
    TCurrencyEdit *CON_COMISION = add<TCurrencyEdit>("CON_COMISION");
    QPlainTextEdit *DESCRIP = add<QPlainTextEdit>("DESCRIP");
    TRxKqLookupEdit_Provincias *COD_PROV = add<TRxKqLookupEdit_Provincias>("COD_PROV");
    TRxKqLookupEdit_Pueblos *COD_POB = add<TRxKqLookupEdit_Pueblos>("COD_POB");
    TkqComboTipos *TIPO = add<TkqComboTipos>("TIPO");
    // The 0 to 99 range is set in the constructor.
    TRxSpinEdit *G_NHAB = add<TRxSpinEdit>("G_NHAB");

    FichaPrueba()
    {
        // The editors were already added as rows by the member initialisers; setLayout only
        // installs the filled layout on the dialog.
        setLayout(m_layout);
        FECHA->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        FECHA->setTime(QTime(0, 0));
        I_ASCENSOR->setText(QStringLiteral("Ascensor"));
        DIVISA->addItems({QStringLiteral("Pesetas"), QStringLiteral("Euros")});
        // This links the town picker to the province, so a new province re-queries the towns.
        COD_PROV->SetComboEnlace(COD_POB);
        G_NHAB->setRange(0, 99);

        // A fresh TTable is opened here, and onCerrarDatos destroys it. The other handlers
        // dereference m_tabla, so they rely on this handler having run first.
        ctrl.onAbreDatos = [this] {
            m_tabla = std::make_unique<TTable>(QStringLiteral("fminm"));
            m_tabla->Open();
        };
        ctrl.onCerrarDatos = [this] { m_tabla.reset(); };
        // ok tells the controller whether the row with key CodigoActual exists.
        ctrl.onLocalizar = [this](bool &ok) { ok = m_tabla->FindKey({CodigoActual}); };
        ctrl.onCargarDatos = [this] {
            CargarControles(this, m_tabla.get());
            CodigoActual = m_tabla->FieldByName(QStringLiteral("COD"))->AsInteger();
        };
        ctrl.onModoEditarRecord = [this] { m_tabla->Edit(); };
        // The new row gets the next free COD. coalesce makes an empty table start at 1.
        ctrl.onModoNuevoRecord = [this] {
            m_tabla->Append();
            CodigoActual = SelectValue(QStringLiteral("select coalesce(max(COD),0)+1 from fminm")).toInt();
            m_tabla->FieldByName(QStringLiteral("COD"))->SetAsInteger(CodigoActual);
        };
        // The editors' values are only written into the table's row here; onPost is the step that
        // stores them and can fail, for example when the database trigger aborts the update.
        ctrl.onGrabarDatos = [this] { GrabarControles(this, m_tabla.get()); };
        ctrl.onPost = [this] { m_tabla->Post(); };
        ctrl.onCancel = [this] { m_tabla->Cancel(); };

        // clicked and activated come from the user, not from setChecked or setCurrentIndex.
        // Loading values into these controls therefore does not mark the record as modified.
        connect(I_ASCENSOR, &QCheckBox::clicked, this, [this] { ctrl.SetModificado(true); });
        // The initializer list needs a single element type, so TIPO is cast to its QComboBox base.
        for (QComboBox *c : {DIVISA, static_cast<QComboBox *>(TIPO)})
            connect(c, &QComboBox::activated, this, [this] { ctrl.SetModificado(true); });
        // The filter is installed on the whole application because key presses go to the focused
        // child widget, not to the dialog.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Any key pressed in a descendant marks the record, including keys that change nothing,
        // such as Tab or End.
        if (e->type() == QEvent::KeyPress && o->isWidgetType() && isAncestorOf(static_cast<QWidget *>(o)))
            ctrl.SetModificado(true);
        // Returning false lets the key still reach the editor.
        return false;
    }

private:
    // Creates a child widget named after the column, adds it as a labelled row and returns it so a
    // member can be initialised from it.
    template <class T>
    T *add(const char *nombre)
    {
        auto *w = new T(this);
        w->setObjectName(QLatin1String(nombre));
        m_layout->addRow(QLatin1String(nombre), w);
        return w;
    }

    // m_tabla is null between onCerrarDatos and the next onAbreDatos.
    std::unique_ptr<TTable> m_tabla;
};

// The COD of the single row that init inserts. abrir loads this row and fila reads it back.
const int kCod = 7;

} // namespace

class TestRecordForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cargarEditarGrabar();
    void grabacionFallida_data();
    void grabacionFallida();

private:
    void exec(const QString &sql);
    QSqlRecord fila();
    void abrir(FichaPrueba &f);
    void escribir(QWidget *w, const QString &texto);

    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
};

void TestRecordForm::init()
{
    // Each test gets a new program folder and data module, so rows inserted by one test never
    // reach another.
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    // The known starting values: Cantabria/Santander, type 19, Pesetas, no lift, and REG_NO and
    // OP, which have no control on the form.
    exec(QStringLiteral(
        "insert into fminm (COD,FECHA,TIPO,COD_PROV,COD_POB,ZONA,DIR,DESCRIP,OP,PRECIOVENTA,DIVISA,SUP,G_NHAB,"
        "I_ASCENSOR,CON_COMISION,REG_NO) values (7,'2020-03-15 10:30:00',19,39,54611,3,'Calle Vieja 1',"
        "'Piso céntrico',2,98000.5,0,72.25,2,0,3000,'R-123')"));
}

void TestRecordForm::cleanup()
{
    // The data module goes first, and the extra "verificar" connection is removed before the
    // folder that holds its file is reset.
    dm.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("verificar"));
    carpeta.reset();
}

void TestRecordForm::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

// The row as another connection reads it from the file.
QSqlRecord TestRecordForm::fila()
{
    // The connection is created on the first call and reused after that, so each check reads the
    // file through a connection other than the form's.
    QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("verificar"))
                          ? QSqlDatabase::database(QStringLiteral("verificar"))
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("verificar"));
    db.setDatabaseName(carpeta->database());
    if (!db.isOpen())
        db.open();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from fminm where COD=?"));
    q.addBindValue(kCod);
    // An empty record means that no row 7 was read; callers check for this with isEmpty.
    if (!q.exec() || !q.next())
        return {};
    return q.record();
}

void TestRecordForm::abrir(FichaPrueba &f)
{
    // The key has to be set before Cargar so that onLocalizar finds row 7.
    f.CodigoActual = kCod;
    f.ctrl.Cargar();
    f.show();
    f.activateWindow();
    // An active window is needed for the clicks and focus changes that the tests make next.
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

// Clicks into the editor, selects what it holds and types over it.
void TestRecordForm::escribir(QWidget *w, const QString &texto)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QTRY_VERIFY(w->hasFocus());
    // End followed by Shift+Home selects the current line; in the plain text edit that is the last
    // line only. The typed text replaces the selection, and every key also marks the record
    // through eventFilter.
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(w, texto);
}

void TestRecordForm::cargarEditarGrabar()
{
    FichaPrueba f;
    abrir(f);

    // Loaded as stored.
    QCOMPARE(f.DIR->text(), QStringLiteral("Calle Vieja 1"));
    QCOMPARE(f.ZONA->text(), QStringLiteral("3"));
    QCOMPARE(f.FECHA->date(), QDate(2020, 3, 15));
    QVERIFY(!f.I_ASCENSOR->isChecked());
    QCOMPARE(f.DIVISA->currentIndex(), 0);
    QCOMPARE(f.PRECIOVENTA->Value(), 98000.5);
    QCOMPARE(f.SUP->Value(), 72.25);
    QCOMPARE(f.CON_COMISION->Value(), 3000.0);
    QCOMPARE(f.DESCRIP->toPlainText(), QStringLiteral("Piso céntrico"));
    QCOMPARE(f.COD_PROV->currentText(), QStringLiteral("Cantabria"));
    QCOMPARE(f.COD_POB->currentText(), QStringLiteral("Santander"));
    QCOMPARE(f.TIPO->currentText(), QStringLiteral("Piso"));
    QCOMPARE(f.G_NHAB->Value(), 2.0);
    QVERIFY(!f.ctrl.Modificado());

    // Edited as a user would.
    escribir(f.DIR, QStringLiteral("calle mayor 5"));
    QCOMPARE(f.DIR->text(), QStringLiteral("Calle Mayor 5"));   // word starts capitalised
    QVERIFY(f.ctrl.Modificado());
    escribir(f.ZONA, QStringLiteral("12"));
    f.FECHA->setFocus();
    f.FECHA->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(f.FECHA, Qt::Key_Up);
    QCOMPARE(f.FECHA->date(), QDate(2020, 3, 16));
    // The click lands near the left edge, where the indicator sits, rather than in the middle of
    // the label.
    QTest::mouseClick(f.I_ASCENSOR, Qt::LeftButton, {}, QPoint(8, f.I_ASCENSOR->height() / 2));
    QVERIFY(f.I_ASCENSOR->isChecked());
    f.DIVISA->setFocus();
    QTest::keyClick(f.DIVISA, Qt::Key_Down);
    QCOMPARE(f.DIVISA->currentText(), QStringLiteral("Euros"));
    // Dot for thousands and comma for decimals: "125.000,5" is saved as 125000.5.
    escribir(f.PRECIOVENTA, QStringLiteral("125.000,5"));
    escribir(f.SUP, QStringLiteral("85,5"));
    escribir(f.CON_COMISION, QStringLiteral("3500,75"));
    escribir(f.DESCRIP, QStringLiteral("Luminoso y exterior"));
    f.COD_PROV->setFocus();
    QTRY_VERIFY(f.COD_PROV->hasFocus());
    f.COD_PROV->lineEdit()->selectAll();
    QTest::keyClicks(f.COD_PROV->lineEdit(), QStringLiteral("ar"));
    QCOMPARE(f.COD_PROV->currentText(), QStringLiteral("araba/Álava"));   // the letters typed, then the rest
    f.TIPO->setFocus();   // leaving the province shows its name and re-queries the towns
    QTRY_VERIFY(f.TIPO->hasFocus());
    QCOMPARE(f.COD_PROV->currentText(), QStringLiteral("Araba/Álava"));
    QCOMPARE(f.COD_POB->currentText(), QStringLiteral("Alegría-Dulantzi"));
    // Typing the letters into the combo selects the matching type; "Ch" gives Chalet.
    QTest::keyClicks(f.TIPO, QStringLiteral("Ch"));
    QCOMPARE(f.TIPO->currentText(), QStringLiteral("Chalet"));
    escribir(f.G_NHAB, QStringLiteral("4"));
    // Tab moves the focus out of the spin edit before the record is saved.
    QTest::keyClick(f.G_NHAB, Qt::Key_Tab);

    // A successful save clears the modified flag and shows no dialog.
    QVERIFY(f.ctrl.Grabar());
    QVERIFY(!f.ctrl.Modificado());
    QVERIFY(carpeta->dialogs->shown.isEmpty());

    const QSqlRecord r = fila();
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value("DIR").toString(), QStringLiteral("Calle Mayor 5"));
    QCOMPARE(r.value("ZONA").toInt(), 12);
    QCOMPARE(r.value("FECHA").toString(), QStringLiteral("2020-03-16 00:00:00"));
    QCOMPARE(r.value("I_ASCENSOR").toInt(), 1);
    QCOMPARE(r.value("DIVISA").toInt(), 1);
    QCOMPARE(r.value("PRECIOVENTA").toDouble(), 125000.5);
    QCOMPARE(r.value("SUP").toDouble(), 85.5);
    QCOMPARE(r.value("CON_COMISION").toDouble(), 3500.75);
    QCOMPARE(r.value("DESCRIP").toString(), QStringLiteral("Luminoso y exterior"));
    QCOMPARE(r.value("COD_PROV").toInt(), 1);
    QCOMPARE(r.value("COD_POB").toInt(), 1);
    QCOMPARE(r.value("TIPO").toInt(), 6);   // "Chalet"
    QCOMPARE(r.value("G_NHAB").toInt(), 4);
    // Columns without a control keep their values.
    QCOMPARE(r.value("REG_NO").toString(), QStringLiteral("R-123"));
    QCOMPARE(r.value("OP").toInt(), 2);
    QCOMPARE(r.value("COD").toInt(), kCod);
    // Still one row, so Grabar updated row 7 and did not append a new row.
    QCOMPARE(SelectValue(QStringLiteral("select count(*) from fminm")).toInt(), 1);

    // Loading again shows what was stored.
    f.ctrl.Cargar();
    QCOMPARE(f.COD_POB->currentText(), QStringLiteral("Alegría-Dulantzi"));
    QCOMPARE(f.PRECIOVENTA->Value(), 125000.5);
    QVERIFY(!f.ctrl.Modificado());
}

void TestRecordForm::grabacionFallida_data()
{
    QTest::addColumn<QString>("zona");        // typed into ZONA
    QTest::addColumn<bool>("conTrigger");     // the database refuses the update
    QTest::addColumn<QString>("mensaje");     // part of the message shown
    QTest::addColumn<QString>("precio");      // typed into PRECIOVENTA, then the focus leaves it

    // Each row has one cause: the trigger aborts the update, letters are typed into the integer
    // ZONA column, or the price text cannot be parsed.
    QTest::newRow("post rechazado") << "5" << true << "ficha bloqueada" << "1,5";
    QTest::newRow("letras en campo numérico") << "abc" << false << "ZONA" << "1,5";
    QTest::newRow("precio ilegible") << "5" << false << "PRECIOVENTA" << "1-2";
}

void TestRecordForm::grabacionFallida()
{
    QFETCH(QString, zona);
    QFETCH(bool, conTrigger);
    QFETCH(QString, mensaje);
    QFETCH(QString, precio);

    // raise(abort) makes every update of fminm fail with this text, which the message shown must
    // contain.
    if (conTrigger)
        exec(QStringLiteral("create trigger bloqueo before update on fminm "
                            "begin select raise(abort, 'ficha bloqueada'); end"));
    FichaPrueba f;
    abrir(f);
    escribir(f.DIR, QStringLiteral("Calle Nueva 9"));
    escribir(f.ZONA, zona);
    escribir(f.PRECIOVENTA, precio);
    // Typing into DIR again takes the focus away from the price editor.
    escribir(f.DIR, QStringLiteral("Calle Nueva 9"));   // the price edit loses the focus

    // A failed save keeps the record modified and shows exactly one dialog, whose text names the
    // cause.
    QVERIFY(!f.ctrl.Grabar());
    QVERIFY(f.ctrl.Modificado());
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY2(carpeta->dialogs->shown.first().text.contains(mensaje),
             qPrintable(carpeta->dialogs->shown.first().text));

    // The file still holds the values that init stored.
    QSqlRecord r = fila();
    QCOMPARE(r.value("DIR").toString(), QStringLiteral("Calle Vieja 1"));
    QCOMPARE(r.value("ZONA").toInt(), 3);
    QCOMPARE(r.value("PRECIOVENTA").toDouble(), 98000.5);
    QCOMPARE(f.DIR->text(), QStringLiteral("Calle Nueva 9"));   // the edits are still on screen

    // Once the cause is gone, the same edits save.
    if (conTrigger)
        exec(QStringLiteral("drop trigger bloqueo"));
    else if (precio != QLatin1String("1,5"))
        escribir(f.PRECIOVENTA, QStringLiteral("1,5"));
    else
        escribir(f.ZONA, QStringLiteral("5"));
    QVERIFY(f.ctrl.Grabar());
    QVERIFY(!f.ctrl.Modificado());
    r = fila();
    QCOMPARE(r.value("DIR").toString(), QStringLiteral("Calle Nueva 9"));
    QCOMPARE(r.value("ZONA").toInt(), 5);
    QCOMPARE(r.value("PRECIOVENTA").toDouble(), 1.5);
    // REG_NO has no control on the form, and the save keeps it.
    QCOMPARE(r.value("REG_NO").toString(), QStringLiteral("R-123"));
}

QTEST_MAIN(TestRecordForm)
#include "tst_recordform.moc"
