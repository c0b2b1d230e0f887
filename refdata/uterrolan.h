#pragma once
// Terrolan's work without its windows: where the download server is, the
// package catalogue "wzpaises.ini" read as a list of entries, the private
// folder a download lands in, and the replacement of every country by one
// checked package.
//
//   const TCatalogo catalogo = LeerCatalogo(carpeta + "/wzpaises.ini");
//   const TEntradaCatalogo &entrada = catalogo.Entradas.first();
//   TFicheroDescargado descarga(carpeta + "/" + entrada.Fichero);
//   ... the download writes descarga.Temporal() ...
//   const TFicheroInt datos = ComprobarPaquete(descarga.Temporal(), entrada);   // raises when it does not fit
//   InstalarPaquete(datos, entrada.Fichero);   // one transaction: the tables hold that country alone
//   descarga.Confirmar();      // after the commit, the package takes its place
//
// Errors raise EInOutError (EDatabaseError for the tables) with a Spanish
// message; nothing is deleted before the package has been read and checked.
#include <QList>
#include <QLockFile>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "uimp_int.h"

Q_DECLARE_LOGGING_CATEGORY(lcTerrolan)

inline constexpr qint64 MaxCatalogo = 1024 * 1024;

// Widths of the fields of a catalogue entry, as the wizard always kept them.
inline constexpr int AnchoSeccionCatalogo = 50;
inline constexpr int AnchoNombreCatalogo = 100;

// One country of the catalogue.
struct TEntradaCatalogo {
    QString Seccion;   // the country code, the section's name
    QString Nombre;    // "name"
    QString Fichero;   // "filename": a plain file name, checked before any use
    QString Lineas;    // "nlines", the package's province count, as written

    // The item of the list: "España (52)".
    QString Texto() const;
};

struct TCatalogo {
    QString Version;   // [main] "version" as written; empty when missing
    QList<TEntradaCatalogo> Entradas;
};

// The base address of the packages, ending in "/": [Web] "Descargas" of
// main.ini ("http://host[:port]/path/"), else the product's site + "/plugins/".
QString DireccionDescargas();

// Raises, naming `direccion` and what is wrong, unless the downloaded file
// `fichero` reads as a catalogue: a [main] section that offers at least one
// country whose own section is there.
void ComprobarCatalogo(const QString &fichero, const QString &direccion);

// Every [main] key whose name starts with "pais" (in that case), in file
// order, gives one entry from the section it names. A missing file gives
// an empty catalogue. Texts are cut to the widths above.
TCatalogo LeerCatalogo(const QString &fichero);

// A package name the server may be asked for and the folder may hold:
// lower-case letters, digits and "_", then ".int.zlib"; never a path.
bool NombrePaqueteValido(const QString &fichero);

// Inflates and parses the package (uimp_int's limits) and checks it against
// its entry: one country, the entry's code, as many provinces as "nlines".
TFicheroInt ComprobarPaquete(const QString &paquete, const TEntradaCatalogo &entrada);

// In one write transaction, with the progress window (which names
// `paquete`): every country, province and town goes, and the package's
// are written.
void InstalarPaquete(const TFicheroInt &datos, const QString &paquete,
                     const QString &conexion = QStringLiteral("beta"));

// A file fetched into a private folder beside its final place. Nothing of
// the folder outlives the object; Confirmar() alone puts the file in place,
// replacing an earlier one whole. The object holds a lock in its folder for
// as long as it lives, so that another Terrolan starting meanwhile leaves
// the folder alone.
class TFicheroDescargado {
public:
    // Raises when the private folder cannot be made.
    explicit TFicheroDescargado(const QString &destino);

    QString Destino() const { return FDestino; }
    // Where the download is written.
    QString Temporal() const { return FTemporal; }
    // Raises when the file cannot be put in place; the earlier one then stays.
    void Confirmar();
    // Removes the private folders in `carpeta` whose download is over
    // without them: their Terrolan was killed (its lock is stale) or made
    // no lock. A folder whose download is still running is left.
    static void LimpiarRestos(const QString &carpeta);

private:
    QString FDestino;
    std::unique_ptr<QTemporaryDir> FCarpeta;
    std::unique_ptr<QLockFile> FDueno;   // goes before the folder
    QString FTemporal;
};
