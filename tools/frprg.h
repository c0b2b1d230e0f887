#pragma once
// Program links of the main window's "Complementos" menu and the dialog
// that edits one.
//
// A link lives in main.ini as a key of [programas] (the listing order)
// and a section of its own, both named by the link's title:
//
//   [Programas]
//   Calculadora=
//   [Calculadora]
//   filename=/usr/bin/gnome-calculator
//   dirini=/usr/bin
//
// The list form (fmprgs) opens the dialog for one link:
//
//   Tfreditarprograma f(this);
//   f.CargarEnlace(titulo);     // an empty title asks for a new link
//   f.exec();                   // "Guardar cambios" writes it and closes
#include <functional>
#include <stdexcept>

#include "rep_base.h"

class QLineEdit;
class QPushButton;
class QToolButton;

// A title that cannot name a link; nothing was written.
class ETituloEnlace : public std::runtime_error {
public:
    explicit ETituloEnlace(const QString &msg) : std::runtime_error(msg.toStdString()) {}
};

// The text without any double quote.
QString QuitarComillas(const QString &texto);

// Why a title (already without quotes) cannot name a link; empty when it
// can. The title is both a key and a section name of main.ini, so it must
// be one line without "[", "]" or "=", must not begin as a comment does,
// and must not be one of the suite's own sections, which deleting the
// link would wipe.
QString MotivoTituloNoValido(const QString &titulo);

// Writes the link (quotes removed from the three texts); a link of the same
// title is overwritten. Raises ETituloEnlace for a refused title, IniError
// when main.ini cannot be written.
void GuardarEnlace(const QString &titulo, const QString &programa, const QString &dirini);

// Removes the title from [programas] and erases the link's own section;
// a title that could never name a link (one of the suite's sections, for
// one) loses its entry in the list only.
void BorrarEnlace(const QString &titulo);

class Tfreditarprograma : public Tfrdep_base {
    Q_OBJECT
public:
    explicit Tfreditarprograma(QWidget *parent = nullptr);

    // Fills the dialog with a stored link, or prepares a new one for an
    // empty title. A stored link keeps its title: the edit is disabled.
    void CargarEnlace(const QString &titulo);

    // The pickers behind the two buttons; an empty answer changes nothing.
    std::function<QString(QWidget *, const QString &inicio)> ElegirPrograma;
    std::function<QString(QWidget *, const QString &inicio)> ElegirCarpeta;

    QLineEdit *titulo;
    QLineEdit *filename;
    QToolButton *btfilename;
    QLineEdit *dirini;
    QToolButton *btdirini;
    QPushButton *TBXButton1;   // "Guardar cambios"
    QPushButton *TBXButton2;   // "Cancelar"

private:
    // The start folder follows the program; a new link also takes its
    // file name as title.
    void filenameChange(const QString &texto);
    void TBXButton1Click();
    bool m_nuevo = true;
};
