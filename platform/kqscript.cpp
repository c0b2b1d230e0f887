#include "kqscript.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

QStringList DividirScript(const QString &texto)
{
    QStringList sentencias;
    QString actual;
    QChar comilla;   // the quote we are inside of, or null
    auto cerrar = [&] {
        const QString s = actual.trimmed();
        if (!s.isEmpty())
            sentencias << s;
        actual.clear();
    };
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &bruta : t.split(u'\n')) {
        const QString linea = comilla.isNull() ? bruta.trimmed() : bruta;
        if (comilla.isNull() && linea == QLatin1String("/")) {
            cerrar();
            continue;
        }
        for (const QChar c : linea) {
            if (comilla.isNull()) {
                if (c == u';') {
                    cerrar();
                    continue;
                }
                if (c == u'\'' || c == u'"')
                    comilla = c;
            } else if (c == comilla) {
                comilla = QChar();   // a doubled quote closes and opens again
            }
            actual += c;
        }
        actual += u'\n';
    }
    cerrar();
    return sentencias;
}

int EjecutarScript(const QStringList &sentencias, const QString &conexion, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(conexion, false);
    for (int i = 0; i < sentencias.size(); ++i) {
        QSqlQuery q(db);
        if (!q.exec(sentencias.at(i))) {
            if (error)
                *error = q.lastError().text();
            return i;
        }
    }
    return -1;
}
