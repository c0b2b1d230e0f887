/*
 * Tests the web client classes against ServidorWeb, a loopback HTTP server that runs in the test's
 * own thread and records every request it gets. Most tests pair a `_data` table with a slot that
 * fetches one row, starts a server with the row's canned reply, points the client at it with
 * SetWww, and runs Consultar or a metatag read. They then compare the bytes the server recorded
 * and the client's Respuesta(), which the rows expect with only a to z raised. Many follow with a
 * second request on the same client, to show that no connection or stray byte of the first reply
 * reaches it. Short PlazoRespuesta or PlazoConexion values mark waits that are meant to run out,
 * and long ones mark waits that must not.
 */
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>
#include <memory>
#include <vector>

#include "cnet.h"
#include "foundation/servidorweb.h"
#include "testutil.h"
#include "upath.h"

using testutil::ServidorWeb;

namespace {
// A 200 reply with neither Content-Length nor chunked coding, so the client can only find its end
// by "</html>" or by the server closing the connection.
QByteArray Pagina(const QByteArray &cuerpo)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + cuerpo;
}

// A port on which nothing listens: the connection is refused at once.
quint16 PuertoCerrado()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // `s` closes when the function returns, which leaves the port the system just assigned with no
    // listener behind it.
    return s.serverPort();
}
}

// QtTest runs each slot once per row of its `_data` slot, in declaration order; slots without a
// table run once.
class TstClienteWeb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void peticion_data();
    void peticion();
    void direcciones_data();
    void direcciones();
    void extraerEntre_data();
    void extraerEntre();
    void metatag_data();
    void metatag();
    void hosts_data();
    void hosts();
    void version();
    void sinRespuesta_data();
    void sinRespuesta();
    void conexionSinAceptar();
    void falloNoDevuelveAnterior();
    void paginaEntera_data();
    void paginaEntera();
    void cierreDelServidor_data();
    void cierreDelServidor();
    void finDeRespuesta_data();
    void finDeRespuesta();
    void cierreHtmlPartido();
    void tope_data();
    void tope();
    void segundaRechazada();
    void codificacion_data();
    void codificacion();
    void borradoDuranteEspera();
};

