#pragma once
// One picture with its description, and a right-button menu to view,
// describe, inspect, rotate and delete it.
#include <QFlags>
#include <QFrame>
#include <QImage>
#include <QString>

#include "uedicion.h"

class QAction;
class QLineEdit;
class QMenu;

// True when the file exists and its extension, in any case, is ".jpg".
bool ComprobarImagen(const QString &path);

enum TpaneloptionsItem { poEditar = 0x1 };
Q_DECLARE_FLAGS(Tpaneloptions, TpaneloptionsItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(Tpaneloptions)

class TpanelImagen : public QFrame, public TEdicionPendiente
{
    Q_OBJECT
public:
    explicit TpanelImagen(QWidget *parent = nullptr);
    ~TpanelImagen() override;

    // Reduces the file when needed and loads it. Files that are missing or not
    // ".jpg" are refused silently; a picture that cannot be read is refused
    // with a message. True when the picture was loaded.
    bool CargarImagen(const QString &path);
    void BorrarImagen();
    bool TieneImagen() const { return !FImagen.isNull(); }
    const QImage &Imagen() const { return FImagen; }

    QString GetDescripcion() const { return FDescripcion; }
    void SetDescripcion(const QString &texto) { FDescripcion = texto; }
    // Longest description the user can type (0: no limit).
    int MaxDescripcion() const { return FMaxDescripcion; }
    void SetMaxDescripcion(int largo) { FMaxDescripcion = qMax(0, largo); }
    // The description as painted, shortened with "..." to fit the panel.
    QString DescripcionVisible() const;

    void EditarDescripcion();
    // The text in the description's edit becomes the description, as on
    // leaving the edit; nothing when no edit is open.
    void TomarEdicion() override;
    void VerImagen();
    void RotarImagen();
    void PropiedadesImagen();

    // The file shown (the reduced or rotated copy when there is one).
    QString Fichero() const { return FFichero; }
    // The full-size picture the one shown was reduced from (the file chosen,
    // or a stored full-size copy); empty when the shown file is all there is.
    // A rotation turns it too, into a copy.
    QString FicheroOriginal() const { return FFicheroOriginal; }
    void SetFicheroOriginal(const QString &path) { FFicheroOriginal = path; }
    // Where the picture came from, as the user chose it; rotations keep it.
    QString Origen() const { return FOrigen; }
    void SetOrigen(const QString &path) { FOrigen = path; }
    // Size in bytes of Fichero when it was loaded.
    qint64 Tamano() const { return FTamano; }

    Tpaneloptions options() const { return FOptions; }
    void setOptions(Tpaneloptions o);

    int Posicion() const { return FPosicion; }
    void SetPosicion(int p) { FPosicion = p; }
    // The picture as the gallery shows it, for messages: its description in
    // quotes, or "nº" and its place when it has none.
    QString NombreEnGaleria() const;

    QMenu *Menu() const { return FMenu; }
    QLineEdit *EditorDescripcion() const { return FEditor; }

signals:
    void onBorrar(TpanelImagen *sender);
    void onSalir(TpanelImagen *sender);
    void onDestruir(TpanelImagen *sender);
    // The picture or its description was changed by the user.
    void onCambio(TpanelImagen *sender);
    void onMouseMove(TpanelImagen *sender, const QPoint &pos);

protected:
    void paintEvent(QPaintEvent *ev) override;
    void mouseMoveEvent(QMouseEvent *ev) override;
    void mousePressEvent(QMouseEvent *ev) override;
    void mouseReleaseEvent(QMouseEvent *ev) override;
    void mouseDoubleClickEvent(QMouseEvent *ev) override;
    void leaveEvent(QEvent *ev) override;
    void contextMenuEvent(QContextMenuEvent *ev) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void PonerColor(const QColor &c);
    void CerrarEditor();

    QImage FImagen;
    QString FDescripcion;
    QLineEdit *FEditor = nullptr;
    QMenu *FMenu = nullptr;
    QAction *FMenuDescripcion = nullptr;
    int FPosicion = 0;
    int FMaxDescripcion = 0;
    QString FFichero;
    QString FFicheroOriginal;
    QString FOrigen;
    qint64 FTamano = 0;
    Tpaneloptions FOptions = poEditar;
    bool FPulsado = false;
};
