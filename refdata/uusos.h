#pragma once
// Where the suite's records name a place by its codes: the properties
// (their own place and the owner's), the demands and the agency's data in
// main.ini ("Datos propios": the agency's place and the billing one). vz
// reads every code in one country, the first of FMPAIS by code, so only
// that country's codes are used. paises asks before it changes a code:
//
//   const TUsosLugar usos = UsosPueblo(QStringLiteral("ES"), 39, 75);
//   if (!usos.Vacio())
//       throw EDatabaseError("... lo usan " + usos.Texto());
//
// Run inside the save's write transaction, so no save of vz slips between
// the count and the change.
#include <QString>

struct TUsosLugar {
    int Inmuebles = 0;
    int Demandas = 0;
    int DatosPropios = 0;   // places of main.ini [Agencia]: COD_PROV/COD_POB, EPROV/EPOB

    bool Vacio() const { return Inmuebles == 0 && Demandas == 0 && DatosPropios == 0; }
    // "12 inmuebles, 3 demandas y "Datos propios" (1 lugar)".
    QString Texto() const;
};

// The country vz reads the records' codes in; empty without countries.
QString PaisDeLosRegistros(const QString &conexion = QStringLiteral("beta"));

// Records that name the province `provincia` of `pais` (any of its towns).
TUsosLugar UsosProvincia(const QString &pais, int provincia, const QString &conexion = QStringLiteral("beta"));
// Records that name the town `pueblo` of that province.
TUsosLugar UsosPueblo(const QString &pais, int provincia, int pueblo,
                      const QString &conexion = QStringLiteral("beta"));
// Records that name any place: those of the records' country.
TUsosLugar UsosPais(const QString &pais, const QString &conexion = QStringLiteral("beta"));
