#pragma once
// Base form of the suite's dialogs and data-entry forms: centred on the
// screen, with its own language component "kqidioma" that switches the form
// to the interface language of the preferences.
//
// Creation pattern. A C++ constructor cannot reach a derived class's
// overrides, so the base never calls FormCreate itself. The most-derived
// form builds its widgets (with their object names and Tags) and calls
// FormCreate() as the last statement of its constructor. A form that has a
// creation handler of its own overrides FormCreate() and calls
// Tfrdep_base::FormCreate() (or its direct base's) first:
//
//   TfrEjemplo::TfrEjemplo(QWidget *parent) : Tfrdep_base(parent)
//   {
//       auto *l = new QLabel(QStringLiteral("Nombre"), this);
//       SetTag(l, 12);
//       FormCreate();
//   }
//   void TfrEjemplo::FormCreate()
//   {
//       Tfrdep_base::FormCreate();   // translation first
//       ...
//   }
#include <QDialog>

#include "kqidm.h"

class Tfrdep_base : public QDialog {
    Q_OBJECT
public:
    explicit Tfrdep_base(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Reads [Preferencias] "Idioma" and loads that language on kqidioma.
    virtual void FormCreate();

    tkqidioma *kqidioma;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_centrado = false;
};
