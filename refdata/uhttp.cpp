#include "uhttp.h"

#include <QList>
#include <algorithm>

namespace {

// Chunk-size lines and trailers are short; a server sending more is broken.
constexpr qsizetype MaxLineaTrozo = 1024;

} // namespace

void TLectorHttp::Fallar(const QString &motivo)
{
    FEstado = Fallido;
    FError = motivo;
    FPendiente.clear();
}

void TLectorHttp::Anadir(QByteArrayView datos)
{
    if (FEstado == Terminado || FEstado == Fallido)
        return;
    FPendiente.append(datos);
    if (FEstado == EnCabecera)
        LeerCabecera();
    if (FEstado != EnCuerpo)
        return;
    if (FTrozos) {
        LeerTrozos();
    } else if (FLongitud >= 0) {
        Tomar(std::min<qint64>(FLongitud - FCuerpo.size(), FPendiente.size()));
        if (FCuerpo.size() == FLongitud)
            FEstado = Terminado;
    } else {
        Tomar(FPendiente.size());
    }
}

void TLectorHttp::Cerrado()
{
    if (FEstado == Terminado || FEstado == Fallido)
        return;
    if (FEstado == EnCabecera)
        Fallar(FPendiente.isEmpty() ? QStringLiteral("el servidor ha cerrado la conexión sin contestar")
                                    : QStringLiteral("el servidor ha cerrado la conexión a mitad de la cabecera"));
    else if (FTrozos || FLongitud >= 0)
        Fallar(QStringLiteral("el servidor ha cerrado la conexión con la descarga a medias (%1 de %2 bytes)")
                   .arg(FCuerpo.size())
                   .arg(FLongitud >= 0 ? QString::number(FLongitud) : QStringLiteral("?")));
    else
        FEstado = Terminado;
}

void TLectorHttp::Tomar(qsizetype n)
{
    FCuerpo.append(FPendiente.constData(), n);
    FPendiente.remove(0, n);
}

bool TLectorHttp::LeerLinea(QByteArray *linea)
{
    const qsizetype fin = FPendiente.indexOf('\n');
    if (fin < 0)
        return false;
    *linea = FPendiente.left(fin);
    if (linea->endsWith('\r'))
        linea->chop(1);
    FPendiente.remove(0, fin + 1);
    return true;
}

