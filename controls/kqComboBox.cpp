/*
 * Shows names from a fixed list in a drop-down while callers read and write each name's code,
 * which is its position in the loaded list. CargarElementos records every name with that code and
 * inserts it into a case-insensitively sorted visible list, and SetCodigo and GetCodigo translate
 * between code and visible item by matching text. TkqComboTipos and TkqComboOPs are the same box
 * loaded with TablaTipos or TablaOperaciones.
 */
#include "kqComboBox.h"

const QStringList TablaTipos = {
    QStringLiteral("cualquiera"),     QStringLiteral("Planta"),         QStringLiteral("Atico"),
    QStringLiteral("Estudio"),        QStringLiteral("Apartamento"),    QStringLiteral("Casa"),
    QStringLiteral("Chalet"),         QStringLiteral("Adosado"),        QStringLiteral("Local"),
    QStringLiteral("Nave"),           QStringLiteral("Oficina"),        QStringLiteral("Garaje abierto"),
    QStringLiteral("Terreno"),        QStringLiteral("Solar"),          QStringLiteral("Finca"),
    QStringLiteral("Parcela"),        QStringLiteral("Garaje cerrado"), QStringLiteral("Plazagaraje"),
    QStringLiteral("Garaje"),         QStringLiteral("Piso"),
};

const QStringList TablaOperaciones = {
    QStringLiteral("(NO definido)"), QStringLiteral("Alquiler"),  QStringLiteral("Venta"),
    QStringLiteral("Traspaso"),      QStringLiteral("Temporada"), QStringLiteral("Compartir piso"),
};

// Any code outside the table, negative or too large, gives "?" instead of failing; NombreTipo(20)
// on the twenty-entry table returns "?".
QString NombreTipo(int codigo)
{
    return codigo >= 0 && codigo < TablaTipos.size() ? TablaTipos.at(codigo) : QStringLiteral("?");
}

QString NombreOperacion(int codigo)
{
    return codigo >= 0 && codigo < TablaOperaciones.size() ? TablaOperaciones.at(codigo) : QStringLiteral("?");
}

TkqComboBox::TkqComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);   // pick only, never type
}

void TkqComboBox::CargarElementos(const QStringList &nombres)
{
    // Blocks this box's signals while it clears and refills, so listeners never see the
    // intermediate selections.
    const QSignalBlocker bloqueo(this);
    clear();
    FElementos.clear();
    for (int i = 0; i < nombres.size(); ++i) {
        // The stored name and the shown item are cut to the same 51 characters, so that SetCodigo
        // and GetCodigo can still find each other's text.
        const QString nombre = nombres.at(i).left(51);
        FElementos.append({nombre, i});
        // The visible list stays sorted ignoring case; equal names keep load order.
        int pos = count();
        // Inserts before the first item that sorts after the new name; loading "b", "A", "a" shows
        // A, a, b, with codes 1, 2, 0.
        for (int j = 0; j < count(); ++j) {
            if (QString::compare(itemText(j), nombre, Qt::CaseInsensitive) > 0) {
                pos = j;
                break;
            }
        }
        insertItem(pos, nombre);
    }
    // Nothing is selected after loading; GetCodigo then returns -1.
    setCurrentIndex(-1);
}

void TkqComboBox::SetCodigo(int codigo)
{
    if (codigo < 0 || codigo >= FElementos.size()) {
        setCurrentIndex(-1);
        return;
    }
    const QString &nombre = FElementos.at(codigo).nombre;
    // Picks the first visible item equal to the name ignoring case, since the visible order
    // differs from the codes.
    for (int j = 0; j < count(); ++j) {
        if (QString::compare(itemText(j), nombre, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(j);
            return;
        }
    }
    setCurrentIndex(-1);
}

int TkqComboBox::GetCodigo() const
{
    if (currentIndex() < 0)
        return -1;
    const QString texto = currentText();
    // Exact text match; with duplicate names the first loaded, lowest code wins.
    for (const TElemento &e : FElementos)
        if (e.nombre == texto)
            return e.codigo;
    return -1;
}

TkqComboTipos::TkqComboTipos(QWidget *parent) : TkqComboBox(parent)
{
    CargarElementos(TablaTipos);
}

TkqComboOPs::TkqComboOPs(QWidget *parent) : TkqComboBox(parent)
{
    CargarElementos(TablaOperaciones);
}