void TstClienteWeb::peticion_data()
{
    QTest::addColumn<int>("metodo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QByteArray>("palabra");
    QTest::addColumn<QByteArray>("agente");
    // The method goes in as an int because the column is declared int; peticion turns it back into
    // tkqmetodo.
    QTest::newRow("GET") << int(kqGet) << "clienteweb" << QByteArray("GET") << QByteArray("Mozilla/4.0 (clienteweb)");
    // POST changes the word only: no body, no length.
    QTest::newRow("POST") << int(kqPost) << "clienteweb" << QByteArray("POST") << QByteArray("Mozilla/4.0 (clienteweb)");
    // An empty object name leaves empty parentheses in the User-Agent, which shows the agent is
    // built from objectName().
    QTest::newRow("unnamed") << int(kqGet) << "" << QByteArray("GET") << QByteArray("Mozilla/4.0 ()");
}

void TstClienteWeb::peticion()
{
    QFETCH(int, metodo);
    QFETCH(QString, nombre);
    QFETCH(QByteArray, palabra);
    QFETCH(QByteArray, agente);
    ServidorWeb servidor(Pagina("<html><body>Hola, señor</body></html>\r\n"));
    TkqClientWeb cliente;
    cliente.setObjectName(nombre);
    cliente.Metodo = tkqmetodo(metodo);
    // The query is expected to reach the server untouched, "&" included.
    cliente.SetWww(servidor.direccion(QStringLiteral("/download/?a=1&b=2")));
    cliente.Consultar();

    QCOMPARE(servidor.peticiones.size(), 1);
    // The recorded request is compared whole, so header order, the Host port and the closing empty
    // line all count.
    const QByteArray esperado = palabra + " /download/?a=1&b=2 HTTP/1.1\r\n"
                                + "Accept: */*\r\n"
                                + "Accept-Language: es\r\n"
                                + "User-Agent: " + agente + "\r\n"
                                + "Accept-Charset: utf-8\r\n"
                                + "Host: " + servidor.host().toLatin1() + "\r\n"
                                + "Cache-Control: no-cache\r\n"
                                + "Connection: Keep-Alive\r\n"
                                + "\r\n";
    QCOMPARE(servidor.peticiones.at(0), esperado);
    // Status line and headers stay in; only a to z are raised.
    QCOMPARE(cliente.Respuesta(), QString::fromUtf8("HTTP/1.1 200 OK\r\nCONTENT-TYPE: TEXT/HTML\r\n\r\n"
                                                    "<HTML><BODY>HOLA, SEñOR</BODY></HTML>\r\n"));
    // Consultar returns only once the exchange is over, serving the server's events meanwhile, so
    // the client must no longer be busy.
    QVERIFY(!cliente.Ocupado());
}

void TstClienteWeb::direcciones_data()
{
    // "@" stands for the test server's host:port.
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<QString>("www");
    QTest::addColumn<bool>("enviar");
    const QString largo(300, u'a');
    QTest::newRow("path and query") << "http://@/translate_t?hl=es&x=1" << "@/translate_t?hl=es&x=1" << true;
    QTest::newRow("host only") << "http://@" << "@" << true;
    QTest::newRow("no scheme") << "@/x" << "@/x" << true;
    // After "http://" the address keeps 255 characters...
    QTest::newRow("long address") << "http://@/" + largo << "@/" + largo << true;
    // ... and without it only the path is cut, to 255.
    QTest::newRow("long path, no scheme") << "@/" + largo << "@/" + largo << true;
    QTest::newRow("scheme in capitals is part of the host") << "HTTP://@/x" << "HTTP://@/x" << false;
}

void TstClienteWeb::direcciones()
{
    QFETCH(QString, direccion);
    QFETCH(QString, www);
    QFETCH(bool, enviar);
    ServidorWeb servidor(Pagina("<html></html>"));
    // Each "@" becomes the live host:port; `s` is taken by value, so the fetched row stays as it
    // was.
    const auto expandir = [&](QString s) { return s.replace(u'@', servidor.host()); };
    TkqClientWeb cliente;
    cliente.SetWww(expandir(direccion));
    const QString wwwEsperado = direccion.startsWith(QLatin1String("http://")) ? expandir(www).left(255) : expandir(www);
    QCOMPARE(cliente.Www(), wwwEsperado);
    if (!enviar)
        return;
    cliente.Consultar();
    QCOMPARE(servidor.peticiones.size(), 1);
    const qsizetype barra = wwwEsperado.indexOf(u'/');
    // The expected target runs from the first "/" and is cut to 255, or is "/" when there is no
    // path. In "long path, no scheme" Www keeps all 316 characters, while the target is "/" plus
    // 254 a's.
    const QString ruta = barra < 0 ? QStringLiteral("/") : wwwEsperado.mid(barra, 255);
    QCOMPARE(QString::fromLatin1(servidor.destino(0)), ruta);
}

void TstClienteWeb::extraerEntre_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fin");
    QTest::addColumn<QString>("esperado");
    // The markers match the text whatever its case, and the result keeps the characters between
    // them: here the " NAME=T>HOUSE<" between "<textarea" and "/textarea>".
    QTest::newRow("markers in lower case") << "<TEXTAREA NAME=T>HOUSE</TEXTAREA>" << "<textarea" << "/textarea>" << " NAME=T>HOUSE<";
    QTest::newRow("first stop after the start") << "<A>1</A><A>2</A>" << "<A>" << "</A>" << "1";
    // A missing start marker must not cut from wherever its length points.
    QTest::newRow("no start marker") << "XXXXXXXXXX>ABC<" << "<META" << "<" << "";
    QTest::newRow("no stop marker") << "<A>ABC" << "<A>" << "</A>" << "";
    // "<A>" ends at 3, so the window is 203 long, while the stop marker comes 250 characters on.
    // In the next row the start ends at 303, so the window of 503 covers that same 250.
    QTest::newRow("stop past the window") << "<A>" + QString(250, u'x') + "</A>" << "<A>" << "</A>" << "";
    // The window is as long as the start's end position plus 200.
    QTest::newRow("window grows with the start")
        << QString(300, u'y') + "<A>" + QString(250, u'x') + "</A>" << "<A>" << "</A>" << QString(250, u'x');
}

void TstClienteWeb::extraerEntre()
{
    QFETCH(QString, texto);
    QFETCH(QString, inicio);
    QFETCH(QString, fin);
    QFETCH(QString, esperado);
    QCOMPARE(TkqClientWeb::ExtraerEntre(texto, inicio, fin), esperado);
}

