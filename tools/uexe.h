#pragma once
// Small launchers of the main window, the property form and the start-up.
#include <QString>

// Starts the outside publisher "kqxml" of the program folder with the
// export file (no argument when `parametro` is empty), without waiting.
// A publisher that cannot be started is reported.
void PublicarXml(const QString &parametro);

// The preferences, the suggestion form, the mortgage calculator and the
// agency's own data, each shown modally for one use; each is defined with
// its form (frconf, frsug, frcalx, frvz).
void MostrarConfiguracion();
void MostrarSugerencia();
void MostrarCalculadora(double precio);
void MostrarDatosPropios();

// Says that a tool is not in this build yet.
void NoDisponible(const QString &que);

// Tools whose forms are not in this build yet: each says so.
void MostrarProgramas();
// Looks for common programs and saves a link for each; false when it did not run.
bool DetectarProgramas();
void MostrarTips();
void MostrarDonacion();
