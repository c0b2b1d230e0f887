#include "frmsgi.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QVBoxLayout>
#include <exception>

#include "dmgen.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqidm.h"
#include "umsg.h"

namespace {

const QDate FechaNula(1899, 12, 30);

// The memo's text with its line breaks as "\n"; unlike toPlainText, no
// character is replaced (non-breaking blanks stay).
QString TextoMemo(const QPlainTextEdit *memo)
{
    QString t = memo->document()->toRawText();
    t.replace(QChar::ParagraphSeparator, u'\n');
    t.replace(QChar::LineSeparator, u'\n');
    return t;
}

void PonerTextoMemo(QPlainTextEdit *memo, QString t)
{
    // A lone CR would become a break of its own, doubling CRLF lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    memo->setPlainText(t);
}

// Cut to `n` characters without splitting a surrogate pair.
QString Recortar(const QString &t, int n)
{
    if (t.size() <= n)
        return t;
    if (n > 0 && t.at(n - 1).isHighSurrogate())
        --n;
    return t.left(n);
}

// A stored message without a date shows blank and stays without one.
void PonerFecha(QDateTimeEdit *d, const QDateTime &valor)
{
    if (valor.isValid())
        d->setDate(valor.date());
    else
        d->setDateTime(d->minimumDateTime());
}

bool SinFecha(const QDateTimeEdit *d)
{
    return d->dateTime() == d->minimumDateTime();
}

} // namespace

