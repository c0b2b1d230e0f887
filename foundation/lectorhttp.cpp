/*
 * Parses an HTTP response that arrives in pieces. Anadir appends the received bytes and moves a
 * state machine from header, to body, to done or failed; Cerrado reports that the connection has
 * ended. LeerCabecera finds the blank line that ends the header, skips 1xx answers, and uses
 * Content-Length and Transfer-Encoding to decide how the body ends: by a length, by chunks read in
 * LeerTrozos, or by the connection closing. Unused bytes wait in FPendiente, and Tomar moves body
 * bytes to FCuerpo. Once Terminado or Fallido is reached, further input is ignored, and FError
 * holds the reason for a failure.
 */
#include "lectorhttp.h"

#include <QList>
#include <algorithm>

namespace {

// Chunk-size lines and trailers are short; a server sending more is broken.
constexpr qsizetype MaxLineaTrozo = 1024;

bool Cifra(char c) { return c >= '0' && c <= '9'; }

bool Hexadecimal(char c)
{
    return Cifra(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "HTTP/1.1 200 OK": the status and the reason; false for anything else
// ("-10", "+20", "000", "2000" are no status).
bool LeerEstado(const QByteArray &linea, int *codigo, QByteArray *razon)
{
    // "HTTP/1.1 200" is exactly 12 bytes, the shortest accepted line. The version must be digit
    // '.' digit, followed by a space at index 8.
    if (linea.size() < 12 || !linea.startsWith("HTTP/") || !Cifra(linea.at(5)) || linea.at(6) != '.'
        || !Cifra(linea.at(7)) || linea.at(8) != ' ')
        return false;
    const QByteArray cifras = linea.mid(9, 3);
    // The status is three digits whose first digit is 1 to 5, so "099" and "600" fail.
    if (!std::all_of(cifras.cbegin(), cifras.cend(), Cifra) || cifras.at(0) < '1' || cifras.at(0) > '5')
        return false;
    // After the code there must be the end of the line or a space. "HTTP/1.1 2000" fails here
    // because index 12 is '0'.
    if (linea.size() > 12 && linea.at(12) != ' ')
        return false;
    *codigo = cifras.toInt();
    *razon = linea.mid(13).trimmed();
    return true;
}

// "1a2f;extension": the size of a chunk; -1 unless it is hexadecimal digits.
qint64 TamanoTrozo(const QByteArray &linea)
{
    const qsizetype extension = linea.indexOf(';');
    const QByteArray hex = (extension < 0 ? linea : linea.left(extension)).trimmed();
    // At most 15 hex digits (60 bits) fit a positive qint64. Example: "1a2f;x" keeps "1a2f" and
    // returns 6703.
    if (hex.isEmpty() || hex.size() > 15 || !std::all_of(hex.cbegin(), hex.cend(), Hexadecimal))
        return -1;
    return hex.toLongLong(nullptr, 16);
}

} // namespace

void TLectorHttp::Fallar(const QString &motivo)
{
    FEstado = Fallido;
    FError = motivo;
}

void TLectorHttp::Anadir(QByteArrayView datos)
{
    // A terminal state is final. Bytes after the end of the body are neither parsed nor kept.
    if (FEstado == Terminado || FEstado == Fallido)
        return;
    FPendiente.append(datos);
    // The header may complete in this call; if so, the bytes after it are handled as body at once
    // below.
    if (FEstado == EnCabecera)
        LeerCabecera();
    if (FEstado != EnCuerpo)
        return;
    if (FTrozos) {
        LeerTrozos();
    } else if (FLongitud >= 0) {
        // Only the missing part of the body is taken, and the excess stays in FPendiente. Example:
        // FLongitud 100 with 90 bytes read and 25 pending takes 10 and leaves 15.
        Tomar(std::min<qint64>(FLongitud - FCuerpo.size(), FPendiente.size()));
        if (FCuerpo.size() == FLongitud)
            FEstado = Terminado;
    } else {
        // With no length and no chunks, everything up to the close is body.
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

// Does not consume the line: largo, which includes the LF, tells the caller how much to remove.
bool TLectorHttp::VerLinea(QByteArray *linea, qsizetype *largo) const
{
    const qsizetype fin = FPendiente.indexOf('\n');
    if (fin < 0)
        return false;
    *linea = FPendiente.left(fin);
    if (linea->endsWith('\r'))
        linea->chop(1);
    *largo = fin + 1;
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
        // The earlier of CRLFCRLF and LFLF ends the header, and largo records the terminator's
        // length.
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
        QList<QByteArray> lineas = FPendiente.left(fin).split('\n');
        for (QByteArray &l : lineas)
            if (l.endsWith('\r'))
                l.chop(1);

        int codigo = 0;
        QByteArray razon;
        if (!LeerEstado(lineas.takeFirst(), &codigo, &razon)) {
            Fallar(QStringLiteral("la respuesta del servidor no es HTTP"));
            return;
        }
        // Informational answers do not overwrite the final status and reason.
        if (codigo >= 200) {
            FCodigo = codigo;
            FRazon = QString::fromLatin1(razon);
        }
        qint64 longitud = -1;
        QByteArray codificacion;
        for (const QByteArray &l : std::as_const(lineas)) {
            const qsizetype dos = l.indexOf(':');
            if (dos <= 0)
                continue;
            const QByteArray nombre = l.left(dos).trimmed().toLower();
            const QByteArray valor = l.mid(dos + 1).trimmed();
            if (nombre == "content-length") {
                // At most 18 digits keeps the value inside qint64. Repeated headers must agree:
                // "10" twice is accepted, while "10" then "12" fails.
                const bool numero = !valor.isEmpty() && valor.size() <= 18
                                    && std::all_of(valor.cbegin(), valor.cend(), Cifra);
                const qint64 n = numero ? valor.toLongLong() : -1;
                if (!numero || (longitud >= 0 && longitud != n)) {
                    Fallar(QStringLiteral("la longitud que anuncia el servidor no es válida (%1)")
                               .arg(QString::fromLatin1(valor)));
                    return;
                }
                longitud = n;
            } else if (nombre == "transfer-encoding") {
                // Repeated Transfer-Encoding headers are joined with commas and lowercased, so
                // "gzip" plus "chunked" becomes "gzip,chunked" and fails below.
                codificacion += (codificacion.isEmpty() ? "" : ",") + valor.toLower();
            }
        }
        bool trozos = false;
        if (!codificacion.isEmpty()) {
            // The length of a coded body is the coding's, not the header's;
            // a coding other than chunked would give no body that can be read.
            const QList<QByteArray> codigos = codificacion.split(',');
            if (codigos.size() != 1 || codigos.first().trimmed() != "chunked") {
                Fallar(QStringLiteral("el servidor envía el fichero con una codificación que no se admite (%1)")
                           .arg(QString::fromLatin1(codificacion)));
                return;
            }
            trozos = true;
            longitud = -1;
        }

        // The header bytes, including those of skipped 1xx answers, move to FCabecera. FBuscado
        // restarts so the next header is searched from its start.
        FCabecera.append(FPendiente.constData(), fin + largo);
        FPendiente.remove(0, fin + largo);
        FBuscado = 0;
        if (codigo < 200)
            continue;
        FCabeceraLeida = true;
        FTrozos = trozos;
        // 204 and 304 carry no body whatever the header says. A zero length finishes at once and
        // disables chunking.
        FLongitud = codigo == 204 || codigo == 304 ? 0 : longitud;
        if (FLongitud == 0)
            FTrozos = false;
        FEstado = FLongitud == 0 ? Terminado : EnCuerpo;
    }
}

void TLectorHttp::LeerTrozos()
{
    // Chunk states cycle through Tamano, Datos, FinDatos and back to Tamano. A size of 0 moves to
    // Cola, which reads trailers until an empty line.
    const auto invalida = [this] { Fallar(QStringLiteral("la respuesta troceada del servidor no es válida")); };
    while (FEstado == EnCuerpo) {
        if (FTrozo == Datos) {
            // Data is taken as it arrives; FQuedan counts what is still missing from the current
            // chunk.
            const qsizetype n = std::min<qint64>(FQuedan, FPendiente.size());
            Tomar(n);
            FQuedan -= n;
            if (FQuedan > 0)
                return;
            FTrozo = FinDatos;
            continue;
        }
        QByteArray linea;
        qsizetype largo = 0;
        if (!VerLinea(&linea, &largo)) {
            // Wait for more bytes unless over MaxLineaTrozo are pending without a newline.
            if (FPendiente.size() > MaxLineaTrozo)
                invalida();
            return;
        }
        // A line that does not fit stays unread, where the failure is.
        switch (FTrozo) {
        case Tamano: {
            const qint64 n = TamanoTrozo(linea);
            if (n < 0)
                return invalida();
            FQuedan = n;
            FTrozo = n == 0 ? Cola : Datos;
            break;
        }
        case FinDatos:
            // The line after a chunk's data must be empty, which checks that the chunk size was
            // right.
            if (!linea.isEmpty())
                return invalida();
            FTrozo = Tamano;
            break;
        case Cola:
            // Trailer lines, up to an empty one.
            if (linea.isEmpty())
                FEstado = Terminado;
            break;
        // Not reached, because the Datos state is handled before any line is read.
        case Datos:
            break;
        }
        // The line is consumed only after it has been accepted.
        FPendiente.remove(0, largo);
    }
}
