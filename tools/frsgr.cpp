/*
 * Builds the password dialog and checks a single attempt against the stored [Password] value. Its
 * fixed size is the largest of the design size, the layout's hint and a width computed from the
 * title bar, so the whole caption fits. Enter is routed by keyPressEvent to btOK. The btOK handler
 * ignores an empty edit and otherwise accepts or rejects once. The check box switches the edit
 * between masked and clear echo.
 */
#include "frsgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ctllog.h"
#include "kqcomando.h"
#include "kqidm.h"
#include "umsg.h"
#include "upath.h"
#include "useg.h"

// Only a title and a close box are offered, and the dialog stays above other windows.
TfrSeguridad::TfrSeguridad(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frSeguridad"));
    setWindowTitle(QStringLiteral("Acceso a la aplicación"));
    SetTag(this, 223);

    lb1 = new QLabel(QStringLiteral("Clave de acceso"), this);
    lb1->setObjectName(QStringLiteral("lb1"));
    QFont subrayada = lb1->font();
    subrayada.setUnderline(true);
    lb1->setFont(subrayada);
    {
        QPalette p = lb1->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        lb1->setPalette(p);
    }
    SetTag(lb1, 224);

    // A plain edit, not the suite's edit with history: what is typed here
    // must never reach "comandos.ini".
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    // Masked from the start, matching ckmascara, which starts checked.
    edPassword->setEchoMode(QLineEdit::Password);
    lb1->setBuddy(edPassword);

    ckmascara = new QCheckBox(QStringLiteral("Ocultar clave de acceso"), this);
    ckmascara->setObjectName(QStringLiteral("ckmascara"));
    ckmascara->setChecked(true);
    SetTag(ckmascara, 226);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    btOK = new QPushButton(QStringLiteral("Aceptar"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    SetTag(btOK, 225);
    btCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    SetTag(btCancel, 197);
    // Enter is handled by the form itself, whatever has the focus.
    for (QPushButton *b : {btOK, btCancel})
        b->setAutoDefault(false);

    // The check runs under EjecutarComando, like the suite's other commands.
    connect(btOK, &QPushButton::clicked, this, [this] { EjecutarComando([this] { btOKClick(); }, lcControls()); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ckmascara, &QCheckBox::toggled, this, &TfrSeguridad::ckmascaraClick);

    auto *fila = new QHBoxLayout;
    fila->addWidget(lb1);
    fila->addWidget(edPassword, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btOK);
    botones->addWidget(btCancel);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(fila);
    principal->addWidget(ckmascara);
    principal->addWidget(Bevel1);
    principal->addLayout(botones);

    // Focus is requested on the edit so that typing goes to it when the dialog opens.
    edPassword->setFocus();
    FormCreate();
    // Runs after FormCreate, so the texts it measures are the final ones.
    Ajustar();
}

void TfrSeguridad::Ajustar()
{
    // The title bar's buttons and its bold font, as the style draws them;
    // a window manager cuts a caption wider than what they leave.
    QStyleOptionTitleBar barra;
    // The style lays out an imaginary title bar 1000 pixels wide. Whatever width its label area
    // does not use is the width of the buttons.
    barra.initFrom(this);
    barra.titleBarFlags = windowFlags();
    barra.text = windowTitle();
    barra.rect = QRect(0, 0, 1000, style()->pixelMetric(QStyle::PM_TitleBarHeight, &barra, this));
    const int botones =
        barra.rect.width() - style()->subControlRect(QStyle::CC_TitleBar, &barra, QStyle::SC_TitleBarLabel, this).width();
    QFont negrita = QApplication::font("QMdiSubWindowTitleBar");
    negrita.setBold(true);
    // Room for a caption centred between the buttons, and a little more
    // for window managers whose title fonts are larger.
    const int titulo = QFontMetrics(negrita).horizontalAdvance(windowTitle()) * 5 / 4 + 2 * botones;
    const QSize diseno(293, 107);
    const QSize contenido = layout()->totalSizeHint();
    // The widest of the three widths and the taller of the two heights; the dialog cannot be
    // resized afterwards.
    setFixedSize(std::max({diseno.width(), contenido.width(), titulo}), std::max(diseno.height(), contenido.height()));
}

void TfrSeguridad::FormCreate()
{
    Tfrdep_base::FormCreate();
    // The suite's window colour is applied after the base FormCreate has run.
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorAplicacion());
    setPalette(p);
}

void TfrSeguridad::btOKClick()
{
    // With the edit empty, nothing happens and the dialog stays open.
    if (edPassword->text().isEmpty())
        return;
    // One attempt: a wrong password closes the dialog as cancelled, saying nothing.
    if (ClaveAccesoCorrecta(edPassword->text(), LeerIni(QStringLiteral("Password"), QStringLiteral("Password"))))
        accept();
    else
        reject();
}

void TfrSeguridad::ckmascaraClick()
{
    // Reads the box's state rather than the toggled value, so the echo mode always matches what
    // the box shows.
    edPassword->setEchoMode(ckmascara->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

void TfrSeguridad::keyPressEvent(QKeyEvent *e)
{
    // Return and keypad Enter both click btOK, which then runs the same path as a mouse click. The
    // event is consumed, so the base dialog's own Enter handling does not also run.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        btOK->click();
        e->accept();
        return;
    }
    Tfrdep_base::keyPressEvent(e);
}
