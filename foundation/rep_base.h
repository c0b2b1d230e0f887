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

// Readies a window that is being destroyed: every connection that would
// run one of its slots (from itself, its children or the application) is
// cut, and it is hidden with its children's signals held. Hiding moves the
// focus, and a box that loses it finishes its edit and signals; by the time
// QDialog's destructor hides the window, the derived form's members are gone.
// The suite's dialogs call this from their base's destructor, so no slot
// runs on a half-destroyed form.
void Silenciar(QWidget *ventana);

// Keeps a top-level window within the usable area of its screen: a window
// larger than the area is shrunk to it (as far as its minimum size allows)
// and moved so that its frame lies inside. The suite's dialogs do this when
// first shown; other windows call it from their own first show.
void AjustarAPantalla(QWidget *ventana);
// The room a window's client area has on its screen: the usable area less
// the window's frame (before the first show, less a title bar's height).
QSize SitioEnPantalla(const QWidget *ventana);

class Tfrdep_base : public QDialog {
    Q_OBJECT
public:
    explicit Tfrdep_base(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    // Silenciar(this): a form destroyed while shown runs none of its slots.
    ~Tfrdep_base() override;

    // Reads [Preferencias] "Idioma" and loads that language on kqidioma.
    virtual void FormCreate();

    tkqidioma *kqidioma;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_centrado = false;
};
