#pragma once
// Writing interchange packages and the package catalogue from the reference
// tables FMPAIS, provincias and pueblos.
//
//   int provincias = 0;
//   const QString paquete = ExportarPais(QStringLiteral("ES"), carpeta + "/espa_a.int", &provincias);
//   // carpeta + "/espa_a.int.zlib", with Spain's 52 provinces
//   GenerarFicheroMaestro(carpeta);   // every country's package and "wzpaises.ini"
//
// A code or name that cannot travel in a line (uimpexp: "#", CR, LF, a
// character Windows-1252 lacks, wider than its column) refuses the export,
// naming the row; nothing is written then. Every file is written whole
// under a temporary name and renamed, so a failure leaves the old one.
// Errors raise EInOutError (EDatabaseError for the tables).
#include <QByteArray>
#include <QString>
#include <functional>

inline const QString FicheroCatalogo = QStringLiteral("wzpaises.ini");
inline const QString VersionCatalogo = QStringLiteral("2006.1.1");

// The interchange text of the country `cod`: its line, then each of its
// provinces by number, each followed by its towns by number. `provincias`
// gets the number of province lines; `provinciaHecha` runs after each.
QByteArray TextoPais(const QString &cod, int *provincias, const QString &conexion = QStringLiteral("beta"),
                     const std::function<void()> &provinciaHecha = {});

// The package of that text (ComprimirDatos of TextoPais), compressed while
// the rows are read.
QByteArray PaquetePais(const QString &cod, int *provincias, const QString &conexion = QStringLiteral("beta"),
                       const std::function<void()> &provinciaHecha = {});

// Writes the package of `cod` as `fichero` + ".zlib", with the progress
// window, and gives that path. `fichero` itself is neither written nor removed.
QString ExportarPais(const QString &cod, const QString &fichero, int *provincias,
                     const QString &conexion = QStringLiteral("beta"));

// Every country's package (named NombreFichero of its name + ".int.zlib")
// and the catalogue FicheroCatalogo in `carpeta`. All packages are made and
// checked first; two countries whose names give one file name are refused.
// The catalogue is written last, replacing the old one whole.
void GenerarFicheroMaestro(const QString &carpeta, const QString &conexion = QStringLiteral("beta"));
