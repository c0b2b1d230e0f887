// The password lock as the user meets it: ComprobarClaveAcceso with its
// dialog answered by typing, clicking and closing.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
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

QTEST_MAIN(TstSeguridad)
#include "tst_seguridad.moc"
