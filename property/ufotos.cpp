#include "ufotos.h"

#include "kqdataset.h"
#include "upath.h"
#include "upendientes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace {

const QString kImagenes = QStringLiteral("Se ha producido errores al grabar las imagenes.");

QString Limpia(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// ".jpg" for "a/b.jpg"; empty when the name has no extension.
QString Extension(const QString &path)
{
    const QString s = QFileInfo(path).suffix();
    return s.isEmpty() ? QString() : u'.' + s;
}

// The full-size folder when it exists; it is made only for a save that
// has pictures.
QString CarpetaCompletasExistente()
{
    const QString f = QDir(PathDatabases()).filePath(QStringLiteral("imagesf"));
    return QFileInfo(f).isDir() ? f : QString();
}

// Where a picture came from is a note for the user, not a file the suite
// opens again: a path longer than its column keeps its end (the file name
// and the folders nearest to it) behind "…", so the shortening shows.
QString OrigenQueCabe(const QString &ruta, int ancho)
{
    if (ancho <= 1 || ruta.size() <= ancho)
        return ruta;
    QString fin = ruta.right(ancho - 1);
    if (fin.at(0).isLowSurrogate())
        fin.remove(0, 1);
    return u'…' + fin;
}

} // namespace

TAlmacenFotos::TAlmacenFotos(QString conexion) : FConexion(std::move(conexion)) {}

TAlmacenFotos::~TAlmacenFotos() = default;

QString TAlmacenFotos::NombreImagen(int codigo, int orden, const QString &extension)
{
    return QStringLiteral("img_%1_%2%3").arg(codigo).arg(orden).arg(extension);
}

QList<TFoto> TAlmacenFotos::Leer(int codigo) const
{
    TQuery q;
    q.DatabaseName = FConexion;
    q.SQL = QStringLiteral("select PATHDESTINO, PATHORIGEN, SIZE, DESCRIP from FDIMG where COD=? order by ORDEN");
    q.setParams({codigo});
    q.Open();
    const QDir carpeta(PathImagenes());
    const QString completas = CarpetaCompletasExistente();
    QList<TFoto> fotos;
    for (; !q.Eof(); q.Next()) {
        // Only a plain name is taken from the row.
        const QString nombre = QFileInfo(q.Fields(0)->AsString()).fileName();
        if (nombre.isEmpty())
            continue;
        TFoto f;
        f.mostrado = carpeta.filePath(nombre);
        if (!completas.isEmpty() && QFileInfo(QDir(completas).filePath(nombre)).isFile())
            f.completa = QDir(completas).filePath(nombre);
        f.origen = q.Fields(1)->AsString();
        f.tamano = q.Fields(2)->AsInteger();
        f.descripcion = q.Fields(3)->AsString();
        fotos << f;
    }
    return fotos;
}

