/*
 * A framed panel with one picture stretched over it and its description below, shortened with
 * "..." when too long. A left click opens a limited line edit over the description. When that edit
 * loses focus, the event filter takes its text back and closes it. A double click previews the
 * picture. The right-button menu views, describes, shows properties, rotates, or asks for
 * deletion; deletion only emits onBorrar, and the owner removes the panel. onCambio is emitted
 * when the description's edit changed it or a rotation was taken.
 */
#include "kqpi.h"
#include "frprv.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "uimagen.h"
#include "umsg.h"
#include "utrot.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

bool ComprobarImagen(const QString &path)
{
    const QFileInfo fi(path);
    // Compared in lower case, so ".JPG" passes and ".jpeg" does not.
    return fi.isFile() && fi.fileName().toLower().endsWith(QLatin1String(".jpg"));
}

TpanelImagen::TpanelImagen(QWidget *parent)
    : QFrame(parent)
{
    // The bottom 30 pixels of the panel hold the description; paintEvent keeps the picture above
    // them.
    resize(118, 145);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setToolTip(QStringLiteral("Pulse el botón de la derecha para ver opciones"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ColorDesdeEntero(0xFF0000));
    setPalette(pal);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);

    FMenu = new QMenu(this);
    connect(FMenu->addAction(QStringLiteral("Abrir imagen")), &QAction::triggered, this, &TpanelImagen::VerImagen);
    FMenu->addSeparator();
    FMenuDescripcion = FMenu->addAction(QStringLiteral("Cambiar descripcion"));
    connect(FMenuDescripcion, &QAction::triggered, this, &TpanelImagen::EditarDescripcion);
    connect(FMenu->addAction(QStringLiteral("Propiedades imagen")), &QAction::triggered, this, &TpanelImagen::PropiedadesImagen);
    connect(FMenu->addAction(QStringLiteral("Rotar...")), &QAction::triggered, this, &TpanelImagen::RotarImagen);
    FMenu->addSeparator();
    // The panel does not remove itself; whoever receives onBorrar decides.
    connect(FMenu->addAction(QStringLiteral("Borrar imagen")), &QAction::triggered, this, [this] { emit onBorrar(this); });
    // Called only after the menu exists, since it enables the description command.
    setOptions(poEditar);
}

TpanelImagen::~TpanelImagen()
{
    // The gallery's handler for this only hides its hover frame.
    emit onDestruir(this);
    // Detached so the edit's events no longer reach this panel's eventFilter while it is torn
    // down.
    if (FEditor)
        FEditor->removeEventFilter(this);
}

void TpanelImagen::setOptions(Tpaneloptions o)
{
    FOptions = o;
    FMenuDescripcion->setEnabled(o.testFlag(poEditar));
}

bool TpanelImagen::CargarImagen(const QString &path)
{
    QString usar, error;
    // The file to show comes back in usar and may differ from path.
    if (!ReducirImagen(path, usar, &error)) {
        ShowMessage(error);
        return false;
    }
    // The check applies to the file to be shown, and fails without a message.
    if (!ComprobarImagen(usar))
        return false;
    QImage img;
    if (!LeerImagen(usar, img, &error)) {
        ShowMessage(error);
        return false;
    }
    // Fields change only after every step succeeds, so a failed load keeps the previous picture.
    FFichero = usar;
    FTamano = TamanoArchivo(usar);
    FImagen = img;
    update();
    return true;
}

void TpanelImagen::BorrarImagen()
{
    // Only the image is cleared; file, size and description stay.
    if (FImagen.isNull())
        return;
    FImagen = QImage();
    update();
}

QString TpanelImagen::DescripcionVisible() const
{
    const QFontMetrics fm = fontMetrics();
    QString texto = FDescripcion;
    // The text fits when it is at most width − 10 pixels wide. Each pass drops one more character
    // and adds "...". If even "..." alone is too wide, the loop ends at n = −1 and shows it
    // anyway.
    for (int n = FDescripcion.size(); n >= 0 && fm.horizontalAdvance(texto) > width() - 10; --n)
        texto = FDescripcion.left(n) + QStringLiteral("...");
    return texto;
}

void TpanelImagen::EditarDescripcion()
{
    if (!FOptions.testFlag(poEditar))
        return;
    if (!FEditor) {
        // A stored description longer than its column is shown whole, for
        // the user to shorten; typing stops at the column.
        auto *editor = new TkqEditLimitado(this);
        editor->SetMaxLength(FMaxDescripcion);
        FEditor = editor;
        const int ancho = width() - 10;
        // 5 pixels in from each side and 27 from the bottom, where the description is painted.
        FEditor->setGeometry((width() - ancho) / 2, height() - 27, ancho, FEditor->sizeHint().height());
        FEditor->installEventFilter(this);
        FEditor->show();
    }
    // Reloaded from the stored description on every call, so an open edit's typing is replaced.
    FEditor->setText(FDescripcion);
    FEditor->setFocus(Qt::OtherFocusReason);
}

void TpanelImagen::TomarEdicion()
{
    if (FEditor)
        CerrarEditor();
}

void TpanelImagen::CerrarEditor()
{
    // The edit goes away once the notification that called this has returned.
    const bool cambio = FDescripcion != FEditor->text();
    // cambio is computed before the overwrite, so onCambio fires only on a real change.
    FDescripcion = FEditor->text();
    FEditor->removeEventFilter(this);
    FEditor->hide();
    FEditor->deleteLater();
    // Cleared so the next EditarDescripcion builds a fresh edit and TomarEdicion does nothing.
    FEditor = nullptr;
    update();
    if (cambio)
        emit onCambio(this);
}

