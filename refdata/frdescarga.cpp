/*
 * Fetches one file over plain HTTP under a borderless progress window and writes it to disk.
 * Descargar refuses reentry, sets a wait cursor and calls Transferir, which runs a local event
 * loop over its own socket. readyRead feeds TLectorHttp. The reader's completed header starts the
 * bar through Comienzo, and its growing body drives Progreso. Three single-shot timers, the
 * disconnect, socket errors or the window's deletion end the loop. The deadlines live in one
 * shared TPlazosDescarga, and the free functions format the status text.
 */
#include "frdescarga.h"

#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStyle>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <limits>

#include "kqdialogs.h"
#include "kqfichero.h"
#include "ubarra.h"
#include "uhttp.h"
#include "umsg.h"
#include "upath.h"
#include "uterrolan.h"

namespace {

// A single function-local object holds the deadlines for the whole program. PlazosDescarga hands
// out copies, so a transfer keeps the values it read at its start.
TPlazosDescarga &Plazos()
{
    static TPlazosDescarga plazos;
    return plazos;
}

QString Megas(qint64 bytes)
{
    return FormatoNumero(double(bytes) / (1024 * 1024), 0);
}

} // namespace

TPlazosDescarga PlazosDescarga() { return Plazos(); }

void EstablecerPlazosDescarga(const TPlazosDescarga &plazos) { Plazos() = plazos; }

// The comparisons are strict, so exactly 1024 bytes still reads as bytes and exactly 1048576 as
// ks.
QString FormatoTamano(double bytes)
{
    if (bytes > 1048576)
        return FormatoNumero(bytes / 1048576) + QStringLiteral(" mgs");
    if (bytes > 1024)
        return FormatoNumero(bytes / 1024) + QStringLiteral(" ks");
    return FormatoNumero(bytes) + QStringLiteral(" bytes");
}

QString NombreCorto(const QString &direccion)
{
    // A 20-character address becomes "..." plus its last 16 characters, 19 in all; 15 or fewer
    // characters stay whole.
    return direccion.size() > 15 ? QStringLiteral("...") + direccion.right(16) : direccion;
}

QString ServidorDireccion(const QString &direccion)
{
    // The host runs from the 8th character, after "http://", to the next "/".
    const QString resto = direccion.left(direccion.size() - 1).mid(7);
    const qsizetype barra = resto.indexOf(u'/');
    return QStringLiteral("http://") + (barra < 0 ? resto : resto.left(barra));
}

QString TextoProgreso(const QString &nombre, qint64 posicion, qint64 maximo, qint64 transcurrido)
{
    QString restante = QStringLiteral("??:??:??");
    // Elapsed time is scaled by the bytes still to come. For 1 MiB of 4 MiB after 2000 ms, 2000 /
    // 1 × 3 gives 6000 ms, shown as 00:00:06. An unknown total (-1) or nothing received keeps the
    // question marks, and hours wrap at 24.
    if (posicion > 0 && maximo >= posicion) {
        const qint64 ms = qint64(double(transcurrido) / double(posicion) * double(maximo - posicion));
        const qint64 s = ms / 1000;
        restante = QStringLiteral("%1:%2:%3")
                       .arg(DosDigitos(int(s / 3600 % 24)), DosDigitos(int(s / 60 % 60)), DosDigitos(int(s % 60)));
    }
    // At least 1 ms, so the speed never divides by zero.
    const double segundos = double(std::max<qint64>(transcurrido, 1)) / 1000;
    return QStringLiteral("Componente: %1 \rDescargando: %2 de %3 \rTiempo restante: %4\rVelocidad: %5")
        .arg(nombre, FormatoTamano(double(posicion)),
             maximo < 0 ? QStringLiteral("??") : FormatoTamano(double(maximo)), restante,
             FormatoTamano(double(posicion) / segundos) + QStringLiteral("/seg"));
}

