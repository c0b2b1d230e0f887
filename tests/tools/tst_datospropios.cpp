// The agency's own data form and the portal import wizard, driven as a
// user would, against real HTTP on 127.0.0.1 and main.ini read back.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "navegador.h"
#include "RxKqLookupEdit.h"
#include "cajasreales.h"
#include "cnet.h"
#include "dmgen.h"
#include "foundation/servidorweb.h"
#include "frvz.h"
#include "kqCtrlTb.h"
#include "kqfecha.h"
#include "kqfichero.h"
#include "kqlb.h"
#include "kqpi.h"
#include "testutil.h"
#include "upendientes.h"
#include "wzreg.h"

using testutil::ServidorWeb;
using Metas = QList<QPair<QByteArray, QByteArray>>;
using Parametros = QList<QPair<QString, QString>>;

namespace {

// A login page with these META tags. They stand deep in the page and carry
// a long attribute before their content, as the portal's do: the client's
// extraction window then reaches values longer than 255 characters.
QByteArray Pagina(const Metas &metas)
{
    // The reply is a bare HTTP 200 with no Content-Length, followed by 600 blanks. Each meta
    // carries a 300-character scheme attribute before its content, so its value begins more than
    // 300 characters after the tag opens. For example, a 255-character NOMBRE ends well past
    // character 555 of its tag. The client must read that far to get the value.
    QByteArray b = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<html><head><title>Login</title>"
                   + QByteArray(600, ' ');
    // Metas are written in the order given, one per line. A meta with an empty value still
    // appears, with content="", which is how "COD vacio" differs from a page with no COD at all.
    for (const auto &[nombre, valor] : metas)
        b += "<meta name=\"" + nombre + "\" scheme=\"" + QByteArray(300, 'x') + "\" content=\"" + valor + "\">\n";
    return b + "</head><body></body></html>";
}

// The standard portal record: four values and no DIR, WWW, TFNO, EMAIL or APELLIDOS, so importing
// it must leave those five keys empty.
const Metas kInmoSol = {{"COD", "x1"}, {"NOMBRE", "Inmo Sol"}, {"COD_PROV", "39"}, {"COD_POB", "75"}};

// A solid 40×30 picture in one colour. JPEG is lossy, so later screen checks compare colours with
// a tolerance instead of exact values; file checks compare the encoded bytes, which both sides
// read from the same file.
QByteArray Jpeg(QColor color)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(color);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 90);
    return b;
}

// Creates the parent folders first, so a path such as otro/nuevo.jpg, or a file inside a folder
// named like the logo, can be written in one call.
void Escribir(const QString &fichero, const QByteArray &datos)
{
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(datos), datos.size());
}

// The click gives the widget focus as a user would. QTRY_VERIFY waits until it really has focus,
// because focus changes pass through the event loop. Only then do the keystrokes go in, so the
// focus-in and focus-out handling of each edit runs between fields.
void Escribir(QWidget *w, const QString &texto)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QTRY_VERIFY(w->hasFocus());
    QTest::keyClicks(w, texto);
}

// Catches what is handed to the desktop instead of a browser.
using testutil::Navegador;

} // namespace

// Each test starts from a fresh program folder and a fresh Tdmgeneral built in init. The tests
// drive the agency form (TfrDatosPropios) and the import wizard (TfrAsis_configuracion) through
// clicks, keys and actions. Results are checked by reading main.ini back through carpeta, the
// boxes recorded in carpeta->dialogs, and the URLs caught by navegador. The local ServidorWeb
// instances play the portal.
class TstDatosPropios : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once, init before each test function and each data row, cleanup
    // after each one, and cleanupTestCase at the end.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void importarUnaPeticion();
    void peticionCodificada_data();
    void peticionCodificada();
    void noRegistrado_data();
    void noRegistrado();
    void portalSinAcceso_data();
    void portalSinAcceso();
    void valoresDelPortal_data();
    void valoresDelPortal();
    void camposObligatorios_data();
    void camposObligatorios();
    void importarDesdeElFormulario();
    void grabarEscribeCadaClave();
    void codigoVacio();
    void formaPago_data();
    void formaPago();
    void cuentaSoloCifras();
    void tamanoFijo();
    void clavesFueraDelHistorial();
    void enlacePanel_data();
    void enlacePanel();
    void logo_data();
    void logo();
    void logoSeVeAlCargarlo();
    void logoFallido_data();
    void logoFallido();
    void lugarEscrito_data();
    void lugarEscrito();
    void lugarDeFacturacion_data();
    void lugarDeFacturacion();
    void logoMientrasOtroArranca();

private:
    std::unique_ptr<TfrDatosPropios> abrir();
    std::unique_ptr<TfrAsis_configuracion> asistente(ServidorWeb &servidor);
    // The folder where the logo lives, under the folder returned by carpeta->databases();
    // FicheroLogo is checked to be logo.jpg in it.
    QString imagenes() const { return QDir(carpeta->databases()).filePath(QStringLiteral("images")); }
    // Copies that a save puts beside the logo are hidden files.
    QStringList temporales() const { return QDir(imagenes()).entryList({".*"}, QDir::Files | QDir::Hidden); }

    // Collects the URLs the program asks the desktop to open. SetSalida sets the exit code the
    // fake opener reports, and init clears the list before every test.
    Navegador navegador;
    // Recreated by init for every test and released last in cleanup, after the Tdmgeneral that was
    // built over it.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    // Holds the real logo chooser. Several tests replace the static hook with lambdas that capture
    // their own locals by reference, so cleanup puts this value back before those locals go away.
    decltype(TfrDatosPropios::DialogoLogo) dialogoOriginal;
};

void TstDatosPropios::initTestCase()
{
    // Taken once, before any test has replaced the hook.
    dialogoOriginal = TfrDatosPropios::DialogoLogo;
}

void TstDatosPropios::cleanupTestCase() {}

// Order matters: the program folder must exist before Tdmgeneral is built, and the test stops at
// once if its connection check reports a failure.
void TstDatosPropios::init()
{
    navegador.limpiar();
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
}

void TstDatosPropios::cleanup()
{
    // Undoes any simulated disk limit and the logo chooser, even when a test failed before doing
    // so itself. It then releases the Tdmgeneral before the folder it was built in.
    SimularDiscoLleno(-1);
    TfrDatosPropios::DialogoLogo = dialogoOriginal;
    dm.reset();
    carpeta.reset();
}

std::unique_ptr<TfrDatosPropios> TstDatosPropios::abrir()
{
    // The form comes back shown, since the tests click, type and grab pixels from it.
    auto f = std::make_unique<TfrDatosPropios>();
    PrepararRegistro(*f, false);
    testutil::mostrarActiva(f.get());
    return f;
}

std::unique_ptr<TfrAsis_configuracion> TstDatosPropios::asistente(ServidorWeb &servidor)
{
    // The portal address must be in main.ini before the wizard is built. The "cerrado" row of
    // portalSinAcceso later overwrites it to show that the address is read again when OK is
    // clicked.
    carpeta->set("Web", "Portal", servidor.host());
    auto w = std::make_unique<TfrAsis_configuracion>();
    // Both limits are set to 2000 here; tests that must wait out a server that never answers lower
    // them to 500.
    w->meta->PlazoConexion = 2000;
    w->meta->PlazoRespuesta = 2000;
    w->show();
    return w;
}

// Nine values from one page, each written as it came (upper-cased by the
// client), the missing ones empty: an old value never survives beside the new.
void TstDatosPropios::importarUnaPeticion()
{
    // Two old values: APELLIDOS is among the keys the page leaves out and must be emptied, while
    // DNI_CIF is not one of the nine imported keys and must survive.
    carpeta->set("Agencia", "APELLIDOS", "Viejo Responsable");
    carpeta->set("Agencia", "DNI_CIF", "B39000000");
    ServidorWeb servidor(Pagina(kInmoSol));
    auto w = asistente(servidor);
    w->ID->setText("agencia@sol.es");
    w->PASSWD->setText("clave");
    // The click runs the whole request and the closing box before it returns; the box is answered
    // by carpeta->dialogs, so the checks can follow at once.
    QTest::mouseClick(w->btok, Qt::LeftButton);

    // Exactly one request, which shows the wizard does not retry or fetch a second page.
    QCOMPARE(servidor.peticiones.size(), 1);
    // Values are stored upper-cased: "x1" becomes "X1" and "Inmo Sol" becomes "INMO SOL". The
    // form, by contrast, keeps COD in lower case.
    QCOMPARE(carpeta->get("Agencia", "COD"), QStringLiteral("X1"));
    QCOMPARE(carpeta->get("Agencia", "NOMBRE"), QStringLiteral("INMO SOL"));
    QCOMPARE(carpeta->get("Agencia", "COD_PROV"), QStringLiteral("39"));
    QCOMPARE(carpeta->get("Agencia", "COD_POB"), QStringLiteral("75"));
    // Each key must exist with an empty value, not merely be absent, so that no earlier value can
    // be read in its place.
    for (const char *vacia : {"APELLIDOS", "DIR", "WWW", "TFNO", "EMAIL"}) {
        QVERIFY2(KqIniFile(carpeta->ini()).valueExists("Agencia", vacia), vacia);
        QCOMPARE(carpeta->get("Agencia", vacia), QString());
    }
    // DNI_CIF is outside the imported set, so the import leaves it as it was.
    QCOMPARE(carpeta->get("Agencia", "DNI_CIF"), QStringLiteral("B39000000"));
    QCOMPARE(carpeta->dialogs->texts(), QStringList{"Los datos fueron importados correctamente. :)"});
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->isVisible());
}

