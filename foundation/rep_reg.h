#pragma once
// A dialog that edits one record through its controller, and the one way
// such a dialog is opened for a key, by the main window, by a record form
// for its sub-records and by the tests alike:
//
//   TfrInmueble f(this);
//   f.CodigoActual = codigo;                       // the key, for a stored record
//   AbrirRegistro(f, /*nuevo=*/false);             // load, show modally
//
// For a new record the key is left alone and `nuevo` is true.
#include <functional>

#include "rep_base.h"

class TkqCtrlTable;

class TfrRegistro : public Tfrdep_base {
    Q_OBJECT
public:
    using Tfrdep_base::Tfrdep_base;

    // The controller that runs the record's sequences.
    virtual TkqCtrlTable *Controlador() const = 0;
    // False after a load that found no row for the key (the form has said so).
    bool Encontrado() const { return FEncontrado; }

protected:
    void SetEncontrado(bool valor) { FEncontrado = valor; }

private:
    bool FEncontrado = true;
};

// Loads the record whose key the opener set (or prepares a new one); true
// when there is a record to show. Errors raise.
bool PrepararRegistro(TfrRegistro &form, bool nuevo);

// PrepararRegistro, then `listo` (the opener's last step before the dialog
// shows, e.g. closing a waiting window), then the dialog modally. The
// dialog's result; QDialog::Rejected when the record was not found.
// Errors raise, for the opener's command guard to show.
int AbrirRegistro(TfrRegistro &form, bool nuevo, const std::function<void()> &listo = {});
