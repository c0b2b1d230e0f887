#pragma once
// Money formats, interface colour and the agency's default place.
#include <QString>
#include <QColor>

// "1.234,50 €": '.' thousands (also for four digits), ',' decimals.
QString FormatoNumero(double valor, int decimales = 2);
QString FormatoMoneda(double importe);
QString FormatoEurosPesetas(double importe);
QString MonedaActual();   // the currency string, "€"
constexpr double PesetasPorEuro = 166.386;

// Reads "1.234,5", "1234.5" or "1234,5"; false when it is not a number.
bool LeerNumero(const QString &texto, double *valor);

// Colours are stored as $00BBGGRR (red in the lowest byte).
QColor ColorDesdeEntero(quint32 bgr);
quint32 EnteroDesdeColor(const QColor &c);
QColor ColorAplicacion();
constexpr quint32 ColorAplicacionDefecto = 0xFFEEFF;

QString ProvinciaAgencia();
QString PuebloAgencia();
