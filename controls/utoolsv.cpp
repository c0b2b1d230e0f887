#include "utoolsv.h"

#include "ctllog.h"
#include "kqcomando.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>

#include "RxKqLookupEdit.h"
#include "kqComboBox.h"
#include "kqcontroles.h"
#include "kqedit.h"
#include "kqfecha.h"
#include "rxedit.h"

namespace {

enum class Clase { Ninguna, Picker, Codigo, Combo, Edit, Numero, Spin, CajaFecha, Fecha, Check, Memo };

// Most specific class first: pickers and code combos are combos too.
Clase ClaseDe(QObject *o)
{
    if (qobject_cast<TRxKqLookupEdit *>(o)) return Clase::Picker;
    if (qobject_cast<TkqComboBox *>(o)) return Clase::Codigo;
    if (qobject_cast<QComboBox *>(o)) return Clase::Combo;
    if (qobject_cast<TkqEditCustom *>(o)) return Clase::Edit;
    if (qobject_cast<TRxCalcEdit *>(o)) return Clase::Numero;
    if (qobject_cast<TRxSpinEdit *>(o)) return Clase::Spin;
    if (qobject_cast<TkqCajaFecha *>(o)) return Clase::CajaFecha;
    if (qobject_cast<QDateTimeEdit *>(o)) return Clase::Fecha;
    if (qobject_cast<QCheckBox *>(o)) return Clase::Check;
    if (qobject_cast<QPlainTextEdit *>(o)) return Clase::Memo;
    return Clase::Ninguna;
}

// The control bound to a field; a same-named label or button does not count.
QObject *Control(QObject *form, const QString &campo, Clase *clase)
{
    const QList<QObject *> hijos = form->findChildren<QObject *>();
    for (QObject *o : hijos) {
        if (o->objectName().compare(campo, Qt::CaseInsensitive) != 0)
            continue;
        *clase = ClaseDe(o);
        if (*clase != Clase::Ninguna)
            return o;
    }
    return nullptr;
}

// The date a NULL field stands for.
const QDate FechaCero(1899, 12, 30);

bool MuestraSinFecha(const QDateTimeEdit *d)
{
    return !d->specialValueText().isEmpty() && d->dateTime() == d->minimumDateTime();
}

void GuardarTexto(TField *f, const QString &texto)
{
    if (texto.isEmpty())
        f->Clear();
    else
        f->SetAsString(texto);
}

// A text box stores only a text the user changed: the one it was given
// stays as stored, also when it no longer fits the column (written by
// another program), so showing a record and saving another field never
// rewrites it.
void GuardarTextoEditado(TField *f, const QString &texto)
{
    if (!f->IsNull() && texto == f->AsString())
        return;
    GuardarTexto(f, texto);
}

void Grabar(QObject *o, Clase clase, TField *f)
{
    switch (clase) {
    case Clase::Picker: {
        // What the box shows, with the linked town list following a
        // province still being typed (a tool-bar button takes no focus).
        auto *p = static_cast<TRxKqLookupEdit *>(o);
        p->AplicarCambio();
        GuardarTexto(f, p->GetValor());
        break;
    }
    case Clase::Codigo:
        f->SetAsInteger(static_cast<TkqComboBox *>(o)->GetCodigo());
        break;
    case Clase::Combo:
        f->SetAsInteger(static_cast<QComboBox *>(o)->currentIndex());
        break;
    case Clase::Edit:
        GuardarTextoEditado(f, static_cast<TkqEditCustom *>(o)->text());
        break;
    case Clase::Numero: {
        // Typed digits shown as they are stored (a tool-bar button takes no focus).
        auto *e = static_cast<TRxCalcEdit *>(o);
        e->AplicarCambio();
        if (!e->TextoValido())
            throw EValorCampo(f->FieldName(), f->FieldName(), [texto = e->text()](const QString &n) {
                return QStringLiteral("'%1' no es un valor numérico válido para el campo %2").arg(texto, n);
            });
        f->SetAsFloat(e->Value());
        break;
    }
    case Clase::Spin:
        f->SetAsFloat(static_cast<TRxSpinEdit *>(o)->Value());
        break;
    case Clase::CajaFecha: {
        // Typed text as the date it shows (a tool-bar button takes no focus).
        auto *d = static_cast<TkqCajaFecha *>(o);
        d->TomarEdicion();
        if (d->SinFecha())
            f->Clear();
        else
            f->SetAsDateTime(d->dateTime());
        break;
    }
    case Clase::Fecha: {
        auto *d = static_cast<QDateTimeEdit *>(o);
        if (MuestraSinFecha(d))
            f->Clear();
        else
            f->SetAsDateTime(d->dateTime());
        break;
    }
    case Clase::Check:
        f->SetAsInteger(static_cast<QCheckBox *>(o)->isChecked() ? 1 : 0);
        break;
    case Clase::Memo:
        GuardarTextoEditado(f, static_cast<QPlainTextEdit *>(o)->toPlainText());
        break;
    case Clase::Ninguna:
        break;
    }
}

void Cargar(QObject *o, Clase clase, TField *f)
{
    switch (clase) {
    case Clase::Picker:
        static_cast<TRxKqLookupEdit *>(o)->SetValor(f->AsString());
        break;
    case Clase::Codigo:
        static_cast<TkqComboBox *>(o)->SetCodigo(f->AsInteger());
        break;
    case Clase::Combo: {
        auto *c = static_cast<QComboBox *>(o);
        const int antes = c->currentIndex();
        c->setCurrentIndex(f->AsInteger());
        // The form's change handler runs once per load, changed or not.
        if (c->currentIndex() == antes)
            emit c->currentIndexChanged(c->currentIndex());
        break;
    }
    case Clase::Edit:
        static_cast<TkqEditCustom *>(o)->setText(f->AsString());
        break;
    case Clase::Numero:
        static_cast<TRxCalcEdit *>(o)->SetValue(f->AsFloat());
        break;
    case Clase::Spin:
        static_cast<TRxSpinEdit *>(o)->SetValue(f->AsFloat());
        break;
    case Clase::CajaFecha:
        // NULL shows empty; a date keeps the box's time of day.
        static_cast<TkqCajaFecha *>(o)->setDate(f->IsNull() ? QDate() : f->AsDateTime().date());
        break;
    case Clase::Fecha: {
        auto *d = static_cast<QDateTimeEdit *>(o);
        if (f->IsNull()) {
            if (!d->specialValueText().isEmpty())
                d->setDateTime(d->minimumDateTime());
            else
                d->setDate(FechaCero);
        } else {
            const QDateTime dt = f->AsDateTime();
            d->setDate(dt.isValid() ? dt.date() : FechaCero);   // keeps the picker's time of day
        }
        break;
    }
    case Clase::Check:
        static_cast<QCheckBox *>(o)->setChecked(f->AsInteger() == 1);
        break;
    case Clase::Memo:
        static_cast<QPlainTextEdit *>(o)->setPlainText(f->AsString());
        break;
    case Clase::Ninguna:
        break;
    }
}

} // namespace