void TstDatosPropios::peticionCodificada_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("clave");
    QTest::newRow("plain") << "inmosol" << "Clave1";
    // If these were sent raw, the blank and the "&COD=y" would break the query into extra
    // parameters; the check below demands exactly two.
    QTest::newRow("ampersand and blank") << "inmosol" << "a b&COD=y";
    // '+' would read back as a blank, '#' would cut the query as a fragment, and '%' would start
    // an escape, unless each is encoded.
    QTest::newRow("hash, plus and percent") << "yo+tu@sol.es" << "#1%2?=";
    QTest::newRow("accents") << QString::fromUtf8("Íñigo") << QString::fromUtf8("contraseña€");
}

// Whatever the texts hold, the page gets exactly ID and PASSWD, as typed.
void TstDatosPropios::peticionCodificada()
{
    QFETCH(QString, id);
    QFETCH(QString, clave);
    ServidorWeb servidor(Pagina(kInmoSol));
    auto w = asistente(servidor);
    w->ID->setText(id);
    w->PASSWD->setText(clave);
    QTest::mouseClick(w->btok, Qt::LeftButton);

    QCOMPARE(servidor.peticiones.size(), 1);
    QVERIFY(servidor.destino(0).startsWith("/cgibin/login/getlogin.php?ID="));
    // parametros decodes the query of the first request. The list must be exactly ID then PASSWD,
    // equal to the typed texts, with no extra or split parameters.
    QCOMPARE(servidor.parametros(0), (Parametros{{"ID", id}, {"PASSWD", clave}}));
    // The Host header must name the portal as written in main.ini, including its port.
    QVERIFY(servidor.peticiones.at(0).contains("\r\nHost: " + servidor.host().toLatin1() + "\r\n"));
}

void TstDatosPropios::noRegistrado_data()
{
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<int>("respuesta");
    // The exit code the fake browser opener reports; 0 means the page opened.
    QTest::addColumn<int>("salida");    // of xdg-open; 3: no browser configured
    QTest::newRow("page without COD, no") << "sin COD" << int(mbNo) << 0;
    QTest::newRow("page without COD, sign up") << "sin COD" << int(mbYes) << 0;
    QTest::newRow("empty COD") << "COD vacio" << int(mbNo) << 0;
    // Sign-up is chosen, but the opener fails with 3, so a second box must follow the question.
    QTest::newRow("sign up, no browser") << "sin COD" << int(mbYes) << 3;
}

// Writes nothing, asks whether to sign up, and opens the sign-up page only
// on Yes; a browser that cannot show it is reported.
void TstDatosPropios::noRegistrado()
{
    QFETCH(QString, servidor);
    QFETCH(int, respuesta);
    QFETCH(int, salida);
    navegador.SetSalida(salida);
    // Resets the opener's exit code however the test ends, so later tests see pages open normally.
    const auto volver = qScopeGuard([this] { navegador.SetSalida(0); });

    // Two ways of not being registered: no COD meta at all, or a COD meta with an empty value.
    // Both must lead to the same question.
    ServidorWeb web(Pagina(servidor == "COD vacio" ? Metas{{"COD", ""}, {"NOMBRE", "Inmo Sol"}}
                                                    : Metas{{"NOMBRE", "Inmo Sol"}, {"COD_PROV", "39"}}));
    const QString host = web.host();
    carpeta->set("Agencia", "NOMBRE", "Mi Agencia");
    carpeta->set("Web", "Portal", host);
    // A byte copy of main.ini taken before the click; the page's other values (NOMBRE, COD_PROV)
    // must not reach it.
    const QByteArray antes = testutil::leer(carpeta->ini());
    carpeta->dialogs->answers = {respuesta};

    TfrAsis_configuracion w;
    w.meta->PlazoConexion = 500;
    w.meta->PlazoRespuesta = 500;
    w.show();
    w.ID->setText("nadie");
    w.PASSWD->setText("x");
    QTest::mouseClick(w.btok, Qt::LeftButton);

    // Byte-for-byte equal: not even the NOMBRE the page offered is written.
    QCOMPARE(testutil::leer(carpeta->ini()), antes);
    QTRY_COMPARE(navegador.abiertas(),
                 respuesta == mbYes ? QList<QUrl>{QUrl("http://" + host + "/cgibin/login")} : QList<QUrl>{});
    // The failure box can come after the click has returned, so the test waits for it before
    // checking the exact count.
    if (salida != 0)
        QTRY_COMPARE(carpeta->dialogs->shown.size(), 2);
    // One box (the question) when the opener succeeds or was never used, two when it reports a
    // failure.
    QCOMPARE(carpeta->dialogs->shown.size(), salida == 0 ? 1 : 2);
    const auto &dlg = carpeta->dialogs->shown.first();
    QCOMPARE(dlg.kind, QStringLiteral("mensajeDlg"));
    QCOMPARE(dlg.text, "No está registrado como usuario dentro de " + host + ". ¿Desea darse de alta ahora?");
    QCOMPARE(dlg.type, 2);
    QCOMPARE(dlg.buttons, (QList<int>{mbYes, mbNo}));
    QCOMPARE(dlg.number, 10);
    if (salida != 0)
        QCOMPARE(carpeta->dialogs->shown.at(1).text, "No se ha podido abrir el navegador en " + host
                                                         + "/cgibin/login (no hay ningún programa configurado para abrirla)");
    // Whatever the answer, the wizard closes without accepting.
    QVERIFY(w.result() != QDialog::Accepted);
    QVERIFY(!w.isVisible());
}

void TstDatosPropios::portalSinAcceso_data()
{
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("causa");
    QTest::newRow("silent server") << "callado" << "el servidor no ha respondido a tiempo";
    QTest::newRow("nobody listening") << "cerrado" << "el servidor ha rechazado la conexión";
    QTest::newRow("garbage") << "basura" << "la respuesta del servidor no es una página web";
    QTest::newRow("status line -10, whole record") << "menos10" << "la respuesta del servidor no es una página web";
    QTest::newRow("server error") << "error" << "el servidor ha respondido \"503 Service Unavailable\"";
    // The user's code came, the rest of the record did not: nothing of it is stored.
    QTest::newRow("page cut short after COD") << "cortada"
        << QString::fromUtf8("el servidor ha cerrado la conexión con la descarga a medias (%1 de 20000 bytes)");
}

