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
#include "rep_base.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TTable;
class TkqCtrlTable;
class TkqPrecioCalc;

class TfrGasto : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrGasto(QWidget *parent = nullptr);

    // Key of the expense: the property's code and the expense number
    // within it (0 for a new expense; set to the number given at its save).
    int cod = 0;
    int orden = 0;

    // Creates the dialog for expense `orden` of property `cod` (0: a new
    // one), shows it modally and frees it. True when it closed with
    // "Grabar cambios", i.e. the expense was stored. Errors are shown.
    static bool Editar(int cod, int orden, QWidget *parent = nullptr);

    // One more than the greatest ORDEN stored for `cod`; 1 for the first.
    int SiguienteOrden() const;

    void FormCreate() override;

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
    QPushButton *btGrabar;
    QPushButton *TBXButton2;
    TTable *tbGasto;
    TkqCtrlTable *ControlDatos;

    void btGrabarClick();
    void TBXButton2Click();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void CargarDatos();
    void DatosDefault();
    void GrabarDatos();
    void Modificado();

    bool FCargando = false;     // controls being filled by the program
    bool FEncontrado = false;   // the last search found (cod, orden)
};
