// The version check against a download page served on 127.0.0.1, with
// questions answered through scripted dialogs and xdg-open replaced by a
// script that records what it is handed.
#include <QTest>
#include <limits>

#include "navegador.h"
#include "foundation/servidorweb.h"
#include "testutil.h"
#include "ukqver.h"
#include "uvernet.h"

using testutil::ServidorWeb;

namespace {
// Builds a complete HTTP 200 reply with `cabecera` placed inside the page's head. The reply has no
// Content-Length and no chunked framing, so the body is everything sent after the blank line.
QByteArray Pagina(const QByteArray &cabecera)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head><title>Descargas</title>" + cabecera
           + "</head><body>Casmira</body></html>";
}

// Wraps the text, unchanged, in the VERSION meta tag that the check looks for. Rows can therefore
// feed it letters, suffixes or numbers too large for an int.
QByteArray PaginaVersion(const QByteArray &version)
{
    return Pagina("<meta name=\"VERSION\" content=\"" + version + "\">");
}

// A port on which nothing listens: the connection is refused at once.
quint16 PuertoCerrado()
{
    // Port 0 lets the system pick a free port. The server is destroyed when the function returns,
    // so the returned port no longer has a listener.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
} // namespace

// Catches what the check hands to xdg-open instead of a browser.
using testutil::Navegador;

// Each slot pair is a data-driven Qt test: the _data function adds one row per case, and the slot
// of the same name fetches the row's columns and runs it.
class TstVersion : public QObject {
    Q_OBJECT
    Navegador navegador;

private Q_SLOTS:
    // Clears what the recording script logged before every row, so a comparison on abiertas() sees
    // only the openings that row caused.
    void init() { navegador.limpiar(); }

    void numeroDeTexto_data();
    void numeroDeTexto();
    void esVersionNueva_data();
    void esVersionNueva();
    void interactiva_data();
    void interactiva();
    void silenciosa_data();
    void silenciosa();
    void sinAcceso_data();
    void sinAcceso();
    void descargaSinNavegador_data();
    void descargaSinNavegador();
    void paginaDescarga_data();
    void paginaDescarga();
};

void TstVersion::numeroDeTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("numero");
    // The cap for any digit run beyond int. For example, "2147483648" is one past INT_MAX and
    // still reads as 2147483647.
    constexpr int tope = std::numeric_limits<int>::max();
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no digits") << "beta" << 0;
    QTest::newRow("digits then letter") << "7b" << 7;
    // Every non-digit is dropped and the remaining digits are joined. So "1-a 2" keeps 1 and 2 and
    // reads as 12, not as 1.
    QTest::newRow("digits around others") << "1-a 2" << 12;
    QTest::newRow("leading zeros") << "0012" << 12;
    QTest::newRow("a sign is skipped") << "-5" << 5;
    QTest::newRow("largest integer") << "2147483647" << tope;
    // A web page must not stop the program: too large is capped, not raised.
    QTest::newRow("one past the largest") << "2147483648" << tope;
    QTest::newRow("eleven nines") << "99999999999" << tope;
    QTest::newRow("forty digits") << QString(40, u'9') << tope;
    // Only 0 to 9 are digits here.
    QTest::newRow("other scripts' digits") << QString::fromUtf8("\u0663\u0664") << 0;
}

void TstVersion::numeroDeTexto()
{
    QFETCH(QString, texto);
    QFETCH(int, numero);
    // NumeroDeTexto is a free function, so it is tested on its own, without a server or settings.
    QCOMPARE(NumeroDeTexto(texto), numero);
}

void TstVersion::esVersionNueva_data()
{
    QTest::addColumn<QString>("remota");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("nueva");
    // The local version that every row but the last two compares against. The question text in
    // interactiva quotes the same number as "Tu versión".
    const QString vz = QStringLiteral("3.6.706.1523");
    // Parts are compared as numbers from left to right. Here 710 > 706 decides at the third part,
    // so a fourth part of 1 against 1523 does not matter.
    QTest::newRow("third part decides") << "3.6.710.1" << vz << true;
    QTest::newRow("missing parts count as 0") << "4" << vz << true;
    QTest::newRow("same version") << vz << vz << false;
    QTest::newRow("second part decides before later ones") << "3.5.900.9999" << vz << false;
    QTest::newRow("last part one more") << "3.6.706.1524" << vz << true;
    QTest::newRow("last part one less") << "3.6.706.1522" << vz << false;
    // Nothing read gives all zeros, which is never above a real local version.
    QTest::newRow("nothing read") << "" << vz << false;
    QTest::newRow("eleven nines") << "99999999999" << vz << true;
    // Both second parts exceed int and cap to the same 2147483647. The third parts are both 0, so
    // the fourth decides: 2 > 1 makes it newer.
    QTest::newRow("capped parts are equal, the next decides") << "3.99999999999.0.2" << "3.88888888888.0.1" << true;
    // Only four parts are compared. The trailing ".9" is ignored, leaving a version equal to the
    // local one, so it is not newer.
    QTest::newRow("a fifth part is not looked at") << "3.6.706.1523.9" << vz << false;
    // The version bridge missing: every local part is 0.
    QTest::newRow("no local version") << "0.0.0.1" << "" << true;
    // All-zero remote against all-zero local is equal, so it is not newer.
    QTest::newRow("no local version, zeros") << "0.0.0.0" << "" << false;
}