void TstClienteWeb::metatag_data()
{
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("esperado");
    // The name is matched whatever its case, and the content comes back raised.
    QTest::newRow("version") << QByteArray("<META Name=\"Version\" content=\"3.6.710.1\">") << "version" << "3.6.710.1";
    QTest::newRow("letters come back raised") << QByteArray("<meta name=\"Euribor\" content=\"euribor, 3,5\">")
                                              << "EURIBOR" << "EURIBOR, 3,5";
    // The content attribute has to follow the name for the tag to count.
    QTest::newRow("content before name") << QByteArray("<META content=\"1.2\" Name=\"Version\">") << "version" << "";
    QTest::newRow("no content") << QByteArray("<META Name=\"Version\">") << "version" << "";
    QTest::newRow("no tag") << QByteArray("<title>casa</title>") << "version" << "";
}

void TstClienteWeb::metatag()
{
    QFETCH(QByteArray, meta);
    QFETCH(QString, nombre);
    QFETCH(QString, esperado);
    ServidorWeb servidor(Pagina("<html><head>" + meta + "</head><body></body></html>"));
    TkqClientMetatag cliente;
    cliente.SetWww(servidor.direccion());
    QCOMPARE(cliente.LeerMetatag(nombre), esperado);
    QCOMPARE(cliente.LeerContenidoMeta(nombre), esperado);
    // Only one request for both reads: the second reads the reply already kept.
    QCOMPARE(servidor.peticiones.size(), 1);
}

void TstClienteWeb::hosts_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("defecto");
    QTest::newRow("site") << "Sitio" << "www.casmira.es";
    QTest::newRow("portal") << "Portal" << "www.casmira.net";
    QTest::newRow("translation") << "Traduccion" << "translate.google.com";
}

void TstClienteWeb::hosts()
{
    QFETCH(QString, clave);
    QFETCH(QString, defecto);
    // Each row reads a key of the "Web" group in the program settings; an empty value falls back
    // to the built-in host.
    testutil::ProgramFolder pf(false);
    const auto host = [&] {
        // Picks which of the three host functions the row's key belongs to.
        return clave == QLatin1String("Sitio") ? SitioWeb() : clave == QLatin1String("Portal") ? PortalWeb() : HostTraduccion();
    };
    QCOMPARE(host(), defecto);
    pf.set("Web", clave, "127.0.0.1:8080");
    QCOMPARE(host(), QStringLiteral("127.0.0.1:8080"));
    pf.set("Web", clave, "");
    QCOMPARE(host(), defecto);
}

void TstClienteWeb::version()
{
    testutil::ProgramFolder pf(false);
    ServidorWeb servidor(Pagina("<html><head><META Name=\"Version\" content=\"3.6.710.1\"></head></html>"));
    // Setting the site to the test server points both DireccionDescarga and LeerVersion at it.
    pf.set("Web", "Sitio", servidor.host());
    QCOMPARE(TkqcmVersion::DireccionDescarga(), servidor.host() + "/download/");
    TkqcmVersion cliente;
    QCOMPARE(cliente.LeerVersion(), QStringLiteral("3.6.710.1"));
    // LeerVersion fetched the download address, path included.
    QCOMPARE(servidor.destino(0), QByteArray("/download/"));
}

void TstClienteWeb::sinRespuesta_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<QByteArray>("respuesta");
    // A null reply adds nothing to `respuestas`; in Callar mode no reply is sent anyway.
    QTest::newRow("accepts and never answers") << int(ServidorWeb::Callar) << QByteArray();
    QTest::newRow("answers and never closes") << int(ServidorWeb::ResponderSinCerrar) << Pagina("<p>sin cierre");
}

void TstClienteWeb::sinRespuesta()
{
    QFETCH(int, modo);
    QFETCH(QByteArray, respuesta);
    ServidorWeb servidor(respuesta);
    servidor.modo = ServidorWeb::Modo(modo);
    TkqClientWeb cliente;
    // Both rows depend on this deadline running out. In the ResponderSinCerrar row the page has no
    // length, no chunks and no "</html>", and the connection stays open, so nothing else ends the
    // reply.
    cliente.PlazoRespuesta = 300;
    cliente.SetWww(servidor.direccion());
    cliente.Consultar();
    QCOMPARE(cliente.Respuesta(), QString());
    QVERIFY(!cliente.Ocupado());

    // The unfinished reply's connection is dropped, so none of its late
    // bytes can run into the next reply.
    servidor.modo = ServidorWeb::Responder;
    // With two requests recorded, the server sends entry min(2, 2) - 1 = 1, the second page; the
    // first entry only keeps the list's positions.
    servidor.respuestas = {respuesta, Pagina("<html>segunda</html>")};
    cliente.Consultar();
    QCOMPARE(servidor.peticiones.size(), 2);
    // A second connection means the half-answered one was not reused.
    QCOMPARE(servidor.conexiones, 2);
    QCOMPARE(cliente.Respuesta(), QString::fromLatin1(Pagina("<HTML>SEGUNDA</HTML>")).toUpper());
}

