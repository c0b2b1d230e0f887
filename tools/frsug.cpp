#include "uexe.h"

void MostrarSugerencia()
{
    NoDisponible(QStringLiteral("El envío de sugerencias"));
}
