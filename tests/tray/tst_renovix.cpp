// Renovix driven as a user would: its tray menu, its settings window and
// the rate refresh against a page served on 127.0.0.1, checked against the
// bytes of main.ini. Offscreen there is no tray, so the form is the
// stand-in window, shown as an ordinary one.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "foundation/servidorweb.h"
#include "frtry.h"
#include "kqAutoRunCheckBox.h"
#include "testutil.h"
#include "treuribor.h"
#include "trtempo.h"

using renovix::TfrConfig;
using testutil::ServidorWeb;

namespace {
// A reply carrying the rate in the EURIBOR meta. estado lets a row send an error or malformed
// status while keeping the meta, so the tests show that the status, not the content, decides.
QByteArray Pagina(const QByteArray &contenido, const QByteArray &estado = "200 OK")
{
    return "HTTP/1.1 " + estado + "\r\nContent-Type: text/html\r\n\r\n<html><head><title>Calculos</title>"
           "<meta name=\"EURIBOR\" content=\"" + contenido + "\"></head><body>Euribor</body></html>";
}

// Ends a test's own run of the application's event loop when the program
// did not end by itself.
// A message box that stays open while `mientrasAbierto` runs, as one the
// user has not closed yet while the timer goes on ticking.
class DialogosAbiertos : public ScriptedDialogs {
public:
    // Runs once, inside the first showMessage that finds it set, while that box counts as open.
    // std::exchange empties it before the call, so a box shown from inside does not run it again.
    std::function<void()> mientrasAbierto;
    // abiertos counts boxes open right now. maximo keeps the highest count reached, which proves
    // two boxes never overlapped.
    int abiertos = 0;
    int maximo = 0;
    // The base call comes before mientrasAbierto, so this box is already in shown when the nested
    // ticks run.
    void showMessage(const QString &text) override
    {
        maximo = std::max(maximo, ++abiertos);
        ScriptedDialogs::showMessage(text);
        if (mientrasAbierto)
            std::exchange(mientrasAbierto, {})();
        --abiertos;
    }
};

// A 20-second one-shot that ends the event loop with 99. The tests expect exec() to return 0, so a
// hang fails a comparison instead of stalling the run.
struct Guardia {
    QTimer reloj;
    Guardia()
    {
        reloj.setSingleShot(true);
        QObject::connect(&reloj, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        reloj.start(20000);
    }
};
} // namespace

class TstRenovix : public QObject {
    Q_OBJECT
    QTemporaryDir config;   // $XDG_CONFIG_HOME: the autostart entry
    // Both are rebuilt in init and dropped in cleanup, so every test starts from a fresh main.ini
    // and a fresh server.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<ServidorWeb> servidor;

    void preferencias(const QString &clave, const QString &valor) { carpeta->set(QStringLiteral("Preferencias"), clave, valor); }
    QString euribor() const { return carpeta->get(QStringLiteral("Preferencias"), QStringLiteral("EURIBOR")); }
    // The raw bytes, so tests can prove main.ini unchanged byte for byte or find a CRLF-delimited
    // line in it.
    QByteArray ini() const { return testutil::leer(carpeta->ini()); }

private Q_SLOTS:
    // Set once, before any TfrConfig exists, so the autostart entry is written under the temporary
    // folder.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    void init();
    void cleanup();