void TstClienteWeb::conexionSinAceptar()
{
    // A listener that never accepts and whose queue holds one connection:
    // the system drops the next handshakes, so the client's connection
    // never completes.
    QTcpServer lleno;
    lleno.setListenBacklogSize(0);
    QVERIFY(lleno.listen(QHostAddress::LocalHost, 0));
    lleno.pauseAccepting();
    QTcpSocket enCola;
    enCola.connectToHost(QHostAddress::LocalHost, lleno.serverPort());
    // This connection fills the zero-length queue before the client tries, which is why it must be
    // connected first.
    QVERIFY(enCola.waitForConnected(5000));

    TkqClientWeb cliente;
    // Only the connection deadline is being tested here, kept short because it is meant to run
    // out.
    cliente.PlazoConexion = 300;
    cliente.SetWww(QStringLiteral("http://127.0.0.1:%1/").arg(lleno.serverPort()));
    cliente.Consultar();
    QCOMPARE(cliente.Respuesta(), QString());
    QVERIFY(!cliente.Ocupado());
}

void TstClienteWeb::falloNoDevuelveAnterior()
{
    ServidorWeb servidor(Pagina("<html><META NAME=\"VERSION\" CONTENT=\"1\"></html>"));
    TkqClientMetatag cliente;
    cliente.SetWww(servidor.direccion());
    QCOMPARE(cliente.LeerMetatag(QStringLiteral("version")), QStringLiteral("1"));
    QVERIFY(!cliente.Respuesta().isEmpty());

    // The second read fails at once on the refused port. It must return nothing and clear the
    // first page's reply rather than hand it back.
    cliente.SetWww(QStringLiteral("http://127.0.0.1:%1/").arg(PuertoCerrado()));
    QCOMPARE(cliente.LeerMetatag(QStringLiteral("version")), QString());
    QCOMPARE(cliente.Respuesta(), QString());
}

// One rule for every caller: a page read whole and successfully, or the
// reason why not. What came of a page that is not one stays in Respuesta(),
// and LeerMetatag reads nothing of it.
void TstClienteWeb::paginaEntera_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("fallo");   // "" for a whole page
    const QByteArray meta = "<html><meta name=\"VERSION\" content=\"9.9.9.9\">";
    QTest::newRow("whole page, to the close") << Pagina(meta + "</html>") << "";
    // The length equals the body, so the page ends with no "</html>" and no close.
    QTest::newRow("whole page, to its length")
        << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(meta.size()) + "\r\n\r\n" + meta << "";
    QTest::newRow("status line -10") << "HTTP/1.1 -10 OK\r\n\r\n" + meta + "</html>"
                                     << QString::fromUtf8("la respuesta del servidor no es una página web");
    // 45 is the size of `meta`, the whole body sent.
    QTest::newRow("5000 bytes promised, fewer sent")
        << "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + meta
        << QString::fromUtf8("el servidor ha cerrado la conexión con la descarga a medias (45 de 5000 bytes)");
    QTest::newRow("not found") << "HTTP/1.1 404 Not Found\r\n\r\n" + meta + "</html>"
                               << "el servidor ha respondido \"404 Not Found\"";
    QTest::newRow("larger than the cap")
        << "HTTP/1.1 200 OK\r\n\r\n" + meta + QByteArray(TkqClientWeb::TopeRespuesta, 'x')
        << QString::fromUtf8("la respuesta del servidor ocupa más de 2 MiB");
}

