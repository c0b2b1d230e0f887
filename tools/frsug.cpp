/*
 * Builds the suggestion form, counts the message as the user types, and on "Enviar" opens an
 * address that carries the reply address and the message. TextoMensaje is the single measure of
 * the message. Contar shows MaxMensaje minus its length, bodyKeyPress refuses printable keys once
 * it reaches MaxMensaje, and DireccionMensaje sends that same text. The memo's key presses pass
 * through the form's eventFilter before the memo receives them.
 */
#include "frsug.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "kqcomando.h"
#include "kqedit.h"
#include "kqidm.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "ulog.h"
#include "umsg.h"
#include "upath.h"
#include "uexe.h"

namespace {
// Integer colours read through ColorDesdeEntero: the first for the memo's background, the second
// for the heading's text.
constexpr quint32 kAmarilloClaro = 15793151;   // $00F0FBFF
constexpr quint32 kAzulMarino = 0x800000;

QString Codificado(const QString &texto)
{
    // Everything but letters, digits and "-._~": "&", "=", "#", "+", "%"
    // and line breaks stay inside the value. An empty text stays "KEY=":
    // a null value would drop the "=".
    const QByteArray codificado = QUrl::toPercentEncoding(texto);
    // fromLatin1 is enough here, because percent-encoding leaves only ASCII characters.
    return codificado.isEmpty() ? QStringLiteral("") : QString::fromLatin1(codificado);
}
} // namespace

