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
#include "rep_base.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TTable;
class TkqCtrlTable;
class TkqEditCustom;

class TfrMensajeInmueble : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrMensajeInmueble(QWidget *parent = nullptr);

    // Key of the message: the property's code and the message number
    // within it (0 for a new message; set to the number given at its save).
    int cod = 0;
    int orden = 0;

    // Creates the dialog for message `orden` of property `cod` (0: a new
    // one), shows it modally and frees it. True when it closed with
    // "Grabar cambios", i.e. the message was stored. Errors are shown.
    static bool Editar(int cod, int orden, QWidget *parent = nullptr);

    // One more than the greatest ORDEN stored for `cod`; 1 for the first.
    int SiguienteOrdenMensaje() const;

    void FormCreate() override;

    // Longest text that BODY holds.
    static constexpr int MaxCuerpo = 200;

    QLabel *lbEnviado;
    TkqEditCustom *edFROM;
    QLabel *lbFecha;
    QDateTimeEdit *edfecha;
    QCheckBox *ckstatus;
    QLabel *lbMensaje;
    QPlainTextEdit *edCuerpoMensaje;
    QPushButton *btGrabar;
    QPushButton *TBXButton2;
    TTable *tbMensaje;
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
