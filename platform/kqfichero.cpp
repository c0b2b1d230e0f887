#include "kqfichero.h"
#include <QPrinter>

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 Bloque = 256 * 1024;

// Bytes the simulated disk still takes; -1 when no disk is simulated.
std::atomic<qint64> libresSimulados{-1};

// How many of the next `n` bytes the simulated disk takes (all when it is off).
qint64 Admitidos(qint64 n)
{
    qint64 libres = libresSimulados.load();
    while (libres >= 0) {
        const qint64 toma = std::min(n, libres);
        if (libresSimulados.compare_exchange_weak(libres, libres - toma))
            return toma;
    }
    return n;
}

// A short write is retried with the rest, so that the one that fails brings
// the system's reason with it.
bool EscribirBloques(QFileDevice &f, const char *datos, qint64 tamano, QString *motivo)
{
    while (tamano > 0) {
        const qint64 admitidos = Admitidos(std::min(Bloque, tamano));
        if (admitidos == 0) {
            *motivo = MotivoSistema(ENOSPC);
            return false;
        }
        const qint64 escritos = f.write(datos, admitidos);
        if (escritos <= 0) {
            *motivo = MotivoSistema(f.errorString());
            return false;
        }
        datos += escritos;
        tamano -= escritos;
    }
    return true;
}

// A disk that takes the data late (delayed allocation, network folders)
// reports it only at the flush or the fsync.
bool Asentar(QFileDevice &f, QString *motivo)
{
    if (!f.flush() || f.error() != QFileDevice::NoError) {
        *motivo = MotivoSistema(f.errorString());
        return false;
    }
    if (::fsync(f.handle()) != 0) {
        *motivo = MotivoSistema(errno);
        return false;
    }
    return true;
}

bool Fallo(QString *error, const QString &texto)
{
    if (error)
        *error = texto;
    return false;
}

// A staging file is told by the folder it is written for.
bool FalloEscritura(QString *error, const QString &fichero, const QString &carpeta, const QString &motivo)
{
    const QString texto = carpeta.isEmpty() ? QStringLiteral("No se puede escribir el fichero %1: %2").arg(fichero, motivo)
                                            : QStringLiteral("No se puede escribir en la carpeta %1: %2").arg(carpeta, motivo);
    return Fallo(error, texto);
}

} // namespace

QString TextoSinEspacio()
{
    return QStringLiteral("no queda espacio en el disco.\rLibere espacio e inténtelo de nuevo.");
}

QString MotivoSistema(int codigo)
{
    return codigo == ENOSPC ? TextoSinEspacio() : qt_error_string(codigo);
}

QString MotivoSistema(const QString &motivo)
{
    return motivo == qt_error_string(ENOSPC) ? TextoSinEspacio() : motivo;
}

bool FaltaEspacio(const QString &error)
{
    // The database's text starts with the same words.
    return error.contains(QLatin1String("no queda espacio en el disco")) || error.contains(qt_error_string(ENOSPC));
}

void SimularDiscoLleno(qint64 bytesLibres)
{
    libresSimulados.store(bytesLibres < 0 ? -1 : bytesLibres);
}

bool GrabarFichero(const QString &fichero, const QByteArray &datos, QString *error,
                   std::optional<QFileDevice::Permissions> permisos, const QString &carpeta)
{
    QSaveFile f(fichero);
    // Unbuffered, so that each write reaches the system and its failure is seen there.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FalloEscritura(error, fichero, carpeta, MotivoSistema(f.errorString()));
    QString motivo;
    bool ok = EscribirBloques(f, datos.constData(), datos.size(), &motivo);
    if (ok && permisos && !f.setPermissions(*permisos)) {
        motivo = MotivoSistema(f.errorString());
        ok = false;
    }
    ok = ok && Asentar(f, &motivo);
    if (!ok) {
        // The temporary file goes with `f`; the old file was never touched.
        f.cancelWriting();
        return FalloEscritura(error, fichero, carpeta, motivo);
    }
    if (!f.commit())
        return FalloEscritura(error, fichero, carpeta, MotivoSistema(f.errorString()));
    return true;
}

