#pragma once
// The start of paises and Terrolan: both need the database the data module
// opened, and end without it.
//
//   Tdmgeneral dm;
//   if (!ConexionAbierta(dm))
//       return 1;
#include <QString>

class Tdmgeneral;

// True when the data module opened the database; otherwise the user hears
// why, in one message.
bool ConexionAbierta(const Tdmgeneral &dm);

// The title of paises: the caption of its message boxes.
inline const QString TituloPaises = QStringLiteral("Base de datos de Poblaciones");

// Sets the program's title, as its program block does.
void TituloAplicacionPaises();
