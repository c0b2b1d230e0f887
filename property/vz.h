#pragma once
// The start-up sequence of `vz`, up to the message loop.
#include <memory>
#include "dmgen.h"
#include "dmprv.h"
#include "frpresen.h"
#include "main.h"

enum class ResultadoArranque {
    Principal,       // the main window is open: run the message loop
    SinAjustes,      // main.ini exists but cannot be read: said, nothing written
    Migracion,       // old data: Migrasta started
    SinConexion,     // the database could not be connected
    Bloqueado,       // the password lock refused
    Municipios,      // no towns and the user asked to load them: Terrolan started
    ErrorGrave,      // the test table never opened
    Excepcion,       // an error was raised and shown
};

// What the sequence creates and the program keeps to its end. Members are
// destroyed in reverse order: windows first, then the data modules.
struct SesionVz {
    std::unique_ptr<Tdmgeneral> dmgeneral;
    std::unique_ptr<Tdmprovincias> dmprovincias;
    std::unique_ptr<TfrPresentacion> presentacion;
    std::unique_ptr<Tfrmain> frmain;
    ResultadoArranque resultado = ResultadoArranque::Excepcion;
};

ResultadoArranque ArrancarVz(SesionVz &sesion);
QString FechaCorta(const QDate &d);
