#include "uexe.h"

void MostrarTips()
{
    NoDisponible(QStringLiteral("El aviso del día"));
}
