#pragma once
// The one database connection "beta" of a program.
#include <QObject>
#include <QString>
#include <QVariant>
#include "kqdataset.h"

class Tdmgeneral : public QObject {
    Q_OBJECT
public:
    // Connecting also finishes the picture work a killed save left, under a
    // write lock of its own. Only vz, whose forms save pictures, does it:
    // the upgrade writes nothing outside its one transaction, and paises and
    // Terrolan never touch pictures.
    enum class Recuperacion { AlConectar, Ninguna };

    explicit Tdmgeneral(QObject *parent = nullptr, Recuperacion recuperacion = Recuperacion::AlConectar);   // connects
    ~Tdmgeneral() override;

    QString GetDatabaseName() const { return QStringLiteral("beta"); }
    bool PathCambiado() const;
    void ConectarBD();
    // Connects again also to the same folder when the last attempt failed:
    // a disk may have been plugged in meanwhile.
    void ReintentarConexion();
    bool ProbarBD();
    // The main program's one-time additions to an older database: the
    // portfolio's place index and the demand columns. Connecting alone
    // writes nothing of these.
    bool FaltaIndiceCartera() const;
    void CompletarEstructura();
    // Asks, then deletes the rows of `tabla` matching `condicion`, whose
    // "?" placeholders take `valores`. Both texts come from the program.
    bool BorrarRegistro(const QString &tabla, const QString &condicion, const QVariantList &valores);
    void Reabrir(TDataSet *dataset);

    bool FalloConexion() const { return m_fallo; }
    QString UltimoError() const { return m_error; }
    QString RutaActual() const { return m_ruta; }

    TTable *tbtest;

    // Name of the Qt SQL driver; tests point it at a missing one.
    static QString NombreDriver;
    static QString FicheroBaseDatos(const QString &carpeta);
    // Raises EDatabaseError naming an empty or foreign file.
    static void ComprobarFichero(const QString &fichero);
    // How the suite says that `fichero` is no database of its own.
    static QString TextoFicheroAjeno(const QString &fichero);

private:
    void DataModuleCreate();
    void Recuperar();
    Recuperacion m_recuperacion;
    QString m_ruta;
    bool m_fallo = false;
    QString m_error;
};

extern Tdmgeneral *dmgeneral;
