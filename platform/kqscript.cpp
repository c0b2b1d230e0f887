#include "kqscript.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

QStringList DividirScript(const QString &texto)
{
    QStringList sentencias;
    QString actual;
    QChar comilla;            // the quote we are inside of, or null
    bool enComentario = false;   // inside /* ... */
    auto cerrar = [&] {
        const QString s = actual.trimmed();
        if (!s.isEmpty())
            sentencias << s;
        actual.clear();
    };
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &bruta : t.split(u'\n')) {
        const bool fuera = comilla.isNull() && !enComentario;
        const QString linea = fuera ? bruta.trimmed() : bruta;
        if (fuera && linea == QLatin1String("/")) {
            cerrar();
            continue;
        }
        for (qsizetype i = 0; i < linea.size(); ++i) {
            const QChar c = linea.at(i);
            const QChar siguiente = i + 1 < linea.size() ? linea.at(i + 1) : QChar();
            if (enComentario) {
                // A comment is no part of the statement, and a quote or a
                // ";" written in it opens or ends nothing.
                if (c == u'*' && siguiente == u'/') {
                    enComentario = false;
                    ++i;
                }
                continue;
            }
            if (comilla.isNull()) {
                if (c == u'-' && siguiente == u'-')
                    break;
                if (c == u'/' && siguiente == u'*') {
                    enComentario = true;
                    actual += u' ';
                    ++i;
                    continue;
                }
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

bool EsOrdenDeTransaccion(const QString &sentencia)
{
    static const QRegularExpression orden(QStringLiteral("^\\s*(begin|commit|end|rollback|savepoint|release)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return orden.match(sentencia).hasMatch();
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
