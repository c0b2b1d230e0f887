#pragma once
// Translation of a Spanish text through the public web translation page
// (host: HostTraduccion()), read with the suite's web page client:
//
//   EstadoTraduccion estado;
//   QString motivo;
//   const QString ingles = TraducirTexto(clienteweb, linea, QStringLiteral("en"), &estado, &motivo);
//
// The client waits in a local event loop; an empty result means nothing
// was obtained, `estado` says why and `motivo` words it for a message (the
// page could not be reached and why, as the client tells it; a page with
// no translation; one longer than the client reads). Nothing is reported
// here: callers show what they get.
#include <QString>

class TkqClientWeb;

enum class EstadoTraduccion {
    Traducida,
    SinRespuesta,   // no answer, no text box, or an empty one
    MasLarga,       // the text box is there, but longer than the client's reply window reads
};

// The text as it goes in the query: UTF-8, percent-encoded except A-Z a-z
// 0-9 - _ . ~, a blank as "+".
QString CodificarUrl(const QString &texto);
// One request for one language pair ("es|en", "en|fr"); the page's text box, upper-cased.
QString TraducirPaso(TkqClientWeb &cliente, const QString &texto, const QString &langpair,
                     EstadoTraduccion *estado = nullptr, QString *motivo = nullptr);
// Spanish to `destino` (a page code: "en", "fr" ...), in sentence case;
// other targets go through English. The client keeps at most 255
// characters of an address, so a text whose encoding does not fit is asked
// in pieces cut at blanks (a word too long alone is cut between its
// characters) and the answers are joined with a blank; each answer keeps
// at most 256 characters. "" = nothing obtained, not even in part.
QString TraducirTexto(TkqClientWeb &cliente, const QString &texto, const QString &destino,
                      EstadoTraduccion *estado = nullptr, QString *motivo = nullptr);
