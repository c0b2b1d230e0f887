// The property expense dialog driven as a user would, checked against the
// rows of FMGST in the database file.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "frgst.h"
#include "kqPreCal.h"
#include "kqdataset.h"
#include "kqfecha.h"
#include "subregistro.h"

// Drives TfrGasto through PruebaSubregistro on table FMGST. Each slot opens the dialog with
// abrir(cod, orden), where orden 0 means a new expense. It then acts on the editors with mouse and
// keys, and reads back what was stored with filas(cod).
class TestGastos : public QObject, public PruebaSubregistro<TfrGasto> {
    Q_OBJECT
public:
    TestGastos() : PruebaSubregistro(QStringLiteral("FMGST")) {}

private slots:
    void init();
    void cleanup();

    void nuevosGastos_data();
    void nuevosGastos();
    void editarExistente();
    void cambiosDelUsuario_data();
    void cambiosDelUsuario();
    void grabacionFallida_data();
    void grabacionFallida();
    void salirSinGrabar_data();
    void salirSinGrabar();
    void notasIntactas_data();
    void notasIntactas();
    void tipoLargo_data();
    void tipoLargo();

private:
    void escribir(QWidget *w, const QString &texto);
};

// Runs before every test row, so each case starts with this property-9 row present. The checks
// that filas(5) is empty or numbered from 1 depend on it belonging to another COD.
void TestGastos::init()
{
    // Another property's high numbers must not count.
    preparar(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                            "values (9,40,'2021-01-01 10:00:00','Otro',1,'Ajeno')"));
}

void TestGastos::cleanup()
{
    // Runs after every test function, pairing with preparar in init.
    terminar();
}

// Clicks into the editor, selects what it holds and types over it.
void TestGastos::escribir(QWidget *w, const QString &texto)
{
    // Focus arrives through the event loop, so QTRY_VERIFY polls until the click has given the
    // editor focus before any key is sent.
    QTest::mouseClick(w, Qt::LeftButton);
    QTRY_VERIFY(w->hasFocus());
    // Notes hold several lines, and Home/End move only within one line. Ctrl+Home then
    // Ctrl+Shift+End selects the whole document so the typed text replaces all of it.
    if (qobject_cast<QPlainTextEdit *>(w)) {
        QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        // A single-line editor needs only Home and Shift+End to select everything it holds.
        QTest::keyClick(w, Qt::Key_Home);
        QTest::keyClick(w, Qt::Key_End, Qt::ShiftModifier);
    }
    teclear(w, texto);
}

void TestGastos::nuevosGastos_data()
{
    // tipoGuardado and importeGuardado are what FMGST must hold after saving, which may differ
    // from what was typed.
    QTest::addColumn<QString>("tipo");       // typed into the combo
    QTest::addColumn<QString>("importe");    // typed into the amount
    QTest::addColumn<QString>("notas");
    QTest::addColumn<QString>("tipoGuardado");
    QTest::addColumn<double>("importeGuardado");

    // "1.234,5" reads the dot as a thousands separator and the comma as decimal, giving 1234.5.
    QTest::newRow("miles con punto y coma decimal")
        << "Reparación del tejado" << "1.234,5" << "Presupuesto aceptado\nPagado en dos plazos"
        << "Reparación del tejado" << 1234.5;
    // With no comma, the dot is taken as the decimal separator, so "80.25" gives 80.25. The notes
    // keep a blank line in the middle.
    QTest::newRow("tipo de la lista y punto decimal")
        << "Publicidad" << "80.25" << "Anuncio en prensa\n\n¡Urgente!" << "Publicidad" << 80.25;
    const QString largo = QStringLiteral("Gastos de notaría, registro y gestoría del contrato de arras firmado");
    // The type is longer than 60 characters, and the row is expected to hold only its first 60.
    QTest::newRow("tipo de más de 60") << largo << "0,5" << "" << largo.left(60) << 0.5;
}