// A portal that cannot be reached says nothing about the user: the wizard
// tells why and writes nothing, and asks nothing about signing up.
void TstDatosPropios::portalSinAcceso()
{
    QFETCH(QString, servidor);
    QFETCH(QString, causa);
    // Cut after COD: its length promises the rest of the record.
    QByteArray cortada = Pagina(kInmoSol);
    // The page is cut at the first "NOMBRE", inside the second meta tag. The COD meta arrives
    // whole, but the record does not.
    cortada = cortada.left(cortada.indexOf("NOMBRE"));
    // The body length is measured before the header is changed, from the bytes after the blank
    // line that ends the headers. This is the count the message must report as received.
    const qsizetype cuerpo = cortada.size() - (cortada.indexOf("\r\n\r\n") + 4);
    // Only the header grows, so the body measured above stays the same. The 20000 promised bytes
    // never come, and the client sees the connection close early.
    cortada.replace("\r\n\r\n", "\r\nContent-Length: 20000\r\n\r\n");
    if (servidor == "cortada")
        causa = causa.arg(cuerpo);
    QByteArray menos10 = Pagina(kInmoSol);
    menos10.replace("HTTP/1.1 200 OK", "HTTP/1.1 -10 OK");
    // Picks the server's canned reply for the row. "basura" does not begin with an HTTP status
    // line. "error" is a complete 503 page whose 25-byte body matches its Content-Length. The
    // silent and closed rows serve a page with a COD, so only the failure can explain the outcome.
    ServidorWeb web(servidor == "basura"    ? QByteArray("\x16\x03\x01 basura\r\n\r\n")
                    : servidor == "menos10" ? menos10
                    : servidor == "error"   ? QByteArray("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 25\r\n\r\n"
                                                         "<html>Vuelva luego</html>")
                    : servidor == "cortada" ? cortada
                                            : Pagina(Metas{{"COD", "x1"}}));
    // The server accepts the connection but never answers, so the response limit of 500 set just
    // below must run out.
    if (servidor == "callado")
        web.modo = ServidorWeb::Callar;
    auto w = asistente(web);
    w->meta->PlazoRespuesta = 500;
    QString host = web.host();
    if (servidor == "cerrado") {
        // Listening on port 0 takes a free port. The server is destroyed at the closing brace,
        // which leaves a port where nobody listens, so the connection is refused.
        QTcpServer libre;
        QVERIFY(libre.listen(QHostAddress::LocalHost, 0));
        // The message must name this address, which proves the wizard read the portal from
        // main.ini on the click and not when it was built.
        host = QStringLiteral("127.0.0.1:%1").arg(libre.serverPort());
        carpeta->set("Web", "Portal", host);
    }
    const QByteArray antes = testutil::leer(carpeta->ini());
    w->ID->setText("ana");
    w->PASSWD->setText("x");
    QTest::mouseClick(w->btok, Qt::LeftButton);

    // Even the COD that arrived whole in the "cortada" row is not stored.
    QCOMPARE(testutil::leer(carpeta->ini()), antes);
    QCOMPARE(carpeta->dialogs->texts(),
             QStringList{"No se ha podido acceder a " + host + " para traer los datos: " + causa});
    QVERIFY(w->result() != QDialog::Accepted);
    QVERIFY(!w->isVisible());
    QVERIFY(navegador.abiertas().isEmpty());
}

void TstDatosPropios::valoresDelPortal_data()
{
    QTest::addColumn<Metas>("metas");
    QTest::addColumn<QString>("rechazada");   // "" when the page is taken
    const Metas base = kInmoSol;
    // Returns the standard record with one key's value replaced, or with the key appended when the
    // record lacks it (DIR, for instance), so each row differs in exactly one value.
    auto con = [&](const QByteArray &clave, const QByteArray &valor) {
        Metas m = base;
        for (auto &par : m)
            if (par.first == clave)
                par.second = valor;
        // Appending only when no entry matched keeps each key once in the page.
        if (std::none_of(m.cbegin(), m.cend(), [&](const auto &p) { return p.first == clave; }))
            m.append({clave, valor});
        return m;
    };
    QTest::newRow("province with a letter") << con("COD_PROV", "3a") << "COD_PROV";
    QTest::newRow("town with a blank") << con("COD_POB", "75 ") << "COD_POB";
    QTest::newRow("negative town") << con("COD_POB", "-75") << "COD_POB";
    // Lengths on both sides of the limit: 256 characters is refused, while 255 in the next rows is
    // taken.
    QTest::newRow("name of 256") << con("NOMBRE", QByteArray(256, 'n')) << "NOMBRE";
    QTest::newRow("address of 256") << con("DIR", QByteArray(256, 'd')) << "DIR";
    QTest::newRow("name of 255") << con("NOMBRE", QByteArray(255, 'n')) << "";
    // Neither province nor town: the page is still taken, and only the two given keys are checked.
    QTest::newRow("no place at all") << Metas{{"COD", "x1"}, {"NOMBRE", "Inmo Sol"}} << "";
}

// A value main.ini must not take refuses the whole page.
void TstDatosPropios::valoresDelPortal()
{
    QFETCH(Metas, metas);
    QFETCH(QString, rechazada);
    ServidorWeb servidor(Pagina(metas));
    auto w = asistente(servidor);
    const QByteArray antes = testutil::leer(carpeta->ini());
    w->ID->setText("inmosol");
    w->PASSWD->setText("clave");
    QTest::mouseClick(w->btok, Qt::LeftButton);

    QCOMPARE(servidor.peticiones.size(), 1);
    QVERIFY(!w->isVisible());
    // An empty "rechazada" means the page must be accepted and every value stored, upper-cased.
    if (rechazada.isEmpty()) {
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // COD and all values are compared upper-cased, the same rule as in importarUnaPeticion.
        for (const auto &[clave, valor] : metas)
            QCOMPARE(carpeta->get("Agencia", QString::fromLatin1(clave)), QString::fromLatin1(valor).toUpper());
        return;
    }
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QCOMPARE(testutil::leer(carpeta->ini()), antes);
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    // The refusal must name the offending key in double quotes, so the user knows which value was
    // wrong.
    QVERIFY2(carpeta->dialogs->shown.first().text.contains("\"" + rechazada + "\""),
             qPrintable(carpeta->dialogs->shown.first().text));
}

void TstDatosPropios::camposObligatorios_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    QTest::newRow("no user") << "" << "clave"
                             << "El campo \"Codigo de Usuario ó correo electrónico\" debe rellenarse" << "ID";
    QTest::newRow("no password") << "yo" << "" << "El campo \"Clave\" debe rellenarse" << "PASSWD";
    // A line break in either value is refused before any connection is made.
    QTest::newRow("user with LF") << "yo\nHost: otro" << "clave"
                                  << "El campo \"Codigo de Usuario ó correo electrónico\" no puede contener saltos de línea"
                                  << "ID";
    QTest::newRow("password with CR") << "yo" << "cla\rve" << "El campo \"Clave\" no puede contener saltos de línea"
                                      << "PASSWD";
    // 120 letters plus 100 ampersands, which percent-encoding turns into three characters each,
    // make at least 420 encoded characters for the two values alone.
    QTest::newRow("too long to send") << QString(120, u'a') << QString(100, u'&')
                                      << "El código de usuario y la clave son demasiado largos para enviarlos al portal"
                                      << "ID";
}

// Nothing is sent and the wizard stays open for a correction.
void TstDatosPropios::camposObligatorios()
{
    QFETCH(QString, id);
    QFETCH(QString, clave);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    ServidorWeb servidor(Pagina(kInmoSol));
    auto w = asistente(servidor);
    w->activateWindow();
    // The wizard must be the active window before the click, so the focus check at the end
    // reflects where the wizard put it.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->ID->setText(id);
    w->PASSWD->setText(clave);
    QTest::mouseClick(w->btok, Qt::LeftButton);

    QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
    // No connection at all reached the server, not merely no complete request.
    QCOMPARE(servidor.conexiones, 0);
    QVERIFY(w->isVisible());
    QVERIFY(w->btok->isEnabled());
    // Focus goes to the field the message is about, ready for the correction.
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
}

// After an import the form shows what was imported and keeps the user's
// other edits; the box that says so opens over the wizard; the form's save
// then writes the imported values, not the old ones.
void TstDatosPropios::importarDesdeElFormulario()
{
    carpeta->set("Agencia", "COD", "viejo");
    carpeta->set("Agencia", "NOMBRE", "Agencia Vieja");
    carpeta->set("Agencia", "COD_PROV", "39");
    carpeta->set("Agencia", "COD_POB", "54611");
    // The town the portal gives, so the box can show it.
    QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("beta")))
                .exec(QStringLiteral("insert into pueblos values ('ES',39,75,'Laredo')")));
    // The form reads the portal address from main.ini, so it is set to this server before the form
    // opens.
    ServidorWeb servidor(Pagina(kInmoSol));
    carpeta->set("Web", "Portal", servidor.host());
    auto f = abrir();
    auto *dni = testutil::editor<QLineEdit>(f.get(), "DNI_CIF");
    // DNI_CIF is typed on the third tab. It is the user's own edit, which the import must not
    // overwrite.
    f->TabControl->setCurrentIndex(2);
    Escribir(dni, "B39111111");
    f->TabControl->setCurrentIndex(0);

    // The real boxes: the one that says so opens over the wizard, also when
    // the user went to another program's window while the page was awaited.
    testutil::CajasReales cajas(carpeta->dialogs);
    // When the request arrives, no window is active, as if the user had switched to another
    // program while waiting for the page.
    servidor.alRecibir = [] { QApplication::setActiveWindow(nullptr); };
    bool visto = false;
    // The button opens the wizard modally and its click does not return until the wizard closes.
    // These steps therefore run from a zero timer inside the wizard's own event loop.
    QTimer::singleShot(0, this, [&] {
        // A null cast here means the button did not open the wizard as the modal window.
        auto *w = qobject_cast<TfrAsis_configuracion *>(QApplication::activeModalWidget());
        QVERIFY(w);
        visto = true;
        w->ID->setText("inmosol");
        w->PASSWD->setText("clave");
        QTest::mouseClick(w->btok, Qt::LeftButton);
        QCOMPARE(cajas.cajas.size(), 1);
        QCOMPARE(cajas.cajas.first().texto, QStringLiteral("Los datos fueron importados correctamente. :)"));
        QVERIFY(testutil::sobre(cajas.cajas.first(), w));
    });
    // Everything inside the timer must have run by the time this returns; "visto" proves that it
    // did.
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    QVERIFY(visto);
    QCOMPARE(cajas.cajas.size(), 1);
    QCOMPARE(servidor.peticiones.size(), 1);

    // The form shows COD as "x1", while the wizard on its own stores "X1". This matches the form
    // keeping COD in lower case.
    QCOMPARE(testutil::editor<QLineEdit>(f.get(), "COD")->text(), QStringLiteral("x1"));
    QCOMPARE(testutil::editor<QLineEdit>(f.get(), "NOMBRE")->text(), QStringLiteral("INMO SOL"));
    QCOMPARE(testutil::editor<TRxKqLookupEdit>(f.get(), "COD_POB")->GetValor(), QStringLiteral("75"));
    // The user's own typing survives the import.
    QCOMPARE(dni->text(), QStringLiteral("B39111111"));
    // The import counts as an edit, so the form can still save it.
    QVERIFY(f->ControlDatos->Modificado());
    QVERIFY(f->btGrabar->isEnabled());

    // The save must write the imported values from the editors. The old main.ini values ("viejo",
    // "Agencia Vieja", town 54611) must not come back.
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(carpeta->get("Agencia", "COD"), QStringLiteral("x1"));
    QCOMPARE(carpeta->get("Agencia", "NOMBRE"), QStringLiteral("INMO SOL"));
    QCOMPARE(carpeta->get("Agencia", "COD_PROV"), QStringLiteral("39"));
    QCOMPARE(carpeta->get("Agencia", "COD_POB"), QStringLiteral("75"));
    QCOMPARE(carpeta->get("Agencia", "DNI_CIF"), QStringLiteral("B39111111"));
}

