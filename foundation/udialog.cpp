/*
 * Hands the message to DialogService's single instance, with a copy of the buttons.
 */
#include "udialog.h"

int MensajeDlg(const QString &texto, int tipo, const QList<int> &botones, int numero)
{
    const QList<int> copia = botones;
    return DialogService::instance().mensajeDlg(texto, tipo, copia, numero);
}
