#include "frgst.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QVBoxLayout>
#include <exception>

#include "dmgen.h"
#include "kqCtrlTb.h"
#include "kqPreCal.h"
#include "kqdataset.h"
#include "kqdialogs.h"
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

// An expense stored without a date shows blank and stays without one.
void PonerFecha(QDateTimeEdit *d, const QDateTime &valor)
{
    d->setDateTime(valor.isValid() ? valor : d->minimumDateTime());
}

bool SinFecha(const QDateTimeEdit *d)
{
    return d->dateTime() == d->minimumDateTime();
}

} // namespace

TfrGasto::TfrGasto(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint),
      tbGasto(new TTable(QStringLiteral("FMGST"), this)),
      ControlDatos(new TkqCtrlTable(this))
{
    setObjectName(QStringLiteral("frGasto"));
    setWindowTitle(QStringLiteral("Gasto"));
    SetTag(this, 300);
    tbGasto->setObjectName(QStringLiteral("tbGasto"));
    ControlDatos->setObjectName(QStringLiteral("ControlDatos"));

    lbTipo = new QLabel(QStringLiteral("Tipo de gasto"), this);
    lbTipo->setObjectName(QStringLiteral("lbTipo"));
    SetTag(lbTipo, 301);

    edGasto = new QComboBox(this);
    edGasto->setObjectName(QStringLiteral("edGasto"));
    edGasto->setEditable(true);
    edGasto->setInsertPolicy(QComboBox::NoInsert);
    edGasto->addItems({QStringLiteral("Transporte"), QStringLiteral("Publicidad"), QStringLiteral("Comisiones")});
    edGasto->lineEdit()->setMaxLength(MaxTipo);
    edGasto->setCurrentIndex(-1);
    lbTipo->setBuddy(edGasto);

    lbFecha = new QLabel(QStringLiteral("Fecha"), this);
    lbFecha->setObjectName(QStringLiteral("lbFecha"));
    SetTag(lbFecha, 113);

    edfecha = new QDateTimeEdit(this);
    edfecha->setObjectName(QStringLiteral("edfecha"));
    edfecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edfecha->setCalendarPopup(true);
    edfecha->setMinimumDateTime(FechaNula.startOfDay());
    edfecha->setSpecialValueText(QStringLiteral(" "));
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

    btGrabar = new QPushButton(QStringLiteral("Grabar cambios"), this);
    btGrabar->setObjectName(QStringLiteral("btGrabar"));
    SetTag(btGrabar, 2);
    TBXButton2 = new QPushButton(QStringLiteral("Cancelar cambios"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    SetTag(TBXButton2, 5);
    // Return in an edit must not save and close the dialog.
    for (QPushButton *b : {btGrabar, TBXButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    btGrabar->setEnabled(false);

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(lbTipo, 0, 0);
    rejilla->addWidget(edGasto, 0, 1, 1, 3);
    rejilla->addWidget(lbFecha, 1, 0);
    rejilla->addWidget(edfecha, 1, 1);
    rejilla->addWidget(lbImporte, 1, 2);
    rejilla->addWidget(edImporte, 1, 3);
    rejilla->setColumnStretch(3, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btGrabar);
    botones->addWidget(TBXButton2);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(rejilla);
    principal->addWidget(lbNotas);
    principal->addWidget(edNotas, 1);
    principal->addLayout(botones);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Controller events.
    ControlDatos->onAbreDatos = [this] { tbGasto->Open(); };
    ControlDatos->onCerrarDatos = [this] { tbGasto->Close(); };
    ControlDatos->onLocalizar = [this](bool &ok) {
        ok = tbGasto->FindKey({cod, orden});
        FEncontrado = ok;
    };
    ControlDatos->onCargarDatos = [this] { CargarDatos(); };
    ControlDatos->onDatosDefault = [this] { DatosDefault(); };
    ControlDatos->onModoNuevoRecord = [this] {
        tbGasto->Append();
        orden = SiguienteOrden();
        tbGasto->FieldByName(QStringLiteral("COD"))->SetAsInteger(cod);
        tbGasto->FieldByName(QStringLiteral("ORDEN"))->SetAsInteger(orden);
    };
    ControlDatos->onModoEditarRecord = [this] { tbGasto->Edit(); };
    ControlDatos->onGrabarDatos = [this] { GrabarDatos(); };
    ControlDatos->onPost = [this] { tbGasto->Post(); };
    ControlDatos->onCancel = [this] { tbGasto->Cancel(); };
    ControlDatos->onModificaciones = [this](bool valor) { btGrabar->setEnabled(valor); };

    // Every change the user makes (keyboard or mouse) marks the record
    // modified. The amount reformats itself on focus changes, so only
    // edits count there.
    connect(edGasto, &QComboBox::editTextChanged, this, &TfrGasto::Modificado);
    connect(edfecha, &QDateTimeEdit::dateTimeChanged, this, &TfrGasto::Modificado);
    if (QCalendarWidget *cal = edfecha->calendarWidget())
        connect(cal, &QCalendarWidget::clicked, this, &TfrGasto::Modificado);
    connect(edImporte, &QLineEdit::textEdited, this, &TfrGasto::Modificado);
    connect(edNotas, &QPlainTextEdit::textChanged, this, &TfrGasto::Modificado);

    connect(btGrabar, &QPushButton::clicked, this, &TfrGasto::btGrabarClick);
    connect(TBXButton2, &QPushButton::clicked, this, &TfrGasto::TBXButton2Click);

    // The form previews every key press.
    qApp->installEventFilter(this);

    FormCreate();
}

void TfrGasto::FormCreate()
{
    Tfrdep_base::FormCreate();
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorAplicacion());
    setPalette(p);
    setAutoFillBackground(true);
}

bool TfrGasto::Editar(int cod, int orden, QWidget *parent)
{
    try {
        TfrGasto f(parent);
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
        ShowMessage(QStringLiteral("Error al abrir el gasto"));
    }
    return false;
}

int TfrGasto::SiguienteOrden() const
{
    TQuery consulta;
    consulta.DatabaseName = dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta");
    consulta.SQL = QStringLiteral("select max(ORDEN) as MAXORDEN from FMGST where COD=:cod");
    consulta.setParam(QStringLiteral("cod"), cod);
    consulta.Open();
    const int maximo = consulta.FieldByName(QStringLiteral("MAXORDEN"))->AsInteger();
    consulta.Close();
    return maximo + 1;
}

void TfrGasto::CargarDatos()
{
    // An expense that is not stored (any more) must not show whatever row
    // the table stands on: that may belong to another property.
    if (!FEncontrado) {
        DatosDefault();
        return;
    }
    QScopedValueRollback<bool> cargando(FCargando, true);
    const QString tipo = tbGasto->FieldByName(QStringLiteral("TIPO"))->AsString();
    edGasto->setCurrentIndex(edGasto->findText(tipo));
    edGasto->setEditText(tipo);
    PonerFecha(edfecha, tbGasto->FieldByName(QStringLiteral("FECHA"))->AsDateTime());
    edImporte->SetValue(tbGasto->FieldByName(QStringLiteral("IMPORTE"))->AsFloat());
    PonerTextoMemo(edNotas, tbGasto->FieldByName(QStringLiteral("OBS"))->AsString());
}

void TfrGasto::DatosDefault()
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    edGasto->setCurrentIndex(-1);
    edGasto->setEditText(QString());
    edfecha->setDateTime(QDateTime::currentDateTime());
    edImporte->SetValue(0);
    edNotas->clear();
}

void TfrGasto::GrabarDatos()
{
    // An amount that cannot be read must not be stored as the old one.
    if (!edImporte->TextoValido())
        throw EDatabaseError(QStringLiteral("'%1' no es un importe válido").arg(edImporte->text()));
    const QString tipo = edGasto->currentText();
    TField *campo = tbGasto->FieldByName(QStringLiteral("TIPO"));
    if (tipo.isEmpty())
        campo->Clear();
    else
        campo->SetAsString(tipo.left(MaxTipo));
    if (SinFecha(edfecha))
        tbGasto->FieldByName(QStringLiteral("FECHA"))->Clear();
    else
        tbGasto->FieldByName(QStringLiteral("FECHA"))->SetAsDateTime(edfecha->dateTime());
    tbGasto->FieldByName(QStringLiteral("IMPORTE"))->SetAsFloat(edImporte->Value());
    const QString notas = TextoMemo(edNotas);
    campo = tbGasto->FieldByName(QStringLiteral("OBS"));
    if (notas.isEmpty())
        campo->Clear();
    else
        campo->SetAsString(notas);
}

void TfrGasto::Modificado()
{
    if (!FCargando)
        ControlDatos->SetModificado(true);
}

void TfrGasto::btGrabarClick()
{
    // A failed save has been shown; the dialog stays open with the edits.
    if (ControlDatos->Grabar())
        accept();
}

void TfrGasto::TBXButton2Click()
{
    if (!ControlDatos->PreguntarGrabar())
        return;
    reject();
}

bool TfrGasto::eventFilter(QObject *objeto, QEvent *evento)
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
