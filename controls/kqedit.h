#pragma once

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

// One-line edit of the record forms. Remembers every distinct text left in
// it, per control name, in "comandos.ini" of the program folder, and
// completes typing from that history. Password edits keep no history.
class TkqEditCustom : public QLineEdit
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
