/*
 * Shows a random tip from the table FMTIPS and keeps the start-up preference. Each MostrarConsejo
 * opens the table, moves a random number of records forward, shows the title, text and link, and
 * closes the table again. FormCreate loads the check box from [Preferencias] and draws the first
 * tip. done() writes the check box back whichever way the dialog closes.
 */
#include "frtps.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ctllog.h"
#include "kqcomando.h"
#include "kqdataset.h"
#include "kqidm.h"
#include "uexe.h"
#include "upath.h"

namespace {
const QString kPreferencias = QStringLiteral("Preferencias");
const QString kInicioTips = QStringLiteral("InicioTips");

// The flag is stored as "S" or "N", the same values FormCreate compares against.
QString SiNo(const QCheckBox *caja)
{
    return caja->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
}
} // namespace

TfrTips::TfrTips(QWidget *parent) : TfrRep_degradado(parent)
{
    setObjectName(QStringLiteral("frTips"));
    // The window flags are set after the base constructor, before the dialog is shown, so it opens
    // as a fixed-size dialog.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Sabias que..."));
    SetTag(this, 235);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *icono = new QLabel(panel);
    icono->setObjectName(QStringLiteral("Image1"));
    icono->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icono->setFixedSize(32, 32);

    lbTitulo = new QLabel(QStringLiteral("¿Sabias que...?"), panel);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    // Plain text, so markup in a tip's title is shown as typed.
    lbTitulo->setTextFormat(Qt::PlainText);
    SetTag(lbTitulo, 237);
    {
        QFont f(QStringLiteral("Times New Roman"));
        f.setStyleHint(QFont::Serif);
        f.setPixelSize(21);
        f.setBold(true);
        lbTitulo->setFont(f);
    }

    memo = new QTextEdit(panel);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    // Rich text is refused, and setPlainText is used when filling, so tip texts never render as
    // markup.
    memo->setAcceptRichText(false);
    memo->setFrameStyle(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        QFont f = memo->font();
        f.setPixelSize(13);
        memo->setFont(f);
    }

    lbnfrases = new QLabel(panel);
    lbnfrases->setObjectName(QStringLiteral("lbnfrases"));
    lbnfrases->setTextFormat(Qt::PlainText);
    {
        QFont f = lbnfrases->font();
        f.setPointSize(7);
        lbnfrases->setFont(f);
    }

    InicioTips = new QCheckBox(QStringLiteral("Mostrar siempre al iniciar el programa"), this);
    InicioTips->setObjectName(QStringLiteral("InicioTips"));
    SetTag(InicioTips, 236);

    TBXButton2 = new QPushButton(QStringLiteral("Siguiente..."), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    SetTag(TBXButton2, 238);
    TBXButton1 = new QPushButton(QStringLiteral("Salir"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    SetTag(TBXButton1, 189);

    // The dialog owns the table but keeps it open only during each draw.
    tbtips = new TTable(QStringLiteral("FMTIPS"), this);
    tbtips->setObjectName(QStringLiteral("tbtips"));

    auto *dentro = new QGridLayout(panel);
    dentro->addWidget(icono, 0, 0, Qt::AlignTop);
    dentro->addWidget(lbTitulo, 0, 1);
    dentro->addWidget(memo, 1, 1);
    dentro->addWidget(lbnfrases, 2, 0, 1, 2);
    dentro->setColumnStretch(1, 1);
    dentro->setRowStretch(1, 1);
    auto *pie = new QHBoxLayout;
    pie->addWidget(InicioTips);
    pie->addStretch(1);
    pie->addWidget(TBXButton2);
    pie->addWidget(TBXButton1);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(panel, 1);
    principal->addLayout(pie);
    setFixedSize(423, 216);

    connect(TBXButton2, &QPushButton::clicked, this, [this] { EjecutarComando([this] { MostrarConsejo(); }, lcControls()); });
    // For a dialog, close() ends in done(), so "Salir" also saves the preference.
    connect(TBXButton1, &QPushButton::clicked, this, &QDialog::close);

    FormCreate();
}

void TfrTips::FormCreate()
{
    TfrRep_degradado::FormCreate();
    // Any value other than "S", a missing key included, leaves the box unchecked.
    InicioTips->setChecked(LeerIni(kPreferencias, kInicioTips) == QLatin1String("S"));
    // The first tip is drawn while the dialog is built, so a table that cannot be read makes the
    // constructor throw.
    MostrarConsejo();
}

QString TfrTips::TituloConsejo(const QString &title)
{
    // Only these two exact markers are replaced; the empty title of an empty table comes back
    // unchanged.
    if (title == QLatin1String("#1"))
        return QStringLiteral("¿Sabias que...?");
    if (title == QLatin1String("#2"))
        return QStringLiteral("Frase del dia");
    return title;
}

void TfrTips::MostrarConsejo()
{
    // The scope guard closes the table on every exit from this method, including thrown
    // exceptions.
    tbtips->Open();
    const auto cerrar = qScopeGuard([this] { tbtips->Close(); });
    const int total = tbtips->RecordCount();
    // The count is shown even when it is zero.
    lbnfrases->setText(QString::number(total) + QStringLiteral(" frases"));

    QString titulo, texto;
    bool rojo = false;
    if (total > 0) {
        // The same tip may come twice in a row: each draw is independent.
        for (int n = QRandomGenerator::global()->bounded(total); n > 0; --n)
            tbtips->Next();
        titulo = tbtips->FieldByName(QStringLiteral("title"))->AsString();
        texto = tbtips->FieldByName(QStringLiteral("aviso"))->AsString() + QStringLiteral("\n\n")
                + tbtips->FieldByName(QStringLiteral("link"))->AsString();
        // A tip is shown in red only when ISPRG reads exactly 1.
        rojo = tbtips->FieldByName(QStringLiteral("ISPRG"))->AsInteger() == 1;
    }
    // With no tips, the title and memo are left empty and the text colour is black.
    QPalette p = memo->palette();
    p.setColor(QPalette::Text, rojo ? QColor(Qt::red) : QColor(Qt::black));
    memo->setPalette(p);
    lbTitulo->setText(TituloConsejo(titulo));
    memo->setPlainText(texto);
}

void TfrTips::done(int resultado)
{
    // Escape, the close box and "Salir" all pass through done(), so the box is written however the
    // dialog closes.
    EjecutarComando([this] { EscribirIni(kPreferencias, kInicioTips, SiNo(InicioTips)); }, lcControls());
    TfrRep_degradado::done(resultado);
}

void MostrarTips()
{
    // The dialog is built inside the command, so an error reading FMTIPS in the constructor ends
    // the command before exec().
    EjecutarComando([] {
        TfrTips f;
        f.exec();
    }, lcControls());
}
