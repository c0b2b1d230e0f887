#include "frdescarga.h"

#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "kqdialogs.h"
#include "kqfichero.h"
#include "ubarra.h"
#include "umsg.h"
#include "upath.h"
#include "uterrolan.h"

namespace {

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
    if (posicion > 0 && maximo >= posicion) {
        const qint64 ms = qint64(double(transcurrido) / double(posicion) * double(maximo - posicion));
        const qint64 s = ms / 1000;
        restante = QStringLiteral("%1:%2:%3")
                       .arg(DosDigitos(int(s / 3600 % 24)), DosDigitos(int(s / 60 % 60)), DosDigitos(int(s % 60)));
    }
    const double segundos = double(std::max<qint64>(transcurrido, 1)) / 1000;
    return QStringLiteral("Componente: %1 \rDescargando: %2 de %3 \rTiempo restante: %4\rVelocidad: %5")
        .arg(nombre, FormatoTamano(double(posicion)),
             maximo < 0 ? QStringLiteral("??") : FormatoTamano(double(maximo)), restante,
             FormatoTamano(double(posicion) / segundos) + QStringLiteral("/seg"));
}

TfrDescarga::TfrDescarga(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lbinfo(new QLabel(this)), Image1(new QLabel(this)), box(new QFrame(this)), barra(new QProgressBar(this)),
      http(new QNetworkAccessManager(this))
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

    http->setObjectName(QStringLiteral("http"));
}

void TfrDescarga::MostrarEstado(const QString &texto)
{
    lbinfo->setText(DialogService::displayText(texto));
}

bool TfrDescarga::Descargar(const QString &direccion, const QString &local, qint64 maximo)
{
    if (FOcupado)
        throw EInOutError(QStringLiteral("Ya hay una descarga en curso: no se puede descargar %1").arg(direccion));
    QPointer<TfrDescarga> vivo(this);
    FOcupado = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restaurar = qScopeGuard([vivo] {
        QGuiApplication::restoreOverrideCursor();
        if (vivo)
            vivo->FOcupado = false;
    });

    const QString fichero = local.isEmpty() ? direccion.mid(direccion.lastIndexOf(u'/') + 1) : local;
    FNombre = NombreCorto(direccion);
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
    if (!GrabarFichero(fichero, datos, &error))
        throw EInOutError(error);
    return true;
}

bool TfrDescarga::Transferir(const QString &direccion, qint64 maximo, QByteArray *datos, QString *motivo)
{
    const TPlazosDescarga plazos = PlazosDescarga();
    QNetworkRequest peticion{QUrl(direccion)};
    peticion.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    peticion.setRawHeader("Accept", "text/html, */*");
    peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QPointer<TfrDescarga> vivo(this);
    QPointer<QNetworkReply> respuesta = http->get(peticion);
    // Whatever ends the wait, the answer goes with it.
    const auto soltar = qScopeGuard([&respuesta] {
        if (respuesta) {
            respuesta->abort();
            respuesta->deleteLater();
        }
    });

    QEventLoop bucle;
    QString corte;
    const auto cortar = [&](const QString &porque) {
        if (corte.isEmpty())
            corte = porque;
        bucle.quit();
    };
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
    QObject::connect(respuesta, &QNetworkReply::metaDataChanged, &bucle, [&] {
        primero.stop();
        quieto.start(plazos.SinAvance);
        const int estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (estado != 200)
            cortar(QStringLiteral("el servidor responde %1 %2")
                       .arg(estado)
                       .arg(respuesta->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        const QVariant largo = respuesta->header(QNetworkRequest::ContentLengthHeader);
        if (largo.isValid() && largo.toLongLong() > maximo)
            cortar(demasiado);
        if (vivo)
            Comienzo(largo.isValid() ? largo.toLongLong() : -1);
    });
    QObject::connect(respuesta, &QIODevice::readyRead, &bucle, [&] {
        primero.stop();
        quieto.start(plazos.SinAvance);
        // One byte past the cap is enough to know.
        datos->append(respuesta->read(maximo + 1 - datos->size()));
        if (datos->size() > maximo)
            cortar(demasiado);
    });
    QObject::connect(respuesta, &QNetworkReply::downloadProgress, this, &TfrDescarga::Progreso);
    QObject::connect(respuesta, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
    QObject::connect(this, &QObject::destroyed, &bucle, &QEventLoop::quit);
    primero.start(plazos.PrimerByte);
    total.start(plazos.Total);
    if (!respuesta->isFinished())
        bucle.exec();

    if (!vivo || !respuesta) {
        *motivo = QStringLiteral("la ventana de descarga se ha cerrado");
        return false;
    }
    if (!corte.isEmpty()) {
        *motivo = corte;
        return false;
    }
    if (respuesta->error() != QNetworkReply::NoError) {
        *motivo = respuesta->errorString();
        return false;
    }
    const int estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (estado != 200) {
        *motivo = QStringLiteral("el servidor responde %1").arg(estado);
        return false;
    }
    datos->append(respuesta->read(maximo + 1 - datos->size()));
    if (datos->size() > maximo) {
        *motivo = demasiado;
        return false;
    }
    return true;
}

void TfrDescarga::Comienzo(qint64 total)
{
    FInicio = QDateTime::currentDateTimeUtc();
    barra->setRange(0, int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max())));
    barra->setValue(0);
}

void TfrDescarga::Progreso(qint64 recibidos, qint64 total)
{
    const qint64 transcurrido = FInicio.isValid() ? FInicio.msecsTo(QDateTime::currentDateTimeUtc()) : 0;
    if (transcurrido <= 0)
        return;
    if (total > 0)
        barra->setValue(int(std::clamp<qint64>(recibidos, 0, barra->maximum())));
    MostrarEstado(TextoProgreso(FNombre, recibidos, total, transcurrido));
}
