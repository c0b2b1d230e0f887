// "Comprobar nueva versión" of the main window's help menu, clicked with
// the mouse, against a download page served on 127.0.0.1: a page the web
// client cannot read whole and successfully offers no version, whatever
// its META says; the box says why.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "dmgen.h"
#include "dmprv.h"
#include "foundation/servidorweb.h"
#include "main.h"
#include "navegador.h"
#include "testutil.h"

using testutil::ServidorWeb;

namespace {

const QByteArray kMeta = "<html><head><meta name=\"VERSION\" content=\"9.9.9.9\"></head><body>";

// The page's first `n` bytes, padded with the body's text.
QByteArray Cuerpo(int n)
{
    QByteArray cuerpo = kMeta;
    while (cuerpo.size() < n)
        cuerpo += "Casmira ";
    return cuerpo.left(n);
}

} // namespace

class TstComprobarVersion : public QObject {
    Q_OBJECT
    // Whatever goes wrong, no real browser opens.
    testutil::Navegador navegador;

private Q_SLOTS:
    void paginaLeida_data();
    void paginaLeida();
};

void TstComprobarVersion::paginaLeida_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("texto");   // the one box; "%1" is the site

    const QString pregunta = QString::fromUtf8("Comprobando si la nueva versión esta disponible: \r\rTu versión es: "
                                               "3.6.706.1523 \rLa nueva version es: 9.9.9.9. \r\r¿Quiere ir a "
                                               "%1/download y descargar la nueva versión?");
    const QString sinAcceso = QString::fromUtf8("No se ha podido acceder a %1 para comprobar la versión: ");
    QTest::newRow("whole page") << "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + kMeta + "</body></html>"
                                << pregunta;
    QTest::newRow("status line -10") << "HTTP/1.1 -10 OK\r\nContent-Type: text/html\r\n\r\n" + kMeta + "</body></html>"
                                     << sinAcceso + QString::fromUtf8("la respuesta del servidor no es una página web");
    QTest::newRow("5000 bytes promised, 85 sent")
        << "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n" + Cuerpo(85)
        << sinAcceso + QString::fromUtf8("el servidor ha cerrado la conexión con la descarga a medias (85 de 5000 bytes)");
}

void TstComprobarVersion::paginaLeida()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, texto);
    testutil::ProgramFolder pf;
    QVERIFY(pf.ok);
    QVERIFY(QDir().mkpath(pf.databases() + "/images"));
    Tdmgeneral dm;
    Tdmprovincias prv;
    ServidorWeb web(respuesta);
    pf.set("Web", "Sitio", web.host());
    pf.dialogs->answers = {mbNo};

    Tfrmain w;
    w.AbridorInmueble = [](int) {};
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *ayuda = w.findChild<QMenu *>(QStringLiteral("mAyuda"));
    auto *entrada = w.findChild<QAction *>(QStringLiteral("Actualizaraplicacion1"));
    QVERIFY(ayuda && entrada);
    QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(ayuda->menuAction()).center());
    QTRY_VERIFY(ayuda->isVisible());
    QCOMPARE(entrada->text(), QString::fromUtf8("Comprobar nueva versión"));
    QTest::mouseClick(ayuda, Qt::LeftButton, {}, ayuda->actionGeometry(entrada).center());

    QCOMPARE(web.peticiones.size(), 1);
    QCOMPARE(web.destino(0), QByteArray("/download/"));
    QCOMPARE(pf.dialogs->texts(), QStringList{texto.arg(web.host())});
    QVERIFY(entrada->isEnabled());
}

QTEST_MAIN(TstComprobarVersion)
#include "tst_comprobar_version.moc"
