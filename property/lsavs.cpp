/*
 * Builds the demands listing from fmavs, sorted by province and then by town name in Spanish
 * order. It prints the place and code columns, followed by the shared date, type, operation, size
 * and price columns.
 */
#include "lsavs.h"

TfrlstDemandas::TfrlstDemandas(QWidget *parent)
    : TfrListado(QStringLiteral("fmavs"),
                 {QStringLiteral("fecha"), QStringLiteral("tipo"), QStringLiteral("op"), QStringLiteral("tm_desde"),
                  QStringLiteral("hasta"), QStringLiteral("id")},
                 parent)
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
    // Demands print their date without the time, and tm_desde and hasta fill the size and price
    // places.
    d.Columnas << ColumnasDesdeFecha(TextoFecha, QStringLiteral("Sup.Min"), QStringLiteral("Precio hasta"));
    Disenar(std::move(d));
}
