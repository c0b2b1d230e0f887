#include "umigra.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "dmgen.h"
#include "kqcomando.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqini.h"
#include "kqlauncher.h"
#include "kqscript.h"
#include "kqsqlite.h"
#include "ubarra.h"
#include "upath.h"

Q_LOGGING_CATEGORY(lcUpgrade, "casmira.upgrade")

namespace {

const QString kConexion = QStringLiteral("beta");
const QString kPais = QStringLiteral("ES");
const QString kEnUso = QStringLiteral("Seguramente el programa esta en uso. ");

// The 3.1 tables, as a new database has them.
const QString kCrearPaises = QStringLiteral(
    "CREATE TABLE FMPAIS (\n"
    "  \"cod\" VARCHAR(5) PRIMARY KEY,\n"
    "  \"pais\" VARCHAR(50)\n"
    ")");
const QString kCrearProvincias = QStringLiteral(
    "CREATE TABLE provincias (\n"
    "  \"pais\" VARCHAR(5) NOT NULL,\n"
    "  \"idProvincia\" INTEGER NOT NULL,\n"
    "  \"provincia\" VARCHAR(50),\n"
    "  PRIMARY KEY (\"pais\", \"idProvincia\")\n"
    ")");
const QString kCrearPueblos = QStringLiteral(
    "CREATE TABLE pueblos (\n"
    "  \"pais\" VARCHAR(5) NOT NULL,\n"
    "  \"RefProvincia\" INTEGER NOT NULL,\n"
    "  \"idpueblo\" INTEGER NOT NULL,\n"
    "  \"pueblo\" VARCHAR(50),\n"
    "  PRIMARY KEY (\"pais\", \"RefProvincia\", \"idpueblo\")\n"
    ")");

// The 3.0 tables are moved aside under these names while their rows are
// copied into the new ones, and dropped at the end.
const QString kProvinciasViejas = QStringLiteral("provincias_30");
const QString kPueblosViejos = QStringLiteral("pueblos_30");

// Towns copied per statement, so the bar moves during a long copy.
constexpr int kTramo = 4096;

struct TCampoNuevo {
    const char *tabla;
    const char *campo;
    TFieldType tipo;
    int tamano;
    const char *columna = nullptr;   // its spelling in the 3.1 table, when another
};

// In the order they are added. The tips' title is made as a new 3.1 table
// spells it.
const TCampoNuevo kCamposNuevos[] = {
    {"FMTIPS", "TITLE", TFieldType::ftString, 50, "title"},
    {"FMINM", "PUB_CAB", TFieldType::ftString, 80},
    {"FMINM", "PUB_PIE", TFieldType::ftString, 80},
    {"FMINM", "PUB_BODY", TFieldType::ftMemo, 0},
    {"FMINM", "PUB_TR_CAB", TFieldType::ftString, 80},
    {"FMINM", "PUB_TR_PIE", TFieldType::ftString, 80},
    {"FMINM", "PUB_TR_BODY", TFieldType::ftMemo, 0},
    {"FMINM", "PUB_MAX_PAL", TFieldType::ftInteger, 0},
    {"FMINM", "PUB_INC", TFieldType::ftInteger, 0},
    {"FMINM", "PUB_IPRECIO", TFieldType::ftInteger, 0},
    {"FMINM", "PUB_ISUP", TFieldType::ftInteger, 0},
    {"FMINM", "PUB_IESCAP", TFieldType::ftInteger, 0},
};

QSqlDatabase Base()
{
    return QSqlDatabase::database(kConexion, false);
}

// The upgrade's own statements; the row copies run under their table's text.
int EjecutarSQL(const QString &sql, const QVariantList &valores = {})
{
    TextoBarra(QStringLiteral("ejecutando consulta..."));
    return ExecSQL(sql, valores, kConexion);
}

qint64 Contar(const QString &tabla)
{
    return SelectValue(QStringLiteral("select count(*) from %1").arg(tabla), {}, kConexion).toLongLong();
}

bool TieneColumna(const QString &tabla, const QString &columna)
{
    return Base().record(tabla).contains(columna);
}

QString TextoTipoCampo(TFieldType tipo, int tamano)
{
    switch (tipo) {
    case TFieldType::ftString:
        return QStringLiteral("VARCHAR(%1)").arg(tamano);
    case TFieldType::ftInteger:
        return QStringLiteral("INTEGER");
    case TFieldType::ftFloat:
        return QStringLiteral("REAL");
    case TFieldType::ftMemo:
        return QStringLiteral("TEXT");
    default:
        return QString();
    }
}

void AnadirCampo(const TCampoNuevo &nuevo)
{
    const QString tabla = QLatin1String(nuevo.tabla);
    const QString columna = QLatin1String(nuevo.columna ? nuevo.columna : nuevo.campo);
    TextoBarra(QStringLiteral("Cambiando tabla %1 campo %2").arg(tabla, QLatin1String(nuevo.campo)));
    if (!TTable::tableExists(Base(), tabla))
        throw EDatabaseError(QStringLiteral("No existe la tabla %1").arg(tabla));
    if (TieneColumna(tabla, columna))
        return;
    EjecutarSQL(QStringLiteral("alter table %1 add \"%2\" %3").arg(tabla, columna, TextoTipoCampo(nuevo.tipo, nuevo.tamano)));
}

bool DeVersion30(const QString &tabla)
{
    return !TieneColumna(tabla, QStringLiteral("pais"));
}

// Spain is stored only where this run makes the table or gives rows its
// code: data that hold another country alone keep it as their first (vz's
// country) and only one. Other countries already stored stay as they are.
void CrearPaises()
{
    const bool nueva = !TTable::tableExists(Base(), QStringLiteral("FMPAIS"));
    if (nueva)
        EjecutarSQL(kCrearPaises);
    if (!nueva && !DeVersion30(QStringLiteral("provincias")) && !DeVersion30(QStringLiteral("pueblos")))
        return;
    if (SelectValue(QStringLiteral("select count(*) from FMPAIS where cod = ?"), {kPais}, kConexion).toInt() == 0)
        EjecutarSQL(QStringLiteral("insert into FMPAIS (cod, pais) values (?, ?)"), {kPais, QStringLiteral("España")});
}

// The old table steps aside and the new one takes its name, so the new one
// is created by the very statement a new database has.
void Apartar(const QString &tabla, const QString &vieja, const QString &crear)
{
    EjecutarSQL(QStringLiteral("alter table %1 rename to %2").arg(tabla, vieja));
    EjecutarSQL(crear);
}

void CopiarProvincias()
{
    // Two rows of one province leave the last one, as an edit over it would.
    const int n = ExecSQL(QStringLiteral("insert into provincias (pais, idProvincia, provincia) "
                                             "select ?, idProvincia, Provincia from %1 where rowid in "
                                             "(select max(rowid) from %1 group by idProvincia)")
                                  .arg(kProvinciasViejas),
                          {kPais}, kConexion);
    PosicionBarra(n);
}

// Copies the towns of one stretch row by row, after the new key refused the
// stretch as a whole: a town that cannot be stored (a key part missing, or
// its key taken by an earlier town) is named to the user and left out.
// Gives the number of towns copied and adds the ones left out.
int CopiarPueblosUnoAUno(qint64 desde, qint64 hasta, qint64 *rechazados)
{
    TQuery q;
    q.DatabaseName = kConexion;
    q.SQL = QStringLiteral("select refProvincia, idpueblo, Pueblo from %1 where rowid > ? and rowid <= ? order by rowid")
                .arg(kPueblosViejos);
    q.setParams({desde, hasta});
    q.Open();
    int copiados = 0;
    for (int i = 0; i < q.RecordCount(); ++i) {
        const QVariant provincia = q.ValueAt(i, 0);
        const QVariant pueblo = q.ValueAt(i, 1);
        const bool ocupado = !provincia.isNull() && !pueblo.isNull()
                             && SelectValue(QStringLiteral("select count(*) from pueblos where pais = ? and "
                                                           "RefProvincia = ? and idpueblo = ?"),
                                            {kPais, provincia, pueblo}, kConexion).toInt() > 0;
        if (provincia.isNull() || pueblo.isNull() || ocupado) {
            ShowMessage(q.ValueAt(i, 2).toString());
            ++*rechazados;
            continue;
        }
        ExecSQL(QStringLiteral("insert into pueblos (pais, RefProvincia, idpueblo, pueblo) values (?, ?, ?, ?)"),
                {kPais, provincia, pueblo, q.ValueAt(i, 2)}, kConexion);
        ++copiados;
    }
    return copiados;
}

// The towns go over in stretches of rowids, so the bar moves during a long
// copy. Gives the number of towns left out.
qint64 CopiarPueblos()
{
    const QVariant ultimo = SelectValue(QStringLiteral("select max(rowid) from %1").arg(kPueblosViejos), {}, kConexion);
    if (ultimo.isNull())
        return 0;
    const qint64 hasta = ultimo.toLongLong();
    const QString copia = QStringLiteral("insert into pueblos (pais, RefProvincia, idpueblo, pueblo) "
                                         "select ?, refProvincia, idpueblo, Pueblo from %1 "
                                         "where rowid > ? and rowid <= ?")
                              .arg(kPueblosViejos);
    const QString finTramo = QStringLiteral("select rowid from %1 where rowid > ? order by rowid limit 1 offset ?")
                                 .arg(kPueblosViejos);
    qint64 desde = SelectValue(QStringLiteral("select min(rowid) from %1").arg(kPueblosViejos), {}, kConexion)
                       .toLongLong() - 1;
    qint64 rechazados = 0;
    while (desde < hasta) {
        const QVariant fin = SelectValue(finTramo, {desde, kTramo - 1}, kConexion);
        const qint64 tope = fin.isNull() ? hasta : fin.toLongLong();
        int copiados = 0;
        try {
            copiados = ExecSQL(copia, {kPais, desde, tope}, kConexion);
        } catch (const EDatabaseError &e) {
            // The failed statement left nothing behind; what the database
            // refuses for another reason, the row by row copy raises again.
            qCDebug(lcUpgrade) << "towns copied one by one:" << e.what();
            copiados = CopiarPueblosUnoAUno(desde, tope, &rechazados);
        }
        AvanzarBarra(copiados);
        desde = tope;
    }
    return rechazados;
}

// Before the old table goes: the new one holds every row it should.
void ComprobarCopia(const QString &nueva, qint64 esperadas)
{
    const qint64 copiadas = Contar(nueva);
    if (esperadas != copiadas)
        throw EDatabaseError(QStringLiteral("La tabla %1 tiene %2 filas de las %3 de la tabla anterior")
                                 .arg(nueva).arg(copiadas).arg(esperadas));
}

// A script the upgrade will not run; its message is shown as it is.
class EScriptRechazado : public std::runtime_error {
public:
    explicit EScriptRechazado(const QString &mensaje) : std::runtime_error(mensaje.toStdString()) {}
};

// The script's statements, read and checked before the upgrade changes
// anything; none when the file is missing (said when its turn comes).
// Statements end on a line holding ";": what follows the last such line is
// never run. A transaction statement would end the upgrade's own
// transaction half-way, so such a script is refused whole.
std::optional<QStringList> LeerScript(const QString &fichero)
{
    if (!QFileInfo::exists(fichero))
        return std::nullopt;
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer %1: %2").arg(fichero, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("No se puede leer %1: %2").arg(fichero, f.errorString()));
    QStringList lineas = KqIniFile::decode(bytes).split(u'\n');
    while (!lineas.isEmpty() && !lineas.constLast().contains(u';'))
        lineas.removeLast();
    const QStringList sentencias = DividirScript(lineas.join(u'\n'));
    for (const QString &s : sentencias)
        if (EsOrdenDeTransaccion(s))
            throw EScriptRechazado(QStringLiteral("El fichero %1 contiene la orden \"%2\", que no se puede ejecutar "
                                                  "durante la actualización.\rNo se ha cambiado nada.")
                                       .arg(fichero, s));
    return sentencias;
}

// A statement that fails is shown and the script goes on.
void EjecutarScriptMigracion(const QString &fichero, const std::optional<QStringList> &script)
{
    if (!script) {
        ShowMessage(QStringLiteral("El fichero %1 no existe").arg(fichero));
        return;
    }
    TextoBarra(QStringLiteral("cargando script...") + QFileInfo(fichero).fileName());
    const QStringList &sentencias = *script;
    for (int desde = 0; desde < sentencias.size();) {
        QString error;
        const int fallo = EjecutarScript(sentencias.mid(desde), kConexion, &error);
        if (fallo < 0)
            break;
        const QString sentencia = sentencias.at(desde + fallo);
        // The engine may have undone the whole upgrade with this statement:
        // nothing after it may run outside the transaction.
        QSqlDatabase db = QSqlDatabase::database(kConexion);
        if (!TransaccionAbierta(db))
            throw EScriptRechazado(QStringLiteral("La orden \"%1\" del fichero %2 ha deshecho la actualización:\r%3\r"
                                                  "No se ha cambiado nada.")
                                       .arg(sentencia.section(u'\n', -1).trimmed(), fichero, error));
        ShowMessage(sentencia.section(u'\n', -1) + QStringLiteral("\r") + error);
        desde += fallo + 1;
    }
}

QString FicheroScript()
{
    return QDir(DirectorioPrograma()).filePath(QStringLiteral("casmira31.sql"));
}

// Provinces and towns: while `tabla` lacks the country column, the old one
// steps aside and `copiar` fills a new one from it, given the old rows'
// count and giving the rows the new table must hold. Gives that number, or
// -1 when the table was in 3.1 form already.
qint64 PasarTabla(const QString &tabla, const QString &vieja, const QString &crear, const QString &texto,
                  const std::function<qint64(qint64)> &copiar)
{
    const bool deVersion30 = DeVersion30(tabla);
    if (deVersion30)
        Apartar(tabla, vieja, crear);
    const qint64 filas = Contar(deVersion30 ? vieja : tabla);
    ReiniciarBarra(int(filas), texto);
    if (deVersion30)
        return copiar(filas);
    PosicionBarra(int(filas));
    return -1;
}

qint64 PasarProvincias()
{
    return PasarTabla(QStringLiteral("provincias"), kProvinciasViejas, kCrearProvincias, QStringLiteral("Tabla provincias"),
                      [](qint64) {
                          CopiarProvincias();
                          return SelectValue(QStringLiteral("select count(distinct idProvincia) from %1")
                                                 .arg(kProvinciasViejas), {}, kConexion).toLongLong();
                      });
}

qint64 PasarPueblos()
{
    return PasarTabla(QStringLiteral("pueblos"), kPueblosViejos, kCrearPueblos, QStringLiteral("Tabla pueblos/municipios"),
                      [](qint64 filas) { return filas - CopiarPueblos(); });
}

void QuitarTablasViejas(qint64 provincias, qint64 pueblos)
{
    TextoBarra(QStringLiteral("Ejecutando temporales"));
    if (provincias >= 0)
        ComprobarCopia(QStringLiteral("provincias"), provincias);
    if (pueblos >= 0)
        ComprobarCopia(QStringLiteral("pueblos"), pueblos);
    TextoBarra(QStringLiteral("Eliminando temporales"));
    if (provincias >= 0)
        EjecutarSQL(QStringLiteral("drop table %1").arg(kProvinciasViejas));
    if (pueblos >= 0)
        EjecutarSQL(QStringLiteral("drop table %1").arg(kPueblosViejos));
}

void AnadirCampos()
{
    TextoBarra(QStringLiteral("Insertando nuevos campos"));
    AnadirCampo(kCamposNuevos[0]);
    EjecutarSQL(QStringLiteral("update FMTIPS set title = ? where title = ? or title is null"),
                {QStringLiteral("#1"), QStringLiteral("")});
    for (const TCampoNuevo &c : std::span(kCamposNuevos).subspan(1))
        AnadirCampo(c);
}

void ActualizarDatos(bool conScript)
{
    const std::optional<QStringList> script = conScript ? LeerScript(FicheroScript()) : std::nullopt;
    TTransaction transaccion(kConexion);
    CrearPaises();
    const qint64 provincias = PasarProvincias();
    const qint64 pueblos = PasarPueblos();
    QuitarTablasViejas(provincias, pueblos);
    AnadirCampos();
    if (conScript)
        EjecutarScriptMigracion(FicheroScript(), script);
    transaccion.commit();
}

} // namespace