void TstVersion::esVersionNueva()
{
    QFETCH(QString, remota);
    QFETCH(QString, local);
    QFETCH(bool, nueva);
    QCOMPARE(EsVersionNueva(remota, local), nueva);
}

// The menu's check: one request for the download page, then the question
// or the message, and the browser only on "Yes".
void TstVersion::interactiva_data()
{
    // The rows here all use "normal"; the test body builds the "closed" host from PuertoCerrado.
    QTest::addColumn<QString>("servidor");     // "normal", "closed" (no server)
    QTest::addColumn<QByteArray>("pagina");
    // The buttons ScriptedDialogs returns, in order, one per question. An empty list means no
    // answer is expected.
    QTest::addColumn<QList<int>>("respuestas");
    QTest::addColumn<bool>("nueva");
    QTest::addColumn<QString>("remota");       // shown in the question; empty: no question
    QTest::addColumn<bool>("abre");

    // Newer version with Yes: the check returns true, asks once, and opens the download page.
    QTest::newRow("newer, yes") << "normal" << PaginaVersion("3.6.710.1") << QList<int>{mbYes} << true << "3.6.710.1"
                                << true;
    QTest::newRow("newer, no") << "normal" << PaginaVersion("3.6.710.1") << QList<int>{mbNo} << true << "3.6.710.1"
                               << false;
    // A remote "4" is still quoted exactly as read in the question, not padded to four parts.
    QTest::newRow("major only") << "normal" << PaginaVersion("4") << QList<int>{mbNo} << true << "4" << false;
    QTest::newRow("eleven nines") << "normal" << PaginaVersion("99999999999") << QList<int>{mbNo} << true
                                  << "99999999999" << false;
    // The client raises a to z: that is the text the question quotes.
    QTest::newRow("letters come upper-cased") << "normal" << PaginaVersion("3.7.0.1-beta") << QList<int>{mbNo} << true
                                              << "3.7.0.1-BETA" << false;
    // Same or older: the check returns false and shows the up-to-date message instead of a
    // question, so no answer is scripted.
    QTest::newRow("same version") << "normal" << PaginaVersion("3.6.706.1523") << QList<int>{} << false << ""
                                  << false;
    QTest::newRow("older") << "normal" << PaginaVersion("3.5.900.9999") << QList<int>{} << false << "" << false;
    // A meta with any other name is not read: nothing is found, which counts as not newer, as with
    // the empty row of esVersionNueva.
    QTest::newRow("no VERSION tag") << "normal" << Pagina("<meta name=\"AUTHOR\" content=\"9.9.9.9\">")
                                    << QList<int>{} << false << "" << false;
}

