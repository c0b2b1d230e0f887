/*
 * Takes typed text into its editors' values before a save, the focused editor first, then editors
 * holding text they could not take.
 */
#include "uedicion.h"

#include <QWidget>

void TomarEdicionPendiente(QWidget *forma)
{
    if (!forma)
        return;
    // The window's focus widget, also while a question box is active.
    for (QWidget *w = forma->window()->focusWidget(); w && (w == forma || forma->isAncestorOf(w));
         w = w->parentWidget()) {
        if (auto *editor = dynamic_cast<TEdicionPendiente *>(w)) {
            editor->TomarEdicion();
            break;
        }
    }
    for (QWidget *w : forma->findChildren<QWidget *>())
        if (auto *editor = dynamic_cast<TEdicionPendiente *>(w); editor && editor->EdicionRetenida())
            editor->TomarEdicion();
}
