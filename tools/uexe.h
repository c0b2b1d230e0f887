#pragma once
// Small launchers of the main window, the property form and the start-up.
#include <QString>
#include <QStringList>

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

// The program links list (fmprgs), the detection of common programs (fmprgs:
// a link for each found, their titles in `encontrados`; false when it did
// not run), the tip of the day (frtps) and the donation dialog (frdona),
// each with its form.
void MostrarProgramas();
bool DetectarProgramas(QStringList *encontrados = nullptr);
// What the main window says once the detection has run: "proceso
// finalizado", then the programs found, or that none was.
QString AvisoDeteccion(const QStringList &encontrados);
void MostrarTips();
void MostrarDonacion();
