#pragma once
// One-line advert text of a property row of "fminm", held to a word budget.
#include <QString>
#include <QStringList>
#include <memory>

class TDataSet;

// Describes the current row of `row` (a dataset on "fminm"). maxPalabras 0
// means no budget; otherwise pieces stop once the count exceeds it.
QString DescripcionInmueble(TDataSet *row, int maxPalabras);

// The same description for row after row of one dataset: its columns are
// looked up once, so a pass over many rows pays for the text alone. Valid
// while the dataset stays open with the same columns.
class TDescriptorInmueble {
public:
    explicit TDescriptorInmueble(TDataSet *row);
    QString Describir(int maxPalabras) const;   // the current row

private:
    struct Campos;
    std::shared_ptr<const Campos> FCampos;
    TDataSet *FRow;
};
// The columns of "fminm" that DescripcionInmueble reads: a dataset that
// holds these describes its rows as one on the whole table does.
QStringList CamposDescripcion();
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
