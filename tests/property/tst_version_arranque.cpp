// The once-a-day version check of the start-up against a download page on
// 127.0.0.1: whatever the page does, vz reaches its main window, says
// nothing about the check and records the day.
#include <QDate>
#include <QElapsedTimer>
#include <QTest>

#include "navegador.h"
#include "foundation/servidorweb.h"
#include "testutil.h"
#include "uvernet.h"
#include "vz.h"

using testutil::ServidorWeb;

// Catches what the start-up would hand to a browser: nothing is expected.
using testutil::Navegador;

class TstVersionArranque : public QObject {
    Q_OBJECT
    Navegador navegador;

private Q_SLOTS:
    void comprobacionDiaria_data();
    void comprobacionDiaria();
};

void TstVersionArranque::comprobacionDiaria_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<QByteArray>("pagina");
    const QByteArray nueva = "HTTP/1.1 200 OK\r\n\r\n<html><meta name=\"VERSION\" content=\"3.6.710.1\"></html>";
    QTest::newRow("newer version at once") << int(ServidorWeb::Responder) << nueva;
    QTest::newRow("page too large a number") << int(ServidorWeb::Responder)
                                             << QByteArray("HTTP/1.1 200 OK\r\n\r\n<html><meta name=\"VERSION\" "
                                                           "content=\"99999999999.1\"></html>");
    // Connected, and then not a byte: only the check's own deadline ends it.
    QTest::newRow("silent server") << int(ServidorWeb::Callar) << nueva;
}

void TstVersionArranque::comprobacionDiaria()
{
    QFETCH(int, modo);
    QFETCH(QByteArray, pagina);
    testutil::ProgramFolder pf;
    QVERIFY(pf.ok);
    for (const char *clave : {"AutoBackup", "PantallaInicial", "InicioTips"})
        pf.set("Preferencias", clave, "N");
    pf.set("Preferencias", "AutoCheckWeb", "S");
    pf.set("Preferencias", "LastCheckWeb", FechaCorta(QDate::currentDate().addDays(-1)));
    ServidorWeb web(pagina);
    web.modo = ServidorWeb::Modo(modo);
    pf.set("Web", "Sitio", web.host());
    navegador.limpiar();

    QElapsedTimer reloj;
    reloj.start();
    {
        SesionVz s;
        QCOMPARE(ArrancarVz(s), ResultadoArranque::Principal);
    }
    // A bound on the wait, not a speed figure: without it a silent page
    // holds the start-up for the client's 45 s.
    QVERIFY2(reloj.elapsed() < PlazoVersionSilenciosa + 3000, qPrintable(QString::number(reloj.elapsed())));

    QCOMPARE(web.peticiones.size(), 1);
    QCOMPARE(web.destino(0), QByteArray("/download/"));
    QCOMPARE(pf.get("Preferencias", "LastCheckWeb"), FechaCorta(QDate::currentDate()));
    QVERIFY(pf.dialogs->shown.isEmpty());
    QVERIFY(navegador.abiertas().isEmpty());
}

QTEST_MAIN(TstVersionArranque)
#include "tst_version_arranque.moc"
