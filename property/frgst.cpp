/*
 * Builds the modal dialog for one FMGST expense on top of TfrSubregistro, which supplies the table
 * (tbGasto is its Tabla) and the button row. CargarDatos copies the row's type, date, amount and
 * notes into the editors. DatosDefault clears them for a new expense, with today's date and a zero
 * amount. GrabarDatos writes them back, refusing an amount that cannot be read and leaving
 * unchanged notes alone. Every user edit reaches Modificado through the signals connected in the
 * constructor.
 */
#include "frgst.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "kqPreCal.h"
#include "kqdataset.h"
#include "kqedit.h"
#include "kqfecha.h"
#include "kqidm.h"
#include "umsg.h"
#include "utoolsv.h"

TfrGasto::TfrGasto(QWidget *parent)
    : TfrSubregistro(QStringLiteral("FMGST"), parent), tbGasto(Tabla)
{
    setObjectName(QStringLiteral("frGasto"));
    setWindowTitle(QStringLiteral("Gasto"));
    SetTag(this, 300);
    tbGasto->setObjectName(QStringLiteral("tbGasto"));

    lbTipo = new QLabel(QStringLiteral("Tipo de gasto"), this);
    lbTipo->setObjectName(QStringLiteral("lbTipo"));
    SetTag(lbTipo, 301);

    edGasto = new QComboBox(this);
    edGasto->setObjectName(QStringLiteral("edGasto"));
    // Any type may be typed, but a typed type is never added to the list.
    edGasto->setEditable(true);
    edGasto->setInsertPolicy(QComboBox::NoInsert);
    edGasto->addItems({QStringLiteral("Transporte"), QStringLiteral("Publicidad"), QStringLiteral("Comisiones")});
    // A stored type longer than the column is shown whole, never cut.
    auto *tipo = new TkqEditLimitado(edGasto);
    tipo->SetMaxLength(MaxTipo);
    edGasto->setLineEdit(tipo);
    // No type is chosen until one is loaded or picked.
    edGasto->setCurrentIndex(-1);
    lbTipo->setBuddy(edGasto);

    lbFecha = new QLabel(QStringLiteral("Fecha"), this);
    lbFecha->setObjectName(QStringLiteral("lbFecha"));
    SetTag(lbFecha, 113);

    edfecha = new TkqFechaEdit(this);
    edfecha->setObjectName(QStringLiteral("edfecha"));
    // An expense stored without a date shows blank and stays without one.
    edfecha->SetSinFechaPermitida(true);
    lbFecha->setBuddy(edfecha);

    lbImporte = new QLabel(QStringLiteral("Importe"), this);
    lbImporte->setObjectName(QStringLiteral("lbImporte"));
    SetTag(lbImporte, 302);

    edImporte = new TkqPrecioCalc(this);
    edImporte->setObjectName(QStringLiteral("edImporte"));
    lbImporte->setBuddy(edImporte);

    lbNotas = new QLabel(QStringLiteral("Notas"), this);
    lbNotas->setObjectName(QStringLiteral("lbNotas"));
    SetTag(lbNotas, 303);

    edNotas = new QPlainTextEdit(this);
    edNotas->setObjectName(QStringLiteral("edNotas"));
    edNotas->setMinimumSize(360, 120);
    {
        QPalette p = edNotas->palette();
        p.setColor(QPalette::Base, ColorDesdeEntero(0xF0FBFF));   // cream
        edNotas->setPalette(p);
    }
    lbNotas->setBuddy(edNotas);

    // The button row comes from the base class and goes at the bottom of the layout.
    QHBoxLayout *botones = CrearBotones();

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(lbTipo, 0, 0);
    rejilla->addWidget(edGasto, 0, 1, 1, 3);
    rejilla->addWidget(lbFecha, 1, 0);
    rejilla->addWidget(edfecha, 1, 1);
    rejilla->addWidget(lbImporte, 1, 2);
    rejilla->addWidget(edImporte, 1, 3);
    rejilla->setColumnStretch(3, 1);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(rejilla);
    principal->addWidget(lbNotas);
    principal->addWidget(edNotas, 1);
    principal->addLayout(botones);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Every change the user makes (keyboard or mouse) marks the record
    // modified. The amount reformats itself on focus changes, so only
    // edits count there.
    connect(edGasto, &QComboBox::editTextChanged, this, &TfrGasto::Modificado);
    connect(edfecha, &QLineEdit::textEdited, this, &TfrGasto::Modificado);
    connect(edfecha, &TkqFechaEdit::dateTimeChanged, this, &TfrGasto::Modificado);
    // Days picked on the popup calendar also count, when the editor has one.
    if (QCalendarWidget *cal = edfecha->calendarWidget())
        connect(cal, &QCalendarWidget::clicked, this, &TfrGasto::Modificado);
    connect(edImporte, &QLineEdit::textEdited, this, &TfrGasto::Modificado);
    connect(edNotas, &QPlainTextEdit::textChanged, this, &TfrGasto::Modificado);

    FormCreate();
}

void TfrGasto::CargarDatos()
{
    const QString tipo = tbGasto->FieldByName(QStringLiteral("TIPO"))->AsString();
    // A type outside the list gives index -1, and setEditText still shows the stored text. So
    // "Notaría" appears with no item selected.
    edGasto->setCurrentIndex(edGasto->findText(tipo));
    edGasto->setEditText(tipo);
    edfecha->setDateTime(tbGasto->FieldByName(QStringLiteral("FECHA"))->AsDateTime());
    edImporte->SetValue(tbGasto->FieldByName(QStringLiteral("IMPORTE"))->AsFloat());
    PonerTextoMemo(edNotas, tbGasto->FieldByName(QStringLiteral("OBS"))->AsString());
}

void TfrGasto::DatosDefault()
{
    edGasto->setCurrentIndex(-1);
    edGasto->setEditText(QString());
    // A new expense is dated now, unlike a stored expense without a date, which stays blank.
    edfecha->setDateTime(QDateTime::currentDateTime());
    edImporte->SetValue(0);
    edNotas->clear();
}

void TfrGasto::GrabarDatos()
{
    // An amount that cannot be read must not be stored as the old one.
    if (!edImporte->TextoValido())
        throw EDatabaseError(QStringLiteral("'%1' no es un importe válido").arg(edImporte->text()));
    GrabarTextoCaja(edGasto, edGasto->currentText(), tbGasto->FieldByName(QStringLiteral("TIPO")));
    // A blank date is stored as NULL, not as a default day.
    if (edfecha->SinFecha())
        tbGasto->FieldByName(QStringLiteral("FECHA"))->Clear();
    else
        tbGasto->FieldByName(QStringLiteral("FECHA"))->SetAsDateTime(edfecha->dateTime());
    tbGasto->FieldByName(QStringLiteral("IMPORTE"))->SetAsFloat(edImporte->Value());
    // When MemoSinCambios is true, OBS is not written at all and keeps what the row holds.
    if (MemoSinCambios(edNotas))
        return;
    const QString notas = TextoMemo(edNotas);
    TField *campo = tbGasto->FieldByName(QStringLiteral("OBS"));
    // Empty notes are stored as NULL, not as an empty text.
    if (notas.isEmpty())
        campo->Clear();
    else
        GrabarNombrando(edNotas, [&] { campo->SetAsString(notas); });
}
