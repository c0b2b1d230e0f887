#include "uimagen.h"
#include "frpro.h"
#include "kqfichero.h"
#include "umsg.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Aim a little under the limit so that the first guess usually fits.
constexpr double Objetivo = 30500.0;

void PonerError(QString *error, const QString &texto)
{
    if (error)
        *error = texto;
}

QString ConExtensionJpg(const QString &nombre)
{
    const int punto = nombre.lastIndexOf(u'.');
    return (punto >= 0 ? nombre.left(punto) : nombre) + QStringLiteral(".jpg");
}

bool GrabarDatos(const QString &destino, const QByteArray &datos, QString *error)
{
    const QString carpeta = QFileInfo(destino).absolutePath();
    QString motivo;
    if (!QDir().mkpath(carpeta))
        motivo = QStringLiteral("No se puede crear la carpeta %1").arg(carpeta);
    else if (GrabarFichero(destino, datos, &motivo))
        return true;
    PonerError(error, QStringLiteral("No se puede grabar la imagen %1\r%2").arg(destino, motivo));
    return false;
}

QSize Medidas(const QImage &img, double factor)
{
    return QSize(std::max(1, static_cast<int>(std::lround(img.width() * factor))),
                 std::max(1, static_cast<int>(std::lround(img.height() * factor))));
}

QImage Escalar(const QImage &img, const QSize &medidas)
{
    return medidas == img.size() ? img : img.scaled(medidas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The scale to decode at so that a copy at `factor` of the full size finds
// all the detail it needs. libjpeg decodes at 1/8, 1/4 and 1/2 for a
// fraction of the full decode, so a JPEG takes the smallest of those that
// covers the factor; other formats are decoded whole anyway, so they keep
// room for larger guesses.
double EscalaDecodificacion(double factor, bool jpeg)
{
    if (!jpeg)
        return std::min(1.0, 4 * factor);
    for (const double escala : {0.125, 0.25, 0.5})
        if (factor <= escala)
            return escala;
    return 1.0;
}

} // namespace

qint64 TamanoArchivo(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() ? fi.size() : 0;
}

namespace {

// Why the reader could not read the picture, in the user's words.
QString MotivoLectura(const QImageReader &r, qint64 bytesDecodificados)
{
    switch (r.error()) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("El fichero no existe.");
    case QImageReader::DeviceError:
        return QStringLiteral("El fichero no se puede abrir o leer.");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("El fichero no es una imagen de un formato conocido.");
    default:
        break;
    }
    const qint64 limite = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limite > 0 && bytesDecodificados > limite) {
        const QSize s = r.size();
        return QStringLiteral("La imagen es demasiado grande (%1 x %2 pixels).").arg(s.width()).arg(s.height());
    }
    return QStringLiteral("Los datos de la imagen están dañados o incompletos.");
}

// Reads with the reader as set up; `escala` as LeerImagen takes it.
bool Leer(QImageReader &r, const QString &path, QImage &imagen, QString *error, double escala)
{
    r.setAutoTransform(true);
    const QSize s = r.size();
    QSize decodificada = s;
    if (escala > 0 && escala < 1 && s.isValid()) {
        // As stored, before the EXIF turn, like the scaled size. Rounded down:
        // the JPEG reader picks its 1/n decode from the whole quotient of the
        // sizes, so 1/8 asked as 4007/8 = 500 (not 501) decodes at 1/8.
        decodificada = QSize(std::max(1, static_cast<int>(std::floor(s.width() * escala + 1e-9))),
                             std::max(1, static_cast<int>(std::floor(s.height() * escala + 1e-9))));
        r.setScaledSize(decodificada);
    }
    QImage img = r.read();
    if (img.isNull()) {
        const qint64 bytes = decodificada.isValid() ? qint64(decodificada.width()) * decodificada.height() * 4 : 0;
        PonerError(error, QStringLiteral("No se puede leer la imagen %1\r%2").arg(path, MotivoLectura(r, bytes)));
        return false;
    }
    imagen = std::move(img);
    return true;
}

} // namespace

bool LeerImagen(const QString &path, QImage &imagen, QString *error, double escala)
{
    QImageReader r(path);
    return Leer(r, path, imagen, error, escala);
}

bool LeerImagenParaMedidas(const QString &path, const QSize &medidas, QImage &imagen, QString *error)
{
    QImageReader r(path);
    r.setAutoTransform(true);
    const QSize s = r.size();
    double escala = 1.0;
    if (s.isValid() && !s.isEmpty() && medidas.isValid()) {
        // The sizes the reader takes are those stored, before the EXIF turn.
        QSize m = medidas;
        if (r.transformation() & QImageIOHandler::TransformationRotate90)
            m.transpose();
        escala = std::max({double(m.width()) / s.width(), double(m.height()) / s.height(), 1e-6});
    }
    return Leer(r, path, imagen, error, escala);
}

