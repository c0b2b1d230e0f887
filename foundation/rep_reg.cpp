/*
 * Loads the keyed record or starts a new one through the controller, and shows the dialog only
 * when the form found it.
 */
#include "rep_reg.h"

#include "kqCtrlTb.h"

bool PrepararRegistro(TfrRegistro &form, bool nuevo)
{
    if (nuevo)
        form.Controlador()->Nuevo();
    else
        form.Controlador()->Cargar();
    return form.Encontrado();
}

int AbrirRegistro(TfrRegistro &form, bool nuevo, const std::function<void()> &listo)
{
    const bool hay = PrepararRegistro(form, nuevo);
    if (listo)
        listo();
    return hay ? form.exec() : int(QDialog::Rejected);
}
