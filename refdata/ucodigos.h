#pragma once
// The codes of places and the records that name them: the properties
// (their own place and the owner's), the demands and the agency's data in
// main.ini ("Datos propios": the agency's place and the billing one). vz
// reads every code in one country, the first of FMPAIS by code, so only
// that country's codes are used. paises changes a stored code through
// these, inside the save's write transaction, so that no save of vz slips
// between the count and the change:
//
//   TTransaction t;
//   CambiarCodigoProvincia(QStringLiteral("Cantabria"), {"ES", 39}, {"ES", 99});   // raises when used
//   ... post the province's own row ...
//   t.commit();
//
// A refusal raises EDatabaseError with a Spanish message that names the
// place and counts what uses it ("la usan 12 inmuebles, 3 demandas y
// "Datos propios" (1 lugar)").
#include <QString>
#include <QVariantList>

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

// The keys below are the tables' key values in order: country; country and
// province; country, province and town. `nombre` names the place in a
// refusal.

// The country keeps being the records' one (or not theirs) under its new
// code; its provinces and towns go along.
void CambiarCodigoPais(const QString &nombre, const QVariantList &antes, const QVariantList &despues,
                       const QString &conexion = QStringLiteral("beta"));
// No record names the province; its towns go along.
void CambiarCodigoProvincia(const QString &nombre, const QVariantList &antes, const QVariantList &despues,
                            const QString &conexion = QStringLiteral("beta"));
// No record names the town.
void CambiarCodigoPueblo(const QString &nombre, const QVariantList &antes, const QVariantList &despues,
                         const QString &conexion = QStringLiteral("beta"));
