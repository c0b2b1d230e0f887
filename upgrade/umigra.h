#pragma once
// The upgrade of the database "beta" from data version 3.0 to 3.1, the whole
// work of Migrasta: the countries table, the country column in front of the
// provinces' and towns' keys, the tips' title and the eleven advert columns
// of the portfolio, and with an argument the script "casmira31.sql" of the
// program folder. Migrasta's program block is
//   return EjecutarMigracion(argc > 1) == ResultadoMigracion::Completada ? 0 : 1;
//
// All of it is one write transaction: what is already in 3.1 form is left
// alone (a second run changes nothing), and any step that fails leaves the
// database as it was, "Update" unwritten and vz not started. A script that
// holds a transaction statement is refused before anything is changed.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpgrade)

enum class ResultadoMigracion {
    Completada,    // upgraded, "Update" written, vz started
    SinAjustes,    // main.ini exists but cannot be read: said; nothing changed
    SinConexion,   // the database did not open; nothing changed
    Fallida        // rolled back, or "Update" could not be written
};

// Runs the upgrade with its progress window and messages; `conScript`: the
// command line had an argument.
ResultadoMigracion EjecutarMigracion(bool conScript);
