#pragma once
// The program links list "Enlaces con programas" and the detection of
// common programs; the main window opens both from "Complementos":
//
//   MostrarProgramas();        // uexe.h: the list, modal, for one use
//   DetectarProgramas();       // uexe.h: a link for each program found
//
// The list shows the titles of [programas] in file order; "Añadir",
// "Editar" (or a double click) open the edit dialog (frprg), "Borrar" (or
// the Delete key) asks and removes the selected link.
//
// Detection tries the rows of TablaProgramas() in order. A row's patterns
// are tried in turn and the first that names an executable file becomes
// the link, with an empty start folder. "$system" stands for each folder of
// CarpetasSistema(); "$programs" and "$windows" are the Windows folders,
// which hold no path of this system, so rows that exist only on Windows are
// never found. Detection never deletes a link; a second run rewrites the
// same values.
#include <QList>
#include <QStringList>

#include "rep_base.h"

class QListWidget;
class QPushButton;

struct TProgramaComun {
    QString titulo;
    QStringList rutas;   // patterns, tried in order
    QString dirini;
};
const QList<TProgramaComun> &TablaProgramas();

// Where this system keeps the programs a user starts: the absolute folders
// of PATH, then /usr/local/bin, /usr/bin, /bin, /snap/bin and the flatpak
// exports, each once.
QStringList CarpetasSistema();
// Points "$system" at other folders (tests); an empty list restores the system's.
void EstablecerCarpetasSistema(const QStringList &carpetas);

// Replaces the first occurrence of the token, if any, by the value.
void ReemplazarToken(const QString &token, QString &ruta, const QString &valor);
// The paths a pattern stands for: one per folder of "$system".
QStringList ExpandirRuta(const QString &patron);
// Saves the row's link when one of its paths is an executable file; true then.
bool DetectarPrograma(const TProgramaComun &fila);

class TfrProgramas : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrProgramas(QWidget *parent = nullptr);
    void FormCreate() override;

    // Fills the list from [programas] and updates the buttons.
    void CargarListaEnlaces();
    bool HaySeleccion() const;
    // Opens the edit dialog on a new link or the selected one, then reloads.
    void EditarEnlace(bool nuevo);
    // Asks, then removes the selected link.
    void BorrarEnlace();

    QListWidget *listProgramas;
    QPushButton *TBXButton1;   // "Añadir"
    QPushButton *btEditar;
    QPushButton *btBorrar;
    QPushButton *TBXButton4;   // "Cerrar"

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void listProgramasClick();
};