void GrabarControles(QObject *form, TDataSet *ds)
{
    if (!form || !ds)
        return;
    QStringList mensajes;
    QStringList campos;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField *f = ds->Fields(i);
        Clase clase = Clase::Ninguna;
        QObject *o = Control(form, f->FieldName(), &clase);
        if (!o)
            continue;
        // The user hears of the box, by the name it shows; the column goes to the log.
        auto *caja = qobject_cast<QWidget *>(o);
        const QString nombre = caja ? NombreCajaEnPestana(caja) : f->FieldName();
        QString error;
        bool fallo = false;
        try {
            Grabar(o, clase, f);
        } catch (const EValorCampo &e) {
            fallo = true;
            error = e.Nombrado(nombre).message();
        } catch (const std::exception &e) {
            fallo = true;
            error = QString::fromStdString(e.what());
        } catch (...) {
            fallo = true;
        }
        if (!fallo)
            continue;
        qCWarning(lcControls).noquote() << "field" << f->FieldName() << "refused:" << error;
        if (error.isEmpty())
            error = QStringLiteral("Valor no válido");
        if (!error.contains(caja ? NombreCaja(caja) : f->FieldName(), Qt::CaseInsensitive))
            error = QStringLiteral("%1: %2").arg(nombre, error);
        mensajes << error;
        campos << f->FieldName();
    }
    if (!campos.isEmpty())
        throw ETransferenciaError(mensajes.join(u'\r'), campos);
}

void GrabarNombrando(const QWidget *caja, const std::function<void()> &grabar)
{
    try {
        grabar();
    } catch (const EValorCampo &e) {
        qCWarning(lcControls).noquote() << "field" << e.Campo() << "refused:" << e.message();
        throw EDatabaseError(e.Nombrado(NombreCajaEnPestana(caja)).message());
    }
}

void GrabarTextoCaja(const QWidget *caja, const QString &texto, TField *f)
{
    GrabarNombrando(caja, [&] { GuardarTextoEditado(f, texto); });
}

void CargarControles(QObject *form, TDataSet *ds)
{
    if (!form || !ds)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField *f = ds->Fields(i);
        Clase clase = Clase::Ninguna;
        QObject *o = Control(form, f->FieldName(), &clase);
        if (!o)
            continue;
        try {
            Cargar(o, clase, f);
        } catch (...) {
            // A value the control cannot show leaves it as it was.
            qCWarning(lcControls).noquote() << f->FieldName() << TextoExcepcion(std::current_exception());
        }
    }
}
