#include "rxedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "umsg.h"

TRxCalcEdit::TRxCalcEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Mostrar();
}

void TRxCalcEdit::SetDecimales(int d)
{
    FDecimales = qBound(0, d, 10);
    Mostrar();
}

bool TRxCalcEdit::LeerTexto(double *valor) const
{
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        *valor = 0;
        return true;
    }
    // What a person types here is Spanish: "3.500" is three thousand five hundred.
    static const QRegularExpression miles(QStringLiteral("^[-+]?\\d{1,3}(\\.\\d{3})+$"));
    if (miles.match(t).hasMatch())
        return LeerNumero(QString(t).remove(u'.'), valor);
    return LeerNumero(t, valor);
}

double TRxCalcEdit::Value() const
{
    // Untouched text is only a picture of FValor (possibly rounded).
    if (text() == FTextoPuesto)
        return FValor;
    double v = 0;
    return LeerTexto(&v) ? v : FValor;
}

bool TRxCalcEdit::TextoValido() const
{
    double v = 0;
    return text() == FTextoPuesto || LeerTexto(&v);
}

void TRxCalcEdit::SetValue(double valor)
{
    FValor = std::isfinite(valor) ? valor : 0.0;
    Mostrar();
}

QString TRxCalcEdit::TextoPresentacion(double valor) const
{
    return FormatoNumero(valor, FDecimales);
}

QString TRxCalcEdit::TextoEdicion(double valor) const
{
    QString t = QString::number(valor, 'f', FDecimales);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t.replace(u'.', u',');
}

void TRxCalcEdit::Mostrar()
{
    FTextoPuesto = hasFocus() ? TextoEdicion(FValor) : TextoPresentacion(FValor);
    setText(FTextoPuesto);
}

void TRxCalcEdit::Reformatear(QFocusEvent *e)
{
    if (e->reason() == Qt::PopupFocusReason)
        return;
    // Text that is not a number stays as typed, so the save can name it
    // instead of silently keeping the old value.
    if (!TextoValido())
        return;
    FValor = Value();
    Mostrar();
}

void TRxCalcEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    Reformatear(e);
}

void TRxCalcEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Reformatear(e);
}

void TRxCalcEdit::keyPressEvent(QKeyEvent *e)
{
    // Only what a number can hold gets in; control keys pass.
    const QString t = e->text();
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && t.size() == 1 && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127
        && !QStringLiteral("0123456789,.-+").contains(t.at(0))) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

TCurrencyEdit::TCurrencyEdit(QWidget *parent) : TRxCalcEdit(parent)
{
    Mostrar();
}

QString TCurrencyEdit::TextoPresentacion(double valor) const
{
    return FormatoMoneda(valor);
}

TRxSpinEdit::TRxSpinEdit(QWidget *parent) : QDoubleSpinBox(parent)
{
    QLocale es(QLocale::Spanish, QLocale::Spain);
    es.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(es);
    setDecimals(0);
    setRange(-999999999.0, 999999999.0);
}
