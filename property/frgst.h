#pragma once
// One expense of a property (table FMGST), edited in a modal dialog driven
// by its record controller.
//
// Opening (what the property form does):
//   TfrGasto f(parent);
//   f.cod = codigo;                          // the property
//   f.orden = n;                             // a stored expense; left at 0 for a new one
//   if (AbrirRegistro(f, n == 0) == QDialog::Accepted) ...   // saved: reopen the list
#include "frsubreg.h"

class QComboBox;
class QLabel;
class TkqFechaEdit;
class TkqPrecioCalc;

class TfrGasto : public TfrSubregistro {
    Q_OBJECT
public:
    explicit TfrGasto(QWidget *parent = nullptr);

    // Longest text that TIPO holds.
    static constexpr int MaxTipo = 60;

    QLabel *lbTipo;
    QComboBox *edGasto;
    QLabel *lbFecha;
    TkqFechaEdit *edfecha;
    QLabel *lbImporte;
    TkqPrecioCalc *edImporte;
    QLabel *lbNotas;
    QPlainTextEdit *edNotas;
    TTable *tbGasto;

private:
    void CargarDatos() override;
    void DatosDefault() override;
    void GrabarDatos() override;
};