// Every key of the form is written from its editor, and read back the same.
void TstDatosPropios::grabarEscribeCadaClave()
{
    // Twenty-three keys. After the save, these must be exactly the keys of the Agencia section, so
    // any key written twice or left out fails the check.
    const QList<std::pair<const char *, QString>> esperado = {
        {"COD", "abc"},
        {"NOMBRE", "Inmo Sol"},
        {"APELLIDOS", "Ana Ruiz"},
        {"DIR", "Calle Mayor 1"},
        {"WWW", "www.inmosol.es"},
        {"EMAIL", "info@inmosol.es"},
        {"TFNO", "942000000"},
        {"COD_PROV", "39"},
        {"COD_POB", "54611"},
        {"FECHA", "03/02/2024"},
        {"ER_SOCIAL", "Inmo Sol SL"},
        {"EDIR", "Calle Menor 2"},
        {"EC_POSTAL", "39001"},
        {"DNI_CIF", "B39000000"},
        {"EPROV", "1"},
        {"EPOB", "1"},
        {"F_PAGO", "4"},
        {"F_PAGO_ENTIDAD", "2100"},
        {"F_PAGO_OFICINA", "0001"},
        {"F_PAGO_DC", "12"},
        {"F_PAGO_CC", "1234567890"},
        {"LOGIN", "ana"},
        {"PWD", "s3cr&to"},
    };
    {
        // The form lives in its own block, so it is destroyed before main.ini is read back.
        auto f = abrir();
        // A fresh form with nothing edited has the save button disabled.
        QVERIFY(!f->btGrabar->isEnabled());
        for (const auto &[clave, valor] : esperado) {
            // COD is skipped here because it is typed key by key below, to check how typed
            // capitals are handled.
            if (auto *e = f->findChild<QLineEdit *>(QString::fromLatin1(clave)); e && QByteArray(clave) != "COD")
                e->setText(valor);
        }
        testutil::editor<TRxKqLookupEdit>(f.get(), "COD_PROV")->SetValor("39");
        testutil::editor<TRxKqLookupEdit>(f.get(), "COD_POB")->SetValor("54611");
        testutil::editor<TRxKqLookupEdit>(f.get(), "EPROV")->SetValor("1");
        testutil::editor<TRxKqLookupEdit>(f.get(), "EPOB")->SetValor("1");
        // The date is saved day first, as the expected FECHA value shows.
        testutil::editor<TkqSoloFechaEdit>(f.get(), "FECHA")->setDate(QDate(2024, 2, 3));
        f->TabControl->setCurrentIndex(2);
        // The direct-debit button is on the third tab, which must be current for the click to
        // reach it. Its choice is saved as F_PAGO "4".
        QTest::mouseClick(testutil::editor<QRadioButton>(f.get(), "FAC_DOM"), Qt::LeftButton);
        f->TabControl->setCurrentIndex(0);
        // Typed in capitals, kept in lower case.
        Escribir(testutil::editor<QLineEdit>(f.get(), "COD"), "ABC");
        // Capitals typed into COD read back in lower case.
        QCOMPARE(testutil::editor<QLineEdit>(f.get(), "COD")->text(), QStringLiteral("abc"));
        QVERIFY(f->btGrabar->isEnabled());
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
        QCOMPARE(f->result(), int(QDialog::Accepted));
    }
    // A complete save raises no box at all.
    QVERIFY(carpeta->dialogs->shown.isEmpty());
    QStringList claves;
    for (const auto &[clave, valor] : esperado) {
        QCOMPARE(carpeta->get("Agencia", clave), valor);
        claves << QString::fromLatin1(clave);
    }
    // Sorting both lists makes the check independent of the order in which the keys are written.
    QStringList escritas = KqIniFile(carpeta->ini()).sectionKeys("Agencia");
    escritas.sort();
    claves.sort();
    QCOMPARE(escritas, claves);

    // Reopening from the saved file proves each key is read back into the same editor.
    auto g = abrir();
    // Loading does not mark the record modified.
    QVERIFY(!g->ControlDatos->Modificado());
    for (const auto &[clave, valor] : esperado)
        if (auto *e = g->findChild<QLineEdit *>(QString::fromLatin1(clave)))
            QCOMPARE(e->text(), valor);
    // Lookup boxes show the names the test database holds for the stored codes: 39 and 54611 for
    // the main place, 1 and 1 for the billing place.
    QCOMPARE(testutil::editor<TRxKqLookupEdit>(g.get(), "COD_PROV")->currentText(), QStringLiteral("Cantabria"));
    QCOMPARE(testutil::editor<TRxKqLookupEdit>(g.get(), "COD_POB")->currentText(), QStringLiteral("Santander"));
    QCOMPARE(testutil::editor<TRxKqLookupEdit>(g.get(), "EPROV")->currentText(), QStringLiteral("Araba/Álava"));
    QCOMPARE(testutil::editor<TRxKqLookupEdit>(g.get(), "EPOB")->currentText(), QStringLiteral("Alegría-Dulantzi"));
    QCOMPARE(testutil::editor<TkqSoloFechaEdit>(g.get(), "FECHA")->date(), QDate(2024, 2, 3));
    QVERIFY(testutil::editor<QRadioButton>(g.get(), "FAC_DOM")->isChecked());
    // The password edit still starts hidden after a reload.
    QCOMPARE(testutil::editor<QLineEdit>(g.get(), "PWD")->echoMode(), QLineEdit::Password);
}

// The button refuses and keeps the form open; the menu's save refuses too
// and the edits stay marked modified. Nothing is written either way.
void TstDatosPropios::codigoVacio()
{
    // NOMBRE is set but COD is not, so the record is missing its code.
    carpeta->set("Agencia", "NOMBRE", "Inmo Sol");
    auto f = abrir();
    f->TabControl->setCurrentIndex(1);
    Escribir(testutil::editor<QLineEdit>(f.get(), "TFNO"), "942");
    const QByteArray antes = testutil::leer(carpeta->ini());

    // The button checks for a code first and refuses with its own message.
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    QCOMPARE(carpeta->dialogs->texts(), QStringList{"Es necesario tener un codigo de usuario validado"});
    QVERIFY(f->isVisible());
    // After the refusal the form moves to the first tab and puts focus on COD, so the user can
    // type the code.
    QCOMPARE(f->TabControl->currentIndex(), 0);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(testutil::editor<QLineEdit>(f.get(), "COD")));

    carpeta->dialogs->shown.clear();
    // The menu action refuses with a different message, and nothing is written.
    f->agrabar->trigger();
    QCOMPARE(carpeta->dialogs->texts(), QStringList{"Debe tener un codigo de usuario"});
    // The refused save keeps the record marked modified and the button enabled.
    QVERIFY(f->ControlDatos->Modificado());
    QVERIFY(f->btGrabar->isEnabled());
    QCOMPARE(testutil::leer(carpeta->ini()), antes);

    // "Salir" asks, the save fails again, and the form keeps the edits.
    carpeta->dialogs->shown.clear();
    // The scripted answer Yes to "Grabar?" makes the exit try to save, and that save is refused in
    // the same way.
    carpeta->dialogs->answers = {mbYes};
    f->asalir->trigger();
    QCOMPARE(carpeta->dialogs->texts(),
             (QStringList{"¿El registro se ha modificado, ¿Grabar?", "Debe tener un codigo de usuario"}));
    QVERIFY(f->isVisible());
    QCOMPARE(testutil::editor<QLineEdit>(f.get(), "TFNO")->text(), QStringLiteral("942"));
}

