#pragma once
// The start of paises and Terrolan: both need the database the data module
// opened, and end without it.
//
//   const auto dm = ConectarBaseDatos();
//   if (!ConexionAbierta(*dm))
//       return 1;
#include <QString>
#include <memory>

class Tdmgeneral;

// The data module of paises and Terrolan. They never touch pictures, so
// connecting writes nothing: finishing what a picture save left is vz's.
std::unique_ptr<Tdmgeneral> ConectarBaseDatos();

// True when the data module opened the database; otherwise the user hears
// why, in one message.
bool ConexionAbierta(const Tdmgeneral &dm);

// True when the open database has the reference tables (FMPAIS, provincias,
// pueblos); otherwise it is another program's file, and the user hears so
// in one message.
bool TablasDeReferencia(const Tdmgeneral &dm);

// The title of paises: the caption of its message boxes.
inline const QString TituloPaises = QStringLiteral("Base de datos de Poblaciones");

// Sets the program's title, as its program block does.
void TituloAplicacionPaises();
