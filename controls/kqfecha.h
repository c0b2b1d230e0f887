#pragma once
// The suite's date boxes: "dd/MM/yyyy" with a calendar.
//
// A year typed with two digits is the year ending in them nearest to this
// one, the earlier of two equally near (in 2026: 19 is 2019, 75 is 2075,
// 76 is 1976, 99 is 1999); the box then shows the whole year. What is typed
// is taken on leaving the box, on Return and before every save (see
// uedicion.h). At a save, text that is no complete date refuses it with a
// message naming the box by its label; leaving the box with such text puts
// back the date the box holds, so the date shown is always the one stored.
#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QString>

#include "uedicion.h"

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

protected:
    void focusOutEvent(QFocusEvent *evento) override
    {
        // Text that is no date is left to the box, which puts its date back.
        PonerFechaEscrita(this);
        Caja::focusOutEvent(evento);
    }
    void keyPressEvent(QKeyEvent *evento) override
    {
        if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
            PonerFechaEscrita(this);
        Caja::keyPressEvent(evento);
    }
};

// A date with the time of day it was given, which a save keeps.
using TkqFechaEdit = TkqCajaFecha<QDateTimeEdit>;
// A date alone.
using TkqSoloFechaEdit = TkqCajaFecha<QDateEdit>;
