#pragma once
// Files that change together with rows of the database: pictures now,
// logos and packages later. Rows and files must always agree, also when a
// program is killed half-way through a save.
//
// A save, inside its write transaction:
//   TFicherosPendientes f;
//   f.Reemplazar(copiaMostrada, carpeta + "/img_7_0.jpg", aviso);  // temporary copy beside it
//   f.Borrar(carpeta + "/img_7_5.jpg");                             // no row names it any more
//   ... rows ...
//   f.Registrar();        // the operations go into KQPENDIENTES, in the same transaction
//   transaccion.commit();
//   f.Aplicar();          // renames and removals, then their records go
// and after a rollback f.Descartar() (the destructor does it too).
//
// A program killed after the commit leaves the operations recorded; the next
// start of any program that connects (Recuperar) carries them out. Killed
// before the commit, nothing was recorded and the temporaries are removed.
// Paths are recorded relative to the databases folder.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TFicherosPendientes {
public:
    explicit TFicherosPendientes(QString conexion = QStringLiteral("beta"));
    ~TFicherosPendientes();
    TFicherosPendientes(const TFicherosPendientes &) = delete;
    TFicherosPendientes &operator=(const TFicherosPendientes &) = delete;

    // A checked copy of `origen` beside `destino`, which it replaces after
    // the commit. Raises EInOutError with `mensaje` (and the reason).
    void Reemplazar(const QString &origen, const QString &destino, const QString &mensaje);
    // `fichero`, as it is now, is removed after the commit; a file put there
    // later by another save is left alone.
    void Borrar(const QString &fichero);
    bool Vacio() const { return FOperaciones.isEmpty(); }

    // Records the operations in the connection's open write transaction.
    void Registrar();
    // After the commit. Raises EInOutError when a file could not be put in
    // place; its record stays, so the next start tries again.
    void Aplicar();
    // After a rollback: the temporaries go, nothing else changes.
    void Descartar();

    // At the start of a program, under the write lock: carries out what a
    // save cut short recorded, and removes the temporaries that no save
    // owns from the folders where such files live.
    static void Recuperar(const QString &conexion = QStringLiteral("beta"));

    // Folders of the databases folder whose files change with rows.
    static QStringList Carpetas();
    // Names of temporary copies start with this.
    static QString PrefijoTemporal() { return QStringLiteral(".tmp-"); }

    // Tests only: runs before Aplicar carries out operation `indice` (from
    // 0), so a test can kill the program at that very moment.
    static std::function<void(int indice)> AntesDeOperacion;

private:
    struct TOperacion {
        QString temporal;    // empty: a removal
        QString destino;
        QString identidad;   // of the file to remove
    };
    static void CrearTabla(const QString &conexion);
    static bool Ejecutar(const TOperacion &op, QString *error);

    QString FConexion;
    QString FLote;
    QList<TOperacion> FOperaciones;
    bool FRegistrado = false;
};

// The identity of a file as the system gives it (device, inode, size,
// modification time): a file replaced under the same name has another.
QString IdentidadFichero(const QString &fichero);