TfrMensajeInmueble::TfrMensajeInmueble(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint),
      tbMensaje(new TTable(QStringLiteral("FMMSG"), this)),
      ControlDatos(new TkqCtrlTable(this))
{
    setObjectName(QStringLiteral("frMensajeInmueble"));
    setWindowTitle(QStringLiteral("Mensaje"));
    SetTag(this, 175);
    tbMensaje->setObjectName(QStringLiteral("tbMensaje"));
    ControlDatos->setObjectName(QStringLiteral("ControlDatos"));

    QFont negrita = font();
    negrita.setBold(true);

    lbEnviado = new QLabel(QStringLiteral("Enviado por: "), this);
    lbEnviado->setObjectName(QStringLiteral("lbEnviado"));
    lbEnviado->setFont(negrita);
    SetTag(lbEnviado, 176);

    edFROM = new TkqEditCustom(this);
    edFROM->setObjectName(QStringLiteral("edFROM"));
    edFROM->SetOptions(TkqEditOptions(eoAutoMayuscula | eoRecordatorio));
    edFROM->setMaxLength(50);
    lbEnviado->setBuddy(edFROM);

    lbFecha = new QLabel(QStringLiteral("Fecha"), this);
    lbFecha->setObjectName(QStringLiteral("lbFecha"));
    lbFecha->setFont(negrita);
    SetTag(lbFecha, 113);

    edfecha = new QDateTimeEdit(this);
    edfecha->setObjectName(QStringLiteral("edfecha"));
    edfecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edfecha->setCalendarPopup(true);
    edfecha->setMinimumDate(FechaNula);
    edfecha->setSpecialValueText(QStringLiteral(" "));
    edfecha->setTime(QTime(0, 0));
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

    edCuerpoMensaje = new QPlainTextEdit(this);
    edCuerpoMensaje->setObjectName(QStringLiteral("edCuerpoMensaje"));
    edCuerpoMensaje->setMinimumSize(360, 140);
    {
        QPalette p = edCuerpoMensaje->palette();
        p.setColor(QPalette::Base, ColorDesdeEntero(0xF0FBFF));
        edCuerpoMensaje->setPalette(p);
    }
    lbMensaje->setBuddy(edCuerpoMensaje);

    btGrabar = new QPushButton(QStringLiteral("Grabar cambios"), this);
    btGrabar->setObjectName(QStringLiteral("btGrabar"));
    SetTag(btGrabar, 2);
    TBXButton2 = new QPushButton(QStringLiteral("Cancelar cambios"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    SetTag(TBXButton2, 5);
    // Return in the sender's edit must not save and close the dialog.
    for (QPushButton *b : {btGrabar, TBXButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    btGrabar->setEnabled(false);

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(lbEnviado, 0, 0);
    rejilla->addWidget(edFROM, 0, 1);
    rejilla->addWidget(lbFecha, 0, 2);
    rejilla->addWidget(edfecha, 0, 3);
    rejilla->addWidget(ckstatus, 1, 1);
    rejilla->setColumnStretch(1, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btGrabar);
    botones->addWidget(TBXButton2);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(rejilla);
    principal->addWidget(lbMensaje);
    principal->addWidget(edCuerpoMensaje, 1);
    principal->addLayout(botones);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Controller events.
    ControlDatos->onAbreDatos = [this] { tbMensaje->Open(); };
    ControlDatos->onCerrarDatos = [this] { tbMensaje->Close(); };
    ControlDatos->onLocalizar = [this](bool &ok) {
        ok = tbMensaje->FindKey({cod, orden});
        FEncontrado = ok;
    };
    ControlDatos->onCargarDatos = [this] { CargarDatos(); };
    ControlDatos->onDatosDefault = [this] { DatosDefault(); };
    ControlDatos->onModoNuevoRecord = [this] {
        tbMensaje->Append();
        orden = SiguienteOrdenMensaje();
        tbMensaje->FieldByName(QStringLiteral("COD"))->SetAsInteger(cod);
        tbMensaje->FieldByName(QStringLiteral("ORDEN"))->SetAsInteger(orden);
    };
    ControlDatos->onModoEditarRecord = [this] { tbMensaje->Edit(); };
    ControlDatos->onGrabarDatos = [this] { GrabarDatos(); };
    ControlDatos->onPost = [this] { tbMensaje->Post(); };
    ControlDatos->onCancel = [this] { tbMensaje->Cancel(); };
    ControlDatos->onModificaciones = [this](bool valor) { btGrabar->setEnabled(valor); };

    // Every change the user makes marks the record modified.
    connect(edFROM, &QLineEdit::textChanged, this, &TfrMensajeInmueble::Modificado);
    connect(edfecha, &QDateTimeEdit::dateTimeChanged, this, &TfrMensajeInmueble::Modificado);
    if (QCalendarWidget *cal = edfecha->calendarWidget())
        connect(cal, &QCalendarWidget::clicked, this, &TfrMensajeInmueble::Modificado);
    connect(ckstatus, &QCheckBox::toggled, this, &TfrMensajeInmueble::Modificado);
    connect(edCuerpoMensaje, &QPlainTextEdit::textChanged, this, &TfrMensajeInmueble::Modificado);

    connect(btGrabar, &QPushButton::clicked, this, &TfrMensajeInmueble::btGrabarClick);
    connect(TBXButton2, &QPushButton::clicked, this, &TfrMensajeInmueble::TBXButton2Click);

    // The form previews every key press.
    qApp->installEventFilter(this);

    FormCreate();
}

void TfrMensajeInmueble::FormCreate()
{
    Tfrdep_base::FormCreate();
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorAplicacion());
    setPalette(p);
    setAutoFillBackground(true);
}

bool TfrMensajeInmueble::Editar(int cod, int orden, QWidget *parent)
{
    try {
        TfrMensajeInmueble f(parent);
        f.cod = cod;
        if (orden == 0) {
            f.ControlDatos->Nuevo();
        } else {
            f.orden = orden;
            f.ControlDatos->Cargar();
        }
        return f.exec() == QDialog::Accepted;
    } catch (const std::exception &e) {
        ShowMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("Error al abrir el mensaje"));
    }
    return false;
}

int TfrMensajeInmueble::SiguienteOrdenMensaje() const
{
    TQuery consulta;
    consulta.DatabaseName = dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta");
    consulta.SQL = QStringLiteral("select max(ORDEN) as MAXORDEN from FMMSG where COD=:cod");
    consulta.setParam(QStringLiteral("cod"), cod);
    consulta.Open();
    const int maximo = consulta.FieldByName(QStringLiteral("MAXORDEN"))->AsInteger();
    consulta.Close();
    return maximo + 1;
}

void TfrMensajeInmueble::CargarDatos()
{
    // A message that is not stored (any more) must not show whatever row
    // the table stands on: that may belong to another property.
    if (!FEncontrado) {
        DatosDefault();
        return;
    }
    QScopedValueRollback<bool> cargando(FCargando, true);
    edFROM->setText(tbMensaje->FieldByName(QStringLiteral("FROM"))->AsString());
    PonerFecha(edfecha, tbMensaje->FieldByName(QStringLiteral("FECHA"))->AsDateTime());
    PonerTextoMemo(edCuerpoMensaje, tbMensaje->FieldByName(QStringLiteral("BODY"))->AsString());
    ckstatus->setChecked(tbMensaje->FieldByName(QStringLiteral("STATUS"))->AsInteger() == 1);
}

void TfrMensajeInmueble::DatosDefault()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    edFROM->clear();
    edfecha->setDate(QDate::currentDate());
    ckstatus->setChecked(false);
    edCuerpoMensaje->clear();
}

void TfrMensajeInmueble::GrabarDatos()
{
    TField *from = tbMensaje->FieldByName(QStringLiteral("FROM"));
    if (edFROM->text().isEmpty())
        from->Clear();
    else
        from->SetAsString(edFROM->text());
    if (SinFecha(edfecha))
        tbMensaje->FieldByName(QStringLiteral("FECHA"))->Clear();
    else
        tbMensaje->FieldByName(QStringLiteral("FECHA"))->SetAsDateTime(edfecha->date().startOfDay());
    tbMensaje->FieldByName(QStringLiteral("BODY"))->SetAsString(Recortar(TextoMemo(edCuerpoMensaje), MaxCuerpo));
    tbMensaje->FieldByName(QStringLiteral("STATUS"))->SetAsInteger(ckstatus->isChecked() ? 1 : 0);
}

void TfrMensajeInmueble::Modificado()
{
    if (!FCargando)
        ControlDatos->SetModificado(true);
}

void TfrMensajeInmueble::btGrabarClick()
{
    // A failed save has been shown; the dialog stays open with the edits.
    if (ControlDatos->Grabar())
        accept();
}

void TfrMensajeInmueble::TBXButton2Click()
{
    if (!ControlDatos->PreguntarGrabar())
        return;
    reject();
}

bool TfrMensajeInmueble::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType()) {
        auto *w = static_cast<QWidget *>(objeto);
        if (w == this || isAncestorOf(w)) {
            const QString t = static_cast<QKeyEvent *>(evento)->text();
            if (t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'z')
                ControlDatos->SetModificado(true);
        }
    }
    return Tfrdep_base::eventFilter(objeto, evento);
}
