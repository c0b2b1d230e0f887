#pragma once
// The suite's date boxes: "dd/MM/yyyy" with a calendar.
//
// A year typed with two digits is the year ending in them nearest to this
// one, the earlier of two equally near (in 2026: 19 is 2019, 75 is 2075,
// 76 is 1976, 99 is 1999); the box then shows the whole year. What is typed
// is taken on leaving the box, on Return and before every save (see
// uedicion.h). Leaving the box with text that is no complete date keeps
// the text as typed, marked, and any save is then refused with a message
// naming the box by its label, so a date other than the one shown is never
// stored (a date put back on the way to a save button would go unseen).
#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <optional>

#include "uedicion.h"
#include "umarca.h"

// The year that the last two digits `dosCifras` (0..99) stand for, seen from the year `actual`.
int AnoDeDosCifras(int dosCifras, int actual);

// The date written as day/month/year, the year with two or four digits;
// invalid when the text is none.
QDate LeerFechaEscrita(const QString &texto, int anoActual);

// The box's typed text as its date. False, and the box as it was, when the
// text is no date the box can hold.
bool PonerFechaEscrita(QDateTimeEdit *caja);
// PonerFechaEscrita, raising when it fails: the message names the box by
// the text of the label that leads to it.
void TomarFechaEscrita(QDateTimeEdit *caja);

// The behaviour above on a Qt date box class.
template <class Caja>
class TkqCajaFecha : public Caja, public TEdicionPendiente {
public:
    explicit TkqCajaFecha(QWidget *parent = nullptr) : Caja(parent)
    {
        this->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        this->setCalendarPopup(true);
    }

    void TomarEdicion() override { TomarFechaEscrita(this); }
    bool EdicionRetenida() const override { return FHayRetenido && this->lineEdit()->text() == FRetenido; }

protected:
    // Qt's box shows its date again when it is left, hidden (another tab),
    // shown or entered: typed text that is no date is shown again, kept.
    bool event(QEvent *evento) override
    {
        const QEvent::Type tipo = evento->type();
        if (tipo != QEvent::FocusOut && tipo != QEvent::FocusIn && tipo != QEvent::Hide && tipo != QEvent::Show)
            return Caja::event(evento);
        const bool dejando = tipo == QEvent::FocusOut || (tipo == QEvent::Hide && this->hasFocus());
        const std::optional<QString> texto = TextoNoTomado(dejando);
        const bool hecho = Caja::event(evento);
        if (texto)
            Retener(*texto);
        return hecho;
    }
    void keyPressEvent(QKeyEvent *evento) override
    {
        if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
            PonerFechaEscrita(this);
        Caja::keyPressEvent(evento);
    }

private:
    // The text kept, or, when `dejando` (the box is being left), typed text
    // that is no date; none when the box holds what it shows.
    std::optional<QString> TextoNoTomado(bool dejando)
    {
        if (EdicionRetenida())
            return FRetenido;
        if (!dejando || PonerFechaEscrita(this))
            return std::nullopt;
        return this->lineEdit()->text();
    }

    void Retener(const QString &texto)
    {
        if (!FConectado) {
            FConectado = true;
            // Any other text (typed, a date set by the program, or the date
            // Qt's box shows again when a click enters it) ends it.
            const auto comprobar = [this] {
                if (FHayRetenido && this->lineEdit()->text() != FRetenido) {
                    FHayRetenido = false;
                    MarcarTextoRechazado(this->lineEdit(), false);
                }
            };
            QObject::connect(this->lineEdit(), &QLineEdit::textChanged, this, comprobar);
            QObject::connect(this->lineEdit(), &QLineEdit::cursorPositionChanged, this, comprobar);
            QObject::connect(this->lineEdit(), &QLineEdit::selectionChanged, this, comprobar);
        }
        FRetenido = texto;
        FHayRetenido = true;
        // Unheard by Qt's box, which would read the text into a date again.
        const QSignalBlocker callado(this->lineEdit());
        this->lineEdit()->setText(texto);
        MarcarTextoRechazado(this->lineEdit(), true);
    }

    QString FRetenido;   // typed text that is no date, shown since the box was left
    bool FHayRetenido = false;
    bool FConectado = false;
};

// A date with the time of day it was given, which a save keeps.
using TkqFechaEdit = TkqCajaFecha<QDateTimeEdit>;
// A date alone.
using TkqSoloFechaEdit = TkqCajaFecha<QDateEdit>;
