#pragma once
// Small launchers of the main window, the property form and the start-up.
#include <QString>

// Starts the outside publisher "kqxml" of the program folder with the
// export file (no argument when `parametro` is empty), without waiting.
// A publisher that cannot be started is reported.
void PublicarXml(const QString &parametro);

// The preferences, the suggestion form and the mortgage calculator.
void MostrarConfiguracion();
void MostrarSugerencia();
void MostrarCalculadora(double precio);

// Tools whose forms are not in this build yet: each says so.
void MostrarDatosPropios();
void MostrarProgramas();
// Looks for common programs and saves a link for each; false when it did not run.
bool DetectarProgramas();
void MostrarTips();
void MostrarDonacion();