TfrDescarga::TfrDescarga(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lbinfo(new QLabel(this)), Image1(new QLabel(this)), box(new QFrame(this)), barra(new QProgressBar(this))
{
    // Terrolan's windows keep their Spanish texts: no FormCreate, so no
    // language file is loaded.
    setObjectName(QStringLiteral("frDescarga"));
    setWindowTitle(QStringLiteral("Descargando..."));
    setFixedSize(348, 112);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 48, 48);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(48, 48));

    lbinfo->setObjectName(QStringLiteral("lbinfo"));
    lbinfo->setGeometry(68, 8, 272, 76);
    lbinfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = lbinfo->palette();
    p.setColor(QPalette::WindowText, QColor(0, 128, 128));
    lbinfo->setPalette(p);
    MostrarEstado(QStringLiteral("comprobando conexión..."));

    barra->setObjectName(QStringLiteral("barra"));
    barra->setGeometry(68, 92, 273, 8);
    barra->setTextVisible(false);

    // The frame of the borderless window.
    box->setObjectName(QStringLiteral("box"));
    box->setFrameShape(QFrame::Box);
    box->setGeometry(0, 0, width(), height());
}

void TfrDescarga::MostrarEstado(const QString &texto)
{
    lbinfo->setText(DialogService::displayText(texto));
}

bool TfrDescarga::Descargar(const QString &direccion, const QString &local, qint64 maximo, const QString &carpeta)
{
    // Descargar waits in an event loop, so it could be called again meanwhile; that second call
    // raises instead of sharing FOcupado and the display.
    if (FOcupado)
        throw EInOutError(QStringLiteral("Ya hay una descarga en curso: no se puede descargar %1").arg(direccion));
    QPointer<TfrDescarga> vivo(this);
    FOcupado = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard runs on every exit, exceptions included: it restores the cursor and clears
    // FOcupado only while the window still exists.
    const auto restaurar = qScopeGuard([vivo] {
        QGuiApplication::restoreOverrideCursor();
        if (vivo)
            vivo->FOcupado = false;
    });

    const QString fichero = local.isEmpty() ? direccion.mid(direccion.lastIndexOf(u'/') + 1) : local;
    FNombre = NombreCorto(direccion);
    // Cleared so that Progreso shows nothing until Comienzo stamps the start of this answer.
    FInicio = QDateTime();
    MostrarEstado(QStringLiteral("Conectando con servidor \r") + ServidorDireccion(direccion));

    QByteArray datos;
    QString motivo;
    if (!Transferir(direccion, maximo, &datos, &motivo)) {
        qCWarning(lcTerrolan).noquote() << "download of" << direccion << "failed:" << motivo;
        // An always-on-top window would cover the message.
        if (vivo)
            hide();
        ShowMessage(QStringLiteral("Error en la conexion \r%1\r%2").arg(direccion, motivo));
        return false;
    }
    QString error;
    // Only a complete body reaches this write. A write failure propagates as EInOutError rather
    // than giving false, and the guard still restores the cursor.
    if (!GrabarFichero(fichero, datos, &error, {}, carpeta))
        throw EInOutError(error);
    return true;
}

