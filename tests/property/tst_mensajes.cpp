// The property message dialog driven as a user would, checked against the
// rows of FMMSG in the database file.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "frmsgi.h"
#include "kqedit.h"
#include "kqfecha.h"
#include "subregistro.h"

class TestMensajes : public QObject, public PruebaSubregistro<TfrMensajeInmueble> {
    Q_OBJECT
public:
    TestMensajes() : PruebaSubregistro(QStringLiteral("FMMSG")) {}

private slots:
    void init();
    void cleanup();

    void numeracionPorInmueble();
    void textoIntacto_data();
    void textoIntacto();
    void editarExistente();
    void cambiosDelUsuario_data();
    void cambiosDelUsuario();
    void grabacionFallida();
    void cancelarCambios_data();
    void cancelarCambios();
    void cuerpoIntacto();
    void remitenteLargo_data();
    void remitenteLargo();
    void editarModal();

private:
    void escribir(QWidget *w, const QString &texto);
};

// Runs before every case. The row for code 9 with ORDEN 50 stays in the table throughout. If
// numbering took the greatest ORDEN of the whole table, the first message of property 5 would get
// 51 instead of the 1 the checks expect.
void TestMensajes::init()
{
    // Another property's high numbers must not count.
    preparar(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                            "values (9,50,'2021-01-01 00:00:00','Otro',0,'Ajeno')"));
}

void TestMensajes::cleanup()
{
    // Runs after every case, a failed one included, so whatever the base's terminar releases is
    // released before the next init.
    terminar();
}

// Gives focus the way a user does: a click first. QTRY_VERIFY then processes events until focus
// has actually arrived, so the keys sent by teclear reach this widget and not the previous one.
void TestMensajes::escribir(QWidget *w, const QString &texto)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QTRY_VERIFY(w->hasFocus());
    teclear(w, texto);
}

// Saves three new messages for property 5 and one for property 6, each started from an empty form,
// and checks the number each save hands out. The checks expect filas(cod) to return only that
// code's rows, in ORDEN order.
void TestMensajes::numeracionPorInmueble()
{
    // Pairs of code and expected ORDEN. Property 6 starts again at 1 because numbering is counted
    // per property.
    const QList<std::pair<int, int>> esperado = {{5, 1}, {5, 2}, {5, 3}, {6, 1}};
    for (const auto &[cod, orden] : esperado) {
        // Opening with orden 0 is how these cases start a new message, and the saved form then
        // reports its number in f->orden.
        auto f = abrir(cod, 0);
        // An untouched new message cannot be saved; typing the body is what enables the button.
        QVERIFY(!f->btGrabar->isEnabled());
        escribir(f->edCuerpoMensaje, QStringLiteral("Mensaje %1").arg(orden));
        QVERIFY(f->btGrabar->isEnabled());
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        // A successful save accepts and hides the dialog.
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(!f->isVisible());
        QCOMPARE(f->orden, orden);
    }
    // Four saves in a row raised no message box.
    QVERIFY(carpeta->dialogs->shown.isEmpty());

    const QList<QSqlRecord> cinco = filas(5);
    QCOMPARE(cinco.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(cinco[i].value("ORDEN").toInt(), i + 1);
        QCOMPARE(cinco[i].value("BODY").toString(), QStringLiteral("Mensaje %1").arg(i + 1));
        // FECHA is stored as the current day in yyyy-MM-dd form followed by a zero time, "
        // 00:00:00".
        QCOMPARE(cinco[i].value("FECHA").toString(), QDate::currentDate().toString(u"yyyy-MM-dd") + " 00:00:00");
        QCOMPARE(cinco[i].value("STATUS").toInt(), 0);
    }
    const QList<QSqlRecord> seis = filas(6);
    QCOMPARE(seis.size(), 1);
    QCOMPARE(seis[0].value("ORDEN").toInt(), 1);

    // A freed last number is given again; a gap below the greatest is not filled.
    exec(QStringLiteral("delete from FMMSG where COD=5 and ORDEN in (1,3)"));
    auto f = abrir(5, 0);
    // Only ORDEN 2 is left. Its greatest value plus one gives 3, while the free slot at 1 is not
    // reused.
    QCOMPARE(f->SiguienteOrdenMensaje(), 3);
}

