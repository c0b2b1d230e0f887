#pragma once
// Translation of a Spanish text through the public web translation page
// (host: HostTraduccion()), read with the suite's web page client:
//
//   const QString ingles = TraducirTexto(clienteweb, linea, QStringLiteral("en"));
//
// The client waits in a local event loop; an empty result means nothing
// was obtained (no connection, no answer, a page without the text box), and
// nothing is reported here: callers show what they get.
#include <QString>

class TkqClientWeb;

// The text as it goes in the query: UTF-8, percent-encoded except A-Z a-z
// 0-9 - _ . ~, a blank as "+".
QString CodificarUrl(const QString &texto);
// One request for one language pair ("es|en", "en|fr"); the page's text box, upper-cased.
QString TraducirPaso(TkqClientWeb &cliente, const QString &texto, const QString &langpair);
// Spanish to `destino` (a page code: "en", "fr" ...), in sentence case, at
// most 256 characters; other targets go through English. "" = nothing obtained.
QString TraducirTexto(TkqClientWeb &cliente, const QString &texto, const QString &destino);
