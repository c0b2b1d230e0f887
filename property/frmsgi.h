#pragma once
// One message received about a property (table FMMSG), edited in a modal
// dialog driven by its record controller.
//
// Opening (what the property form does):
//   TfrMensajeInmueble f(parent);
//   f.cod = codigo;                          // the property
//   f.orden = n;                             // a stored message; left at 0 for a new one
//   if (AbrirRegistro(f, n == 0) == QDialog::Accepted) ...   // saved: reopen the list
#include "frsubreg.h"

class QCheckBox;
class QLabel;
class TkqEditCustom;
class TkqSoloFechaEdit;

class TfrMensajeInmueble : public TfrSubregistro {
    Q_OBJECT
public:
    explicit TfrMensajeInmueble(QWidget *parent = nullptr);

    // One more than the greatest ORDEN stored for `cod`; 1 for the first.
    int SiguienteOrdenMensaje() const { return SiguienteOrden(); }

    // Longest text that BODY holds.
    static constexpr int MaxCuerpo = 200;

    QLabel *lbEnviado;
    TkqEditCustom *edFROM;
    QLabel *lbFecha;
    TkqSoloFechaEdit *edfecha;
    QCheckBox *ckstatus;
    QLabel *lbMensaje;
    QPlainTextEdit *edCuerpoMensaje;
    TTable *tbMensaje;

private:
    void CargarDatos() override;
    void DatosDefault() override;
    void GrabarDatos() override;
};
