#include "uexe.h"

void MostrarDonacion()
{
    NoDisponible(QStringLiteral("La donación"));
}
