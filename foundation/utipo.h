#pragma once
// The range of the interest-rate index, [Preferencias] "EURIBOR", in per
// cent a year: one range for every program that reads or edits it (the
// preferences and the mortgage calculator of vz, and Renovix, which keeps
// it in step with the portal). The index stood below 0 from 2015 to 2022,
// so the range reaches below 0.
//
//   if (!TipoInteresValido(valor)) ...refuse it...
//   const double tipo = AcotarTipoInteres(valor);   // for a calculation

inline constexpr double TipoInteresMinimo = -5;
inline constexpr double TipoInteresMaximo = 25;

// True for a finite number within the range, both bounds included.
bool TipoInteresValido(double tipo);
// The nearest rate within the range; what is not a number counts as 0.
double AcotarTipoInteres(double tipo);
