/*
 * Exercises the edit controls. TkqEditCustom keeps a history per edit in comandos.ini in the
 * folder given by testutil::ProgramFolder, under a section named after the widget's objectName
 * with keys com0, com1 and so on. It completes typed text from that history, capitalises the first
 * letter of each word, stores its trimmed text when focus leaves, and changes colour for focus and
 * disabled states. The price, currency, calculator and spin edits are checked for how typed text
 * becomes a value and how that value is displayed. Tests that need real focus changes use Ventana,
 * shown and activated, and move focus with enfocar.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "kqPreCal.h"
#include "kqedit.h"
#include "rxedit.h"
#include "testutil.h"
#include "umsg.h"

// A shown, active window holding the edits, so focus moves for real.
class Ventana : public QWidget
{
public:
    // The constructor gives the window a layout and adds `otro`, a plain line edit that takes
    // focus away so the edit under test goes through a focus-out.
    Ventana()
    {
        new QVBoxLayout(this);
        otro = anadir<QLineEdit>(QStringLiteral("otro"));
    }
    // Creates the widget as a child of the window, names it and adds it to the layout. The name
    // chooses the history section the edit uses.
    template <class T> T *anadir(const QString &nombre)
    {
        auto *w = new T(this);
        w->setObjectName(nombre);
        layout()->addWidget(w);
        return w;
    }
    // Returns false if the window never becomes active. Callers wrap it in QVERIFY because the
    // focus tests depend on an active window.
    bool activar()
    {
        show();
        QApplication::setActiveWindow(this);
        return QTest::qWaitForWindowActive(this);
    }
    QLineEdit *otro;
};

// Types any text, accented letters included, as key presses.
static void teclear(QWidget *w, const QString &texto)
{
    for (const QChar c : texto) {
        // For ASCII characters the key code is the upper-case character, which is how Qt numbers
        // letter and digit keys. Any other character gets Key_unknown, but the event text still
        // carries it, so accented letters still reach the edit.
        const int tecla = c.unicode() < 128 ? QChar(c).toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent pulsa(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &suelta);
    }
}

// Asks for focus as a Tab would, then waits until the widget really has it. Returns false if that
// never happens.
static bool enfocar(QWidget *w)
{
    w->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([w] { return w->hasFocus(); });
}

class TestEdits : public QObject
{
    Q_OBJECT
private slots:
    void completaDesdeHistorial();
    void historialPorNombre();
    void historialConBlancos_data();
    void historialConBlancos();
    void historialSinVacios_data();
    void historialSinVacios();
    void mayusculas_data();
    void mayusculas();
    void retrocesoNoCompleta();
    void claveNoSeGraba();
    void historialConHuecos();
    void ficheroNoEscribible();
    void colores();
    void precio_data();
    void precio();
    void precioPresentacion();
    void otrasEdicionesNumericas();
};

void TestEdits::completaDesdeHistorial()
{
    testutil::ProgramFolder pf(false);
    // Two entries are written before the edit exists. Once the edit has focus, Historial lists
    // them in com order.
    KqIniFile ini(QDir(pf.path()).filePath(QStringLiteral("comandos.ini")));
    ini.writeString(QStringLiteral("edDir"), QStringLiteral("com0"), QStringLiteral("Calle Mayor"));
    ini.writeString(QStringLiteral("edDir"), QStringLiteral("com1"), QStringLiteral("Calle Luna"));

    Ventana v;
    auto *ed = v.anadir<TkqEditCustom>(QStringLiteral("edDir"));
    QVERIFY(v.activar());
    QVERIFY(enfocar(ed));
    QCOMPARE(ed->Historial(), QStringList({"Calle Mayor", "Calle Luna"}));

    QSignalSpy editado(ed, &QLineEdit::textEdited);
    // "C" matches both entries and the first one, "Calle Mayor", is offered. The rest of it is
    // selected, so the next key replaces that rest.
    QTest::keyClicks(ed, QStringLiteral("C"));
    QCOMPARE(ed->text(), QStringLiteral("Calle Mayor"));
    QCOMPARE(ed->selectedText(), QStringLiteral("alle Mayor"));
    QVERIFY(editado.count() > 0);   // a completion is a user change

    // Each key that agrees with the offered completion keeps it, and the selection shrinks to what
    // is still untyped.
    QTest::keyClicks(ed, QStringLiteral("alle "));
    QCOMPARE(ed->text(), QStringLiteral("Calle Mayor"));
    QCOMPARE(ed->selectedText(), QStringLiteral("Mayor"));

    // "l" after a blank becomes "L": "Calle L" follows the second entry.
    QTest::keyClicks(ed, QStringLiteral("l"));
    QCOMPARE(ed->text(), QStringLiteral("Calle Luna"));
    QCOMPARE(ed->selectedText(), QStringLiteral("una"));

    // Breaking away from every entry types normally over the selection.
    QTest::keyClicks(ed, QStringLiteral("x"));
    QCOMPARE(ed->text(), QStringLiteral("Calle Lx"));

    // "Calle M" completes to the stored "Calle Mayor".
    ed->clear();
    // The keys are typed one after another. After "C" the first entry is offered, and each later
    // key keeps that completion until only "ayor" is still selected.
    QTest::keyClicks(ed, QStringLiteral("Calle M"));
    QCOMPARE(ed->text(), QStringLiteral("Calle Mayor"));
    QCOMPARE(ed->selectedText(), QStringLiteral("ayor"));
}

void TestEdits::historialPorNombre()
{
    testutil::ProgramFolder pf(false);
    Ventana v;
    auto *dir = v.anadir<TkqEditCustom>(QStringLiteral("edDir"));
    auto *pob = v.anadir<TkqEditCustom>(QStringLiteral("edPob"));
    QVERIFY(v.activar());
    const QString fichero = QDir(pf.path()).filePath(QStringLiteral("comandos.ini"));
    // The history file is comandos.ini in the program folder. It is not created until a text is
    // stored.
    QCOMPARE(dir->FicheroHistorial(), fichero);
    QVERIFY(!QFile::exists(fichero));

    QVERIFY(enfocar(dir));
    // The history is empty, so nothing is completed. Only the capital letters are added to each
    // word.
    QTest::keyClicks(dir, QStringLiteral("plaza nueva"));
    QCOMPARE(dir->text(), QStringLiteral("Plaza Nueva"));
    QVERIFY(enfocar(pob));   // leaving the edit stores its text
    KqIniFile ini(fichero);
    QCOMPARE(ini.sectionKeys(QStringLiteral("edDir")), QStringList{"com0"});
    QCOMPARE(ini.readString(QStringLiteral("edDir"), QStringLiteral("com0")), QStringLiteral("Plaza Nueva"));

    // Another name has its own history: nothing to complete from.
    QTest::keyClicks(pob, QStringLiteral("Pl"));
    QCOMPARE(pob->text(), QStringLiteral("Pl"));
    QVERIFY(enfocar(dir));
    QVERIFY(!ini.sectionKeys(QStringLiteral("edPob")).isEmpty());
    QCOMPARE(ini.readString(QStringLiteral("edPob"), QStringLiteral("com0")), QStringLiteral("Pl"));

    // A text already stored writes nothing; a new one is appended as comN;
    // an empty one is no history.
    dir->selectAll();
    // Typing "P" over the selection completes it again to the stored text. Leaving the edit then
    // adds no key, because the text is already stored.
    QTest::keyClicks(dir, QStringLiteral("P"));
    QCOMPARE(dir->text(), QStringLiteral("Plaza Nueva"));
    QVERIFY(enfocar(v.otro));
    QCOMPARE(ini.sectionKeys(QStringLiteral("edDir")).size(), 1);
    // Text set by the program is stored too, once the edit gains focus and loses it.
    dir->setText(QStringLiteral("Ronda"));
    QVERIFY(enfocar(dir));
    QVERIFY(enfocar(v.otro));
    // The edit is cleared and left twice, and neither pass adds a key. The only new entry is com1,
    // "Ronda".
    for (int vez = 0; vez < 2; ++vez) {
        dir->clear();
        QVERIFY(enfocar(dir));
        QVERIFY(enfocar(v.otro));
    }
    QCOMPARE(ini.sectionKeys(QStringLiteral("edDir")), QStringList({"com0", "com1"}));
    QCOMPARE(ini.readString(QStringLiteral("edDir"), QStringLiteral("com1")), QStringLiteral("Ronda"));
}

void TestEdits::historialConBlancos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::newRow("blanco delante") << " Ronda";
    QTest::newRow("blanco detrás") << "Ronda ";
    QTest::newRow("blancos a los dos lados") << "  Ronda  ";
}

// The file keeps no blanks around a value: a text with them is the entry
// without them, stored once however often the edit is left.
void TestEdits::historialConBlancos()
{
    QFETCH(QString, texto);
    testutil::ProgramFolder pf(false);
    Ventana v;
    auto *ed = v.anadir<TkqEditCustom>(QStringLiteral("edDir"));
    QVERIFY(v.activar());
    // The text is set once and the edit is then entered and left three times, yet only one key is
    // written.
    ed->setText(texto);
    for (int vez = 0; vez < 3; ++vez) {
        QVERIFY(enfocar(ed));
        QVERIFY(enfocar(v.otro));
    }
    KqIniFile ini(ed->FicheroHistorial());
    QCOMPARE(ini.sectionKeys(QStringLiteral("edDir")), QStringList{"com0"});
    // The default "x" makes a missing key fail the comparison rather than read as empty.
    QCOMPARE(ini.readString(QStringLiteral("edDir"), QStringLiteral("com0"), QStringLiteral("x")), texto.trimmed());
    // The file holds the trimmed value, but the edit keeps the blanks it was given.
    QCOMPARE(ed->text(), texto);
}

void TestEdits::historialSinVacios_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<int>("borrado");   // Backspaces after the typing
    QTest::newRow("nada escrito") << "" << 0;
    // Five Backspaces remove the five typed letters, so the edit is left empty.
    QTest::newRow("escrito y borrado") << "ronda" << 5;
    QTest::newRow("solo blancos") << "   " << 0;
}

// An edit left empty (or with blanks only) adds no entry, however often it
// is left; the history it already had stays as it was.
void TestEdits::historialSinVacios()
{
    QFETCH(QString, tecleado);
    QFETCH(int, borrado);
    testutil::ProgramFolder pf(false);
    const QString fichero = QDir(pf.path()).filePath(QStringLiteral("comandos.ini"));
    // An existing edPob entry shows that leaving the edit empty neither overwrites it nor appends
    // to it.
    KqIniFile(fichero).writeString(QStringLiteral("edPob"), QStringLiteral("com0"), QStringLiteral("Santander"));
    Ventana v;
    auto *dir = v.anadir<TkqEditCustom>(QStringLiteral("edDir"));
    auto *pob = v.anadir<TkqEditCustom>(QStringLiteral("edPob"));
    QVERIFY(v.activar());
    // Each edit is entered, typed into and left twice, so the test would catch an entry added on a
    // second leave.
    for (TkqEditCustom *ed : {dir, pob}) {
        for (int vez = 0; vez < 2; ++vez) {
            QVERIFY(enfocar(ed));
            QTest::keyClicks(ed, tecleado);
            for (int i = 0; i < borrado; ++i)
                QTest::keyClick(ed, Qt::Key_Backspace);
            QCOMPARE(ed->text().trimmed(), QString());
            QVERIFY(enfocar(v.otro));
        }
    }
    KqIniFile ini(fichero);
    QCOMPARE(ini.sectionKeys(QStringLiteral("edDir")), QStringList());
    QCOMPARE(ini.sectionKeys(QStringLiteral("edPob")), QStringList{"com0"});
    // The raw file is searched as well, so no com1 key may appear under any section.
    QVERIFY(!testutil::leer(fichero).contains("com1"));
}

void TestEdits::mayusculas_data()
{
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("resultado");
    // The rows cover the start of the text, after a blank, inside a word, several words, accented
    // letters left as typed, and a word after a number.
    QTest::newRow("vacío") << "" << 0 << "c" << "C";
    QTest::newRow("tras blanco") << "calle " << 6 << "m" << "calle M";
    QTest::newRow("en medio de palabra") << "Calle" << 2 << "x" << "Caxlle";
    QTest::newRow("varias palabras") << "" << 0 << "la casa azul" << "La Casa Azul";
    QTest::newRow("acentos no cambian") << "" << 0 << "ñu élite" << "ñu élite";
    QTest::newRow("cifras") << "" << 0 << "3 pisos" << "3 Pisos";
}

void TestEdits::mayusculas()
{
    QFETCH(QString, inicial);
    QFETCH(int, cursor);
    QFETCH(QString, tecleado);
    QFETCH(QString, resultado);
    testutil::ProgramFolder pf(false);
    TkqEditCustom ed;
    // Nothing is shown here and no focus is needed, because teclear sends the key events straight
    // to the edit.
    ed.setObjectName(QStringLiteral("edNombre"));
    ed.setText(inicial);
    ed.setCursorPosition(cursor);
    // teclear is used instead of keyClicks so that accented characters arrive as typed text.
    teclear(&ed, tecleado);
    QCOMPARE(ed.text(), resultado);

    TkqEditCustom sin;
    // After SetOptions(eoRecordatorio), the same kind of typing keeps its case.
    sin.SetOptions(eoRecordatorio);
    QTest::keyClicks(&sin, QStringLiteral("la casa"));
    QCOMPARE(sin.text(), QStringLiteral("la casa"));
}

void TestEdits::retrocesoNoCompleta()
{
    testutil::ProgramFolder pf(false);
    KqIniFile(QDir(pf.path()).filePath(QStringLiteral("comandos.ini")))
        .writeString(QStringLiteral("edDir"), QStringLiteral("com0"), QStringLiteral("Calle Mayor"));
    Ventana v;
    auto *ed = v.anadir<TkqEditCustom>(QStringLiteral("edDir"));
    QVERIFY(v.activar());
    QVERIFY(enfocar(ed));
    QTest::keyClicks(ed, QStringLiteral("C"));
    QCOMPARE(ed->text(), QStringLiteral("Calle Mayor"));
    QTest::keyClick(ed, Qt::Key_Backspace);   // deletes the offered rest
    QCOMPARE(ed->text(), QStringLiteral("C"));
    // The second Backspace removes "C" and does not bring the completion back.
    QTest::keyClick(ed, Qt::Key_Backspace);
    QCOMPARE(ed->text(), QString());
}

void TestEdits::claveNoSeGraba()
{
    testutil::ProgramFolder pf(false);
    const QString fichero = QDir(pf.path()).filePath(QStringLiteral("comandos.ini"));
    // An entry written in advance shows that the password edit neither loads it nor appends the
    // new text.
    KqIniFile(fichero).writeString(QStringLiteral("edClave"), QStringLiteral("com0"), QStringLiteral("Secreto1"));
    Ventana v;
    auto *clave = v.anadir<TkqEditCustom>(QStringLiteral("edClave"));
    clave->setEchoMode(QLineEdit::Password);
    QVERIFY(v.activar());
    QVERIFY(enfocar(clave));
    QVERIFY(clave->Historial().isEmpty());
    QTest::keyClicks(clave, QStringLiteral("Se"));
    QCOMPARE(clave->text(), QStringLiteral("Se"));   // no completion from a history
    QTest::keyClicks(clave, QStringLiteral("creto2"));
    QVERIFY(enfocar(v.otro));
    KqIniFile ini(fichero);
    QCOMPARE(ini.sectionKeys(QStringLiteral("edClave")), QStringList{"com0"});
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The raw file is searched, because the new password must appear nowhere in it.
    QVERIFY(!f.readAll().contains("Secreto2"));
}

void TestEdits::historialConHuecos()
{
    testutil::ProgramFolder pf(false);
    QFile f(QDir(pf.path()).filePath(QStringLiteral("comandos.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The keys com0 and com5 are written with a gap between them. The expected history is "Uno"
    // followed by an empty entry, so com5's value is not taken.
    f.write("[edDir]\r\ncom0=Uno\r\ncom5=Cinco\r\n");
    f.close();
    TkqEditCustom ed;
    ed.setObjectName(QStringLiteral("eddir"));   // sections ignore case
    // The history is loaded directly, without showing the edit or giving it focus.
    ed.CargarHistorial();
    QCOMPARE(ed.Historial(), QStringList({"Uno", ""}));
}

void TestEdits::ficheroNoEscribible()
{
    testutil::ProgramFolder pf(false);
    // A folder in the file's place makes every write fail, even for root.
    const QString fichero = QDir(pf.path()).filePath(QStringLiteral("comandos.ini"));
    // A folder is created where the file should be. The edit is then typed into and left, which
    // makes the store attempt fail.
    QVERIFY(QDir(pf.path()).mkdir(QStringLiteral("comandos.ini")));
    Ventana v;
    auto *ed = v.anadir<TkqEditCustom>(QStringLiteral("edDir"));
    QVERIFY(v.activar());
    QVERIFY(enfocar(ed));
    QTest::keyClicks(ed, QStringLiteral("Nuevo"));
    QVERIFY(enfocar(v.otro));
    // One box, in Spanish, naming the file and why it was refused.
    QCOMPARE(pf.dialogs->texts().size(), 1);
    QVERIFY2(pf.dialogs->texts().first().startsWith(QStringLiteral("No se puede escribir el fichero %1: ").arg(fichero)),
             qPrintable(pf.dialogs->texts().first()));
    // The failed store leaves the typed text in place, and focus still moves on.
    QCOMPARE(ed->text(), QStringLiteral("Nuevo"));
    QVERIFY(v.otro->hasFocus());
}

void TestEdits::colores()
{
    testutil::ProgramFolder pf(false);
    Ventana v;
    auto *ed = v.anadir<TkqEditCustom>(QStringLiteral("edDir"));
    // Before any focus, the edit shows white, the 0xFFFFFF value.
    QCOMPARE(ed->ColorActual(), ColorDesdeEntero(0xFFFFFF));
    const QColor propio = ColorDesdeEntero(0x80FFFF);   // yellow
    ed->SetColor(propio);
    QCOMPARE(ed->ColorActual(), propio);
    QVERIFY(v.activar());
    QVERIFY(enfocar(ed));
    // While the edit has focus, the focus colour replaces its own colour. Leaving brings its own
    // colour back.
    QCOMPARE(ed->ColorActual(), ColorDesdeEntero(0xFFFFEE));
    QVERIFY(enfocar(v.otro));
    QCOMPARE(ed->ColorActual(), propio);
    ed->setEnabled(false);
    // Disabling shows grey, and enabling again restores the edit's own colour.
    QCOMPARE(ed->ColorActual(), ColorDesdeEntero(0xEEEEEE));
    ed->setEnabled(true);
    QCOMPARE(ed->ColorActual(), propio);

    // Disabling while focused: the focus leaves and the grey stays.
    QVERIFY(enfocar(ed));
    ed->setEnabled(false);
    QCOMPARE(ed->ColorActual(), ColorDesdeEntero(0xEEEEEE));
    ed->setEnabled(true);
    // Focus may or may not return after enabling, so the expected colour follows hasFocus.
    QCOMPARE(ed->ColorActual(), ed->hasFocus() ? ColorDesdeEntero(0xFFFFEE) : propio);
}

void TestEdits::precio_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("mostrado");
    // One dot followed by exactly three digits groups thousands, and any other dot is a decimal
    // point. Letters are dropped, empty text is zero, and values are rounded to two decimals:
    // -3,456 gives -3.46. The display uses a comma, two decimals, no thousands separator and " €".
    QTest::newRow("miles y coma") << "1.234,5" << 1234.5 << "1234,50 €";
    QTest::newRow("coma") << "12,5" << 12.5 << "12,50 €";
    QTest::newRow("punto decimal") << "1234.25" << 1234.25 << "1234,25 €";
    QTest::newRow("punto de miles") << "3.500" << 3500.0 << "3500,00 €";
    QTest::newRow("dos puntos de miles") << "1.250.000" << 1250000.0 << "1250000,00 €";
    QTest::newRow("punto con un decimal") << "3.5" << 3.5 << "3,50 €";
    QTest::newRow("letras descartadas") << "12a,5b" << 12.5 << "12,50 €";
    QTest::newRow("vacío") << "" << 0.0 << "0,00 €";
    QTest::newRow("negativo") << "-3,456" << -3.46 << "-3,46 €";
}

void TestEdits::precio()
{
    QFETCH(QString, tecleado);
    QFETCH(double, valor);
    QFETCH(QString, mostrado);
    Ventana v;
    auto *p = v.anadir<TkqPrecioCalc>(QStringLiteral("PRECIOVENTA"));
    // The value is set before the edit gets focus. With focus, the edit shows it as a plain number
    // without the currency.
    p->SetValue(99);
    QVERIFY(v.activar());
    QVERIFY(enfocar(p));
    QCOMPARE(p->text(), QStringLiteral("99"));   // plain number while editing
    // The old text is removed first, so the typed text is read on its own.
    p->selectAll();
    QTest::keyClick(p, Qt::Key_Delete);
    QTest::keyClicks(p, tecleado);
    QCOMPARE(p->Value(), valor);   // readable before leaving too
    QVERIFY(enfocar(v.otro));
    QCOMPARE(p->Value(), valor);
    QCOMPARE(p->text(), mostrado);
    // Back in the edit the value is offered as the display showed it.
    QVERIFY(enfocar(p));
    QCOMPARE(p->Value(), valor);
}

void TestEdits::precioPresentacion()
{
    TkqPrecioCalc p;
    QCOMPARE(p.text(), QStringLiteral("0,00 €"));
    p.SetValue(12.5);
    QCOMPARE(p.text(), QStringLiteral("12,50 €"));
    // The value 1234567.891 is displayed with two decimals, and Value returns that rounded
    // 1234567.89.
    p.SetValue(1234567.891);
    QCOMPARE(p.text(), QStringLiteral("1234567,89 €"));
    QCOMPARE(p.Value(), 1234567.89);   // the value is what the display shows
    QVERIFY(p.TextoValido());
    p.setText(QStringLiteral("doce"));   // pasted text that is no number
    QVERIFY(!p.TextoValido());
    // Text that is no number makes TextoValido false, and Value keeps the last valid amount.
    QCOMPARE(p.Value(), 1234567.89);
}

void TestEdits::otrasEdicionesNumericas()
{
    TCurrencyEdit moneda;
    moneda.SetValue(1234.5);
    // Unlike TkqPrecioCalc, this edit groups thousands with a dot.
    QCOMPARE(moneda.text(), QStringLiteral("1.234,50 €"));
    QCOMPARE(moneda.Value(), 1234.5);

    TRxCalcEdit calc;
    calc.SetDecimales(1);
    calc.SetValue(2.25);
    QCOMPARE(calc.text(), FormatoNumero(2.2, 1));   // the value shown: halves to the even digit
    calc.setText(QStringLiteral("7.500,75"));
    QCOMPARE(calc.Value(), 7500.8);   // to the one decimal it shows

    TRxSpinEdit spin;
    spin.SetValue(1500);
    QCOMPARE(spin.Value(), 1500.0);
    // With no decimals the spin edit shows a whole number. After setDecimals(2) it shows two
    // decimals after a comma.
    QCOMPARE(spin.text(), QStringLiteral("1500"));
    spin.SetValue(-5);
    QCOMPARE(spin.Value(), -5.0);
    spin.setDecimals(2);
    spin.SetValue(2.5);
    QCOMPARE(spin.text(), QStringLiteral("2,50"));
}

QTEST_MAIN(TestEdits)
#include "tst_edits.moc"
