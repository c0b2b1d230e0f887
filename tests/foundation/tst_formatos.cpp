/*
 * Checks the program's formatting and settings helpers: paths built from main.ini, money strings
 * with a pesetas amount, the application colour, the agency codes, version splitting, password
 * coding and the message dialog's return codes. Each settings test makes a temporary program
 * folder through testutil::ProgramFolder, writes keys into its ini with set(), then compares what
 * the helpers read back. Data-driven tests pair a _data function that fills rows with a body that
 * fetches them, and the expected paths mark the program folder with '@'.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "testutil.h"
#include "udialog.h"
#include "udll.h"
#include "ukqver.h"
#include "umsg.h"
#include "upath.h"

class TstFormatos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paths_data();
    void paths();
    void money_data();
    void money();
    void colour_data();
    void colour();
    void agencyDefaults();
    void version_data();
    void version();
    void password();
    void mensajeDlgReturnsCodes_data();
    void mensajeDlgReturnsCodes();
};

void TstFormatos::paths_data()
{
    QTest::addColumn<QString>("dbPath");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("export_");
    QTest::addColumn<QString>("expDb");
    QTest::addColumn<QString>("expImages");
    QTest::addColumn<QString>("expBackup");
    QTest::addColumn<QString>("expExport");
    QTest::newRow("defaults") << "" << "" << "" << "@/Databases" << "@/Databases/images" << "@/Backup" << "@/export/edi_vz.xml";
    QTest::newRow("settings") << "/srv/datos" << "/srv/copias" << "/tmp/x.xml" << "/srv/datos" << "/srv/datos/images" << "/srv/copias" << "/tmp/x.xml";
    // A trailing slash stays on the database path, but the images folder is joined without
    // doubling it.
    QTest::newRow("trailing slash") << "/srv/datos/" << "" << "" << "/srv/datos/" << "/srv/datos/images" << "@/Backup" << "@/export/edi_vz.xml";
    // A relative folder lies in the program folder, not in the working one.
    QTest::newRow("relative folders") << "Datos" << "copias/vz" << "" << "@/Datos" << "@/Datos/images" << "@/copias/vz" << "@/export/edi_vz.xml";
    // Backslashes are kept as written, and /images is appended with a forward slash.
    QTest::newRow("windows path kept") << "C:\\Casmira\\DB" << "" << "" << "C:\\Casmira\\DB" << "C:\\Casmira\\DB/images" << "@/Backup" << "@/export/edi_vz.xml";
}

void TstFormatos::paths()
{
    QFETCH(QString, dbPath);
    QFETCH(QString, backup);
    QFETCH(QString, export_);
    testutil::ProgramFolder pf(false);
    const QString trabajo = QDir::currentPath();
    // The working folder moves to the temporary one, so a relative setting resolved against it
    // would give a wrong path. The guard restores it even when a comparison fails and the function
    // returns early.
    QDir::setCurrent(QDir::tempPath());
    auto volver = qScopeGuard([&] { QDir::setCurrent(trabajo); });
    pf.set("Databases", "Path", dbPath);
    pf.set("Databases", "PathBackup", backup);
    pf.set("Preferencias", "FileExport", export_);
    // Replaces every '@' in an expected row with the program folder's path, so rows do not depend
    // on where ProgramFolder is made.
    auto expand = [&](QString s) { return s.replace("@", pf.path()); };
    QCOMPARE(DirectorioPrograma(), pf.path());
    QCOMPARE(FicheroIni(), pf.path() + "/main.ini");
    QFETCH(QString, expImages);
    QCOMPARE(PathImagenes(), expand(expImages));
    QFETCH(QString, expDb);
    QCOMPARE(PathDatabases(), expand(expDb));
    QFETCH(QString, expBackup);
    QCOMPARE(PathBackup(), expand(expBackup));
    QFETCH(QString, expExport);
    QCOMPARE(FicheroExportacion(), expand(expExport));
    QCOMPARE(DirectorioAyuda(), pf.path() + "/Ayuda");
}

void TstFormatos::money_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("moneda");
    QTest::addColumn<QString>("pesetas");
    // The bracketed amount is the first times 166.386: 1000 gives 166.386,00 and 1 gives 166,39
    // after rounding to cents. Thousands are separated by '.' and decimals by ','.
    QTest::newRow("thousands") << 1234.5 << QString::fromUtf8("1.234,50 €") << QString::fromUtf8("1.234,50 €(205.403,52 €)");
    QTest::newRow("one") << 1.0 << QString::fromUtf8("1,00 €") << QString::fromUtf8("1,00 €(166,39 €)");
    QTest::newRow("zero") << 0.0 << QString::fromUtf8("0,00 €") << QString::fromUtf8("0,00 €(0,00 €)");
    QTest::newRow("four digits") << 1000.0 << QString::fromUtf8("1.000,00 €") << QString::fromUtf8("1.000,00 €(166.386,00 €)");
    QTest::newRow("millions") << 1234567.891 << QString::fromUtf8("1.234.567,89 €") << QString::fromUtf8("1.234.567,89 €(205.414.813,11 €)");
    QTest::newRow("negative") << -2500.0 << QString::fromUtf8("-2.500,00 €") << QString::fromUtf8("-2.500,00 €(-415.965,00 €)");
    // The bracket converts the unrounded amount: 0.005 × 166.386 gives 0,83, whereas the shown
    // 0,01 would give 1,66.
    QTest::newRow("rounding") << 0.005 << QString::fromUtf8("0,01 €") << QString::fromUtf8("0,01 €(0,83 €)");
}

void TstFormatos::money()
{
    QFETCH(double, amount);
    QTEST(FormatoMoneda(amount), "moneda");
    QTEST(FormatoEurosPesetas(amount), "pesetas");
    double back = 0;
    QVERIFY(LeerNumero(FormatoMoneda(amount), &back));
    // Reading the formatted text back must land within the rounding to cents. A tolerance of 0.006
    // leaves room for the half cent lost by the rounding and millions rows.
    QVERIFY(qAbs(back - amount) < 0.006);
}

void TstFormatos::colour_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QColor>("expected");
    const QColor def(0xFF, 0xEE, 0xFF);
    QTest::newRow("absent") << QString("<absent>") << def;
    QTest::newRow("empty") << QString("") << def;
    QTest::newRow("word") << QString("rojo") << def;
    // Numbers are read with red in the low byte, so 255 is red, 65280 green, and $FF0000, with '$'
    // marking hex, is blue. A value that is not a number falls back to the default.
    QTest::newRow("red") << QString("255") << QColor(255, 0, 0);
    QTest::newRow("blue hex") << QString("$FF0000") << QColor(0, 0, 255);
    QTest::newRow("green") << QString("65280") << QColor(0, 255, 0);
}

void TstFormatos::colour()
{
    QFETCH(QString, value);
    testutil::ProgramFolder pf(false);
    // With no Color key at all, the default must come back as well.
    if (value != "<absent>")
        pf.set("Preferencias", "Color", value);
    QTEST(ColorAplicacion(), "expected");
}

void TstFormatos::agencyDefaults()
{
    testutil::ProgramFolder pf(false);
    QCOMPARE(ProvinciaAgencia(), QString("39"));
    QCOMPARE(PuebloAgencia(), QString("54611"));
    pf.set("Agencia", "COD_PROV", "28");
    // Section and key names match regardless of case, as the lower-case names here show.
    pf.set("agencia", "cod_pob", "79");
    QCOMPARE(ProvinciaAgencia(), QString("28"));
    QCOMPARE(PuebloAgencia(), QString("79"));

    // A fresh install names a town its own reference data hold.
    QFile::remove(pf.ini());
    // The shipped main.ini replaces the written one, so the codes now come from it: the row found
    // must be town 75, not the built-in 54611.
    QVERIFY(QFile::copy(QStringLiteral(SCHEMA_DIR "/main.ini"), pf.ini()));
    QFile pueblos(QStringLiteral(SCHEMA_DIR "/es-municipios.csv"));
    QVERIFY(pueblos.open(QIODevice::ReadOnly));
    // Each csv line is province;town;name, so ending the prefix with ';' keeps town 75 from
    // matching 750. When several lines match, the last one is kept.
    const QByteArray fila = (ProvinciaAgencia() + u';' + PuebloAgencia() + u';').toUtf8();
    QByteArray encontrada;
    for (const QByteArray &l : pueblos.readAll().split('\n'))
        if (l.startsWith(fila))
            encontrada = l.trimmed();
    QCOMPARE(encontrada, QByteArray("39;75;Santander"));
}

void TstFormatos::version_data()
{
    QTest::addColumn<QString>("v");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("full") << "3.6.706.1523" << QStringList({"3", "6", "706", "1523"});
    // Missing parts come back empty, and parts after the fourth are dropped.
    QTest::newRow("two") << "2.1" << QStringList({"2", "1", "", ""});
    QTest::newRow("extra dots") << "1.2.3.4.5" << QStringList({"1", "2", "3", "4"});
    QTest::newRow("empty") << "" << QStringList({"", "", "", ""});
}

void TstFormatos::version()
{
    QFETCH(QString, v);
    QFETCH(QStringList, parts);
    QString a, b, c, d;
    SepararVersion(v, a, b, c, d);
    QCOMPARE(QStringList({a, b, c, d}), parts);
    // The application's own version is split the same way and must give these four parts.
    SepararVersion(VersionAplicacion(), a, b, c, d);
    QCOMPARE(QStringList({a, b, c, d}), QStringList({"3", "6", "706", "1523"}));
}

void TstFormatos::password()
{
    // The coded form must not contain the clear text, and only the exact password, ñ included,
    // checks against it.
    const QString coded = CodificarClave(QString::fromUtf8("señal-1"));
    QVERIFY(!coded.contains(QString::fromUtf8("señal")));
    QVERIFY(ComprobarClave(QString::fromUtf8("señal-1"), coded));
    QVERIFY(!ComprobarClave("senal-1", coded));
    QVERIFY(CodificarClave("x") != CodificarClave("x"));   // salted
    // Text not produced by CodificarClave never checks, nor does an empty password against an
    // empty code.
    QVERIFY(!ComprobarClave("x", "plain-text"));
    QVERIFY(!ComprobarClave("", ""));
}

void TstFormatos::mensajeDlgReturnsCodes_data()
{
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expected");
    // The pressed button's code comes back whatever order the buttons are listed in. The press
    // column is the button's caption, with '&' marking its shortcut.
    QTest::newRow("no,yes press yes") << QList<int>{mbNo, mbYes} << QString::fromUtf8("&Sí") << int(mbYes);
    QTest::newRow("no,yes press no") << QList<int>{mbNo, mbYes} << QString("&No") << int(mbNo);
    QTest::newRow("yes,no press no") << QList<int>{mbYes, mbNo} << QString("&No") << int(mbNo);
    QTest::newRow("ok") << QList<int>{mbOK} << QString("Aceptar") << int(mbOK);
}

// The real dialog: the pressed button's code comes back, not its position.
void TstFormatos::mensajeDlgReturnsCodes()
{
    QFETCH(QList<int>, buttons);
    QFETCH(QString, press);
    // With no service instance set, the call is expected to show a real QMessageBox, which the
    // timer below looks for among the top-level widgets.
    DialogService::setInstance(nullptr);
    QString shownText;
    // The zero timer fires once the dialog's event loop runs, after the box is shown, so it can
    // read the text and click the button whose caption matches.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                shownText = box->text();
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == press)
                        b->click();
            }
    });
    QTEST(MensajeDlg("linea 1\rlinea 2", 2, buttons, 10), "expected");
    // A carriage return in the message must be shown as a line break.
    QCOMPARE(shownText, QString("linea 1\nlinea 2"));
}

QTEST_MAIN(TstFormatos)
#include "tst_formatos.moc"
