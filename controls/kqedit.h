#pragma once

#include <QClipboard>
#include <QColor>
#include <QFlags>
#include <QLineEdit>
#include <QStringList>

#include "kqini.h"

enum TkqEditOption {
    eoAutoMayuscula = 0x1,   // capitalise word starts while typing
    eoRecordatorio = 0x2,    // complete from the history of this control name
};
Q_DECLARE_FLAGS(TkqEditOptions, TkqEditOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkqEditOptions)

// One-line edit for a column of limited size: typing, pasting, dropping
// and input methods stop at MaxLength characters. Unlike QLineEdit's
// maxLength, which cuts any text it is given, a text set from code is shown
// whole, so a longer stored text is never cut by being shown: the user can
// only shorten it, and once it is below the limit it takes typing again.
class TkqEditLimitado : public QLineEdit
{
    Q_OBJECT
public:
    explicit TkqEditLimitado(QWidget *parent = nullptr);

    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int largo) { FMaxLength = qMax(0, largo); }

protected:
    // Characters that may still replace the selection (negative when a
    // longer text was set from code); INT_MAX without a limit.
    int Sitio() const;

    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    // Pastes what fits of the clipboard (or the X11 selection).
    void Pegar(QClipboard::Mode modo);

    int FMaxLength = 0;
};

// One-line edit of the record forms. Remembers every distinct text left in
// it, per control name, in "comandos.ini" of the program folder, and
// completes typing from that history. Password edits keep no history.
class TkqEditCustom : public TkqEditLimitado
{
    Q_OBJECT
public:
    explicit TkqEditCustom(QWidget *parent = nullptr);

    TkqEditOptions Options() const { return FOptions; }
    void SetOptions(TkqEditOptions o) { FOptions = o; }

    // Colour shown while enabled and without focus.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &c);
    // Colour painted right now (focus and enabled state included).
    QColor ColorActual() const;

    const QStringList &Historial() const { return FHistorial; }
    QString FicheroHistorial() const { return FFichero.fileName(); }

    void CargarHistorial();
    void GrabarHistorial();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    bool ConHistorial() const;
    void Pintar();

    QStringList FHistorial;
    KqIniFile FFichero;
    TkqEditOptions FOptions = TkqEditOptions(eoAutoMayuscula | eoRecordatorio);
    QColor FColor;
};
