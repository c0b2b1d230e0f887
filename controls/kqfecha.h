#pragma once
// The suite's date boxes: a line edit that keeps what is typed, with a
// calendar button.
//
// A date is typed as people type dates: day and month of one or two
// digits, "/", "-" or "." between them, the year of two or four digits. A
// year of two digits is the year ending in them nearest to this one, the
// earlier of two equally near (in 2026: 19 is 2019, 75 is 2075, 76 is
// 1976, 99 is 1999). The text is read only when it is taken: on leaving
// the box, on Return and before every save (see uedicion.h); the box then
// shows the date whole ("dd/MM/yyyy"). Text that is no date is never
// turned into another one: it stays as typed, marked, and any save is
// refused with a message naming the box by its label, until the box shows
// a date again (typed, picked in the calendar or put back by the program).
//
// Typing a separator just before the one already there steps over it and
// selects what follows it, so a date typed over the selected day fills the
// day, the month and the year in turn. Up and Down step the day, month or
// year the cursor is in.
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QString>
#include <QTime>

#include "uedicion.h"

class QCalendarWidget;
class QFrame;

// The year that the last two digits `dosCifras` (0..99) stand for, seen from the year `actual`.
int AnoDeDosCifras(int dosCifras, int actual);

// The date written as day, month and year, the year with two or four
// digits; invalid when the text is none.
QDate LeerFechaEscrita(const QString &texto, int anoActual);

class TkqCajaFecha : public QLineEdit, public TEdicionPendiente {
    Q_OBJECT
public:
    // The first and last dates a box takes.
    static const QDate Primera;
    static const QDate Ultima;

    QDate date() const { return FFecha; }
    // Invalid while the box holds no date.
    QDateTime dateTime() const { return FFecha.isValid() ? QDateTime(FFecha, FHora) : QDateTime(); }
    // Each shows its date, unmarked; an invalid date empties the box. The
    // time of day stays unless a date-time brings its own.
    void setDate(QDate fecha);
    void setDateTime(const QDateTime &valor);

    // A box that may hold no date is stored empty when emptied; one that
    // may not refuses the save.
    void SetSinFechaPermitida(bool permitida) { FSinFechaPermitida = permitida; }
    bool SinFecha() const { return !FFecha.isValid(); }

    // The calendar the button opens.
    QCalendarWidget *calendarWidget();

    // The typed text as the box's date. False, with the text kept and
    // marked, when it is none.
    bool TomarTexto();
    // TomarTexto, raising when it fails: the message names the box by the
    // text of the label that leads to it.
    void TomarEdicion() override;
    // Text not taken yet, or kept because it is no date: a save takes it first.
    bool EdicionRetenida() const override { return text() != TextoDeFecha(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dateChanged(QDate fecha);
    void dateTimeChanged(const QDateTime &valor);

protected:
    // `conHora`: the box keeps the time of day it is given, and a save keeps
    // it; otherwise its dates start at midnight.
    TkqCajaFecha(bool conHora, QWidget *parent);

    void keyPressEvent(QKeyEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;

private:
    QString TextoDeFecha() const;
    // The date and time shown, unmarked; the signals when they changed.
    void Poner(QDate fecha, QTime hora);
    // The date of `texto`, when it is one the box takes.
    QDate Leer(const QString &texto) const;
    void Marcar(bool marcada);
    bool SaltarSeparador(const QString &tecleado);
    void Paso(int pasos);
    void AbrirCalendario();

    const bool FConHora;
    bool FSinFechaPermitida = false;
    bool FMarcada = false;
    QDate FFecha;
    QTime FHora = QTime(0, 0);
    QFrame *FEmergente = nullptr;
    QCalendarWidget *FCalendario = nullptr;
};

// A date with the time of day it was given, which a save keeps.
class TkqFechaEdit : public TkqCajaFecha {
    Q_OBJECT
public:
    explicit TkqFechaEdit(QWidget *parent = nullptr) : TkqCajaFecha(true, parent) {}
};

// A date alone.
class TkqSoloFechaEdit : public TkqCajaFecha {
    Q_OBJECT
public:
    explicit TkqSoloFechaEdit(QWidget *parent = nullptr) : TkqCajaFecha(false, parent) {}
};
