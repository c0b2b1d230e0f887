/*
 * Compresses and inflates the single zlib streams that hold ".int" texts. ComprimirDatos
 * compresses a whole buffer in one call, while TCompresor feeds pieces to a worker thread that
 * deflates them into one stream as they arrive. DescomprimirDatos inflates in 256 KiB steps under
 * a byte limit and refuses a bad header, a short stream or bytes after the end. The file functions
 * read under MaxPaquete or MaxDescomprimido, write the other form with GrabarFichero, and delete
 * the source only after that write succeeds.
 */
#include "uzip.h"

#include <QFile>
#include <QFileInfo>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "kqfichero.h"
#include "upath.h"

namespace {

constexpr int Trozo = 256 * 1024;

QString Megas(qint64 bytes)
{
    // Integer division: 33554431 bytes reads "31".
    return QString::number(bytes / (1024 * 1024));
}

// Ends the inflate stream however the reading ends.
struct TInflado {
    z_stream z{};
    bool iniciado = false;
    // Ends the stream on every exit from DescomprimirDatos, including each throw; iniciado stays
    // false until inflateInit has succeeded.
    ~TInflado()
    {
        if (iniciado)
            inflateEnd(&z);
    }
};

// The two bytes a zlib stream starts with: deflate, a window zlib can
// use, the check that makes them a multiple of 31.
bool CabeceraZlib(const QByteArray &datos)
{
    if (datos.size() < 2)
        return false;
    const uint cmf = uchar(datos.at(0));
    const uint flg = uchar(datos.at(1));
    // Example: 0x78 0x9C has low nibble 8 and high nibble 7, and 120*256 + 156 = 30876 = 31 × 996,
    // so it passes.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

// zlib's reason for a stream it refused, in the user's words.
QString MotivoInflado(int resultado, const char *mensaje)
{
    if (resultado == Z_MEM_ERROR)
        return QStringLiteral("no hay memoria para descomprimirlo");
    // zlib's message text is the only thing that tells a bad checksum apart from other data
    // errors.
    if (resultado == Z_DATA_ERROR && mensaje && qstrcmp(mensaje, "incorrect data check") == 0)
        return QStringLiteral("la suma de comprobación no coincide con su contenido");
    return QStringLiteral("sus datos comprimidos no son válidos");
}

} // namespace

QByteArray ComprimirDatos(const QByteArray &datos)
{
    // compressBound is the largest result possible, and the buffer is then truncated to the size
    // compress2 reports.
    uLongf tamano = compressBound(uLong(datos.size()));
    QByteArray salida(qsizetype(tamano), Qt::Uninitialized);
    const int r = compress2(reinterpret_cast<Bytef *>(salida.data()), &tamano,
                            reinterpret_cast<const Bytef *>(datos.constData()), uLong(datos.size()), 9);
    if (r != Z_OK)
        throw EInOutError(QStringLiteral("No se puede comprimir el fichero (zlib %1)").arg(r));
    salida.truncate(qsizetype(tamano));
    return salida;
}

struct TCompresor::Estado {
    std::mutex cerrojo;
    std::condition_variable aviso;
    std::deque<QByteArray> cola;
    // Set by Terminar. The worker then drains the queue and finishes the stream on the last piece.
    bool fin = false;        // no more pieces will come
    bool cancelado = false;
    int error = Z_OK;
    QByteArray salida;
    z_stream z{};
    std::thread hilo;