bool TpanelImagen::eventFilter(QObject *obj, QEvent *ev)
{
    // Leaving the edit is how the new text is taken.
    if (obj == FEditor && ev->type() == QEvent::FocusOut) {
        CerrarEditor();
        // false so the edit still receives its own FocusOut.
        return false;
    }
    return QFrame::eventFilter(obj, ev);
}

void TpanelImagen::VerImagen()
{
    TfrPreview frm(window());
    QString error;
    if (!frm.MostrarImagen(FFichero, &error)) {
        ShowMessage(error);
        return;
    }
    frm.PonerInfo(FDescripcion);
    frm.exec();
}

void TpanelImagen::RotarImagen()
{
    Tfrrotacion frm(window());
    QString error;
    if (!frm.MostrarRotaciones(FFichero, &error)) {
        ShowMessage(error);
        return;
    }
    if (frm.exec() != QDialog::Accepted)
        return;
    QImage img;
    if (!LeerImagen(frm.FicheroRotado(), img, &error)) {
        ShowMessage(error);
        return;
    }
    // The full-size picture turns with the one shown, so a sheet printed
    // from it matches; the stored full-size copy is replaced only by a save.
    QString completa = FFicheroOriginal;
    // When there is no full-size copy, or its file is gone, only the shown copy turns.
    if (!completa.isEmpty() && QFileInfo(completa).isFile()) {
        // The full-size copy is the only one kept: it is made smaller only
        // when the user agrees; otherwise nothing turns.
        if (!ConfirmarRotacion(frm.ModoRotado(), completa, NombreEnGaleria()))
            return;
        // On success completa is set to the rotated copy's path.
        if (!RotarFichero(frm.ModoRotado(), completa, &completa, &error)) {
            ShowMessage(error);
            return;
        }
    }
    // Fields are set only after every step has succeeded.
    FFichero = frm.FicheroRotado();
    FFicheroOriginal = completa;
    FTamano = TamanoArchivo(FFichero);
    FImagen = img;
    update();
    emit onCambio(this);
}

QString TpanelImagen::NombreEnGaleria() const
{
    // The stored files' names mean nothing to the user: the caption under
    // the picture does, or else its place in the gallery.
    if (!FDescripcion.trimmed().isEmpty())
        return u'"' + FDescripcion + u'"';
    // FPosicion counts from 0, the message from 1: position 0 shows "nº 1".
    return QStringLiteral("nº %1").arg(FPosicion + 1);
}

void TpanelImagen::PropiedadesImagen()
{
    // Parts are separated by \r; the size is shown in units of 1024 bytes, so 1536 bytes gives
    // 1.5.
    ShowMessage(QStringLiteral("Path %1\rTamaño: %2 Ks\rDescripción: %3\rDimensiones: %4 x %5 pixels")
                    .arg(FFichero, FormatoNumero(FTamano / 1024.0, 2), FDescripcion)
                    .arg(FImagen.width())
                    .arg(FImagen.height()));
}

void TpanelImagen::PonerColor(const QColor &c)
{
    // The mouse-move handler calls this constantly; returning early skips a palette change and
    // repaint when the colour is already set.
    if (palette().color(QPalette::Button) == c)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Button, c);
    setPalette(pal);
}

void TpanelImagen::paintEvent(QPaintEvent *ev)
{
    QFrame::paintEvent(ev);
    if (FImagen.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to fill the rectangle, ignoring its aspect ratio. On a 118 × 145
    // panel it runs from (5,5) to (112,114): 108 × 110 pixels.
    p.drawImage(QRect(QPoint(5, 5), QPoint(width() - 5 - 1, height() - 30 - 1)), FImagen);
    const QString texto = DescripcionVisible();
    const QFontMetrics fm = fontMetrics();
    p.setPen(palette().color(QPalette::WindowText));
    // Centred horizontally, with its top 27 pixels above the bottom like the edit.
    p.drawText(QPoint((width() - fm.horizontalAdvance(texto)) / 2, height() - 27 + fm.ascent()), texto);
}

void TpanelImagen::mouseMoveEvent(QMouseEvent *ev)
{
    // Any move tints the panel; leaveEvent restores the application's button colour, not the
    // previous one.
    PonerColor(QColor(0xF0, 0xF0, 0xF0));
    emit onMouseMove(this, ev->position().toPoint());
    QFrame::mouseMoveEvent(ev);
}

void TpanelImagen::mousePressEvent(QMouseEvent *ev)
{
    FPulsado = ev->button() == Qt::LeftButton;
    QFrame::mousePressEvent(ev);
}

void TpanelImagen::mouseReleaseEvent(QMouseEvent *ev)
{
    // A left press and release inside the panel opens the description's edit.
    const bool clic = FPulsado && ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint());
    FPulsado = false;
    QFrame::mouseReleaseEvent(ev);
    if (clic)
        EditarDescripcion();
}

void TpanelImagen::mouseDoubleClickEvent(QMouseEvent *ev)
{
    // The first click of the pair already opened the edit; disarming stops the second release from
    // reopening it.
    FPulsado = false;
    if (ev->button() == Qt::LeftButton)
        VerImagen();
}

void TpanelImagen::leaveEvent(QEvent *ev)
{
    PonerColor(QApplication::palette(this).color(QPalette::Button));
    QFrame::leaveEvent(ev);
    emit onSalir(this);
}

void TpanelImagen::contextMenuEvent(QContextMenuEvent *ev)
{
    // Not modal: a command of the menu may end with this panel being removed.
    FMenuDescripcion->setEnabled(FOptions.testFlag(poEditar));
    FMenu->popup(ev->globalPos());
}
