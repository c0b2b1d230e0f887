#include "uexe.h"

void MostrarConfiguracion()
{
    NoDisponible(QStringLiteral("El formulario de preferencias"));
}
