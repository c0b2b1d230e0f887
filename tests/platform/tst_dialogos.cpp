// The real dialog service's boxes, each closed from a timer so that nothing
// waits for a person: a box opens over the window it speaks for.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "kqdialogs.h"
#include "cajasreales.h"

class TestDialogos : public QObject {
    Q_OBJECT

private slots:
    void cajaSobreSuVentana_data();
    void cajaSobreSuVentana();
};

void TestDialogos::cajaSobreSuVentana_data()
{
    QTest::addColumn<bool>("modal");       // a borderless dialog runs modally over the window
    QTest::addColumn<bool>("activado");    // the window system left some window active
    QTest::addColumn<bool>("explicito");   // the caller names the window
    QTest::newRow("diálogo modal") << true << true << false;
    // A window manager may leave a borderless dialog unactivated.
    QTest::newRow("diálogo modal, ninguna ventana activa") << true << false << false;
    QTest::newRow("ventana activa") << false << false << false;
    QTest::newRow("ventana que el llamador nombra") << false << false << true;
}

// The box's parent is the dialog's window, and the box stands over it, not
// in the middle of the screen (nor where a window manager puts a box
// without a parent).
void TestDialogos::cajaSobreSuVentana()
{
    QFETCH(bool, modal);
    QFETCH(bool, activado);
    QFETCH(bool, explicito);
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget principal;
    principal.setGeometry(pantalla.right() - 340, pantalla.bottom() - 260, 320, 240);
    principal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principal));
    QDialog dialogo(modal ? &principal : nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    dialogo.setGeometry(pantalla.left() + 20, pantalla.top() + 20, 300, 200);

    testutil::CajasReales cajas;
    QWidget *esperado = &dialogo;
    if (modal) {
        QTimer::singleShot(0, &dialogo, [&] {
            if (!QTest::qWaitForWindowActive(&dialogo))
                qWarning("dialog not active");
            if (!activado)
                QApplication::setActiveWindow(nullptr);
            ShowMessage(QStringLiteral("El campo \"Código país\" no puede quedar vacío"));
            dialogo.accept();
        });
        dialogo.exec();
    } else {
        // Two windows, the other one active.
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
        principal.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        QPushButton boton(&dialogo);
        ShowMessage(explicito ? static_cast<QWidget *>(&boton) : nullptr, QStringLiteral("Hecho"));
        esperado = explicito ? &dialogo : &principal;
    }

    QCOMPARE(cajas.cajas.size(), 1);
    QVERIFY(testutil::sobre(cajas.cajas.first(), esperado));
}

QTEST_MAIN(TestDialogos)
#include "tst_dialogos.moc"