QSize MedidasQueCaben(const QSize &s, qint64 limite)
{
    if (!s.isValid() || s.isEmpty() || limite < 1 || qint64(s.width()) * s.height() <= limite)
        return s;
    // Sides taken from the longer one, so the proportion is kept as closely
    // as whole pixels allow.
    const bool ancha = s.width() >= s.height();
    const qint64 largo = ancha ? s.width() : s.height();
    const qint64 corto = ancha ? s.height() : s.width();
    const auto cortoPara = [&](qint64 l) { return std::max<qint64>(1, (2 * l * corto + largo) / (2 * largo)); };
    const auto cabe = [&](qint64 l) { return l * cortoPara(l) <= limite; };
    // Both sides grow with the longer one: the largest that fits, by halving.
    qint64 l = 1, fuera = largo;
    while (fuera - l > 1) {
        const qint64 medio = l + (fuera - l) / 2;
        (cabe(medio) ? l : fuera) = medio;
    }
    const int a = static_cast<int>(l), b = static_cast<int>(cortoPara(l));
    return ancha ? QSize(a, b) : QSize(b, a);
}

namespace {

// The picture as stored, turned upright by its EXIF orientation, as the
// reader turns it: mirrored first, then a quarter turn to the right.
QImage Derecha(QImage img, QImageIOHandler::Transformations giro)
{
    const bool espejo = giro & QImageIOHandler::TransformationMirror;
    const bool volteo = giro & QImageIOHandler::TransformationFlip;
    if (espejo || volteo)
        img = std::move(img).mirrored(espejo, volteo);
    if (giro & QImageIOHandler::TransformationRotate90)
        img = img.transformed(QTransform().rotate(90));
    return img;
}

// Reads a picture too large to decode whole at `medidas` (as stored,
// smaller than its own size): a band of rows at a time is decoded at full
// size and scaled into its place, so no more than a band is ever held at
// full size.
bool LeerPorBandas(const QString &path, const QSize &medidas, QImage &imagen, QString *error)
{
    QImageReader info(path);
    const QSize s = info.size();
    const QImageIOHandler::Transformations giro = info.transformation();
    // About 64 MB of decoded pixels a band.
    const int filasFuente = std::max(16, static_cast<int>((64LL * 1024 * 1024 / 4) / std::max(1, s.width())));
    const int filas = std::max(1, static_cast<int>(qint64(filasFuente) * medidas.height() / s.height()));
    QImage destino;
    for (int d0 = 0; d0 < medidas.height(); d0 += filas) {
        const int d1 = std::min(medidas.height(), d0 + filas);
        // Each band's rows map onto their own source rows: the seams fall
        // within half a source row of where one scaling would put them.
        const auto fuente = [&](int d) {
            return static_cast<int>(std::llround(double(d) * s.height() / medidas.height()));
        };
        const int s0 = fuente(d0), s1 = fuente(d1);
        QImageReader r(path);
        r.setAutoTransform(false);
        r.setClipRect(QRect(0, s0, s.width(), s1 - s0));
        QImage banda = r.read();
        if (banda.isNull()) {
            PonerError(error, QStringLiteral("No se puede leer la imagen %1\r%2")
                                  .arg(path, MotivoLectura(r, qint64(s.width()) * (s1 - s0) * 4)));
            return false;
        }
        banda = banda.scaled(medidas.width(), d1 - d0, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (destino.isNull()) {
            destino = QImage(medidas, banda.format());
            if (destino.isNull()) {
                PonerError(error, QStringLiteral("No se puede leer la imagen %1\rLa imagen es demasiado grande "
                                                 "(%2 x %3 pixels).")
                                      .arg(path)
                                      .arg(s.width())
                                      .arg(s.height()));
                return false;
            }
            if (banda.format() == QImage::Format_Indexed8)
                destino.setColorTable(banda.colorTable());
        } else if (banda.format() != destino.format()) {
            banda.convertTo(destino.format());
        }
        const qsizetype bytes = std::min(banda.bytesPerLine(), destino.bytesPerLine());
        for (int y = 0; y < banda.height(); ++y)
            memcpy(destino.scanLine(d0 + y), banda.constScanLine(y), bytes);
    }
    imagen = Derecha(std::move(destino), giro);
    return true;
}

} // namespace

QSize MedidasLecturaCompleta(const QString &path, QSize *original)
{
    QImageReader r(path);
    r.setAutoTransform(true);
    const QSize s = r.size();   // as stored, before the EXIF turn
    if (!s.isValid() || s.isEmpty()) {
        if (original)
            *original = QSize();
        return QSize();
    }
    QSize leida = MedidasQueCaben(s, MaximoPixelesCompleta);
    QSize propia = s;
    if (r.transformation() & QImageIOHandler::TransformationRotate90) {
        leida.transpose();
        propia.transpose();
    }
    if (original)
        *original = propia;
    return leida;
}

bool LeerImagenCompleta(const QString &path, QImage &imagen, QString *error)
{
    QImageReader r(path);
    const QSize s = r.size();
    if (!s.isValid() || s.isEmpty())
        return Leer(r, path, imagen, error, 1.0);
    const QSize medidas = MedidasQueCaben(s, MaximoPixelesCompleta);
    if (medidas != s)
        return LeerPorBandas(path, medidas, imagen, error);
    // Decoded as 32-bit pixels; the limit is in megabytes.
    const double megas = double(s.width()) * s.height() * 4 / (1024.0 * 1024.0);
    const int antes = QImageReader::allocationLimit();
    const int necesario = static_cast<int>(std::ceil(megas)) + 1;
    const bool subir = antes > 0 && necesario > antes;
    if (subir)
        QImageReader::setAllocationLimit(necesario);
    const bool ok = Leer(r, path, imagen, error, 1.0);
    if (subir)
        QImageReader::setAllocationLimit(antes);
    return ok;
}

bool CodificarJpeg(const QImage &imagen, QByteArray &datos, QString *error)
{
    QImage img = imagen;
    if (img.hasAlphaChannel()) {
        // JPEG has no transparency: lay the picture on white.
        QImage fondo(img.size(), QImage::Format_RGB32);
        fondo.fill(Qt::white);
        QPainter p(&fondo);
        p.drawImage(0, 0, img);
        p.end();
        img = fondo;
    }
    datos.clear();
    QBuffer buf(&datos);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(90);
    w.setOptimizedWrite(false);
    w.setProgressiveScanWrite(false);
    if (img.isNull() || !w.write(img)) {
        PonerError(error, QStringLiteral("No se puede codificar la imagen en JPEG\r%1").arg(w.errorString()));
        datos.clear();
        return false;
    }
    return true;
}

bool GrabarJpeg(const QImage &imagen, const QString &destino, QString *error)
{
    QByteArray datos;
    return CodificarJpeg(imagen, datos, error) && GrabarDatos(destino, datos, error);
}

QString CarpetaImagenesTemporal()
{
    static QTemporaryDir carpeta(QDir(QDir::tempPath()).filePath(QStringLiteral("casmira-img-XXXXXX")));
    return carpeta.isValid() ? carpeta.path() : QString();
}

QString NuevaCopiaTemporal(const QString &nombre)
{
    // One sub-folder per copy keeps the file's own name and never clashes.
    static int contador = 0;
    const QString base = CarpetaImagenesTemporal();
    if (base.isEmpty())
        return QString();
    const QString sub = QDir(base).filePath(QString::number(++contador));
    if (!QDir().mkpath(sub))
        return QString();
    return QDir(sub).filePath(QFileInfo(nombre).fileName());
}

bool RedimensionarJpeg(const QString &origen, const QString &destino, double factor,
                       QString *escrito, QString *error)
{
    if (!std::isfinite(factor) || factor <= 0) {
        PonerError(error, QStringLiteral("Factor de reducción no válido"));
        return false;
    }
    QImage img;
    if (!LeerImagen(origen, img, error))
        return false;
    const QFileInfo fi(destino);
    const QString nombre = fi.dir().filePath(ConExtensionJpg(fi.fileName()));
    if (!GrabarJpeg(Escalar(img, Medidas(img, factor)), nombre, error))
        return false;
    if (escrito)
        *escrito = nombre;
    return true;
}

bool ReducirImagen(const QString &path, QString &result, QString *error)
{
    const qint64 size = TamanoArchivo(path);
    result = path;
    if (size < LimiteTamanoImagen)
        return true;
    result.clear();

    // First guess: a JPEG keeps about its bytes per pixel; other formats
    // (bitmaps) shrink a lot when encoded, so guess from the pixels.
    QImageReader probe(path);
    const QSize bruto = probe.size();
    const QByteArray formato = probe.format();
    double factor = 1.0;
    if (formato == "jpeg" || formato == "jpg")
        factor = std::sqrt(Objetivo / static_cast<double>(size));
    else if (bruto.isValid() && !bruto.isEmpty())
        factor = std::sqrt(Objetivo / (double(bruto.width()) * bruto.height() * 0.35));
    factor = std::clamp(factor, 1e-6, 1.0);

    // The decode is most of the work: decode at the least scale the guess
    // needs, and again larger only when a later guess needs more.
    QImage img;
    double escala = 0;   // the scale asked of the reader
    double real = 1.0;   // scale of the decoded picture against the full size
    const bool conMedidas = bruto.isValid() && !bruto.isEmpty();
    const bool jpeg = formato == "jpeg" || formato == "jpg";
    auto decodificar = [&](double necesaria) {
        // Always larger than the last decode, which did not cover it.
        escala = conMedidas ? EscalaDecodificacion(std::max(necesaria, escala * 1.01), jpeg) : 1.0;
        if (!LeerImagen(path, img, error, escala))
            return false;
        real = conMedidas ? std::min(1.0, double(std::max(img.width(), img.height()))
                                              / std::max(bruto.width(), bruto.height()))
                          : 1.0;
        return true;
    };
    if (!decodificar(factor))
        return false;

    std::unique_ptr<TfrProceso> proceso;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        proceso = std::make_unique<TfrProceso>();
        proceso->show();
    }
    const QString nombre = QFileInfo(path).fileName();

