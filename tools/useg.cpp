#include "useg.h"

// The lock dialog comes with the preferences; until then nothing is locked.
bool ComprobarClaveAcceso()
{
    return true;
}
