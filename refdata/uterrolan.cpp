/*
 * Handles the reference-data download: the server's base address, the "wzpaises.ini" catalogue,
 * the checked package, and the private folder the file is written into. LeerCatalogo turns [main]
 * into entries, and ComprobarCatalogo rejects a file with no usable one. ComprobarPaquete reads
 * the package under MaxPaquete, inflates and parses it, and matches it against its entry before
 * InstalarPaquete empties the three place tables and writes it in one transaction.
 * TFicheroDescargado makes a ".terrolan-XXXXXX" folder beside the destination and holds a lock
 * file there while it lives; LimpiarRestos empties and removes any such folder whose lock it can
 * take.
 */
#include "uterrolan.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kqdataset.h"
#include "kqfichero.h"
#include "kqini.h"
#include "ubarra.h"
#include "upath.h"
#include "uzip.h"

Q_LOGGING_CATEGORY(lcTerrolan, "casmira.terrolan")

QString TEntradaCatalogo::Texto() const
{
    // Lineas is shown exactly as the catalogue writes it, untrimmed and unchecked.
    return QStringLiteral("%1 (%2)").arg(Nombre, Lineas);
}

QString DireccionDescargas()
{
    // A blank setting falls back to the site's "/plugins/" address.
    QString base = LeerIni(QStringLiteral("Web"), QStringLiteral("Descargas")).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("http://") + SitioWeb() + QStringLiteral("/plugins/");
    if (!base.endsWith(u'/'))
        base += u'/';
    return base;
}

TCatalogo LeerCatalogo(const QString &fichero)
{
    const KqIniFile ini(fichero);
    const QString principal = QStringLiteral("main");
    TCatalogo catalogo;
    catalogo.Version = ini.readString(principal, QStringLiteral("version"));
    // Keys come in the order sectionKeys gives them. Each value names another section, and an
    // entry is appended even when that section is absent.
    for (const QString &clave : ini.sectionKeys(principal)) {
        // Only the spelling the catalogue writer uses: "Pais1" is no entry.
        if (!clave.startsWith(QLatin1String("pais")))
            continue;
        TEntradaCatalogo e;
        // The section name is cut to its width first, so the cut name is the one the other fields
        // are read from.
        e.Seccion = ini.readString(principal, clave).left(AnchoSeccionCatalogo);
        e.Nombre = ini.readString(e.Seccion, QStringLiteral("name")).left(AnchoNombreCatalogo);
        e.Fichero = ini.readString(e.Seccion, QStringLiteral("filename")).left(AnchoNombreCatalogo);
        e.Lineas = ini.readString(e.Seccion, QStringLiteral("nlines"));
        catalogo.Entradas.append(e);
    }
    return catalogo;
}

void ComprobarCatalogo(const QString &fichero, const QString &direccion)
{
    // Builds the exception rather than throwing it, so every check below reads as a single throw
    // with its own reason.
    const auto invalido = [&direccion](const QString &motivo) {
        return EInOutError(QStringLiteral("El catálogo descargado de %1 no es válido: %2.").arg(direccion, motivo));
    };
    // Checked before parsing so that an empty download gets its own reason; QFileInfo also reports
    // 0 for a file that does not exist.
    if (QFileInfo(fichero).size() == 0)
        throw invalido(QStringLiteral("está vacío"));
    const KqIniFile ini(fichero);
    if (!ini.sectionExists(QStringLiteral("main")))
        throw invalido(QStringLiteral("no tiene la sección [main]"));
    const TCatalogo catalogo = LeerCatalogo(fichero);
    if (catalogo.Entradas.isEmpty())
        throw invalido(QStringLiteral("no ofrece ningún país"));
    // One entry whose section exists is enough; entries without a section still pass this check.
    const bool alguno = std::any_of(catalogo.Entradas.cbegin(), catalogo.Entradas.cend(),
                                    [&ini](const TEntradaCatalogo &e) { return ini.sectionExists(e.Seccion); });
    if (!alguno)
        throw invalido(QStringLiteral("ningún país de [main] tiene su sección"));
}

bool NombrePaqueteValido(const QString &fichero)
{
    // \A and \z anchor the whole name, and neither "/" nor an upper-case letter can match:
    // "espa_a.int.zlib" passes, "../x.int.zlib" and "Espa.int.zlib" fail.
    static const QRegularExpression nombre(QStringLiteral("\\A[a-z0-9_]+\\.int\\.zlib\\z"));
    return nombre.match(fichero).hasMatch();
}

TFicheroInt ComprobarPaquete(const QString &paquete, const TEntradaCatalogo &entrada)
{
    // Messages name the package as the catalogue does, not the private folder.
    const QString nombre = entrada.Fichero;
    // The size limit applies before anything is inflated.
    const QByteArray comprimido = LeerFicheroLimitado(paquete, MaxPaquete);
    // A 200 answer with no body is no package, whatever its name.
    if (comprimido.isEmpty())
        throw EInOutError(QStringLiteral("El paquete %1 está vacío").arg(nombre));
    const QByteArray texto = DescomprimirDatos(comprimido, nombre);
    const TFicheroInt datos = LeerTextoInt(texto, nombre);
    const QStringList paises = datos.Paises();
    // The list must be exactly one code, the entry's own: ["ES","PT"] fails with "trae ES, PT",
    // and an empty list fails with "no trae ningún país".
    if (paises != QStringList{entrada.Seccion}) {
        const QString trae = paises.isEmpty() ? QStringLiteral("no trae ningún país")
                                              : QStringLiteral("trae ") + paises.join(QStringLiteral(", "));
        throw EInOutError(QStringLiteral("El paquete %1 no es el del país %2: %3").arg(nombre, entrada.Seccion, trae));
    }
    bool ok = false;
    // " 52 " reads as 52. A blank or non-numeric "nlines" leaves ok false and raises, quoting the
    // raw text.
    const int lineas = entrada.Lineas.trimmed().toInt(&ok);
    if (!ok || lineas != datos.NumeroProvincias())
        throw EInOutError(QStringLiteral("El paquete %1 trae %2 provincias y el catálogo anuncia \"%3\"")
                              .arg(nombre)
                              .arg(datos.NumeroProvincias())
                              .arg(entrada.Lineas));
    return datos;
}

