#pragma once
// Shows the preferences modally.
void MostrarConfiguracion();