void TstClienteWeb::paginaEntera()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, fallo);
    ServidorWeb servidor(respuesta);
    TkqClientMetatag cliente;
    // Long enough that each row ends through its reply, never through the deadline.
    cliente.PlazoRespuesta = 20000;
    cliente.SetWww(servidor.direccion());
    const QString version = cliente.LeerMetatag(QStringLiteral("version"));
    QCOMPARE(cliente.Fallo(), fallo);
    QCOMPARE(cliente.PaginaEntera(), fallo.isEmpty());
    QCOMPARE(version, fallo.isEmpty() ? QStringLiteral("9.9.9.9") : QString());
    // The content is read from the kept reply even in rows that fail, since `meta` sits at the
    // start of every body.
    QCOMPARE(cliente.LeerContenidoMeta(QStringLiteral("version")), QStringLiteral("9.9.9.9"));
}

void TstClienteWeb::cierreDelServidor_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("esperado");
    // Without "</html>" the reply ends when the server closes.
    QTest::newRow("page without closing tag") << Pagina("<p>sin etiqueta")
                                              << QString::fromLatin1(Pagina("<P>SIN ETIQUETA")).toUpper();
    // An empty but non-null reply: the server writes nothing, then closes.
    QTest::newRow("closes without a word") << QByteArray("") << QString();
}

void TstClienteWeb::cierreDelServidor()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, esperado);
    ServidorWeb servidor(respuesta);
    TkqClientWeb cliente;
    cliente.PlazoRespuesta = 20000;
    cliente.SetWww(servidor.direccion());
    cliente.Consultar();
    QCOMPARE(cliente.Respuesta(), esperado);

    // The closed connection is not reused: the next request opens another.
    servidor.respuestas = {Pagina("<html>otra</html>")};
    cliente.Consultar();
    QCOMPARE(servidor.peticiones.size(), 2);
    QCOMPARE(servidor.conexiones, 2);
    // The reply is checked from its end only; the headers are left unchecked.
    QVERIFY(cliente.Respuesta().endsWith(QLatin1String("<HTML>OTRA</HTML>")));
}

// Replies framed by their length or by chunks end when their last byte has
// come, also from a server that keeps the connection open and without a
// closing tag; chunked bodies are read through their framing.
void TstClienteWeb::finDeRespuesta_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<int>("envio");          // bytes per write, 0 for one write
    QTest::addColumn<bool>("cerrar");        // the server closes after the reply
    QTest::addColumn<QByteArray>("leida");   // the reply as the client keeps it, before upper-casing
    QTest::addColumn<QString>("version");    // the META "VERSION"

    const QByteArray pagina = "<html><head><META Name=\"Version\" content=\"3.6.710.1\"></head><body>hola</body></html>";
    const QByteArray sinCierre = "<p><META Name=\"Version\" content=\"3.6.710.1\">sin etiqueta final";
    const QByteArray conLongitud = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                   + QByteArray::number(sinCierre.size()) + "\r\n\r\n";
    const QByteArray troceada = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";

    QTest::newRow("length, connection kept, no closing tag")
        << conLongitud + sinCierre << 0 << false << conLongitud + sinCierre << "3.6.710.1";
    QTest::newRow("length, sent a few bytes at a time")
        << conLongitud + sinCierre << 9 << false << conLongitud + sinCierre << "3.6.710.1";
    // The lower-case header name and the two blanks before the length still frame exactly "hola!",
    // and "basura" is left out.
    QTest::newRow("length, bytes past it are not the reply's")
        << QByteArray("HTTP/1.1 200 OK\r\ncontent-length:  5\r\n\r\nhola!basura") << 0 << false
        << QByteArray("HTTP/1.1 200 OK\r\ncontent-length:  5\r\n\r\nhola!") << "";
    // A 204 ends at its empty line, with no body to wait for.
    QTest::newRow("no content, connection kept") << QByteArray("HTTP/1.1 204 No Content\r\nServer: x\r\n\r\n") << 0
                                                 << false << QByteArray("HTTP/1.1 204 No Content\r\nServer: x\r\n\r\n") << "";
    // With 7-byte chunks the META is split across several of them; `leida` is the page without its
    // framing.
    QTest::newRow("chunks split the META, connection kept")
        << troceada + testutil::EnTrozos(pagina, 7) << 0 << false << troceada + pagina << "3.6.710.1";
    QTest::newRow("chunks split the META, server closes")
        << troceada + testutil::EnTrozos(pagina, 7) << 0 << true << troceada + pagina << "3.6.710.1";
    // Size lines, data and their line ends each split between writes.
    QTest::newRow("chunks sent a few bytes at a time")
        << troceada + testutil::EnTrozos(pagina, 20) << 3 << false << troceada + pagina << "3.6.710.1";
    const QByteArray otraForma = "HTTP/1.1 200 OK\r\ntransfer-encoding: CHUNKED\r\n\r\n";
    // 0x1a is the 26 bytes up to "CO", and 0xc the 12 bytes "NTENT=\"7.1\">"; the extension, the
    // lower-case size and the trailer leave no trace in `leida`.
    QTest::newRow("chunk extensions, sizes in small letters, a trailer")
        << otraForma + "1a;nombre=valor\r\n<p><META NAME=\"VERSION\" CO\r\nc\r\nNTENT=\"7.1\">\r\n"
                       "0\r\nX-Fin: si\r\n\r\n"
        << 0 << false << otraForma + "<p><META NAME=\"VERSION\" CONTENT=\"7.1\">" << "7.1";
    // What came before the server closed is kept, without its framing.
    QTest::newRow("chunks cut short by the server")
        << troceada + testutil::EnTrozos(pagina, 40).left(70) << 0 << true << troceada + pagina.left(60) << "3.6.710.1";
    // A status of other than three digits is no HTTP (as for Terrolan's
    // downloads): its length frames nothing, the reply runs to the close.
    const QByteArray sinEstado = "HTTP/1.1 +20 OK\r\nContent-Length: 5\r\n\r\nhola!<META NAME=\"VERSION\" CONTENT=\"2\">";
    // "hola!" and the META after it are both kept, since the length frames nothing here.
    QTest::newRow("status not three digits, server closes") << sinEstado << 0 << true << sinEstado << "2";
}