    void tipoEuribor_data();
    void tipoEuribor();
    void actualizar_data();
    void actualizar();
    void refrescoPendiente();
    void escrituraFallida();
    void escrituraFallidaTemporizador();
    void intervalo_data();
    void intervalo();
    void intervaloLargo();
    void configuracion();
    void unidadIlegible_data();
    void unidadIlegible();
    void menu();
    void calculadora_data();
    void calculadora();
    void cronometro_data();
    void cronometro();
    void cronometroQueNoArranca_data();
    void cronometroQueNoArranca();
    void ventanaSustituta();
    void salirDuranteConsulta();
};

void TstRenovix::init()
{
    // By default the server answers a page with 3.456. Web/Portal points the rate refresh at it.
    carpeta = std::make_unique<testutil::ProgramFolder>(false);
    servidor = std::make_unique<ServidorWeb>(Pagina("3.456"));
    carpeta->set(QStringLiteral("Web"), QStringLiteral("Portal"), servidor->host());
}

void TstRenovix::cleanup()
{
    // The server is dropped before the program folder.
    servidor.reset();
    carpeta.reset();
}

void TstRenovix::tipoEuribor_data()
{
    QTest::addColumn<QString>("leido");
    QTest::addColumn<QChar>("separador");
    QTest::addColumn<QString>("tipo");
    // The result uses the given decimal separator, whichever one the page used.
    const QChar coma = u',';
    QTest::newRow("point becomes the comma") << "3.456" << coma << "3,456";
    QTest::newRow("comma stays") << "3,456" << coma << "3,456";
    QTest::newRow("comma becomes a point where that is the separator") << "3,456" << QChar(u'.') << "3.456";
    QTest::newRow("negative") << "-0.25" << coma << "-0,25";
    QTest::newRow("whole number") << "4" << coma << "4";
    // Accepted values run from -5 to 25 inclusive, with at most two integer digits and four
    // decimals. The rows below probe each edge: 25.0001, -5.01, 999 and 3.45678 are all rejected.
    QTest::newRow("upper bound") << "25" << coma << "25";
    QTest::newRow("lower bound") << "-5.0000" << coma << "-5,0000";
    QTest::newRow("four decimals") << "4.1234" << coma << "4,1234";
    // Blanks around the number are trimmed before checking.
    QTest::newRow("blanks around") << " 3.5 " << coma << "3,5";
    // An empty result means the text was rejected.
    QTest::newRow("empty") << "" << coma << "";
    QTest::newRow("letters") << "ABC" << coma << "";
    QTest::newRow("three integer digits") << "999" << coma << "";
    QTest::newRow("just above the range") << "25.0001" << coma << "";
    QTest::newRow("just below the range") << "-5.01" << coma << "";
    QTest::newRow("five decimals") << "3.45678" << coma << "";
    QTest::newRow("separator without decimals") << "3." << coma << "";
    QTest::newRow("no integer digit") << ".5" << coma << "";
    QTest::newRow("two separators") << "3.4.5" << coma << "";
    // An exponent, a plus sign or a percent sign is rejected: only an optional minus, digits and
    // one separator with decimals pass.
    QTest::newRow("exponent") << "1E1" << coma << "";
    QTest::newRow("plus sign") << "+3" << coma << "";
    QTest::newRow("percent sign") << "3,5%" << coma << "";
}

void TstRenovix::tipoEuribor()
{
    QFETCH(QString, leido);
    QFETCH(QChar, separador);
    QFETCH(QString, tipo);
    QCOMPARE(renovix::TipoEuribor(leido, separador), tipo);
}

// "Actualiza ahora!!!" over real HTTP, with the timer off (no actInterval):
// one request for the rate page, and main.ini changes only for a plausible
// value that differs from the stored one.
void TstRenovix::actualizar_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<bool>("callar");
    QTest::addColumn<QString>("guardado");   // "" for no key
    QTest::addColumn<QString>("esperado");   // "" when nothing may be written

    // The first two rows write: a new plausible value, or the first one ever stored.
    QTest::newRow("new value") << Pagina("3.456") << false << "3,1" << "3,456";
    QTest::newRow("no value stored yet") << Pagina("3.456") << false << "" << "3,456";
    QTest::newRow("same value again") << Pagina("3.456") << false << "3,456" << "";
    // The page's comma and the stored comma are the same value once converted, so nothing is
    // written.
    QTest::newRow("same value with a comma on the page") << Pagina("3,456") << false << "3,456" << "";
    QTest::newRow("empty content") << Pagina("") << false << "3,1" << "";
    QTest::newRow("letters") << Pagina("ABC") << false << "3,1" << "";
    QTest::newRow("out of range") << Pagina("999") << false << "3,1" << "";
    // A 404 whose body still carries the meta is not used.
    QTest::newRow("error page carrying the META") << Pagina("4.5", "404 Not Found") << false << "3,1" << "";
    QTest::newRow("page without the META")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\n<html><body>Euribor 4.5</body></html>") << false << "3,1" << "";
    // No whole page, though the META came: the same rule as every caller of the client.
    QTest::newRow("status line -10") << Pagina("4.5", "-10 OK") << false << "3,1" << "";
    QTest::newRow("cut short after the META")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<html><meta name=\"EURIBOR\" content=\"4.5\">")
        << false << "3,1" << "";
    // Callar: the server takes the request but never answers, so the refresh ends at
    // PlazoRespuesta with nothing written.
    QTest::newRow("stalled server") << Pagina("4.5") << true << "3,1" << "";
}

void TstRenovix::actualizar()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(bool, callar);
    QFETCH(QString, guardado);
    QFETCH(QString, esperado);

    // An empty guardado leaves main.ini with no EURIBOR key.
    if (!guardado.isEmpty())
        preferencias(QStringLiteral("EURIBOR"), guardado);
    // Replaces the default page for this row only.
    servidor->respuestas = {respuesta};
    if (callar)
        servidor->modo = ServidorWeb::Callar;
    TfrConfig f;
    // With no actInterval the timer is off, so the menu's request is the only one.
    QVERIFY(!f.Timer->Enabled());
    // A short response limit keeps the stalled-server row brief.
    f.wwwEuribor->PlazoRespuesta = 300;
    const QByteArray antes = ini();

    // The checks right after run without waiting, so the command returns only once the reply or
    // the limit has come.
    f.Actualizaahora1->trigger();

    QCOMPARE(servidor->peticiones.size(), 1);
    QCOMPARE(servidor->destino(0), QByteArray("/cgibin/tools/calx.php"));
    if (esperado.isEmpty()) {
        QCOMPARE(ini(), antes);
    } else {
        QCOMPARE(euribor(), esperado);
        // The value is stored as a whole CRLF-terminated line.
        QVERIFY(ini().contains("\r\nEURIBOR=" + esperado.toUtf8() + "\r\n"));
    }
    // No row shows a dialog: a bad or missing page is dropped silently.
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