void InstalarPaquete(const TFicheroInt &datos, const QString &paquete, const QString &conexion)
{
    // The bar's maximum is the record count, and the callback below moves it to the number of
    // records written.
    IniciarBarra(QStringLiteral("Importando fichero"), QStringLiteral("Procesando datos: ") + paquete,
                 int(datos.Registros.size()));
    // Closes the bar on every exit, including an exception from the SQL.
    const auto cerrar = qScopeGuard([] { CerrarBarra(); });
    TTransaction transaccion(conexion);
    // Every country goes: the package becomes the whole reference data.
    ExecSQL(QStringLiteral("delete from FMPAIS"), {}, conexion);
    ExecSQL(QStringLiteral("delete from provincias"), {}, conexion);
    ExecSQL(QStringLiteral("delete from pueblos"), {}, conexion);
    GrabarFicheroInt(datos, conexion, [](int hechos) { PosicionBarra(hechos); });
    transaccion.commit();
}

namespace {

// In each private folder: held by the Terrolan whose download it is.
const QString CandadoDescarga = QStringLiteral(".descarga.lock");

} // namespace

TFicheroDescargado::TFicheroDescargado(const QString &destino)
    : FDestino(QFileInfo(destino).absoluteFilePath())
{
    // Beside the destination, so that putting the file in place is a rename.
    const QFileInfo info(FDestino);
    // Another Terrolan clearing leftovers may take a new folder's lock
    // before its maker does, and then removes it: the maker takes another.
    QString causa;
    // Each attempt replaces FCarpeta, and the QTemporaryDir it drops removes its folder.
    // tryLock(0) does not wait, so a folder already locked by someone else is simply tried again,
    // up to five times.
    for (int intento = 0; intento < 5 && !FDueno; ++intento) {
        FCarpeta = std::make_unique<QTemporaryDir>(info.absoluteDir().filePath(QStringLiteral(".terrolan-XXXXXX")));
        if (!FCarpeta->isValid())
            throw EInOutError(QStringLiteral("No se puede crear una carpeta temporal en %1: %2")
                                  .arg(info.absolutePath(), MotivoSistema(FCarpeta->errorString())));
        auto dueno = std::make_unique<QLockFile>(FCarpeta->filePath(CandadoDescarga));
        if (dueno->tryLock(0))
            FDueno = std::move(dueno);
        else
            causa = CausaSinBloqueo(*dueno, FCarpeta->path());
    }
    // After five failures, only the last attempt's cause is reported.
    if (!FDueno)
        throw EInOutError(QStringLiteral("No se puede reservar una carpeta temporal en %1").arg(info.absolutePath())
                          + (causa.isEmpty() ? QString() : QStringLiteral(": ") + causa));
    // The temporary file keeps the destination's name, only inside the private folder.
    FTemporal = FCarpeta->filePath(info.fileName());
}

void TFicheroDescargado::LimpiarRestos(const QString &carpeta)
{
    const QDir dir(carpeta);
    // QDir::Hidden is needed because the folder names begin with a dot.
    for (const QString &n : dir.entryList({QStringLiteral(".terrolan-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QDir resto(dir.filePath(n));
        // A running download holds its lock; a killed one's is stale and taken over.
        QLockFile dueno(resto.filePath(CandadoDescarga));
        // A lock held by a running process makes tryLock(0) fail at once, so that folder is
        // skipped.
        if (!dueno.tryLock(0))
            continue;
        // The lock file is kept, and held, until everything else is gone.
        for (const QFileInfo &f : resto.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (f.fileName() == CandadoDescarga)
                continue;
            // A symlink is removed as a link and never followed, so nothing outside the folder is
            // deleted.
            if (f.isDir() && !f.isSymLink())
                QDir(f.filePath()).removeRecursively();
            else
                QFile::remove(f.filePath());
        }
        // Unlocking removes the lock file and leaves the folder empty, which rmdir needs to
        // succeed.
        dueno.unlock();
        // A folder that stays is only logged, and the loop moves on to the next one.
        if (!dir.rmdir(n))
            qCInfo(lcTerrolan).noquote() << "leftover download folder not removed:" << resto.path();
    }
}

void TFicheroDescargado::Confirmar()
{
    // The error_code overload reports failure instead of throwing, and rename replaces an existing
    // destination; both paths share one directory.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(FTemporal).toStdString(), QFile::encodeName(FDestino).toStdString(),
                            error);
    if (error)
        throw EInOutError(QStringLiteral("No se puede poner el fichero %1 en su sitio: %2")
                              .arg(FDestino, MotivoSistema(error.value())));
}