void TstClienteWeb::finDeRespuesta()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(int, envio);
    QFETCH(bool, cerrar);
    QFETCH(QByteArray, leida);
    QFETCH(QString, version);
    ServidorWeb servidor(respuesta);
    servidor.modo = cerrar ? ServidorWeb::Responder : ServidorWeb::ResponderSinCerrar;
    servidor.envio = envio;
    TkqClientMetatag cliente;
    // Well past what the reply takes: reaching it would leave the answer empty.
    cliente.PlazoRespuesta = 5000;
    cliente.SetWww(servidor.direccion());
    cliente.Consultar();
    QCOMPARE(cliente.Respuesta(), QString::fromLatin1(leida).toUpper());
    QCOMPARE(cliente.LeerContenidoMeta(QStringLiteral("version")), version);

    // Nothing of the first reply runs into the next one.
    servidor.respuestas = {Pagina("<html>otra</html>")};
    // Sends the second reply in one write, so only the first reply was sent in pieces.
    servidor.envio = 0;
    cliente.Consultar();
    QCOMPARE(servidor.peticiones.size(), 2);
    // An exact match shows that no framing or stray byte of the first reply is left over.
    QCOMPARE(cliente.Respuesta(), QString::fromLatin1(Pagina("<HTML>OTRA</HTML>")).toUpper());
}

// A reply with neither length nor chunks whose "</html>" comes in two
// pieces, a pause between them, from a server that keeps the connection
// open: the tag is found across the pieces and ends the reply.
void TstClienteWeb::cierreHtmlPartido()
{
    const QByteArray primera = Pagina("<html><head><META Name=\"Version\" content=\"4.1\"></head><body>hola</body></h");
    ServidorWeb servidor(primera + "tml>");
    servidor.modo = ServidorWeb::ResponderSinCerrar;
    // Two writes: everything up to "</h" at once, then "tml>" after the pause.
    servidor.envio = int(primera.size());
    servidor.pausa = 300;
    TkqClientMetatag cliente;
    // Reaching it would leave the answer empty.
    cliente.PlazoRespuesta = 10000;
    cliente.SetWww(servidor.direccion());
    QCOMPARE(cliente.LeerMetatag(QStringLiteral("version")), QStringLiteral("4.1"));
    QVERIFY(cliente.Respuesta().endsWith(QLatin1String("<BODY>HOLA</BODY></HTML>")));
    QVERIFY(!cliente.Ocupado());
}

