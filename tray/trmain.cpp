/*
 * Builds the form's three base actions and their menu, then hangs the menu on a tray icon or, with
 * no tray, on the window's own menu bar and right-click menu. FSaliendo is set only by
 * aSalirExecute, and closeEvent reads it to decide whether a close ends the program through
 * FormClose or only sends the form to the tray. changeEvent also sends a minimised window to the
 * tray, on a later turn of the event loop.
 */
#include "trmain.h"

#include "kqcomando.h"
#include "trlog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace renovix {

TfrMainForm::TfrMainForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MainForm"));
    // The form hides and refuses to close: neither may end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    aConfiguracion = new QAction(Imagen(2), QStringLiteral("Configuracion"), this);
    aConfiguracion->setObjectName(QStringLiteral("aConfiguracion"));
    aSalir = new QAction(Imagen(0), QStringLiteral("Salir"), this);
    aSalir->setObjectName(QStringLiteral("aSalir"));
    aAcercade = new QAction(Imagen(1), QStringLiteral("Acerca de..."), this);
    aAcercade->setObjectName(QStringLiteral("aAcercade"));
    // LockActions works on this list alone, so an action left out of it stays enabled while the
    // others are locked.
    Acciones = {aConfiguracion, aSalir, aAcercade};
    // Salir is the only base entry given a handler here.
    AlEjecutar(aSalir, [this] { aSalirExecute(); });

    PopupMenu1 = new QMenu(QStringLiteral("&Menú"), this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aConfiguracion);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addAction(aAcercade);
    sep1 = PopupMenu1->addSeparator();
    sep1->setObjectName(QStringLiteral("sep1"));
    PopupMenu1->addAction(aSalir);

    // The application's icon when one is set, else a standard computer glyph; the window and the
    // tray icon show the same one.
    QIcon icono = QApplication::windowIcon();
    if (icono.isNull())
        icono = style()->standardIcon(QStyle::SP_ComputerIcon);
    setWindowIcon(icono);

    Marco = new QVBoxLayout(this);
    // The tray is checked once: with none, FIcono stays null for the form's life, and every later
    // test of FIcono depends on this choice.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        FIcono = new QSystemTrayIcon(icono, this);
        FIcono->setContextMenu(PopupMenu1);
        connect(FIcono, &QSystemTrayIcon::activated, this, &TfrMainForm::IconActivated);
    } else {
        auto *barra = new QMenuBar(this);
        barra->addMenu(PopupMenu1);
        Marco->setMenuBar(barra);
        // With no tray, a right click on the window opens the same menu at the clicked point,
        // mapped to screen coordinates.
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
            PopupMenu1->popup(mapToGlobal(p));
        });
    }
}

TfrMainForm::~TfrMainForm()
{
    if (FIcono)
        FIcono->hide();
}

void TfrMainForm::AlEjecutar(QAction *accion, std::function<void()> orden)
{
    // The handler is moved into the lambda; each trigger runs it through EjecutarComando under
    // lcRenovix.
    connect(accion, &QAction::triggered, this, [orden = std::move(orden)] { EjecutarComando(orden, lcRenovix()); });
}

QIcon TfrMainForm::Imagen(int n) const
{
    static const QStyle::StandardPixmap glifos[] = {
        QStyle::SP_DialogCloseButton,      // 0 Salir
        QStyle::SP_MessageBoxInformation,  // 1 Acerca de
        QStyle::SP_FileDialogDetailedView, // 2 Configuracion
        QStyle::SP_BrowserReload,          // 3 (no entry uses it)
        QStyle::SP_MediaPlay,              // 4 the main application
        QStyle::SP_MediaSeekForward,       // 5 the stopwatch
    };
    // An index outside the table gives an empty icon instead of reading past its end: Imagen(6)
    // and Imagen(-1) are null.
    return n >= 0 && n < int(std::size(glifos)) ? style()->standardIcon(glifos[n]) : QIcon();
}

bool TfrMainForm::EnBandeja() const
{
    return FIcono && FIcono->isVisible() && !isVisible();
}

void TfrMainForm::SetTrayMode(bool bandeja)
{
    if (bandeja) {
        if (FIcono) {
            hide();
            // The tip is cut to LargoAviso (63) characters; "Tray vz" stays whole.
            FIcono->setToolTip(QCoreApplication::applicationName().left(LargoAviso));
            FIcono->show();
        } else if (!isVisible()) {
            // Without a tray the window is where the program waits; minimised,
            // it could be out of reach on a desktop without a task bar.
            show();
        }
        return;
    }
    // showNormal also restores a minimised or maximised window before it is raised and given
    // focus.
    showNormal();
    raise();
    activateWindow();
    if (FIcono)
        FIcono->hide();
}

void TfrMainForm::ShowTrayMenu()
{
    activateWindow();
    // The menu opens at the cursor's screen position.
    PopupMenu1->popup(QCursor::pos());
}

void TfrMainForm::LockActions(bool bloquear)
{
    for (QAction *a : std::as_const(Acciones))
        a->setEnabled(!bloquear);
}

void TfrMainForm::ExecuteDefaultMenuItem()
{
    // defaultAction is null unless a descendant has set one; then nothing runs.
    QAction *a = PopupMenu1->defaultAction();
    if (a && a->isEnabled())
        a->trigger();
}

void TfrMainForm::IconActivated(QSystemTrayIcon::ActivationReason motivo)
{
    // Other reasons are ignored; the context menu set on the icon opens on the right button
    // without help from here.
    if (motivo == QSystemTrayIcon::DoubleClick)
        ExecuteDefaultMenuItem();
}

void TfrMainForm::aSalirExecute()
{
    // The flag must be set before close(), since closeEvent reads it to tell Salir apart from the
    // window's close button.
    FSaliendo = true;
    close();
}

void TfrMainForm::FormClose()
{
    // exit(0) makes app.exec() in main return 0; a descendant that overrides this replaces the
    // exit.
    QCoreApplication::exit(0);
}

void TfrMainForm::closeEvent(QCloseEvent *evento)
{
    // Any close that aSalirExecute did not start is refused, and the form goes to the tray, or
    // stays shown when there is no tray.
    if (!FSaliendo) {
        evento->ignore();
        SetTrayMode(true);
        return;
    }
    evento->accept();
    if (FIcono)
        FIcono->hide();
    FormClose();
}

void TfrMainForm::changeEvent(QEvent *evento)
{
    QWidget::changeEvent(evento);
    // Hiding is left until the state change has been handled; without a
    // tray the minimised window is where the program waits.
    if (FIcono && evento->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            // Checked again when the deferred call runs, so a window restored in the meantime is
            // not sent to the tray.
            if (isMinimized() && isVisible())
                SetTrayMode(true);
        });
}

} // namespace renovix