    // Search the largest copy under the limit: each guess comes from the last
    // results (bytes against scale on a log-log line), kept inside the bracket
    // of the largest scale that fitted and the smallest that did not.
    QByteArray mejor;
    double bajo = 0, alto = 0;
    double exponente = 2.0;   // bytes grow about with the pixel count
    double fAnterior = 0, nAnterior = 0;
    int trasAjuste = 0, redecodificado = 0;
    for (int ronda = 0; ronda < 200; ++ronda) {
        const QSize medidas = Medidas(img, std::min(1.0, factor / real));
        QByteArray datos;
        if (!CodificarJpeg(Escalar(img, medidas), datos, error))
            return false;
        const double nuevo = datos.size();
        if (fAnterior > 0 && factor != fAnterior && nuevo != nAnterior)
            exponente = std::clamp(std::log(nuevo / nAnterior) / std::log(factor / fAnterior), 1.0, 2.5);
        fAnterior = factor;
        nAnterior = nuevo;
        if (!mejor.isEmpty())
            ++trasAjuste;
        if (nuevo < LimiteTamanoImagen) {
            if (factor > bajo) {
                bajo = factor;
                mejor = datos;
            }
            if (nuevo >= LimiteTamanoImagen * 0.85 || factor >= 1.0)
                break;
        } else {
            alto = alto > 0 ? std::min(alto, factor) : factor;
            if (medidas == QSize(1, 1))
                break;   // cannot get any smaller
        }
        if (trasAjuste >= 3 || (bajo > 0 && alto > 0 && alto / bajo < 1.02))
            break;   // close enough to the limit

        double siguiente = factor * std::pow(Objetivo / nuevo, 1.0 / exponente);
        if (alto > 0 && siguiente >= alto)
            siguiente = bajo > 0 ? std::sqrt(bajo * alto) : alto * 0.97;
        if (bajo > 0 && siguiente <= bajo)
            siguiente = alto > 0 ? std::sqrt(bajo * alto) : bajo * 1.03;
        siguiente = std::min(siguiente, 1.0);
        if (siguiente > real && real < 1.0) {
            // The decoded picture itself is tried before a larger decode,
            // which costs far more than one encode: it may fit near the limit.
            if (factor < real && bajo < real)
                siguiente = real;
            else if (redecodificado++ < 3 && !decodificar(siguiente))
                return false;
        }
        if (Medidas(img, std::min(1.0, siguiente / real)) == medidas) {
            if (!mejor.isEmpty())
                break;
            // Nothing fitted yet: at least one pixel less on the longer side.
            const int lado = std::max(medidas.width(), medidas.height());
            siguiente = factor * (lado - 1.0) / lado;
        }
        factor = siguiente;
        if (proceso) {
            proceso->SetMensaje(QStringLiteral("Reduciendo(%1%) \rFichero: %2 \rNuevo Tamaño: %3 Ks.")
                                    .arg(FormatoNumero(factor * 100, 0), nombre, FormatoNumero(nuevo / 1024.0, 2)));
            proceso->SetProgreso(factor * 100);
        }
    }
    if (mejor.isEmpty()) {
        PonerError(error, QStringLiteral("No se puede reducir la imagen %1").arg(path));
        return false;
    }

    // The same source keeps its copy name; sources with equal names get their own.
    static QHash<QString, QString> copias;
    const QFileInfo fi(path);
    const QString clave = fi.canonicalFilePath().isEmpty() ? fi.absoluteFilePath() : fi.canonicalFilePath();
    QString copia = copias.value(clave);
    if (copia.isEmpty()) {
        copia = NuevaCopiaTemporal(ConExtensionJpg(nombre));
        if (copia.isEmpty()) {
            PonerError(error, QStringLiteral("No se puede crear la carpeta temporal de imagenes"));
            return false;
        }
        copias.insert(clave, copia);
    }
    if (!GrabarDatos(copia, mejor, error))
        return false;
    result = copia;
    return true;
}
