#include "uexe.h"

void MostrarProgramas()
{
    NoDisponible(QStringLiteral("La configuración de programas"));
}

bool DetectarProgramas()
{
    NoDisponible(QStringLiteral("La instalación automática de programas"));
    return false;
}
