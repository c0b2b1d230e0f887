#pragma once
// Common ground of the dialogs that edit one row of a property's sub-table
// keyed (COD, ORDEN): the record controller over that table, numbering of
// new rows, the save and cancel buttons, and marking the record modified
// on any change the user makes.
//
// A dialog derives from it, builds its own editors, then calls
// CrearBotones() (so the buttons follow the editors in tab order) and
// FormCreate() last; it connects its editors' change signals to
// Modificado() and fills in the three data hooks.
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "rep_reg.h"

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class TTable;
class TkqCtrlTable;

class TfrSubregistro : public TfrRegistro {
    Q_OBJECT
public:
    // Key of the row: the property's code and the row's number within it
    // (0 for a new row; set to the number given at its save).
    int cod = 0;
    int orden = 0;

    // One more than the greatest ORDEN stored for `cod`; 1 for the first.
    int SiguienteOrden() const;

    void FormCreate() override;

    QPushButton *btGrabar = nullptr;
    QPushButton *TBXButton2 = nullptr;
    TkqCtrlTable *ControlDatos;

    TkqCtrlTable *Controlador() const override { return ControlDatos; }

    void btGrabarClick();
    void TBXButton2Click();

    // True once the row was stored while the dialog was open, whichever way
    // the save was asked for: the opener's list must show it.
    bool Grabado() const { return FGrabado; }

public slots:
    // Esc and "Cancelar cambios": asks to save when the record is modified.
    void reject() override;

protected:
    TfrSubregistro(const QString &tabla, QWidget *parent);

    // The two buttons, and the row that holds them on the right.
    QHBoxLayout *CrearBotones();

    // Marks the record modified unless the program is filling the editors.
    void Modificado();

    // The dialog's own fields: the editors from the current row, the
    // editors for a new row, the current row from the editors. The first
    // two run with change signals ignored.
    virtual void CargarDatos() = 0;
    virtual void DatosDefault() = 0;
    virtual void GrabarDatos() = 0;

    bool eventFilter(QObject *objeto, QEvent *evento) override;
    // The title bar's close leaves without asking.
    void closeEvent(QCloseEvent *evento) override;

    // Memo text with "\n" breaks, to and from the editor, characters intact.
    static QString TextoMemo(const QPlainTextEdit *memo);
    // Shows the stored text `t` in the memo and remembers what it showed.
    void PonerTextoMemo(QPlainTextEdit *memo, QString t);
    // True while the memo shows what the last load put there: its field
    // is then left as it was read, line ends and all.
    bool MemoSinCambios(const QPlainTextEdit *memo) const;

    TTable *Tabla;   // the sub-table, e.g. FMGST

private:
    void Defecto();

    bool FCargando = false;     // editors being filled by the program
    bool FEncontrado = false;   // the last search found (cod, orden)
    bool FCerrando = false;     // closed from the title bar
    bool FGrabado = false;      // a save stored the row

    // Per memo, the text the last load showed in it.
    QHash<const QPlainTextEdit *, QString> FMemosLeidos;
};
