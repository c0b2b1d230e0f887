#pragma once
// A small HTTP server on 127.0.0.1 for the web client's tests. It runs in
// the test's own thread: the client's local event loop serves it while the
// client waits. Each request (up to its empty line) is recorded, then
// answered as `modo` says with the next of `respuestas` (the last one
// again once they run out), in one write or, with `envio`, a few bytes at
// a time, `pausa` ms apart.
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace testutil {

// `cuerpo` in the chunked transfer coding, in chunks of `tamano` bytes
// (hexadecimal sizes in capitals), with its last chunk and no trailer.
inline QByteArray EnTrozos(const QByteArray &cuerpo, int tamano)
{
    QByteArray salida;
    for (qsizetype i = 0; i < cuerpo.size(); i += tamano) {
        const QByteArray trozo = cuerpo.mid(i, tamano);
        salida += QByteArray::number(trozo.size(), 16).toUpper() + "\r\n" + trozo + "\r\n";
    }
    return salida + "0\r\n\r\n";
}

class ServidorWeb : public QObject {
public:
    enum Modo {
        Responder,            // the reply, then the connection is closed
        ResponderSinCerrar,   // the reply, and the connection stays open
        Callar,               // no reply, the connection stays open
    };

    explicit ServidorWeb(const QByteArray &respuesta = QByteArray())
    {
        if (!respuesta.isNull())
            respuestas << respuesta;
        servidor.listen(QHostAddress::LocalHost, 0);
        connect(&servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                ++conexiones;
                s->setParent(this);
                auto recibido = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, this, [this, s, recibido] { atender(s, *recibido); });
            }
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(servidor.serverPort()); }
    QString direccion(const QString &ruta = QStringLiteral("/")) const { return QStringLiteral("http://") + host() + ruta; }

    // Target of the request line of request `i` ("/translate_t?..."), as sent.
    QByteArray destino(int i) const
    {
        const QByteArray linea = peticiones.value(i).left(peticiones.value(i).indexOf("\r\n"));
        return linea.split(' ').value(1);
    }
    // The query of request `i` as key and value pairs, in order, decoded as
    // a form is ("+" is a blank, then percent escapes).
    QList<QPair<QString, QString>> parametros(int i) const
    {
        QList<QPair<QString, QString>> lista;
        const QByteArray d = destino(i);
        for (QByteArray par : d.mid(d.indexOf('?') + 1).split('&')) {
            par.replace('+', ' ');
            const qsizetype igual = par.indexOf('=');
            lista.append({QUrl::fromPercentEncoding(par.left(igual)), QUrl::fromPercentEncoding(par.mid(igual + 1))});
        }
        return lista;
    }

    QList<QByteArray> respuestas;
    Modo modo = Responder;
    QList<QByteArray> peticiones;
    int conexiones = 0;
    std::function<void()> alRecibir;     // runs after recording, before the answer
    int envio = 0;                       // > 0: the answer goes out this many bytes per write, `pausa` ms apart
    int pausa = 2;

private:
    void atender(QTcpSocket *s, QByteArray &recibido)
    {
        recibido += s->readAll();
        if (!recibido.contains("\r\n\r\n"))
            return;
        // Whatever came with the request in the same read counts as its body.
        peticiones << std::exchange(recibido, QByteArray());
        QPointer<QTcpSocket> vivo(s);
        if (alRecibir)
            alRecibir();
        if (!vivo || modo == Callar)
            return;
        enviar(vivo, respuestas.value(std::min(peticiones.size(), respuestas.size()) - 1), modo == Responder);
    }

    void enviar(QPointer<QTcpSocket> s, const QByteArray &resto, bool cerrar)
    {
        if (!s)
            return;
        const qsizetype n = envio > 0 ? envio : resto.size();
        s->write(resto.left(n));
        s->flush();
        if (resto.size() > n) {
            QTimer::singleShot(pausa, this, [this, s, rest = resto.mid(n), cerrar] { enviar(s, rest, cerrar); });
            return;
        }
        if (cerrar)
            s->disconnectFromHost();
    }

    QTcpServer servidor;
};

} // namespace testutil
