#pragma once
// One demand (table FMAVS): where, which operation and kind of property,
// ranges of rooms, size and price, and who asked. Edited in a modal dialog
// driven by its record controller; the editors bear the field names, so
// the generic transfer moves them.
//
// Opening (what the demand list does):
//   TfrAvisador f(parent);
//   f.id = n;                                // a stored demand; left at 0 for a new one
//   AbrirRegistro(f, n == 0);                // then reopen the list
//
// After a save `id` holds the demand's number. Closing without saving
// (button, Esc, title bar) asks first when the user changed anything.
#include <QList>
#include <QVariant>
#include <utility>

#include "rep_reg.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TRxKqLookupEdit_Provincias;
class TRxKqLookupEdit_Pueblos;
class TRxSpinEdit;
class TTable;
class TkqComboOPs;
class TkqComboTipos;
class TkqCtrlTable;
class TkqEditCustom;
class tkqlabelInfo;

class TfrAvisador : public TfrRegistro {
    Q_OBJECT
public:
    explicit TfrAvisador(QWidget *parent = nullptr);

    int id = 0;

    // One more than the greatest ID of the whole table; 1 for the first.
    int SiguienteIdAvisador() const;

    void FormCreate() override;
    TkqCtrlTable *Controlador() const override { return ControlDatos; }

    tkqlabelInfo *lbInfo;
    TRxKqLookupEdit_Provincias *COD_PROV;
    TRxKqLookupEdit_Pueblos *COD_POB;
    TkqComboOPs *OP;
    TRxSpinEdit *HB_DESDE;
    TRxSpinEdit *HB_HASTA;
    TRxSpinEdit *TM_DESDE;
    TRxSpinEdit *TM_HASTA;
    TkqComboTipos *TIPO;
    TRxSpinEdit *DESDE;
    TRxSpinEdit *HASTA;
    QGroupBox *gbInteresado;
    TkqEditCustom *NOMBRE;
    TkqEditCustom *TEL_MAIL;
    TkqEditCustom *HORARIO;
    QPushButton *btGrabar;
    QPushButton *TBXButton2;
    TkqCtrlTable *ControlDatos;
    TTable *tbAvisador;

    void btGrabarClick();
    void TBXButton2Click();

public slots:
    void reject() override;

private:
    void CargarDatos();
    void DatosDefault();
    void GrabarDatos();

    bool FNuevo = false;      // not stored yet: a save appends
    bool FLocalizado = false; // the last search found `id`

    // Each editor as the last load left it. A field whose editor the user
    // did not change keeps what the row holds, also when the editor cannot
    // show it (a code outside its list, a price beyond its range).
    QList<std::pair<QWidget *, QVariant>> FLeidos;
};