// tecleado is what the user types; guardado is what the editor must then hold and the table must
// store.
void TestMensajes::textoIntacto_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("guardado");

    // Accented letters, a blank line and a double space must each come back unchanged.
    const QString varias = QStringLiteral("Llamó Íñigo Núñez desde Cádiz\nquiere ver el ático\n\n¿Mañana?  a las 10");
    QTest::newRow("varias líneas y acentos") << varias << varias;
    // 120 'a', one newline and 120 'ñ' make 241 characters. Only the first 200 are kept: 120 'a',
    // the newline and 79 'ñ', with the newline counting as one.
    const QString largo = QString(120, u'a') + u'\n' + QString(120, u'ñ');
    QTest::newRow("más de 200 caracteres") << largo << largo.left(200);
}

void TestMensajes::textoIntacto()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, guardado);

    auto f = abrir(5, 0);
    // The sender is typed in lower case; the checks below expect it stored and shown with each
    // word capitalised.
    escribir(f->edFROM, QStringLiteral("agencia del sol"));
    escribir(f->edCuerpoMensaje, tecleado);
    // The 200-character limit already holds in the editor before any save, not only in the stored
    // row.
    QCOMPARE(f->edCuerpoMensaje->toPlainText(), guardado);
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));

    QList<QSqlRecord> r = filas(5);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("BODY").toString(), guardado);
    QCOMPARE(r[0].value("FROM").toString(), QStringLiteral("Agencia Del Sol"));

    // Loaded back as stored, unmodified; saved unchanged it stays the same.
    auto g = abrir(5, 1);
    // Loaded back as stored, the sender is already capitalised, so the form does not count the
    // capitalisation as a change.
    QCOMPARE(g->edCuerpoMensaje->toPlainText(), guardado);
    QCOMPARE(g->edFROM->text(), QStringLiteral("Agencia Del Sol"));
    QVERIFY(!g->ControlDatos->Modificado());
    QVERIFY(!g->btGrabar->isEnabled());
    // Grabar is called directly because the button is disabled. It must succeed without adding a
    // row or altering the body.
    QVERIFY(g->ControlDatos->Grabar());
    r = filas(5);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("BODY").toString(), guardado);
}

// Loads the second of two messages, changes its status, date and body the way a user would, and
// checks that only that row changes.
void TestMensajes::editarExistente()
{
    exec(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                        "values (5,1,'2022-05-10 00:00:00','Primero',0,'uno')"));
    exec(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                        "values (5,2,'2022-06-20 00:00:00','Pedro',0,'Quiere bajar el precio')"));
    auto f = abrir(5, 2);
    QCOMPARE(f->edFROM->text(), QStringLiteral("Pedro"));
    // The date text of FECHA appears in the date editor as a date, with the time part dropped.
    QCOMPARE(f->edfecha->date(), QDate(2022, 6, 20));
    QVERIFY(!f->ckstatus->isChecked());
    QCOMPARE(f->edCuerpoMensaje->toPlainText(), QStringLiteral("Quiere bajar el precio"));
    QVERIFY(!f->btGrabar->isEnabled());

    QTest::mouseClick(f->ckstatus, Qt::LeftButton);
    QVERIFY(f->ckstatus->isChecked());
    f->edfecha->setFocus();
    // home(false) moves the cursor without selecting. In the day section, Up raises day 20 to 21.
    f->edfecha->home(false);   // in the day
    QTest::keyClick(f->edfecha, Qt::Key_Up);
    QCOMPARE(f->edfecha->date(), QDate(2022, 6, 21));
    QTest::mouseClick(f->edCuerpoMensaje, Qt::LeftButton);
    // Ctrl+End goes to the end of the whole text, not only of the line, so the new line is
    // appended after the existing body.
    QTest::keyClick(f->edCuerpoMensaje, Qt::Key_End, Qt::ControlModifier);
    teclear(f->edCuerpoMensaje, QStringLiteral("\nRespondido."));
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));

    const QList<QSqlRecord> r = filas(5);
    QCOMPARE(r.size(), 2);
    // Row ORDEN 1 keeps its body: the save touched only the record that was open.
    QCOMPARE(r[0].value("BODY").toString(), QStringLiteral("uno"));
    QCOMPARE(r[1].value("ORDEN").toInt(), 2);
    QCOMPARE(r[1].value("FROM").toString(), QStringLiteral("Pedro"));
    QCOMPARE(r[1].value("STATUS").toInt(), 1);
    // The edited date is stored with the same zero time part as new ones.
    QCOMPARE(r[1].value("FECHA").toString(), QStringLiteral("2022-06-21 00:00:00"));
    QCOMPARE(r[1].value("BODY").toString(), QStringLiteral("Quiere bajar el precio\nRespondido."));
}