bool CopiarFichero(const QString &origen, const QString &destino, QString *error, const QString &carpeta)
{
    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        return Fallo(error, QStringLiteral("No se puede leer el fichero %1: %2").arg(origen, entrada.errorString()));
    QFile salida(destino);
    if (!salida.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return FalloEscritura(error, destino, carpeta, MotivoSistema(salida.errorString()));

    QString motivo;
    bool ok = true;
    QByteArray bloque(Bloque, Qt::Uninitialized);
    while (ok) {
        const qint64 leidos = entrada.read(bloque.data(), bloque.size());
        if (leidos < 0) {
            motivo = QStringLiteral("no se puede leer %1: %2").arg(origen, entrada.errorString());
            ok = false;
        } else if (leidos == 0) {
            break;
        } else {
            ok = EscribirBloques(salida, bloque.constData(), leidos, &motivo);
        }
    }
    ok = ok && Asentar(salida, &motivo);
    if (ok) {
        salida.close();
        if (salida.error() != QFileDevice::NoError) {
            motivo = MotivoSistema(salida.errorString());
            ok = false;
        }
    }
    if (!ok) {
        salida.remove();
        return FalloEscritura(error, destino, carpeta, motivo);
    }
    return true;
}

// ---------------------------------------------------------------- printing to a file

namespace {

// The memory file's bytes, mapped; empty when there are none.
class TMapaMemoria {
public:
    explicit TMapaMemoria(int fd)
    {
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0)
            return;
        void *p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED)
            return;
        FDatos = p;
        FTamano = size_t(st.st_size);
    }
    ~TMapaMemoria()
    {
        if (FDatos)
            ::munmap(FDatos, FTamano);
    }
    TMapaMemoria(const TMapaMemoria &) = delete;
    TMapaMemoria &operator=(const TMapaMemoria &) = delete;
    // Valid while the map lives.
    QByteArray Datos() const { return QByteArray::fromRawData(static_cast<const char *>(FDatos), qsizetype(FTamano)); }

private:
    void *FDatos = nullptr;
    size_t FTamano = 0;
};

} // namespace

TSalidaImpresora::TSalidaImpresora(QPrinter &impresora) : FImpresora(impresora)
{
    if (impresora.outputFileName().isEmpty())
        return;
    FDestino = impresora.outputFileName();
    // Qt's printers write only to a file they open by name: the memory file
    // is opened through its name under /proc. Without one the name opens
    // nothing, so the print fails at its start and never reaches the destination.
    FMemoria = ::memfd_create("vz-impresion", MFD_CLOEXEC);
    impresora.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(FMemoria));
}

TSalidaImpresora::~TSalidaImpresora()
{
    Devolver();
    if (FMemoria >= 0)
        ::close(FMemoria);
}

void TSalidaImpresora::Devolver()
{
    if (!FDestino.isEmpty())
        FImpresora.setOutputFileName(FDestino);
    FDestino.clear();
}

bool TSalidaImpresora::Confirmar(QString *error)
{
    if (FDestino.isEmpty())
        return true;
    const QString destino = FDestino;
    Devolver();
    const TMapaMemoria mapa(FMemoria);
    const QByteArray datos = mapa.Datos();
    // The printer does not check its own writes; a PDF cut short lacks the
    // trailer that ends it.
    QByteArrayView final(datos);
    while (!final.isEmpty() && std::isspace(static_cast<unsigned char>(final.back())))
        final.chop(1);
    if (!final.endsWith("%%EOF"))
        return FalloEscritura(error, destino, QString(), QStringLiteral("el documento impreso está incompleto"));
    return GrabarFichero(destino, datos, error);
}
