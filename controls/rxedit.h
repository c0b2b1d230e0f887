#pragma once

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <optional>

#include "uedicion.h"

// The red mark of an edit whose text is refused (controls/umarca.h) and a
// tooltip saying what the box takes, standing in for its own tooltip.
class TAvisoRechazo
{
public:
    bool Marcado() const { return FMarcado; }
    // Marks `edit` (the line edit inside `caja`) with `aviso`, or, when `aviso`
    // is empty, takes the mark away. True when `aviso` is new.
    bool Poner(QLineEdit *edit, QWidget *caja, const QString &aviso);

private:
    bool FMarcado = false;
    QString FAyuda;   // the tooltip the mark's text stands in for
};

// Number edit: shows its value formatted while it has no focus and the
// plain number while it is edited. Reads Spanish input ("1.234,5").
// It holds what it shows: its value is rounded to the decimals shown,
// typed or set from code. An edit of whole numbers only takes what a
// whole-number column holds (32 bits), with no decimal separator.
// Text it cannot take stays as typed, for the save to refuse, and is
// marked, its tooltip saying what the box takes, when the box is left; a
// whole-number edit marks a decimal separator or a number too large at
// once, as it is typed or pasted. The mark goes when the text is a number
// the edit takes again.
class TRxCalcEdit : public QLineEdit, public TEdicionPendiente
{
    Q_OBJECT
public:
    explicit TRxCalcEdit(QWidget *parent = nullptr);

    // The number the text stands for, rounded to the decimals shown; empty
    // text is 0.
    double Value() const;
    void SetValue(double valor);
    // Shows typed text as the value it stands for (what leaving the edit
    // does), so that a command run with the cursor still here sees the
    // text it stores; text that is no number stays as typed.
    void AplicarCambio();
    // Before a save with the cursor here: AplicarCambio, then EdicionTomada,
    // so what leaving the edit works out (the fees) is worked out too.
    void TomarEdicion() override;
    // False when the user left text that is not a number.
    bool TextoValido() const;

    int Decimales() const { return FDecimales; }
    void SetDecimales(int d);
    // No decimals shown, and none taken (a "," or a decimal "." typed or
    // pasted is marked and refused), for a whole-number column.
    bool SoloEnteros() const { return FSoloEnteros; }
    void SetSoloEnteros(bool si);
    // Shown with the look of a refused text (controls/umarca.h).
    bool Marcado() const { return FAviso.Marcado(); }

signals:
    void EdicionTomada();

protected:
    virtual QString TextoPresentacion(double valor) const;
    QString TextoEdicion(double valor) const;
    void Mostrar();

    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool LeerTexto(double *valor) const;
    // Shows the value in the form for the new focus state.
    void Reformatear(QFocusEvent *e);
    // What the box takes, when its text is not that; empty when it is.
    QString Rechazo() const;
    // `dejando`: the box is being left.
    void ActualizarMarca(bool dejando);

    double FValor = 0;
    int FDecimales = 2;
    bool FSoloEnteros = false;
    QString FTextoPuesto;   // the text this class last wrote
    TAvisoRechazo FAviso;
};

// Currency edit: "1.234,50 €".
class TCurrencyEdit : public TRxCalcEdit
{
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);

protected:
    QString TextoPresentacion(double valor) const override;
};

// Spin edit with an explicit range; whole numbers unless decimals are set.
// Emptied by the user it takes its empty value at once (shown when the
// focus leaves), instead of keeping the old one behind an empty box.
// A decimal separator typed into a whole-number one is refused: the text
// stays as typed, marked and saying so, and leaving the box, Return or a
// save with the cursor in it shows again the number the box held before.
class TRxSpinEdit : public QDoubleSpinBox, public TEdicionPendiente
{
    Q_OBJECT
public:
    explicit TRxSpinEdit(QWidget *parent = nullptr);

    double Value() const { return value(); }
    void SetValue(double valor);

    // What an empty box stands for: unless set, 0 or the bound nearest to it.
    double ValorVacio() const;
    void SetValorVacio(double valor);

    void TomarEdicion() override;
    bool Marcado() const { return FAviso.Marcado(); }

protected:
    QValidator::State validate(QString &texto, int &pos) const override;
    double valueFromText(const QString &texto) const override;
    void fixup(QString &texto) const override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The text without prefix and suffix, trimmed.
    QString Numero(const QString &texto) const;
    bool SinNumero(const QString &texto) const;
    bool SeparadorRechazado(const QString &texto) const;
    // Shows the value taken last when the text holds a refused separator;
    // true when it did.
    bool Devolver();
    void ActualizarMarca();

    TAvisoRechazo FAviso;
    double FValorTomado = 0;   // at focus in or the last finished edit

    std::optional<double> FValorVacio;
};
