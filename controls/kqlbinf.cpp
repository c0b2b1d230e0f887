/*
 * An information label and a self-typing text label. tkqlabelInfo paints a drawn sign in a left
 * margin kept free for it, and fits its size to the caption when Autosize is on and no layout
 * manages it. TkqLabelfx works out each character's position anew from the font and width on every
 * paint. On the first drawing a timer shows one more character per tick; once all are shown,
 * PrimeraVez turns false and every later paint draws the whole text.
 */
#include "kqlbinf.h"

#include <QPainter>
#include <QTimer>

namespace {
QPixmap signoInformacion()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    p.setBrush(QColor(0, 0, 255));
    // The ellipse is inset by 0.75 so the 1.5-pixel pen stays inside the pixmap: 0.75 + 14.5 +
    // 0.75 = 16.
    p.drawEllipse(QRectF(0.75, 0.75, 14.5, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white dot (rows 3–4) and stem (rows 6–12) share columns 7–8, the middle of the 16
    // pixels.
    p.drawRect(7, 3, 2, 2);
    p.drawRect(7, 6, 2, 7);
    return pm;
}
} // namespace

tkqlabelInfo::tkqlabelInfo(QWidget *parent) : tkqlabelInfo(QString(), parent) {}

tkqlabelInfo::tkqlabelInfo(const QString &caption, QWidget *parent)
    : QLabel(caption, parent), m_glyph(signoInformacion())
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The caption is laid out to the right of the sign.
    setContentsMargins(m_glyph.width() + Separacion, 0, 0, 0);
    setMinimumHeight(m_glyph.height());
    resize(std::max(m_glyph.width() + Separacion, width() - 10), m_glyph.height());
    ajustar();
}

void tkqlabelInfo::SetCaption(const QString &caption)
{
    setText(caption);
    ajustar();
}

void tkqlabelInfo::SetAutosize(bool value)
{
    m_autosize = value;
    ajustar();
}

void tkqlabelInfo::ajustar()
{
    // In a layout the layout decides; a free label follows its caption.
    if (!m_autosize || (parentWidget() && parentWidget()->layout()))
        return;
    // With word wrap the width is kept and the height follows the wrapped text, never below the
    // sign's 16 pixels; without it the label takes the caption's natural size.
    if (wordWrap())
        resize(width(), std::max(m_glyph.height(), heightForWidth(width())));
    else
        adjustSize();
}

void tkqlabelInfo::paintEvent(QPaintEvent *event)
{
    // The caption is painted first, inside the margins; the sign then goes into the free margin at
    // the top-left.
    QLabel::paintEvent(event);
    QPainter p(this);
    p.drawPixmap(0, 0, m_glyph);
}

TkqLabelfx::TkqLabelfx(QWidget *parent) : QLabel(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(PausaMs);
    connect(m_timer, &QTimer::timeout, this, &TkqLabelfx::teclear);
}

void TkqLabelfx::SetLines(const QStringList &lines)
{
    m_lines = lines;
    update();
}

// Recomputed on each call, so a resize or font change rewraps the text and the typed count then
// indexes the new layout.
QList<TkqLabelfx::Trazo> TkqLabelfx::Disposicion() const
{
    const QFontMetrics fm(font());
    const int derecha = width();
    const int alto = fm.height();
    QList<Trazo> trazos;
    int x = 0, y = 0;
    for (const QString &linea : m_lines) {
        // Words cut at blanks; each word after the first keeps its blank.
        QStringList palabras;
        QString actual;
        for (QChar c : linea) {
            // A blank closes the current word and starts the next. "ab cd" gives "ab" and " cd";
            // each blank in a run of several becomes a word of its own.
            if (c == u' ' && !actual.isEmpty()) {
                palabras << actual;
                actual.clear();
            }
            actual += c;
        }
        if (!actual.isEmpty())
            palabras << actual;
        for (QString palabra : std::as_const(palabras)) {
            // ">=" wraps a word that would end exactly at the right edge. On a wrap the word's
            // leading blank is dropped, so the new line starts flush left.
            if (x + fm.horizontalAdvance(palabra) >= derecha) {
                x = 0;
                y += alto;
                if (palabra.startsWith(u' '))
                    palabra.remove(0, 1);
            }
            for (QChar c : std::as_const(palabra)) {
                trazos.append({QPoint(x, y), c});
                x += fm.horizontalAdvance(c);
            }
        }
        // Each string ends with two line heights, leaving one blank line before the next.
        x = 0;
        y += 2 * alto;
    }
    return trazos;
}

void TkqLabelfx::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    const QList<Trazo> trazos = Disposicion();
    // The timer starts only from a paint, during the first typing, and while characters remain.
    // With no characters it does not start, and PrimeraVez stays true until text arrives and is
    // typed.
    if (m_primeraVez && !m_timer->isActive() && m_mostrados < trazos.size())
        m_timer->start();
    const qsizetype n = m_primeraVez ? std::min<qsizetype>(m_mostrados, trazos.size()) : trazos.size();
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const int ascenso = QFontMetrics(font()).ascent();
    // Positions are top-left corners, but drawText takes a baseline, so the font's ascent is
    // added.
    for (qsizetype i = 0; i < n; ++i)
        p.drawText(trazos[i].pos + QPoint(0, ascenso), QString(trazos[i].caracter));
}

void TkqLabelfx::teclear()
{
    ++m_mostrados;
    // Blanks count as characters too, so each takes a tick. When every character is shown the
    // timer stops and later paints draw the whole text at once.
    if (m_mostrados >= Disposicion().size()) {
        m_timer->stop();
        m_primeraVez = false;
    }
    update();
}
