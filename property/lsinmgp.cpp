/*
 * Builds a printable listing of the fminm records, sorted by province, with one column per field
 * and a heading printed wherever the province changes; the design is assembled field by field and
 * handed to Disenar once complete.
 */
#include "lsinmgp.h"

TfrlstInmueblesXpro::TfrlstInmueblesXpro(QWidget *parent)
    : TfrListado(QStringLiteral("fminm"), ColumnasListadoCartera, parent)
{
    setObjectName(QStringLiteral("frlstInmueblesXpro"));
    OrdenarPorNombres({clProvincia});

    TDisenoInforme d;
    d.Titulo = QStringLiteral("Imuebles agrupados por provincia");
    d.AltoDetalle = 5.6;
    TColumnaInforme provincia;   // the group header prints the name
    provincia.Titulo = QStringLiteral("Provincia");
    provincia.Ancho = 15.1;
    TColumnaInforme codigo = Columna(QStringLiteral("Cód."), 69.9, 17.2, clCod, TextoNumero);
    codigo.Cursiva = true;
    d.Columnas = {provincia, Columna(QStringLiteral("Poblacion"), 16.9, 51.1, clPueblo, TextoPlano), codigo};
    d.Columnas << ColumnasDesdeFecha(TextoFechaHora, QStringLiteral("Superficie"), QStringLiteral("Precio"));

    d.Grupo.Texto = [this](int fila) { return Valor(fila, clProvincia).toString(); };
    d.Grupo.Izquierda = 0.0;
    d.Grupo.Ancho = 68.0;
    // Inicios is derived from Registros() with the Texto function set just above, so it must
    // follow that line; since the listing is sorted by province first, each province's rows sit
    // together and head one group.
    d.Grupo.Inicios = TGrupoInforme::Cambios(Registros(), d.Grupo.Texto);
    Disenar(std::move(d));
}
