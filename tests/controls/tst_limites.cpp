// Editors hold what they show: a memo or a one-line box of a sized column
// stops at its size however the text comes in, and shows a longer text
// given to it whole; a number edit holds the decimals it shows (a
// whole-number one takes none, and no more than 32 bits) and marks text it
// cannot take, and an emptied spin edit stands for its empty value.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "kqPreCal.h"
#include "kqedit.h"
#include "kqmemo.h"
#include "rxedit.h"
#include "umsg.h"

namespace {

// A shown, active window, so focus and keys go where a user sends them.
class Ventana : public QWidget
{
public:
    Ventana() { new QVBoxLayout(this); }
    template <class T> T *anadir()
    {
        auto *w = new T(this);
        layout()->addWidget(w);
        return w;
    }
    bool activar()
    {
        show();
        QApplication::setActiveWindow(this);
        return QTest::qWaitForWindowActive(this);
    }
    // A number edit of `decimales` decimals; 0: whole numbers only.
    TRxCalcEdit *numero(int decimales)
    {
        auto *e = anadir<TRxCalcEdit>();
        if (decimales == 0)
            e->SetSoloEnteros(true);
        else
            e->SetDecimales(decimales);
        return e;
    }
};

// Types every character as a key press; "\n" is Return.
void teclear(QWidget *w, const QString &texto)
{
    for (const QChar c : texto) {
        if (c == u'\n')
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

void pegar(QWidget *w, const QString &texto)
{
    QApplication::clipboard()->setText(texto);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

// "Pegar" of the box's right-button menu, clicked with the mouse.
void pegarConMenu(QLineEdit *e, const QString &texto)
{
    QApplication::clipboard()->setText(texto);
    const QPoint donde(5, e->height() / 2);
    QContextMenuEvent evento(QContextMenuEvent::Mouse, donde, e->mapToGlobal(donde));
    QApplication::sendEvent(e, &evento);
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *accion = nullptr;
    for (QAction *a : menu->actions()) {
        const QString texto = QString(a->text()).remove(u'&');
        if (texto.startsWith(QLatin1String("Paste")) || texto.startsWith(QLatin1String("Pegar")))
            accion = a;
    }
    QVERIFY(accion);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(accion).center());
    QTRY_VERIFY(!menu->isVisible());
}

// `entrada` into `w` as `modo` says: "teclas" typed, "pegar" with Ctrl+V,
// "menu" through the right-button menu (one-line boxes), anything else
// committed by an input method.
void introducir(QWidget *w, const QString &modo, const QString &entrada)
{
    if (modo == QLatin1String("teclas")) {
        teclear(w, entrada);
    } else if (modo == QLatin1String("pegar")) {
        pegar(w, entrada);
    } else if (modo == QLatin1String("menu")) {
        pegarConMenu(qobject_cast<QLineEdit *>(w), entrada);
    } else {
        QInputMethodEvent e;
        e.setCommitString(entrada);
        QApplication::sendEvent(w, &e);
    }
}

// The two one-line boxes: the plain one and the record forms' one with
// history, left without a name so that no history file is touched.
QLineEdit *linea(Ventana &v, const QString &clase, int largo)
{
    if (clase == QLatin1String("historial")) {
        auto *e = v.anadir<TkqEditCustom>();
        e->SetMaxLength(largo);
        return e;
    }
    auto *e = v.anadir<TkqEditLimitado>();
    e->SetMaxLength(largo);
    return e;
}

} // namespace

class TstLimites : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void memoSeDetiene_data();
    void memoSeDetiene();
    void memoConTextoMasLargo();
    void lineaSeDetiene_data();
    void lineaSeDetiene();
    void lineaConTextoMasLargo_data();
    void lineaConTextoMasLargo();
    void numeroComoSeMuestra_data();
    void numeroComoSeMuestra();
    void numeroRechazado_data();
    void numeroRechazado();
    void numeroPuestoRedondeado();
    void spinVaciado_data();
    void spinVaciado();
    void spinEntero_data();
    void spinEntero();
};

void TstLimites::memoSeDetiene_data()
{
    QTest::addColumn<QString>("inicial");    // set from code, the caret at its end
    QTest::addColumn<QString>("modo");       // "teclas", "pegar", "metodo" (input method)
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("resultado");

    const QString a250(250, u'a');
    QTest::newRow("250 tecleados") << QString() << "teclas" << a250 << QString(200, u'a');
    QTest::newRow("saltos de línea cuentan uno")
        << QString(197, u'b') << "teclas" << QStringLiteral("\n\nxyz") << QString(197, u'b') + QStringLiteral("\n\nx");
    QTest::newRow("pegado cortado") << QStringLiteral("Llamar ") << "pegar" << a250 << QStringLiteral("Llamar ") + QString(193, u'a');
    QTest::newRow("pegado con CRLF")
        << QString(195, u'c') << "pegar" << QStringLiteral("12\r\n34\r\n") << QString(195, u'c') + QStringLiteral("12\n34");
    const QString emoji = QString::fromUtf8("😀");   // two UTF-16 units
    QTest::newRow("par sustituto entero")
        << QString(199, u'd') << "pegar" << emoji << QString(199, u'd');
    QTest::newRow("metodo de entrada") << QString(198, u'e') << "metodo" << QString::fromUtf8("ñáé") << QString(198, u'e') + QString::fromUtf8("ñá");
    QTest::newRow("lleno no pega nada") << QString(200, u'f') << "pegar" << QStringLiteral("más") << QString(200, u'f');
}

void TstLimites::memoSeDetiene()
{
    QFETCH(QString, inicial);
    QFETCH(QString, modo);
    QFETCH(QString, entrada);
    QFETCH(QString, resultado);

    Ventana v;
    auto *memo = v.anadir<TkqMemo>();
    memo->SetMaxLength(200);
    QVERIFY(v.activar());
    memo->setPlainText(inicial);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    introducir(memo, modo, entrada);
    QCOMPARE(memo->toPlainText(), resultado);
}

// Text longer than the limit, set from code, is shown whole; typing adds
// nothing to it, deleting works, and a paste over a selection fits into
// the room the selection leaves.
void TstLimites::memoConTextoMasLargo()
{
    Ventana v;
    auto *memo = v.anadir<TkqMemo>();
    memo->SetMaxLength(10);
    QVERIFY(v.activar());
    memo->setPlainText(QStringLiteral("0123456789ABCD"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("0123456789ABCD"));
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    teclear(memo, QStringLiteral("x"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("0123456789ABCD"));
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(memo->toPlainText(), QStringLiteral("01234567"));
    teclear(memo, QStringLiteral("xyz"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("01234567xy"));
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
    pegar(memo, QStringLiteral("PQRS"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("PQ234567xy"));
}

void TstLimites::lineaSeDetiene_data()
{
    QTest::addColumn<QString>("clase");     // "limitado" or "historial"
    QTest::addColumn<QString>("inicial");   // set from code, the caret at its end
    QTest::addColumn<QString>("modo");      // "teclas", "pegar", "menu", "metodo" (input method)
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("resultado");

    for (const char *clase : {"limitado", "historial"}) {
        auto fila = [clase](const char *nombre) -> QTestData & {
            return QTest::addRow("%s: %s", clase, nombre) << QString::fromLatin1(clase);
        };
        fila("60 tecleados") << QString() << "teclas" << QString(60, u'1') << QString(40, u'1');
        fila("pegado cortado") << QStringLiteral("calle ") << "pegar" << QString(60, u'b') << QStringLiteral("calle ") + QString(34, u'b');
        fila("pegado con el menú") << QString(35, u'c') << "menu" << QStringLiteral("123456789") << QString(35, u'c') + QStringLiteral("12345");
        fila("par sustituto entero") << QString(39, u'd') << "pegar" << QString::fromUtf8("😀") << QString(39, u'd');
        fila("metodo de entrada") << QString(38, u'e') << "metodo" << QString::fromUtf8("ñáé") << QString(38, u'e') + QString::fromUtf8("ñá");
        fila("lleno no pega nada") << QString(40, u'f') << "pegar" << QStringLiteral("más") << QString(40, u'f');
    }
}

void TstLimites::lineaSeDetiene()
{
    QFETCH(QString, clase);
    QFETCH(QString, inicial);
    QFETCH(QString, modo);
    QFETCH(QString, entrada);
    QFETCH(QString, resultado);

    Ventana v;
    QLineEdit *e = linea(v, clase, 40);
    QVERIFY(v.activar());
    e->setText(inicial);
    QTest::mouseClick(e, Qt::LeftButton);
    QTRY_VERIFY(e->hasFocus());
    QTest::keyClick(e, Qt::Key_End);
    introducir(e, modo, entrada);
    QCOMPARE(e->text(), resultado);
}

void TstLimites::lineaConTextoMasLargo_data()
{
    QTest::addColumn<QString>("clase");
    QTest::newRow("limitado") << "limitado";
    QTest::newRow("historial") << "historial";
}

// Text longer than the limit, set from code, is shown whole and stays so
// however the user tries to add to it; deleting works, and once it is
// below the limit typing and a paste over a selection fill what is left.
void TstLimites::lineaConTextoMasLargo()
{
    QFETCH(QString, clase);
    Ventana v;
    QLineEdit *e = linea(v, clase, 10);
    QVERIFY(v.activar());
    const QString largo = QStringLiteral("0123456789abcd");
    e->setText(largo);
    QCOMPARE(e->text(), largo);
    QTest::mouseClick(e, Qt::LeftButton);
    QTRY_VERIFY(e->hasFocus());
    QTest::keyClick(e, Qt::Key_End);
    teclear(e, QStringLiteral("x"));
    pegar(e, QStringLiteral("yz"));
    QCOMPARE(e->text(), largo);
    QVERIFY(!e->isModified());
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QStringLiteral("01234567"));
    teclear(e, QStringLiteral("xyz"));
    QCOMPARE(e->text(), QStringLiteral("01234567xy"));
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
    pegar(e, QStringLiteral("PQRS"));
    QCOMPARE(e->text(), QStringLiteral("PQ234567xy"));
    // Undo brings back what the box was given, whole.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    e->setText(largo);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    teclear(e, QStringLiteral("Corto"));
    QCOMPARE(e->text(), QStringLiteral("Corto"));
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e->text(), largo);
}

void TstLimites::numeroComoSeMuestra_data()
{
    QTest::addColumn<int>("decimales");   // 0: whole numbers only
    QTest::addColumn<QString>("modo");   // "teclas" or "pegar"
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("muestra");   // while the edit has the focus
    QTest::addColumn<double>("valor");

    QTest::newRow("entera: negativa") << 0 << "teclas" << "-1" << "-1" << -1.0;
    QTest::newRow("entera: miles con punto") << 0 << "teclas" << "3.500" << "3.500" << 3500.0;
    QTest::newRow("entera: la mayor de 32 bits") << 0 << "pegar" << "2147483647" << "2147483647" << 2147483647.0;
    QTest::newRow("entera: la menor de 32 bits") << 0 << "teclas" << "-2147483648" << "-2147483648" << -2147483648.0;
    QTest::newRow("dos decimales: el tercero redondea") << 2 << "teclas" << "1234,567" << "1234,567" << 1234.57;
    QTest::newRow("dos decimales: negativo") << 2 << "teclas" << "-3,456" << "-3,456" << -3.46;
    QTest::newRow("dos decimales: miles con punto") << 2 << "teclas" << "3.500" << "3.500" << 3500.0;
    QTest::newRow("dos decimales: pegado") << 2 << "pegar" << "3,14159" << "3,14159" << 3.14;
}

void TstLimites::numeroComoSeMuestra()
{
    QFETCH(int, decimales);
    QFETCH(QString, modo);
    QFETCH(QString, entrada);
    QFETCH(QString, muestra);
    QFETCH(double, valor);

    Ventana v;
    auto *e = v.numero(decimales);
    auto *otro = v.anadir<QLineEdit>();
    QVERIFY(v.activar());
    QTest::mouseClick(e, Qt::LeftButton);
    QTRY_VERIFY(e->hasFocus());
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    if (modo == QLatin1String("teclas"))
        QTest::keyClicks(e, entrada);
    else
        pegar(e, entrada);
    QCOMPARE(e->text(), muestra);
    QCOMPARE(e->Value(), valor);
    // A command run from a tool bar, the cursor still here, shows the value it reads.
    e->AplicarCambio();
    QVERIFY(e->hasFocus());
    QCOMPARE(e->Value(), valor);
    double leido = 0;
    QVERIFY(LeerNumero(e->text().isEmpty() ? QStringLiteral("0") : e->text(), &leido));
    QCOMPARE(leido, valor);
    // Leaving shows the same number formatted; the value does not move.
    otro->setFocus();
    QTRY_VERIFY(otro->hasFocus());
    QCOMPARE(e->Value(), valor);
    QCOMPARE(e->text(), FormatoNumero(valor, decimales));
}

void TstLimites::numeroRechazado_data()
{
    QTest::addColumn<int>("decimales");   // 0: whole numbers only
    QTest::addColumn<QString>("modo");    // "teclas" or "pegar"
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("alTeclear");  // marked before the edit is left
    QTest::addColumn<QString>("aviso");

    const QString enteros = QStringLiteral("Esta casilla solo admite números enteros");
    const QString numeros = QStringLiteral("Esta casilla solo admite números");
    QTest::newRow("entera: coma tecleada") << 0 << "teclas" << "2,5" << true << enteros;
    QTest::newRow("entera: punto pegado") << 0 << "pegar" << "3.7" << false << enteros;
    QTest::newRow("entera: miles mal puestos") << 0 << "pegar" << "12.34.5" << true << enteros;
    QTest::newRow("entera: 2147483648")
        << 0 << "teclas" << "2147483648" << true << enteros + QStringLiteral(" entre -2.147.483.648 y 2.147.483.647");
    QTest::newRow("entera: signo solo, aún escribiendo") << 0 << "teclas" << "-" << false << enteros;
    QTest::newRow("dos decimales: 12abc pegado") << 2 << "pegar" << "12abc" << false << numeros;
    QTest::newRow("dos decimales: dos comas") << 2 << "teclas" << "1,2,3" << false << numeros;
}

// Text the edit cannot take stays as typed, never read as another number;
// it is marked, the tooltip saying what the edit takes, once the edit is
// left (a whole-number edit marks at once what typing on cannot mend),
// and the mark and the tooltip go when the text is a number again.
void TstLimites::numeroRechazado()
{
    QFETCH(int, decimales);
    QFETCH(QString, modo);
    QFETCH(QString, entrada);
    QFETCH(bool, alTeclear);
    QFETCH(QString, aviso);

    Ventana v;
    auto *e = v.numero(decimales);
    e->SetValue(4);
    e->setToolTip(QStringLiteral("Plantas sobre la calle"));
    auto *otro = v.anadir<QLineEdit>();
    QVERIFY(v.activar());
    QTest::mouseClick(e, Qt::LeftButton);
    QTRY_VERIFY(e->hasFocus());
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QToolTip::hideText();
    QTRY_COMPARE(QToolTip::text(), QString());
    QTest::keyClick(e, Qt::Key_Delete);
    if (modo == QLatin1String("teclas"))
        teclear(e, entrada);
    else
        pegar(e, entrada);
    QCOMPARE(e->text(), entrada);
    QCOMPARE(e->Marcado(), alTeclear);
    if (alTeclear)
        QTRY_COMPARE(QToolTip::text(), aviso);
    QCOMPARE(e->Value(), 4.0);

    QTest::mouseClick(otro, Qt::LeftButton);
    QTRY_VERIFY(otro->hasFocus());
    QCOMPARE(e->text(), entrada);
    QVERIFY(!e->TextoValido());
    QVERIFY(e->Marcado());
    QCOMPARE(e->toolTip(), aviso);
    QCOMPARE(e->palette().color(QPalette::Base), QColor(0xFF, 0xE4, 0xE1));

    // Back in the edit, text still not a number keeps the mark.
    QTest::mouseClick(e, Qt::LeftButton);
    QTRY_VERIFY(e->hasFocus());
    QTest::keyClick(e, Qt::Key_End);
    teclear(e, QStringLiteral(","));
    QVERIFY(e->Marcado());
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    teclear(e, QStringLiteral("7"));
    QVERIFY(!e->Marcado());
    QCOMPARE(e->toolTip(), QStringLiteral("Plantas sobre la calle"));
    QVERIFY(e->palette().color(QPalette::Base) != QColor(0xFF, 0xE4, 0xE1));
    QCOMPARE(e->Value(), 7.0);
}

// A value given from code (loaded, computed) is the one the edit shows.
void TstLimites::numeroPuestoRedondeado()
{
    TkqPrecioCalc precio;
    precio.SetValue(1234.567);
    QCOMPARE(precio.text(), QString::fromUtf8("1234,57 €"));
    QCOMPARE(precio.Value(), 1234.57);
    TRxCalcEdit planta;
    planta.SetSoloEnteros(true);
    planta.SetValue(2.6);
    QCOMPARE(planta.text(), QStringLiteral("3"));
    QCOMPARE(planta.Value(), 3.0);
    // Halves go to the even digit, in the text as in the value.
    TRxCalcEdit medio;
    medio.SetValue(80.125);
    QCOMPARE(medio.text(), QStringLiteral("80,12"));
    QCOMPARE(medio.Value(), 80.12);
}

void TstLimites::spinVaciado_data()
{
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");
    QTest::addColumn<double>("vacio");   // < 0: not set
    QTest::addColumn<double>("esperado");

    QTest::newRow("0 a 500: 0") << 0.0 << 500.0 << -1.0 << 0.0;
    QTest::newRow("desde 1: el límite") << 1.0 << 1e9 << -1.0 << 1.0;
    QTest::newRow("valor vacío propio") << 1.0 << 1e9 << 20.0 << 20.0;
}

void TstLimites::spinVaciado()
{
    QFETCH(double, minimo);
    QFETCH(double, maximo);
    QFETCH(double, vacio);
    QFETCH(double, esperado);

    Ventana v;
    auto *s = v.anadir<TRxSpinEdit>();
    s->setRange(minimo, maximo);
    if (vacio >= 0)
        s->SetValorVacio(vacio);
    s->SetValue(25);
    auto *otro = v.anadir<QLineEdit>();
    QVERIFY(v.activar());
    QTest::mouseClick(s, Qt::LeftButton);
    QTRY_VERIFY(s->hasFocus());
    QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(s, Qt::Key_Delete);
    QCOMPARE(s->text(), QString());
    QCOMPARE(s->Value(), esperado);
    otro->setFocus();
    QTRY_VERIFY(otro->hasFocus());
    QCOMPARE(s->Value(), esperado);
    QCOMPARE(s->text(), QString::number(esperado));
    // A number typed again is the value again.
    QTest::mouseClick(s, Qt::LeftButton);
    QTRY_VERIFY(s->hasFocus());
    QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s, QStringLiteral("7"));
    QCOMPARE(s->Value(), 7.0);
}

void TstLimites::spinEntero_data()
{
    QTest::addColumn<QString>("modo");   // "teclas" or "pegar"
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("alTeclear");   // marked as typed
    QTest::addColumn<double>("valor");     // once left

    QTest::newRow("coma tecleada") << "teclas" << "2,5" << true << 7.0;
    QTest::newRow("coma pegada") << "pegar" << "3,7" << true << 7.0;
    QTest::newRow("punto que no es de miles") << "teclas" << "2.5" << false << 7.0;
    QTest::newRow("miles con punto") << "teclas" << "2.500" << false << 2500.0;
}

// A whole-number spin edit never joins the digits around a decimal
// separator: the text stays as typed, marked when typing on cannot mend
// it, and leaving shows again the number it holds, saying why.
void TstLimites::spinEntero()
{
    QFETCH(QString, modo);
    QFETCH(QString, entrada);
    QFETCH(bool, alTeclear);
    QFETCH(double, valor);

    const QString aviso = QStringLiteral("Esta casilla solo admite números enteros");
    Ventana v;
    auto *s = v.anadir<TRxSpinEdit>();
    s->setRange(0, 1e6);
    s->SetValue(7);
    auto *otro = v.anadir<QLineEdit>();
    QVERIFY(v.activar());
    QToolTip::hideText();
    QTRY_COMPARE(QToolTip::text(), QString());
    QTest::mouseClick(s, Qt::LeftButton);
    QTRY_VERIFY(s->hasFocus());
    QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
    if (modo == QLatin1String("teclas"))
        QTest::keyClicks(s, entrada);
    else
        pegar(s, entrada);
    QCOMPARE(s->text(), entrada);
    QCOMPARE(s->Marcado(), alTeclear);
    if (alTeclear) {
        QCOMPARE(s->toolTip(), aviso);
        QTRY_COMPARE(QToolTip::text(), aviso);
    }

    QTest::mouseClick(otro, Qt::LeftButton);
    QTRY_VERIFY(otro->hasFocus());
    QCOMPARE(s->Value(), valor);
    QCOMPARE(s->text(), QString::number(valor));
    QVERIFY(!s->Marcado());
    QCOMPARE(s->toolTip(), QString());
    if (valor == 7.0)
        QTRY_COMPARE(QToolTip::text(), aviso);
}

QTEST_MAIN(TstLimites)
#include "tst_limites.moc"
