#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "kqdataset.h"

class TstDataset : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QSqlDatabase db;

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
        db.setDatabaseName(dir.filePath(QString("t%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch())));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("create table pueblos (pais VARCHAR(5), RefProvincia INTEGER, idpueblo INTEGER, pueblo VARCHAR(10), "
                       "extra TEXT, precio REAL, fecha TIMESTAMP, primary key (pais, RefProvincia, idpueblo))"));
        QVERIFY(q.exec("insert into pueblos values ('ES',39,2,'B','keep',1.5,null),('ES',1,7,'C',null,null,null),"
                       "('ES',39,1,'A',null,null,null),('FR',1,1,'D',null,null,null)"));
    }
    void cleanup()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("beta");
    }

    void keyOrderNavigation()
    {
        TTable t("PUEBLOS");
        t.Open();
        QStringList seen;
        for (t.First(); !t.Eof(); t.Next())
            seen << t.FieldByName("pueblo")->AsString();
        QCOMPARE(seen, QStringList({"C", "A", "B", "D"}));
        t.Last();
        QCOMPARE(t.FieldByName("PUEBLO")->AsString(), QString("D"));
        t.Prior();
        QCOMPARE(t.FieldByName("pueblo")->AsString(), QString("B"));
        QVERIFY(t.FindKey({"ES", 39}));
        QCOMPARE(t.FieldByName("idpueblo")->AsInteger(), 1);
        QVERIFY(!t.FindKey({"ES", 40}));
        QCOMPARE(t.FieldByName("idpueblo")->AsInteger(), 1);   // a miss leaves the cursor
        QVERIFY(t.Locate("pais;refprovincia;idpueblo", {"FR", 1, 1}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Locate("nope", {1}));
        QCOMPARE(t.RecordCount(), 4);
    }

    void postWritesOnlyChangedColumns()
    {
        TTable t("pueblos");
        t.Open();
        QVERIFY(t.FindKey({"ES", 39, 2}));
        t.Edit();
        t.FieldByName("pueblo")->SetAsString("Bis-long-name-cut");   // VARCHAR(10)
        // Another writer changes a column this dataset does not touch.
        QSqlQuery(db).exec("update pueblos set extra='other' where idpueblo=2 and RefProvincia=39");
        t.Post();
        QCOMPARE(cell("select pueblo from pueblos where idpueblo=2").toString(), QString("Bis-long-n"));
        QCOMPARE(cell("select extra from pueblos where idpueblo=2").toString(), QString("other"));

        t.Append();
        t.FieldByName("pais")->SetAsString("ES");
        t.FieldByName("RefProvincia")->SetAsInteger(50);
        t.FieldByName("idpueblo")->SetAsString("3");
        t.FieldByName("precio")->SetAsString("1.234,5");
        t.FieldByName("fecha")->SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0)));
        t.Post();
        QCOMPARE(cell("select precio from pueblos where RefProvincia=50").toDouble(), 1234.5);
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
        t.FieldByName("idpueblo")->SetAsInteger(1);   // duplicate key
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Post());
        QVERIFY(t.State() == TDataSetState::dsEdit);
        t.Cancel();
    }

    void deleteStandsOnNeighbour()
    {
        TTable t("pueblos");
        t.Open();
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
        q.setParam("pais", "x' or '1'='1");
        q.Open();
        QVERIFY(q.IsEmpty());
    }

    void transactionRollsBack()
    {
        {
            TTransaction tr;
            ExecSQL("delete from pueblos");
        }
        QCOMPARE(cell("select count(*) from pueblos").toInt(), 4);
        TTransaction tr;
        ExecSQL("delete from pueblos where pais=?", {"FR"});
        tr.commit();
        QCOMPARE(cell("select count(*) from pueblos").toInt(), 3);
    }
};

QTEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"