// Each row names one kind of change: an accented letter, the checkbox by mouse and by Space, an
// arrow key in the date, Delete in the body, and a paste.
void TestMensajes::cambiosDelUsuario_data()
{
    QTest::addColumn<QString>("accion");
    QTest::newRow("letra acentuada en remitente") << "acento";
    QTest::newRow("clic en Atendido") << "clic";
    QTest::newRow("espacio en Atendido") << "espacio";
    QTest::newRow("flecha en la fecha") << "fecha";
    QTest::newRow("Supr en el mensaje") << "supr";
    QTest::newRow("pegar en el mensaje") << "pegar";
}

// Any change the user makes, not only a letter or digit typed, enables the
// save button; moving through the editors does not.
void TestMensajes::cambiosDelUsuario()
{
    QFETCH(QString, accion);
    exec(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                        "values (5,1,'2022-06-20 00:00:00','Pedro',0,'Hola')"));
    auto f = abrir(5, 1);
    // Each editor gets focus in turn and nothing is typed. The wait on each one makes sure every
    // focus change is delivered before the record is checked for modification.
    for (QWidget *w : QList<QWidget *>{f->edFROM, f->edfecha, f->ckstatus, f->edCuerpoMensaje}) {
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
    }
    QVERIFY(!f->ControlDatos->Modificado());
    QVERIFY(!f->btGrabar->isEnabled());

    if (accion == "acento") {
        f->edFROM->setFocus();
        // end(false) puts the cursor after "Pedro" without selecting, so "é" is added instead of
        // replacing text.
        f->edFROM->end(false);
        teclear(f->edFROM, QStringLiteral("é"));
    } else if (accion == "clic") {
        QTest::mouseClick(f->ckstatus, Qt::LeftButton);
    } else if (accion == "espacio") {
        f->ckstatus->setFocus();
        QTest::keyClick(f->ckstatus, Qt::Key_Space);
        // Checking the state proves the Space key reached the checkbox.
        QVERIFY(f->ckstatus->isChecked());
    } else if (accion == "fecha") {
        f->edfecha->setFocus();
        // Position 3 lies in the month section, so Down turns month 6 into 5 and leaves the day
        // and year alone.
        f->edfecha->setCursorPosition(3);   // in the month
        QTest::keyClick(f->edfecha, Qt::Key_Down);
        QCOMPARE(f->edfecha->date(), QDate(2022, 5, 20));
    } else if (accion == "supr") {
        f->edCuerpoMensaje->setFocus();
        f->edCuerpoMensaje->moveCursor(QTextCursor::Start);
        // Delete at the start removes the "H" of "Hola", leaving "ola".
        QTest::keyClick(f->edCuerpoMensaje, Qt::Key_Delete);
        QCOMPARE(f->edCuerpoMensaje->toPlainText(), QStringLiteral("ola"));
    } else if (accion == "pegar") {
        // The clipboard is filled first, so paste appends "¡!" to the end of "Hola".
        QApplication::clipboard()->setText(QStringLiteral("¡!"));
        f->edCuerpoMensaje->setFocus();
        f->edCuerpoMensaje->moveCursor(QTextCursor::End);
        f->edCuerpoMensaje->paste();   // as the context menu does
        QCOMPARE(f->edCuerpoMensaje->toPlainText(), QStringLiteral("Hola¡!"));
    }
    // One check serves all six rows: the change marks the record modified and enables saving.
    QVERIFY(f->ControlDatos->Modificado());
    QVERIFY(f->btGrabar->isEnabled());
}

