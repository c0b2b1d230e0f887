/*
 * Link labels that look and act like hyperlinks. The base label underlines itself while the
 * pointer is over it, and turns a left press and release inside it into a call to the virtual
 * doClick. That call first emits onBeforeClick. TkqLinkLabel then triggers its action or emits
 * onClick. TkqwwwLabel opens its link as a web or mail address and turns its text the visited
 * colour. Both subclasses guard with a QPointer, because an onBeforeClick handler may delete the
 * label.
 */
#include "kqlb.h"

#include "kqlauncher.h"
#include "umsg.h"

#include <QAction>
#include <QEnterEvent>
#include <QMouseEvent>

namespace {
constexpr quint32 kAzul = 0xFF0000;      // $00BBGGRR
constexpr quint32 kVisitado = 0x800000;  // navy

void colorTexto(QWidget *w, quint32 bgr)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ColorDesdeEntero(bgr));
    w->setPalette(p);
}
} // namespace

TkqLinkLabelCustom::TkqLinkLabelCustom(QWidget *parent) : TkqLinkLabelCustom(QString(), parent) {}

TkqLinkLabelCustom::TkqLinkLabelCustom(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    colorTexto(this, kAzul);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // Plain text, so a caption is never read as rich text.
    setTextFormat(Qt::PlainText);
}

void TkqLinkLabelCustom::setHover(bool hover)
{
    // Mouse moves call this over and over; returning early skips resetting the font and repainting
    // when nothing changed.
    if (m_hover == hover)
        return;
    m_hover = hover;
    QFont f = font();
    f.setUnderline(hover);
    setFont(f);
    update();
}

void TkqLinkLabelCustom::enterEvent(QEnterEvent *event)
{
    setHover(true);
    QLabel::enterEvent(event);
}

void TkqLinkLabelCustom::leaveEvent(QEvent *event)
{
    setHover(false);
    QLabel::leaveEvent(event);
}

void TkqLinkLabelCustom::mouseMoveEvent(QMouseEvent *event)
{
    // A move over the label also sets the hover, so the label is underlined even when no enter
    // event preceded it.
    setHover(true);
    QLabel::mouseMoveEvent(event);
}

void TkqLinkLabelCustom::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pulsado = true;
    QLabel::mousePressEvent(event);
}

void TkqLinkLabelCustom::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left press that started on this label and a release inside it; pressing here
    // and releasing outside cancels it.
    const bool click = m_pulsado && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    m_pulsado = false;
    QLabel::mouseReleaseEvent(event);
    // doClick runs after the base handler, so no QLabel code runs after handlers that may delete
    // the label.
    if (click)
        doClick();
}

void TkqLinkLabelCustom::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: its first press and release were
    // the click, so this one starts none (QLabel would take it for a press).
    m_pulsado = false;
    event->accept();
}

void TkqLinkLabelCustom::doClick()
{
    emit onBeforeClick(this);
}

void TkqLinkLabel::doClick()
{
    // Becomes null if a handler deletes the label; the member reads below are then skipped.
    QPointer<TkqLinkLabel> vivo(this);
    emit onBeforeClick(this);
    if (!vivo)
        return;
    // m_action is a QPointer, so a deleted action reads as null and onClick is emitted instead.
    if (m_action)
        m_action->trigger();
    else
        emit onClick(this);
}

void TkqwwwLabel::SetLink(const QString &value)
{
    // The caption is filled only when empty; a caption set before the link stays.
    if (text().isEmpty())
        setText(value);
    m_link = value;
}

QUrl TkqwwwLabel::UrlWeb(const QString &url)
{
    return QUrl::fromUserInput(url.trimmed());
}

QUrl TkqwwwLabel::UrlCorreo(const QString &direccion)
{
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address literally, so a '%' in it is not read as an escape.
    u.setPath(direccion.trimmed(), QUrl::DecodedMode);
    return u;
}

QUrl TkqwwwLabel::UrlEnlace(const QString &link)
{
    // Any '@' makes it a mail address; doClick uses the same test.
    return link.contains(u'@') ? UrlCorreo(link) : UrlWeb(link);
}

bool TkqwwwLabel::AbrirEnlace(const QString &url)
{
    // A blank address returns before any URL is built, so nothing is opened or reported.
    if (url.trimmed().isEmpty())
        return false;
    return AbrirDireccion(UrlWeb(url));
}

void TkqwwwLabel::doClick()
{
    QPointer<TkqwwwLabel> vivo(this);
    emit onBeforeClick(this);   // a handler may change the link here
    if (!vivo || m_link.trimmed().isEmpty())
        return;
    // The visited colour is set before opening, so it changes even when opening fails.
    colorTexto(this, kVisitado);
    // Web links go through AbrirEnlace; mail links pass their own failure message naming the
    // trimmed address.
    if (!m_link.contains(u'@'))
        AbrirEnlace(m_link);
    else
        AbrirDireccion(UrlCorreo(m_link), QStringLiteral("No se ha podido abrir el programa de correo para %1").arg(m_link.trimmed()));
}
