#pragma once
// The interest-rate index published on the portal, and the checks a value
// passes before it is kept in "main.ini".
//
//   TkqcmEuribor www;
//   const QString tipo = TipoEuribor(www.LeerEuribor());   // "" when none usable
//   if (!tipo.isEmpty() && tipo != LeerIni("Preferencias", "EURIBOR")) EscribirIni(...);
#include <QString>

#include "cnet.h"

namespace renovix {

// The page "/cgibin/tools/calx.php" of the portal (PortalWeb(), which
// [Web] "Portal" of main.ini can point at a test server).
class TkqcmEuribor : public TkqClientMetatag {
    Q_OBJECT
public:
    using TkqClientMetatag::TkqClientMetatag;
    static QString Direccion();
    // The CONTENT of the page's META "EURIBOR", upper-cased like the whole
    // reply; "" when no whole page came (an error page may carry the same
    // META, a page cut short a value cut short) or the META is missing.
    QString LeerEuribor();
};

// The first "," or "." becomes `separador`; of what follows it at most 255
// characters remain. Renovix writes numbers in the suite's Spanish form,
// whatever the machine's locale.
QString LocalizeDecimal(const QString &texto, QChar separador = u',');

// A page value as "EURIBOR" keeps it: at most two integer digits, at most
// four decimals after "." or ",", within the range every program of the
// suite accepts (TipoInteresValido, utipo.h), blanks around it ignored.
// Anything else gives "".
QString TipoEuribor(const QString &leido, QChar separador = u',');

} // namespace renovix
