#include "dmprv.h"

#include "udialog.h"
#include "upath.h"
#include "kqdialogs.h"

Tdmprovincias *dmprovincias = nullptr;

Tdmprovincias::Tdmprovincias(QObject *parent)
    : QObject(parent),
      tbPueblo(new TTable(QStringLiteral("pueblos"), this)),
      tbProvincia(new TTable(QStringLiteral("provincias"), this)),
      tbpaises(new TTable(QStringLiteral("FMPAIS"), this))
{
    tbPueblo->IndexFieldNames = QStringLiteral("pais;RefProvincia");
    tbProvincia->IndexFieldNames = QStringLiteral("pais;IdProvincia");
    dmprovincias = this;
    DataModuleCreate();
}

Tdmprovincias::~Tdmprovincias()
{
    if (dmprovincias == this)
        dmprovincias = nullptr;
}

void Tdmprovincias::DataModuleCreate()
{
    for (TTable *t : {tbPueblo, tbProvincia, tbpaises}) {
        try {
            t->Open();
        } catch (const std::exception &e) {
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

QString Tdmprovincias::CodigoPais() const
{
    if (!tbpaises->Active() || tbpaises->IsEmpty())
        return {};
    return tbpaises->FieldByName(QStringLiteral("cod"))->AsString();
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
    if (!pais.isEmpty() && tbProvincia->FindKey({pais, provincia}))
        nombre = tbProvincia->FieldByName(QStringLiteral("provincia"))->AsString();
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
        const auto it = m_pueblos.constFind(clave);
        if (it != m_pueblos.constEnd())
            return *it;
    }
    const QString pais = CodigoPais();
    QString nombre;
    if (!pais.isEmpty() && tbPueblo->Locate(QStringLiteral("pais;RefProvincia;idpueblo"), {pais, provincia, pueblo}))
        nombre = tbPueblo->FieldByName(QStringLiteral("pueblo"))->AsString();
    if (m_memoria > 0)
        m_pueblos.insert(clave, nombre);
    return nombre;
}
