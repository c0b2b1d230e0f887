/*
 * Implements the shared dialog for one (COD, ORDEN) row. The constructor creates the table named
 * by the derived class and a record controller, and maps each controller event to a table
 * operation or to one of the three data hooks. The controller locates the row, then either loads
 * it or shows defaults when it is not stored. A new row is appended and numbered before the hooks
 * fill it, and a save runs GrabarDatos and then Post. FCargando mutes Modificado while the program
 * fills the editors, and FMemosLeidos remembers memo texts so that unchanged bodies are left
 * alone.
 */
#include "frsubreg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <exception>

#include "dmgen.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqidm.h"
#include "umsg.h"

TfrSubregistro::TfrSubregistro(const QString &tabla, QWidget *parent)
    : TfrRegistro(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint)
{
    Tabla = new TTable(tabla, this);
    ControlDatos = new TkqCtrlTable(this);
    ControlDatos->setObjectName(QStringLiteral("ControlDatos"));

    // Controller events.
    ControlDatos->onAbreDatos = [this] { Tabla->Open(); };
    ControlDatos->onCerrarDatos = [this] { Tabla->Close(); };
    ControlDatos->onLocalizar = [this](bool &ok) {
        ok = Tabla->FindKey({cod, orden});
        // The result is kept because onCargarDatos runs later and must know whether the table
        // stands on the wanted row.
        FEncontrado = ok;
    };
    ControlDatos->onCargarDatos = [this] {
        // A row that is not stored (any more) must not show whatever row
        // the table stands on: that may belong to another property.
        if (!FEncontrado) {
            Defecto();
            return;
        }
        // The rollback restores FCargando even if CargarDatos throws. Clearing the memo texts
        // first keeps an earlier row's texts from counting as unchanged.
        QScopedValueRollback<bool> cargando(FCargando, true);
        FMemosLeidos.clear();
        CargarDatos();
    };
    ControlDatos->onDatosDefault = [this] { Defecto(); };
    ControlDatos->onModoNuevoRecord = [this] {
        Tabla->Append();
        // The number is taken when the row is appended and written to orden, so the dialog's key
        // names the new row: with ORDEN 1, 2 and 5 stored for cod, the new row gets 6.
        orden = SiguienteOrden();
        Tabla->FieldByName(QStringLiteral("COD"))->SetAsInteger(cod);
        Tabla->FieldByName(QStringLiteral("ORDEN"))->SetAsInteger(orden);
    };
    ControlDatos->onModoEditarRecord = [this] { Tabla->Edit(); };
    ControlDatos->onGrabarDatos = [this] { GrabarDatos(); };
    ControlDatos->onPost = [this] {
        Tabla->Post();
        FGrabado = true;
    };
    ControlDatos->onCancel = [this] { Tabla->Cancel(); };
    ControlDatos->onModificaciones = [this](bool valor) { btGrabar->setEnabled(valor); };

    // The form previews every key press.
    qApp->installEventFilter(this);
}

QHBoxLayout *TfrSubregistro::CrearBotones()
{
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
    // Saving starts disabled until the controller reports a modification through onModificaciones.
    btGrabar->setEnabled(false);
    connect(btGrabar, &QPushButton::clicked, this, &TfrSubregistro::btGrabarClick);
    connect(TBXButton2, &QPushButton::clicked, this, &TfrSubregistro::TBXButton2Click);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btGrabar);
    botones->addWidget(TBXButton2);
    return botones;
}

void TfrSubregistro::FormCreate()
{
    TfrRegistro::FormCreate();
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorAplicacion());
    setPalette(p);
    setAutoFillBackground(true);
}

int TfrSubregistro::SiguienteOrden() const
{
    TQuery consulta;
    // Without the general data module, the query falls back to the connection name beta, which the
    // listings also use.
    consulta.DatabaseName = dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta");
    consulta.SQL = QStringLiteral("select max(ORDEN) as MAXORDEN from %1 where COD=:cod").arg(Tabla->TableName);
    // cod goes in as a bound parameter; only the table name is placed into the statement text.
    consulta.setParam(QStringLiteral("cod"), cod);
    consulta.Open();
    const int maximo = consulta.FieldByName(QStringLiteral("MAXORDEN"))->AsInteger();
    consulta.Close();
    return maximo + 1;
}

void TfrSubregistro::Defecto()
{
    // Defaults are filled under the same guard as a load, with no memo text remembered, so a new
    // row's memo always counts as changed.
    QScopedValueRollback<bool> cargando(FCargando, true);
    FMemosLeidos.clear();
    DatosDefault();
}

void TfrSubregistro::Modificado()
{
    if (!FCargando)
        ControlDatos->SetModificado(true);
}

void TfrSubregistro::btGrabarClick()
{
    // A failed save has been shown; the dialog stays open with the edits.
    if (ControlDatos->Grabar())
        accept();
}

void TfrSubregistro::TBXButton2Click()
{
    reject();
}

void TfrSubregistro::reject()
{
    // A chosen save that fails keeps the dialog open with the edits.
    if (!FCerrando && !ControlDatos->PreguntarGrabar())
        return;
    // FCerrando is set only while closeEvent runs, so a title-bar close reaches the base reject
    // without the question.
    TfrRegistro::reject();
}

void TfrSubregistro::closeEvent(QCloseEvent *evento)
{
    QScopedValueRollback<bool> cerrando(FCerrando, true);
    TfrRegistro::closeEvent(evento);
}

bool TfrSubregistro::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType()) {
        auto *w = static_cast<QWidget *>(objeto);
        // The filter sees key presses for every widget in the program; only those aimed at this
        // dialog or one of its children count.
        if (w == this || isAncestorOf(w)) {
            const QString t = static_cast<QKeyEvent *>(evento)->text();
            // Only a single character from '0' to 'z' in code order counts: digits, capitals,
            // lowercase letters and the punctuation between them. Space, Tab or a letter such as
            // 'ñ' do not count.
            if (t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'z')
                ControlDatos->SetModificado(true);
        }
    }
    return TfrRegistro::eventFilter(objeto, evento);
}

QString TfrSubregistro::TextoMemo(const QPlainTextEdit *memo)
{
    // Unlike toPlainText, no character is replaced (non-breaking blanks stay).
    QString t = memo->document()->toRawText();
    // toRawText keeps the document's own separators, so both the paragraph and the line separator
    // are turned into \n here.
    t.replace(QChar::ParagraphSeparator, u'\n');
    t.replace(QChar::LineSeparator, u'\n');
    return t;
}

void TfrSubregistro::PonerTextoMemo(QPlainTextEdit *memo, QString t)
{
    // A lone CR would become a break of its own, doubling CRLF lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    memo->setPlainText(t);
    // The remembered text is what TextoMemo reads back from the memo, not t itself, so
    // MemoSinCambios compares two readings made the same way.
    FMemosLeidos.insert(memo, TextoMemo(memo));
}

bool TfrSubregistro::MemoSinCambios(const QPlainTextEdit *memo) const
{
    const auto leido = FMemosLeidos.constFind(memo);
    // A memo with no remembered text, as after defaults, never counts as unchanged.
    return leido != FMemosLeidos.cend() && *leido == TextoMemo(memo);
}
