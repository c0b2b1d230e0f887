/*
 * Reads the rate index from a META tag of one fixed portal page, and turns a value read from it
 * into the form "main.ini" keeps, or into "" when the value does not fit.
 */
#include "treuribor.h"

#include "upath.h"
#include "utipo.h"

#include <QRegularExpression>

namespace renovix {

QString TkqcmEuribor::Direccion()
{
    return PortalWeb() + QStringLiteral("/cgibin/tools/calx.php");
}

QString TkqcmEuribor::LeerEuribor()
{
    SetWww(Direccion());
    return LeerMetatag(QStringLiteral("EURIBOR"));
}

QString LocalizeDecimal(const QString &texto, QChar separador)
{
    static const QRegularExpression separadores(QStringLiteral("[,.]"));
    const qsizetype i = texto.indexOf(separadores);
    if (i < 0)
        return texto;
    // Only the first separator changes: "3.456" with "," gives "3,456", and "-0.5" gives "-0,5";
    // without "," or "." the text comes back unchanged.
    return texto.left(i) + separador + texto.mid(i + 1, 255);
}

QString TipoEuribor(const QString &leido, QChar separador)
{
    static const QRegularExpression forma(QStringLiteral("^-?[0-9]{1,2}(?:[.,][0-9]{1,4})?$"));
    const QString texto = leido.trimmed();
    if (!forma.match(texto).hasMatch())
        return QString();
    QString conPunto = texto;
    conPunto.replace(u',', u'.');
    if (!TipoInteresValido(conPunto.toDouble()))
        return QString();
    return LocalizeDecimal(texto, separador);
}

} // namespace renovix
