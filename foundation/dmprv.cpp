#include "dmprv.h"

#include "udialog.h"
#include "ulog.h"
#include "upath.h"
#include "kqdialogs.h"

#include <QSqlError>
#include <QSqlQuery>

Tdmprovincias *dmprovincias = nullptr;

Tdmprovincias::Tdmprovincias(QObject *parent)
    : QObject(parent),
      tbPueblo(new TTable(QStringLiteral("pueblos"), this)),
      tbProvincia(new TTable(QStringLiteral("provincias"), this)),
      tbpaises(new TTable(QStringLiteral("FMPAIS"), this))
{
    // The whole primary key, so the engine reads the towns in its index's
    // order instead of sorting them all on opening.
    tbPueblo->IndexFieldNames = QStringLiteral("pais;RefProvincia;idpueblo");
    tbProvincia->IndexFieldNames = QStringLiteral("pais;IdProvincia");
    dmprovincias = this;
    DataModuleCreate();
}

Tdmprovincias::~Tdmprovincias()
{
    if (dmprovincias == this)
        dmprovincias = nullptr;
}

namespace {
// Only a list of tables that was read and lacks `t`: a failed read says nothing.
bool FaltaTabla(const TTable *t)
{
    QSqlQuery q(t->database());
    if (!q.prepare(QStringLiteral("select 1 from sqlite_master where type = 'table' and lower(name) = lower(?)")))
        return false;
    q.addBindValue(t->TableName);
    return q.exec() && !q.next();
}
} // namespace

void Tdmprovincias::DataModuleCreate()
{
    // Without a connection there is nothing to ask about: the program's own
    // test of the database tells the user what is wrong.
    if (!tbPueblo->database().isOpen())
        return;
    for (TTable *t : {tbPueblo, tbProvincia, tbpaises}) {
        try {
            t->Open();
        } catch (const std::exception &e) {
            // The package is offered only for a table that is not there: a
            // busy or damaged database is said as such.
            if (!FaltaTabla(t)) {
                ShowMessage(QStringLiteral("No se pueden abrir las tablas de provincias y municipios:\r")
                            + QString::fromStdString(e.what()));
                return;
            }
            const QString texto =
                QStringLiteral("Se ha producido un error al abrir las bases de datos de provincias\r"
                               "Este error generalmente es consecuencia de no tener instalado\r"
                               "el paquete de \"Provincias de España\"\r\rEste paquete se encuentra disponible en\r\r")
                + PaginaDescargas() + QStringLiteral("\r\r¿Quiere descargar e instalar este paquete?") + QStringLiteral("\r\r")
                + QString::fromStdString(e.what());
            if (MensajeDlg(texto, 2, {mbYes, mbNo}, 10) == mbYes)
                DescargarMunicipios();
            return;
        }
    }
}

void Tdmprovincias::Cerrar()
{
    m_consultaProvincia.reset();
    m_consultaPueblo.reset();
    m_provincias.clear();
    m_pueblos.clear();
    m_pueblosBuscados = 0;
    m_pueblosCompletos = false;
    for (TTable *t : {tbPueblo, tbProvincia, tbpaises})
        t->Close();
}

void Tdmprovincias::Abrir()
{
    Cerrar();
    DataModuleCreate();
}

QString Tdmprovincias::CodigoPais() const
{
    if (!tbpaises->Active() || tbpaises->IsEmpty())
        return {};
    return tbpaises->FieldByName(QStringLiteral("cod"))->AsString();
}

namespace {
constexpr int kPueblosUnoAUno = 64;
}

Tdmprovincias::MemoriaNombres::MemoriaNombres()
{
    if (dmprovincias)
        ++dmprovincias->m_memoria;
}

Tdmprovincias::MemoriaNombres::~MemoriaNombres()
{
    if (dmprovincias && --dmprovincias->m_memoria <= 0) {
        dmprovincias->m_memoria = 0;
        dmprovincias->m_provincias.clear();
        dmprovincias->m_pueblos.clear();
        dmprovincias->m_pueblosBuscados = 0;
        dmprovincias->m_pueblosCompletos = false;
    }
}

