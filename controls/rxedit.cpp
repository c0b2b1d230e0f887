#include "rxedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "umsg.h"

namespace {

// What a person types here is Spanish: "3.500" is three thousand five hundred.
bool SoloMiles(const QString &t)
{
    static const QRegularExpression miles(QStringLiteral("^[-+]?\\d{1,3}(\\.\\d{3})+$"));
    return miles.match(t).hasMatch();
}

// Where the decimal separator of `t` stands as the edit reads it (the later
// of "," and ".", or a lone "."; none in "3.500" or "1.234.567"); -1 if none.
qsizetype SeparadorDecimal(const QString &t)
{
    if (SoloMiles(t))
        return -1;
    const qsizetype coma = t.lastIndexOf(u',');
    const qsizetype punto = t.lastIndexOf(u'.');
    if (coma >= 0 && punto >= 0)
        return std::max(coma, punto);
    if (coma >= 0)
        return coma;
    return punto >= 0 && t.count(u'.') == 1 ? punto : -1;
}

// To `decimales` places, halves to the even digit. The edit shows the
// rounded value, so text and value always agree.
double Redondear(double valor, int decimales)
{
    const double escala = std::pow(10.0, decimales);
    const double r = std::nearbyint(valor * escala) / escala;
    return std::isfinite(r) ? r : valor;
}

// A whole-number edit takes no decimal separator, typed or pasted.
class TValidadorEntero : public QValidator
{
public:
    explicit TValidadorEntero(TRxCalcEdit *edit) : QValidator(edit), FEdit(edit) {}

    State validate(QString &texto, int &) const override
    {
        return FEdit->SoloEnteros() && SeparadorDecimal(texto.trimmed()) >= 0 ? Invalid : Acceptable;
    }

private:
    const TRxCalcEdit *FEdit;
};

} // namespace

TRxCalcEdit::TRxCalcEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new TValidadorEntero(this));
    Mostrar();
}

void TRxCalcEdit::SetSoloEnteros(bool si)
{
    FSoloEnteros = si;
    if (si)
        SetDecimales(0);
}

void TRxCalcEdit::SetDecimales(int d)
{
    FDecimales = qBound(0, d, 10);
    FValor = Redondear(FValor, FDecimales);
    Mostrar();
}

bool TRxCalcEdit::LeerTexto(double *valor) const
{
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        *valor = 0;
        return true;
    }
    if (SoloMiles(t))
        return LeerNumero(QString(t).remove(u'.'), valor);
    return LeerNumero(t, valor);
}

double TRxCalcEdit::Value() const
{
    if (text() == FTextoPuesto)
        return FValor;
    // Typed digits beyond the decimals shown are rounded away, as leaving
    // the edit shows.
    double v = 0;
    return LeerTexto(&v) ? Redondear(v, FDecimales) : FValor;
}

void TRxCalcEdit::AplicarCambio()
{
    if (text() == FTextoPuesto || !TextoValido())
        return;
    FValor = Value();
    Mostrar();
}

void TRxCalcEdit::TomarEdicion()
{
    AplicarCambio();
    emit EdicionTomada();
}

bool TRxCalcEdit::TextoValido() const
{
    double v = 0;
    return text() == FTextoPuesto || LeerTexto(&v);
}

void TRxCalcEdit::SetValue(double valor)
{
    FValor = std::isfinite(valor) ? Redondear(valor, FDecimales) : 0.0;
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

double TRxSpinEdit::ValorVacio() const
{
    return std::clamp(FValorVacio.value_or(0.0), minimum(), maximum());
}

void TRxSpinEdit::SetValorVacio(double valor)
{
    FValorVacio = valor;
}

bool TRxSpinEdit::SinNumero(const QString &texto) const
{
    QStringView t(texto);
    if (t.startsWith(prefix()))
        t = t.mid(prefix().size());
    if (t.endsWith(suffix()))
        t.chop(suffix().size());
    return t.trimmed().isEmpty();
}

QValidator::State TRxSpinEdit::validate(QString &texto, int &pos) const
{
    // An empty box is a value of its own, not a half-typed number that the
    // box would silently replace by the old one.
    return SinNumero(texto) ? QValidator::Acceptable : QDoubleSpinBox::validate(texto, pos);
}

double TRxSpinEdit::valueFromText(const QString &texto) const
{
    return SinNumero(texto) ? ValorVacio() : QDoubleSpinBox::valueFromText(texto);
}
