#include "kqPreCal.h"

#include "umsg.h"

TkqPrecioCalc::TkqPrecioCalc(QWidget *parent) : TRxCalcEdit(parent)
{
    SetDecimales(2);
    Mostrar();
}

QString TkqPrecioCalc::TextoPresentacion(double valor) const
{
    // Two decimals, decimal comma, no thousands separator, then the currency.
    QString t = QString::number(valor, 'f', 2);
    if (t == QLatin1String("-0.00"))
        t = QStringLiteral("0.00");
    return t.replace(u'.', u',') + u' ' + MonedaActual();
}
