/*
 * Exercises TTable, TQuery, TTransaction, ExecSQL and SelectValue against a SQLite file. init
 * opens a connection named "beta" on a new file and fills a four-row pueblos table with a
 * three-column key. What the dataset classes write is read back through that connection with cell.
 * cleanup closes and removes the connection so that the next init can add it again. OtroPrograma
 * plays a second process: it writes through its own connection in its own thread, which lets the
 * tests check waiting on a lock and reporting a busy database.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "discopequeno.h"
#include "kqdataset.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

namespace {
// Another program on the same file: its own connection, in its own thread
// (connections belong to the thread that made them). It takes the write
// lock, writes one row and commits after `retener` ms.
struct OtroPrograma {
    std::thread hilo;
    std::atomic<bool> conCandado{false};
    std::atomic<bool> ok{false};
    QString error;

    void escribir(const QString &fichero, int retener)
    {
        // The lambda captures this, so conCandado, ok and error can be read from the test thread
        // once the thread is joined.
        hilo = std::thread([this, fichero, retener] {
            const QString nombre = QStringLiteral("otro-programa");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
                db.setDatabaseName(fichero);
                QSqlQuery q(db);
                // BEGIN IMMEDIATE takes the write lock at once rather than at the first write, so
                // once conCandado is true the lock is held.
                const bool abierta = db.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                // This is set before the insert. busyPastTheTimeoutIsSaid polls it so that it
                // starts only after the lock is taken.
                conCandado = abierta;
                ok = abierta && q.exec(QStringLiteral("insert into pueblos values ('PT',1,1,'Otro',null,null,null)"));
                // The lock is held for retener ms before COMMIT, which is what makes the test's
                // own connection wait or time out.
                QThread::msleep(retener);
                ok = ok && q.exec(QStringLiteral("COMMIT"));
                if (!ok)
                    error = q.lastError().text();
                db.close();
            }
            QSqlDatabase::removeDatabase(nombre);
        });
    }
    // Joining here means an early return from a failed check never destroys a joinable
    // std::thread, which would call std::terminate.
    ~OtroPrograma()
    {
        if (hilo.joinable())
            hilo.join();
    }
};
} // namespace

class TstDataset : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QSqlDatabase db;

    // Returns the first column of the first row, or a null QVariant when the query fails or yields
    // no rows.
    QVariant cell(const QString &sql)
    {
        QSqlQuery q(db);
        q.exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }

private Q_SLOTS:
    void init()
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "beta");
        // A millisecond timestamp gives each test its own file in the shared temporary folder.
        db.setDatabaseName(dir.filePath(QString("t%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch())));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("create table pueblos (pais VARCHAR(5), RefProvincia INTEGER, idpueblo INTEGER, pueblo VARCHAR(10), "
                       "extra TEXT, precio REAL, fecha TIMESTAMP, primary key (pais, RefProvincia, idpueblo))"));
        // Rows are inserted out of key order, so navigation must sort by the primary key rather
        // than follow insertion order.
        QVERIFY(q.exec("insert into pueblos values ('ES',39,2,'B','keep',1.5,null),('ES',1,7,'C',null,null,null),"
                       "('ES',39,1,'A',null,null,null),('FR',1,1,'D',null,null,null)"));
    }
    void cleanup()
    {
        db.close();
        // The handle is dropped before removeDatabase so that no copy of the connection is still
        // in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("beta");
    }

    void keyOrderNavigation()
    {
        // The table is named in upper case here but was created in lower case. Names match
        // regardless of case, as PUEBLO and refprovincia show below.
        TTable t("PUEBLOS");
        t.Open();
        QStringList seen;
        for (t.First(); !t.Eof(); t.Next())
            seen << t.FieldByName("pueblo")->AsString();
        // The order is by (pais, RefProvincia, idpueblo): ES/1/7 C, ES/39/1 A, ES/39/2 B, FR/1/1
        // D.
        QCOMPARE(seen, QStringList({"C", "A", "B", "D"}));
        t.Last();
        QCOMPARE(t.FieldByName("PUEBLO")->AsString(), QString("D"));
        t.Prior();
        QCOMPARE(t.FieldByName("pueblo")->AsString(), QString("B"));
        // A two-value key matches on the leading key columns: ES,39 lands on the first such row,
        // the one with idpueblo 1.
        QVERIFY(t.FindKey({"ES", 39}));
        QCOMPARE(t.FieldByName("idpueblo")->AsInteger(), 1);
        QVERIFY(!t.FindKey({"ES", 40}));
        QCOMPARE(t.FieldByName("idpueblo")->AsInteger(), 1);   // a miss leaves the cursor
        QVERIFY(t.Locate("pais;refprovincia;idpueblo", {"FR", 1, 1}));
        // An unknown field name throws instead of returning false.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Locate("nope", {1}));
        QCOMPARE(t.RecordCount(), 4);
    }

    void postWritesOnlyChangedColumns()
    {
        TTable t("pueblos");
        t.Open();
        QVERIFY(t.FindKey({"ES", 39, 2}));
        t.Edit();
        t.FieldByName("pueblo")->SetAsString("Bis-largo");   // VARCHAR(10)
        // Another writer changes a column this dataset does not touch.
        QSqlQuery(db).exec("update pueblos set extra='other' where idpueblo=2 and RefProvincia=39");
        t.Post();
        QCOMPARE(cell("select pueblo from pueblos where idpueblo=2").toString(), QString("Bis-largo"));
        QCOMPARE(cell("select extra from pueblos where idpueblo=2").toString(), QString("other"));

        t.Append();
        t.FieldByName("pais")->SetAsString("ES");
        t.FieldByName("RefProvincia")->SetAsInteger(50);
        // Values are converted to the column type: "3" becomes an INTEGER, and "1.234,5", with a
        // dot for thousands and a comma for decimals, becomes 1234.5.
        t.FieldByName("idpueblo")->SetAsString("3");
        t.FieldByName("precio")->SetAsString("1.234,5");
        t.FieldByName("fecha")->SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0)));
        t.Post();
        QCOMPARE(cell("select precio from pueblos where RefProvincia=50").toDouble(), 1234.5);
        // The TIMESTAMP is stored as the text yyyy-MM-dd hh:mm:ss, and the leap day is read back
        // unchanged.
        QCOMPARE(cell("select fecha from pueblos where RefProvincia=50").toString(), QString("2024-02-29 13:05:00"));
        QCOMPARE(t.FieldByName("fecha")->AsDateTime().date(), QDate(2024, 2, 29));
    }

    void badValuesNameTheField()
    {
        TTable t("pueblos");
        t.Open();
        t.Edit();
        try {
            t.FieldByName("idpueblo")->SetAsString("abc");
            QFAIL("no error");
        } catch (const EDatabaseError &e) {
            QVERIFY(e.message().contains("idpueblo"));
        }
        // Setting outside edit mode is refused too.
        t.Cancel();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.FieldByName("pueblo")->SetAsString("x"));
        // A failing post keeps the edit state, so nothing is lost.
        t.Edit();
        t.FieldByName("pais")->SetAsString("FR");
        t.FieldByName("RefProvincia")->SetAsInteger(1);
        // FR,1,1 already exists, so this key breaks the primary key and Post throws.
        t.FieldByName("idpueblo")->SetAsInteger(1);   // duplicate key
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Post());
        QVERIFY(t.State() == TDataSetState::dsEdit);
        t.Cancel();
    }

    void deleteStandsOnNeighbour()
    {
        TTable t("pueblos");
        t.Open();
        // Deleting A moves the cursor on to B. Deleting the last row, D, moves it back to B, which
        // is then last, so Eof holds. Two more deletes empty the table.
        QVERIFY(t.FindKey({"ES", 39, 1}));
        t.Delete();
        QCOMPARE(t.FieldByName("pueblo")->AsString(), QString("B"));
        t.Last();
        t.Delete();
        QCOMPARE(t.FieldByName("pueblo")->AsString(), QString("B"));
        QVERIFY(t.Eof());
        t.Delete();
        t.Delete();
        QVERIFY(t.IsEmpty());
        QCOMPARE(cell("select count(*) from pueblos").toInt(), 0);
    }

    void queryBindsParams()
    {
        TQuery q;
        q.SQL = "select pueblo from pueblos where pais=:pais and RefProvincia=:p order by pueblo";
        q.setParam("pais", "ES");
        q.setParam("p", 39);
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        QCOMPARE(q.FieldByName("pueblo")->AsString(), QString("A"));
        q.Next();
        QCOMPARE(q.Fields(0)->AsString(), QString("B"));
        q.Next();
        QVERIFY(q.Eof());
        q.Close();
        // The quoted value is bound as data rather than pasted into the SQL, so it matches no
        // pais.
        q.setParam("pais", "x' or '1'='1");
        q.Open();
        QVERIFY(q.IsEmpty());

        // Positional values are bound by the engine, not pasted: a "?" in
        // a literal is not a placeholder.
        TQuery p;
        p.SQL = "select pueblo from pueblos where pueblo<>'?' and pais=? and RefProvincia=? order by pueblo";
        p.setParams({"ES", 39});
        p.Open();
        QCOMPARE(p.RecordCount(), 2);
        QCOMPARE(p.FieldByName("pueblo")->AsString(), QString("A"));
    }

    void transactionRollsBack()
    {
        {
            // The transaction is destroyed without a commit, so leaving this scope rolls back the
            // delete.
            TTransaction tr;
            ExecSQL("delete from pueblos");
        }
        QCOMPARE(cell("select count(*) from pueblos").toInt(), 4);
        TTransaction tr;
        ExecSQL("delete from pueblos where pais=?", {"FR"});
        // The commit keeps the delete of the one FR row: 4 - 1 = 3.
        tr.commit();
        QCOMPARE(cell("select count(*) from pueblos").toInt(), 3);
    }

    // Two programs saving at once: our save reads, then writes, while the
    // other one commits. The write transaction waits for the other program
    // instead of failing at once with "database is locked".
    void saveWaitsForAnotherProgram()
    {
        const QString fichero = db.databaseName();
        db.close();
        // Connect options take effect on open, hence the close, set and reopen. The 5 s timeout
        // lets our writes wait for the other connection's lock.
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        QVERIFY(db.open());
        OtroPrograma otro;
        {
            TTransaction tr;
            // Until this point the transaction has only read, so it holds no write lock when the
            // other program starts.
            QCOMPARE(SelectValue("select count(*) from pueblos").toInt(), 4);
            otro.escribir(fichero, 0);
            // The pause gives the other thread time to take its lock, and our insert then has to
            // wait for it rather than fail.
            QThread::msleep(300);
            ExecSQL("insert into pueblos values ('IT',1,1,'Nuestro',null,null,null)");
            tr.commit();
        }
        otro.hilo.join();
        QVERIFY2(otro.ok, qPrintable(otro.error));
        // The 4 original rows plus one row from each program make 6.
        QCOMPARE(cell("select count(*) from pueblos").toInt(), 6);
    }

    // When the other program keeps the database past the busy timeout the
    // save says the database is busy and writes nothing.
    // A save on a full disk names the cause in the user's words and changes
    // nothing; the engine's own text ("database or disk is full") is not it.
    void fullDiskIsSaid_data()
    {
        QTest::addColumn<bool>("enTransaccion");
        QTest::newRow("post alone") << false;
        QTest::newRow("post in a transaction") << true;
    }
    void fullDiskIsSaid()
    {
        QFETCH(bool, enTransaccion);
        DiscoPequeno disco(256 * 1024);
        if (!disco.montado)
            QSKIP(qPrintable(disco.motivo));
        db.close();
        db.setDatabaseName(disco.carpeta.filePath("lleno.sqlite"));
        QVERIFY(db.open());
        const auto cerrar = qScopeGuard([this] { db.close(); });   // before the disk goes
        QSqlQuery q(db);
        QVERIFY(q.exec("create table pueblos (pais VARCHAR(5), RefProvincia INTEGER, idpueblo INTEGER, pueblo VARCHAR(10), "
                       "extra TEXT, precio REAL, fecha TIMESTAMP, primary key (pais, RefProvincia, idpueblo))"));
        QVERIFY(q.exec("insert into pueblos values ('ES',39,2,'B','keep',1.5,null)"));
        // Llenar(0) leaves no free space, so the 200 KB value set below cannot be written.
        QVERIFY(disco.Llenar(0));

        TTable t("pueblos");
        t.Open();
        QVERIFY(t.FindKey({"ES", 39, 2}));
        t.Edit();
        t.FieldByName("extra")->SetAsString(QString(200 * 1024, u'x'));
        try {
            std::unique_ptr<TTransaction> tr;
            if (enTransaccion)
                tr = std::make_unique<TTransaction>();
            t.Post();
            // With a transaction the failure may come from Post or from commit; either way an
            // EDatabaseError is expected.
            if (tr)
                tr->commit();
            QFAIL("the save did not fail");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(QString::fromUtf8("no queda espacio en el disco")), qPrintable(e.message()));
            QVERIFY2(!e.message().contains("database or disk is full"), qPrintable(e.message()));
        }
        t.Close();
        // After Close the stored value is still the original, so nothing of the failed save
        // remains.
        QCOMPARE(cell("select extra from pueblos").toString(), QString("keep"));
    }

    void busyPastTheTimeoutIsSaid()
    {
        const QString fichero = db.databaseName();
        db.close();
        // A 200 ms timeout against the other program's 1500 ms hold makes our write give up while
        // the lock is still held.
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=200");
        QVERIFY(db.open());
        OtroPrograma otro;
        otro.escribir(fichero, 1500);
        // Waiting here ensures our transaction runs into the lock rather than beating the other
        // thread to it.
        while (!otro.conCandado)
            QThread::msleep(5);
        try {
            TTransaction tr;
            ExecSQL("delete from pueblos");
            tr.commit();
            QFAIL("the save did not fail");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(QString::fromUtf8("ocupada por otro programa")), qPrintable(e.message()));
        }
        otro.hilo.join();
        QVERIFY(otro.ok);
        // Our delete wrote nothing, so the 4 rows plus the other program's insert make 5.
        QCOMPARE(cell("select count(*) from pueblos").toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"