void TstVersion::interactiva()
{
    QFETCH(QString, servidor);
    QFETCH(QByteArray, pagina);
    QFETCH(QList<int>, respuestas);
    QFETCH(bool, nueva);
    QFETCH(QString, remota);
    QFETCH(bool, abre);

    testutil::ProgramFolder pf(false);
    ServidorWeb web(pagina);
    // The host the check is pointed at. For "closed" it is a port from PuertoCerrado, so the
    // ServidorWeb receives no request.
    const QString host = servidor == "closed" ? QStringLiteral("127.0.0.1:%1").arg(PuertoCerrado()) : web.host();
    // Web/Sitio is both where /download/ is requested and the address quoted in the question and
    // opened in the browser.
    pf.set("Web", "Sitio", host);
    pf.dialogs->answers = respuestas;

    // The return says whether a newer version was found. It is true for "newer, no" as well, so it
    // does not depend on the answer.
    QCOMPARE(ComprobarVersion(true), nueva);

    // Exactly one request, for /download/, whenever a server listens.
    if (servidor != "closed") {
        QCOMPARE(web.peticiones.size(), 1);
        QCOMPARE(web.destino(0), QByteArray("/download/"));
    }
    // Every row shows exactly one dialog: either the question or the message, never both.
    QCOMPARE(pf.dialogs->shown.size(), 1);
    const ScriptedDialogs::Shown &visto = pf.dialogs->shown.at(0);
    if (remota.isEmpty()) {
        QCOMPARE(visto.kind, QString("message"));
        QCOMPARE(visto.text, QString("La aplicacion ya esta actualizada"));
    } else {
        QCOMPARE(visto.kind, QString("mensajeDlg"));
        QCOMPARE(visto.text, QString::fromUtf8("Comprobando si la nueva versión esta disponible: \r\rTu versión es: "
                                               "3.6.706.1523 \rLa nueva version es: ")
                                 + remota
                                 + QString::fromUtf8(". \r\r¿Quiere ir a ") + host
                                 + QString::fromUtf8("/download y descargar la nueva versión?"));
        // The test fixes the arguments mensajeDlg records: type 2, the buttons Yes then No in that
        // order, and number 10.
        QCOMPARE(visto.type, 2);
        QCOMPARE(visto.buttons, (QList<int>{mbYes, mbNo}));
        QCOMPARE(visto.number, 10);
    }
    const QList<QUrl> esperadas = abre ? QList<QUrl>{QUrl(QStringLiteral("http://") + host + QStringLiteral("/download/"))}
                                       : QList<QUrl>{};
    QTRY_COMPARE(navegador.abiertas(), esperadas);
}

// The start-up's check says nothing and opens nothing, whatever it finds.
void TstVersion::silenciosa_data()
{
    QTest::addColumn<QByteArray>("pagina");
    QTest::addColumn<bool>("nueva");
    QTest::newRow("newer") << PaginaVersion("3.6.710.1") << true;
    // The second part caps at INT_MAX, which is above 6, so the version is newer even with no
    // third or fourth part.
    QTest::newRow("eleven nines") << PaginaVersion("3.99999999999") << true;
    QTest::newRow("same") << PaginaVersion("3.6.706.1523") << false;
    // A page with no meta at all.
    QTest::newRow("no tag") << Pagina("") << false;
}

void TstVersion::silenciosa()
{
    QFETCH(QByteArray, pagina);
    QFETCH(bool, nueva);
    testutil::ProgramFolder pf(false);
    ServidorWeb web(pagina);
    pf.set("Web", "Sitio", web.host());
    // false selects the start-up's silent check. It still makes exactly one request and returns
    // the same verdict as the menu's check.
    QCOMPARE(ComprobarVersion(false), nueva);
    QCOMPARE(web.peticiones.size(), 1);
    QVERIFY(pf.dialogs->shown.isEmpty());
    QVERIFY(navegador.abiertas().isEmpty());
}

// A site that cannot be reached, or that answers no page, is not "up to
// date": the menu's check says so with the cause; the start-up's check
// stays silent.
void TstVersion::sinAcceso_data()
{
    QTest::addColumn<QByteArray>("respuesta");   // null: nothing listens on the port
    QTest::addColumn<QString>("causa");
    // Each causa is the text that follows the colon in the menu's failure message.
    QTest::newRow("no server") << QByteArray() << "el servidor ha rechazado la conexión";
    QTest::newRow("garbage") << QByteArray("\x01\x02garbage, no page\r\n")
                             << QString::fromUtf8("la respuesta del servidor no es una página web");
    QTest::newRow("nothing, then closed") << QByteArray("") << "el servidor no ha enviado ninguna respuesta";
    // A non-2xx status is a failure quoted with its status text, even though a body follows.
    QTest::newRow("page missing") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                                  << "el servidor ha respondido \"404 Not Found\"";
    QTest::newRow("server error") << QByteArray("HTTP/1.1 500 Error\r\nContent-Length: 9\r\n\r\n<html>x</")
                                             << "el servidor ha respondido \"500 Error\"";
    // A page cut short, or whose framing breaks, is no page either.
    QTest::newRow("page cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<html><head>")
                                    << QString::fromUtf8("el servidor ha cerrado la conexión con la descarga a medias (12 de 500 bytes)");
    // "+5" is not a plain hexadecimal size, so the whole chunked body is rejected although the
    // chunks after it are well formed.
    QTest::newRow("chunk size not hexadecimal")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n+5\r\nhola!\r\n0\r\n\r\n")
        << QString::fromUtf8("la respuesta troceada del servidor no es válida");
    // What came of such replies may carry a VERSION: it is not offered.
    QTest::newRow("status line -10, with a VERSION")
        << QByteArray("HTTP/1.1 -10 OK\r\n\r\n<html><meta name=\"VERSION\" content=\"9.9.9.9\"></html>")
        << QString::fromUtf8("la respuesta del servidor no es una página web");
    // The counts are body bytes received against Content-Length: "<html><head>" is 12 bytes, and
    // the single tag line here is 45.
    QTest::newRow("cut short after a VERSION")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<html><meta name=\"VERSION\" content=\"9.9.9.9\">")
        << QString::fromUtf8("el servidor ha cerrado la conexión con la descarga a medias (45 de 5000 bytes)");
}

