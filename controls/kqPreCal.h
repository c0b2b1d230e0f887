#pragma once

#include "rxedit.h"

// Price edit: always shows two decimals and the currency, "1234,50 €".
class TkqPrecioCalc : public TRxCalcEdit
{
    Q_OBJECT
public:
    explicit TkqPrecioCalc(QWidget *parent = nullptr);

protected:
    QString TextoPresentacion(double valor) const override;
};
