/*
 * Provides the suite's base dialog: a form with an 8-point sans-serif font and its own language
 * component, which FormCreate loads from the preferences. On the first show that the program
 * itself asks for, the form is centred on its screen's usable area and then kept inside it by
 * AjustarAPantalla, which measures screen and frame the same way as SitioEnPantalla. Silenciar
 * runs from the destructor.
 */
#include "rep_base.h"

#include "upath.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <utility>
#include <vector>

Tfrdep_base::Tfrdep_base(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), kqidioma(new tkqidioma(this))
{
    kqidioma->setObjectName(QStringLiteral("kqidioma"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    setFont(f);
}

Tfrdep_base::~Tfrdep_base()
{
    Silenciar(this);
}

void Tfrdep_base::FormCreate()
{
    kqidioma->CargarIdioma(LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Idioma")));
}

namespace {

QScreen *PantallaDe(const QWidget *ventana)
{
    // Falls back to the primary screen; that too can be null, so every caller checks the result.
    return ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
}

QSize Borde(const QWidget *ventana)
{
    // Frame size less client size: a frame of 810x630 around an 800x600 client gives 10x30.
    const QSize borde = ventana->frameGeometry().size() - ventana->size();
    // Before its first show a window knows nothing of the frame it will get.
    if (borde.isNull() && !ventana->windowFlags().testFlag(Qt::FramelessWindowHint))
        return QSize(0, ventana->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, ventana));
    return borde;
}

} // namespace

QSize SitioEnPantalla(const QWidget *ventana)
{
    const QScreen *pantalla = PantallaDe(ventana);
    return pantalla ? pantalla->availableGeometry().size() - Borde(ventana) : QSize();
}

void AjustarAPantalla(QWidget *ventana)
{
    if (!ventana || !ventana->isWindow()
        || (ventana->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QScreen *pantalla = PantallaDe(ventana);
    if (!pantalla)
        return;
    const QRect area = pantalla->availableGeometry();
    const QSize borde = Borde(ventana);
    // Never below the minimum size: with an area of 1024x768, a border of 10x30 and a minimum of
    // 800x900, the window may take 1014x900 and can still overflow at the bottom.
    const QSize cabe = (area.size() - borde).expandedTo(ventana->minimumSize());
    if (ventana->width() > cabe.width() || ventana->height() > cabe.height())
        ventana->resize(ventana->size().boundedTo(cabe));
    const QSize marco = ventana->size() + borde;
    QPoint sitio = ventana->pos();
    // Clamped so the frame's right edge stays inside; when the frame is wider than the area, max
    // wins and the left edges line up.
    sitio.setX(std::max(area.left(), std::min(sitio.x(), area.left() + area.width() - marco.width())));
    sitio.setY(std::max(area.top(), std::min(sitio.y(), area.top() + area.height() - marco.height())));
    if (sitio != ventana->pos())
        ventana->move(sitio);
}

void Silenciar(QWidget *ventana)
{
    const QList<QObject *> hijos = ventana->findChildren<QObject *>();
    QObject::disconnect(ventana, nullptr, ventana, nullptr);
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::disconnect(app, nullptr, ventana, nullptr);
    for (QObject *hijo : hijos)
        QObject::disconnect(hijo, nullptr, ventana, nullptr);
    if (!ventana->isVisible())
        return;
    // Held only while hiding: signals between children, or to a slot that
    // reaches the form through a pointer, must not run now; a child's
    // "destroyed" still goes out later.
    std::vector<std::pair<QPointer<QObject>, bool>> retenidos;
    retenidos.reserve(hijos.size());
    for (QObject *hijo : hijos)
        retenidos.emplace_back(hijo, hijo->blockSignals(true));
    ventana->hide();
    for (const auto &[hijo, antes] : retenidos)
        if (hijo)
            hijo->blockSignals(antes);
}

void Tfrdep_base::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as a restore; only the first show the
    // program asks for centres the form.
    if (!m_centrado && !event->spontaneous()) {
        m_centrado = true;
        if (const QScreen *pantalla = PantallaDe(this)) {
            QRect marco = frameGeometry();
            marco.moveCenter(pantalla->availableGeometry().center());
            move(marco.topLeft());
        }
        AjustarAPantalla(this);
    }
    QDialog::showEvent(event);
}
