#pragma once
// The pictures of a property: rows of FDIMG and the files "img_<cod>_<i><ext>"
// in the picture folder ("images": the copy shown) and the full-size folder
// ("imagesf": the picture a shown copy was reduced from). Rows and files
// change together: a save prepares everything inside its write transaction
// and puts the files in place after the commit; a save cut short by a crash
// is finished by the next start of any program (TFicherosPendientes).
//
//   TAlmacenFotos fotos;
//   TTransaction t;
//   ... the property row ...
//   fotos.Preparar(codigo, galeria);   // rows, temporary copies, records
//   t.commit();
//   fotos.Confirmar();                 // files in place
// On any error before the commit: fotos.Descartar() (the destructor does it).
#include <QList>
#include <QString>
#include <memory>

class TFicherosPendientes;

// One picture as the gallery holds it.
struct TFoto {
    QString mostrado;      // the file shown: a stored picture or a reduced/rotated copy
    QString completa;      // the full-size picture to keep; empty when there is none
    QString origen;        // the file the user chose (PATHORIGEN)
    qint64 tamano = 0;     // bytes of `mostrado`
    QString descripcion;
};

class TAlmacenFotos {
public:
    explicit TAlmacenFotos(QString conexion = QStringLiteral("beta"));
    ~TAlmacenFotos();

    // The stored pictures of `codigo` in order, with their files' paths
    // (whether or not the files exist).
    QList<TFoto> Leer(int codigo) const;

    // Inside the open write transaction: the pictures of `codigo` become
    // `fotos` (positions 0, 1, ...). Files no row names any more are to go.
    // Raises; nothing on disk has changed then. A description that is one
    // stored for `codigo` is kept whole; a new one longer than the column
    // raises EValorCampo naming the picture by its position ("la
    // descripción de la foto 2").
    void Preparar(int codigo, const QList<TFoto> &fotos);
    // Inside the open write transaction: every row and file of `codigo` is to go.
    void PrepararBorrado(int codigo);
    // After the commit. Raises when a file could not be put in place (the
    // next start finishes it).
    void Confirmar();
    // After a rollback.
    void Descartar();

    static QString NombreImagen(int codigo, int orden, const QString &extension);

private:
    void BorrarSobrantes(const QString &carpeta, int codigo, const QStringList &conservar);

    QString FConexion;
    std::unique_ptr<TFicherosPendientes> FPendientes;
};
