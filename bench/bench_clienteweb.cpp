// Sequential requests to a local web server through TkqClientWeb, against a
// plain QTcpSocket exchange of the same bytes (blocking calls, no event loop
// of our own): the floor. The server runs in a thread of its own and closes
// each connection after its page, as the product's pages do.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <memory>

#include "cnet.h"

namespace {
// A whole HTTP reply with no Content-Length, so its end is marked only by the server closing the
// connection or, in Suelo, by the closing html tag; the META version here is the text ConCliente
// and Suelo check each reply for.
const QByteArray kPagina = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n"
                           "<html><head><title>Descargas</title><META Name=\"Version\" content=\"3.6.710.1\"></head><body>"
                           + QByteArray(800, 'x') + "</body></html>\r\n";

// Serves kPagina on a loopback port; run() writes `puerto` before releasing `listo`, so main must
// acquire `listo` before it reads the port.
class Servidor : public QThread {
public:
    quint16 puerto = 0;
    QSemaphore listo;

protected:
    void run() override
    {
        QTcpServer servidor;
        // Port 0 lets the system pick a free port, which serverPort then reports.
        servidor.listen(QHostAddress::LocalHost, 0);
        puerto = servidor.serverPort();
        // The server object and the sockets it hands out live in this thread; the loop drains
        // every pending connection, since one newConnection signal may stand for several.
        QObject::connect(&servidor, &QTcpServer::newConnection, &servidor, [&servidor] {
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                // Shared per connection, so pieces of a request that arrive over several readyRead
                // signals add up until the blank line that ends the headers.
                auto recibido = std::make_shared<QByteArray>();
                // Frees each socket once either side has closed it.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, recibido] {
                    *recibido += s->readAll();
                    if (!recibido->contains("\r\n\r\n"))
                        return;
                    recibido->clear();
                    s->write(kPagina);
                    // The page is queued before the close, and disconnectFromHost waits for
                    // pending writes to go out before it closes.
                    s->disconnectFromHost();
                });
            }
        });
        // Released only after `puerto` is set; exec runs this thread's event loop, which the
        // server's signals need, until main calls quit.
        listo.release();
        exec();
    }
};

// The bytes TkqClientWeb sends for a client named "bench".
QByteArray Peticion(quint16 puerto)
{
    // Asks for Keep-Alive, but the server closes after each page anyway.
    return "GET /download/ HTTP/1.1\r\nAccept: */*\r\nAccept-Language: es\r\nUser-Agent: Mozilla/4.0 (bench)\r\n"
           "Accept-Charset: utf-8\r\nHost: 127.0.0.1:"
           + QByteArray::number(puerto) + "\r\nCache-Control: no-cache\r\nConnection: Keep-Alive\r\n\r\n";
}

// Requests per second; `fallos` counts replies without the version.
double ConCliente(quint16 puerto, int n, int &fallos)
{
    // Each LeerMetatag call is one whole request; the rate is n over the elapsed seconds, so 1000
    // requests in 0.5 s give 2000.
    TkqClientMetatag cliente;
    cliente.setObjectName(QStringLiteral("bench"));
    cliente.SetWww(QStringLiteral("http://127.0.0.1:%1/download/").arg(puerto));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        if (cliente.LeerMetatag(QStringLiteral("version")) != QLatin1String("3.6.710.1"))
            ++fallos;
    return n / (t.nsecsElapsed() / 1e9);
}

double Suelo(quint16 puerto, int n, int &fallos)
{
    const QByteArray peticion = Peticion(puerto);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        // A fresh socket per request, with blocking waits of up to 5 s and no event loop.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, puerto);
        QByteArray respuesta;
        if (s.waitForConnected(5000) && s.write(peticion) == peticion.size()) {
            // Reads until the closing tag shows up in any case of letters, or a wait times out.
            while (!respuesta.toUpper().contains("</HTML") && s.waitForReadyRead(5000))
                respuesta += s.readAll();
        }
        // Drops the connection at once instead of waiting for the server to close it.
        s.abort();
        // A timeout or a short reply counts as a failure, too.
        if (!respuesta.contains("3.6.710.1"))
            ++fallos;
    }
    return n / (t.nsecsElapsed() / 1e9);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    Servidor servidor;
    servidor.start();
    servidor.listo.acquire();

    int fallos = 0;
    // Warm-up rounds whose rates are dropped, though their failures are still counted.
    ConCliente(servidor.puerto, 50, fallos);
    Suelo(servidor.puerto, 50, fallos);
    double mejorCliente = 0, mejorSuelo = 0;
    out << n << " sequential requests to 127.0.0.1, page of " << kPagina.size() << " bytes, 3 rounds" << Qt::endl;
    for (int ronda = 1; ronda <= 3; ++ronda) {
        const double cliente = ConCliente(servidor.puerto, n, fallos);
        const double suelo = Suelo(servidor.puerto, n, fallos);
        // Keeps each side's best rate over the three rounds.
        mejorCliente = std::max(mejorCliente, cliente);
        mejorSuelo = std::max(mejorSuelo, suelo);
        out << "round " << ronda << ": TkqClientWeb " << qRound(cliente) << " req/s, plain QTcpSocket "
            << qRound(suelo) << " req/s" << Qt::endl;
    }
    out << "best: TkqClientWeb " << qRound(mejorCliente) << " req/s, floor " << qRound(mejorSuelo) << " req/s ("
        << QString::number(mejorCliente / mejorSuelo, 'f', 2) << " of the floor)" << Qt::endl;
    out << "failed replies: " << fallos << Qt::endl;

    // Ends the server thread's event loop and joins the thread before it is destroyed.
    servidor.quit();
    servidor.wait();
    // Fails on any failed reply, warm-up included.
    return fallos == 0 ? 0 : 1;
}
