#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

#include "kqdataset.h"

// Raised by GrabarControles when a control holds a value its field cannot
// take; the message names every such box as the user sees it (its label,
// and its tab when another one is shown), one per line ("\r"); Campos()
// gives the columns.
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
// not post the row. A text box whose text is the one its field holds
// leaves the field untouched, so a stored text the user did not edit is
// never rewritten, whatever its length.
void GrabarControles(QObject *form, TDataSet *ds);

// Fields of the current row of `ds` to the controls of `form`.
void CargarControles(QObject *form, TDataSet *ds);

// For forms that store a box by hand: runs `grabar`, which stores what
// `caja` shows; a value its field refuses is raised again as EDatabaseError
// naming the box as the user sees it.
void GrabarNombrando(const QWidget *caja, const std::function<void()> &grabar);

// For forms that store a text box by hand: the text shown in `caja` into
// `f`, as GrabarControles stores it (untouched when it is the text the
// field holds; empty clears it). A text the field refuses raises
// EDatabaseError naming the box as the user sees it.
void GrabarTextoCaja(const QWidget *caja, const QString &texto, TField *f);
