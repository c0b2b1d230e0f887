#pragma once

#include <QDoubleSpinBox>
#include <QLineEdit>

// Number edit: shows its value formatted while it has no focus and the
// plain number while it is edited. Reads Spanish input ("1.234,5").
class TRxCalcEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TRxCalcEdit(QWidget *parent = nullptr);

    // The number the text stands for; empty text is 0.
    double Value() const;
    void SetValue(double valor);
    // False when the user left text that is not a number.
    bool TextoValido() const;

    int Decimales() const { return FDecimales; }
    void SetDecimales(int d);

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

    double FValor = 0;
    int FDecimales = 2;
    QString FTextoPuesto;   // the text this class last wrote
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
class TRxSpinEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TRxSpinEdit(QWidget *parent = nullptr);

    double Value() const { return value(); }
    void SetValue(double valor) { setValue(valor); }
};