// Three new expenses of property 5 and one of property 6, typed as a user
// would: numbered per property, amount and texts stored as typed.
void TestGastos::nuevosGastos()
{
    QFETCH(QString, tipo);
    QFETCH(QString, importe);
    QFETCH(QString, notas);
    QFETCH(QString, tipoGuardado);
    QFETCH(double, importeGuardado);

    // Pairs of (COD, expected ORDEN). Property 6 restarts at 1 after property 5 reaches 3, and the
    // seeded ORDEN 40 of property 9 never shows up.
    const QList<std::pair<int, int>> esperado = {{5, 1}, {5, 2}, {5, 3}, {6, 1}};
    for (const auto &[cod, orden] : esperado) {
        auto f = abrir(cod, 0);
        // An empty new expense cannot be saved until something is typed.
        QVERIFY(!f->btGrabar->isEnabled());
        escribir(f->edGasto->lineEdit(), tipo);
        escribir(f->edImporte, importe);
        escribir(f->edNotas, notas);
        QVERIFY(f->btGrabar->isEnabled());
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(!f->isVisible());
        // orden holds the number given to the expense by the save.
        QCOMPARE(f->orden, orden);
    }
    // Four successful saves must raise no message box at all.
    QVERIFY(carpeta->dialogs->shown.isEmpty());

    const QList<QSqlRecord> cinco = filas(5);
    QCOMPARE(cinco.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The loop expects filas to return the rows in ORDEN order, 1 to 3.
        QCOMPARE(cinco[i].value("ORDEN").toInt(), i + 1);
        QCOMPARE(cinco[i].value("TIPO").toString(), tipoGuardado);
        QCOMPARE(cinco[i].value("IMPORTE").toDouble(), importeGuardado);
        QCOMPARE(cinco[i].value("OBS").toString(), notas);
        // A new expense gets today's date. Only the yyyy-MM-dd part is compared because the time
        // part varies.
        QCOMPARE(cinco[i].value("FECHA").toString().left(10), QDate::currentDate().toString(u"yyyy-MM-dd"));
    }
    QCOMPARE(filas(6).size(), 1);
    QCOMPARE(filas(6)[0].value("ORDEN").toInt(), 1);

    // Loaded back unmodified, as stored.
    auto g = abrir(5, 2);
    QCOMPARE(g->edGasto->currentText(), tipoGuardado);
    QCOMPARE(g->edImporte->Value(), importeGuardado);
    QCOMPARE(g->edNotas->toPlainText(), notas);
    // Reloading a stored expense marks nothing as modified, so saving stays disabled.
    QVERIFY(!g->btGrabar->isEnabled());
}

void TestGastos::editarExistente()
{
    exec(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                        "values (5,1,'2022-03-01 09:15:00','Transporte',45.5,'Taxi al notario\nida y vuelta')"));
    exec(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                        "values (5,2,'2022-04-02 18:30:00','Comisiones',300,'Mitad')"));
    auto f = abrir(5, 1);
    QCOMPARE(f->edGasto->currentText(), QStringLiteral("Transporte"));
    // The date editor shows only the day part of FECHA; the time 09:15:00 is not visible.
    QCOMPARE(f->edfecha->date(), QDate(2022, 3, 1));
    QCOMPARE(f->edImporte->Value(), 45.5);
    QCOMPARE(f->edNotas->toPlainText(), QStringLiteral("Taxi al notario\nida y vuelta"));

    // Unchanged, a save leaves the row as it was (the notes are not extended).
    QVERIFY(f->ControlDatos->Grabar());
    // FECHA is compared whole, including its time, to prove the save rewrote nothing.
    QList<QSqlRecord> r = filas(5);
    QCOMPARE(r[0].value("OBS").toString(), QStringLiteral("Taxi al notario\nida y vuelta"));
    QCOMPARE(r[0].value("FECHA").toString(), QStringLiteral("2022-03-01 09:15:00"));

    f->edfecha->setFocus();
    f->edfecha->home(false);   // in the day
    // Up in the day section moves 1 March to 2 March.
    QTest::keyClick(f->edfecha, Qt::Key_Up);
    escribir(f->edImporte, QStringLiteral("52,75"));
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));

    r = filas(5);
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].value("ORDEN").toInt(), 1);
    QCOMPARE(r[0].value("TIPO").toString(), QStringLiteral("Transporte"));
    // Only the day changes; the hidden time of day survives the edit.
    QCOMPARE(r[0].value("FECHA").toString(), QStringLiteral("2022-03-02 09:15:00"));
    QCOMPARE(r[0].value("IMPORTE").toDouble(), 52.75);
    QCOMPARE(r[0].value("OBS").toString(), QStringLiteral("Taxi al notario\nida y vuelta"));
    // The second expense of the same property is left untouched.
    QCOMPARE(r[1].value("IMPORTE").toDouble(), 300.0);
}

