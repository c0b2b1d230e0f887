#pragma once
// One expense of a property (table FMGST), edited in a modal dialog driven
// by its record controller.
//
// Opening (what the property form does):
//   TfrGasto f(parent);
//   f.cod = codigo;                      // the property
//   f.ControlDatos->Nuevo();             // a new expense, or:
//   f.orden = n; f.ControlDatos->Cargar();   // expense n of that property
//   if (f.exec() == QDialog::Accepted) ...   // saved: reopen the list
// or simply TfrGasto::Editar(codigo, n or 0, parent).
#include "frsubreg.h"

class QComboBox;
class QLabel;
class TkqPrecioCalc;

class TfrGasto : public TfrSubregistro {
    Q_OBJECT
public:
    explicit TfrGasto(QWidget *parent = nullptr);

    // Creates the dialog for expense `orden` of property `cod` (0: a new
    // one), shows it modally and frees it. True when it closed with
    // "Grabar cambios", i.e. the expense was stored. Errors are shown.
    static bool Editar(int cod, int orden, QWidget *parent = nullptr);

    // Longest text that TIPO holds.
    static constexpr int MaxTipo = 60;

    QLabel *lbTipo;
    QComboBox *edGasto;
    QLabel *lbFecha;
    QDateTimeEdit *edfecha;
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