QString Tdmprovincias::NombreProvincia(int provincia)
{
    if (!tbProvincia->Active())
        return {};
    if (m_memoria > 0) {
        const auto it = m_provincias.constFind(provincia);
        if (it != m_provincias.constEnd())
            return *it;
    }
    const QString pais = CodigoPais();
    QString nombre;
    if (!pais.isEmpty())
        nombre = Nombre(m_consultaProvincia,
                        QStringLiteral("select provincia from provincias where pais=? and idProvincia=?"),
                        {pais, provincia});
    if (m_memoria > 0)
        m_provincias.insert(provincia, nombre);
    return nombre;
}

QString Tdmprovincias::NombrePueblo(int provincia, int pueblo)
{
    if (!tbPueblo->Active())
        return {};
    const QPair<qint64, qint64> clave(provincia, pueblo);
    if (m_memoria > 0) {
        auto it = m_pueblos.constFind(clave);
        if (it != m_pueblos.constEnd())
            return *it;
        if (m_pueblosCompletos)
            return {};
        // Past a few dozen towns one read of all of them is cheaper than a
        // statement per town; a short pass keeps asking one by one.
        if (++m_pueblosBuscados > kPueblosUnoAUno && CargarPueblos(CodigoPais())) {
            it = m_pueblos.constFind(clave);
            return it != m_pueblos.constEnd() ? *it : QString();
        }
    }
    const QString pais = CodigoPais();
    QString nombre;
    if (!pais.isEmpty())
        nombre = Nombre(m_consultaPueblo,
                        QStringLiteral("select pueblo from pueblos where pais=? and RefProvincia=? and idpueblo=?"),
                        {pais, provincia, pueblo});
    if (m_memoria > 0)
        m_pueblos.insert(clave, nombre);
    return nombre;
}

bool Tdmprovincias::CargarPueblos(const QString &pais)
{
    if (pais.isEmpty())
        return false;
    QSqlQuery q(tbPueblo->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select RefProvincia, idpueblo, pueblo from pueblos where pais=?"));
    q.addBindValue(pais);
    if (!q.exec()) {
        qCWarning(lcFoundation) << "town names not read at once:" << q.lastError().text();
        return false;
    }
    while (q.next())
        m_pueblos.insert(QPair<qint64, qint64>(q.value(0).toLongLong(), q.value(1).toLongLong()), q.value(2).toString());
    m_pueblosCompletos = true;
    return true;
}

QString Tdmprovincias::Nombre(std::unique_ptr<QSqlQuery> &consulta, const QString &sql, const QVariantList &clave)
{
    // Prepared once: the grid asks for a name per painted row, while it
    // paints, so a failure shows the name empty. A statement lost with a
    // closed connection is prepared again.
    for (int intento = 0; intento < 2; ++intento) {
        const QSqlDatabase db = tbProvincia->database();
        if (!consulta || consulta->driver() != db.driver()) {
            consulta = std::make_unique<QSqlQuery>(db);
            consulta->setForwardOnly(true);
            if (!consulta->prepare(sql)) {
                qCWarning(lcFoundation) << "name not looked up:" << consulta->lastError().text();
                consulta.reset();
                return {};
            }
        }
        for (int i = 0; i < clave.size(); ++i)
            consulta->bindValue(i, clave[i]);
        if (consulta->exec()) {
            const QString nombre = consulta->next() ? consulta->value(0).toString() : QString();
            consulta->finish();   // no statement stays open on the connection
            return nombre;
        }
        if (intento > 0)
            qCWarning(lcFoundation) << "name not looked up:" << consulta->lastError().text();
        consulta.reset();
    }
    // A name that cannot be read shows empty, as an unknown place does.
    return {};
}