void TestGastos::cambiosDelUsuario_data()
{
    QTest::addColumn<QString>("accion");
    QTest::newRow("tipo elegido de la lista") << "lista";
    QTest::newRow("coma en el importe") << "coma";
    QTest::newRow("flecha en la fecha") << "fecha";
    QTest::newRow("retroceso en las notas") << "retroceso";
}

// Any change the user makes enables the save button; moving through the
// editors (the amount reformats itself) does not.
void TestGastos::cambiosDelUsuario()
{
    QFETCH(QString, accion);
    exec(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                        "values (5,1,'2022-03-01 09:15:00','Transporte',45,'Taxi')"));
    auto f = abrir(5, 1);
    // edGasto comes twice so every other editor, edImporte included, has gained and lost focus
    // before the check.
    for (QWidget *w : QList<QWidget *>{f->edGasto, f->edfecha, f->edImporte, f->edNotas, f->edGasto}) {
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
    }
    QVERIFY(!f->ControlDatos->Modificado());
    QVERIFY(!f->btGrabar->isEnabled());

    if (accion == "lista") {
        QTest::keyClick(f->edGasto, Qt::Key_Down);
        // Down in the combo picks the list item after Transporte, expected to be Publicidad.
        QCOMPARE(f->edGasto->currentText(), QStringLiteral("Publicidad"));
    } else if (accion == "coma") {
        f->edImporte->setFocus();
        // end(false) puts the cursor after "45" without selecting, so ",5" is appended, giving
        // 45.5.
        f->edImporte->end(false);
        QTest::keyClicks(f->edImporte, QStringLiteral(",5"));
        QCOMPARE(f->edImporte->Value(), 45.5);
    } else if (accion == "fecha") {
        f->edfecha->setFocus();
        // Down in the year section takes 2022 back to 2021, day and month unchanged.
        f->edfecha->end(false);   // in the year
        QTest::keyClick(f->edfecha, Qt::Key_Down);
        QCOMPARE(f->edfecha->date(), QDate(2021, 3, 1));
    } else if (accion == "retroceso") {
        f->edNotas->setFocus();
        f->edNotas->moveCursor(QTextCursor::End);
        // Backspace at the end removes the last character: "Taxi" becomes "Tax".
        QTest::keyClick(f->edNotas, Qt::Key_Backspace);
        QCOMPARE(f->edNotas->toPlainText(), QStringLiteral("Tax"));
    }
    QVERIFY(f->ControlDatos->Modificado());
    QVERIFY(f->btGrabar->isEnabled());
}

void TestGastos::grabacionFallida_data()
{
    QTest::addColumn<QString>("importe");
    QTest::addColumn<bool>("bloqueo");    // the database refuses the insert
    QTest::addColumn<QString>("mensaje");

    // The trigger makes the database refuse the insert even though the amount is valid. The
    // message must contain the trigger's text.
    QTest::newRow("insert rechazado") << "1.234,5" << true << "bloqueado";
    // "1-2" cannot be read as an amount, and the message must quote it.
    QTest::newRow("importe ilegible") << "1-2" << false << "1-2";
}

void TestGastos::grabacionFallida()
{
    QFETCH(QString, importe);
    QFETCH(bool, bloqueo);
    QFETCH(QString, mensaje);

    if (bloqueo)
        exec(QStringLiteral("create trigger t before insert on FMGST begin select raise(abort,'bloqueado'); end"));
    auto f = abrir(5, 0);
    escribir(f->edGasto->lineEdit(), QStringLiteral("Limpieza"));
    escribir(f->edImporte, importe);
    if (bloqueo)
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    else
        f->btGrabar->click();   // the focus stays in the amount, its text unread

    // Exactly one message explains the failure.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY2(carpeta->dialogs->shown[0].text.contains(mensaje), qPrintable(carpeta->dialogs->shown[0].text));
    QVERIFY(f->isVisible());
    // After a failure the dialog stays open with the user's input intact. It is still modified and
    // nothing is stored for property 5.
    QCOMPARE(f->result(), int(QDialog::Rejected));
    QVERIFY(f->ControlDatos->Modificado());
    QVERIFY(f->btGrabar->isEnabled());
    QCOMPARE(f->edGasto->currentText(), QStringLiteral("Limpieza"));
    QVERIFY(filas(5).isEmpty());

    // Once the cause is gone the same expense is stored, numbered 1.
    if (bloqueo)
        exec(QStringLiteral("drop trigger t"));
    else
        escribir(f->edImporte, QStringLiteral("12"));
    // The retried save still gets ORDEN 1: the failed attempt used up no number.
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));
    const QList<QSqlRecord> r = filas(5);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("ORDEN").toInt(), 1);
    QCOMPARE(r[0].value("TIPO").toString(), QStringLiteral("Limpieza"));
    // The blocked row keeps its original amount 1234.5, while the other row stores the corrected
    // 12.
    QCOMPARE(r[0].value("IMPORTE").toDouble(), bloqueo ? 1234.5 : 12.0);
}

