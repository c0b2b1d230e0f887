#include "kqfecha.h"

#include <QRegularExpression>

#include "kqcontroles.h"
#include "kqdataset.h"

int AnoDeDosCifras(int dosCifras, int actual)
{
    // The 100 years from 50 before `actual` to 49 after it.
    const int desde = actual - 50;
    int ano = desde - desde % 100 + dosCifras;
    if (ano < desde)
        ano += 100;
    return ano;
}

QDate LeerFechaEscrita(const QString &texto, int anoActual)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return {};
    int ano = m.captured(3).toInt();
    if (m.capturedLength(3) == 2)
        ano = AnoDeDosCifras(ano, anoActual);
    return QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
}

bool PonerFechaEscrita(QDateTimeEdit *caja)
{
    const QString texto = caja->text().trimmed();
    // The blank box of a field that may hold no date.
    const QString sinFecha = caja->specialValueText().trimmed();
    if (!caja->specialValueText().isEmpty() && texto == sinFecha) {
        caja->setDateTime(caja->minimumDateTime());
        return true;
    }
    const QDate fecha = LeerFechaEscrita(texto, QDate::currentDate().year());
    if (!fecha.isValid() || fecha < caja->minimumDate() || fecha > caja->maximumDate())
        return false;
    // Also for the same day: the box then shows the whole year. The time of day stays.
    caja->setDate(fecha);
    return true;
}

void TomarFechaEscrita(QDateTimeEdit *caja)
{
    if (!PonerFechaEscrita(caja))
        throw EDatabaseError(QStringLiteral("'%1' no es una fecha válida para el campo %2")
                                 .arg(caja->text(), NombreCaja(caja)));
}
