#include "cnet.h"

#include "lectorhttp.h"
#include "ulog.h"
#include "upath.h"

#include <QEventLoop>
#include <QPointer>
#include <QStringDecoder>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {
// The suite compares and stores these texts with only a to z raised, so
// accented letters keep the case they came with.
QString MayusculasAZ(QString texto)
{
    for (QChar &c : texto)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return texto;
}

// Pages are UTF-8 or the Western code page of older servers. A reply cut
// at the cap may end inside a UTF-8 character: that tail alone does not
// make it Windows-1252.
QString Decodificar(const QByteArray &bytes, bool recortada)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        recortada ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    QStringDecoder ansi("windows-1252");
    return ansi.isValid() ? QString(ansi.decode(bytes)) : QString::fromLatin1(bytes);
}

QString MotivoSocket(QAbstractSocket::SocketError error, const QString &texto)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("el servidor ha rechazado la conexión");
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("no se encuentra el servidor");
    case QAbstractSocket::NetworkError: return QStringLiteral("no hay conexión con la red");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("el servidor no responde");
    default: return QStringLiteral("error de red: ") + texto;
    }
}

// "host:port" names its own port; anything else is a bare host name.
void PartirHost(const QString &host, int porDefecto, QString &nombre, int &puerto)
{
    const qsizetype dosPuntos = host.lastIndexOf(u':');
    const QString cifras = dosPuntos < 0 ? QString() : host.mid(dosPuntos + 1);
    bool ok = !cifras.isEmpty() && std::all_of(cifras.cbegin(), cifras.cend(), [](QChar c) { return c.isDigit(); });
    const int p = ok ? cifras.toInt(&ok) : 0;
    if (ok && p > 0 && p < 65536) {
        nombre = host.left(dosPuntos);
        puerto = p;
    } else {
        nombre = host;
        puerto = porDefecto;
    }
}
}

TkqClientWeb::TkqClientWeb(QObject *parent)
    : QObject(parent)
    , FSocket(new QTcpSocket(this))
{
    connect(FSocket, &QIODevice::readyRead, this, &TkqClientWeb::Recoger);
    connect(FSocket, &QAbstractSocket::disconnected, this, [this] {
        Recoger();
        FFin = true;
    });
    connect(FSocket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        Recoger();
        // The server closing the connection is how most replies end.
        if (error != QAbstractSocket::RemoteHostClosedError && FOcupado && !FFin) {
            FFallo = true;
            FMotivo = MotivoSocket(error, FSocket->errorString());
            qCInfo(lcFoundation).noquote() << "web request to" << FDestino << "failed:" << FSocket->errorString();
        }
        FFin = true;
    });
}

TkqClientWeb::~TkqClientWeb()
{
    // The socket goes with us; its last signals have nobody to tell.
    FSocket->disconnect(this);
}

QString TkqClientWeb::Www() const { return FWww; }

void TkqClientWeb::SetWww(const QString &direccion)
{
    FWww = direccion.startsWith(QLatin1String("http://")) ? direccion.mid(7, 255) : direccion;
    const qsizetype barra = FWww.indexOf(u'/');
    FHost = barra < 0 ? FWww : FWww.left(barra);
    FPath = barra < 0 ? QStringLiteral("/") : FWww.mid(barra, 255);
}

QString TkqClientWeb::Respuesta() const { return FRespuesta; }

bool TkqClientWeb::Ocupado() const { return FOcupado; }

bool TkqClientWeb::PaginaEntera() const { return Fallo().isEmpty(); }

QString TkqClientWeb::Fallo() const
{
    if (!FMotivo.isEmpty())
        return FMotivo;
    if (FRespuesta.isEmpty())
        return QStringLiteral("el servidor no ha enviado ninguna respuesta");
    if (FCodigo == 0)
        return QStringLiteral("la respuesta del servidor no es una página web");
    if (FCodigo < 200 || FCodigo > 299)
        return QStringLiteral("el servidor ha respondido \"%1 %2\"").arg(FCodigo).arg(FRazon.left(80));
    return QString();
}