void TestGastos::salirSinGrabar_data()
{
    QTest::addColumn<QString>("como");       // "esc" or "ventana" (title bar)
    QTest::addColumn<bool>("escribir");      // a kind and notes typed first
    // The button the simulated dialogs answer with when the question is asked: mbYes or mbNo.
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<int>("guardados");

    QTest::newRow("Esc, sí graba") << "esc" << true << int(mbYes) << true << 1;
    QTest::newRow("Esc, no descarta") << "esc" << true << int(mbNo) << true << 0;
    // With nothing typed, Esc closes at once, and the preset Yes is never used.
    QTest::newRow("Esc sin cambios no pregunta") << "esc" << false << int(mbYes) << false << 0;
    // Closing from the title bar discards the typed input even though Yes is preset.
    QTest::newRow("ventana: nada se graba ni se pregunta") << "ventana" << true << int(mbYes) << false << 0;
}

// Esc leaves the way "Cancelar cambios" does, asking first when something
// was typed; the title bar's close asks nothing.
void TestGastos::salirSinGrabar()
{
    QFETCH(QString, como);
    // This local bool shadows the member function escribir, which is why the calls below need
    // this->.
    QFETCH(bool, escribir);
    QFETCH(int, respuesta);
    QFETCH(bool, pregunta);
    QFETCH(int, guardados);

    auto f = abrir(5, 0);
    if (escribir) {
        this->escribir(f->edGasto->lineEdit(), QStringLiteral("Cerrajero"));
        this->escribir(f->edNotas, QStringLiteral("Cambio de bombín"));
    } else {
        // Without typing, focus is still put in the notes, so Esc always reaches the same widget.
        f->edNotas->setFocus();
        QTRY_VERIFY(f->edNotas->hasFocus());
    }
    // The answer is set before the key so the question, if asked, receives it.
    carpeta->dialogs->answers = {respuesta};
    if (como == "esc")
        QTest::keyClick(f->edNotas, Qt::Key_Escape);
    else
        f->close();

    QCOMPARE(carpeta->dialogs->texts(),
             pregunta ? QStringList{QStringLiteral("¿El registro se ha modificado, ¿Grabar?")} : QStringList());
    QVERIFY(!f->isVisible());
    // The result is Rejected even when Yes saved the row on the way out.
    QCOMPARE(f->result(), int(QDialog::Rejected));
    const QList<QSqlRecord> r = filas(5);
    QCOMPARE(r.size(), guardados);
    if (guardados) {
        QCOMPARE(r[0].value("TIPO").toString(), QStringLiteral("Cerrajero"));
        QCOMPARE(r[0].value("OBS").toString(), QStringLiteral("Cambio de bombín"));
    }
}

void TestGastos::notasIntactas_data()
{
    QTest::addColumn<QString>("guardadas");   // OBS as another program stored it
    QTest::addColumn<bool>("editarNotas");
    QTest::addColumn<QString>("esperadas");

    // Only the amount changes, so OBS keeps its CR LF exactly as another program stored it.
    QTest::newRow("CR LF, solo el importe") << "Taxi al notario\r\nida y vuelta" << false
                                            << "Taxi al notario\r\nida y vuelta";
    // A lone CR is kept just the same when the notes are not edited.
    QTest::newRow("CR solo, solo el importe") << "Taxi\rida" << false << "Taxi\rida";
    QTest::newRow("CR LF, notas editadas") << "Taxi al notario\r\nida y vuelta" << true
                                           << "Taxi al notario\nida y vuelta.";
}

