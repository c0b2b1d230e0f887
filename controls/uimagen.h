#pragma once
// Picture files of the suite: the one loader, the JPEG writer and the
// reduction of pictures below 32000 bytes.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures of this size or more are reduced before use.
constexpr qint64 LimiteTamanoImagen = 32000;

// Size in bytes of the file; 0 when there is no such file.
qint64 TamanoArchivo(const QString &path);

// Reads a picture (format taken from the name, else from the content),
// turned upright by its EXIF orientation. An escala in (0, 1) decodes at
// that scale (JPEG decodes it natively, much faster than full size).
bool LeerImagen(const QString &path, QImage &imagen, QString *error = nullptr, double escala = 1.0);

// Reads a picture upright with at least `medidas` pixels (fewer only when
// the picture itself has fewer), decoding no more than that: what a
// thumbnail or a printed page needs of a phone's 48 or 108 megapixels.
bool LeerImagenParaMedidas(const QString &path, const QSize &medidas, QImage &imagen, QString *error = nullptr);

// Pictures up to this many pixels are read whole by LeerImagenCompleta.
constexpr qint64 MaximoPixelesCompleta = 128LL * 1024 * 1024;

// The largest size of at most `limite` pixels with the proportions of `s`,
// as closely as whole pixels allow; `s` itself when it has no more.
QSize MedidasQueCaben(const QSize &s, qint64 limite);

// Reads a picture upright at full size, to write it again (a rotation).
// Qt's reader refuses a picture of more than 128 MB, less than a phone's
// photo takes: the limit is lifted for this one read, up to
// MaximoPixelesCompleta pixels; a larger picture is read at the largest
// size that keeps under it, a band of rows at a time.
bool LeerImagenCompleta(const QString &path, QImage &imagen, QString *error = nullptr);
// The size, upright, at which LeerImagenCompleta reads the picture: smaller
// than `original` (its own size, upright) when it is too large to read
// whole. Invalid when the file gives no size.
QSize MedidasLecturaCompleta(const QString &path, QSize *original = nullptr);

// JPEG at quality 90, baseline, into memory or into a file (replaced atomically).
bool CodificarJpeg(const QImage &imagen, QByteArray &datos, QString *error = nullptr);
bool GrabarJpeg(const QImage &imagen, const QString &destino, QString *error = nullptr);

// Private folder of this process for reduced and rotated copies; removed
// when the program ends. Empty when it cannot be created.
QString CarpetaImagenesTemporal();
// A new path in that folder that no other copy uses, with the file name given.
QString NuevaCopiaTemporal(const QString &nombre);

// Scales the picture `origen` by `factor` (> 0) into a JPEG named like
// `destino` with ".jpg" in place of its extension. `escrito` gets that name.
bool RedimensionarJpeg(const QString &origen, const QString &destino, double factor,
                       QString *escrito = nullptr, QString *error = nullptr);

// Files under 32000 bytes (or missing) are handed back as they are. Larger
// pictures get a JPEG copy under 32000 bytes in the private folder; the same
// source file always gets the same copy name, two sources never share one.
// False (and an empty result) when the picture cannot be read or written.
bool ReducirImagen(const QString &path, QString &result, QString *error = nullptr);
