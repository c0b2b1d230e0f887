#pragma once
// Fixture of the tests of a property sub-record dialog (expenses, messages):
// a fresh program folder with its data module, the dialog opened as the
// property form opens it, and the rows read back from the database file.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "kqCtrlTb.h"
#include "rep_reg.h"
#include "testutil.h"

// Types text as key presses, accented letters included; "\n" is Return.
inline void teclear(QWidget *w, const QString &texto)
{
    for (const QChar c : texto) {
        if (c == u'\n')
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

template <class Dialogo>
class PruebaSubregistro {
protected:
    explicit PruebaSubregistro(const QString &tabla) : tabla(tabla) {}

    // For init(): the folder, the data module, then `sql` run on it.
    void preparar(const QString &sql)
    {
        carpeta = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(carpeta->ok);
        dm = std::make_unique<Tdmgeneral>();
        QVERIFY(!dm->FalloConexion());
        exec(sql);
    }

    // For cleanup().
    void terminar()
    {
        dm.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("verificar"));
        carpeta.reset();
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }

    // The property's rows as another connection reads them from the file.
    QList<QSqlRecord> filas(int cod)
    {
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("verificar"))
                              ? QSqlDatabase::database(QStringLiteral("verificar"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("verificar"));
        db.setDatabaseName(carpeta->database());
        if (!db.isOpen())
            db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select * from %1 where COD=? order by ORDEN").arg(tabla));
        q.addBindValue(cod);
        QList<QSqlRecord> out;
        if (q.exec())
            while (q.next())
                out << q.record();
        return out;
    }

    // What the property form does: a new row (orden 0) or a stored one.
    std::unique_ptr<Dialogo> abrir(int cod, int orden)
    {
        auto f = std::make_unique<Dialogo>();
        f->cod = cod;
        f->orden = orden;
        PrepararRegistro(*f, orden == 0);
        f->show();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f.get()))
            qWarning("dialog not active");
        return f;
    }

    const QString tabla;
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
};
