#pragma once
// The web page client: one hand-built HTTP/1.1 request over a TCP socket,
// the whole reply kept upper-cased (letters a to z), values cut out of it
// between two markers.
//
//   TkqClientMetatag meta;
//   meta.setObjectName(QStringLiteral("meta"));      // goes in the User-Agent line
//   meta.SetWww(QStringLiteral("http://www.casmira.net/pagina.php?ID=7"));
//   const QString cod = meta.LeerMetatag(QStringLiteral("COD"));
//
// Consultar waits in a local event loop, so the program keeps painting and
// handling commands meanwhile; a second Consultar on the same client while
// one is pending is refused. Whatever fails on the way (no route, a refused
// or silent server, a deadline) leaves Respuesta() empty and reports
// nothing. A reply that came but is no whole page (no HTTP, not a success,
// cut short) is kept as it came. Every caller takes a reply's values only
// when PaginaEntera() holds, and tells Fallo() otherwise. The client may be
// deleted during the wait; Consultar then returns without touching it.
//
// The reply is read with the suite's HTTP reader (lectorhttp.h). It ends
// with its Content-Length or its last chunk, also when the server keeps the
// connection open; one with neither (or that is no HTTP) ends when the
// server closes or "</HTML" has come, also split between two pieces. A
// chunked body is kept without its framing (the header lines stay as they
// came), so markers split by the chunks are found.
#include <QByteArray>
#include <QObject>
#include <QString>

#include "lectorhttp.h"

class QTcpSocket;

enum tkqmetodo { kqPost, kqGet };

class TkqClientWeb : public QObject {
    Q_OBJECT
public:
    explicit TkqClientWeb(QObject *parent = nullptr);
    ~TkqClientWeb() override;

    // "http://host[:port]/path?query"; without "http://" the text is the
    // host and path as they are. Path and address after the scheme keep at
    // most 255 characters.
    QString Www() const;
    void SetWww(const QString &direccion);

    int Puerto = 80;                      // a ":port" in the address overrides it
    tkqmetodo Metodo = kqGet;             // the word of the request line; no body either way
    int PlazoConexion = 15000;            // ms
    int PlazoRespuesta = 30000;           // ms, for the whole reply

    // A reply larger than this is cut here: what fits is kept.
    static constexpr qsizetype TopeRespuesta = 2 * 1024 * 1024;

    void Consultar();                     // one request; the reply is left in Respuesta()
    QString Respuesta() const;            // status line, header lines and body, upper-cased; "" when nothing came
    bool Ocupado() const;                 // a request is pending
    // The last request brought a page read whole and successfully: HTTP,
    // a success status, its body to its length, its last chunk or the
    // server's close, all of it under TopeRespuesta.
    bool PaginaEntera() const;
    // Why the last request brought no whole page, for messages: no
    // connection, no reply in time, a reply that is not HTTP, not a
    // success, cut short, badly chunked or too large; "" when PaginaEntera().
    QString Fallo() const;

    // The text after `inicio` up to `fin`, both markers upper-cased; ""
    // when either marker is missing.
    static QString ExtraerEntre(const QString &texto, const QString &inicio, const QString &fin);

private:
    bool Peticion(const QString &nombre, int puerto, const QByteArray &peticion);
    // Runs a local event loop until `listo` holds or `plazo` ms pass. False at
    // the deadline, and when the client was deleted meanwhile: the caller
    // checks that before touching anything of it.
    bool Esperar(int plazo, bool (TkqClientWeb::*listo)() const);
    bool ConexionResuelta() const;
    bool Terminado() const;
    void Recoger();
    // "</HTML" in the reply, looked for from `desde` on (a few bytes before,
    // so that a tag split between two pieces is found).
    bool CierreHtml(qsizetype desde) const;
    // The reply as it is kept, before decoding.
    QByteArray Leida() const;
    void Cerrar();

    QTcpSocket *FSocket;
    QString FWww;
    QString FHost;                        // as in the address, ":port" included
    QString FPath = QStringLiteral("/");
    QString FDestino;                     // host:port of the last connection
    QString FRespuesta;
    QByteArray FBytes;                    // as received
    TLectorHttp FLector;                  // the same bytes, read as HTTP
    bool FOcupado = false;
    bool FFin = false;                    // the connection ended (closed, error, or cut by us)
    bool FFallo = false;                  // it ended by an error
    QString FMotivo;                      // why the last request failed on the way
    int FCodigo = 0;                      // the last reply's status; 0 when it was no HTTP
    QString FRazon;
};

// Reads the CONTENT of a named META tag of the page.
class TkqClientMetatag : public TkqClientWeb {
    Q_OBJECT
public:
    using TkqClientWeb::TkqClientWeb;
    // From the last reply as it is; the name matches whatever its case.
    QString LeerContenidoMeta(const QString &nombre) const;
    // Consultar, then LeerContenidoMeta; "" when no whole page came.
    QString LeerMetatag(const QString &nombre);
};

// Reads the version number published on the product's download page.
class TkqcmVersion : public TkqClientMetatag {
    Q_OBJECT
public:
    using TkqClientMetatag::TkqClientMetatag;
    static QString DireccionDescarga();
    QString LeerVersion();                // "" when no whole page came
};
