/*
 * Gates access behind an optional password dialog, and hashes or checks passwords after folding
 * only ASCII a-z to capitals, so both sides compare the same string.
 */
#include "useg.h"

#include "frsgr.h"
#include "udll.h"
#include "upath.h"

bool ComprobarClaveAcceso()
{
    // When the setting reads as off, no dialog is shown.
    if (!LeerIniSiNo(QStringLiteral("Password"), QStringLiteral("ActivarPWD")))
        return true;
    TfrSeguridad f;
    return f.exec() == QDialog::Accepted;
}

QString ClaveEnMayusculas(const QString &clave)
{
    // QString::toUpper would also fold ñ into Ñ, which must stay distinct.
    QString r = clave;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return r;
}

QString CodificarClaveAcceso(const QString &clave)
{
    return CodificarClave(ClaveEnMayusculas(clave));
}

bool ClaveAccesoCorrecta(const QString &clave, const QString &codificada)
{
    return ComprobarClave(ClaveEnMayusculas(clave), codificada);
}