void TstClienteWeb::tope_data()
{
    const qsizetype tope = TkqClientWeb::TopeRespuesta;
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("esperado");
    // One and a half caps of 'a' must come back as exactly one cap of 'A'.
    QTest::newRow("ascii") << QByteArray(tope + tope / 2, 'a') << QString(tope, u'A');
    // One byte short of the cap is the start of a "ñ": the rest is still UTF-8.
    QByteArray enes = "x";
    QString esperado = QStringLiteral("X");
    for (qsizetype i = 0; i < tope; ++i)
        enes += "\xC3\xB1";
    // The cap cuts the bytes. With a cap of 4, "x" C3 B1 C3 keeps "X", one "ñ" ((4 - 1) / 2 = 1)
    // and a lone lead byte, which is dropped. "ñ" is not raised.
    esperado += QString((tope - 1) / 2, QChar(0xF1));
    QTest::newRow("utf-8 cut inside a character") << enes << esperado;
}

void TstClienteWeb::tope()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, esperado);
    ServidorWeb servidor(respuesta);
    servidor.modo = ServidorWeb::ResponderSinCerrar;
    TkqClientWeb cliente;
    cliente.PlazoRespuesta = 20000;
    cliente.SetWww(servidor.direccion());
    cliente.Consultar();
    QCOMPARE(cliente.Respuesta().size(), esperado.size());
    // On failure QVERIFY prints only the expression, not the two strings the length of the cap.
    QVERIFY(cliente.Respuesta() == esperado);
}

void TstClienteWeb::segundaRechazada()
{
    ServidorWeb servidor(Pagina("<html>primera</html>"));
    TkqClientWeb cliente;
    cliente.setObjectName(QStringLiteral("clienteweb"));
    cliente.SetWww(servidor.direccion());
    bool ocupado = false;
    QString durante = QStringLiteral("sin llamar");
    // The second request starts from an event handled during the wait.
    servidor.alRecibir = [&] {
        // Lets the nested call happen once, even if more requests arrive.
        if (ocupado)
            return;
        cliente.Consultar();
        ocupado = cliente.Ocupado();
        durante = cliente.Respuesta();
    };
    // The refusal warning is expected to carry the object name, which is why it was set.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused.*clienteweb")));
    cliente.Consultar();
    // During the nested call the client reported itself busy and gave no reply, and that call sent
    // nothing to the server.
    QVERIFY(ocupado);
    QCOMPARE(durante, QString());
    QCOMPARE(servidor.peticiones.size(), 1);
    QCOMPARE(cliente.Respuesta(), QString::fromLatin1(Pagina("<HTML>PRIMERA</HTML>")).toUpper());
    QVERIFY(!cliente.Ocupado());
}

void TstClienteWeb::codificacion_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    const QString texto = QString::fromUtf8("<html>Jardín en España, 100 €</html>");
    QTest::newRow("utf-8") << texto.toUtf8();
    // The same text in a single-byte encoding; the client must give the same result for both rows.
    QStringEncoder ansi("windows-1252");
    QTest::newRow("windows-1252") << QByteArray(ansi.encode(texto));
}

void TstClienteWeb::codificacion()
{
    QFETCH(QByteArray, cuerpo);
    ServidorWeb servidor(Pagina(cuerpo));
    TkqClientWeb cliente;
    cliente.SetWww(servidor.direccion());
    cliente.Consultar();
    const QString esperado = QString::fromUtf8("<HTML>JARDíN EN ESPAñA, 100 €</HTML>");
    // Compares from "<HTML>" on, skipping the headers; í, ñ and € stay as they are, since only a
    // to z are raised.
    QCOMPARE(cliente.Respuesta().mid(cliente.Respuesta().indexOf(QLatin1String("<HTML>"))), esperado);
}

void TstClienteWeb::borradoDuranteEspera()
{
    ServidorWeb servidor;
    servidor.modo = ServidorWeb::Callar;
    // Made with new so the server's callback can delete it; `vivo` turns null once it has been
    // deleted.
    auto *cliente = new TkqClientMetatag;
    QPointer<TkqClientMetatag> vivo(cliente);
    cliente->PlazoRespuesta = 60000;
    cliente->SetWww(servidor.direccion());
    // The owner goes away while the request waits (its form was closed).
    servidor.alRecibir = [&] { delete cliente; };
    // The server never answers, so the reply cannot end the wait. The read must return empty after
    // its own object has been deleted during the call.
    QCOMPARE(cliente->LeerMetatag(QStringLiteral("version")), QString());
    QVERIFY(vivo.isNull());
    QCOMPARE(servidor.peticiones.size(), 1);
}

// Starts a QCoreApplication with no GUI; the sockets still need its event loop.
QTEST_GUILESS_MAIN(TstClienteWeb)
#include "tst_clienteweb.moc"