// Saving an expense writes its notes only when the user changed them.
void TestGastos::notasIntactas()
{
    QFETCH(QString, guardadas);
    QFETCH(bool, editarNotas);
    QFETCH(QString, esperadas);

    // Binding the notes as a parameter puts the CR characters into the column exactly, with no SQL
    // literal involved.
    ExecSQL(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                           "values (5,1,'2022-03-01 09:15:00','Transporte',45,?)"),
            {guardadas});
    auto f = abrir(5, 1);
    // The amount changes in every row, so a save always happens, with or without editing the
    // notes.
    escribir(f->edImporte, QStringLiteral("50"));
    if (editarNotas) {
        f->edNotas->setFocus();
        f->edNotas->moveCursor(QTextCursor::End);
        teclear(f->edNotas, QStringLiteral("."));
    }
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));

    const QList<QSqlRecord> r = filas(5);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("IMPORTE").toDouble(), 50.0);
    QCOMPARE(r[0].value("OBS").toString(), esperadas);
}

void TestGastos::tipoLargo_data()
{
    QTest::addColumn<bool>("editarTipo");
    QTest::newRow("solo el importe") << false;
    QTest::newRow("tipo acortado") << true;
}

// A type of 80 characters where 60 fit, stored by another program: shown
// whole and kept as stored when the user changes only the amount; edited
// and still too long, the save is refused naming the box.
void TestGastos::tipoLargo()
{
    QFETCH(bool, editarTipo);
    QString largo;
    // The numbered phrase is repeated until at least 80 characters exist, then truncated to
    // exactly 80.
    for (int i = 0; largo.size() < 80; ++i)
        largo += QStringLiteral("Notaria y registro de la escritura %1 ").arg(i);
    largo.truncate(80);
    ExecSQL(QStringLiteral("insert into FMGST (COD,ORDEN,FECHA,TIPO,IMPORTE,OBS) "
                           "values (5,1,'2022-03-01 09:15:00',?,45,'')"),
            {largo});
    auto f = abrir(5, 1);
    QCOMPARE(f->edGasto->currentText(), largo);
    // Showing a text longer than the column allows does not by itself count as a change.
    QVERIFY(!f->btGrabar->isEnabled());
    escribir(f->edImporte, QStringLiteral("50"));
    if (!editarTipo) {
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        QCOMPARE(f->result(), int(QDialog::Accepted));
        // Saving only the amount writes the 80-character type back unchanged.
        QCOMPARE(filas(5).value(0).value("TIPO").toString(), largo);
        QCOMPARE(filas(5).value(0).value("IMPORTE").toDouble(), 50.0);
        return;
    }
    QLineEdit *tipo = f->edGasto->lineEdit();
    QTest::mouseClick(tipo, Qt::LeftButton);
    QTRY_VERIFY(tipo->hasFocus());
    // End then five backspaces leave 75 of the 80 characters, still over the limit of 60.
    QTest::keyClick(tipo, Qt::Key_End);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(tipo, Qt::Key_Backspace);
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    // The refusal names the box by its label and gives both counts, 75 against 60.
    QCOMPARE(carpeta->dialogs->texts(),
             QStringList{QStringLiteral("El texto de Tipo de gasto tiene 75 caracteres y el campo admite 60.")});
    QVERIFY(f->isVisible());
    QCOMPARE(tipo->text(), largo.left(75));
    // The refused save leaves the stored row exactly as it was.
    QCOMPARE(filas(5).value(0).value("TIPO").toString(), largo);

    // Ctrl+A selects the whole type so "Notaría" replaces it, bringing it within 60 characters.
    QTest::keyClick(tipo, Qt::Key_A, Qt::ControlModifier);
    teclear(tipo, QStringLiteral("Notaría"));
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(filas(5).value(0).value("TIPO").toString(), QStringLiteral("Notaría"));
    // The amount of 50 typed before the refused save is stored together with the new type.
    QCOMPARE(filas(5).value(0).value("IMPORTE").toDouble(), 50.0);
}

// QTEST_MAIN builds the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestGastos)
#include "tst_gastos.moc"
