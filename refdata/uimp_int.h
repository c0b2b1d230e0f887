#pragma once
// Reading an interchange file (".int" text or its ".zlib" package) into the
// reference tables FMPAIS, provincias and pueblos.
//
// paises imports a file the user chose in one call:
//   ImportarFichero(QStringLiteral("/tmp/espa_a.int.zlib"));
//
// A program that must check a package before it changes anything (the
// download wizard) reads it first, then writes it in its own transaction:
//   const TFicheroInt datos = LeerFicheroInt(paquete);      // nothing changed yet
//   if (datos.Paises() != QStringList{cod} || datos.NumeroProvincias() != n) ...
//   TTransaction t;
//   ... delete what the package replaces ...
//   GrabarFicheroInt(datos);
//   t.commit();
//
// Every line is checked before any row is written, so a bad file changes
// nothing. Errors raise (EInOutError for the file, EDatabaseError for the
// tables) with a Spanish message that names the file and the line.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TRegistroInt {
    enum TTipo : quint8 { tiPais, tiProvincia, tiPueblo };
    TTipo Tipo = tiPais;
    QString CodigoPais;   // the country the line belongs to
    int Provincia = 0;    // province lines and town lines
    int Pueblo = 0;       // town lines
    QString Nombre;
};

class TFicheroInt {
public:
    // In file order; lines of other types are left out.
    QList<TRegistroInt> Registros;

    // Province lines of the file ("nlines" of the package catalogue).
    int NumeroProvincias() const;
    // Codes of the country lines, in order.
    QStringList Paises() const;
};

// Parses the text of an interchange file. Each line ends with CR LF (a bare
// LF is taken too). A province line belongs to the last country line above
// it, a town line to the last province line; lines of any other type are
// skipped unread. Refused, naming the line: a country, province or town
// line over MaxLineaInt characters, a country without code, a number that
// is not a whole number, a province before any country, a town before any
// province, a code or name that the export would refuse (ProblemaCampo:
// wider than its column, a CR, a control character, a byte Windows-1252
// leaves undefined).
TFicheroInt LeerTextoInt(const QByteArray &texto, const QString &nombre);

// The text of a file: a package (EsPaquete) inflated in memory under the
// limits of uzip, any other name read as it is. The file is not changed.
QByteArray LeerTextoFichero(const QString &fichero);

// LeerTextoInt of LeerTextoFichero.
TFicheroInt LeerFicheroInt(const QString &fichero);

// Writes the rows inside the caller's write transaction: a new country is
// added and a stored one keeps its name; provinces and towns are added or
// renamed; nothing is deleted. `avance` hears the number of records written
// now and then.
void GrabarFicheroInt(const TFicheroInt &datos, const QString &conexion = QStringLiteral("beta"),
                      const std::function<void(int hechos)> &avance = {});

// Imports a file in one transaction, with the progress window. A path that
// names no file does nothing; a file without any country, province or town
// line is refused, saying so. A package leaves its text file beside it in
// its place (written before the commit; the package is removed after it).
// On any failure the tables stay as they were and the package is kept.
void ImportarFichero(const QString &fichero, const QString &conexion = QStringLiteral("beta"));