    // The only user of `z` and `salida` until the join in Terminar or the destructor, which is
    // what makes reading them afterwards sound.
    void Trabajar()
    {
        QByteArray trozo(Trozo, Qt::Uninitialized);
        for (;;) {
            QByteArray entrada;
            bool ultimo = false;
            {
                std::unique_lock<std::mutex> l(cerrojo);
                // Sleeps until there is a piece, an end or a cancel. Cancel wins, even over pieces
                // still queued.
                aviso.wait(l, [this] { return cancelado || fin || !cola.empty(); });
                if (cancelado)
                    return;
                if (!cola.empty()) {
                    entrada = std::move(cola.front());
                    cola.pop_front();
                }
                // When fin is set and the queue is already empty, entrada stays empty and Z_FINISH
                // still runs to close the stream.
                ultimo = fin && cola.empty();
            }
            z.next_in = reinterpret_cast<Bytef *>(entrada.data());
            z.avail_in = uInt(entrada.size());
            // The same stream as one call with everything: pieces go in
            // without flushing, and only the last one finishes it.
            const int modo = ultimo ? Z_FINISH : Z_NO_FLUSH;
            int r = Z_OK;
            do {
                z.next_out = reinterpret_cast<Bytef *>(trozo.data());
                z.avail_out = uInt(trozo.size());
                r = deflate(&z, modo);
                if (r == Z_STREAM_ERROR) {
                    const std::lock_guard<std::mutex> l(cerrojo);
                    error = r;
                    return;
                }
                salida.append(trozo.constData(), trozo.size() - qsizetype(z.avail_out));
            } while (z.avail_out == 0 || (ultimo && r != Z_STREAM_END));
            if (ultimo)
                return;
        }
    }
};

TCompresor::TCompresor() : d(std::make_unique<Estado>())
{
    // Initialised before the thread starts, so a failure throws with no thread to stop.
    if (deflateInit(&d->z, 9) != Z_OK)
        throw EInOutError(QStringLiteral("No se puede comprimir el fichero: sin memoria"));
    d->hilo = std::thread([e = d.get()] { e->Trabajar(); });
}

TCompresor::~TCompresor()
{
    {
        const std::lock_guard<std::mutex> l(d->cerrojo);
        // Set under the lock so the worker's wait predicate sees it.
        d->cancelado = true;
    }
    d->aviso.notify_one();
    // Terminar may already have joined the thread, so join runs only when the thread is still
    // joinable.
    if (d->hilo.joinable())
        d->hilo.join();
    deflateEnd(&d->z);
}

void TCompresor::Anadir(QByteArray trozo)
{
    {
        const std::lock_guard<std::mutex> l(d->cerrojo);
        d->cola.push_back(std::move(trozo));
    }
    d->aviso.notify_one();
}

QByteArray TCompresor::Terminar()
{
    {
        const std::lock_guard<std::mutex> l(d->cerrojo);
        d->fin = true;
    }
    d->aviso.notify_one();
    // After the join, `error` and `salida` are read without the lock.
    d->hilo.join();
    if (d->error != Z_OK)
        throw EInOutError(QStringLiteral("No se puede comprimir el fichero (zlib %1)").arg(d->error));
    return std::move(d->salida);
}

QByteArray DescomprimirDatos(const QByteArray &paquete, const QString &nombre, qint64 maximo)
{
    if (paquete.isEmpty())
        return QByteArray();
    // The input size is checked before any inflating.
    if (paquete.size() > MaxPaquete)
        throw EInOutError(QStringLiteral("El paquete %1 ocupa más de %2 MiB").arg(nombre, Megas(MaxPaquete)));

    // Any other file picked by mistake: said plainly, not as zlib says it.
    if (!CabeceraZlib(paquete))
        throw EInOutError(QStringLiteral("El paquete %1 está dañado: no es un fichero comprimido con zlib").arg(nombre));

    TInflado inf;
    if (inflateInit(&inf.z) != Z_OK)
        throw EInOutError(QStringLiteral("No se puede descomprimir el paquete %1: sin memoria").arg(nombre));
    inf.iniciado = true;
    inf.z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(paquete.constData()));
    inf.z.avail_in = uInt(paquete.size());

