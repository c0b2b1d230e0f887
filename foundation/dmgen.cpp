#include "dmgen.h"

#include "udialog.h"
#include "udll.h"
#include "uesquema.h"
#include "ulog.h"
#include "upendientes.h"
#include "upath.h"
#include "kqdialogs.h"
#include "kqsqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

Tdmgeneral *dmgeneral = nullptr;
QString Tdmgeneral::NombreDriver = QStringLiteral("QSQLITE");
int Tdmgeneral::EsperaOcupada = 5000;

const QStringList &Tdmgeneral::TablasAplicacion()
{
    // As data/schema.sql makes them.
    static const QStringList tablas{QStringLiteral("fminm"),  QStringLiteral("FDIMG"),  QStringLiteral("FDDEL"),
                                    QStringLiteral("FMMSG"),  QStringLiteral("FMGST"),  QStringLiteral("FMAVS"),
                                    QStringLiteral("FMTIPS"), QStringLiteral("FMPAIS"), QStringLiteral("provincias"),
                                    QStringLiteral("pueblos")};
    return tablas;
}

Tdmgeneral::Tdmgeneral(QObject *parent, Recuperacion recuperacion, QStringList tablas)
    : QObject(parent), tbtest(new TTable(QStringLiteral("FMINM"), this)), m_recuperacion(recuperacion),
      m_tablas(std::move(tablas))
{
    dmgeneral = this;
    DataModuleCreate();
}

Tdmgeneral::~Tdmgeneral()
{
    if (dmgeneral == this)
        dmgeneral = nullptr;
    Desconectar();
}

void Tdmgeneral::Desconectar()
{
    tbtest->Close();
    const QString name = GetDatabaseName();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

void Tdmgeneral::DataModuleCreate()
{
    ConectarBD();
}

QString Tdmgeneral::FicheroBaseDatos(const QString &carpeta)
{
    return QDir(carpeta).filePath(QStringLiteral("beta.sqlite"));
}

void Tdmgeneral::ComprobarFichero(const QString &fichero)
{
    // SQLite would take an empty file for a new, empty database, say nothing
    // of a foreign one until the first statement, and of one cut short
    // until a statement reads where its end was.
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("No se puede leer la base de datos %1: %2").arg(fichero, f.errorString()));
    if (f.size() == 0)
        throw EDatabaseError(QStringLiteral("El fichero %1 está vacío: no es una base de datos de la aplicación.\r"
                                            "Restaure una copia de seguridad.").arg(fichero));
    static const QByteArray cabecera("SQLite format 3\0", 16);
    if (f.read(cabecera.size()) != cabecera)
        throw EDatabaseError(TextoFicheroAjeno(fichero) + u'.');
    if (BaseIncompleta(fichero))
        throw EDatabaseError(TextoBaseDanada(fichero));
}

QString Tdmgeneral::TextoFicheroAjeno(const QString &fichero)
{
    return QStringLiteral("El fichero %1 no es una base de datos de la aplicación").arg(fichero);
}

bool Tdmgeneral::PathCambiado() const
{
    return PathDatabases() != m_ruta;
}

void Tdmgeneral::ConectarBD()
{
    if (!PathCambiado())
        return;
    m_ruta = PathDatabases();
    m_ocupada = false;
    try {
        if (!QSqlDatabase::isDriverAvailable(NombreDriver))
            throw EDatabaseError(QStringLiteral("No se puede cargar el motor de bases de datos (error $2108)"));
        Desconectar();
        // mode=rw: a wrong folder fails instead of creating an empty database.
        const QString file = FicheroBaseDatos(m_ruta);
        if (!QFileInfo(m_ruta).isDir())
            throw EDatabaseError(QStringLiteral("No existe la carpeta de las bases de datos %1").arg(m_ruta));
        if (QFileInfo(file).isDir())
            throw EDatabaseError(QStringLiteral("%1 es una carpeta, no la base de datos de la aplicación.").arg(file));
        if (!QFileInfo(file).isFile())
            throw EDatabaseError(QStringLiteral("No existe la base de datos %1").arg(file));
        ComprobarFichero(file);
        QSqlDatabase db = QSqlDatabase::addDatabase(NombreDriver, GetDatabaseName());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(EsperaOcupada));
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
        if (!db.open())
            throw EDatabaseError(db.lastError().text());
        const QStringList faltan = TablasQueFaltan(db, file);
        if (!faltan.isEmpty()) {
            if (faltan.size() == m_tablas.size())
                throw EDatabaseError(TextoFicheroAjeno(file) + u'.');
            throw EDatabaseError((faltan.size() == 1 ? QStringLiteral("A la base de datos %1 le falta la tabla %2.")
                                                     : QStringLiteral("A la base de datos %1 le faltan las tablas %2."))
                                     .arg(file, faltan.join(QStringLiteral(", ")))
                                 + QStringLiteral("\rRestaure una copia de seguridad."));
        }
        AjustarConexion(db);
        m_fallo = false;
        m_error.clear();
        if (m_recuperacion == Recuperacion::AlConectar)
            Recuperar();
    } catch (const std::exception &e) {
        m_error = QString::fromStdString(e.what());
        if (m_error.contains(QLatin1String("error $2108")))
            InstalarMotorBD();
        m_fallo = true;
        // Nothing may run on a database that failed its checks: the
        // program's own test then says why, instead of a later reader.
        Desconectar();
    }
}

