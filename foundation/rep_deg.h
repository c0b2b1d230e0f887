#pragma once
// A borderless base form with a background of diagonal grey bands.
#include "rep_base.h"

class QPainter;

class TfrRep_degradado : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrRep_degradado(QWidget *parent = nullptr);

    // Paints the bands and the frame over the whole form.
    void PintarDegradado(QPainter &canvas);
    // The same for any size (the form's width and height in pixels).
    static void PintarDegradado(QPainter &canvas, int ancho, int alto);

protected:
    void paintEvent(QPaintEvent *event) override;
};