    QByteArray salida;
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        // Grows by pieces, so the limit is met before the memory is taken.
        const qsizetype antes = salida.size();
        // Example: with a 64 MiB limit, 256 steps of 256 KiB reach it, and the next pass throws
        // before growing the buffer further.
        if (antes >= maximo)
            throw EInOutError(QStringLiteral("El paquete %1 descomprimido ocupa más de %2 MiB: no se lee")
                                  .arg(nombre, Megas(maximo)));
        const qsizetype trozo = qsizetype(std::min<qint64>(Trozo, maximo - antes));
        salida.resize(antes + trozo);
        inf.z.next_out = reinterpret_cast<Bytef *>(salida.data() + antes);
        inf.z.avail_out = uInt(trozo);
        r = inflate(&inf.z, Z_NO_FLUSH);
        // Shrinks the buffer back to the bytes actually produced.
        salida.resize(antes + trozo - qsizetype(inf.z.avail_out));
        if (r == Z_STREAM_END)
            break;
        // All input taken and room left, yet no end: the stream was cut short.
        if ((r == Z_OK || r == Z_BUF_ERROR) && inf.z.avail_in == 0 && (r == Z_BUF_ERROR || inf.z.avail_out > 0))
            throw EInOutError(QStringLiteral("El paquete %1 está incompleto").arg(nombre));
        if (r != Z_OK)
            throw EInOutError(QStringLiteral("El paquete %1 está dañado: %2").arg(nombre, MotivoInflado(r, inf.z.msg)));
    }
    // After Z_STREAM_END, any unread input is trailing data.
    if (inf.z.avail_in != 0)
        throw EInOutError(QStringLiteral("El paquete %1 tiene datos detrás de su final").arg(nombre));
    return salida;
}

QByteArray LeerFicheroLimitado(const QString &fichero, qint64 maximo)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer el fichero %1: %2").arg(fichero, f.errorString()));
    // The size is checked before reading.
    if (f.size() > maximo)
        throw EInOutError(QStringLiteral("El fichero %1 ocupa más de %2 MiB").arg(fichero, Megas(maximo)));
    // One byte more than allowed shows a file that grew while being read.
    QByteArray datos = f.read(maximo + 1);
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("No se puede leer el fichero %1: %2").arg(fichero, f.errorString()));
    if (datos.size() > maximo)
        throw EInOutError(QStringLiteral("El fichero %1 ocupa más de %2 MiB").arg(fichero, Megas(maximo)));
    return datos;
}

QByteArray LeerPaquete(const QString &fichero)
{
    return DescomprimirDatos(LeerFicheroLimitado(fichero, MaxPaquete), fichero);
}

bool EsPaquete(const QString &fichero)
{
    const QString nombre = QFileInfo(fichero).fileName();
    const qsizetype i = nombre.indexOf(QLatin1String(".zlib"));
    return i >= 0 && QStringView(nombre).mid(i) == QLatin1String(".zlib");
}

QString ComprimirFichero(const QString &fichero)
{
    // Reading at most MaxDescomprimido keeps the text within the default limit DescomprimirDatos
    // applies when the package is inflated again.
    const QByteArray datos = LeerFicheroLimitado(fichero, MaxDescomprimido);
    const QString paquete = fichero + QStringLiteral(".zlib");
    QString error;
    // The text file is deleted only after the package has been written.
    if (!GrabarFichero(paquete, ComprimirDatos(datos), &error))
        throw EInOutError(error);
    if (!QFile::remove(fichero))
        throw EInOutError(QStringLiteral("No se puede borrar el fichero %1").arg(fichero));
    return paquete;
}

void DescomprimirFichero(QString &fichero)
{
    if (!EsPaquete(fichero))
        return;
    const QByteArray texto = LeerPaquete(fichero);
    // Five characters is ".zlib", which EsPaquete has already guaranteed ends the name.
    const QString destino = fichero.left(fichero.size() - 5);
    QString error;
    if (!GrabarFichero(destino, texto, &error))
        throw EInOutError(error);
    if (!QFile::remove(fichero))
        throw EInOutError(QStringLiteral("No se puede borrar el fichero %1").arg(fichero));
    fichero = destino;
}
