/*
 * A vertical gallery of picture panels inside a scroll area. FPaneles keeps the panels in order.
 * Organizar places them left to right in rows, numbers them, and sizes the content widget to the
 * rows. A blue widget behind the hovered panel shows as a border. A delete request from a panel
 * removes it from the list and deletes it later. Dropped local files are added after the drop has
 * returned.
 */
#include "kqvimgs.h"
#include "kqdialogs.h"
#include "kqmemo.h"
#include "kqpi.h"
#include "umsg.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

TkqVisorImages::TkqVisorImages(QWidget *parent)
    : QScrollArea(parent)
{
    resize(100, 100);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget keeps the size Organizar gives it, which sets the vertical scroll range.
    setWidgetResizable(false);
    FContenido = new QWidget;
    FContenido->setObjectName(QStringLiteral("contenido"));
    setWidget(FContenido);

    // Created before any panel, so it lies under them and shows as a border.
    FMarco = new QWidget(FContenido);
    FMarco->setObjectName(QStringLiteral("marcoHover"));
    FMarco->setAutoFillBackground(true);
    QPalette pal = FMarco->palette();
    pal.setColor(QPalette::Window, ColorDesdeEntero(0xFF0000));
    FMarco->setPalette(pal);
    FMarco->hide();

    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

TkqVisorImages::~TkqVisorImages()
{
    // Panels waiting for deferred deletion must not call back into a half-destroyed gallery.
    for (TpanelImagen *p : FContenido->findChildren<TpanelImagen *>())
        disconnect(p, nullptr, this, nullptr);
    // Panels are deleted at once here; their signals were disconnected above, so none reaches the
    // gallery.
    LimpiarImagenes();
    delete FMarco;
    FMarco = nullptr;
}

bool TkqVisorImages::AnadirImagen(const QString &path, const QString &descripcion)
{
    // The limit is checked before creating a panel, so a full gallery builds nothing.
    if (FPaneles.size() + 1 > FMaxImages) {
        ShowMessage(QStringLiteral("[Error usuario] el número maximo de imagenes es de ") + QString::number(FMaxImages));
        return false;
    }
    auto *panel = new TpanelImagen(FContenido);
    panel->resize(FAnchoPanel, panel->height());
    if (!panel->CargarImagen(path)) {
        // Nothing is connected yet, so the failed panel's destruction reaches no handler here.
        delete panel;
        return false;
    }
    connect(panel, &TpanelImagen::onMouseMove, this, [this](TpanelImagen *p) { MarcarPanel(p); });
    connect(panel, &TpanelImagen::onDestruir, this, [this] { if (FMarco) FMarco->hide(); });
    connect(panel, &TpanelImagen::onBorrar, this, &TkqVisorImages::QuitarPanel);
    connect(panel, &TpanelImagen::onCambio, this, &TkqVisorImages::cambio);
    panel->SetMaxDescripcion(FMaxDescripcion);
    panel->SetDescripcion(FMaxDescripcion > 0 ? PrimerosCaracteres(descripcion, FMaxDescripcion) : descripcion);
    panel->SetOrigen(path);
    // When the shown file is a reduced copy, the chosen file is recorded as the full-size
    // original.
    if (panel->Fichero() != path)
        panel->SetFicheroOriginal(path);
    FPaneles.append(panel);
    panel->show();
    Organizar();
    return true;
}

void TkqVisorImages::LimpiarImagenes()
{
    while (!FPaneles.isEmpty())
        delete FPaneles.takeLast();
    Organizar();
}

TpanelImagen *TkqVisorImages::PanelImagen(int index) const
{
    return index >= 0 && index < FPaneles.size() ? FPaneles.at(index) : nullptr;
}

void TkqVisorImages::QuitarPanel(TpanelImagen *panel)
{
    // Called from the panel's own menu command: it is destroyed once that returns.
    if (!FPaneles.removeOne(panel))
        return;
    panel->hide();
    panel->deleteLater();
    Organizar();
}

void TkqVisorImages::MarcarPanel(TpanelImagen *panel)
{
    // The frame starts one pixel up and left and is 3 pixels larger. A 118-wide panel at (2,2)
    // gets a 121-wide frame at (1,1); lower() keeps it under the panels.
    FMarco->setGeometry(panel->x() - 1, panel->y() - 1, panel->width() + 3, panel->height() + 3);
    FMarco->show();
    FMarco->lower();
}

void TkqVisorImages::Organizar()
{
    const int ancho = viewport()->width();
    int x = 2, y = 2, fondo = 0;
    for (int i = 0; i < FPaneles.size(); ++i) {
        TpanelImagen *p = FPaneles.at(i);
        if (i > 0) {
            const TpanelImagen *ant = FPaneles.at(i - 1);
            x = ant->x() + FAnchoPanel + 2;
            y = ant->y();
            // Each panel follows the previous one, all taken as FAnchoPanel wide. With a 250-pixel
            // viewport and 118-pixel panels, x is 2 and then 122; a third would end at 360 > 250,
            // so it wraps to x = 2, one panel height plus 2 lower.
            if (x + FAnchoPanel > ancho) {
                x = 2;
                y = ant->y() + p->height() + 2;
            }
        }
        p->move(x, y);
        // Keeps each panel's number, used in its messages, in step with its place.
        p->SetPosicion(i);
        fondo = std::max(fondo, y + p->height());
    }
    // The content is as wide as the viewport and reaches 2 pixels below the lowest panel.
    FContenido->resize(ancho, fondo + 2);
}

void TkqVisorImages::resizeEvent(QResizeEvent *ev)
{
    QScrollArea::resizeEvent(ev);
    Organizar();
}

void TkqVisorImages::dragEnterEvent(QDragEnterEvent *ev)
{
    if (ev->mimeData()->hasUrls())
        ev->acceptProposedAction();
}

void TkqVisorImages::dragMoveEvent(QDragMoveEvent *ev)
{
    if (ev->mimeData()->hasUrls())
        ev->acceptProposedAction();
}

void TkqVisorImages::dropEvent(QDropEvent *ev)
{
    QStringList ficheros;
    for (const QUrl &u : ev->mimeData()->urls())
        if (u.isLocalFile())
            ficheros << QDir::toNativeSeparators(u.toLocalFile());
    if (ficheros.isEmpty())
        return;
    ev->acceptProposedAction();
    // Reducing and asking happen after the drop has returned to its source.
    QTimer::singleShot(0, this, [this, ficheros] {
        for (const QString &f : ficheros)
            if (QFileInfo(f).isFile())
                AnadirImagen(f, f);
    });
}
