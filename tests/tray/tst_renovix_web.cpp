// Renovix reading the rate from pages as current web servers send them:
// the connection kept open after a reply framed by its length, and chunked
// replies whose framing splits the META. The client keeps its own reply
// deadline, so reading the rate at all shows the reply was taken at its
// end and not thrown away at the deadline.
#include <QAction>
#include <QApplication>
#include <QTest>

#include "foundation/servidorweb.h"
#include "frtry.h"
#include "testutil.h"
#include "treuribor.h"

using renovix::TfrConfig;
using testutil::ServidorWeb;

namespace {
const QByteArray kCabecera = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nConnection: keep-alive\r\n";
const QByteArray kPagina = "<html><head><title>Calculos</title><meta name=\"EURIBOR\" content=\"3.456\"></head>"
                           "<body>Euribor</body></html>\r\n";

QByteArray ConLongitud(const QByteArray &cuerpo)
{
    return kCabecera + "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\n\r\n" + cuerpo;
}

QByteArray Troceada(const QByteArray &cuerpo, int tamano)
{
    return kCabecera + "Transfer-Encoding: chunked\r\n\r\n" + testutil::EnTrozos(cuerpo, tamano);
}
} // namespace

class TstRenovixWeb : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> carpeta;

    QString euribor() const { return carpeta->get(QStringLiteral("Preferencias"), QStringLiteral("EURIBOR")); }

private Q_SLOTS:
    void init() { carpeta = std::make_unique<testutil::ProgramFolder>(false); }
    void cleanup() { carpeta.reset(); }

    void leerEuribor_data();
    void leerEuribor();
};

void TstRenovixWeb::leerEuribor_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<int>("envio");   // bytes per write, 0 for one write

    QByteArray sinCierre = kPagina;
    sinCierre.truncate(sinCierre.indexOf("</html>"));
    QTest::newRow("kept open, length, no </html>") << ConLongitud(sinCierre) << 0;
    QTest::newRow("kept open, length, sent in pieces") << ConLongitud(sinCierre) << 16;
    // Chunks of 9 bytes cut "EURIBOR", its content and "</html>".
    QTest::newRow("kept open, chunks split the META") << Troceada(kPagina, 9) << 0;
    QTest::newRow("kept open, chunks sent in pieces") << Troceada(kPagina, 32) << 5;
}

// "Actualiza ahora!!!" with the program's own client and deadline.
void TstRenovixWeb::leerEuribor()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(int, envio);
    ServidorWeb servidor(respuesta);
    servidor.modo = ServidorWeb::ResponderSinCerrar;
    servidor.envio = envio;
    carpeta->set(QStringLiteral("Web"), QStringLiteral("Portal"), servidor.host());
    carpeta->set(QStringLiteral("Preferencias"), QStringLiteral("EURIBOR"), QStringLiteral("3,1"));
    TfrConfig f;

    f.Actualizaahora1->trigger();

    QCOMPARE(servidor.peticiones.size(), 1);
    QCOMPARE(servidor.destino(0), QByteArray("/cgibin/tools/calx.php"));
    QCOMPARE(euribor(), QStringLiteral("3,456"));
    QVERIFY(!f.wwwEuribor->Ocupado());
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

QTEST_MAIN(TstRenovixWeb)
#include "tst_renovix_web.moc"
