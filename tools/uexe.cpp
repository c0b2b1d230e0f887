#include "uexe.h"

// The preferences form is not in this build yet; start-up still offers it
// where the database test fails, so the hook stays in place.
void MostrarConfiguracion()
{
}
