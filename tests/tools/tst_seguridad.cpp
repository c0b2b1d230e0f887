// The password lock as the user meets it: ComprobarClaveAcceso with its
// dialog answered by typing, clicking and closing.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "frsgr.h"
#include "property/subregistro.h"
#include "testutil.h"
#include "useg.h"

namespace {
struct Pregunta {
    bool dialogo = false;         // the lock dialog was shown
    bool siguioAbierta = false;   // it was still open after the user's action
    bool resultado = false;
};

// Runs ComprobarClaveAcceso; while its dialog is up, `accion` does what the
// user does. A dialog still open after that is closed with "Cancelar".
Pregunta Preguntar(const std::function<void(TfrSeguridad &)> &accion)
{
    Pregunta r;
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto *f = qobject_cast<TfrSeguridad *>(QApplication::activeModalWidget());
        if (!f)
            return;
        vigia.stop();
        r.dialogo = true;
        accion(*f);
        if (f->isVisible()) {
            r.siguioAbierta = true;
            f->btCancel->click();
        }
    });
    vigia.start();
    r.resultado = ComprobarClaveAcceso();
    return r;
}
} // namespace

class TstSeguridad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pregunta_data();
    void pregunta();
    void ocultarClave();
    void textosEnteros_data();
    void textosEnteros();
};

void TstSeguridad::pregunta_data()
{
    QTest::addColumn<QString>("activar");   // [Password] "ActivarPWD"; null: no key
    QTest::addColumn<QString>("clave");     // the password set; empty: none stored
    QTest::addColumn<QString>("tecleada");
    QTest::addColumn<QString>("accion");    // how the user answers
    QTest::addColumn<bool>("dialogo");
    QTest::addColumn<bool>("siguioAbierta");
    QTest::addColumn<bool>("resultado");

    // Only "S" locks: no dialog, the way is open.
    QTest::newRow("lock off: N") << "N" << "Clave1" << "" << "" << false << false << true;
    QTest::newRow("lock off: s") << "s" << "Clave1" << "" << "" << false << false << true;
    QTest::newRow("lock off: no key") << QString() << "Clave1" << "" << "" << false << false << true;

    QTest::newRow("as set") << "S" << "Clave1" << "Clave1" << "Aceptar" << true << false << true;
    QTest::newRow("capitals") << "S" << "Clave1" << "CLAVE1" << "Aceptar" << true << false << true;
    QTest::newRow("small letters, Enter") << "S" << "Clave1" << "clave1" << "Enter" << true << false << true;
    // The form sees Enter first, wherever the focus is.
    QTest::newRow("Enter on Cancelar") << "S" << "Clave1" << "clave1" << "Enter en Cancelar" << true << false << true;
    // a-z fold, every other character only as typed.
    QTest::newRow("ñ typed as Ñ") << "S" << "Ñ1" << "ñ1" << "Aceptar" << true << false << false;
    QTest::newRow("Ñ as set, a-z folded") << "S" << "añÑ1" << "AñÑ1" << "Aceptar" << true << false << true;
    // One attempt: a wrong password closes the dialog, nothing said.
    QTest::newRow("wrong") << "S" << "Clave1" << "Clave2" << "Aceptar" << true << false << false;
    QTest::newRow("nothing stored") << "S" << "" << "Clave1" << "Aceptar" << true << false << false;
    // The right password typed, then given up.
    QTest::newRow("Cancelar") << "S" << "Clave1" << "Clave1" << "Cancelar" << true << false << false;
    QTest::newRow("close box") << "S" << "Clave1" << "Clave1" << "Cierre" << true << false << false;
    QTest::newRow("Escape") << "S" << "Clave1" << "Clave1" << "Escape" << true << false << false;
    // An empty edit is ignored: the dialog waits.
    QTest::newRow("empty, Enter") << "S" << "Clave1" << "" << "Enter" << true << true << false;
    QTest::newRow("empty, Aceptar") << "S" << "Clave1" << "" << "Aceptar" << true << true << false;
}

