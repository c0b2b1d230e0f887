#pragma once
// Scrolling gallery of up to MaxImages picture panels, laid out in rows,
// that also takes picture files dropped from the desktop.
#include <QList>
#include <QScrollArea>
#include <QStringList>

class TpanelImagen;

class TkqVisorImages : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int MaxImages READ MaxImages WRITE setMaxImages)
public:
    explicit TkqVisorImages(QWidget *parent = nullptr);
    ~TkqVisorImages() override;

    int MaxImages() const { return FMaxImages; }
    void setMaxImages(int n) { FMaxImages = n; }
    // Column pitch of the layout.
    int AnchoPanel() const { return FAnchoPanel; }

    // Longest description of a picture (0: no limit): a longer one given to
    // AnadirImagen is shortened there, where the panel shows it, and the
    // description edit stops at it.
    int MaxDescripcion() const { return FMaxDescripcion; }
    void SetMaxDescripcion(int largo) { FMaxDescripcion = qMax(0, largo); }

    // Adds the picture (reduced when needed) with its description. False when
    // the gallery is full (said in a message) or the picture is refused.
    bool AnadirImagen(const QString &path, const QString &descripcion);
    void LimpiarImagenes();
    // The panel at that position, in display order; null outside the list.
    TpanelImagen *PanelImagen(int index) const;
    int NumImagenes() const { return FPaneles.size(); }

    QWidget *Contenido() const { return FContenido; }
    QWidget *MarcoHover() const { return FMarco; }

signals:
    // A panel's picture or description was changed by the user.
    void cambio();

protected:
    void resizeEvent(QResizeEvent *ev) override;
    void dragEnterEvent(QDragEnterEvent *ev) override;
    void dragMoveEvent(QDragMoveEvent *ev) override;
    void dropEvent(QDropEvent *ev) override;

private:
    void Organizar();
    void QuitarPanel(TpanelImagen *panel);
    void MarcarPanel(TpanelImagen *panel);

    QWidget *FContenido = nullptr;
    QWidget *FMarco = nullptr;
    QList<TpanelImagen *> FPaneles;
    int FAnchoPanel = 110;
    int FMaxImages = 0;
    int FMaxDescripcion = 0;
};
