#pragma once
// One message received about a property (table FMMSG), edited in a modal
// dialog driven by its record controller.
//
// Opening (what the property form does):
//   TfrMensajeInmueble f(parent);
//   f.cod = codigo;                      // the property
//   f.ControlDatos->Nuevo();             // a new message, or:
//   f.orden = n; f.ControlDatos->Cargar();   // message n of that property
//   if (f.exec() == QDialog::Accepted) ...   // saved: reopen the list
// or simply TfrMensajeInmueble::Editar(codigo, n or 0, parent).
#include "frsubreg.h"

class QCheckBox;
class QLabel;
class TkqEditCustom;

class TfrMensajeInmueble : public TfrSubregistro {
    Q_OBJECT
public:
    explicit TfrMensajeInmueble(QWidget *parent = nullptr);

    // Creates the dialog for message `orden` of property `cod` (0: a new
    // one), shows it modally and frees it. True when it closed with
    // "Grabar cambios", i.e. the message was stored. Errors are shown.
    static bool Editar(int cod, int orden, QWidget *parent = nullptr);

    // One more than the greatest ORDEN stored for `cod`; 1 for the first.
    int SiguienteOrdenMensaje() const { return SiguienteOrden(); }

    // Longest text that BODY holds.
    static constexpr int MaxCuerpo = 200;

    QLabel *lbEnviado;
    TkqEditCustom *edFROM;
    QLabel *lbFecha;
    QDateTimeEdit *edfecha;
    QCheckBox *ckstatus;
    QLabel *lbMensaje;
    QPlainTextEdit *edCuerpoMensaje;
    TTable *tbMensaje;

private:
    void CargarDatos() override;
    void DatosDefault() override;
    void GrabarDatos() override;
};