void TLectorHttp::LeerCabecera()
{
    // An informational answer (100 Continue) comes before the real one.
    while (FEstado == EnCabecera) {
        // Bytes may come one at a time: look only at what is new.
        const qsizetype desde = std::max<qsizetype>(0, FBuscado - 3);
        FBuscado = FPendiente.size();
        qsizetype fin = FPendiente.indexOf("\r\n\r\n", desde);
        qsizetype largo = 4;
        const qsizetype finLf = FPendiente.indexOf("\n\n", desde);
        if (finLf >= 0 && (fin < 0 || finLf < fin)) {
            fin = finLf;
            largo = 2;
        }
        if (fin < 0) {
            if (FPendiente.size() > MaxCabecera)
                Fallar(QStringLiteral("la cabecera de la respuesta ocupa más de %1 KiB").arg(MaxCabecera / 1024));
            else if (!FPendiente.isEmpty() && !QByteArray("HTTP/").startsWith(FPendiente.left(5)))
                Fallar(QStringLiteral("la respuesta del servidor no es HTTP"));
            return;
        }
        if (fin > MaxCabecera) {
            Fallar(QStringLiteral("la cabecera de la respuesta ocupa más de %1 KiB").arg(MaxCabecera / 1024));
            return;
        }
        const QByteArray cabecera = FPendiente.left(fin);
        FPendiente.remove(0, fin + largo);
        FBuscado = 0;
        QList<QByteArray> lineas = cabecera.split('\n');
        for (QByteArray &l : lineas)
            if (l.endsWith('\r'))
                l.chop(1);

        // "HTTP/1.1 200 OK"
        const QByteArray estado = lineas.takeFirst();
        const QList<QByteArray> partes = estado.split(' ');
        bool ok = false;
        const int codigo = partes.size() >= 2 ? partes.at(1).toInt(&ok) : 0;
        if (!estado.startsWith("HTTP/") || !ok || partes.at(1).size() != 3) {
            Fallar(QStringLiteral("la respuesta del servidor no es HTTP"));
            return;
        }
        if (codigo >= 100 && codigo < 200)
            continue;
        FCodigo = codigo;
        FRazon = QString::fromLatin1(estado.mid(estado.indexOf(' ', estado.indexOf(' ') + 1) + 1)).trimmed();
        if (partes.size() < 3)
            FRazon.clear();

        QByteArray codificacion;
        for (const QByteArray &l : std::as_const(lineas)) {
            const qsizetype dos = l.indexOf(':');
            if (dos <= 0)
                continue;
            const QByteArray nombre = l.left(dos).trimmed().toLower();
            const QByteArray valor = l.mid(dos + 1).trimmed();
            if (nombre == "content-length") {
                bool numero = !valor.isEmpty();
                for (const char c : valor)
                    numero = numero && c >= '0' && c <= '9';
                const qint64 n = numero ? valor.toLongLong(&numero) : -1;
                if (!numero || (FLongitud >= 0 && FLongitud != n)) {
                    Fallar(QStringLiteral("la longitud que anuncia el servidor no es válida (%1)")
                               .arg(QString::fromLatin1(valor)));
                    return;
                }
                FLongitud = n;
            } else if (nombre == "transfer-encoding") {
                codificacion += (codificacion.isEmpty() ? "" : ",") + valor.toLower();
            }
        }
        if (!codificacion.isEmpty()) {
            // The length of a coded body is the coding's, not the header's.
            const QList<QByteArray> codigos = codificacion.split(',');
            if (codigos.size() != 1 || codigos.first().trimmed() != "chunked") {
                Fallar(QStringLiteral("el servidor envía el fichero con una codificación que no se admite (%1)")
                           .arg(QString::fromLatin1(codificacion)));
                return;
            }
            FTrozos = true;
            FLongitud = -1;
        }
        FEstado = FLongitud == 0 ? Terminado : EnCuerpo;
    }
}

void TLectorHttp::LeerTrozos()
{
    while (FEstado == EnCuerpo) {
        if (FTrozo == Datos) {
            const qsizetype n = std::min<qint64>(FQuedan, FPendiente.size());
            Tomar(n);
            FQuedan -= n;
            if (FQuedan > 0)
                return;
            FTrozo = FinDatos;
            continue;
        }
        QByteArray linea;
        if (!LeerLinea(&linea)) {
            if (FPendiente.size() > MaxLineaTrozo)
                Fallar(QStringLiteral("la respuesta troceada del servidor no es válida"));
            return;
        }
        switch (FTrozo) {
        case Tamano: {
            // "1a2f;extension"
            const qsizetype extension = linea.indexOf(';');
            const QByteArray hex = (extension < 0 ? linea : linea.left(extension)).trimmed();
            bool ok = !hex.isEmpty() && hex.size() <= 15;
            const qint64 n = ok ? hex.toLongLong(&ok, 16) : -1;
            if (!ok || n < 0) {
                Fallar(QStringLiteral("la respuesta troceada del servidor no es válida"));
                return;
            }
            FQuedan = n;
            FTrozo = n == 0 ? Cola : Datos;
            break;
        }
        case FinDatos:
            if (!linea.isEmpty()) {
                Fallar(QStringLiteral("la respuesta troceada del servidor no es válida"));
                return;
            }
            FTrozo = Tamano;
            break;
        case Cola:
            // Trailer lines, up to an empty one.
            if (linea.isEmpty())
                FEstado = Terminado;
            break;
        case Datos:
            break;
        }
    }
}

QByteArray PeticionHttp(const QUrl &direccion)
{
    QByteArray ruta = direccion.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (ruta.isEmpty())
        ruta = "/";
    QByteArray host = direccion.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (direccion.port() > 0 && direccion.port() != 80)
        host += ':' + QByteArray::number(direccion.port());
    return "GET " + ruta + " HTTP/1.1\r\n"
           "Host: " + host + "\r\n"
           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
           "Accept: text/html, */*\r\n"
           "Connection: close\r\n"
           "\r\n";
}
