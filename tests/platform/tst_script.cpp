// Splitting and running the user's own SQL scripts.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "kqscript.h"

// dividir checks how DividirScript cuts a script into statements, and
// ejecutarParaEnLaPrimeraQueFalla runs those statements through EjecutarScript on a SQLite
// connection named beta.
class TstScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Statements come back without their final semicolon or surrounding blanks; a semicolon or a
    // line holding only a slash ends one, while quotes, doubled quotes, brackets and backquotes
    // protect a semicolon; comments are dropped and quotes inside them open nothing; empty
    // statements and comment-only scripts yield nothing.
    void dividir_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("sentencias");
        QTest::newRow("one per line") << "insert into t values (1);\ninsert into t values (2);"
                                      << QStringList{"insert into t values (1)", "insert into t values (2)"};
        QTest::newRow("two on a line") << "delete from t; insert into t values (3)"
                                       << QStringList{"delete from t", "insert into t values (3)"};
        QTest::newRow("semicolon in a literal") << "insert into t values ('a;b');"
                                                << QStringList{"insert into t values ('a;b')"};
        QTest::newRow("doubled quote") << "insert into t values ('it''s; fine');select 1"
                                       << QStringList{"insert into t values ('it''s; fine')", "select 1"};
        QTest::newRow("double quotes") << "select \"a;b\" from t;" << QStringList{"select \"a;b\" from t"};
        QTest::newRow("slash line ends one") << "insert into t values (5)\n/\ninsert into t values (6)"
                                             << QStringList{"insert into t values (5)", "insert into t values (6)"};
        QTest::newRow("blank lines and CRLF") << "\r\n  \r\nselect 1;\r\n\r\n;;\r\n" << QStringList{"select 1"};
        QTest::newRow("literal over two lines") << "insert into t values ('a;\n b');"
                                                << QStringList{"insert into t values ('a;\n b')"};
        QTest::newRow("apostrophe in a line comment")
            << "-- Don't run twice\ninsert into t values (1);\ninsert into t values (2);"
            << QStringList{"insert into t values (1)", "insert into t values (2)"};
        QTest::newRow("comment after a statement") << "insert into t values (1); -- it's the first; really\nselect 2"
                                                   << QStringList{"insert into t values (1)", "select 2"};
        QTest::newRow("block comment") << "/* won't;\n  \"run\" */ insert into t values (1);select/*'*/2"
                                       << QStringList{"insert into t values (1)", "select 2"};
        QTest::newRow("comment marks in literals") << "insert into t values ('--', '/*', \"a--b\");"
                                                   << QStringList{"insert into t values ('--', '/*', \"a--b\")"};
        QTest::newRow("only comments") << "-- nada\n/* tampoco */\n" << QStringList{};
        // The trigger body up to its END is one statement even though it holds semicolons, and
        // each body line loses its leading blanks, so the indented update comes back unindented.
        QTest::newRow("trigger runs to its end")
            << "create trigger cuenta after insert on t begin\n  update n set v = v + 1;\n  insert into log values (';');\nend;\nselect 1;"
            << QStringList{"create trigger cuenta after insert on t begin\nupdate n set v = v + 1;\ninsert into log values (';');\nend",
                           "select 1"};
        // The END that closes the CASE must not end the trigger; only the END after the body does.
        QTest::newRow("temp trigger on one line, case end inside")
            << "CREATE TEMPORARY TRIGGER x AFTER DELETE ON t BEGIN UPDATE n SET v = CASE WHEN v > 0 THEN v - 1 END; END; delete from t"
            << QStringList{"CREATE TEMPORARY TRIGGER x AFTER DELETE ON t BEGIN UPDATE n SET v = CASE WHEN v > 0 THEN v - 1 END; END",
                           "delete from t"};
        // The word trigger inside a name, or used as an index name, starts no trigger body.
        QTest::newRow("trigger as a name is no trigger") << "create table trigger_log (v); create index trigger on t (v);"
                                                         << QStringList{"create table trigger_log (v)", "create index trigger on t (v)"};
        QTest::newRow("bracketed and backquoted names") << "select [a;b], `c;d` from t; select 2"
                                                        << QStringList{"select [a;b], `c;d` from t", "select 2"};
    }
    void dividir()
    {
        QFETCH(QString, script);
        // QTEST compares the result with the current row's sentencias column.
        QTEST(DividirScript(script), "sentencias");
    }

    // What ran stays, the failing statement is named, nothing after it runs.
    void ejecutarParaEnLaPrimeraQueFalla()
    {
        QTemporaryDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "beta");
            db.setDatabaseName(dir.filePath("s.sqlite"));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("create table t (v text)"));
            const QStringList s = DividirScript("insert into t values ('1'); insert into t values ('2');\n"
                                                "insert into nosuch values (3);\ninsert into t values ('4');");
            QString error;
            // The script splits into four statements: the first two succeed, the third names a
            // table that does not exist, so the call gives 2, fills error with the driver's
            // message, and never runs the fourth.
            QCOMPARE(EjecutarScript(s, "beta", &error), 2);
            QVERIFY(error.contains("nosuch"));
            QSqlQuery q(db);
            QVERIFY(q.exec("select group_concat(v) from t") && q.next());
            QCOMPARE(q.value(0).toString(), QString("1,2"));
            // -1 means every statement ran; the literal with a semicolon runs whole and stores one
            // row.
            QCOMPARE(EjecutarScript(DividirScript("insert into t values ('a;b')"), "beta", &error), -1);
            QVERIFY(q.exec("select count(*) from t where v='a;b'") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            // A trigger is one statement, and it is made whole.
            const QStringList conTrigger = DividirScript("create table n (v integer); insert into n values (0);\n"
                                                         "create trigger cuenta after insert on t begin\n"
                                                         "  update n set v = v + 1;\nend;\n"
                                                         "insert into t values ('x'); insert into t values ('y');");
            // Two inserts into t fire the trigger twice, so n goes from 0 to 2, which only happens
            // if the trigger was made whole.
            QCOMPARE(EjecutarScript(conTrigger, "beta", &error), -1);
            QVERIFY(q.exec("select v from n") && q.next());
            QCOMPARE(q.value(0).toInt(), 2);
            // The connection is closed and its handle leaves the inner scope before
            // removeDatabase, which Qt warns about while a QSqlDatabase still refers to the
            // connection.
            db.close();
        }
        QSqlDatabase::removeDatabase("beta");
    }
};

QTEST_GUILESS_MAIN(TstScript)
#include "tst_script.moc"