void TstSeguridad::pregunta()
{
    QFETCH(QString, activar);
    QFETCH(QString, clave);
    QFETCH(QString, tecleada);
    QFETCH(QString, accion);

    testutil::ProgramFolder pf(false);
    if (!activar.isNull())
        pf.set("Password", "ActivarPWD", activar);
    if (!clave.isEmpty())
        pf.set("Password", "Password", CodificarClaveAcceso(clave));

    bool foco = false;
    const Pregunta r = Preguntar([&](TfrSeguridad &f) {
        foco = f.focusWidget() == f.edPassword;
        teclear(f.edPassword, tecleada);
        if (accion == "Aceptar")
            QTest::mouseClick(f.btOK, Qt::LeftButton);
        else if (accion == "Enter")
            QTest::keyClick(f.edPassword, Qt::Key_Return);
        else if (accion == "Enter en Cancelar") {
            f.btCancel->setFocus();
            QTest::keyClick(f.btCancel, Qt::Key_Enter);
        } else if (accion == "Cancelar")
            QTest::mouseClick(f.btCancel, Qt::LeftButton);
        else if (accion == "Cierre")
            f.close();
        else if (accion == "Escape")
            QTest::keyClick(f.edPassword, Qt::Key_Escape);
    });
    QTEST(r.dialogo, "dialogo");
    QTEST(r.siguioAbierta, "siguioAbierta");
    QTEST(r.resultado, "resultado");
    QCOMPARE(foco, r.dialogo);
    QCOMPARE(pf.dialogs->texts(), QStringList());
}

void TstSeguridad::ocultarClave()
{
    testutil::ProgramFolder pf(false);
    TfrSeguridad f;
    QVERIFY(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    teclear(f.edPassword, "Clave1");
    // The mask character is the style's; what matters is that the text is not shown.
    const auto oculta = [&] { return f.edPassword->displayText().size() == 6 && !f.edPassword->displayText().contains("Clave1"); };
    QVERIFY(f.ckmascara->isChecked());
    QVERIFY(oculta());
    QTest::mouseClick(f.ckmascara, Qt::LeftButton, {}, QPoint(4, f.ckmascara->height() / 2));
    QCOMPARE(f.edPassword->displayText(), QString("Clave1"));
    QTest::mouseClick(f.ckmascara, Qt::LeftButton, {}, QPoint(4, f.ckmascara->height() / 2));
    QVERIFY(oculta());
    QVERIFY(f.isVisible());
}

// The caption fits the title bar of the dialog's width beside its buttons,
// in the title bar's bold font, also translated into a longer one; the
// design's 293 x 107 is the least size, and every control shows its text.
void TstSeguridad::textosEnteros_data()
{
    QTest::addColumn<QByteArray>("idioma");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("built-in") << QByteArray() << QString::fromUtf8("Acceso a la aplicación");
    QTest::newRow("longer translation")
        << QByteArray("223=Zugang zur Anwendung f\xFCr die Verwaltung der Immobilien\r\n"
                      "224=Zugangspasswort der Agentur\r\n226=Das Zugangspasswort beim Tippen verbergen\r\n")
        << QString::fromUtf8("Zugang zur Anwendung für die Verwaltung der Immobilien");
}

void TstSeguridad::textosEnteros()
{
    QFETCH(QByteArray, idioma);
    QFETCH(QString, titulo);
    testutil::ProgramFolder pf(false);
    if (!idioma.isEmpty()) {
        QVERIFY(QDir(pf.path()).mkpath("idiomas"));
        QFile lng(pf.path() + "/idiomas/deutsch.lng");
        QVERIFY(lng.open(QIODevice::WriteOnly));
        lng.write(idioma);
        lng.close();
        pf.set("Preferencias", "Idioma", "deutsch.lng");
    }
    TfrSeguridad f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.windowTitle(), titulo);
    QVERIFY(f.width() >= 293);
    QVERIFY(f.height() >= 107);

    QStyleOptionTitleBar barra;
    barra.initFrom(&f);
    barra.titleBarFlags = f.windowFlags();
    barra.text = f.windowTitle();
    barra.rect = QRect(0, 0, f.width(), f.style()->pixelMetric(QStyle::PM_TitleBarHeight, &barra, &f));
    const QRect sitio = f.style()->subControlRect(QStyle::CC_TitleBar, &barra, QStyle::SC_TitleBarLabel, &f);
    QFont negrita = QApplication::font("QMdiSubWindowTitleBar");
    negrita.setBold(true);
    const int necesita = QFontMetrics(negrita).horizontalAdvance(titulo);
    QVERIFY2(sitio.width() >= necesita, qPrintable(QStringLiteral("%1 < %2").arg(sitio.width()).arg(necesita)));

    const QList<QWidget *> controles{f.lb1, f.edPassword, f.ckmascara, f.btOK, f.btCancel};
    for (QWidget *w : controles) {
        QVERIFY2(f.rect().contains(QRect(w->mapTo(&f, QPoint()), w->size())), qPrintable(w->objectName()));
        QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                 qPrintable(w->objectName()));
    }
}

QTEST_MAIN(TstSeguridad)
#include "tst_seguridad.moc"
