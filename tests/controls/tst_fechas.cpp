// The date boxes: the year two typed digits stand for, the dates read from
// typed text, and a box taking what was typed when the user leaves it.
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "kqdataset.h"
#include "kqfecha.h"

class TestFechas : public QObject {
    Q_OBJECT

private slots:
    void anoDeDosCifras_data();
    void anoDeDosCifras();
    void leerFechaEscrita_data();
    void leerFechaEscrita();
    void cajaTomaLoEscrito_data();
    void cajaTomaLoEscrito();
};

void TestFechas::anoDeDosCifras_data()
{
    QTest::addColumn<int>("cifras");
    QTest::addColumn<int>("actual");
    QTest::addColumn<int>("ano");
    QTest::newRow("19 en 2026") << 19 << 2026 << 2019;
    QTest::newRow("26 en 2026") << 26 << 2026 << 2026;
    QTest::newRow("00 en 2026") << 0 << 2026 << 2000;
    QTest::newRow("75 en 2026: 49 después") << 75 << 2026 << 2075;
    QTest::newRow("76 en 2026: a 50 de ambos, el anterior") << 76 << 2026 << 1976;
    QTest::newRow("99 en 2026") << 99 << 2026 << 1999;
    QTest::newRow("30 en 2090: cruza el siglo") << 30 << 2090 << 2130;
    QTest::newRow("99 en 2001") << 99 << 2001 << 1999;
    QTest::newRow("50 en 2000") << 50 << 2000 << 1950;
}

void TestFechas::anoDeDosCifras()
{
    QFETCH(int, cifras);
    QFETCH(int, actual);
    QFETCH(int, ano);
    QCOMPARE(AnoDeDosCifras(cifras, actual), ano);
}

void TestFechas::leerFechaEscrita_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDate>("fecha");   // invalid: no date
    QTest::newRow("año de dos cifras") << "14/01/19" << QDate(2019, 1, 14);
    QTest::newRow("año entero") << "14/01/2019" << QDate(2019, 1, 14);
    QTest::newRow("día y mes de una cifra") << "1/2/26" << QDate(2026, 2, 1);
    QTest::newRow("blancos alrededor") << " 14/01/2019 " << QDate(2019, 1, 14);
    QTest::newRow("año de una cifra") << "14/01/1" << QDate();
    QTest::newRow("año de tres cifras") << "14/01/201" << QDate();
    QTest::newRow("sin año") << "14/01/" << QDate();
    QTest::newRow("día que no existe") << "31/02/19" << QDate();
    QTest::newRow("mes 13") << "14/13/2019" << QDate();
    QTest::newRow("guiones") << "14-01-19" << QDate(2019, 1, 14);
    QTest::newRow("puntos") << "14.1.2019" << QDate(2019, 1, 14);
    QTest::newRow("separadores distintos") << "14/01-19" << QDate();
    QTest::newRow("vacío") << "" << QDate();
}

void TestFechas::leerFechaEscrita()
{
    QFETCH(QString, texto);
    QFETCH(QDate, fecha);
    QCOMPARE(LeerFechaEscrita(texto, 2026), fecha);
}

// Clicks into the box, rubs out the year and types `ano` over it, as a user does.
static void teclearAno(TkqCajaFecha *caja, const QString &ano)
{
    QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(8, caja->height() / 2));
    QTRY_VERIFY(caja->hasFocus());
    QTest::keyClick(caja, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(caja, Qt::Key_Backspace);
    QTest::keyClicks(caja, ano);
}

void TestFechas::cajaTomaLoEscrito_data()
{
    QTest::addColumn<bool>("soloFecha");   // TkqSoloFechaEdit, else TkqFechaEdit
    QTest::addColumn<QString>("ano");      // typed over the year of 14/01/2026
    QTest::addColumn<bool>("intro");       // Return, else the pointer on another editor
    QTest::addColumn<QDate>("fecha");      // held afterwards, and shown unless the text is kept
    QTest::addColumn<bool>("retenido");    // the typed text stays, marked, to be corrected
    for (const bool solo : {false, true}) {
        const char *clase = solo ? "solo fecha" : "fecha y hora";
        QTest::addRow("%s, 19, intro", clase) << solo << "19" << true << QDate(2019, 1, 14) << false;
        QTest::addRow("%s, 19, salir", clase) << solo << "19" << false << QDate(2019, 1, 14) << false;
        QTest::addRow("%s, 1, salir: queda lo escrito", clase) << solo << "1" << false << QDate(2026, 1, 14) << true;
    }
}

