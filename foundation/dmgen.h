#pragma once
// The one database connection "beta" of a program.
#include <QObject>
#include <QStringList>
#include <QString>
#include <QVariant>
#include "kqdataset.h"

class QSqlDatabase;

class Tdmgeneral : public QObject {
    Q_OBJECT
public:
    // Connecting also finishes the picture work a killed save left, under a
    // write lock of its own. Only vz, whose forms save pictures, does it:
    // the upgrade writes nothing outside its one transaction, and paises and
    // Terrolan never touch pictures.
    enum class Recuperacion { AlConectar, Ninguna };

    // Connects. A database that lacks one of `tablas` is refused, naming
    // them: vz passes TablasAplicacion(); the upgrade works on older tables.
    explicit Tdmgeneral(QObject *parent = nullptr, Recuperacion recuperacion = Recuperacion::AlConectar,
                        QStringList tablas = {});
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
    // Why the last connection or test failed.
    QString UltimoError() const { return m_error; }
    // The last connection failed because another program held the database.
    bool Ocupada() const { return m_ocupada; }
    QString RutaActual() const { return m_ruta; }

    TTable *tbtest;

    // Name of the Qt SQL driver; tests point it at a missing one.
    static QString NombreDriver;
    // How long a connection waits for another program's lock, in ms.
    static int EsperaOcupada;
    // Every table of the 3.1 layout that the main program uses.
    static const QStringList &TablasAplicacion();
    static QString FicheroBaseDatos(const QString &carpeta);
    // Raises EDatabaseError naming an empty, foreign or damaged file.
    static void ComprobarFichero(const QString &fichero);
    // How the suite says that `fichero` is no database of its own.
    static QString TextoFicheroAjeno(const QString &fichero);

private:
    void DataModuleCreate();
    void Recuperar();
    QStringList TablasQueFaltan(const QSqlDatabase &db, const QString &fichero);
    void Desconectar();
    Recuperacion m_recuperacion;
    QStringList m_tablas;
    QString m_ruta;
    bool m_fallo = false;
    bool m_ocupada = false;
    QString m_error;
};

extern Tdmgeneral *dmgeneral;
