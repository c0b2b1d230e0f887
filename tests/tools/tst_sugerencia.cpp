// The suggestion form driven as a user would. "Enviar" hands its address to
// a stand-in xdg-open; the test then fetches it, as a browser does, from a
// portal served on 127.0.0.1, so the parameters are read as the message
// script reads them.
#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "foundation/servidorweb.h"
#include "frsug.h"
#include "navegador.h"
#include "kqedit.h"
#include "property/subregistro.h"
#include "testutil.h"
#include "uexe.h"

using testutil::ServidorWeb;
using Parametros = QList<QPair<QString, QString>>;

using testutil::Navegador;

class TstSugerencia : public QObject {
    Q_OBJECT
    Navegador navegador;
    QNetworkAccessManager red;

    static QString Letras(int n) { return QString(n, u'a'); }
    // Fetches the address, as the default browser would.
    void buscar(const QUrl &url)
    {
        red.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply *r = red.get(QNetworkRequest(url));
        connect(r, &QNetworkReply::finished, r, &QObject::deleteLater);
    }

private Q_SLOTS:
    void init() { navegador.limpiar(); }

    void contador_data();
    void contador();
    void limite();
    void envio_data();
    void envio();
    void envioSinNavegador_data();
    void envioSinNavegador();
    void historialDelCorreo();
    void mostrar();
};

// The counter and its colour follow what is typed, line breaks counted
// as one carriage return each.
void TstSugerencia::contador_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("restante");
    QTest::addColumn<bool>("rojo");
    QTest::newRow("empty") << "" << "" << "150" << false;
    QTest::newRow("two lines of ten") << "aaaaaaaaaa\nbbbbbbbbbb" << "\raaaaaaaaaa\rbbbbbbbbbb" << "128" << false;
    QTest::newRow("a final line break opens no line") << "abc\n" << "\rabc" << "146" << false;
    QTest::newRow("an empty line between counts") << "a\n\nb" << "\ra\r\rb" << "145" << false;
    QTest::newRow("135 counted") << Letras(134) << '\r' + Letras(134) << "15" << false;
    QTest::newRow("136 counted turns red") << Letras(135) << '\r' + Letras(135) << "14" << true;
}

void TstSugerencia::contador()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, mensaje);
    QFETCH(QString, restante);
    QFETCH(bool, rojo);
    testutil::ProgramFolder pf(false);
    TfrSugerencia f;
    teclear(f.body, tecleado);
    QCOMPARE(f.TextoMensaje(), mensaje);
    QCOMPARE(f.pnLen->text(), restante);
    const QColor fondo = f.pnLen->palette().color(QPalette::Window);
    QCOMPARE(fondo == QColor(Qt::red), rojo);
}

// At 150 counted characters letters are refused; Backspace and Enter act.
void TstSugerencia::limite()
{
    testutil::ProgramFolder pf(false);
    TfrSugerencia f;
    f.body->setPlainText(Letras(149));
    f.body->moveCursor(QTextCursor::End);
    QCOMPARE(f.pnLen->text(), QString("0"));

    teclear(f.body, QStringLiteral("xy "));
    QCOMPARE(f.body->toPlainText(), Letras(149));

    QTest::keyClick(f.body, Qt::Key_Backspace);
    QCOMPARE(f.body->toPlainText(), Letras(148));
    QCOMPARE(f.pnLen->text(), QString("1"));
    teclear(f.body, QStringLiteral("xy"));
    QCOMPARE(f.body->toPlainText(), Letras(148) + u'x');

    QTest::keyClick(f.body, Qt::Key_Return);
    teclear(f.body, QStringLiteral("z"));
    QCOMPARE(f.body->toPlainText(), Letras(148) + QStringLiteral("x\n"));
}

// Whatever the texts hold, the script gets the four parameters and no
// more, each text whole in its own.
void TstSugerencia::envio_data()
{
    QTest::addColumn<QString>("correo");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("a parameter in the message") << "" << "a&COD=x" << "\ra&COD=x";
    QTest::newRow("empty memo") << "yo@casa.es" << "" << "";
    QTest::newRow("hash, plus and percent") << "yo@casa.es" << "precio #1 + 10% = 5" << "\rprecio #1 + 10% = 5";
    QTest::newRow("line breaks") << "yo@casa.es" << QString::fromUtf8("línea uno\nlínea dos\n")
                                 << QString::fromUtf8("\rlínea uno\rlínea dos");
    QTest::newRow("parameters in the address") << "yo@casa.es&SUBJECT=otro#x" << QString::fromUtf8("¿Ñandú? €")
                                               << QString::fromUtf8("\r¿Ñandú? €");
}