// The whole year is shown at once; the time of day the box held stays.
void TestFechas::cajaTomaLoEscrito()
{
    QFETCH(bool, soloFecha);
    QFETCH(QString, ano);
    QFETCH(bool, intro);
    QFETCH(QDate, fecha);

    QWidget ventana;
    auto *l = new QVBoxLayout(&ventana);
    TkqCajaFecha *caja = soloFecha ? static_cast<TkqCajaFecha *>(new TkqSoloFechaEdit(&ventana))
                                   : new TkqFechaEdit(&ventana);
    auto *otro = new QLineEdit(&ventana);
    l->addWidget(caja);
    l->addWidget(otro);
    const QTime hora = soloFecha ? QTime(0, 0) : QTime(10, 30);
    caja->setDateTime(QDateTime(QDate(2026, 1, 14), hora));
    QSignalSpy cambios(caja, &TkqCajaFecha::dateChanged);
    ventana.show();
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));

    teclearAno(caja, ano);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(caja->text(), QStringLiteral("14/01/") + ano);
    if (intro) {
        QTest::keyClick(caja, Qt::Key_Return);
    } else {
        QTest::mouseClick(otro, Qt::LeftButton);
        QTRY_VERIFY(otro->hasFocus());
    }

    QFETCH(bool, retenido);
    auto *pendiente = dynamic_cast<TEdicionPendiente *>(caja);
    QVERIFY(pendiente);
    QCOMPARE(pendiente->EdicionRetenida(), retenido);
    QCOMPARE(caja->text(), retenido ? QStringLiteral("14/01/") + ano : fecha.toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(caja->dateTime(), QDateTime(fecha, hora));
    // A change of date is told, so that the form marks it.
    QCOMPARE(cambios.isEmpty(), fecha == QDate(2026, 1, 14));
    if (!retenido)
        return;
    // A click into the box keeps the text, to be corrected; the mark goes
    // once it is a date.
    QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(8, caja->height() / 2));
    QTRY_VERIFY(caja->hasFocus());
    QCOMPARE(caja->text(), QStringLiteral("14/01/") + ano);
    QVERIFY(pendiente->EdicionRetenida());
    QVERIFY(caja->palette() != ventana.palette());
    QTest::keyClick(caja, Qt::Key_End);
    for (int i = 0; i < ano.size(); ++i)
        QTest::keyClick(caja, Qt::Key_Backspace);
    QTest::keyClicks(caja, QStringLiteral("19"));
    QCOMPARE(caja->palette(), ventana.palette());
    QTest::mouseClick(otro, Qt::LeftButton);
    QTRY_VERIFY(otro->hasFocus());
    QVERIFY(!pendiente->EdicionRetenida());
    QCOMPARE(caja->text(), QStringLiteral("14/01/2019"));
    QCOMPARE(caja->dateTime(), QDateTime(QDate(2019, 1, 14), hora));

    // Typed wrong again, then hidden and shown (another tab): the text is
    // still there, a save cannot take it, and a date set by the program ends it.
    teclearAno(caja, ano);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(otro, Qt::LeftButton);
    QTRY_VERIFY(otro->hasFocus());
    ventana.hide();
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(pendiente->EdicionRetenida());
    QCOMPARE(caja->text(), QStringLiteral("14/01/") + ano);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, pendiente->TomarEdicion());
    caja->setDateTime(QDateTime(QDate(2020, 2, 2), hora));
    QVERIFY(!pendiente->EdicionRetenida());
    QCOMPARE(caja->text(), QStringLiteral("02/02/2020"));
}

QTEST_MAIN(TestFechas)
#include "tst_fechas.moc"
