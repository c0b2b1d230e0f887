/*
 * Captures the text a widget paints instead of turning it into pixels. TextosPintados reports its
 * size and resolution through metric and gives QPainter its own Motor engine. The engine keeps the
 * painter's current transform from each state update. For every text item it builds a box from the
 * baseline point and the font's ascent and descent, maps that box through the transform, and
 * appends it with the text and font to the device's public textos list. All other drawing calls
 * are ignored, so only text leaves a record.
 */
#pragma once
// A paint device that keeps the texts painted on it, each with the box it
// takes on the device (the painter's transform applied), so a test can read
// what a widget's own painting wrote and where:
//
//   testutil::TextosPintados t(vista->viewport()->size(), vista->logicalDpiX());
//   vista->viewport()->render(&t);
//   for (const auto &x : t.textos) ... x.texto, x.caja
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QSize>
#include <QTextItem>
#include <QTransform>

namespace testutil {

class TextosPintados : public QPaintDevice {
public:
    struct Texto {
        QString texto;
        QRectF caja;     // on the device
        QFont letra;
    };

    // m_motor holds a pointer back to this device, so the engine exists exactly as long as the
    // device does.
    TextosPintados(const QSize &medidas, int dpi) : m_medidas(medidas), m_dpi(dpi), m_motor(this) {}
    ~TextosPintados() override = default;

    QList<Texto> textos;

    // paintEngine is a const member, but QPainter drives the engine through a non-const pointer,
    // hence the const_cast.
    QPaintEngine *paintEngine() const override { return const_cast<Motor *>(&m_motor); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_medidas.width();
        case PdmHeight: return m_medidas.height();
        // Millimetres come from pixels and dpi: 960 px at 96 dpi gives qRound(960 * 25.4 / 96) =
        // 254 mm.
        case PdmWidthMM: return qRound(m_medidas.width() * 25.4 / m_dpi);
        case PdmHeightMM: return qRound(m_medidas.height() * 25.4 / m_dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        // With a device pixel ratio of 1, the scaled ratio is simply the scale factor itself.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Motor : public QPaintEngine {
    public:
        explicit Motor(TextosPintados *d) : QPaintEngine(QPaintEngine::AllFeatures), m_d(d) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        // Only transform changes are kept. Without them, boxes would be in the painter's logical
        // coordinates rather than on the device.
        void updateState(const QPaintEngineState &s) override
        {
            if (s.state() & QPaintEngine::DirtyTransform)
                m_transformada = s.transform();
        }
        void drawTextItem(const QPointF &p, const QTextItem &ti) override
        {
            // p is the baseline origin, so the top of the box sits the ascent above it and its
            // height is ascent plus descent. For example, baseline y 20, ascent 12 and descent 4
            // give top 8 and height 16.
            const QRectF caja(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent());
            m_d->textos.append({ti.text(), m_transformada.mapRect(caja), ti.font()});
        }
        // Everything else leaves no text.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}

    private:
        TextosPintados *m_d;
        QTransform m_transformada;
    };

    QSize m_medidas;
    int m_dpi;
    Motor m_motor;
};

} // namespace testutil
