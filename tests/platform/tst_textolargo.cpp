// A text longer than its column is refused by the dataset, never cut: the
// message names the field, the field keeps its value, the row stays in
// edit and a post writes nothing of it.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "kqdataset.h"

class TstTextoLargo : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QSqlDatabase db;

    // Gives the first column of the first row, or an invalid QVariant when the query yields no
    // row, including when it fails.
    QVariant celda(const QString &sql)
    {
        QSqlQuery q(db);
        q.exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }

private Q_SLOTS:
    // Runs before every data row; the millisecond clock in the file name gives each row a fresh
    // database inside the shared folder, and row 1 starts with limits of 200 and 5 characters and
    // an unlimited TEXT.
    void init()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("beta"));
        db.setDatabaseName(dir.filePath(QStringLiteral("t%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch())));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table notas (cod INTEGER PRIMARY KEY, obs VARCHAR(200), tel VARCHAR(5), "
                                      "memo TEXT)")));
        QVERIFY(q.exec(QStringLiteral("insert into notas values (1, 'antes', '942', 'memo')")));
    }
    // The handle is dropped before removeDatabase so no QSqlDatabase object still refers to the
    // connection when it is removed.
    void cleanup()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("beta"));
    }

    void textoSegunSuCampo_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensaje");   // empty: stored whole

        // An empty message means the text is accepted and stored whole.
        QTest::newRow("200 en 200") << "obs" << QString(200, u'x') << QString();
        QTest::newRow("250 en 200") << "obs" << QString(250, u'x')
                                    << QString::fromUtf8("El texto de obs tiene 250 caracteres y el campo admite 200.");
        QTest::newRow("uno de más") << "tel" << "942123" << QString::fromUtf8("El texto de tel tiene 6 caracteres y el campo admite 5.");
        // The limit counts characters: these five letters fit VARCHAR(5) even though their UTF-8
        // takes more than five bytes.
        QTest::newRow("acentos que caben") << "tel" << QString::fromUtf8("Ñúñez") << QString();
        QTest::newRow("memo sin límite") << "memo" << QString(5000, u'm') << QString();
    }
    // The refusal is caught and Post still runs; state returns to browse, and the stored value is
    // the new text when accepted and the earlier one when refused, so a refused set changed
    // nothing that gets written.
    void textoSegunSuCampo()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, mensaje);

        TTable t(QStringLiteral("notas"));
        t.Open();
        QVERIFY(t.FindKey({1}));
        const QVariant antes = t.FieldByName(campo)->Value();
        t.Edit();
        QString error;
        try {
            t.FieldByName(campo)->SetAsString(texto);
        } catch (const EDatabaseError &e) {
            error = e.message();
        }
        QCOMPARE(error, mensaje);
        t.Post();
        QVERIFY(t.State() == TDataSetState::dsBrowse);
        QCOMPARE(celda(QStringLiteral("select %1 from notas").arg(campo)), mensaje.isEmpty() ? QVariant(texto) : antes);
    }

    // Numbers go in as text too; a field copied into a memory row keeps its size.
    void otrasEntradasTambien()
    {
        TTable t(QStringLiteral("notas"));
        t.Open();
        QVERIFY(t.FindKey({1}));
        t.Edit();
        t.FieldByName(QStringLiteral("obs"))->SetAsString(QStringLiteral("nuevo"));
        // The integer becomes six characters of text, one over the limit of 5, and is refused like
        // a string.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.FieldByName(QStringLiteral("tel"))->SetAsInteger(123456));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.FieldByName(QStringLiteral("tel"))->SetValue(QStringLiteral("123456")));
        QCOMPARE(t.FieldByName(QStringLiteral("tel"))->AsString(), QStringLiteral("942"));
        // The refusals leave the earlier accepted change to obs pending in edit, and the Post
        // stores it beside the untouched tel.
        QVERIFY(t.State() == TDataSetState::dsEdit);   // the other edits wait for a post
        t.Post();
        QCOMPARE(celda(QStringLiteral("select obs || '|' || tel from notas")).toString(), QStringLiteral("nuevo|942"));

        TRegistroMemoria m;
        // The memory row takes its fields from the table, so obs keeps its 200-character limit
        // there: 201 characters are refused and the field stays null.
        m.Definir(t);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, m.FieldByName(QStringLiteral("obs"))->SetAsString(QString(201, u'a')));
        QVERIFY(m.FieldByName(QStringLiteral("obs"))->IsNull());
    }
};

QTEST_GUILESS_MAIN(TstTextoLargo)
#include "tst_textolargo.moc"
