#include "uexe.h"

void MostrarCalculadora(double)
{
    NoDisponible(QStringLiteral("La calculadora de hipotecas"));
}