ResultadoMigracion EjecutarMigracion(bool conScript)
{
    // Without its settings the upgrade would work on the default databases
    // folder, and its "Update" would be written into a file it cannot read.
    if (!FicheroIniLegible())
        return ResultadoMigracion::SinAjustes;
    std::unique_ptr<Tdmgeneral> datos;
    QString fallo;   // the message of a failed run
    {
        IniciarBarra(QStringLiteral("Aplicando cambios para (ver. 30.35)"), QStringLiteral("modifcando..."), 100);
        const auto cierre = qScopeGuard([] { CerrarBarra(); });
        datos = std::make_unique<Tdmgeneral>(nullptr, Tdmgeneral::Recuperacion::Ninguna);
        if (datos->FalloConexion()) {
            CerrarBarra();
            // A missing engine has been reported already.
            if (!datos->UltimoError().contains(QLatin1String("error $2108")))
                ShowMessage(QStringLiteral("No se ha podido abrir la base de datos.\r") + datos->UltimoError());
            return ResultadoMigracion::SinConexion;
        }
        QCoreApplication::setApplicationName(QStringLiteral("Actualizacion..."));
        TextoBarra(QStringLiteral("Abierta Base de datos."));
        try {
            ActualizarDatos(conScript);
        } catch (const EScriptRechazado &e) {
            fallo = QString::fromStdString(e.what());
        } catch (...) {
            fallo = kEnUso + TextoExcepcion(std::current_exception());
        }
    }
    datos.reset();
    if (!fallo.isEmpty()) {
        qCWarning(lcUpgrade).noquote() << "upgrade not done:" << fallo;
        ShowMessage(fallo);
        return ResultadoMigracion::Fallida;
    }

    // Written before the upgrade is called done: without it vz would start
    // Migrasta again, which then finds nothing left to do.
    try {
        EscribirIni(QStringLiteral("Preferencias"), QStringLiteral("Update"), QStringLiteral("30.35"));
    } catch (...) {
        const QString motivo = TextoExcepcion(std::current_exception());
        qCWarning(lcUpgrade).noquote() << "data version not written:" << motivo;
        ShowMessage(QStringLiteral("Los datos se han actualizado, pero no se ha podido anotar la versión en %1:\r%2")
                        .arg(FicheroIni(), motivo));
        return ResultadoMigracion::Fallida;
    }
    ShowMessage(QStringLiteral("Actualización completada"));
    if (QFileInfo::exists(FicheroScript()) && !QFile::remove(FicheroScript()))
        qCWarning(lcUpgrade).noquote() << "script not removed:" << FicheroScript();
    LanzarPrograma(ProgramaSuite(QStringLiteral("vz")));
    return ResultadoMigracion::Completada;
}
