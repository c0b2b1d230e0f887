#include "kqscript.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Where a statement stands, as SQLite's own completeness rule sees it: a
// ";" ends a statement, except inside CREATE TRIGGER, which runs to its
// ";END;" (its body holds statements of its own).
enum Estado { Inicio, Normal, Explain, Create, Trigger, Semi, End };
enum Pieza { PuntoYComa, Otra, PalabraExplain, PalabraCreate, PalabraTemp, PalabraTrigger, PalabraEnd };

Estado Siguiente(Estado e, Pieza p)
{
    static const Estado tabla[7][7] = {
        //            ;      otra     EXPLAIN  CREATE  TEMP     TRIGGER  END
        /* Inicio  */ {Inicio, Normal, Explain, Create, Normal, Normal, Normal},
        /* Normal  */ {Inicio, Normal, Normal, Normal, Normal, Normal, Normal},
        /* Explain */ {Inicio, Explain, Normal, Create, Normal, Normal, Normal},
        /* Create  */ {Inicio, Normal, Normal, Normal, Create, Trigger, Normal},
        /* Trigger */ {Semi, Trigger, Trigger, Trigger, Trigger, Trigger, Trigger},
        /* Semi    */ {Semi, Trigger, Trigger, Trigger, Trigger, Trigger, End},
        /* End     */ {Inicio, Trigger, Trigger, Trigger, Trigger, Trigger, Trigger},
    };
    return tabla[e][p];
}

bool LetraDeNombre(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

Pieza Palabra(const QString &p)
{
    auto es = [&](const char *k) { return p.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    if (es("explain"))
        return PalabraExplain;
    if (es("create"))
        return PalabraCreate;
    if (es("temp") || es("temporary"))
        return PalabraTemp;
    if (es("trigger"))
        return PalabraTrigger;
    if (es("end"))
        return PalabraEnd;
    return Otra;
}

// Why the engine refused a statement: its own words ("NOT NULL constraint
// failed: t.v", the text of a trigger's RAISE). Qt appends the driver's
// "Unable to fetch row" (in Spanish "No es posible obtener la fila"), which
// would read as if the statement had been run and only its answer lost.
QString MotivoDelMotor(const QSqlError &error)
{
    const QString motor = error.databaseText().trimmed();
    return motor.isEmpty() ? error.text().trimmed() : motor;
}

} // namespace

QStringList DividirScript(const QString &texto)
{
    QStringList sentencias;
    QString actual;
    QChar comilla;            // the closing quote we are inside of, or null
    bool enComentario = false;   // inside /* ... */
    Estado estado = Inicio;
    auto cerrar = [&] {
        const QString s = actual.trimmed();
        if (!s.isEmpty())
            sentencias << s;
        actual.clear();
        estado = Inicio;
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
            if (!comilla.isNull()) {
                if (c == comilla)
                    comilla = QChar();   // a doubled quote closes and opens again
                actual += c;
                continue;
            }
            if (c == u'-' && siguiente == u'-')
                break;
            if (c == u'/' && siguiente == u'*') {
                enComentario = true;
                actual += u' ';
                ++i;
                continue;
            }
            if (c == u';') {
                estado = Siguiente(estado, PuntoYComa);
                if (estado == Inicio)
                    cerrar();
                else
                    actual += c;
                continue;
            }
            if (c.isSpace()) {
                actual += c;
                continue;
            }
            if (LetraDeNombre(c)) {
                qsizetype fin = i + 1;
                while (fin < linea.size() && LetraDeNombre(linea.at(fin)))
                    ++fin;
                const QString palabra = linea.mid(i, fin - i);
                estado = Siguiente(estado, Palabra(palabra));
                actual += palabra;
                i = fin - 1;
                continue;
            }
            if (c == u'\'' || c == u'"' || c == u'`')
                comilla = c;
            else if (c == u'[')
                comilla = u']';
            estado = Siguiente(estado, Otra);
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
                *error = MotivoDelMotor(q.lastError());
            return i;
        }
    }
    return -1;
}