// The menu and the timer can both ask while a request waits: neither
// starts a second one (the client is not even asked), and the next
// refresh after it works.
void TstRenovix::refrescoPendiente()
{
    // Any warning containing "refused" fails the test outright.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("refused")));
    QDateTime ahora = QDateTime::currentDateTimeUtc();
    preferencias(QStringLiteral("EURIBOR"), QStringLiteral("3,1"));
    preferencias(QStringLiteral("actInterval"), QStringLiteral("S"));
    preferencias(QStringLiteral("Interval"), QStringLiteral("1"));
    TfrConfig f;
    // The timer reads the time from ahora, so the test can make it due without waiting.
    f.Timer->SetReloj([&ahora] { return ahora; });
    f.ApplyTimer();
    f.wwwEuribor->PlazoRespuesta = 500;
    servidor->modo = ServidorWeb::Callar;
    // Runs when the server receives the request, while the refresh is still waiting. The menu
    // fires again and the timer is made due and checked; neither may open a second connection.
    servidor->alRecibir = [&] {
        f.Actualizaahora1->trigger();
        ahora = f.Timer->Vencimiento();
        f.Timer->Comprobar();
    };

    f.Actualizaahora1->trigger();
    // One request on one connection. It times out after PlazoRespuesta and leaves 3,1 stored.
    QCOMPARE(servidor->peticiones.size(), 1);
    QCOMPARE(servidor->conexiones, 1);
    QCOMPARE(euribor(), QStringLiteral("3,1"));

    servidor->alRecibir = {};
    servidor->modo = ServidorWeb::Responder;
    // With the server answering again, the next refresh makes a second request and stores 3,456.
    f.Actualizaahora1->trigger();
    QCOMPARE(servidor->peticiones.size(), 2);
    QCOMPARE(euribor(), QStringLiteral("3,456"));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

// main.ini turns into something that cannot be written while the page is
// on its way: the failure is shown, and nothing escapes the command.
void TstRenovix::escrituraFallida()
{
    preferencias(QStringLiteral("EURIBOR"), QStringLiteral("3,1"));
    TfrConfig f;
    // main.ini is moved aside and a folder takes its name while the page is on its way, so writing
    // the rate fails. The file is put back at the end.
    const QString apartado = carpeta->ini() + QStringLiteral(".aparte");
    servidor->alRecibir = [&] {
        QVERIFY(QFile::rename(carpeta->ini(), apartado));
        QVERIFY(QDir().mkdir(carpeta->ini()));
    };

    f.Actualizaahora1->trigger();

    QCOMPARE(servidor->peticiones.size(), 1);
    // One plain message naming main.ini, and trigger() returns normally.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QCOMPARE(carpeta->dialogs->shown.first().kind, QStringLiteral("message"));
    QVERIFY(carpeta->dialogs->shown.first().text.contains(QStringLiteral("main.ini")));
    QVERIFY(QDir().rmdir(carpeta->ini()));
    QVERIFY(QFile::rename(apartado, carpeta->ini()));
    // Folder removed and file restored; the stored rate is still 3,1.
    QCOMPARE(euribor(), QStringLiteral("3,1"));
}

// The disk stays full while the timer ticks on: one box at a time, the
// failures while it is open only logged; a later one is shown again.
void TstRenovix::escrituraFallidaTemporizador()
{
    // This test's dialogs go to DialogosAbiertos, so open boxes can be counted.
    auto dialogos = std::make_shared<DialogosAbiertos>();
    DialogService::setInstance(dialogos);
    preferencias(QStringLiteral("EURIBOR"), QStringLiteral("3,1"));
    preferencias(QStringLiteral("actInterval"), QStringLiteral("S"));
    preferencias(QStringLiteral("Interval"), QStringLiteral("1"));
    TfrConfig f;
    QDateTime ahora = QDateTime::currentDateTimeUtc();
    f.Timer->SetReloj([&ahora] { return ahora; });
    f.ApplyTimer();
    // Moves the clock to the due time and checks, which starts one refresh.
    const auto tic = [&] {
        ahora = f.Timer->Vencimiento();
        f.Timer->Comprobar();
    };
    // main.ini turns into a folder while each page is on its way (it names
    // the portal), so every write of the rate fails.
    const QString apartado = carpeta->ini() + QStringLiteral(".aparte");
    // Undoes the swap only if it is in place, so it is harmless after a refresh that did not swap.
    const auto reparar = [&] {
        if (QFileInfo(carpeta->ini()).isDir()) {
            QVERIFY(QDir().rmdir(carpeta->ini()));
            QVERIFY(QFile::rename(apartado, carpeta->ini()));
        }
    };
    servidor->alRecibir = [&] {
        QVERIFY(QFile::rename(carpeta->ini(), apartado));
        QVERIFY(QDir().mkdir(carpeta->ini()));
    };
    // Four failed writes are expected as warnings naming main.ini: three in the first round and
    // one in the second.
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("main\\.ini")));

    // While the first box is open, two more ticks each request a page and fail. They may only log,
    // not open a second box.
    dialogos->mientrasAbierto = [&] {
        for (int i = 0; i < 2; ++i) {
            reparar();
            tic();
        }
    };
    // First tick: request 1 fails and opens the box, and two more requests fail inside it. That
    // gives 3 requests, maximo 1 and one box shown.
    tic();
    reparar();
    QCOMPARE(servidor->peticiones.size(), 3);
    QCOMPARE(dialogos->maximo, 1);
    QCOMPARE(dialogos->shown.size(), 1);
    QVERIFY(dialogos->shown.first().text.contains(QStringLiteral("main.ini")));

    // With the box closed, the next failure shows a box again: 4 requests, 2 boxes, and the timer
    // still armed.
    tic();
    reparar();
    QCOMPARE(servidor->peticiones.size(), 4);
    QCOMPARE(dialogos->shown.size(), 2);
    QVERIFY(f.Timer->Enabled());
    QCOMPARE(euribor(), QStringLiteral("3,1"));

    // No more swap: the write succeeds, the new rate is stored, and no box appears.
    servidor->alRecibir = {};
    tic();
    QCOMPARE(euribor(), QStringLiteral("3,456"));
    QCOMPARE(dialogos->shown.size(), 2);
}