void TstDatosPropios::formaPago_data()
{
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("marcado");   // the radio button on, "" for none
    QTest::addColumn<QString>("grabado");
    QTest::newRow("cash") << "1" << "FAC_CONTADO" << "1";
    QTest::newRow("draft") << "2" << "FAC_GIRO" << "2";
    QTest::newRow("cheque") << "3" << "FAC_TALON" << "3";
    QTest::newRow("direct debit") << "4" << "FAC_DOM" << "4";
    // An empty code and an unknown one both check no button and are saved as empty.
    QTest::newRow("none") << "" << "" << "";
    // Code 7 matches none of the four buttons, so nothing is checked. The save writes "" and does
    // not keep the 7.
    QTest::newRow("unknown code") << "7" << "" << "";
}

// The stored code selects its radio button; the bank account shows only for direct debit.
void TstDatosPropios::formaPago()
{
    QFETCH(QString, guardado);
    QFETCH(QString, marcado);
    QFETCH(QString, grabado);
    carpeta->set("Agencia", "COD", "x1");
    carpeta->set("Agencia", "F_PAGO", guardado);
    auto f = abrir();
    // Exactly the expected button is checked, or none.
    for (const char *nombre : {"FAC_CONTADO", "FAC_GIRO", "FAC_TALON", "FAC_DOM"})
        QCOMPARE(testutil::editor<QRadioButton>(f.get(), nombre)->isChecked(), marcado == QLatin1String(nombre));
    // isHidden is used because the account edits sit on a tab that is not current, where isVisible
    // would be false even for shown widgets.
    for (const char *cuenta : {"F_PAGO_ENTIDAD", "F_PAGO_OFICINA", "F_PAGO_DC", "F_PAGO_CC"})
        QCOMPARE(!testutil::editor<QLineEdit>(f.get(), cuenta)->isHidden(), marcado == QLatin1String("FAC_DOM"));
    // Saving without touching the buttons writes back the stored code, or "" for none and unknown
    // codes.
    f->agrabar->trigger();
    QCOMPARE(carpeta->get("Agencia", "F_PAGO"), grabado);

    // Clicking direct debit shows the account and marks the record modified.
    f->TabControl->setCurrentIndex(2);
    // With its tab now current, the click reaches the button and isVisible can confirm that the
    // account appears.
    QTest::mouseClick(testutil::editor<QRadioButton>(f.get(), "FAC_DOM"), Qt::LeftButton);
    QVERIFY(testutil::editor<QLineEdit>(f.get(), "F_PAGO_CC")->isVisible());
    QVERIFY(f->ControlDatos->Modificado());
}

