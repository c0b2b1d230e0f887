#include "lsavs.h"

QStringList SentenciaListadoDemandas()
{
    return QStringList{QStringLiteral("select provincias.provincia,"),
                       QStringLiteral("pueblos.pueblo,"),
                       QStringLiteral("fmavs.fecha,"),
                       QStringLiteral("fmavs.tipo,"),
                       QStringLiteral("fmavs.op,"),
                       QStringLiteral("fmavs.tm_desde,"),
                       QStringLiteral("fmavs.hasta,"),
                       QStringLiteral("fmavs.id"),
                       QString()}
           + LugaresListado(QStringLiteral("fmavs")) << QStringLiteral("order by provincias.provincia,pueblos.pueblo");
}

TfrlstDemandas::TfrlstDemandas(QWidget *parent) : TfrListado(SentenciaListadoDemandas(), parent)
{
    setObjectName(QStringLiteral("frlstDemandas"));
    OrdenarPorNombres({clProvincia, clPueblo});

    TDisenoInforme d;
    d.Titulo = QStringLiteral("Listado de demandas");
    d.AltoDetalle = 5.3;
    d.Columnas = {
        Columna(QStringLiteral("Provincia"), 0.0, 34.1, clProvincia, TextoPlano),
        Columna(QStringLiteral("Poblacion"), 36.0, 32.0, clPueblo, TextoPlano),
        Columna(QStringLiteral("Cód."), 69.9, 17.2, clCod, TextoNumero),
    };
    d.Columnas << ColumnasDesdeFecha(TextoFecha, QStringLiteral("Sup.Min"), QStringLiteral("Precio hasta"));
    Disenar(std::move(d));
}