void TkqClientWeb::Consultar()
{
    if (FOcupado) {
        qCWarning(lcFoundation).noquote() << "web request refused: one is still pending on client"
                                          << objectName();
        return;
    }
    FOcupado = true;
    // Emptied now, so that a failed request never hands back the last page.
    FRespuesta.clear();

    QString nombre;
    int puerto = Puerto;
    PartirHost(FHost, Puerto, nombre, puerto);
    const QStringList lineas{
        (Metodo == kqPost ? QStringLiteral("POST ") : QStringLiteral("GET ")) + FPath + QStringLiteral(" HTTP/1.1"),
        QStringLiteral("Accept: */*"),
        QStringLiteral("Accept-Language: es"),
        QStringLiteral("User-Agent: Mozilla/4.0 (") + objectName() + u')',
        QStringLiteral("Accept-Charset: utf-8"),
        QStringLiteral("Host: ") + FHost,
        QStringLiteral("Cache-Control: no-cache"),
        QStringLiteral("Connection: Keep-Alive"),
        QString(),
    };
    const QByteArray peticion = (lineas.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();

    QPointer<TkqClientWeb> vivo(this);
    const bool ok = Peticion(nombre, puerto, peticion);
    if (!vivo)
        return;
    FOcupado = false;
    if (ok)
        FRespuesta = MayusculasAZ(Decodificar(Leida(), FBytes.size() >= TopeRespuesta));
    FCodigo = FLector.CabeceraLeida() ? FLector.Codigo() : 0;
    FRazon = FLector.Razon();
    if (ok && FLector.CabeceraLeida()) {
        // The connection has ended: a body short of its length or of its
        // last chunk, or whose framing broke, is no whole page; nor is one
        // cut at the cap.
        if (FBytes.size() < TopeRespuesta)
            FLector.Cerrado();
        if (FLector.Estado() == TLectorHttp::Fallido)
            FMotivo = FLector.Error();
        else if (FLector.Estado() != TLectorHttp::Terminado)
            FMotivo = QStringLiteral("la respuesta del servidor ocupa más de %1 MiB").arg(TopeRespuesta / (1024 * 1024));
    }
    FBytes.clear();
    FLector = TLectorHttp();
}

bool TkqClientWeb::Peticion(const QString &nombre, int puerto, const QByteArray &peticion)
{
    const QString destino = nombre + u':' + QString::number(puerto);
    QPointer<TkqClientWeb> vivo(this);
    const bool abierta = FSocket->state() == QAbstractSocket::ConnectedState && FDestino == destino;
    if (!abierta)
        FSocket->abort();
    FBytes.clear();
    FLector = TLectorHttp();
    FFin = false;
    FFallo = false;
    FMotivo.clear();
    if (!abierta) {
        FDestino = destino;
        FSocket->connectToHost(nombre, quint16(puerto));
        const bool resuelta = Esperar(PlazoConexion, &TkqClientWeb::ConexionResuelta);
        if (!vivo)
            return false;
        if (!resuelta || FSocket->state() != QAbstractSocket::ConnectedState) {
            if (!resuelta) {
                qCInfo(lcFoundation).noquote() << "web request to" << destino << "got no connection in time";
                FMotivo = QStringLiteral("el servidor no responde");
            }
            Cerrar();
            return false;
        }
    }
    if (FSocket->write(peticion) != peticion.size()) {
        qCInfo(lcFoundation).noquote() << "web request to" << destino << "not sent:" << FSocket->errorString();
        FMotivo = QStringLiteral("no se ha podido enviar la petición");
        Cerrar();
        return false;
    }
    const bool acabada = Esperar(PlazoRespuesta, &TkqClientWeb::Terminado);
    if (!vivo)
        return false;
    if (!acabada) {
        // A reply that has not ended cannot share the connection with the next one.
        qCInfo(lcFoundation).noquote() << "web request to" << destino << "got no whole reply in time";
        FMotivo = QStringLiteral("el servidor no ha respondido a tiempo");
        Cerrar();
        return false;
    }
    return !FFallo;
}

bool TkqClientWeb::Esperar(int plazo, bool (TkqClientWeb::*listo)() const)
{
    QPointer<TkqClientWeb> vivo(this);
    QEventLoop bucle;
    QTimer reloj;
    reloj.setSingleShot(true);
    connect(&reloj, &QTimer::timeout, &bucle, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &bucle, &QEventLoop::quit);
    connect(FSocket, &QAbstractSocket::connected, &bucle, &QEventLoop::quit);
    connect(FSocket, &QAbstractSocket::disconnected, &bucle, &QEventLoop::quit);
    connect(FSocket, &QAbstractSocket::errorOccurred, &bucle, &QEventLoop::quit);
    connect(FSocket, &QIODevice::readyRead, &bucle, &QEventLoop::quit);
    reloj.start(plazo);
    while (!(this->*listo)()) {
        if (!reloj.isActive())
            return false;
        bucle.exec();
        if (!vivo)
            return false;
    }
    return true;
}

bool TkqClientWeb::ConexionResuelta() const
{
    return FFin || FSocket->state() == QAbstractSocket::ConnectedState;
}

bool TkqClientWeb::Terminado() const { return FFin; }

void TkqClientWeb::Recoger()
{
    // After our own abort the socket is closed and holds nothing more.
    if (!FSocket->isReadable())
        return;
    const QByteArray trozo = FSocket->readAll();
    // Bytes that come when no request waits for them belong to nobody.
    if (!FOcupado || FFin || trozo.isEmpty())
        return;
    const qsizetype antes = FBytes.size();
    const QByteArray nuevo = trozo.left(TopeRespuesta - antes);
    FBytes += nuevo;
    FLector.Anadir(nuevo);
    const TLectorHttp::TEstado estado = FLector.Estado();
    if (estado == TLectorHttp::Terminado || (estado == TLectorHttp::Fallido && FLector.CabeceraLeida())) {
        // Whole by its length or its last chunk, or its framing broke:
        // nothing more that comes belongs to this reply.
        Cerrar();
    } else if (FBytes.size() >= TopeRespuesta) {
        if (trozo.size() > nuevo.size())
            qCInfo(lcFoundation).noquote() << "web reply from" << FDestino << "cut at" << TopeRespuesta << "bytes";
        Cerrar();
    } else if ((!FLector.CabeceraLeida() || FLector.HastaElCierre()) && CierreHtml(antes)) {
        // Without a length or chunks only the page's closing tag tells its end.
        Cerrar();
    }
}

bool TkqClientWeb::CierreHtml(qsizetype desde) const
{
    // The tag may come split between two pieces: look from just before this one.
    const QByteArray tag("</HTML");
    return FBytes.mid(std::max<qsizetype>(0, desde - (tag.size() - 1))).toUpper().contains(tag);
}

QByteArray TkqClientWeb::Leida() const
{
    // Not HTTP, or its head never came whole: the bytes as they are.
    if (!FLector.CabeceraLeida())
        return FBytes;
    // The head as it came and the body without its framing; past broken
    // framing, the bytes as they came.
    QByteArray leida = FLector.Cabecera() + FLector.Cuerpo();
    if (FLector.Estado() == TLectorHttp::Fallido)
        leida += FLector.Resto();
    return leida;
}

void TkqClientWeb::Cerrar()
{
    FFin = true;
    FSocket->abort();
}

QString TkqClientWeb::ExtraerEntre(const QString &texto, const QString &inicio, const QString &fin)
{
    const QString marcaInicio = MayusculasAZ(inicio);
    const qsizetype p = texto.indexOf(marcaInicio);
    if (p < 0)
        return QString();
    const qsizetype q = p + marcaInicio.size();
    const QString ventana = texto.mid(q, q + 200);
    const qsizetype r = ventana.indexOf(MayusculasAZ(fin));
    return r < 0 ? QString() : ventana.left(r);
}

QString TkqClientMetatag::LeerContenidoMeta(const QString &nombre) const
{
    const QString etiqueta = ExtraerEntre(Respuesta(), QStringLiteral("<META NAME=\"") + nombre + u'"', QStringLiteral(">"));
    return ExtraerEntre(etiqueta, QStringLiteral("CONTENT=\""), QStringLiteral("\""));
}

QString TkqClientMetatag::LeerMetatag(const QString &nombre)
{
    QPointer<TkqClientMetatag> vivo(this);
    Consultar();
    return vivo && PaginaEntera() ? LeerContenidoMeta(nombre) : QString();
}

QString TkqcmVersion::DireccionDescarga() { return SitioWeb() + QStringLiteral("/download/"); }

QString TkqcmVersion::LeerVersion()
{
    SetWww(DireccionDescarga());
    return LeerMetatag(QStringLiteral("VERSION"));
}