// The form keeps one size whichever payment method shows, clicked or loaded.
void TstDatosPropios::tamanoFijo()
{
    // Opened on cash, so the account edits start hidden.
    carpeta->set("Agencia", "F_PAGO", "1");
    auto f = abrir();
    f->TabControl->setCurrentIndex(2);
    // Posted layout events are processed so the size is measured after the tab switch has settled.
    QCoreApplication::sendPostedEvents();
    const QSize tamano = f->size();
    for (const char *pago : {"FAC_DOM", "FAC_CONTADO", "FAC_DOM"}) {
        QTest::mouseClick(testutil::editor<QRadioButton>(f.get(), pago), Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        // Each change between cash and direct debit hides or shows the account row, and the form
        // must not resize.
        QCOMPARE(f->size(), tamano);
    }
    f.reset();

    // A second form opened on direct debit shows the account from the start and must have the size
    // measured with cash.
    carpeta->set("Agencia", "F_PAGO", "4");
    f = abrir();
    f->TabControl->setCurrentIndex(2);
    QCoreApplication::sendPostedEvents();
    QVERIFY(testutil::editor<QLineEdit>(f.get(), "F_PAGO_CC")->isVisible());
    QCOMPARE(f->size(), tamano);
}

// The bank-account edits take digits only, up to their lengths.
void TstDatosPropios::cuentaSoloCifras()
{
    // The account edits belong to direct debit, so that button is clicked before typing.
    auto f = abrir();
    f->TabControl->setCurrentIndex(2);
    QTest::mouseClick(testutil::editor<QRadioButton>(f.get(), "FAC_DOM"), Qt::LeftButton);
    auto *entidad = testutil::editor<QLineEdit>(f.get(), "F_PAGO_ENTIDAD");
    // Only the digits of "2a1-0 05" pass, and the fifth digit, 5, is cut off: the edit holds
    // "2100", four digits at most.
    Escribir(entidad, "2a1-0 05");
    QCOMPARE(entidad->text(), QStringLiteral("2100"));
    // Backspace drops the last digit ("210"), then Home and Delete drop the first, leaving "10".
    // Editing works normally with the filter.
    QTest::keyClick(entidad, Qt::Key_Backspace);
    QTest::keyClick(entidad, Qt::Key_Home);
    QTest::keyClick(entidad, Qt::Key_Delete);
    QCOMPARE(entidad->text(), QStringLiteral("10"));
    auto *dc = testutil::editor<QLineEdit>(f.get(), "F_PAGO_DC");
    // Of "1234" only "12" fits, two digits at most.
    Escribir(dc, "1234");
    QCOMPARE(dc->text(), QStringLiteral("12"));
}

// Neither password enters comandos.ini, shown in clear or not; the login
// does, so the history itself works in this very run.
void TstDatosPropios::clavesFueraDelHistorial()
{
    // The history file sits in the program folder itself, beside main.ini.
    const QString historial = QDir(carpeta->path()).filePath("comandos.ini");
    {
        auto f = abrir();
        // The LOGIN, PWD and VerPWD controls are on the fourth tab.
        f->TabControl->setCurrentIndex(3);
        auto *pwd = testutil::editor<QLineEdit>(f.get(), "PWD");
        auto *login = testutil::editor<QLineEdit>(f.get(), "LOGIN");
        QCOMPARE(pwd->echoMode(), QLineEdit::Password);
        Escribir(pwd, "Oculta1");
        Escribir(login, "ana");
        // VerPWD switches the password to plain text. The check covers the password shown in clear
        // as well as hidden.
        QTest::mouseClick(testutil::editor<QCheckBox>(f.get(), "VerPWD"), Qt::LeftButton);
        QCOMPARE(pwd->echoMode(), QLineEdit::Normal);
        // Typing here appends to the first password rather than replacing it. The field then ends
        // with this text, so finding either part in the file would show a leak.
        Escribir(pwd, "Visible2");
        Escribir(login, "x");
        // Adds one more character. The field ends as "Visible23", which still contains "Visible2",
        // so the substring check below covers it.
        Escribir(pwd, "3");
        QVERIFY(f->ControlDatos->Modificado());
    }
    {
        // The wizard's PASSWD must stay out of the history file in the same way.
        ServidorWeb servidor(Pagina(kInmoSol));
        auto w = asistente(servidor);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        Escribir(w->ID, "inmosol");
        Escribir(w->PASSWD, "Portal3");
        // Typing into ID again moves focus off PASSWD.
        Escribir(w->ID, "x");
    }
    // The file must contain the login, proving the history was written during this run, and none
    // of the three passwords.
    const QByteArray guardado = testutil::leer(historial);
    QVERIFY2(guardado.contains("ana"), guardado.constData());
    for (const char *clave : {"Oculta1", "Visible2", "Portal3"})
        QVERIFY2(!guardado.contains(clave), guardado.constData());
}

void TstDatosPropios::enlacePanel_data()
{
    QTest::addColumn<QString>("cod");
    QTest::addColumn<QString>("final");
    // Only the code goes into the query, as LOGIN; the portal forms the rest.
    QTest::newRow("with code") << "x1" << "/cgibin/login?LOGIN=x1";
    QTest::newRow("empty code") << "" << "/cgibin/login?LOGIN=";
    // The code is one value of the query, whatever it holds.
    QTest::newRow("code with query characters") << "ab c&x=1#f" << "/cgibin/login?LOGIN=ab%20c%26x%3D1%23f";
    // Worked example: '%' encodes as %25, so "%41" becomes "%2541" and stays literal instead of
    // decoding to a letter; '+' becomes %2B instead of a blank.
    QTest::newRow("code with percent and plus") << "a%41+b" << "/cgibin/login?LOGIN=a%2541%2Bb";
}

// The control-panel link is made from the code as it stands when clicked.
void TstDatosPropios::enlacePanel()
{
    QFETCH(QString, cod);
    QFETCH(QString, final);
    carpeta->set("Web", "Portal", "portal.test:8080");
    carpeta->set("Agencia", "COD", "viejo");
    auto f = abrir();
    // The code is changed after the form opened, and after main.ini's "viejo". The link must use
    // the edited text.
    testutil::editor<QLineEdit>(f.get(), "COD")->setText(cod);
    QVERIFY(f->wwwlogin->text().endsWith("portal.test:8080"));
    // The link opens through navegador, so no real browser starts. QTRY waits, since the open can
    // come after Click returns.
    f->wwwlogin->Click();
    QTRY_COMPARE(navegador.abiertas(), QList<QUrl>{QUrl("http://portal.test:8080" + final)});
    const QUrl abierta = navegador.abiertas().first();
    // Worked example: "ab c&x=1#f" becomes "ab%20c%26x%3D1%23f". The blank, '&', '=' and '#' are
    // each encoded, so the whole code is one value.
    QCOMPARE(abierta.toString(QUrl::FullyEncoded), "http://portal.test:8080" + final);
    // An unencoded '#' would have cut the rest off as a fragment.
    QVERIFY(!abierta.hasFragment());
    const QUrlQuery consulta(abierta);
    // Decoding the query gives back the code exactly as typed, as the single LOGIN item.
    QCOMPARE(consulta.queryItems(QUrl::FullyDecoded), (QList<QPair<QString, QString>>{{"LOGIN", cod}}));
}

void TstDatosPropios::logo_data()
{
    QTest::addColumn<bool>("anterior");   // a logo.jpg before opening
    QTest::addColumn<QString>("pasos");   // "elegir", "borrar", "borrarpanel", "cancelar", in order
    QTest::addColumn<QString>("final");   // "nuevo", "anterior" (the same file), "ninguno"
    QTest::newRow("new logo") << true << "elegir" << "nuevo";
    QTest::newRow("first logo") << false << "elegir" << "nuevo";
    QTest::newRow("nothing chosen") << true << "" << "anterior";
    QTest::newRow("chosen then deleted") << true << "elegir borrar" << "ninguno";
    QTest::newRow("deleted from the panel's menu") << true << "elegir borrarpanel" << "ninguno";
    QTest::newRow("chosen then cancelled") << true << "elegir cancelar" << "anterior";
}

// The logo file changes only by a save after a new choice, or by "Borrar imagen" at once.
void TstDatosPropios::logo()
{
    QFETCH(bool, anterior);
    QFETCH(QString, pasos);
    QFETCH(QString, final);
    carpeta->set("Agencia", "COD", "x1");
    const QString logo = TfrDatosPropios::FicheroLogo();
    // The logo path used below is images/logo.jpg.
    QCOMPARE(logo, QDir(imagenes()).filePath("logo.jpg"));
    const QByteArray viejo = Jpeg(Qt::red);
    const QByteArray nuevo = Jpeg(Qt::blue);
    if (anterior)
        Escribir(logo, viejo);
    // The identity of the file, not just its bytes, is kept for the "anterior" outcome: the same
    // file must remain and must not be rewritten.
    const QString identidad = IdentidadFichero(logo);
    const QString elegido = QDir(carpeta->path()).filePath("otro/nuevo.jpg");
    Escribir(elegido, nuevo);
    // The hook returns the new picture only when the chooser starts in the pictures folder.
    // Started anywhere else, it picks nothing and the "elegir" check below fails.
    TfrDatosPropios::DialogoLogo = [&](QWidget *, const QString &inicio) {
        // The chooser starts in the pictures folder.
        return inicio == imagenes() ? elegido : QString();
    };

    auto f = abrir();
    // The panel starts with a picture only when a logo.jpg existed.
    QCOMPARE(f->visorLogo->TieneImagen(), anterior);
    for (const QString &paso : pasos.split(u' ', Qt::SkipEmptyParts)) {
        if (paso == "elegir") {
            f->aLogo->trigger();
            QVERIFY(f->visorLogo->TieneImagen());
            // Choosing only shows the picture: the logo file on disk is untouched until a save.
            QCOMPARE(testutil::leer(logo), anterior ? viejo : QByteArray());
        } else if (paso.startsWith("borrar")) {
            if (paso == "borrar") {
                f->TBXLink2->Click();
            } else {
                // "borrarpanel" finds the panel menu's action by its text, "Borrar imagen", and
                // triggers it.
                const QList<QAction *> menu = f->visorLogo->Menu()->actions();
                const auto borrar = std::find_if(menu.cbegin(), menu.cend(),
                                                 [](QAction *a) { return a->text() == "Borrar imagen"; });
                QVERIFY(borrar != menu.cend());
                (*borrar)->trigger();
            }
            // Deleting removes the file at once, before any save.
            QVERIFY(!QFileInfo::exists(logo));
            QVERIFY(!f->visorLogo->TieneImagen());
        } else if (paso == "cancelar") {
            // Cancelling drops the choice, so the save that follows leaves the old file.
            f->acancelar->trigger();
        }
    }
    // Every row ends with a save, and its outcome must match "final".
    f->agrabar->trigger();

    QVERIFY(carpeta->dialogs->shown.isEmpty());
    // No hidden copy is left beside the logo, whether the save replaced, kept or deleted it.
    QVERIFY(temporales().isEmpty());
    if (final == "nuevo") {
        QCOMPARE(testutil::leer(logo), nuevo);
        QCOMPARE(testutil::leer(elegido), nuevo);
    } else if (final == "anterior") {
        // The file's identity is unchanged, so nothing was rewritten in place, not even with the
        // same bytes.
        QCOMPARE(IdentidadFichero(logo), identidad);
    } else {
        QVERIFY(!QFileInfo::exists(logo));
    }
}

// "Cargar imagen" shows the chosen picture in the panel at once: what the
// screen shows (the window's backing store, not a fresh rendering) changes
// from the old logo to the new one.
void TstDatosPropios::logoSeVeAlCargarlo()
{
    carpeta->set("Agencia", "COD", "x1");
    Escribir(TfrDatosPropios::FicheroLogo(), Jpeg(Qt::red));
    const QString elegido = QDir(carpeta->path()).filePath("otro/nuevo.jpg");
    Escribir(elegido, Jpeg(Qt::blue));
    TfrDatosPropios::DialogoLogo = [&](QWidget *, const QString &) { return elegido; };

    auto f = abrir();
    QTabBar *pestanas = f->TabControl->tabBar();
    // The click goes through the tab bar, at the centre of tab 1, as a user's would.
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());   // "General"
    QTRY_VERIFY(f->visorLogo->isVisible());
    const auto enPantalla = [&] {
        // A point 40 pixels down in the middle of the panel, mapped into the form's coordinates
        // for the window grab.
        const QPoint centro = f->visorLogo->mapTo(f.get(), QPoint(f->visorLogo->width() / 2, 40));
        // grabWindow reads one pixel of what the window system shows. A null image yields an
        // invalid colour, which never counts as similar.
        const QImage img = f->windowHandle()->screen()->grabWindow(f->winId(), centro.x(), centro.y(), 1, 1).toImage();
        return img.isNull() ? QColor() : QColor(img.pixel(0, 0));
    };
    const auto parecido = [](const QColor &a, const QColor &b) {
        // Each channel may differ by under 40, which allows for JPEG loss and scaling while still
        // telling red from blue.
        return a.isValid() && qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
    };
    QTRY_VERIFY2(parecido(enPantalla(), Qt::red), qPrintable(enPantalla().name()));

    // The load link is clicked; it must mark the record modified and repaint the panel before any
    // save.
    QTest::mouseClick(f->TBXLink1, Qt::LeftButton, {}, f->TBXLink1->rect().center());
    QVERIFY(f->ControlDatos->Modificado());
    QTRY_VERIFY2(parecido(enPantalla(), Qt::blue), qPrintable(enPantalla().name()));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

void TstDatosPropios::logoFallido_data()
{
    QTest::addColumn<QString>("fallo");
    QTest::addColumn<bool>("iniIntacto");
    // One byte less than the new logo needs.
    QTest::newRow("disk full") << "disco" << true;
    QTest::newRow("chosen file gone") << "borrado" << true;
    // A folder named logo.jpg stands where the file should go. main.ini is not required to stay
    // the same in this row.
    QTest::newRow("logo name taken by a folder") << "carpeta" << false;
}

// A logo that cannot be stored is reported; the old logo stays as it was,
// no temporary copy is left, and the form keeps its edits to try again.
void TstDatosPropios::logoFallido()
{
    QFETCH(QString, fallo);
    QFETCH(bool, iniIntacto);
    carpeta->set("Agencia", "COD", "x1");
    const QString logo = TfrDatosPropios::FicheroLogo();
    const QByteArray viejo = Jpeg(Qt::red);
    const QByteArray nuevo = Jpeg(Qt::blue);
    // The folder holds a file, so the save cannot simply remove it.
    if (fallo == "carpeta")
        Escribir(QDir(logo).filePath("dentro.txt"), "ocupado");
    else
        Escribir(logo, viejo);
    const QString elegido = QDir(carpeta->path()).filePath("nuevo.jpg");
    Escribir(elegido, nuevo);
    TfrDatosPropios::DialogoLogo = [&](QWidget *, const QString &) { return elegido; };

    auto f = abrir();
    f->TBXLink1->Click();
    QVERIFY(f->btGrabar->isEnabled());
    const QByteArray ini = testutil::leer(carpeta->ini());
    // The disk limit starts only after the choice and the main.ini snapshot, so it only hits the
    // save.
    if (fallo == "disco")
        SimularDiscoLleno(nuevo.size() - 1);
    else if (fallo == "borrado")
        QVERIFY(QFile::remove(elegido));

    // A click without moving the focus: an edit's history must not take the disk's last bytes.
    f->btGrabar->click();
    // The limit is lifted right after the save, before the checks write or read anything.
    SimularDiscoLleno(-1);

    // Exactly one box, whose text begins with the logo failure message.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY2(carpeta->dialogs->shown.first().text.startsWith("No se ha podido guardar el logo."),
             qPrintable(carpeta->dialogs->shown.first().text));
    QVERIFY(f->isVisible());
    QVERIFY(f->ControlDatos->Modificado());
    // A failed save also leaves no hidden copy beside the logo.
    QVERIFY(temporales().isEmpty());
    if (fallo == "carpeta")
        QCOMPARE(testutil::leer(QDir(logo).filePath("dentro.txt")), QByteArray("ocupado"));
    else
        QCOMPARE(testutil::leer(logo), viejo);
    // In the "disco" and "borrado" rows, main.ini must be byte-for-byte unchanged.
    if (iniIntacto)
        QCOMPARE(testutil::leer(carpeta->ini()), ini);
}

