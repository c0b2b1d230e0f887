#pragma once
// The lock dialog: one attempt at the password. ComprobarClaveAcceso shows
// it modally; it closes Accepted on the right password and Rejected on a
// wrong one, on "Cancelar", Escape or the close box. Enter anywhere in the
// dialog is "Aceptar"; with the edit empty it does nothing.
#include "rep_base.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrSeguridad : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrSeguridad(QWidget *parent = nullptr);

    void FormCreate() override;

    QLabel *lb1;
    QLineEdit *edPassword;
    QCheckBox *ckmascara;
    QFrame *Bevel1;
    QPushButton *btOK;
    QPushButton *btCancel;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void btOKClick();
    void ckmascaraClick();
    // The design's size, wider for the whole caption and the translated texts.
    void Ajustar();
};
