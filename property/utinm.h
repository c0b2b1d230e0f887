#pragma once
// One-line advert text of a property row of "fminm", held to a word budget.
#include <QString>

class TDataSet;

// Describes the current row of `row` (a dataset on "fminm"). maxPalabras 0
// means no budget; otherwise pieces stop once the count exceeds it.
QString DescripcionInmueble(TDataSet *row, int maxPalabras);
inline void DescripcionInmueble(TDataSet *row, int maxPalabras, QString &texto)
{
    texto = DescripcionInmueble(row, maxPalabras);
}

// Blanks (code 32) plus one when there is at least one blank, else 0.
int ContarPalabras(const QString &texto);

// "3 Dormitorios", "1 Baño", "0 Dormitorio": plural only above 1.
QString TextoCantidad(int n, const QString &palabra);
inline void TextoCantidad(int n, const QString &palabra, QString &texto)
{
    texto = TextoCantidad(n, palabra);
}
