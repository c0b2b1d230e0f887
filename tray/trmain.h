#pragma once
// The base form of a program that lives in the desktop's notification
// area. Its descendant builds the window's controls into Marco, adds its
// entries to PopupMenu1 (and may mark one as the default, shown bold) and
// decides when to enter the tray (at start-up) and leave it (to show
// itself):
//
//   class TfrConfig : public TfrMainForm { ... };   // adds items, then SetTrayMode(true)
//
// Where a tray exists the form hides and an icon with the application's
// name as its tip stands for it: a double click runs the default entry, the
// right button opens the menu. Where none exists (a desktop without one,
// the offscreen platform) the window itself carries the same menu in its
// menu bar and stays shown as an ordinary window. Minimising or closing the
// window never ends the program; only "Salir" does.
//
// The entries of the menu are the actions themselves (aConfiguracion ...),
// the separators carry their items' names (N1, sep1).
#include <QList>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QVBoxLayout;

namespace renovix {

class TfrMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrMainForm(QWidget *parent = nullptr);
    ~TfrMainForm() override;

    // True: out of sight with the icon shown; where there is no tray the
    // window is shown, and otherwise left as the user keeps it.
    // False: the window shown normally and the icon removed.
    virtual void SetTrayMode(bool bandeja);
    // The menu at the mouse position.
    virtual void ShowTrayMenu();
    // Every action of Acciones disabled (true) or enabled (false).
    virtual void LockActions(bool bloquear);
    // Triggers the menu's default entry, unless it is disabled or there is none.
    void ExecuteDefaultMenuItem();
    // The icon's mouse: only a double click does something here; the right
    // button opens the menu by itself.
    void IconActivated(QSystemTrayIcon::ActivationReason motivo);

    bool HayBandeja() const { return FIcono != nullptr; }
    // Out of sight with the icon shown; never without a tray.
    bool EnBandeja() const;

    QMenu *PopupMenu1;
    QAction *aConfiguracion;   // no handler here
    QAction *aSalir;
    QAction *aAcercade;        // no handler here

    // The longest tip an icon shows.
    static constexpr int LargoAviso = 63;

protected:
    // Runs `orden` through the command guard when `accion` is triggered.
    void AlEjecutar(QAction *accion, std::function<void()> orden);
    // The icon of the menu glyph `n` (the image list of the form).
    QIcon Imagen(int n) const;
    // Ends the application; only reached through "Salir".
    virtual void FormClose();
    void aSalirExecute();

    void closeEvent(QCloseEvent *evento) override;
    void changeEvent(QEvent *evento) override;

    QList<QAction *> Acciones;   // in list order
    QAction *N1;
    QAction *sep1;
    QVBoxLayout *Marco;          // the descendant's controls go here

private:
    bool FSaliendo = false;
    QSystemTrayIcon *FIcono = nullptr;
};

} // namespace renovix
