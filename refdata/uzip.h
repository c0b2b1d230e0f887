#pragma once
// Packages of the interchange files: the whole ".int" text compressed as one
// zlib stream (two-byte header, deflate data at level 9, Adler-32 trailer),
// nothing before or after it, stored as the text file's name + ".zlib".
//
//   QString paquete = ComprimirFichero(QStringLiteral("/tmp/espa_a.int"));
//   // "/tmp/espa_a.int.zlib"; the text file is gone
//   QString texto = paquete;
//   DescomprimirFichero(texto);   // "/tmp/espa_a.int"; the package is gone
//
// A package comes from a download or from another person's disk, so it is
// read with limits: at most MaxPaquete bytes in and MaxDescomprimido out.
// Every failure raises EInOutError (upath.h) with a Spanish reason.
#include <QByteArray>
#include <QString>
#include <memory>

constexpr qint64 MaxPaquete = 32 * 1024 * 1024;
constexpr qint64 MaxDescomprimido = 64 * 1024 * 1024;

// The zlib stream of `datos`, byte for byte what zlib's compress2 gives at level 9.
QByteArray ComprimirDatos(const QByteArray &datos);

// ComprimirDatos of a text that arrives in pieces: each piece is compressed
// on a thread of its own while the next one is made, and the result is the
// same bytes as ComprimirDatos of all pieces together.
//   TCompresor c;
//   c.Anadir(trozo1); c.Anadir(trozo2);
//   QByteArray paquete = c.Terminar();
// Dropped without Terminar, it stops and discards what it had.
class TCompresor {
public:
    TCompresor();
    ~TCompresor();
    TCompresor(const TCompresor &) = delete;
    TCompresor &operator=(const TCompresor &) = delete;

    void Anadir(QByteArray trozo);
    QByteArray Terminar();

private:
    struct Estado;
    std::unique_ptr<Estado> d;
};

// Inflates one whole zlib stream. Refused: a damaged stream or checksum, a
// stream cut short, bytes after its end, and more than `maximo` bytes out
// (found while inflating, so a small hostile package never fills memory).
// Empty input gives empty output. `nombre` names the package in messages.
QByteArray DescomprimirDatos(const QByteArray &paquete, const QString &nombre, qint64 maximo = MaxDescomprimido);

// The file's bytes, refused when larger than `maximo`.
QByteArray LeerFicheroLimitado(const QString &fichero, qint64 maximo);

// Reads a package from disk and inflates it, under both limits.
QByteArray LeerPaquete(const QString &fichero);

// True when the file name, from its first ".zlib" on, is exactly ".zlib"
// (lower case): "espa_a.int.zlib" yes; "espa_a.int.ZLIB", "a.zlib.zlib" no.
bool EsPaquete(const QString &fichero);

// Compresses `fichero` into `fichero` + ".zlib" (replaced whole, or left as
// it was on failure), then deletes `fichero`. Gives the package's path.
QString ComprimirFichero(const QString &fichero);

// For a package name (EsPaquete): inflates it into the name without ".zlib"
// (replaced whole), deletes the package and changes `fichero` to the text
// file. Any other name is left alone.
void DescomprimirFichero(QString &fichero);
