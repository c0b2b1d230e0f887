#pragma once
// The search dialog of paises, "Buscar cadena": the text to look for and
// where. The main window reads edcadena after "Buscar ahora":
//
//   TfrBuscar d(this);
//   if (d.exec() == QDialog::Accepted)
//       Buscar(d.edcadena->text(), d.rbPueblos->isChecked());
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrBuscar : public QDialog {
    Q_OBJECT
public:
    explicit TfrBuscar(QWidget *parent = nullptr);

    QLineEdit *edcadena;
    QRadioButton *rbProvincias;
    QRadioButton *rbPueblos;
    QPushButton *btBuscar;
    QPushButton *btCancelar;
};
