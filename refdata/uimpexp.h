#pragma once
// The lines of the interchange text ".int": one record a line, fields split
// by "#" without quoting, the record type first ("0000" country, "0001"
// province, "0002" town), Windows-1252, each line ended by CR LF.
//
//   const TCampos c = SepararCampos(u"0001#41#Sevilla");
//   c.Campo(1) == u"0001"; c.Campo(2) == u"41"; c.Campo(3) == u"Sevilla"
//
// The helpers below are shared by the reader (uimp_int) and the writer
// (uexp_int), so both sides agree on what a line may hold.
#include <QByteArray>
#include <QString>
#include <QStringView>

inline constexpr QChar SeparadorInt = u'#';
inline const QString TipoPais = QStringLiteral("0000");
inline const QString TipoProvincia = QStringLiteral("0001");
inline const QString TipoPueblo = QStringLiteral("0002");

// Field positions are kept in one byte each, as the format always had them:
// a line holds at most MaxLineaInt characters and its first ten separators
// count; a field that no separator closes runs to the line's end.
inline constexpr int MaxLineaInt = 254;
inline constexpr int MaxSeparadores = 10;

// Widths of the columns the fields go to.
inline constexpr int AnchoCodigoPais = 5;
inline constexpr int AnchoNombre = 50;

class TCampos {
public:
    // Field n, from 1: the text before separator n and after separator n-1.
    QStringView Campo(int n) const;

private:
    friend TCampos SepararCampos(QStringView linea, QChar separador);
    QStringView FLinea;
    int FSeparadores = 0;
    int FPosicion[MaxSeparadores + 1] = {};   // 0-based index of each separator
};

// The line must stay alive while its fields are read.
TCampos SepararCampos(QStringView linea, QChar separador = SeparadorInt);

// Why `nombre` cannot travel in a line ("contiene \"#\"" ...), or an empty
// text when it can: no "#", no CR, LF or other control character (DEL
// included), only characters that Windows-1252 has, at most `ancho`
// characters. The reader applies it too, so what one side refuses the
// other never takes. The character named is shown as TextoVisible shows it.
QString ProblemaCampo(QStringView nombre, int ancho);

// The text for a message: control characters (C0 and C1) become "?", so a
// CR or a NUL neither breaks nor cuts the message.
QString TextoVisible(QStringView texto);

// The interchange text's bytes and back. Encoding expects text that
// ProblemaCampo accepted.
QByteArray CodificarInt(const QString &texto);
QString DecodificarInt(const QByteArray &datos);

// The package's file name for a country name: letters A-Z (lower-cased),
// a-z and digits are kept, anything else becomes "_" ("España" gives
// "espa_a", "Côte d'Ivoire" gives "c_te_d_ivoire").
QString NombreFichero(const QString &nombre);