void TstDatosPropios::lugarEscrito_data()
{
    QTest::addColumn<QString>("campo");      // the place box typed over
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("ruta");       // "menu": the menu's "Grabar cambios" with the cursor still in the box;
                                             // "salir": the same after leaving the box; "boton": a click on the form's button
    QTest::addColumn<QStringList>("lugar");  // COD_PROV, COD_POB in main.ini afterwards
    QTest::addColumn<QString>("mensaje");    // the refusal; empty: saved
    const QString prov = QStringLiteral("Provincia (COD_PROV): 'Zzz' no está en la lista.");
    // Each row gives the box, the text, the way of saving, the place expected in main.ini and the
    // refusal. "Zzz" matches no province or town, so 39/54611 must stay.
    QTest::newRow("ninguna") << "COD_PROV" << "Zzz" << "salir" << QStringList{"39", "54611"} << prov;
    QTest::newRow("ninguna, sin salir") << "COD_PROV" << "Zzz" << "menu" << QStringList{"39", "54611"} << prov;
    QTest::newRow("ninguna, botón") << "COD_PROV" << "Zzz" << "boton" << QStringList{"39", "54611"} << prov;
    QTest::newRow("pueblo ninguno, botón") << "COD_POB" << "Zzz" << "boton" << QStringList{"39", "54611"}
                                           << QString::fromUtf8("Población (COD_POB): 'Zzz' no está en la lista.");
    // "malaga" without the accent must be taken as Málaga: the saved place becomes 29 and the town
    // 1.
    QTest::newRow("sin acento, sin salir") << "COD_PROV" << "malaga" << "menu" << QStringList{"29", "1"} << QString();
    QTest::newRow("sin acento, botón") << "COD_PROV" << "malaga" << "boton" << QStringList{"29", "1"} << QString();
}

