#include "rep_deg.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <numbers>

TfrRep_degradado::TfrRep_degradado(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

void TfrRep_degradado::paintEvent(QPaintEvent *event)
{
    Tfrdep_base::paintEvent(event);
    QPainter canvas(this);
    PintarDegradado(canvas);
}

void TfrRep_degradado::PintarDegradado(QPainter &canvas)
{
    PintarDegradado(canvas, width(), height());
}

void TfrRep_degradado::PintarDegradado(QPainter &canvas, int ancho, int alto)
{
    // Rounding halves to even, as the band layout was designed with.
    // A form 15 pixels high or less would get bands of height 0 and never
    // reach its bottom edge: such forms get bands of 1 pixel.
    const int h = std::max(1, int(std::nearbyint(alto / 30.0)));
    const int off = int(std::nearbyint(std::sin(std::numbers::pi / 4) * ancho));
    // Grey level of the brush; a very wide form runs out of shades and
    // stays black rather than wrapping round to other colours.
    int gris = 0xFE;

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(Qt::NoPen);
    for (qint64 i = 0;; ++i) {
        gris = std::max(0, gris - 1);
        canvas.setBrush(QColor(gris, gris, gris));
        const qint64 y1 = i * h, y2 = 2 * i * h;
        const QPolygon banda({QPoint(0, int(y1)), QPoint(ancho, int(y1 - off)),
                              QPoint(ancho, int(y2 - off)), QPoint(0, int(y2))});
        canvas.drawPolygon(banda);
        if (i * h - off > alto)
            break;
    }
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(QColor(gris, gris, gris), 0));
    canvas.drawRect(0, 0, std::max(0, ancho - 1), std::max(0, alto - 1));
    canvas.restore();
}
