#pragma once

#include <QObject>
#include <QStringList>

#include "kqdataset.h"

// Raised by GrabarControles when a control holds a value its field cannot
// take; the message names every such field, one per line ("\r").
class ETransferenciaError : public EDatabaseError
{
public:
    ETransferenciaError(const QString &mensaje, QStringList campos)
        : EDatabaseError(mensaje), FCampos(std::move(campos)) {}
    const QStringList &Campos() const { return FCampos; }

private:
    QStringList FCampos;
};

// Controls of `form` (searched among all its descendants, names matched
// without regard to case) to the fields of the current row of `ds`, which
// must be in edit or insert state. Every field is tried; then, if any
// value could not be stored, raises ETransferenciaError: the caller must
// not post the row.
void GrabarControles(QObject *form, TDataSet *ds);

// Fields of the current row of `ds` to the controls of `form`.
void CargarControles(QObject *form, TDataSet *ds);
