#pragma once
// The mortgage and fee calculator: the monthly payment of a loan and the
// usual Spanish purchase and mortgage costs (notary, land registry, agency
// and stamp duty) of a property.
//
//   MostrarCalculadora(precio);   // uexe.h: modal, for one use
//
// The sums are the plain function CalcularCuotas; the form reads its six
// editors, calls it and shows the result in its labels. Opening reads the
// rate ("Euribor") and the last appraisal, insurance and term from
// [Preferencias]; closing, by any way, writes those three back.
#include "rep_deg.h"

class QLabel;
class QPushButton;
class QTabWidget;
class TRxCalcEdit;
class TkqPrecioCalc;
class TkqwwwLabel;
class tkqlabelInfo;

// What a calculation starts from: euros, per cent a year and years.
struct TDatosCuota {
    double importe = 0;    // value of the property
    double hipoteca = 0;   // loan asked for
    double tipo = 0;
    double anyos = 0;
    double tasacion = 0;
    double seguro = 0;
};

// Amounts and years are held to these ranges (and to 0 below), the rate to
// the index's own range (utipo.h), so no sum overflows.
inline constexpr double AnyosMaximos = 100;
inline constexpr double ImporteMaximo = 1e12;

// The same inputs within the ranges, the years made whole (halves to the
// even one); what is not a number counts as 0.
TDatosCuota AcotarDatos(const TDatosCuota &datos);

struct TGastos {
    double notario = 0;
    double registro = 0;
    double gestoria = 0;
    double ajd = 0;   // stamp duty
    double Total() const { return notario + registro + gestoria + ajd; }
};

struct TResultadoCuota {
    double cuota = 0;   // monthly payment, whole euros; 0 without a term
    TGastos compraventa;
    TGastos hipoteca;
    double totalGastos = 0;
    double pagoTotal = 0;
    double porcentaje = 0;   // the loan as a share of the value; 0 without a value
};

// Bracket of the fee tables (0 to 42) for an amount in euros, found on its
// value in pesetas.
int TramoGastos(double euros);

// Everything the form shows, from the inputs held to their ranges.
TResultadoCuota CalcularCuotas(const TDatosCuota &datos);

class Tfrcalculos : public TfrRep_degradado {
    Q_OBJECT
public:
    explicit Tfrcalculos(QWidget *parent = nullptr);

    void FormCreate() override;
    // Reads the six editors and shows the payment and the costs.
    void RecalcularCuotas();
    // The editors as the calculation reads them.
    TDatosCuota Datos() const;

    // Closing by any way stores the appraisal, insurance and term; a
    // failed write is reported and the form closes all the same.
    void done(int resultado) override;

    QTabWidget *Tabs;

    TkqPrecioCalc *edimporte;
    TkqPrecioCalc *edHipoteca;
    TRxCalcEdit *edTipo;
    TRxCalcEdit *edAnyos;
    TkqPrecioCalc *edTasacion;
    TkqPrecioCalc *edSeguro;

    QLabel *edCuota;
    QLabel *lbptas;

    QLabel *ednotariocv;
    QLabel *edregistrocv;
    QLabel *edgestioncv;
    QLabel *edAJDcv;
    QLabel *ednotario;
    QLabel *edregistro;
    QLabel *edgestion;
    QLabel *edAJD;

    QLabel *edHipoteca2;
    QLabel *edtotal_compra;
    QLabel *edtotal_hipo;
    QLabel *edTasacion_copia;
    QLabel *edSeguro_copia;
    QLabel *edTotal;
    QLabel *edTotalFinal;
    QLabel *edCuota_copia;
    tkqlabelInfo *lbInfo;

    TkqwwwLabel *lbConsulta;
    QPushButton *btCalcular;
    QPushButton *btCerrar;

private:
    QWidget *CrearDatos();
    QWidget *CrearGastos();
    QWidget *CrearResumen();
    QWidget *CrearHipoteca();
    void LeerPreferencias();
    void GrabarPreferencias();
    // Puts back into the editors the values the calculation used.
    void AcotarEditores();
    void Mostrar(const TDatosCuota &datos, const TResultadoCuota &r);
};
