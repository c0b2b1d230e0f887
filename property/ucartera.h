#pragma once
// Which properties the main window's grid shows and in what order, as a plain
// value, and the statement over "fminm" that reads them. The window fills the
// value from its filter bar and the grid's sort; the statement keeps every
// value bound ("?", in order) and names only columns from this unit.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "kqDBGRID.h"

// Limits of the price filter; index i of the price combo is entry i.
extern const QStringList TablaPrecios;

// The grid's columns, in the order the statement selects them.
extern const QStringList CamposRejilla;

struct TFiltroCartera {
    bool Activo = false;          // off: every property, whatever the controls say
    QString Provincia;            // picker values; empty: none chosen
    QString Pueblo;
    int Tipo = -1;                // codes; -1: any
    int Operacion = -1;
    int Precio = -1;              // index into TablaPrecios; -1 or out of range: any price
    QString CampoOrden;           // sorted only when it names one of CamposOrden
    TkqModoOrden ModoOrden = moNada;
    QStringList CamposOrden;      // the columns a sort may name: the grid's own
};

// One line per clause: "select <columnas> from fminm", the filter lines
// ("where cod_prov=?", "and cod_pob=?", ...) and "order by <campo> asc|desc".
// `valores` receives the values of the "?" in order.
QStringList SentenciaCartera(const TFiltroCartera &filtro, const QStringList &columnas, QVariantList *valores);

// The filter's rows in code order, after the code `tras` (from the first when
// it is null), at most `filas` of them (all when 0); the sort is ignored.
QStringList SentenciaTramoCartera(const TFiltroCartera &filtro, const QStringList &columnas, const QVariant &tras,
                                  int filas, QVariantList *valores);
