/*
 * Edits one row of FMMSG: who sent the message, its date, whether it was attended, and its body.
 * The constructor builds the editors, lays them out above the base's buttons and connects each
 * change signal to Modificado. The base's record controller then calls CargarDatos for a stored
 * row, DatosDefault for a new one, and GrabarDatos before posting. Loading and defaults run with
 * change signals ignored, so only the user's edits enable saving.
 */
#include "frmsgi.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "kqdataset.h"
#include "kqedit.h"
#include "kqfecha.h"
#include "kqidm.h"
#include "kqmemo.h"
#include "umsg.h"
#include "utoolsv.h"

TfrMensajeInmueble::TfrMensajeInmueble(QWidget *parent)
    : TfrSubregistro(QStringLiteral("FMMSG"), parent), tbMensaje(Tabla)
{
    setObjectName(QStringLiteral("frMensajeInmueble"));
    setWindowTitle(QStringLiteral("Mensaje"));
    SetTag(this, 175);
    tbMensaje->setObjectName(QStringLiteral("tbMensaje"));

    QFont negrita = font();
    negrita.setBold(true);

    lbEnviado = new QLabel(QStringLiteral("Enviado por: "), this);
    lbEnviado->setObjectName(QStringLiteral("lbEnviado"));
    lbEnviado->setFont(negrita);
    SetTag(lbEnviado, 176);

    edFROM = new TkqEditCustom(this);
    edFROM->setObjectName(QStringLiteral("edFROM"));
    edFROM->SetOptions(TkqEditOptions(eoAutoMayuscula | eoRecordatorio));
    edFROM->SetMaxLength(50);
    lbEnviado->setBuddy(edFROM);

    lbFecha = new QLabel(QStringLiteral("Fecha"), this);
    lbFecha->setObjectName(QStringLiteral("lbFecha"));
    lbFecha->setFont(negrita);
    SetTag(lbFecha, 113);

    edfecha = new TkqSoloFechaEdit(this);
    edfecha->setObjectName(QStringLiteral("edfecha"));
    // A stored message without a date shows blank and stays without one.
    edfecha->SetSinFechaPermitida(true);
    lbFecha->setBuddy(edfecha);

    ckstatus = new QCheckBox(QStringLiteral("Atendido"), this);
    ckstatus->setObjectName(QStringLiteral("ckstatus"));
    SetTag(ckstatus, 177);

    lbMensaje = new QLabel(QStringLiteral("Mensaje"), this);
    lbMensaje->setObjectName(QStringLiteral("lbMensaje"));
    QFont subrayada = negrita;
    subrayada.setUnderline(true);
    lbMensaje->setFont(subrayada);
    SetTag(lbMensaje, 175);

    auto *cuerpo = new TkqMemo(this);
    cuerpo->SetMaxLength(MaxCuerpo);
    edCuerpoMensaje = cuerpo;
    edCuerpoMensaje->setObjectName(QStringLiteral("edCuerpoMensaje"));
    edCuerpoMensaje->setMinimumSize(360, 140);
    {
        QPalette p = edCuerpoMensaje->palette();
        p.setColor(QPalette::Base, ColorDesdeEntero(0xF0FBFF));
        edCuerpoMensaje->setPalette(p);
    }
    lbMensaje->setBuddy(edCuerpoMensaje);

    QHBoxLayout *botones = CrearBotones();

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(lbEnviado, 0, 0);
    rejilla->addWidget(edFROM, 0, 1);
    rejilla->addWidget(lbFecha, 0, 2);
    rejilla->addWidget(edfecha, 0, 3);
    rejilla->addWidget(ckstatus, 1, 1);
    rejilla->setColumnStretch(1, 1);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(rejilla);
    principal->addWidget(lbMensaje);
    principal->addWidget(edCuerpoMensaje, 1);
    principal->addLayout(botones);
    // SetFixedSize makes the dialog take its layout's size hint and stops the user from resizing
    // it.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Every change the user makes marks the record modified.
    connect(edFROM, &QLineEdit::textChanged, this, &TfrMensajeInmueble::Modificado);
    connect(edfecha, &QLineEdit::textEdited, this, &TfrMensajeInmueble::Modificado);
    connect(edfecha, &TkqSoloFechaEdit::dateTimeChanged, this, &TfrMensajeInmueble::Modificado);
    // Clicking a day in the popup marks the record even when it is the day already shown, which
    // dateTimeChanged alone would not report; the guard covers an editor without a popup calendar.
    if (QCalendarWidget *cal = edfecha->calendarWidget())
        connect(cal, &QCalendarWidget::clicked, this, &TfrMensajeInmueble::Modificado);
    connect(ckstatus, &QCheckBox::toggled, this, &TfrMensajeInmueble::Modificado);
    connect(edCuerpoMensaje, &QPlainTextEdit::textChanged, this, &TfrMensajeInmueble::Modificado);

    FormCreate();
}

void TfrMensajeInmueble::CargarDatos()
{
    edFROM->setText(tbMensaje->FieldByName(QStringLiteral("FROM"))->AsString());
    // Only the date part is shown, so any stored time of day is dropped here and becomes midnight
    // at the next save.
    edfecha->setDate(tbMensaje->FieldByName(QStringLiteral("FECHA"))->AsDateTime().date());
    // PonerTextoMemo also records what the memo showed, and GrabarDatos compares against that
    // record to decide whether BODY is written.
    PonerTextoMemo(edCuerpoMensaje, tbMensaje->FieldByName(QStringLiteral("BODY"))->AsString());
    // Only a stored 1 checks the box; 0 or any other number leaves it clear.
    ckstatus->setChecked(tbMensaje->FieldByName(QStringLiteral("STATUS"))->AsInteger() == 1);
}

void TfrMensajeInmueble::DatosDefault()
{
    edFROM->clear();
    // A new message starts dated today and not attended.
    edfecha->setDate(QDate::currentDate());
    ckstatus->setChecked(false);
    edCuerpoMensaje->clear();
}

void TfrMensajeInmueble::GrabarDatos()
{
    GrabarTextoCaja(edFROM, edFROM->text(), tbMensaje->FieldByName(QStringLiteral("FROM")));
    if (edfecha->SinFecha())
        tbMensaje->FieldByName(QStringLiteral("FECHA"))->Clear();
    else
        tbMensaje->FieldByName(QStringLiteral("FECHA"))->SetAsDateTime(edfecha->date().startOfDay());
    // BODY is rewritten only when the memo text differs from what the last load showed, so an
    // untouched body keeps its stored line ends. For a new row no load was recorded, so its body
    // is always written.
    if (!MemoSinCambios(edCuerpoMensaje))
        GrabarNombrando(edCuerpoMensaje, [this] {
            tbMensaje->FieldByName(QStringLiteral("BODY"))->SetAsString(TextoMemo(edCuerpoMensaje));
        });
    // The checkbox is stored as 1 or 0, the values that CargarDatos tests.
    tbMensaje->FieldByName(QStringLiteral("STATUS"))->SetAsInteger(ckstatus->isChecked() ? 1 : 0);
}