void TstVersion::sinAcceso()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, causa);
    testutil::ProgramFolder pf(false);
    ServidorWeb web(respuesta);
    // A null respuesta means the closed port. An empty but non-null one reaches a server that
    // sends nothing.
    const QString host = respuesta.isNull() ? QStringLiteral("127.0.0.1:%1").arg(PuertoCerrado()) : web.host();
    pf.set("Web", "Sitio", host);

    // The silent check comes first and must show nothing. The menu's check then fails on the same
    // setting and shows one message.
    QVERIFY(!ComprobarVersion(false));
    QVERIFY(pf.dialogs->shown.isEmpty());

    QVERIFY(!ComprobarVersion(true));
    // A one-element list: no question and no up-to-date message, only the failure naming host and
    // cause.
    QCOMPARE(pf.dialogs->texts(),
             QStringList{QString::fromUtf8("No se ha podido acceder a %1 para comprobar la versión: %2").arg(host, causa)});
    QVERIFY(navegador.abiertas().isEmpty());
}

// "Sí" to the download page with no browser to show it: said, naming the
// page with its port.
void TstVersion::descargaSinNavegador_data()
{
    QTest::addColumn<int>("salida");     // -1: no xdg-open at all
    QTest::addColumn<QString>("causa");
    // The browser script exits with code 3, which adds the "no program configured" cause. With no
    // xdg-open at all, the notice ends right after the address.
    QTest::newRow("no browser configured") << 3 << QString::fromUtf8(" (no hay ningún programa configurado para abrirla)");
    QTest::newRow("no xdg-open") << -1 << "";
}

void TstVersion::descargaSinNavegador()
{
    QFETCH(int, salida);
    QFETCH(QString, causa);
    testutil::ProgramFolder pf(false);
    ServidorWeb web(PaginaVersion("3.6.710.1"));
    pf.set("Web", "Sitio", web.host());
    pf.dialogs->answers = {mbYes};
    // A second Navegador whose script exits with salida. A negative salida removes xdg-open
    // entirely, as the column comment says.
    Navegador roto(salida);
    if (salida < 0)
        roto.Quitar();

    // Still true: a newer version was found even though the page could not be shown.
    QVERIFY(ComprobarVersion(true));

    const QString aviso = QStringLiteral("No se ha podido abrir el navegador en ") + web.host() + QStringLiteral("/download/") + causa;
    // The failure notice follows the question and may come after ComprobarVersion returns, hence
    // the wait for the second dialog.
    QTRY_COMPARE(pf.dialogs->shown.size(), 2);
    QCOMPARE(pf.dialogs->shown.at(0).kind, QString("mensajeDlg"));
    QCOMPARE(pf.dialogs->shown.at(1).text, aviso);
    // When a script exists it was still handed the address built by web.direccion. With none,
    // nothing is recorded.
    QCOMPARE(roto.abiertas(), salida < 0 ? QList<QUrl>{} : QList<QUrl>{QUrl(web.direccion("/download/"))});
}

void TstVersion::paginaDescarga_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<QString>("url");
    QTest::newRow("host and path") << "www.casmira.es/download/" << "http://www.casmira.es/download/";
    QTest::newRow("host with port") << "127.0.0.1:8080/download/" << "http://127.0.0.1:8080/download/";
    QTest::newRow("full address kept") << "http://www.casmira.es/download" << "http://www.casmira.es/download";
}

void TstVersion::paginaDescarga()
{
    QFETCH(QString, direccion);
    QFETCH(QString, url);
    // Called directly with the address, without any server or settings.
    IrAPaginaDescarga(direccion);
    QTRY_COMPARE(navegador.abiertas(), QList<QUrl>{QUrl(url)});
}

QTEST_MAIN(TstVersion)
#include "tst_version.moc"