void TstSugerencia::envio()
{
    QFETCH(QString, correo);
    QFETCH(QString, memo);
    QFETCH(QString, mensaje);
    testutil::ProgramFolder pf(false);
    ServidorWeb portal("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>Gracias</html>");
    pf.set("Web", "Portal", portal.host());

    TfrSugerencia f;
    f.show();
    f.REPLYTO->setText(correo);
    f.body->setPlainText(memo);
    QTest::mouseClick(f.TBXButton1, Qt::LeftButton);

    QTRY_COMPARE(navegador.abiertas().size(), 1);
    buscar(navegador.abiertas().first());
    QTRY_COMPARE(portal.peticiones.size(), 1);
    QVERIFY(portal.destino(0).startsWith("/cgibin/user/mensaje/svmsg.php?"));
    const Parametros esperado{{"COD", "Administrador"}, {"SUBJECT", "Casmira.Sugerencia"}, {"DE", correo},
                              {"MENSAJE", mensaje}};
    QCOMPARE(portal.parametros(0), esperado);
    QVERIFY(pf.dialogs->shown.isEmpty());
    QVERIFY(f.isVisible());
}

// No browser can be started: "Enviar" says so, as "Foro del programa"
// does, naming the script with the portal's port, and the form stays open
// with the text, to try again.
void TstSugerencia::envioSinNavegador_data()
{
    QTest::addColumn<int>("salida");         // of xdg-open; -1: there is none
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("no xdg-open") << -1 << "portal.casmira.test"
                                 << "No se ha podido abrir el navegador en portal.casmira.test/cgibin/user/mensaje/svmsg.php";
    QTest::newRow("no browser configured")
        << 3 << "127.0.0.1:8080"
        << QString::fromUtf8("No se ha podido abrir el navegador en 127.0.0.1:8080/cgibin/user/mensaje/svmsg.php "
                             "(no hay ningún programa configurado para abrirla)");
}

void TstSugerencia::envioSinNavegador()
{
    QFETCH(int, salida);
    QFETCH(QString, portal);
    QFETCH(QString, mensaje);
    testutil::ProgramFolder pf(false);
    pf.set("Web", "Portal", portal);
    Navegador roto(salida);
    if (salida < 0)
        roto.Quitar();

    TfrSugerencia f;
    f.show();
    f.REPLYTO->setText(QStringLiteral("yo@casa.es"));
    f.body->setPlainText(QStringLiteral("Falla la impresión"));
    QTest::mouseClick(f.TBXButton1, Qt::LeftButton);

    QTRY_COMPARE(pf.dialogs->texts(), QStringList{mensaje});
    QVERIFY(f.isVisible());
    QCOMPARE(f.body->toPlainText(), QStringLiteral("Falla la impresión"));
    QCOMPARE(roto.abiertas().size(), salida < 0 ? 0 : 1);
    QVERIFY(navegador.abiertas().isEmpty());
}

// The reply address is remembered when the edit is left, and offered back
// as typed: an address is never capitalised.
void TstSugerencia::historialDelCorreo()
{
    testutil::ProgramFolder pf(false);
    {
        TfrSugerencia f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::mouseClick(f.REPLYTO, Qt::LeftButton);
        QTRY_VERIFY(f.REPLYTO->hasFocus());
        teclear(f.REPLYTO, QStringLiteral("yo@casa.es"));
        QCOMPARE(f.REPLYTO->text(), QStringLiteral("yo@casa.es"));
        QTest::mouseClick(f.TBXButton2, Qt::LeftButton);
    }
    QCOMPARE(KqIniFile(QDir(pf.path()).filePath("comandos.ini")).readString("REPLYTO", "com0"),
             QStringLiteral("yo@casa.es"));

    TfrSugerencia f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.REPLYTO, Qt::LeftButton);
    QTRY_VERIFY(f.REPLYTO->hasFocus());
    teclear(f.REPLYTO, QStringLiteral("y"));
    QCOMPARE(f.REPLYTO->text(), QStringLiteral("yo@casa.es"));
    QCOMPARE(f.REPLYTO->selectedText(), QStringLiteral("o@casa.es"));
}

// The main window's command shows the form modally; "Cancelar" closes it.
void TstSugerencia::mostrar()
{
    testutil::ProgramFolder pf(false);
    bool visto = false;
    QTimer::singleShot(0, this, [&visto] {
        if (auto *f = qobject_cast<TfrSugerencia *>(QApplication::activeModalWidget())) {
            visto = true;
            f->TBXButton2->click();
        }
    });
    MostrarSugerencia();
    QVERIFY(visto);
    QVERIFY(pf.dialogs->shown.isEmpty());
}

QTEST_MAIN(TstSugerencia)
#include "tst_sugerencia.moc"