// The agency's place, the default of every new record, is written as its
// boxes show it: a typed name that is no place never changes it, and stays
// in its box to be corrected, whichever way the save comes.
void TstDatosPropios::lugarEscrito()
{
    QFETCH(QString, campo);
    QFETCH(QString, tecleado);
    QFETCH(QString, ruta);
    QFETCH(QString, mensaje);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    // Málaga and Zamora each get one town numbered 1, so town 1 alone does not name one place.
    QVERIFY(q.exec(QStringLiteral("insert into provincias values ('ES',29,'Málaga'),('ES',49,'Zamora')")));
    QVERIFY(q.exec(QStringLiteral("insert into pueblos values ('ES',29,1,'Alameda'),('ES',49,1,'Abezames')")));
    carpeta->set("Agencia", "COD", "x1");
    carpeta->set("Agencia", "COD_PROV", "39");
    carpeta->set("Agencia", "COD_POB", "54611");
    auto f = abrir();
    // The place box chosen by the row, either the province or the town.
    auto *lugar = testutil::editor<TRxKqLookupEdit>(f.get(), qPrintable(campo));
    lugar->setFocus();
    QTRY_VERIFY(lugar->hasFocus());
    // Selecting all makes the typed text replace the current name instead of adding to it.
    lugar->lineEdit()->selectAll();
    QTest::keyClicks(lugar->lineEdit(), tecleado);
    // For "salir", typing into TFNO moves focus out of the place box before the save.
    if (ruta == QLatin1String("salir"))
        Escribir(testutil::editor<QLineEdit>(f.get(), "TFNO"), "942");
    // The button and the menu action are separate ways to save, and both must refuse or save the
    // same way.
    if (ruta == QLatin1String("boton"))
        QTest::mouseClick(f->btGrabar, Qt::LeftButton);
    else
        f->agrabar->trigger();

    // QTEST compares with the "lugar" column: COD_PROV and COD_POB as main.ini holds them after
    // the save.
    QTEST((QStringList{carpeta->get("Agencia", "COD_PROV"), carpeta->get("Agencia", "COD_POB")}), "lugar");
    QCOMPARE(carpeta->dialogs->texts(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    // A refused save keeps the record modified; a successful one clears it.
    QCOMPARE(f->ControlDatos->Modificado(), !mensaje.isEmpty());
    if (!mensaje.isEmpty()) {
        QVERIFY(f->isVisible());
        // The typed text stays in the box and the box is marked, so the user can correct it.
        QCOMPARE(lugar->currentText(), tecleado);
        QVERIFY(lugar->Marcado());
    }
}

void TstDatosPropios::lugarDeFacturacion_data()
{
    QTest::addColumn<QStringList>("inicial");   // EPROV, EPOB in main.ini before
    QTest::addColumn<QString>("provincia");     // typed into the emptied box, then Tab; null: not touched
    QTest::addColumn<QString>("pueblo");        // the same for the town
    QTest::addColumn<QString>("mensaje");       // the refusal; empty: saved
    QTest::addColumn<QStringList>("guardado");  // EPROV, EPOB after the click
    QTest::addColumn<QStringList>("mostrado");  // the boxes once the form is opened again
    QTest::newRow("pueblo sin provincia")
        << QStringList{"", ""} << "" << "Marbella"
        << "Poblacion (EPOB): 'Marbella' no está en la lista; elija antes la provincia." << QStringList{"", ""}
        << QStringList{"", ""};
    QTest::newRow("pueblo con su provincia") << QStringList{"", ""} << "Malaga" << "Marbella" << QString()
                                             << QStringList{"29", "69"}
                                             << QStringList{QString::fromUtf8("Málaga"), "Marbella"};
    // Emptying the province also empties the town, and both are saved empty.
    QTest::newRow("lugar vaciado") << QStringList{"29", "69"} << "" << QString() << QString() << QStringList{"", ""}
                                   << QStringList{"", ""};
    QTest::newRow("pueblo vaciado") << QStringList{"29", "69"} << QString() << "" << QString()
                                    << QStringList{"29", ""} << QStringList{QString::fromUtf8("Málaga"), ""};
    // A town written without its province names no place: shown empty, saved so.
    QTest::newRow("pueblo guardado sin provincia") << QStringList{"", "69"} << QString() << QString() << QString()
                                                   << QStringList{"", ""} << QStringList{"", ""};
}

// The billing place of "Facturación" may be emptied again, and a town is
// written only with the province it belongs to.
void TstDatosPropios::lugarDeFacturacion()
{
    QFETCH(QStringList, inicial);
    QFETCH(QString, provincia);
    QFETCH(QString, pueblo);
    QFETCH(QString, mensaje);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    // Two provinces that each have a town numbered 69 (Benisuera in 3, Marbella in 29). Town 69
    // without a province therefore names no single place.
    QVERIFY(q.exec(QStringLiteral("insert into provincias values ('ES',3,'Alicante'),('ES',29,'Málaga')")));
    // Both provinces have a town 69, which makes the stored EPOB ambiguous on its own.
    QVERIFY(q.exec(QStringLiteral("insert into pueblos values ('ES',3,69,'Benisuera'),('ES',29,69,'Marbella')")));
    carpeta->set("Agencia", "COD", "x1");
    carpeta->set("Agencia", "EPROV", inicial[0]);
    carpeta->set("Agencia", "EPOB", inicial[1]);
    // Opens the third tab through its tab bar and returns the billing province and town boxes.
    const auto cajas = [](TfrDatosPropios *f) {
        QTabBar *barra = f->TabControl->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(2).center());
        // QTRY_COMPARE returns from the function it is in when it fails. Wrapping it in a void
        // lambda lets the outer lambda still return its pair.
        [&] { QTRY_COMPARE(f->TabControl->currentIndex(), 2); }();
        return std::pair{testutil::editor<TRxKqLookupEdit>(f, "EPROV"), testutil::editor<TRxKqLookupEdit>(f, "EPOB")};
    };
    // Clicks into the box, empties it with Ctrl+A and Backspace, types the text key by key, then
    // tabs out and waits until focus has left.
    const auto vaciarYTeclear = [](TRxKqLookupEdit *c, const QString &texto) {
        QTest::mouseClick(c->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(c->hasFocus());
        QTest::keyClick(c->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
        // Each character is sent with the upper-case key code and its own text, so accents and
        // lower case arrive as typed.
        for (const QChar ch : texto)
            QTest::sendKeyEvent(QTest::Click, c->lineEdit(), Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
        QTest::keyClick(c->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(!c->hasFocus());
    };

    auto f = abrir();
    auto [prov, pob] = cajas(f.get());
    // A stored town 69 with no province shows as empty, not as either town 69.
    if (inicial[1] == QLatin1String("69") && inicial[0].isEmpty())
        QCOMPARE(pob->currentText(), QString());   // not Benisuera nor Marbella
    if (!provincia.isNull())
        vaciarYTeclear(prov, provincia);
    if (!pueblo.isNull())
        vaciarYTeclear(pob, pueblo);
    Escribir(testutil::editor<QLineEdit>(f.get(), "EDIR"), "Calle Menor 2");
    // What the boxes show right before saving, compared with "mostrado" once the save succeeds.
    const QStringList visto = {prov->currentText(), pob->currentText()};
    QTest::mouseClick(f->btGrabar, Qt::LeftButton);

    QFETCH(QStringList, guardado);
    // main.ini must hold the expected EPROV and EPOB, whether the save was refused or done.
    QCOMPARE((QStringList{carpeta->get("Agencia", "EPROV"), carpeta->get("Agencia", "EPOB")}), guardado);
    if (!mensaje.isEmpty()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
        QVERIFY(f->isVisible());
        // After a refusal the typed town stays in its box, marked for correction.
        QCOMPARE(pob->currentText(), pueblo);
        QVERIFY(pob->Marcado());
        return;
    }
    QCOMPARE(carpeta->dialogs->texts(), QStringList());
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QFETCH(QStringList, mostrado);
    QCOMPARE(visto, mostrado);
    // The form is closed before a fresh one reads the saved place, which must show the same names.
    f.reset();
    auto g = abrir();
    auto [prov2, pob2] = cajas(g.get());
    QCOMPARE((QStringList{prov2->currentText(), pob2->currentText()}), mostrado);
}

// Another program of the suite starts over and over (each start finishes or
// clears what dead picture saves left) while the agency saves new logos:
// every save puts its logo in place.
void TstDatosPropios::logoMientrasOtroArranca()
{
    carpeta->set("Agencia", "COD", "x1");
    const QString logo = TfrDatosPropios::FicheroLogo();
    QDir().mkpath(imagenes());
    // What a save killed two days ago left beside the logo goes with the next save.
    {
        // A hidden leftover copy beside the logo, dated two days back. The final check expects it
        // gone.
        QFile resto(QDir(imagenes()).filePath(".logo-nuevo-muerto.jpg"));
        QVERIFY(resto.open(QIODevice::WriteOnly) && resto.write(Jpeg(Qt::red)) > 0 && resto.flush());
        // The modification time must be set after the write has been flushed, or the next write
        // would update it again.
        QVERIFY(resto.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    QProcess otro;
    // The same test binary runs as the child, entered through main's "--arranques" branch, on the
    // same program folder.
    otro.start(QCoreApplication::applicationFilePath(), {"--arranques", carpeta->path()});
    QVERIFY(otro.waitForStarted());
    // Closing the child's input makes its watcher thread see end of file and stop the loop. kill
    // is used only if it has not ended within 30000 ms.
    const auto parar = qScopeGuard([&] {
        otro.closeWriteChannel();
        if (!otro.waitForFinished(30000))
            otro.kill();
    });
    // Waits for the child's "listo", written after its first start connected. The loop also stops
    // if the child exits first.
    while (!otro.readAllStandardOutput().contains("listo") && otro.state() == QProcess::Running)
        otro.waitForReadyRead(50);
    // A child that has already exited has stopped starting, so the test fails here.
    QCOMPARE(otro.state(), QProcess::Running);

    QString elegido;
    // The hook reads "elegido" by reference, so each pass's file is the one chosen.
    TfrDatosPropios::DialogoLogo = [&](QWidget *, const QString &) { return elegido; };
    auto f = abrir();
    QStringList fallos;
    // Forty saves while the child keeps starting. Any box, or a logo.jpg that is not the picture
    // just chosen, is counted as a failed save.
    for (int i = 0; i < 40; ++i) {
        // Hues 0, 9, …, 351 give forty different pictures, so each save's bytes can be told apart.
        const QByteArray nuevo = Jpeg(QColor::fromHsv(i * 9, 200, 200));
        elegido = QDir(carpeta->path()).filePath(QStringLiteral("logo%1.jpg").arg(i));
        Escribir(elegido, nuevo);
        f->TBXLink1->Click();
        f->agrabar->trigger();
        // The boxes are cleared after every pass, so each failure is counted once.
        if (!carpeta->dialogs->shown.isEmpty())
            fallos << carpeta->dialogs->texts().join(" | ");
        else if (testutil::leer(logo) != nuevo)
            fallos << QStringLiteral("save %1: another logo in place").arg(i);
        carpeta->dialogs->shown.clear();
    }
    // The message gives the number of failures and the first one.
    QVERIFY2(fallos.isEmpty(), qPrintable(QStringLiteral("%1 of 40 saves failed: %2").arg(fallos.size()).arg(fallos.value(0))));
    QCOMPARE(otro.state(), QProcess::Running);   // it kept starting all along
    // After all saves, no hidden copy remains, including the two-day-old leftover.
    QCOMPARE(temporales(), QStringList());
}

namespace {
// The other program: connects as vz does at every start, until its input closes.
int arranques(int argc, char **argv)
{
    // The child has no widgets. It uses a core application on the folder named by the parent's
    // second argument.
    QCoreApplication app(argc, argv);
    EstablecerDirectorioPrograma(QString::fromLocal8Bit(argv[2]));
    DialogService::setInstance(std::make_shared<ScriptedDialogs>());
    // Atomic because the watcher thread writes the flag while the main loop reads it.
    std::atomic<bool> seguir{true};
    // fgetc blocks until the parent writes or closes the pipe; only end of file ends the loop.
    std::thread vigia([&] {
        while (std::fgetc(stdin) != EOF) {   // until the parent closes its end
        }
        seguir = false;
    });
    // Each pass builds and destroys one Tdmgeneral, which counts as one start.
    for (int n = 0; seguir; ++n) {
        Tdmgeneral dm;
        // A failed connection ends the loop and is printed to stderr. The child then waits in join
        // until the parent closes its input.
        if (dm.FalloConexion()) {
            std::fprintf(stderr, "sin conexion: %s\n", qPrintable(dm.UltimoError()));
            break;
        }
        // Printed only once, after the first start connected, so the parent knows the starts are
        // under way.
        if (n == 0) {
            std::printf("listo\n");
            std::fflush(stdout);
        }
    }
    // The watcher only ends at end of file, so this waits for the parent to close the pipe.
    vigia.join();
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    // argc > 2 guarantees argv[2], the folder, exists before the child branch reads it.
    if (argc > 2 && qstrcmp(argv[1], "--arranques") == 0)
        return arranques(argc, argv);
    QApplication app(argc, argv);
    // Forces 96 DPI, so sizes and pixel positions do not depend on the screen's real DPI.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstDatosPropios t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_datospropios.moc"