void TstRenovix::intervalo_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<QString>("activo");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("indice");     // of the unit list
    QTest::addColumn<bool>("enMarcha");

    // ms is interval × unit length. For example, 10 hours is 36 000 000 and 600 days is 600 × 86
    // 400 000 = 51 840 000 000, beyond int.
    QTest::newRow("10 hours") << "10" << "1" << "S" << qint64(36000000) << 1 << true;
    QTest::newRow("10 minutes") << "10" << "0" << "S" << qint64(600000) << 0 << true;
    QTest::newRow("600 days") << "600" << "2" << "S" << qint64(51840000000) << 2 << true;
    // Units other than 0, 1 and 2 fall back to minutes, index 0.
    QTest::newRow("unit beyond the list counts as minutes") << "10" << "7" << "S" << qint64(600000) << 0 << true;
    QTest::newRow("unit not a number") << "10" << "x" << "S" << qint64(600000) << 0 << true;
    QTest::newRow("unit missing") << "10" << "" << "S" << qint64(600000) << 0 << true;
    // A non-numeric interval reads as 1 in the stored unit: 1 hour is 3 600 000.
    QTest::newRow("interval not a number") << "diez" << "1" << "S" << qint64(3600000) << 1 << true;
    // Capped to 600: 600 minutes is 36 000 000, the same as 10 hours.
    QTest::newRow("interval above the range") << "900" << "0" << "S" << qint64(36000000) << 0 << true;
    // Even with the timer off the interval is computed and shown, and the fields are disabled.
    QTest::newRow("no actInterval") << "10" << "1" << "" << qint64(36000000) << 1 << false;
    QTest::newRow("only S switches it on") << "10" << "1" << "s" << qint64(36000000) << 1 << false;
}

void TstRenovix::intervalo()
{
    QFETCH(QString, interval);
    QFETCH(QString, unidad);
    QFETCH(QString, activo);
    QFETCH(qint64, ms);
    QFETCH(int, indice);
    QFETCH(bool, enMarcha);

    preferencias(QStringLiteral("Interval"), interval);
    preferencias(QStringLiteral("IntervalUnid"), unidad);
    if (!activo.isEmpty())
        preferencias(QStringLiteral("actInterval"), activo);
    // Taken before construction, so the due time must be at least one whole interval after it.
    const QDateTime antes = QDateTime::currentDateTimeUtc();
    TfrConfig f;

    QCOMPARE(f.IntervaloMs(), ms);
    QCOMPARE(f.edIntervalUnid->currentIndex(), indice);
    QCOMPARE(f.ckinterval->isChecked(), enMarcha);
    QCOMPARE(f.edInterval->isEnabled(), enMarcha);
    QCOMPARE(f.edIntervalUnid->isEnabled(), enMarcha);
    QCOMPARE(f.Timer->Enabled(), enMarcha);
    if (enMarcha) {
        QCOMPARE(f.Timer->Interval(), ms);
        // Tramo is the wait before the next check: positive and at most TramoMaximo while running,
        // and -1 when stopped.
        QVERIFY(f.Timer->Tramo() > 0);
        QVERIFY(f.Timer->Tramo() <= renovix::TTemporizador::TramoMaximo);
        // The first tick one whole interval after start-up.
        const qint64 hasta = antes.msecsTo(f.Timer->Vencimiento());
        // A minute of slack for the time construction takes.
        QVERIFY2(hasta >= ms && hasta < ms + 60000, QByteArray::number(hasta));
    } else {
        QCOMPARE(f.Timer->Tramo(), -1);
    }
    QCOMPARE(servidor->peticiones.size(), 0);
}

