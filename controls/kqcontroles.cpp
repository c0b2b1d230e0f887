/*
 * Builds the name an error message gives a box: the text of the label whose buddy it is, or else
 * its object name, followed by the tab holding it when that tab is not shown.
 */
#include "kqcontroles.h"

#include <QStackedWidget>
#include <QTabWidget>

QString NombreCaja(const QWidget *caja)
{
    if (const QWidget *ventana = caja->window()) {
        for (const QLabel *l : ventana->findChildren<QLabel *>()) {
            if (l->buddy() != caja)
                continue;
            QString t = QString(l->text()).remove(u'&').trimmed();
            if (t.endsWith(u':'))
                t = t.chopped(1).trimmed();
            if (!t.isEmpty())
                return t;
        }
    }
    return caja->objectName();
}

QString EnPestana(const QWidget *caja)
{
    // A tab's page sits in the tab widget's stack.
    for (const QWidget *w = caja; w && w->parentWidget(); w = w->parentWidget()) {
        // A tab page's parent is the QStackedWidget inside its QTabWidget. Climbing from the box,
        // the first tab widget found decides, even when its own page is the one shown.
        auto *pila = qobject_cast<const QStackedWidget *>(w->parentWidget());
        auto *pestanas = pila ? qobject_cast<const QTabWidget *>(pila->parentWidget()) : nullptr;
        if (!pestanas)
            continue;
        const int i = pestanas->indexOf(const_cast<QWidget *>(w));
        if (i < 0 || i == pestanas->currentIndex())
            return {};
        return QStringLiteral(" (pestaña %1)").arg(QString(pestanas->tabText(i)).remove(u'&'));
    }
    return {};
}

QString NombreCajaEnPestana(const QWidget *caja)
{
    return NombreCaja(caja) + EnPestana(caja);
}
