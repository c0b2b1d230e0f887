#include "rxedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "umarca.h"
#include "umsg.h"

namespace {

// What a person types here is Spanish: "3.500" is three thousand five hundred.
bool SoloMiles(const QString &t)
{
    static const QRegularExpression miles(QStringLiteral("^[-+]?\\d{1,3}(\\.\\d{3})+$"));
    return miles.match(t).hasMatch();
}

// To `decimales` places, halves to the even digit. The edit shows the
// rounded value, so text and value always agree.
double Redondear(double valor, int decimales)
{
    const double escala = std::pow(10.0, decimales);
    const double r = std::nearbyint(valor * escala) / escala;
    return std::isfinite(r) ? r : valor;
}

// Digits, "3.500" thousands included, with no decimal separator.
bool FormaEntera(const QString &t)
{
    static const QRegularExpression digitos(QStringLiteral("^[-+]?\\d+$"));
    return digitos.match(t).hasMatch() || SoloMiles(t);
}

// A whole number as a Long Integer column holds it: the advert text, the
// print and the grid read such a column as 32 bits, so a larger number
// would read back as another.
bool LeerEntero(const QString &t, double *valor)
{
    if (!FormaEntera(t))
        return false;
    bool ok = false;
    const qlonglong v = QString(t).remove(u'.').toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    *valor = double(v);
    return true;
}

} // namespace

TRxCalcEdit::TRxCalcEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] { ActualizarMarca(false); });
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
    if (FSoloEnteros)
        return LeerEntero(t, valor);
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
    if (e->reason() != Qt::PopupFocusReason)
        ActualizarMarca(true);
}

QString TRxCalcEdit::Rechazo() const
{
    if (TextoValido())
        return {};
    if (!FSoloEnteros)
        return QStringLiteral("Esta casilla solo admite números");
    if (FormaEntera(text().trimmed()))
        return QStringLiteral("Esta casilla solo admite números enteros entre %1 y %2")
            .arg(FormatoNumero(std::numeric_limits<qint32>::min(), 0),
                 FormatoNumero(std::numeric_limits<qint32>::max(), 0));
    return QStringLiteral("Esta casilla solo admite números enteros");
}

void TRxCalcEdit::ActualizarMarca(bool dejando)
{
    const QString rechazo = Rechazo();
    const QString t = text().trimmed();
    // A lone sign is a number still being typed; a whole number typed with
    // a separator or too many digits will not become one.
    const bool escribiendo = t == QLatin1String("-") || t == QLatin1String("+");
    const bool marcar = !rechazo.isEmpty() && (FMarcado || dejando || (FSoloEnteros && !escribiendo));
    if (!marcar) {
        if (FMarcado) {
            FMarcado = false;
            MarcarTextoRechazado(this, false);
            setToolTip(FAyuda);
        }
        return;
    }
    if (!FMarcado) {
        FMarcado = true;
        FAyuda = toolTip();
        MarcarTextoRechazado(this, true);
    }
    if (toolTip() == rechazo)
        return;
    setToolTip(rechazo);
    // Said at once to the user typing here.
    if (hasFocus() && !dejando)
        QToolTip::showText(mapToGlobal(QPoint(0, height())), rechazo, this);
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
