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

QString Tdmprovincias::NombreProvincia(int provincia)
{
    if (!tbProvincia->Active())
        return {};
    const QString pais = CodigoPais();
    if (pais.isEmpty() || !tbProvincia->FindKey({pais, provincia}))
        return {};
    return tbProvincia->FieldByName(QStringLiteral("provincia"))->AsString();
}

QString Tdmprovincias::NombrePueblo(int provincia, int pueblo)
{
    if (!tbPueblo->Active())
        return {};
    const QString pais = CodigoPais();
    if (pais.isEmpty() || !tbPueblo->Locate(QStringLiteral("pais;RefProvincia;idpueblo"), {pais, provincia, pueblo}))
        return {};
    return tbPueblo->FieldByName(QStringLiteral("pueblo"))->AsString();
}
