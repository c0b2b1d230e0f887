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

// Typing on may still make a whole number of it: a lone sign, or a number
// whose "." may become a thousands separator ("3.5" on the way to "3.500").
bool EnteroEnCurso(const QString &t)
{
    static const QRegularExpression miles(QStringLiteral("^[-+]?(\\d{1,3}(\\.\\d{3})*\\.\\d{0,2})?$"));
    return miles.match(t).hasMatch();
}

const QString kSoloEnteros = QStringLiteral("Esta casilla solo admite números enteros");

// Shows `aviso` at once under `caja`, to the user typing there.
void Decir(QWidget *caja, const QString &aviso)
{
    QToolTip::showText(caja->mapToGlobal(QPoint(0, caja->height())), aviso, caja);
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
        return kSoloEnteros
               + QStringLiteral(" entre %1 y %2")
                     .arg(FormatoNumero(std::numeric_limits<qint32>::min(), 0),
                          FormatoNumero(std::numeric_limits<qint32>::max(), 0));
    return kSoloEnteros;
}

void TRxCalcEdit::ActualizarMarca(bool dejando)
{
    const QString rechazo = Rechazo();
    // A whole number with a "," or too many digits will not become one
    // by typing on; anything else is judged when the box is left.
    const bool marcar = !rechazo.isEmpty()
                        && (FAviso.Marcado() || dejando || (FSoloEnteros && !EnteroEnCurso(text().trimmed())));
    if (FAviso.Poner(this, this, marcar ? rechazo : QString()) && hasFocus() && !dejando)
        Decir(this, rechazo);
}

bool TAvisoRechazo::Poner(QLineEdit *edit, QWidget *caja, const QString &aviso)
{
    if (aviso.isEmpty()) {
        if (FMarcado) {
            FMarcado = false;
            MarcarTextoRechazado(edit, false);
            caja->setToolTip(FAyuda);
        }
        return false;
    }
    if (!FMarcado) {
        FMarcado = true;
        FAyuda = caja->toolTip();
        MarcarTextoRechazado(edit, true);
    }
    if (caja->toolTip() == aviso)
        return false;
    caja->setToolTip(aviso);
    return true;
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
    connect(lineEdit(), &QLineEdit::textChanged, this, &TRxSpinEdit::ActualizarMarca);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { FValorTomado = value(); });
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
    return Numero(texto).isEmpty();
}

QValidator::State TRxSpinEdit::validate(QString &texto, int &pos) const
{
    // An empty box is a value of its own, not a half-typed number that the
    // box would silently replace by the old one.
    if (SinNumero(texto))
        return QValidator::Acceptable;
    // A decimal separator stays as typed, marked, instead of being dropped
    // (the digits joined) or read as a thousands separator ("2.5" is no 25).
    if (SeparadorRechazado(texto))
        return QValidator::Intermediate;
    return QDoubleSpinBox::validate(texto, pos);
}

double TRxSpinEdit::valueFromText(const QString &texto) const
{
    return SinNumero(texto) ? ValorVacio() : QDoubleSpinBox::valueFromText(texto);
}

void TRxSpinEdit::SetValue(double valor)
{
    setValue(valor);
    ActualizarMarca();
}

void TRxSpinEdit::ActualizarMarca()
{
    const bool marcar = SeparadorRechazado(text()) && !EnteroEnCurso(Numero(text()));
    if (FAviso.Poner(lineEdit(), this, marcar ? kSoloEnteros : QString()) && hasFocus())
        Decir(this, kSoloEnteros);
}

QString TRxSpinEdit::Numero(const QString &texto) const
{
    QStringView t(texto);
    if (t.startsWith(prefix()))
        t = t.mid(prefix().size());
    if (t.endsWith(suffix()))
        t.chop(suffix().size());
    return t.trimmed().toString();
}

bool TRxSpinEdit::SeparadorRechazado(const QString &texto) const
{
    const QString t = Numero(texto);
    return decimals() == 0 && (t.contains(u',') || t.contains(u'.')) && !FormaEntera(t);
}

bool TRxSpinEdit::Devolver()
{
    if (!SeparadorRechazado(text()))
        return false;
    // The digits typed before the separator were already taken as the
    // value; what the box held before is shown again (Qt's box shows it
    // with its line edit's signals blocked).
    setValue(FValorTomado);
    ActualizarMarca();
    return true;
}

void TRxSpinEdit::TomarEdicion()
{
    Devolver();
}

void TRxSpinEdit::fixup(QString &texto) const
{
    // Qt's fixup drops "." as a group separator: "2.5" would become 25.
    if (!SeparadorRechazado(texto))
        QDoubleSpinBox::fixup(texto);
}

void TRxSpinEdit::focusInEvent(QFocusEvent *e)
{
    FValorTomado = value();
    QDoubleSpinBox::focusInEvent(e);
}

void TRxSpinEdit::focusOutEvent(QFocusEvent *e)
{
    const bool devuelto = Devolver();
    QDoubleSpinBox::focusOutEvent(e);
    if (devuelto)
        Decir(this, kSoloEnteros);
}

void TRxSpinEdit::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Devolver())
        Decir(this, kSoloEnteros);
    QDoubleSpinBox::keyPressEvent(e);
}