TfrSugerencia::TfrSugerencia(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frSugerencia"));
    setWindowTitle(QString::fromUtf8("Notificación"));
    SetTag(this, 227);

    Panel1 = new QLabel(QString::fromUtf8("Notificación de sugerencia o Error"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    {
        QFont f = Panel1->font();
        f.setPointSize(14);
        f.setUnderline(true);
        Panel1->setFont(f);
        QPalette p = Panel1->palette();
        p.setColor(QPalette::WindowText, ColorDesdeEntero(kAzulMarino));
        Panel1->setPalette(p);
    }

    tkqlabelInfo1 = new tkqlabelInfo(
        QString::fromUtf8("Esta información se enviará de una forma anónima a traves de internet. Recuerde que tiene que "
                          "tener establecida la conexión de internet para el envio. Si desea obtener respuesta "
                          "introduzca su correo electrónico"),
        this);
    tkqlabelInfo1->setObjectName(QStringLiteral("tkqlabelInfo1"));
    tkqlabelInfo1->setWordWrap(true);
    SetTag(tkqlabelInfo1, 231);

    tkqlabelInfo2 = new tkqlabelInfo(
        QString::fromUtf8("Si su notificación de sugerencia o error cree que puede afectar a mas personas es mejor que "
                          "utilice el foro de discusión"),
        this);
    tkqlabelInfo2->setObjectName(QStringLiteral("tkqlabelInfo2"));
    tkqlabelInfo2->setWordWrap(true);
    SetTag(tkqlabelInfo2, 233);

    wwwLink = new TkqwwwLabel(QStringLiteral("Consultar el foro"), this);
    wwwLink->setObjectName(QStringLiteral("wwwLink"));
    SetTag(wwwLink, 234);

    Label1 = new QLabel(QString::fromUtf8("Correo Electrónico"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    {
        QFont f = Label1->font();
        f.setBold(true);
        Label1->setFont(f);
    }
    SetTag(Label1, 232);

    // An address is typed as it is, only completed from the history.
    REPLYTO = new TkqEditCustom(this);
    REPLYTO->setObjectName(QStringLiteral("REPLYTO"));
    REPLYTO->SetOptions(eoRecordatorio);
    Label1->setBuddy(REPLYTO);

    body = new QPlainTextEdit(this);
    body->setObjectName(QStringLiteral("body"));
    {
        QPalette p = body->palette();
        p.setColor(QPalette::Base, ColorDesdeEntero(kAmarilloClaro));
        body->setPalette(p);
    }
    // The form filters the memo's events, so each key press reaches eventFilter before the memo
    // inserts it.
    body->installEventFilter(this);

    Label2 = new QLabel(QStringLiteral("Restante"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    SetTag(Label2, 229);

    pnLen = new QLabel(this);
    pnLen->setObjectName(QStringLiteral("pnLen"));
    pnLen->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnLen->setAlignment(Qt::AlignCenter);
    pnLen->setMinimumWidth(40);
    pnLen->setAutoFillBackground(true);

    TBXButton1 = new QPushButton(QStringLiteral("Enviar"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    SetTag(TBXButton1, 230);
    TBXButton2 = new QPushButton(QStringLiteral("Cancelar"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    SetTag(TBXButton2, 197);

    auto *pie = new QHBoxLayout;
    pie->addWidget(Label2);
    pie->addWidget(pnLen);
    pie->addStretch(1);
    pie->addWidget(TBXButton1);
    pie->addWidget(TBXButton2);

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(Panel1);
    principal->addWidget(tkqlabelInfo1);
    principal->addWidget(tkqlabelInfo2);
    principal->addWidget(wwwLink, 0, Qt::AlignRight);
    principal->addWidget(Label1);
    principal->addWidget(REPLYTO);
    principal->addWidget(body, 1);
    principal->addLayout(pie);
    // Fixed size: the memo takes whatever height the other rows leave.
    setFixedSize(388, 382);

    // The count follows the text itself, so a paste or an Enter shows too.
    connect(body, &QPlainTextEdit::textChanged, this, &TfrSugerencia::Contar);
    connect(TBXButton1, &QPushButton::clicked, this, [this] {
        EjecutarComando([this] { TBXButton1Click(); }, lcFoundation());
    });
    connect(TBXButton2, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TfrSugerencia::FormCreate()
{
    Tfrdep_base::FormCreate();
    // Contar runs once here, so the counter shows the full 150 before any typing. The forum link
    // is set at the same time.
    Contar();
    wwwLink->SetLink(ForoWeb());
}

QString TfrSugerencia::TextoMensaje() const
{
    // The memo's lines as the user sees them: a final line break opens no line.
    QStringList lineas = body->toPlainText().split(u'\n');
    // Example: "ab\ncd\n" splits into "ab", "cd" and ""; the empty last part is dropped, giving
    // "\rab\rcd", 6 characters long. An empty memo gives [""], which is removed, so the result is
    // "".
    if (lineas.last().isEmpty())
        lineas.removeLast();
    QString texto;
    for (const QString &linea : std::as_const(lineas))
        texto += u'\r' + linea;
    return texto;
}

QUrl TfrSugerencia::DireccionMensaje() const
{
    // A plain http address built from PortalWeb(), with four query items added below.
    QUrl url(QStringLiteral("http://") + PortalWeb() + QStringLiteral("/cgibin/user/mensaje/svmsg.php"));
    QUrlQuery consulta;
    consulta.addQueryItem(QStringLiteral("COD"), QStringLiteral("Administrador"));
    consulta.addQueryItem(QStringLiteral("SUBJECT"), QStringLiteral("Casmira.Sugerencia"));
    // Both user texts go through Codificado before they are added; the other two items are fixed.
    consulta.addQueryItem(QStringLiteral("DE"), Codificado(REPLYTO->text()));
    consulta.addQueryItem(QStringLiteral("MENSAJE"), Codificado(TextoMensaje()));
    url.setQuery(consulta);
    return url;
}

void TfrSugerencia::Contar()
{
    // Example: a 140-character text reads 10 left and turns red, since 140 >= 136. A paste can
    // pass the limit, and the counter then shows a negative number.
    const qsizetype n = TextoMensaje().size();
    pnLen->setText(QString::number(MaxMensaje - n));
    QPalette p = pnLen->palette();
    // Below the warning mark, the panel takes the form's button colour.
    p.setColor(QPalette::Window, n >= AvisoMensaje ? QColor(Qt::red) : palette().color(QPalette::Button));
    pnLen->setPalette(p);
}

bool TfrSugerencia::bodyKeyPress(const QString &tecla) const
{
    // Only characters count against the limit: Enter, Backspace and paste still act.
    if (tecla.isEmpty() || tecla.at(0).unicode() < 32 || tecla.at(0).unicode() == 127)
        return true;
    // A printable key passes only while the counted text is shorter than 150; at 150 it is
    // swallowed.
    return TextoMensaje().size() < MaxMensaje;
}

bool TfrSugerencia::eventFilter(QObject *objeto, QEvent *evento)
{
    // Returning true eats the key before the memo sees it. Every other event, and every other
    // object, goes to the base filter.
    if (objeto == body && evento->type() == QEvent::KeyPress
        && !bodyKeyPress(static_cast<QKeyEvent *>(evento)->text()))
        return true;
    return Tfrdep_base::eventFilter(objeto, evento);
}

void TfrSugerencia::TBXButton1Click()
{
    // The link label opens the address, so the browser makes the request, and the form stays open
    // for another send.
    wwwLink->AbrirEnlace(DireccionMensaje().toString(QUrl::FullyEncoded));
}

void MostrarSugerencia()
{
    // Built on the stack and shown modally; it is destroyed when exec() returns.
    TfrSugerencia f;
    f.exec();
}