// 600 days on a clock the test moves: every stretch is at most an hour,
// nothing fires before the due time, and the real timer fires once it has
// come.
void TstRenovix::intervaloLargo()
{
    preferencias(QStringLiteral("Interval"), QStringLiteral("600"));
    preferencias(QStringLiteral("IntervalUnid"), QStringLiteral("2"));
    preferencias(QStringLiteral("actInterval"), QStringLiteral("S"));
    TfrConfig f;
    // A fixed UTC start makes the due time exactly 600 days later.
    QDateTime ahora(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    f.Timer->SetReloj([&ahora] { return ahora; });
    f.ApplyTimer();
    const QDateTime vence = ahora.addDays(600);
    QCOMPARE(f.Timer->Vencimiento(), vence);
    // Far from the due time, the stretch is the largest allowed.
    QCOMPARE(f.Timer->Tramo(), int(renovix::TTemporizador::TramoMaximo));

    // Moving the clock anywhere short of the due time never fires and never moves the due time.
    for (const QDateTime &t : {ahora.addSecs(3600), ahora.addDays(50), ahora.addDays(599), vence.addSecs(-1)}) {
        ahora = t;
        f.Timer->Comprobar();
        QVERIFY(f.Timer->Tramo() >= 0);
        QVERIFY(f.Timer->Tramo() <= renovix::TTemporizador::TramoMaximo);
        QCOMPARE(f.Timer->Vencimiento(), vence);
    }
    // One second before the due time, the stretch is the 1000 ms that remain.
    QCOMPARE(f.Timer->Tramo(), 1000);
    QCOMPARE(servidor->peticiones.size(), 0);

    // At 40 ms before, the stretch is 40. The clock is then set to the due time, and the real
    // timer, firing 40 ms later, starts one refresh. The next due time is 600 days after the
    // previous one.
    ahora = vence.addMSecs(-40);
    f.Timer->Comprobar();
    QCOMPARE(f.Timer->Tramo(), 40);
    ahora = vence;
    QTRY_COMPARE(servidor->peticiones.size(), 1);
    QCOMPARE(euribor(), QStringLiteral("3,456"));
    QCOMPARE(f.Timer->Vencimiento(), vence.addDays(600));
    QVERIFY(f.Timer->Tramo() <= renovix::TTemporizador::TramoMaximo);
}

// "Configuracion" stops the timer and shows what is stored; closing
// discards the edits; "Grabar cambios" stores them and arms the timer.
// The autostart box writes its entry at once, main.ini untouched.
void TstRenovix::configuracion()
{
    // Stored as 5 hours with the timer on.
    preferencias(QStringLiteral("Interval"), QStringLiteral("5"));
    preferencias(QStringLiteral("IntervalUnid"), QStringLiteral("1"));
    preferencias(QStringLiteral("actInterval"), QStringLiteral("S"));
    TfrConfig f;
    QVERIFY(f.isVisible() && !f.isMinimized());
    QVERIFY(f.Timer->Enabled());

    // Opening the settings stops the timer.
    f.aConfiguracion->trigger();
    QVERIFY(!f.Timer->Enabled());
    QVERIFY(f.isVisible() && !f.isMinimized());
    QCOMPARE(f.windowTitle(), QStringLiteral("Configuración"));
    QCOMPARE(f.edInterval->value(), 5);
    f.edInterval->setValue(42);
    // close() returns false: the window stays, the edit to 42 is dropped, and the timer stays
    // stopped until saved.
    QVERIFY(!f.close());
    QVERIFY(f.isVisible() && !f.isMinimized());
    QVERIFY(!f.Timer->Enabled());
    f.aConfiguracion->trigger();
    QCOMPARE(f.edInterval->value(), 5);

    // Unticking the box disables both interval fields; ticking it enables them again.
    QTest::mouseClick(f.ckinterval, Qt::LeftButton);
    QVERIFY(!f.edInterval->isEnabled());
    QVERIFY(!f.edIntervalUnid->isEnabled());
    QTest::mouseClick(f.ckinterval, Qt::LeftButton);
    QVERIFY(f.edInterval->isEnabled());

    const QByteArray antes = ini();
    // The autostart entry under XDG_CONFIG_HOME. Ticking writes it pointing at this executable and
    // unticking removes it, and neither touches main.ini.
    const QString entrada = TkqAutoRunCheckBox::FicheroEntrada(QStringLiteral("duzizo"));
    QVERIFY(!f.kqAutoRunCheckBox1->isChecked());
    QTest::mouseClick(f.kqAutoRunCheckBox1, Qt::LeftButton);
    QCOMPARE(TkqAutoRunCheckBox::ProgramaEntrada(entrada), QCoreApplication::applicationFilePath());
    QCOMPARE(ini(), antes);
    QTest::mouseClick(f.kqAutoRunCheckBox1, Qt::LeftButton);
    QVERIFY(!QFile::exists(entrada));

    f.edInterval->setValue(3);
    f.edIntervalUnid->setCurrentIndex(2);
    // Saving stores all three settings and rearms the timer while the window stays shown.
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(carpeta->get(QStringLiteral("Preferencias"), QStringLiteral("Interval")), QStringLiteral("3"));
    QCOMPARE(carpeta->get(QStringLiteral("Preferencias"), QStringLiteral("ActInterval")), QStringLiteral("S"));
    QCOMPARE(carpeta->get(QStringLiteral("Preferencias"), QStringLiteral("Intervalunid")), QStringLiteral("2"));
    QVERIFY(f.Timer->Enabled());
    // 3 days is 3 × 86 400 000 ms.
    QCOMPARE(f.Timer->Interval(), qint64(3) * 86400000);
    QVERIFY(f.isVisible() && !f.isMinimized());
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

void TstRenovix::unidadIlegible_data()
{
    QTest::addColumn<QString>("unidad");
    QTest::newRow("más allá de la lista") << "7";
    QTest::newRow("negativa") << "-1";
    QTest::newRow("no es un número") << "horas";
}

// A stored unit outside the list counts as minutes: the window shows
// "minutos", and "Grabar cambios" stores what it showed.
void TstRenovix::unidadIlegible()
{
    QFETCH(QString, unidad);
    preferencias(QStringLiteral("Interval"), QStringLiteral("10"));
    preferencias(QStringLiteral("IntervalUnid"), unidad);
    preferencias(QStringLiteral("actInterval"), QStringLiteral("S"));
    TfrConfig f;
    f.aConfiguracion->trigger();
    // The window must be exposed before the click on BitBtn1 reaches it.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.edIntervalUnid->currentText(), QStringLiteral("minutos"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    // Saving writes 0, the unit that was shown, not the unreadable stored one. 10 minutes is 600
    // 000 ms.
    QCOMPARE(carpeta->get(QStringLiteral("Preferencias"), QStringLiteral("IntervalUnid")), QStringLiteral("0"));
    QCOMPARE(f.Timer->Interval(), qint64(600000));

    // Read back, the same ten minutes.
    TfrConfig otra;
    // A second window reading the saved values gets the same ten minutes.
    QCOMPARE(otra.edIntervalUnid->currentText(), QStringLiteral("minutos"));
    QCOMPARE(otra.Timer->Interval(), qint64(600000));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

void TstRenovix::menu()
{
    TfrConfig f;
    QStringList nombres, textos;
    // Object names and texts in menu order. Separators show as empty texts.
    for (const QAction *a : f.PopupMenu1->actions()) {
        nombres << a->objectName();
        textos << a->text();
    }
    QCOMPARE(nombres, (QStringList{"Actualizaahora1", "N2", "aConfiguracion", "N3", "aEjecutar", "N1", "acrono",
                                   "acalc", "N4", "aAcercade", "sep1", "aSalir"}));
    QCOMPARE(textos, (QStringList{"Actualiza ahora!!!", "", "Configuracion", "", "Ejecutar Duvodivuz", "", "Cronometro",
                                  "Calculadora", "", "Acerca de...", "", "Salir"}));
    // The default item is aEjecutar, which is what a double click runs.
    QCOMPARE(f.PopupMenu1->defaultAction(), f.aEjecutar);
    // Without a tray the window's menu bar carries the same menu.
    QVERIFY(!f.HayBandeja());
    QVERIFY(f.findChild<QMenuBar *>()->actions().contains(f.PopupMenu1->menuAction()));

    const QString vz = ProgramaSuite(QStringLiteral("vz"));
    // Only DoubleClick starts the program, with no arguments. The other activation reasons start
    // nothing.
    f.IconActivated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(carpeta->launcher->started.size(), 1);
    QCOMPARE(carpeta->launcher->started.last().program, vz);
    QVERIFY(carpeta->launcher->started.last().args.isEmpty());
    for (auto motivo : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick})
        f.IconActivated(motivo);
    QCOMPARE(carpeta->launcher->started.size(), 1);
    // While actions are locked, the default item does nothing.
    f.LockActions(true);
    f.ExecuteDefaultMenuItem();
    QCOMPARE(carpeta->launcher->started.size(), 1);
    f.LockActions(false);

    QVERIFY(carpeta->dialogs->shown.isEmpty());

    // A failed launch shows one message naming the program's path, and no request is ever made.
    carpeta->launcher->succeed = false;
    f.ExecuteDefaultMenuItem();
    QCOMPARE(carpeta->dialogs->texts(), QStringList{QStringLiteral("No se ha podido iniciar el programa ") + vz});
    QCOMPARE(servidor->peticiones.size(), 0);
}

void TstRenovix::calculadora_data()
{
    QTest::addColumn<QStringList>("presentes");   // "!" first: not executable
    QTest::addColumn<QString>("elegida");         // "" when none may be found
    // The calculator is the first program of a fixed list found executable on PATH, whatever the
    // folder holds. xcalc is not taken at all.
    QTest::newRow("list order, not folder order") << QStringList{"xcalc", "kcalc"} << "kcalc";
    QTest::newRow("first of the list") << QStringList{"kcalc", "gnome-calculator"} << "gnome-calculator";
    QTest::newRow("last of the list") << QStringList{"qalculate-gtk"} << "qalculate-gtk";
    QTest::newRow("a file that does not run") << QStringList{"!kcalc"} << "";
    QTest::newRow("none") << QStringList{} << "";
}

void TstRenovix::calculadora()
{
    QFETCH(QStringList, presentes);
    QFETCH(QString, elegida);
    QTemporaryDir bin;
    // A copy, so the '!' mark can be stripped from the file name.
    for (QString nombre : presentes) {
        const bool ejecutable = !nombre.startsWith(u'!');
        nombre.remove(u'!');
        QFile p(QDir(bin.path()).filePath(nombre));
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write("#!/bin/sh\n");
        p.close();
        // Without the execute bit the file is passed over.
        p.setPermissions(ejecutable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    : QFile::ReadOwner | QFile::WriteOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the temporary folder, so nothing from the real system is found. The guard
    // restores PATH when the function leaves, a failed check included.
    qputenv("PATH", bin.path().toUtf8());
    auto restaurar = qScopeGuard([&path] { qputenv("PATH", path); });
    TfrConfig f;

    f.acalc->trigger();

    // None found: nothing is launched, and one message mentions calculadora.
    if (elegida.isEmpty()) {
        QVERIFY(carpeta->launcher->started.isEmpty());
        QCOMPARE(carpeta->dialogs->shown.size(), 1);
        QVERIFY(carpeta->dialogs->shown.first().text.contains(QStringLiteral("calculadora")));
    } else {
        QCOMPARE(carpeta->launcher->started.size(), 1);
        QCOMPARE(carpeta->launcher->started.first().program, QDir(bin.path()).filePath(elegida));
        QVERIFY(carpeta->dialogs->shown.isEmpty());
    }
}

// "Cronometro": the suite's "crono" from the program folder when it is
// there and runs, else the desktop's own stopwatch found on the PATH.
void TstRenovix::cronometro_data()
{
    QTest::addColumn<QString>("propio");          // "crono" of the program folder: "" none, "!" not executable
    QTest::addColumn<QStringList>("presentes");   // on the PATH
    QTest::addColumn<QString>("elegido");         // "crono": the program folder's; "" when none may be found
    QTest::newRow("the suite's own") << "crono" << QStringList{"gnome-clocks"} << "crono";
    QTest::newRow("own only") << "crono" << QStringList{} << "crono";
    // The own "crono" without the execute bit gives way to the PATH.
    QTest::newRow("own that does not run") << "!crono" << QStringList{"kclock"} << "kclock";
    QTest::newRow("desktop stopwatch") << "" << QStringList{"gnome-clocks"} << "gnome-clocks";
    // kclock comes before kronometer on the list, whatever the PATH holds.
    QTest::newRow("list order") << "" << QStringList{"kronometer", "kclock"} << "kclock";
    QTest::newRow("none") << "" << QStringList{} << "";
}

void TstRenovix::cronometro()
{
    QFETCH(QString, propio);
    QFETCH(QStringList, presentes);
    QFETCH(QString, elegido);
    const auto crear = [](const QString &ruta, bool ejecutable) {
        QFile p(ruta);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write("#!/bin/sh\n");
        p.close();
        p.setPermissions(ejecutable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    : QFile::ReadOwner | QFile::WriteOwner);
    };
    // The own "crono" goes where ProgramaSuite places it, with its execute bit set by the mark.
    if (!propio.isEmpty())
        crear(ProgramaSuite(QStringLiteral("crono")), !propio.startsWith(u'!'));
    QTemporaryDir bin;
    for (const QString &nombre : presentes)
        crear(QDir(bin.path()).filePath(nombre), true);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    auto restaurar = qScopeGuard([&path] { qputenv("PATH", path); });
    TfrConfig f;

    f.acrono->trigger();

    if (elegido.isEmpty()) {
        QVERIFY(carpeta->launcher->started.isEmpty());
        QCOMPARE(carpeta->dialogs->texts(), QStringList{QString::fromUtf8("No se ha encontrado ningún cronómetro en este ordenador.")});
    } else {
        QCOMPARE(carpeta->launcher->started.size(), 1);
        // "crono" means the program-folder path; any other name is looked for in the temporary
        // bin.
        const QString programa = elegido == QLatin1String("crono") ? ProgramaSuite(elegido) : QDir(bin.path()).filePath(elegido);
        QCOMPARE(carpeta->launcher->started.first().program, programa);
        QVERIFY(carpeta->launcher->started.first().args.isEmpty());
        QVERIFY(carpeta->dialogs->shown.isEmpty());
    }
}

// A "crono" with the execute bit that the system cannot run gives way to
// the desktop's stopwatch, really started here; with none, it is named in
// the message.
void TstRenovix::cronometroQueNoArranca_data()
{
    QTest::addColumn<QByteArray>("propio");       // the bytes of "crono"
    QTest::addColumn<bool>("escritorio");         // a desktop stopwatch on the PATH
    QTest::newRow("not a program") << QByteArray("MZ\x90\x00 not for this system\n") << true;
    QTest::newRow("interpreter missing") << QByteArray("#!/no/such/interpreter\n") << true;
    QTest::newRow("interpreter missing, no other") << QByteArray("#!/no/such/interpreter\n") << false;
    // Started, but the system cannot run what it hands over to (127, as
    // for a library missing): also no stopwatch.
    QTest::newRow("program behind it missing") << QByteArray("#!/bin/sh\nexec /no/such/program\n") << true;
    QTest::newRow("program behind it missing, no other") << QByteArray("#!/bin/sh\nexec /no/such/program\n") << false;
}

void TstRenovix::cronometroQueNoArranca()
{
    QFETCH(QByteArray, propio);
    QFETCH(bool, escritorio);
    // Writes the exact bytes and sets the execute bit, checking each step.
    const auto crear = [](const QString &ruta, const QByteArray &bytes) {
        QFile p(ruta);
        QVERIFY(p.open(QIODevice::WriteOnly));
        QCOMPARE(p.write(bytes), bytes.size());
        p.close();
        QVERIFY(p.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    };
    const QString crono = ProgramaSuite(QStringLiteral("crono"));
    crear(crono, propio);
    QTemporaryDir bin;
    const QString marca = QDir(bin.path()).filePath(QStringLiteral("arrancado"));
    if (escritorio)
        crear(QDir(bin.path()).filePath(QStringLiteral("gnome-clocks")), "#!/bin/sh\necho x > '" + QFile::encodeName(marca) + "'\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    // With the instance cleared, programs are really started, as the marker shows. The guard puts
    // the folder's launcher back along with PATH.
    Launcher::setInstance(nullptr);
    auto restaurar = qScopeGuard([this, &path] {
        qputenv("PATH", path);
        Launcher::setInstance(carpeta->launcher);
    });
    TfrConfig f;

    f.acrono->trigger();

    if (escritorio) {
        // The start is asynchronous, so the test waits for the marker. The failed own "crono"
        // shows no dialog.
        QTRY_VERIFY(QFileInfo::exists(marca));
        QVERIFY(carpeta->dialogs->shown.isEmpty());
    } else {
        // With no alternative, the message names the own "crono" path.
        QTRY_COMPARE(carpeta->dialogs->texts(), QStringList{"No se ha podido iniciar el programa " + crono});
    }
}

// Without a tray the window is the program: it starts shown as an ordinary
// window, not on top of other programs' messages; closing it leaves it
// there, a minimise by the user is kept, and only "Salir" ends the program.
void TstRenovix::ventanaSustituta()
{
    TfrConfig f;
    QVERIFY(!f.HayBandeja());
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.isVisible());
    QVERIFY(!f.isMinimized());
    QVERIFY(!f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    bool cerrada = true, minimizada = false;
    // The steps run from inside exec(). At 0 ms the settings are opened and the window closed. At
    // 50 ms the test records whether closing hid or minimised the window, then minimises it. At
    // 100 ms it records that the window is visible and minimised, then triggers Salir.
    QTimer::singleShot(0, &f, [&] {
        f.aConfiguracion->trigger();
        f.close();
    });
    QTimer::singleShot(50, &f, [&] {
        cerrada = !f.isVisible() || f.isMinimized();
        f.setWindowState(Qt::WindowMinimized);
    });
    QTimer::singleShot(100, &f, [&] {
        minimizada = f.isVisible() && f.isMinimized();
        f.aSalir->trigger();
    });
    // Ends the loop with 99 if Salir does not, failing the comparison below.
    Guardia guardia;
    // Salir ends the event loop with 0.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!cerrada);
    QVERIFY(minimizada);
    QVERIFY(!f.isVisible());
}

// "Salir" while the page is still awaited ends the program then, not when
// the server gives up; nothing is written.
void TstRenovix::salirDuranteConsulta()
{
    preferencias(QStringLiteral("EURIBOR"), QStringLiteral("3,1"));
    TfrConfig f;
    // A limit longer than Guardia's 20 s, so exec() returning 0 shows that Salir, not the limit,
    // ended the wait.
    f.wwwEuribor->PlazoRespuesta = 60000;
    servidor->modo = ServidorWeb::Callar;
    // Salir is triggered as soon as the request arrives, while the refresh is still waiting.
    servidor->alRecibir = [&f] { f.aSalir->trigger(); };
    const QByteArray antes = ini();
    // The refresh starts from inside exec(), so Salir's exit reaches this loop.
    QTimer::singleShot(0, &f, [&f] { f.Actualizaahora1->trigger(); });
    Guardia guardia;
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(servidor->peticiones.size(), 1);
    QCOMPARE(ini(), antes);
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

QTEST_MAIN(TstRenovix)
#include "tst_renovix.moc"