bool TfrDescarga::Transferir(const QString &direccion, qint64 maximo, QByteArray *datos, QString *motivo)
{
    const TPlazosDescarga plazos = PlazosDescarga();
    const QUrl url(direccion);
    // Anything but http with a host, https included, is refused before a socket is made.
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        *motivo = QStringLiteral("la dirección no es de la forma http://servidor/...");
        return false;
    }

    // A socket of our own, not a client that hands over the answer only
    // once its head is whole: the first deadline ends with the first byte.
    QPointer<TfrDescarga> vivo(this);
    QTcpSocket socket;
    TLectorHttp lector;
    QEventLoop bucle;
    QString corte;
    // Only the first reason is kept, so a timeout firing after an HTTP error does not overwrite
    // it.
    const auto cortar = [&](const QString &porque) {
        if (corte.isEmpty())
            corte = porque;
        bucle.quit();
    };
    // primero runs until the first byte, quieto restarts on every block, and total runs for the
    // whole wait.
    QTimer primero, quieto, total;
    for (QTimer *t : {&primero, &quieto, &total})
        t->setSingleShot(true);
    QObject::connect(&primero, &QTimer::timeout, &bucle, [&] {
        cortar(QStringLiteral("el servidor no ha contestado en %1 s").arg(plazos.PrimerByte / 1000.0));
    });
    QObject::connect(&quieto, &QTimer::timeout, &bucle, [&] {
        cortar(QStringLiteral("la descarga lleva %1 s sin avanzar").arg(plazos.SinAvance / 1000.0));
    });
    QObject::connect(&total, &QTimer::timeout, &bucle, [&] {
        cortar(QStringLiteral("la descarga no ha terminado en %1 s").arg(plazos.Total / 1000.0));
    });
    const QString demasiado = QStringLiteral("el fichero ocupa más de %1 MiB").arg(Megas(maximo));

    // Reads in 64 KiB blocks until the socket is drained or the reader has finished or failed. The
    // status and length are checked once, on the block that completes the header.
    const auto leer = [&] {
        bool empezado = lector.CabeceraLeida();
        while (socket.bytesAvailable() > 0 && lector.Estado() != TLectorHttp::Terminado
               && lector.Estado() != TLectorHttp::Fallido) {
            const QByteArray trozo = socket.read(64 * 1024);
            if (trozo.isEmpty())
                break;
            primero.stop();
            quieto.start(plazos.SinAvance);
            lector.Anadir(trozo);
            if (!empezado && lector.CabeceraLeida()) {
                empezado = true;
                if (lector.Codigo() != 200) {
                    cortar(QStringLiteral("el servidor responde %1 %2").arg(lector.Codigo()).arg(lector.Razon()).trimmed());
                    return;
                }
                // An unknown length (-1) passes here; the body test below then enforces the cap as
                // bytes arrive, and it also catches more bytes than were announced.
                if (lector.Longitud() > maximo) {
                    cortar(demasiado);
                    return;
                }
                // Comienzo and Progreso touch the widgets, so they are skipped once the window is
                // deleted.
                if (vivo)
                    Comienzo(lector.Longitud());
            }
            if (lector.Cuerpo().size() > maximo) {
                cortar(demasiado);
                return;
            }
        }
        if (lector.CabeceraLeida() && vivo)
            Progreso(lector.Cuerpo().size(), lector.Longitud());
        // A finished or failed reader ends the wait without waiting for the server to close.
        if (lector.Estado() == TLectorHttp::Terminado || lector.Estado() == TLectorHttp::Fallido)
            bucle.quit();
    };
    QObject::connect(&socket, &QTcpSocket::connected, &bucle, [&] { socket.write(PeticionHttp(url)); });
    QObject::connect(&socket, &QIODevice::readyRead, &bucle, leer);
    // On close, bytes still buffered are read first, then Cerrado marks the end of the stream for
    // the reader, whose state the checks after the loop inspect.
    QObject::connect(&socket, &QAbstractSocket::disconnected, &bucle, [&] {
        leer();
        lector.Cerrado();
        bucle.quit();
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &bucle, [&](QAbstractSocket::SocketError error) {
        // A close by the server is the end of the answer, seen by `disconnected`.
        if (error != QAbstractSocket::RemoteHostClosedError)
            cortar(socket.errorString());
    });
    // Deleting the window during the wait quits the loop, and the code after it finds vivo null.
    QObject::connect(this, &QObject::destroyed, &bucle, &QEventLoop::quit);
    primero.start(plazos.PrimerByte);
    total.start(plazos.Total);
    socket.connectToHost(url.host(), quint16(url.port(80)));
    bucle.exec();
    socket.abort();

    // The checks run in priority order: a deleted window, then the first cut reason, then a reader
    // failure, and last an answer that stopped before its end.
    if (!vivo) {
        *motivo = QStringLiteral("la ventana de descarga se ha cerrado");
        return false;
    }
    if (!corte.isEmpty()) {
        *motivo = corte;
        return false;
    }
    if (lector.Estado() == TLectorHttp::Fallido) {
        *motivo = lector.Error();
        return false;
    }
    if (lector.Estado() != TLectorHttp::Terminado) {
        *motivo = QStringLiteral("la descarga no ha terminado");
        return false;
    }
    *datos = lector.Cuerpo();
    return true;
}

void TfrDescarga::Comienzo(qint64 total)
{
    FInicio = QDateTime::currentDateTimeUtc();
    // The range is clamped into int. An unknown total (-1) becomes 0, and a 0-to-0 range shows
    // QProgressBar's busy indicator.
    barra->setRange(0, int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max())));
    barra->setValue(0);
}

void TfrDescarga::Progreso(qint64 recibidos, qint64 total)
{
    const qint64 transcurrido = FInicio.isValid() ? FInicio.msecsTo(QDateTime::currentDateTimeUtc()) : 0;
    if (transcurrido <= 0)
        return;
    // With an unknown total, the bar keeps its busy range and only the text changes.
    if (total > 0)
        barra->setValue(int(std::clamp<qint64>(recibidos, 0, barra->maximum())));
    MostrarEstado(TextoProgreso(FNombre, recibidos, total, transcurrido));
}