void TAlmacenFotos::Preparar(int codigo, const QList<TFoto> &fotos)
{
    FPendientes = std::make_unique<TFicherosPendientes>(FConexion);
    const QString carpeta = PathImagenes();
    const bool hayCarpeta = QFileInfo(carpeta).isDir();
    if (!hayCarpeta && !fotos.isEmpty())
        throw EInOutError(QStringLiteral("El directorio destino de imagenes no existe. \r") + carpeta);
    // The rows are written anew: a description the user left as it was
    // stored goes back whole, even one longer than the column.
    QSet<QString> guardadas;
    for (QSqlQuery q = AbrirConsulta(QStringLiteral("select DESCRIP from FDIMG where COD=?"), {codigo}, FConexion);
         q.next();)
        guardadas.insert(q.value(0).toString());
    ExecSQL(QStringLiteral("delete from FDIMG where COD=?"), {codigo}, FConexion);
    const QString carpetaF = fotos.isEmpty() ? CarpetaCompletasExistente() : PathImagenesF();

    TTable filas(QStringLiteral("FDIMG"));
    filas.DatabaseName = FConexion;
    filas.Open();
    QStringList conservar, conservarF;
    const QDateTime ahora = QDateTime::currentDateTime();
    for (int i = 0; i < fotos.size(); ++i) {
        const TFoto &f = fotos.at(i);
        const QString nombre = NombreImagen(codigo, i, Extension(f.mostrado));
        // A stored picture that keeps its position is not copied again.
        const QString destino = QDir(carpeta).filePath(nombre);
        if (Limpia(f.mostrado) != Limpia(destino))
            FPendientes->Reemplazar(f.mostrado, destino, kImagenes);
        conservar << nombre;
        if (!f.completa.isEmpty() && QFileInfo(f.completa).isFile()) {
            const QString destinoF = QDir(carpetaF).filePath(nombre);
            if (Limpia(f.completa) != Limpia(destinoF))
                FPendientes->Reemplazar(f.completa, destinoF,
                                        QStringLiteral("Se ha producido errores al grabar las imagenes en ") + carpetaF);
            conservarF << nombre;
        }
        filas.Append();
        filas.FieldByName(QStringLiteral("COD"))->SetAsInteger(codigo);
        filas.FieldByName(QStringLiteral("ORDEN"))->SetAsInteger(i);
        filas.FieldByName(QStringLiteral("PATHDESTINO"))->SetAsString(nombre);
        TField *origen = filas.FieldByName(QStringLiteral("PATHORIGEN"));
        origen->SetAsString(OrigenQueCabe(f.origen, origen->Size()));
        filas.FieldByName(QStringLiteral("SIZE"))->SetAsInteger(int(f.tamano));
        TField *descripcion = filas.FieldByName(QStringLiteral("DESCRIP"));
        if (guardadas.contains(f.descripcion)) {
            descripcion->ReponerTexto(f.descripcion);
        } else {
            try {
                descripcion->SetAsString(f.descripcion);
            } catch (const EValorCampo &e) {
                throw e.Nombrado(QStringLiteral("la descripción de la foto %1").arg(i + 1));
            }
        }
        filas.FieldByName(QStringLiteral("FECHA"))->SetAsDateTime(ahora);
        filas.Post();
    }
    // Positions beyond the gallery, and full-size copies of pictures that
    // have none now, belong to no picture any more.
    if (hayCarpeta)
        BorrarSobrantes(carpeta, codigo, conservar);
    if (!carpetaF.isEmpty())
        BorrarSobrantes(carpetaF, codigo, conservarF);
    FPendientes->Registrar();
}

void TAlmacenFotos::PrepararBorrado(int codigo)
{
    FPendientes = std::make_unique<TFicherosPendientes>(FConexion);
    ExecSQL(QStringLiteral("delete from FDIMG where COD=?"), {codigo}, FConexion);
    // The code is never given again, so its full-size copies would be
    // reached by nothing either.
    BorrarSobrantes(PathImagenes(), codigo, {});
    const QString completas = CarpetaCompletasExistente();
    if (!completas.isEmpty())
        BorrarSobrantes(completas, codigo, {});
    FPendientes->Registrar();
}

void TAlmacenFotos::BorrarSobrantes(const QString &carpeta, int codigo, const QStringList &conservar)
{
    const QDir dir(carpeta);
    if (!dir.exists())
        return;
    const QStringList nombres =
        dir.entryList({QStringLiteral("img_%1_*.*").arg(codigo)}, QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    for (const QString &n : nombres)
        if (!conservar.contains(n))
            FPendientes->Borrar(dir.filePath(n));
}

void TAlmacenFotos::Confirmar()
{
    if (!FPendientes)
        return;
    const std::unique_ptr<TFicherosPendientes> p = std::move(FPendientes);
    p->Aplicar();
}

void TAlmacenFotos::Descartar()
{
    if (!FPendientes)
        return;
    FPendientes->Descartar();
    FPendientes.reset();
}
