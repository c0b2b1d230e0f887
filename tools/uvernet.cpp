#include "uvernet.h"

// The web version check is not in this build yet: it reports no new version.
bool ComprobarVersion(bool)
{
    return false;
}