void TestMensajes::grabacionFallida()
{
    // The trigger makes every insert into FMMSG fail with the text 'bloqueado', so the save is
    // refused by the database itself.
    exec(QStringLiteral("create trigger t before insert on FMMSG begin select raise(abort,'bloqueado'); end"));
    auto f = abrir(5, 0);
    escribir(f->edCuerpoMensaje, QStringLiteral("No se pierde"));
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);

    // Exactly one message box. It must carry the database's own error text, and QVERIFY2 prints
    // what was shown when it does not.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY2(carpeta->dialogs->shown[0].text.contains(QStringLiteral("bloqueado")),
             qPrintable(carpeta->dialogs->shown[0].text));
    // A refused save keeps the dialog open, not accepted, still modified, with the typed text, so
    // the user can try again.
    QVERIFY(f->isVisible());
    QCOMPARE(f->result(), int(QDialog::Rejected));
    QVERIFY(f->ControlDatos->Modificado());
    QVERIFY(f->btGrabar->isEnabled());
    QCOMPARE(f->edCuerpoMensaje->toPlainText(), QStringLiteral("No se pierde"));
    QVERIFY(filas(5).isEmpty());

    // Once the cause is gone the same message is stored, numbered 1.
    exec(QStringLiteral("drop trigger t"));
    // The same open form saves once the trigger is gone. ORDEN 1 shows that the refused attempt
    // used up no number.
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));
    const QList<QSqlRecord> r = filas(5);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("ORDEN").toInt(), 1);
    QCOMPARE(r[0].value("BODY").toString(), QStringLiteral("No se pierde"));
}

// Two ways to cancel (the TBXButton2 button or Esc), each with three outcomes: respuesta answers
// the save question, falla installs the refusing trigger, and the rest are the expected results.
void TestMensajes::cancelarCambios_data()
{
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("falla");      // the save refused by the database
    QTest::addColumn<bool>("cerrado");
    QTest::addColumn<int>("filasGuardadas");
    QTest::addColumn<bool>("esc");        // Esc instead of the button

    // Yes saves one row and closes.
    QTest::newRow("sí graba y cierra") << int(mbYes) << false << true << 1 << false;
    // No closes without storing anything.
    QTest::newRow("no descarta y cierra") << int(mbNo) << false << true << 0 << false;
    // Yes with a refused save leaves the form open.
    QTest::newRow("sí pero falla: sigue abierto") << int(mbYes) << true << false << 0 << false;
    QTest::newRow("Esc, sí graba y cierra") << int(mbYes) << false << true << 1 << true;
    QTest::newRow("Esc, no descarta y cierra") << int(mbNo) << false << true << 0 << true;
    QTest::newRow("Esc, sí pero falla: sigue abierto") << int(mbYes) << true << false << 0 << true;
}