// Reading the table list is also the first read of the file: a database
// that another program holds, or that is damaged, says so here.
QStringList Tdmgeneral::TablasQueFaltan(const QSqlDatabase &db, const QString &fichero)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select lower(name) from sqlite_master where type = 'table'"))) {
        if (BaseOcupada(q.lastError())) {
            m_ocupada = true;
            throw EDatabaseError(TextoBaseOcupada(QStringLiteral("No se puede abrir %1").arg(fichero)));
        }
        if (BaseDanada(q.lastError()))
            throw EDatabaseError(TextoBaseDanada(fichero));
        throw EDatabaseError(QStringLiteral("%1 no es una base de datos válida: %2").arg(fichero, q.lastError().text()));
    }
    QStringList hay;
    while (q.next())
        hay << q.value(0).toString();
    QStringList faltan;
    for (const QString &t : m_tablas)
        if (!hay.contains(t.toLower()))
            faltan << t;
    return faltan;
}

void Tdmgeneral::ReintentarConexion()
{
    if (m_fallo)
        m_ruta.clear();
    ConectarBD();
}

void Tdmgeneral::Recuperar()
{
    // A save or a backup cut short by a crash is finished or cleared before
    // anything reads the pictures; a failure here is retried at the next start.
    // Another program's database, set by mistake as ours, is never written.
    try {
        if (TTable::tableExists(QSqlDatabase::database(GetDatabaseName(), false), QStringLiteral("FMINM")))
            TFicherosPendientes::Recuperar(GetDatabaseName());
    } catch (const std::exception &e) {
        qCWarning(lcFoundation) << "pending files not recovered:" << e.what();
    }
    LimpiarCopiasParciales(PathBackup());
}

bool Tdmgeneral::FaltaIndiceCartera() const
{
    QSqlQuery q(QSqlDatabase::database(GetDatabaseName(), false));
    q.prepare(QStringLiteral("select 1 from sqlite_master where type = 'index' and name = 'IX_FMINM_LUGAR'"));
    return q.exec() && !q.next();
}

void Tdmgeneral::CompletarEstructura()
{
    // The main window filters and lists places by province and town; without
    // this index every start reads the whole portfolio several times. Only
    // the main program makes it: the other programs must not write on connecting.
    try {
        ExecSQL(QStringLiteral("create index if not exists IX_FMINM_LUGAR on fminm (COD_PROV, COD_POB)"), {},
                GetDatabaseName());
    } catch (const std::exception &e) {
        qCWarning(lcFoundation) << "portfolio index not made:" << e.what();
    }
    // Who asked for a demand is kept with it; older databases lack the columns.
    try {
        AsegurarColumnas(GetDatabaseName(), QStringLiteral("FMAVS"),
                         {{QStringLiteral("NOMBRE"), QStringLiteral("VARCHAR(60)")},
                          {QStringLiteral("TEL_MAIL"), QStringLiteral("VARCHAR(60)")},
                          {QStringLiteral("HORARIO"), QStringLiteral("VARCHAR(30)")}});
    } catch (const std::exception &e) {
        qCWarning(lcFoundation) << "demand columns not added:" << e.what();
    }
}

bool Tdmgeneral::ProbarBD()
{
    if (m_fallo) {
        ShowMessage(QStringLiteral("No se ha podido abrir la base de datos.\r") + m_error);
        return false;
    }
    try {
        tbtest->Close();
        tbtest->Open();
        return true;
    } catch (const std::exception &e) {
        m_error = QString::fromStdString(e.what());
        ShowMessage(m_error);
        return false;
    }
}

bool Tdmgeneral::BorrarRegistro(const QString &tabla, const QString &condicion, const QVariantList &valores)
{
    if (MensajeDlg(QStringLiteral("¿Desea borrar este registro?"), 0, {mbYes, mbNo}, 10) != mbYes)
        return false;
    try {
        static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!ident.match(tabla).hasMatch())
            throw EDatabaseError(QStringLiteral("Nombre de tabla no válido: %1").arg(tabla));
        ExecSQL(QStringLiteral("delete from %1 where %2").arg(tabla, condicion), valores, GetDatabaseName());
        return true;
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("No se ha podido borrar el registro:\r%1").arg(QString::fromStdString(e.what())));
        return false;
    }
}

void Tdmgeneral::Reabrir(TDataSet *dataset)
{
    dataset->Close();
    dataset->Open();
}
