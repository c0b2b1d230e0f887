/*
 * Checks and clamps interest rates against the shared range declared in the header.
 */
#include "utipo.h"

#include <algorithm>
#include <cmath>

bool TipoInteresValido(double tipo)
{
    return std::isfinite(tipo) && tipo >= TipoInteresMinimo && tipo <= TipoInteresMaximo;
}

double AcotarTipoInteres(double tipo)
{
    return std::isfinite(tipo) ? std::clamp(tipo, TipoInteresMinimo, TipoInteresMaximo) : 0.0;
}