void TestMensajes::cancelarCambios()
{
    QFETCH(int, respuesta);
    QFETCH(bool, falla);
    QFETCH(bool, cerrado);
    QFETCH(int, filasGuardadas);
    QFETCH(bool, esc);

    if (falla)
        exec(QStringLiteral("create trigger t before insert on FMMSG begin select raise(abort,'bloqueado'); end"));
    auto f = abrir(5, 0);
    escribir(f->edCuerpoMensaje, QStringLiteral("Pendiente"));
    // Queued before cancelling, so the question that cancelling raises receives respuesta as its
    // answer.
    carpeta->dialogs->answers = {respuesta};
    if (esc)
        QTest::keyClick(f->edCuerpoMensaje, Qt::Key_Escape);
    else
        QTest::mouseClick(f->TBXButton2, Qt::LeftButton);

    // value(0) yields an empty entry when no box was shown, so a missing question fails this
    // comparison instead of indexing past the end.
    QCOMPARE(carpeta->dialogs->shown.value(0).text, QStringLiteral("¿El registro se ha modificado, ¿Grabar?"));
    QCOMPARE(f->isVisible(), !cerrado);
    // Rejected in every row, even when Yes saved: the cancel path never accepts the dialog.
    QCOMPARE(f->result(), int(QDialog::Rejected));
    QCOMPARE(filas(5).size(), filasGuardadas);
    if (falla) {
        // After a refused save the edits remain, ready to be saved again.
        QVERIFY(f->ControlDatos->Modificado());
        QCOMPARE(f->edCuerpoMensaje->toPlainText(), QStringLiteral("Pendiente"));
    }
}

// Saved with only "Atendido" changed, a message keeps its text byte for
// byte, line ends and length included.
void TestMensajes::cuerpoIntacto()
{
    // Fifteen characters, CR LF, fifteen more with a trailing space and 210 'x' make 242
    // characters, more than the 200 the editor accepts while typing.
    const QString cuerpo = QStringLiteral("Llamó el vecino\r\nvolverá mañana ") + QString(210, u'x');
    // Written through a bound value on the connection named "beta", past the form, so the CR LF
    // and the full length reach the table unchanged.
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    q.prepare(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                             "values (5,1,'2022-06-20 00:00:00','Pedro',0,?)"));
    q.addBindValue(cuerpo);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    auto f = abrir(5, 1);
    // Only the checkbox changes before the save.
    QTest::mouseClick(f->ckstatus, Qt::LeftButton);
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));

    const QList<QSqlRecord> r = filas(5);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("STATUS").toInt(), 1);
    // The whole body is compared, so a shortened text or rewritten line ends would fail here.
    QCOMPARE(r[0].value("BODY").toString(), cuerpo);
}

// Whether, after ticking "Atendido", the user also shortens the sender that is too long.
void TestMensajes::remitenteLargo_data()
{
    QTest::addColumn<bool>("editarRemitente");
    QTest::newRow("solo Atendido") << false;
    QTest::newRow("remitente acortado") << true;
}

