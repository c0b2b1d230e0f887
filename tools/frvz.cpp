#include "uexe.h"

void MostrarDatosPropios()
{
    NoDisponible(QStringLiteral("La ficha de datos propios"));
}