// "Enviado por" of 120 characters where 50 fit, stored by another program:
// shown whole, kept as stored when only "Atendido" is ticked; edited and
// still too long, the save is refused naming the box.
void TestMensajes::remitenteLargo()
{
    QFETCH(bool, editarRemitente);
    // Numbered phrases are appended until there are at least 120 characters, then the text is cut
    // to exactly 120.
    QString largo;
    for (int i = 0; largo.size() < 120; ++i)
        largo += QStringLiteral("Inmobiliaria del Cantabrico oficina %1 ").arg(i);
    largo.truncate(120);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    q.prepare(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                             "values (5,1,'2022-06-20 00:00:00',?,0,'Hola')"));
    q.addBindValue(largo);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    auto f = abrir(5, 1);
    // All 120 characters are shown, although the message below says the field admits 50.
    QCOMPARE(f->edFROM->text(), largo);
    QVERIFY(!f->ControlDatos->Modificado());
    QTest::mouseClick(f->ckstatus, Qt::LeftButton);
    if (!editarRemitente) {
        // With only the checkbox changed, the save is accepted and the stored sender keeps all 120
        // characters.
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QCOMPARE(filas(5).value(0).value("FROM").toString(), largo);
        QCOMPARE(filas(5).value(0).value("STATUS").toInt(), 1);
        return;
    }
    QTest::mouseClick(f->edFROM, Qt::LeftButton);
    QTRY_VERIFY(f->edFROM->hasFocus());
    QTest::keyClick(f->edFROM, Qt::Key_End);
    // Ten backspaces from the end leave 120 − 10 = 110 characters, the count the refusal quotes.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(f->edFROM, Qt::Key_Backspace);
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    // texts() lists every message text shown; exactly one is expected, naming the box and both
    // lengths.
    QCOMPARE(carpeta->dialogs->texts(),
             QStringList{QStringLiteral("El texto de Enviado por tiene 110 caracteres y el campo admite 50.")});
    // On refusal the form stays open with the 110 characters, and the row is untouched: FROM as
    // stored and STATUS still 0, so the ticked checkbox was not written either.
    QVERIFY(f->isVisible());
    QCOMPARE(f->edFROM->text(), largo.left(110));
    QCOMPARE(filas(5).value(0).value("FROM").toString(), largo);
    QCOMPARE(filas(5).value(0).value("STATUS").toInt(), 0);

    // Ctrl+A selects the whole text so "pedro" replaces it. Five characters fit in 50, and the
    // save stores "Pedro" with STATUS 1 from the earlier tick.
    QTest::keyClick(f->edFROM, Qt::Key_A, Qt::ControlModifier);
    teclear(f->edFROM, QStringLiteral("pedro"));
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(filas(5).value(0).value("FROM").toString(), QStringLiteral("Pedro"));
    QCOMPARE(filas(5).value(0).value("STATUS").toInt(), 1);
}

// The one call the property form makes, with the dialog shown modally.
void TestMensajes::editarModal()
{
    // The row uses ORDEN 4 so the check at 383 can tell the loaded record from a new one.
    exec(QStringLiteral("insert into FMMSG (COD,ORDEN,FECHA,\"FROM\",STATUS,BODY) "
                        "values (5,4,'2022-06-20 00:00:00','Pedro',0,'Hola')"));
    bool visto = false;
    // A zero-delay timer fires once the event loop turns, which happens inside the modal loop
    // started by AbrirRegistro. The lambda then drives the active modal dialog; if none is active
    // it returns, visto stays false and the check at 393 fails.
    QTimer::singleShot(0, this, [&] {
        auto *f = qobject_cast<TfrMensajeInmueble *>(QApplication::activeModalWidget());
        if (!f)
            return;
        visto = f->edCuerpoMensaje->toPlainText() == QStringLiteral("Hola") && f->orden == 4 && f->cod == 5;
        f->ckstatus->click();
        f->btGrabar->click();
    });
    {
        // The dialog lives only in this block, so it is destroyed before the table is read.
        TfrMensajeInmueble d;
        d.cod = 5;
        d.orden = 4;
        // The first call passes false with cod and orden of an existing row; the second passes
        // true with only cod set.
        QCOMPARE(AbrirRegistro(d, false), int(QDialog::Accepted));
    }
    QVERIFY(visto);
    QCOMPARE(filas(5).value(0).value("STATUS").toInt(), 1);

    QTimer::singleShot(0, this, [] {
        if (auto *f = qobject_cast<TfrMensajeInmueble *>(QApplication::activeModalWidget())) {
            f->edCuerpoMensaje->insertPlainText(QStringLiteral("sin grabar"));
            // close() ends the modal loop as Rejected, without the save question that TBXButton2
            // or Esc raise in cancelarCambios.
            f->close();   // title bar: nothing saved, nothing asked
        }
    });
    {
        TfrMensajeInmueble d;
        d.cod = 5;
        QCOMPARE(AbrirRegistro(d, true), int(QDialog::Rejected));
    }
    // Still only the row for ORDEN 4, and no box was shown.
    QCOMPARE(filas(5).size(), 1);
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

QTEST_MAIN(TestMensajes)
#include "tst_mensajes.moc"
