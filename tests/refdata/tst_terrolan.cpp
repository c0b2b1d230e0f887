// Terrolan's wizard driven as a user drives it, against python3 -m
// http.server serving what paises writes (Spain's package and the
// catalogue, made from the shipped data) and against a local server that
// stalls; and the catalogue, package-name, size and progress rules as
// functions.
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "discopequeno.h"
#include "dmgen.h"
#include "espana.h"
#include "frdescarga.h"
#include "frterrolan.h"
#include "kqdataset.h"
#include "testutil.h"
#include "uexp_int.h"
#include "uconexion.h"
#include "uhttp.h"
#include "uterrolan.h"
#include "uzip.h"

using espana::tablas;

namespace {

// Exact text of the wizard's success box; instala, otrosServidores and segundoTerrolan compare the
// whole list of messages against it, and paqueteNoCabe uses it as a prefix, so any change of
// wording fails all four.
const QString Exito = QStringLiteral("La base de datos se instalo correctamente");

// Every entry of a folder, hidden ones and folders too, with the bytes of the files.
QMap<QString, QByteArray> entradas(const QString &carpeta)
{
    // Keyed by file name, so the map's keys come out sorted, which is the order the tests compare
    // them in.
    QMap<QString, QByteArray> r;
    const QDir dir(carpeta);
    // Hidden entries are listed so that a private download folder or a lock file left behind shows
    // up as a difference in the before-and-after snapshots.
    for (const QFileInfo &f : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        r.insert(f.fileName(), f.isDir() ? QByteArray("<carpeta>") : testutil::leer(f.filePath()));
    return r;
}

// The three tables as they are after Spain alone was installed from the shipped data.
QStringList tablasEspana()
{
    // Built in the "ES|…" shapes that tablas() is compared against: the country first, then every
    // province, then every town, in the order the shipped CSV files list them.
    QStringList r{QStringLiteral("ES|España")};
    for (const espana::Fila &p : espana::leerCsv(QStringLiteral("provincias")))
        r << QStringLiteral("ES|%1|%2").arg(p.provincia).arg(p.nombre);
    for (const espana::Fila &m : espana::leerCsv(QStringLiteral("municipios")))
        r << QStringLiteral("ES|%1|%2|%3").arg(m.provincia).arg(m.numero).arg(m.nombre);
    return r;
}

// Writes a file whole, creating its folders first, so a path such as "grande/wzpaises.ini" works
// on an empty server root.
void grabar(const QString &fichero, const QByteArray &datos)
{
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    QFile f(fichero);
    // QVERIFY and QCOMPARE here return only from this helper on failure; the failure is still
    // recorded against the running test, but the caller goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(datos), datos.size());
}

// Scripted answers that also note, at each message, the download windows
// in sight: always on top, one would cover the box.
class DialogosALaVista : public ScriptedDialogs {
public:
    // The tests expect exactly {0}: one message, and no download window visible when it came up.
    QList<int> descargasVisibles;   // one count per message

    void showMessage(const QString &text) override
    {
        anotar();
        ScriptedDialogs::showMessage(text);
    }
    int mensajeDlg(const QString &text, int type, const QList<int> &buttons, int number) override
    {
        anotar();
        return ScriptedDialogs::mensajeDlg(text, type, buttons, number);
    }
    int question(const QString &text, MsgIcon icon, const QList<int> &buttons) override
    {
        anotar();
        return ScriptedDialogs::question(text, icon, buttons);
    }

private:
    // Counts the top-level TfrDescarga windows visible at the moment a message is asked for; the
    // bool adds 0 or 1 for each widget.
    void anotar()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<TfrDescarga *>(w) && w->isVisible();
        descargasVisibles << n;
    }
};

// A program folder whose database holds a second country beside the
// fixture's bit of Spain, with Terrolan pointed at `base`.
struct Puesto {
    // The member pf is built before this body runs, so the data module opens the program folder's
    // database; members go in reverse order, so dm is destroyed before pf.
    explicit Puesto(const QString &base)
    {
        dm = std::make_unique<Tdmgeneral>();
        // A second country beside Spain, so that an install can be seen to replace the rows of
        // every country and not only Spain's.
        ExecSQL(QStringLiteral("insert into FMPAIS values ('FR', 'Francia')"));
        ExecSQL(QStringLiteral("insert into provincias values ('FR', 75, 'Paris')"));
        ExecSQL(QStringLiteral("insert into pueblos values ('FR', 75, 56, 'Paris')"));
        // Points downloads at `base`; the catalogue and the package are both fetched from under
        // this address.
        pf.set(QStringLiteral("Web"), QStringLiteral("Descargas"), base);
    }
    QString fichero(const QString &nombre) const { return QDir(pf.path()).filePath(nombre); }

    testutil::ProgramFolder pf;
    std::unique_ptr<Tdmgeneral> dm;
};

// Answers the catalogue; any other file as `modo` says, never whole.
class ServidorLento : public QObject {
public:
    // Each mode decides how Atender answers any request that is not for the catalogue; the
    // catalogue itself is always sent whole and the connection closed.
    enum Modo {
        Callar,     // not a byte
        Cortar,     // the head and part of the body, then nothing
        Gotear,     // one byte every 50 ms, never the end
        GotearTodo, // the head too comes a byte every 50 ms
        Anunciar,   // a head announcing 40,000,000 bytes
        Abierta,    // the package whole with its length, the connection kept open
        Trozos,     // the package whole in chunks, the connection kept open
        TrasOtro,   // as Abierta, once another catalogue has been asked for
    };

    // Called before the mode's answer for every request other than the catalogue; segundoTerrolan
    // uses it to start a second process at that moment.
    std::function<void()> alPedirPaquete;   // runs when the package is asked for

    ServidorLento(const QByteArray &catalogo, Modo modo, const QByteArray &paquete = {})
        : FCatalogo(catalogo), FModo(modo), FPaquete(paquete)
    {
        // Port 0 lets the system pick a free port; base() reads back the one chosen.
        FServidor.listen(QHostAddress::LocalHost, 0);
        connect(&FServidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServidor.nextPendingConnection()) {
                // Sockets become children of the server, so any still open go with it; those the
                // client closes delete themselves.
                s->setParent(this);
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { Atender(s); });
            }
        });
    }
    // Only the end of the requested path matters to Atender, so the "/plugins/" part is arbitrary.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/plugins/").arg(FServidor.serverPort()); }

private:
    // Requests are gathered per socket until the blank line that ends the head; any request body
    // is ignored.
    void Atender(QTcpSocket *s)
    {
        QByteArray &pedido = FPedidos[s];
        pedido += s->readAll();
        if (!pedido.contains("\r\n\r\n"))
            return;
        // The path is the second word of the request line: "GET /plugins/wzpaises.ini HTTP/1.1"
        // gives "/plugins/wzpaises.ini".
        const QByteArray ruta = pedido.left(pedido.indexOf("\r\n")).split(' ').value(1);
        // Cleared so that a second request on the same kept-open connection is read from its own
        // start.
        pedido.clear();
        if (ruta.endsWith("/wzpaises.ini")) {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(FCatalogo.size())
                     + "\r\nConnection: close\r\n\r\n" + FCatalogo);
            s->disconnectFromHost();
            // A package held back in TrasOtro mode is sent now; std::exchange clears the slot, so
            // it is sent once, and the QPointer is null if that socket has already gone.
            if (FRetenido)
                Entero(std::exchange(FRetenido, nullptr));
            return;
        }
        if (alPedirPaquete)
            alPedirPaquete();
        switch (FModo) {
        case Callar:
            break;
        case Cortar:
            // Announces 100,000 bytes, sends 1,000 and then nothing, with the connection left
            // open.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 'x'));
            break;
        case Gotear: {
            // The head comes whole, then one byte every 50 ms; the timer is a child of the socket,
            // so it stops when the socket goes.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            auto *reloj = new QTimer(s);
            connect(reloj, &QTimer::timeout, s, [s] { s->write("x"); });
            reloj->start(50);
            break;
        }
        case GotearTodo: {
            // The head is fed a byte every 50 ms too: its 43 bytes take about 2.15 s, longer than
            // the 1,000 ms deadlines fallos sets, while bytes never stop arriving.
            auto *resto = new QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            auto *reloj = new QTimer(s);
            // The pending head lives on the heap for the timer's lambda and is freed when the
            // timer is destroyed along with its socket.
            connect(reloj, &QTimer::destroyed, [resto] { delete resto; });
            connect(reloj, &QTimer::timeout, s, [s, resto] {
                s->write(resto->isEmpty() ? QByteArray("x") : resto->left(1));
                if (!resto->isEmpty())
                    resto->remove(0, 1);
            });
            reloj->start(50);
            break;
        }
        case Anunciar:
            // 40,000,000 bytes is more than 32 MiB (33,554,432), the limit named in the message
            // fallos expects.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 40000000\r\n\r\n" + QByteArray(1000, 'x'));
            break;
        case Abierta:
            // Length given and connection kept open, so the client can only find the end from
            // Content-Length.
            Entero(s);
            break;
        case TrasOtro:
            // Held unanswered until any client asks for a catalogue.
            FRetenido = s;
            break;
        case Trozos: {
            // No Content-Length, so the client must find the end from the zero-sized chunk.
            s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // Pieces of odd sizes, with an extension on one size line.
            for (qsizetype i = 0, n = 1; i < FPaquete.size(); i += n, n = n * 7 % 40000 + 1) {
                const QByteArray trozo = FPaquete.mid(i, n);
                // Each size line is the chunk's actual length in hexadecimal.
                s->write(QByteArray::number(trozo.size(), 16) + (n == 7 ? ";x=y" : "") + "\r\n" + trozo + "\r\n");
            }
            // The zero-sized chunk ends the body, and a trailer line comes before the final blank
            // line.
            s->write("0\r\nX-Cola: 1\r\n\r\n");
            break;
        }
        }
    }

    // Sends the whole package with keep-alive and no close; a null socket sends nothing.
    void Entero(QTcpSocket *s)
    {
        if (s)
            s->write("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: "
                     + QByteArray::number(FPaquete.size()) + "\r\n\r\n" + FPaquete);
    }

    QByteArray FCatalogo;
    Modo FModo;
    QByteArray FPaquete;
    // The socket whose package request TrasOtro is holding; a QPointer, so it becomes null if that
    // socket is deleted first.
    QPointer<QTcpSocket> FRetenido;
    QTcpServer FServidor;
    // Partial request bytes for each socket, until a full head has come.
    QHash<QTcpSocket *, QByteArray> FPedidos;
};

} // namespace

// Pure functions are tested first; the wizard tests after lista drive TForm1 against the python
// server or a ServidorLento.
class TestTerrolan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void catalogo();
    void nombresPaquete_data();
    void nombresPaquete();
    void tamanos_data();
    void tamanos();
    void progreso_data();
    void progreso();
    void restosDeDescarga();
    void lectorHttp_data();
    void lectorHttp();
    void peticion_data();
    void peticion();

    void sinBaseDeDatos_data();
    void sinBaseDeDatos();
    void lista();
    void instala();
    void paqueteNoCabe();
    void otrosServidores_data();
    void otrosServidores();
    void segundoTerrolan();
    void discoLleno();
    void descargaEnDiscoLleno();
    void fallos_data();
    void fallos();
    void catalogoFalla_data();
    void catalogoFalla();

private:
    // Each folder named here is prepared by initTestCase for one outcome, such as "ok", "roto" or
    // "grande".
    QString base(const QString &carpeta) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/").arg(FPuerto).arg(carpeta);
    }
    QString servido(const QString &ruta) const { return QDir(FRaiz.path()).filePath(ruta); }

    // Root of everything the python server serves; it is removed when the test object is
    // destroyed.
    QTemporaryDir FRaiz;     // what the python server serves
    QProcess FPython;
    int FPuerto = 0;
    // Kept so that tests can build stalling servers and check downloaded files against the same
    // bytes.
    QByteArray FCatalogo;    // as paises wrote it
    QByteArray FPaquete;     // Spain's package, as paises wrote it
};

// Builds a database from the shipped data, lets paises write the catalogue and Spain's package
// into "ok", then makes altered copies in other folders and starts python3's http.server on that
// root.
void TestTerrolan::initTestCase()
{
    // Spain's package and the catalogue, written by paises' own functions
    // from a database that holds the shipped data.
    QTemporaryDir origen;
    const QString fichero = QDir(origen.path()).filePath(QStringLiteral("origen.sqlite"));
    QVERIFY(testutil::crearBaseDatos(fichero, false));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("origen"));
        db.setDatabaseName(fichero);
        QVERIFY(db.open());
        QVERIFY(espana::cargar(QStringLiteral("origen")));
        QVERIFY(QDir().mkpath(servido(QStringLiteral("ok"))));
        // The connection is passed by name, so the writer reads from the database just loaded.
        GenerarFicheroMaestro(servido(QStringLiteral("ok")), QStringLiteral("origen"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("origen"));
    FCatalogo = testutil::leer(servido(QStringLiteral("ok/wzpaises.ini")));
    FPaquete = testutil::leer(servido(QStringLiteral("ok/espa_a.int.zlib")));
    // These exact key lines are what the "ruta" and "lineas" folders replace, so the edits below
    // fail silently if the generator writes them differently.
    QVERIFY(FCatalogo.contains("filename=espa_a.int.zlib"));
    QVERIFY(FCatalogo.contains("nlines=52"));

    // One folder of the server for each way a download goes wrong.
    const auto poner = [this](const QString &carpeta, const QByteArray &catalogo, const QByteArray &paquete) {
        grabar(servido(carpeta + QStringLiteral("/wzpaises.ini")), catalogo);
        if (!paquete.isNull())
            grabar(servido(carpeta + QStringLiteral("/espa_a.int.zlib")), paquete);
    };
    QByteArray roto = FPaquete;
    // XOR-ing the middle byte with 0x55 keeps the package's size but breaks its contents.
    roto[roto.size() / 2] = char(roto.at(roto.size() / 2) ^ 0x55);
    poner(QStringLiteral("falta"), FCatalogo, QByteArray());
    poner(QStringLiteral("roto"), FCatalogo, roto);
    // A valid compressed stream whose second line is the one the expected message in fallos names
    // as bad.
    poner(QStringLiteral("linea"), FCatalogo, ComprimirDatos("0000#ES#España\r\n0001#x#Mal\r\n"));
    // The catalogue names a package outside its folder; fallos expects the name to be refused
    // before anything is fetched.
    poner(QStringLiteral("ruta"), QByteArray(FCatalogo).replace("filename=espa_a.int.zlib", "filename=../x.int.zlib"),
          FPaquete);
    // The catalogue offers France, but the file it names is still Spain's.
    poner(QStringLiteral("otro"), QByteArray(FCatalogo).replace("pais0=ES", "pais0=FR").replace("[ES]", "[FR]"),
          FPaquete);
    // The catalogue promises 51 provinces against the package's 52.
    poner(QStringLiteral("lineas"), QByteArray(FCatalogo).replace("nlines=52", "nlines=51"), FPaquete);
    // A server that answers 200 with nothing, or with a stream that holds nothing.
    poner(QStringLiteral("paq-vacio"), FCatalogo, QByteArray(""));
    poner(QStringLiteral("paq-sinpais"), FCatalogo, ComprimirDatos(QByteArray()));
    // A good package where "../x.int.zlib" leads from "ruta/": fetching it would install it.
    grabar(servido(QStringLiteral("x.int.zlib")), FPaquete);
    // One byte over MaxCatalogo; the row in catalogoFalla expects the "más de 1 MiB" message.
    grabar(servido(QStringLiteral("grande/wzpaises.ini")), QByteArray(MaxCatalogo + 1, 'x'));
    // A folder without a catalogue, so asking for the catalogue gives a 404.
    QVERIFY(QDir().mkpath(servido(QStringLiteral("vacio"))));
    // Catalogues a server may answer with 200 that are none.
    grabar(servido(QStringLiteral("cat-vacio/wzpaises.ini")), QByteArray(""));
    grabar(servido(QStringLiteral("cat-html/wzpaises.ini")),
           "<!DOCTYPE html>\r\n<html><head><title>Mantenimiento</title></head>\r\n"
           "<body><p>Volvemos enseguida.</p></body></html>\r\n");
    grabar(servido(QStringLiteral("cat-sinpaises/wzpaises.ini")), "[main]\r\nversion=2006.1.1\r\n");
    grabar(servido(QStringLiteral("cat-sinseccion/wzpaises.ini")),
           "[main]\r\nversion=2006.1.1\r\npais0=ES\r\n[FR]\r\nname=Francia\r\n");

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 no está instalado");
    FPython.setStandardErrorFile(QProcess::nullDevice());
    // -u unbuffers the output, so the "port N" banner arrives at once; port 0 lets the system
    // choose; the request log on stderr is discarded.
    FPython.start(python, {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                           QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                           FRaiz.path(), QStringLiteral("0")});
    static const QRegularExpression puerto(QStringLiteral("port (\\d+)"));
    QByteArray salida;
    // One 20 s deadline covers every read of the banner.
    QDeadlineTimer plazo(20000);
    // The wait is at least 1 ms, so an expired deadline still gives one last short wait instead of
    // a zero one.
    while (FPuerto == 0 && FPython.waitForReadyRead(int(std::max<qint64>(1, plazo.remainingTime())))) {
        salida += FPython.readAllStandardOutput();
        const QRegularExpressionMatch m = puerto.match(QString::fromLatin1(salida));
        if (m.hasMatch())
            FPuerto = m.captured(1).toInt();
    }
    // On failure, prints whatever the server wrote, for instance an error from python.
    QVERIFY2(FPuerto > 0, salida.constData());
}

void TestTerrolan::cleanupTestCase()
{
    // Asks politely first and kills only if the server has not ended within 5 s.
    if (FPython.state() != QProcess::NotRunning) {
        FPython.terminate();
        if (!FPython.waitForFinished(5000))
            FPython.kill();
        FPython.waitForFinished(5000);
    }
}

// Mixes good entries with a wrongly cased key, a non-country key, an over-long section name and an
// over-long file name, then checks which entries survive and how they are cut.
void TestTerrolan::catalogo()
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("wzpaises.ini"));
    const QString largo = QString(60, u'L');
    // The section header carries the name cut to AnchoSeccionCatalogo characters, so that entry is
    // found only if the reader cuts the key from pais2 to the same width.
    grabar(fichero, QStringLiteral("[main]\r\nversion=2006.1.1\r\npais0=ES\r\nPais1=FR\r\nversion2=x\r\n"
                                   "pais2=%1\r\npaisX=PT\r\n"
                                   "[ES]\r\nname=España\r\nfilename=espa_a.int.zlib\r\nnlines=52\r\n"
                                   "[FR]\r\nname=Francia\r\nfilename=francia.int.zlib\r\nnlines=96\r\n"
                                   "[%2]\r\nname=Largo\r\nfilename=%3.int.zlib\r\nnlines=1\r\n"
                                   "[PT]\r\nname=Portugal\r\nfilename=portugal.int.zlib\r\nnlines=20\r\n")
                        .arg(largo, largo.left(AnchoSeccionCatalogo), QString(120, u'f'))
                        .toLatin1());
    const TCatalogo c = LeerCatalogo(fichero);
    QCOMPARE(c.Version, QStringLiteral("2006.1.1"));
    // "Pais1" is not spelled as the writer spells the keys.
    QStringList textos;
    for (const TEntradaCatalogo &e : c.Entradas)
        textos << e.Texto();
    // "name (nlines)" for each entry kept; Pais1's France is absent, while pais0, pais2 and paisX
    // each give an entry.
    QCOMPARE(textos, (QStringList{QStringLiteral("España (52)"), QStringLiteral("Largo (1)"),
                                  QStringLiteral("Portugal (20)")}));
    QCOMPARE(c.Entradas.at(0).Fichero, QStringLiteral("espa_a.int.zlib"));
    QCOMPARE(c.Entradas.at(1).Seccion.size(), AnchoSeccionCatalogo);
    // 120 'f's plus ".int.zlib" is cut to AnchoNombreCatalogo characters, and the cut name no
    // longer passes as a package name.
    QCOMPARE(c.Entradas.at(1).Fichero.size(), AnchoNombreCatalogo);
    QVERIFY(!NombrePaqueteValido(c.Entradas.at(1).Fichero));

    // A missing file gives an empty catalogue with no version.
    const TCatalogo nada = LeerCatalogo(dir.filePath(QStringLiteral("no.ini")));
    QVERIFY(nada.Entradas.isEmpty());
    QVERIFY(nada.Version.isEmpty());
}

// By these rows, a name is a non-empty stem of lower-case letters, digits and underscores followed
// by exactly ".int.zlib"; separators, upper case, any tail, a newline or a query are refused.
void TestTerrolan::nombresPaquete_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("valido");
    QTest::newRow("españa") << "espa_a.int.zlib" << true;
    QTest::newRow("cifras") << "c_te_d_ivoire2.int.zlib" << true;
    QTest::newRow("subir") << "../x.int.zlib" << false;
    QTest::newRow("absoluto") << "/etc/x.int.zlib" << false;
    QTest::newRow("carpeta") << "a/x.int.zlib" << false;
    QTest::newRow("barra invertida") << "a\\x.int.zlib" << false;
    QTest::newRow("mayúsculas") << "ESPA_A.int.zlib" << false;
    QTest::newRow("sin nombre") << ".int.zlib" << false;
    QTest::newRow("texto") << "espa_a.int" << false;
    QTest::newRow("cola") << "espa_a.int.zlib.sh" << false;
    QTest::newRow("salto") << "espa_a.int.zlib\n" << false;
    QTest::newRow("consulta") << "espa_a.int.zlib?x=1" << false;
    QTest::newRow("vacío") << "" << false;
}

void TestTerrolan::nombresPaquete()
{
    QFETCH(QString, nombre);
    QFETCH(bool, valido);
    QCOMPARE(NombrePaqueteValido(nombre), valido);
}

// Spanish number style, with "." for thousands and "," for decimals and always two decimals; a
// unit changes only above 1024, so 1024 bytes stays in bytes and 1 MiB stays in ks.
void TestTerrolan::tamanos_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("texto");
    QTest::newRow("2,5 MB") << 2.5 * 1048576 << "2,50 mgs";
    QTest::newRow("500") << 500.0 << "500,00 bytes";
    QTest::newRow("1024 aún en bytes") << 1024.0 << "1.024,00 bytes";
    QTest::newRow("3 ks") << 3072.0 << "3,00 ks";
    QTest::newRow("1 MiB aún en ks") << 1048576.0 << "1.024,00 ks";
}

void TestTerrolan::tamanos()
{
    QFETCH(double, bytes);
    QFETCH(QString, texto);
    QCOMPARE(FormatoTamano(bytes), texto);
}

// Worked case: 1 MiB in 2,000 ms is 524,288 B/s, shown as 512,00 ks/seg; the 2 MiB left at that
// speed take 4 s, hence 00:00:04.
void TestTerrolan::progreso_data()
{
    QTest::addColumn<qint64>("posicion");
    QTest::addColumn<qint64>("maximo");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("texto");
    QTest::newRow("un tercio en 2 s")
        << qint64(1048576) << qint64(3 * 1048576) << qint64(2000)
        << "Componente: .../espa_a.int.zlib \rDescargando: 1.024,00 ks de 3,00 mgs \r"
           "Tiempo restante: 00:00:04\rVelocidad: 512,00 ks/seg";
    // With nothing received the speed is 0, so the time left shows as unknown; 5,000 bytes is 4,88
    // ks.
    QTest::newRow("aún nada") << qint64(0) << qint64(5000) << qint64(300)
                              << "Componente: .../espa_a.int.zlib \rDescargando: 0,00 bytes de 4,88 ks \r"
                                 "Tiempo restante: ??:??:??\rVelocidad: 0,00 bytes/seg";
    // Whole days are dropped: 25 hours to go shows as one.
    QTest::newRow("más de un día") << qint64(1000) << qint64(26000) << qint64(3600000)
                                   << "Componente: .../espa_a.int.zlib \rDescargando: 1.000,00 bytes de 25,39 ks \r"
                                      "Tiempo restante: 01:00:00\rVelocidad: 0,28 bytes/seg";
    QTest::newRow("tamaño desconocido") << qint64(2048) << qint64(-1) << qint64(1000)
                                        << "Componente: .../espa_a.int.zlib \rDescargando: 2,00 ks de ?? \r"
                                           "Tiempo restante: ??:??:??\rVelocidad: 2,00 ks/seg";
}

void TestTerrolan::progreso()
{
    QFETCH(qint64, posicion);
    QFETCH(qint64, maximo);
    QFETCH(qint64, ms);
    QFETCH(QString, texto);
    // The port 8000 address is only text passed to the formatting functions; nothing connects to
    // it.
    const QString direccion = QStringLiteral("http://127.0.0.1:8000/plugins/espa_a.int.zlib");
    QCOMPARE(NombreCorto(direccion), QStringLiteral(".../espa_a.int.zlib"));
    // A 15-character address stays as it is, while a 16-character one gets "..." put in front of
    // it whole; the long address keeps only ".../" and its file name.
    QCOMPARE(NombreCorto(QStringLiteral("http://h/a.zlib")), QStringLiteral("http://h/a.zlib"));
    QCOMPARE(NombreCorto(QStringLiteral("http://h/ab.zlib")), QStringLiteral("...http://h/ab.zlib"));
    // Scheme, host and port only, with no path and no trailing slash.
    QCOMPARE(ServidorDireccion(direccion), QStringLiteral("http://127.0.0.1:8000"));
    QCOMPARE(TextoProgreso(NombreCorto(direccion), posicion, maximo, ms), texto);
}

void TestTerrolan::restosDeDescarga()
{
    // Downloads killed half-way leave their private folders (with a lock
    // whose process is gone, or none); the next start removes them and
    // nothing else: not the folder of a download still running.
    QTemporaryDir carpeta;
    // Leaves main.ini and an installed package as files the cleanup must keep, plus three private
    // folders it must remove.
    QVERIFY(carpeta.isValid());
    const QDir dir(carpeta.path());
    grabar(dir.filePath(QStringLiteral("spain.int.zlib")), "paquete");
    grabar(dir.filePath(QStringLiteral("main.ini")), "[Web]\n");
    QVERIFY(dir.mkpath(QStringLiteral(".terrolan-otra")));
    // Runs "true" to completion, so its pid names a process that no longer runs, for the lock in
    // ".terrolan-matada".
    QProcess muerto;
    muerto.start(QStringLiteral("true"), {});
    QVERIFY(muerto.waitForStarted());
    const qint64 pid = muerto.processId();
    QVERIFY(muerto.waitForFinished());
    // The lock holds the pid, the program name and this machine's host name, one per line.
    grabar(dir.filePath(QStringLiteral(".terrolan-matada/.descarga.lock")),
           QByteArray::number(pid) + "\nTerrolan\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    grabar(dir.filePath(QStringLiteral(".terrolan-matada/spain.int.zlib")), "a medias");
    {
        // A download still in progress: its temporary file sits in its own private folder, which
        // LimpiarRestos must leave alone.
        TFicheroDescargado medio(dir.filePath(QStringLiteral("spain.int.zlib")));
        grabar(medio.Temporal(), "a medias");
        QVERIFY(dir.mkpath(QStringLiteral(".terrolan-vieja/dentro")));
        grabar(dir.filePath(QStringLiteral(".terrolan-vieja/dentro/x.int.zlib")), "resto");
        TFicheroDescargado::LimpiarRestos(carpeta.path());
        // The folder of the running download is the only hidden entry expected to remain after the
        // cleanup.
        const QString suya = QFileInfo(medio.Temporal()).dir().dirName();
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{suya, QStringLiteral("main.ini"), QStringLiteral("spain.int.zlib")}));
        QCOMPARE(testutil::leer(medio.Temporal()), QByteArray("a medias"));
        // Confirmar puts the temporary file in the package's place; after the scope ends, its
        // private folder is gone and spain.int.zlib holds the new bytes.
        medio.Confirmar();
    }
    const QStringList quedan = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(quedan, (QStringList{QStringLiteral("main.ini"), QStringLiteral("spain.int.zlib")}));
    QFile f(dir.filePath(QStringLiteral("spain.int.zlib")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("a medias"));
}

// Each row is an answer's raw bytes, whether the server then closes, and the state, status code
// and body or error prefix expected at the end.
void TestTerrolan::lectorHttp_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<bool>("cierra");       // the server closes after the bytes
    QTest::addColumn<int>("estado");        // TLectorHttp::TEstado at the end
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QByteArray>("cuerpo"); // or the start of the error
    const int fin = TLectorHttp::Terminado;
    const int falla = TLectorHttp::Fallido;
    // Bytes past the announced length are left out of the body.
    QTest::newRow("longitud") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhola!sobra") << false << fin
                              << 200 << QByteArray("hola!");
    // Without a length, an HTTP/1.0 body ends only when the server closes; until then the reader
    // stays EnCuerpo with what has come.
    QTest::newRow("hasta el cierre") << QByteArray("HTTP/1.0 200 OK\r\nServer: x\r\n\r\nhola") << true << fin << 200
                                     << QByteArray("hola");
    QTest::newRow("sin cierre aún") << QByteArray("HTTP/1.0 200 OK\r\n\r\nhola") << false << int(TLectorHttp::EnCuerpo)
                                    << 200 << QByteArray("hola");
    // "Chunked" is matched regardless of case, ";a=b" is skipped, "A" is ten bytes in hexadecimal,
    // and the trailer after the zero chunk is read and dropped.
    QTest::newRow("troceada") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
                                            "4;a=b\r\nho#a\r\nA\r\n0123456789\r\n0\r\nCola: x\r\n\r\n")
                              << false << fin << 200 << QByteArray("ho#a0123456789");
    // A 100 Continue head is skipped, and the 200 that follows is the answer.
    QTest::newRow("100 Continue antes") << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"
                                                      "Content-Length: 2\r\n\r\nok")
                                        << false << fin << 200 << QByteArray("ok");
    QTest::newRow("solo LF") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nok") << false << fin << 200
                             << QByteArray("ok");
    // An error status still has its body read; only the code tells the caller it failed.
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!") << false << fin
                         << 404 << QByteArray("no!");
    QTest::newRow("longitud vacía") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << false << fin
                                    << 200 << QByteArray("");
    // The error names how far the body got, 4 of the 9 bytes announced.
    QTest::newRow("cortada") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhola") << true << falla << 200
                             << QByteArray("el servidor ha cerrado la conexión con la descarga a medias (4 de 9");
    QTest::newRow("trozos cortados") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nho")
                                     << true << falla << 200 << QByteArray("el servidor ha cerrado la conexión con la descarga a medias");
    QTest::newRow("trozo mal") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nho")
                               << false << falla << 200 << QByteArray("la respuesta troceada del servidor no es válida");
    QTest::newRow("gzip") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n") << false << falla
                          << 200 << QByteArray("el servidor envía el fichero con una codificación que no se admite");
    QTest::newRow("dos longitudes") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n")
                                    << false << falla << 200 << QByteArray("la longitud que anuncia el servidor no es válida");
    QTest::newRow("longitud negativa") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false << falla
                                       << 200 << QByteArray("la longitud que anuncia el servidor no es válida");
    QTest::newRow("no es HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << false << falla << 0
                                << QByteArray("la respuesta del servidor no es HTTP");
    QTest::newRow("cierra sin nada") << QByteArray() << true << falla << 0
                                     << QByteArray("el servidor ha cerrado la conexión sin contestar");
    QTest::newRow("cierra a media cabecera") << QByteArray("HTTP/1.1 200 O") << true << falla << 0
                                             << QByteArray("el servidor ha cerrado la conexión a mitad de la cabecera");
    // 70 KiB of header with no end line goes past the 64 KiB limit before any close.
    QTest::newRow("cabecera sin fin") << (QByteArray("HTTP/1.1 200 OK\r\nX: ") + QByteArray(70 * 1024, 'x')) << false
                                      << falla << 0 << QByteArray("la cabecera de la respuesta ocupa más de 64 KiB");
    // A status is three digits; a chunk size, hexadecimal digits.
    const QByteArray noHttp("la respuesta del servidor no es HTTP");
    // A status must be exactly three digits, with no sign and no letters.
    for (const char *estado : {"-10", "+20", "000", "20", "2000", "20x"})
        QTest::newRow(qPrintable(QStringLiteral("estado %1").arg(QLatin1String(estado))))
            << "HTTP/1.1 " + QByteArray(estado) + " OK\r\nContent-Length: 2\r\n\r\nok" << false << falla << 0 << noHttp;
    QTest::newRow("estado sin versión") << QByteArray("HTTP/ 200 OK\r\nContent-Length: 2\r\n\r\nok") << false << falla
                                        << 0 << noHttp;
    const QByteArray trozoMal("la respuesta troceada del servidor no es válida");
    // A chunk size must be bare hexadecimal digits: no sign, no "0x", no spaces.
    for (const char *tamano : {"+5", "0x5", "-0", " ", "5 5"})
        QTest::newRow(qPrintable(QStringLiteral("trozo \"%1\"").arg(QLatin1String(tamano))))
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(tamano) + "\r\nhola!\r\n0\r\n\r\n"
            << false << falla << 200 << trozoMal;
    // A status line with no reason phrase is still accepted.
    QTest::newRow("estado sin razón") << QByteArray("HTTP/1.0 200\r\nContent-Length: 2\r\n\r\nok") << false << fin << 200
                                      << QByteArray("ok");
}

void TestTerrolan::peticion_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<QByteArray>("linea");
    QTest::addColumn<QByteArray>("host");
    // With no path, "/" is sent; the query goes out as written, percent escapes untouched, and a
    // non-default port stays in Host.
    QTest::newRow("sin ruta, con consulta") << "http://127.0.0.1:8000?x=1&y=%C3%B1" << QByteArray("GET /?x=1&y=%C3%B1 HTTP/1.1")
                                            << QByteArray("127.0.0.1:8000");
    QTest::newRow("sin ruta") << "http://servidor" << QByteArray("GET / HTTP/1.1") << QByteArray("servidor");
    // Port 80 is left out of the Host line.
    QTest::newRow("ruta y consulta") << "http://servidor:80/plugins/espa_a.int.zlib?v=2"
                                     << QByteArray("GET /plugins/espa_a.int.zlib?v=2 HTTP/1.1") << QByteArray("servidor");
}

void TestTerrolan::peticion()
{
    QFETCH(QString, direccion);
    QFETCH(QByteArray, linea);
    QFETCH(QByteArray, host);
    // Split on '\n', so each line still ends in its '\r'; only the request line and Host are
    // checked.
    const QList<QByteArray> lineas = PeticionHttp(QUrl(direccion)).split('\n');
    QCOMPARE(lineas.value(0), linea + '\r');
    QCOMPARE(lineas.value(1), "Host: " + host + '\r');
}

// The same answer read whole and one byte at a time.
void TestTerrolan::lectorHttp()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(bool, cierra);
    QFETCH(int, estado);
    QFETCH(int, codigo);
    QFETCH(QByteArray, cuerpo);
    // Feeding one byte at a time checks that the reader keeps its state across any split, such as
    // "\r" and "\n" arriving in separate calls.
    for (const bool deUnoEnUno : {false, true}) {
        TLectorHttp l;
        if (deUnoEnUno)
            for (const char c : respuesta)
                l.Anadir(QByteArrayView(&c, 1));
        else
            l.Anadir(respuesta);
        // Cerrado is called only after every byte, just as a server closing after its answer would
        // cause it to be.
        if (cierra)
            l.Cerrado();
        QCOMPARE(int(l.Estado()), estado);
        QCOMPARE(l.Codigo(), codigo);
        // Errors are compared by prefix, since some go on with details such as counts.
        if (estado == TLectorHttp::Fallido)
            QVERIFY2(l.Error().startsWith(QString::fromUtf8(cuerpo)), qPrintable(l.Error()));
        else
            QCOMPARE(l.Cuerpo(), cuerpo);
    }
}

void TestTerrolan::sinBaseDeDatos_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("mensaje");   // the one message, how it begins
    QTest::addColumn<QStringList>("lanzados");
    QTest::addColumn<bool>("arranca");      // the installer can be started
    QTest::addColumn<QString>("motivo");    // and the message says
    // An SQLite database whose folder does not exist: one box saying so, and nothing is started.
    QTest::newRow("sin base") << "QSQLITE" << "No se puede abrir la base de datos:\rNo existe la carpeta"
                              << QStringList() << true << "";
    // The data module itself says so and starts the installer.
    QTest::newRow("sin motor") << "QNINGUNO" << "Es necesario el instalar el motor de bases de datos"
                               << QStringList{QStringLiteral("vzdownload")} << true << "";
    // The suite does not ship the installer: still one box, naming it.
    QTest::newRow("sin motor ni instalador") << "QNINGUNO" << "Es necesario el instalar el motor de bases de datos"
                                             << QStringList{QStringLiteral("vzdownload")} << false
                                             << "No se ha podido iniciar el programa";
}

// Terrolan's start without a database: one message, and it ends.
void TestTerrolan::sinBaseDeDatos()
{
    QFETCH(QString, driver);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, lanzados);
    QFETCH(bool, arranca);
    QFETCH(QString, motivo);
    // A launcher that only records the programs asked for; `succeed` decides whether a start
    // reports success.
    testutil::ProgramFolder pf(false);
    pf.launcher->succeed = arranca;
    Tdmgeneral::NombreDriver = driver;
    // The driver name is static, so the guard puts SQLite back even when a check returns early,
    // and later tests open their databases as usual.
    const auto restaurar = qScopeGuard([] { Tdmgeneral::NombreDriver = QStringLiteral("QSQLITE"); });
    Tdmgeneral dm;
    QVERIFY(!ConexionAbierta(dm));
    QCOMPARE(pf.dialogs->texts().size(), 1);
    QVERIFY2(pf.dialogs->texts().first().startsWith(mensaje), qPrintable(pf.dialogs->texts().first()));
    QVERIFY2(pf.dialogs->texts().first().contains(motivo), qPrintable(pf.dialogs->texts().first()));
    QStringList programas;
    // Only file names are compared, so the test does not depend on where the suite keeps its
    // programs.
    for (const auto &p : pf.launcher->started)
        programas << QFileInfo(p.program).fileName();
    QCOMPARE(programas, lanzados);
}

// Opening the wizard lists the catalogue's one country, shows its count and version, saves the
// fetched catalogue byte for byte into the program folder, and shows no message.
void TestTerrolan::lista()
{
    Puesto p(base(QStringLiteral("ok")));
    const QStringList antes = tablas();
    TForm1 w;
    w.show();
    QCOMPARE(w.edPaises->count(), 1);
    QCOMPARE(w.edPaises->itemText(0), QStringLiteral("España (52)"));
    QCOMPARE(w.edPaises->currentIndex(), 0);
    QCOMPARE(w.lbpaises->text(), QStringLiteral("1"));
    QCOMPARE(w.lbversion->text(), QStringLiteral("2006.1.1"));
    QCOMPARE(testutil::leer(p.fichero(QStringLiteral("wzpaises.ini"))), FCatalogo);
    QVERIFY2(p.pf.dialogs->shown.isEmpty(), qPrintable(p.pf.dialogs->texts().join(u'/')));

    // "Cancelar" ends the wizard, and so the program, touching nothing.
    QSignalSpy fin(&w, &QDialog::finished);
    // BitBtn2 is the cancel button; the dialog finishes exactly once and nothing is written or
    // started.
    w.BitBtn2->click();
    QCOMPARE(fin.count(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(tablas(), antes);
    QVERIFY(p.pf.launcher->started.isEmpty());
}

void TestTerrolan::instala()
{
    Puesto p(base(QStringLiteral("ok")));
    // A stale package from an earlier run, which the download must replace.
    grabar(p.fichero(QStringLiteral("espa_a.int.zlib")), "de una descarga anterior");
    TForm1 w;
    w.show();
    QSignalSpy fin(&w, &QDialog::finished);
    w.BitBtn1->click();

    QCOMPARE(p.pf.dialogs->texts(), QStringList{Exito});
    QCOMPARE(fin.count(), 1);
    QVERIFY(!w.isVisible());
    // Every country goes: France and the fixture's Santander with them.
    QCOMPARE(tablas(), tablasEspana());
    // The total number of towns in the shipped data.
    QCOMPARE(SelectValue(QStringLiteral("select count(*) from pueblos")).toInt(), 8124);
    // The package stays in the folder, whole; the private folder is gone.
    QCOMPARE(testutil::leer(p.fichero(QStringLiteral("espa_a.int.zlib"))), FPaquete);
    // Exactly these four entries, hidden ones included, so neither a lock nor a private download
    // folder stays behind.
    QCOMPARE(entradas(p.pf.path()).keys(), (QStringList{QStringLiteral("Databases"), QStringLiteral("espa_a.int.zlib"),
                                                        QStringLiteral("main.ini"), QStringLiteral("wzpaises.ini")}));
    // Terrolan does not start vz again.
    QVERIFY(p.pf.launcher->started.isEmpty());
}

// The rows are committed when the package cannot take its place (a folder
// of its name is there): the install is said, and so is the package.
void TestTerrolan::paqueteNoCabe()
{
    Puesto p(base(QStringLiteral("ok")));
    // A folder with the package's name, with something inside it, keeps the downloaded file from
    // taking that name.
    QVERIFY(QDir(p.pf.path()).mkpath(QStringLiteral("espa_a.int.zlib/dentro")));
    TForm1 w;
    w.show();
    QSignalSpy fin(&w, &QDialog::finished);
    w.BitBtn1->click();
    QCOMPARE(p.pf.dialogs->texts().size(), 1);
    const QString texto = p.pf.dialogs->texts().first();
    QVERIFY2(texto.startsWith(Exito + QStringLiteral(", pero el paquete descargado no se ha podido guardar")),
             qPrintable(texto));
    QCOMPARE(fin.count(), 1);
    QCOMPARE(tablas(), tablasEspana());
    // The folder is still there, under the package's name, and nothing else was added.
    QCOMPARE(entradas(p.pf.path()).keys(), (QStringList{QStringLiteral("Databases"), QStringLiteral("espa_a.int.zlib"),
                                                        QStringLiteral("main.ini"), QStringLiteral("wzpaises.ini")}));
    QVERIFY(QFileInfo(p.fichero(QStringLiteral("espa_a.int.zlib/dentro"))).isDir());
}

void TestTerrolan::otrosServidores_data()
{
    QTest::addColumn<int>("modo");
    QTest::newRow("conexión abierta con Content-Length") << int(ServidorLento::Abierta);
    QTest::newRow("troceada") << int(ServidorLento::Trozos);
}

// Servers that keep the connection open: the answer ends with its length
// or its last chunk, long before any deadline.
void TestTerrolan::otrosServidores()
{
    QFETCH(int, modo);
    ServidorLento servidor(FCatalogo, ServidorLento::Modo(modo), FPaquete);
    // Long deadlines: passing in well under 5 s shows the end was found from the length or the
    // last chunk, not from a deadline or a close.
    EstablecerPlazosDescarga({5000, 5000, 20000});
    // EstablecerPlazosDescarga is called again with an empty list when the test leaves, early or
    // not.
    const auto restaurar = qScopeGuard([] { EstablecerPlazosDescarga({}); });
    Puesto p(servidor.base());
    TForm1 w;
    w.show();
    QElapsedTimer reloj;
    reloj.start();
    w.BitBtn1->click();
    QCOMPARE(p.pf.dialogs->texts(), QStringList{Exito});
    QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(tablas(), tablasEspana());
    QCOMPARE(testutil::leer(p.fichero(QStringLiteral("espa_a.int.zlib"))), FPaquete);
}

// A second Terrolan starts in the same program folder while the first
// downloads its package: the first installs it all the same.
void TestTerrolan::segundoTerrolan()
{
    // The program built beside the test, reached through the test binary's own folder.
    const QString programa = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Terrolan"));
    QVERIFY2(QFileInfo(programa).isExecutable(), qPrintable(programa));
    ServidorLento servidor(FCatalogo, ServidorLento::TrasOtro, FPaquete);
    Puesto p(servidor.base());
    // The program folder of a program is its own.
    QVERIFY(QFile::copy(programa, p.fichero(QStringLiteral("Terrolan"))));
    QProcess segundo;
    segundo.setProgram(p.fichero(QStringLiteral("Terrolan")));
    segundo.setWorkingDirectory(p.pf.path());
    segundo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Kills the second program however the test ends, so it does not outlive the test.
    const auto parar = qScopeGuard([&segundo] {
        segundo.kill();
        segundo.waitForFinished(10000);
    });
    // While the first waits for its package; its answer comes once the
    // second, past its start, asks for the catalogue.
    servidor.alPedirPaquete = [&segundo] { segundo.start(); };

    TForm1 w;
    w.show();
    QSignalSpy fin(&w, &QDialog::finished);
    w.BitBtn1->click();
    // The second program is still running when the click returns.
    QCOMPARE(segundo.state(), QProcess::Running);
    QCOMPARE(p.pf.dialogs->texts(), QStringList{Exito});
    QCOMPARE(fin.count(), 1);
    QCOMPARE(tablas(), tablasEspana());
    QCOMPARE(testutil::leer(p.fichero(QStringLiteral("espa_a.int.zlib"))), FPaquete);
}

// The database's disk fills while a large country's towns are written:
// one box in Spanish saying so, every row as it was, the wizard back.
void TestTerrolan::discoLleno()
{
    // One country, 100 provinces of 600 towns each: 60,101 lines, enough to fill the small disk
    // partway through the towns.
    QByteArray texto = "0000#FR#Francia\r\n";
    for (int d = 1; d <= 100; ++d) {
        texto += "0001#" + QByteArray::number(d) + "#Departement " + QByteArray::number(d) + "\r\n";
        for (int c = 1; c <= 600; ++c)
            texto += "0002#" + QByteArray::number(c) + "#Commune de la vallee numero " + QByteArray::number(d * 1000 + c)
                     + "\r\n";
    }
    // nlines=100 matches the 100 province lines of the package.
    const QByteArray catalogo = "[main]\r\nversion=2006.1.1\r\npais0=FR\r\n"
                                "[FR]\r\nname=Francia\r\nfilename=francia.int.zlib\r\nnlines=100\r\n";
    ServidorLento servidor(catalogo, ServidorLento::Abierta, ComprimirDatos(texto));
    // A 4 MiB disk; on systems where it cannot be mounted, the test is skipped with its reason.
    DiscoPequeno disco(4 * 1024 * 1024);
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    Puesto p(servidor.base());
    // The database on the small disk, where main.ini says it is.
    p.dm.reset();
    const QString bases = disco.carpeta.filePath(QStringLiteral("Databases"));
    QVERIFY(QDir().mkpath(bases));
    QVERIFY(QFile::copy(p.pf.database(), QDir(bases).filePath(QStringLiteral("beta.sqlite"))));
    p.pf.set(QStringLiteral("Databases"), QStringLiteral("Path"), bases);
    p.dm = std::make_unique<Tdmgeneral>();
    // Declared after `disco`, so it runs before the disk is torn down and the database is closed
    // first.
    const auto cerrar = qScopeGuard([&p] { p.dm.reset(); });   // before the disk goes
    const QStringList antes = tablas();
    TForm1 w;
    w.show();
    // Room for the deletes and the first towns, not for 60,000 of them.
    QVERIFY(disco.Llenar(1024 * 1024));
    // Snapshot taken just before the click, so any file the failed install leaves behind shows up.
    const auto ficheros = entradas(p.pf.path());
    w.BitBtn1->click();
    QCOMPARE(p.pf.dialogs->texts(), QStringList{QStringLiteral("No se han podido grabar los datos: no queda espacio en "
                                                               "el disco de la base de datos.\rLibere espacio e "
                                                               "inténtelo de nuevo.")});
    // The wizard stays open so the user can try again.
    QVERIFY(w.isVisible());
    QCOMPARE(tablas(), antes);
    QCOMPARE(entradas(p.pf.path()), ficheros);
}

// The program folder's disk has room for the catalogue, not for the
// package: the box says so in the suite's words and names the program
// folder and the package, never the private folder it was fetched into,
// and no download window stays over it; nothing of the download stays.
void TestTerrolan::descargaEnDiscoLleno()
{
    QByteArray texto = "0000#FR#Francia\r\n";
    for (int d = 1; d <= 100; ++d) {
        texto += "0001#" + QByteArray::number(d) + "#Departement " + QByteArray::number(d) + "\r\n";
        for (int c = 1; c <= 600; ++c)
            texto += "0002#" + QByteArray::number(c) + "#Commune de la vallee numero " + QByteArray::number(d * 1000 + c)
                     + "\r\n";
    }
    const QByteArray paquete = ComprimirDatos(texto);
    const QByteArray catalogo = "[main]\r\nversion=2006.1.1\r\npais0=FR\r\n"
                                "[FR]\r\nname=Francia\r\nfilename=francia.int.zlib\r\nnlines=100\r\n";
    ServidorLento servidor(catalogo, ServidorLento::Abierta, paquete);
    // A 1 MiB disk holds the program folder, while the database stays on the normal disk.
    DiscoPequeno disco(1024 * 1024);
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    Puesto p(servidor.base());
    // The program folder on the small disk; the database stays where it is.
    const QString programa = disco.carpeta.path();
    // Records the database's current folder in main.ini before main.ini is copied, so the copy
    // still points to the database off the small disk.
    p.pf.set(QStringLiteral("Databases"), QStringLiteral("Path"), p.pf.databases());
    QVERIFY(QFile::copy(p.pf.ini(), QDir(programa).filePath(QStringLiteral("main.ini"))));
    // Moves the program folder to the small disk; the guard sets it back to pf's folder however
    // the test ends.
    EstablecerDirectorioPrograma(programa);
    const auto volver = qScopeGuard([&p] { EstablecerDirectorioPrograma(p.pf.path()); });
    const QStringList antes = tablas();
    TForm1 w;
    w.show();
    QCOMPARE(w.edPaises->count(), 1);
    // A page for the download's lock, not the package's 8 KB and more.
    QVERIFY(paquete.size() > 3 * 4096);
    QVERIFY(disco.Llenar(8 * 1024));
    const auto ficheros = entradas(programa);
    const auto dialogos = std::make_shared<DialogosALaVista>();
    // The recording dialogs are installed only after the catalogue has been fetched, so they see
    // only the download's messages; the guard puts pf's dialogs back.
    DialogService::setInstance(dialogos);
    const auto devolver = qScopeGuard([&p] { DialogService::setInstance(p.pf.dialogs); });
    w.BitBtn1->click();
    // The message names the full address of the package and the program folder, not the private
    // folder used for the download.
    QCOMPARE(dialogos->texts(),
             QStringList{QStringLiteral("No se puede descargar el fichero %1francia.int.zlib\rNo se puede escribir en la "
                                        "carpeta %2: no queda espacio en el disco.\rLibere espacio e inténtelo de nuevo.")
                             .arg(servidor.base(), programa)});
    // The download window went before the message came.
    QCOMPARE(dialogos->descargasVisibles, QList<int>{0});
    QVERIFY(w.isVisible());
    QCOMPARE(tablas(), antes);
    QCOMPARE(entradas(programa), ficheros);
}

void TestTerrolan::fallos_data()
{
    // Each row uses either a folder of the python server or, when the folder is empty, a stalling
    // server in the given mode.
    QTest::addColumn<QString>("carpeta");   // of the python server; empty: the stalling server
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("mensaje");   // how the message begins
    QTest::addColumn<QString>("motivo");    // and the reason it gives
    QTest::addColumn<bool>("ocupada");      // another program holds the database's write lock
    const QString conexion = QStringLiteral("Error en la conexion \rhttp://");
    // Package missing on the server: a connection error naming the 404.
    QTest::newRow("404") << "falta" << 0 << conexion << "404" << false;
    QTest::newRow("byte cambiado") << "roto" << 0 << "El paquete espa_a.int.zlib está dañado" << "" << false;
    QTest::newRow("línea mala") << "linea" << 0 << "El fichero espa_a.int.zlib no es válido: línea 2" << "" << false;
    QTest::newRow("ruta") << "ruta" << 0 << "El catálogo no da un nombre de paquete válido para España"
                          << "../x.int.zlib" << false;
    QTest::newRow("otro país") << "otro" << 0 << "El paquete espa_a.int.zlib no es el del país FR" << "" << false;
    QTest::newRow("provincias") << "lineas" << 0 << "El paquete espa_a.int.zlib trae 52 provincias" << "\"51\"" << false;
    QTest::newRow("paquete vacío") << "paq-vacio" << 0 << "El paquete espa_a.int.zlib está vacío" << "" << false;
    QTest::newRow("paquete sin país") << "paq-sinpais" << 0 << "El paquete espa_a.int.zlib no es el del país ES"
                                      << ": no trae ningún país" << false;
    QTest::newRow("servidor callado") << "" << int(ServidorLento::Callar) << conexion << "no ha contestado" << false;
    QTest::newRow("se para a medias") << "" << int(ServidorLento::Cortar) << conexion << "sin avanzar" << false;
    QTest::newRow("gota a gota") << "" << int(ServidorLento::Gotear) << conexion << "no ha terminado" << false;
    QTest::newRow("demasiado grande") << "" << int(ServidorLento::Anunciar) << conexion << "más de 32 MiB" << false;
    // Bytes keep coming, the head too: the whole time runs out, not the first answer's.
    QTest::newRow("cabecera gota a gota") << "" << int(ServidorLento::GotearTodo) << conexion << "no ha terminado en 3 s"
                                          << false;
    // The download succeeds, but the write lock is taken by another connection when the install
    // begins.
    QTest::newRow("base ocupada") << "ok" << 0 << "No se puede iniciar la transacción" << "ocupada por otro programa"
                                  << true;
}

void TestTerrolan::fallos()
{
    QFETCH(QString, carpeta);
    QFETCH(int, modo);
    QFETCH(QString, mensaje);
    QFETCH(QString, motivo);
    QFETCH(bool, ocupada);
    // Built for every row; it is only used when no python folder is given, and mode 0 then means
    // Callar.
    ServidorLento lento(FCatalogo, ServidorLento::Modo(modo));
    // Short deadlines for the stalling server only; its catalogue comes at once.
    if (carpeta.isEmpty())
        EstablecerPlazosDescarga({1000, 1000, 3000});
    const auto restaurar = qScopeGuard([] { EstablecerPlazosDescarga({}); });

    Puesto p(carpeta.isEmpty() ? lento.base() : base(carpeta));
    // A stale package the failed install must leave exactly as it was.
    grabar(p.fichero(QStringLiteral("espa_a.int.zlib")), "de una descarga anterior");
    TForm1 w;
    w.show();
    QCOMPARE(w.edPaises->count(), 1);
    const QStringList antes = tablas();
    const auto ficheros = entradas(p.pf.path());

    const QString otra = QStringLiteral("otro programa");
    // Declared before the extra connection is opened, so it is closed and removed even if a check
    // below returns early.
    const auto soltar = qScopeGuard([&otra] {
        if (QSqlDatabase::contains(otra)) {
            QSqlDatabase::database(otra, false).close();
            QSqlDatabase::removeDatabase(otra);
        }
    });
    if (ocupada) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otra);
        db.setDatabaseName(p.pf.database());
        QVERIFY(db.open());
        // "begin immediate" takes SQLite's write lock at once and holds it until the rollback
        // after the click.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("begin immediate")));
        // Wait a moment for the lock, not the program's seconds.
        QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("beta"))).exec(QStringLiteral("pragma busy_timeout = 200")));
    }
    const auto dialogos = std::make_shared<DialogosALaVista>();
    DialogService::setInstance(dialogos);
    const auto devolver = qScopeGuard([&p] { DialogService::setInstance(p.pf.dialogs); });
    w.BitBtn1->click();
    // The lock is released before any check, so a failed check does not leave the database locked.
    if (ocupada)
        QVERIFY(QSqlQuery(QSqlDatabase::database(otra)).exec(QStringLiteral("rollback")));
    // Exactly one box, and no download window visible while it is up.
    QCOMPARE(dialogos->shown.size(), 1);
    const QString texto = dialogos->shown.first().text;
    QCOMPARE(dialogos->descargasVisibles, QList<int>{0});
    QVERIFY2(texto.startsWith(mensaje) && texto.contains(motivo), qPrintable(texto));
    // The wizard is back, the tables and the files as they were, nothing left behind.
    QVERIFY(w.isVisible());
    QCOMPARE(tablas(), antes);
    QCOMPARE(entradas(p.pf.path()), ficheros);
    // Nothing is written one level above the program folder, where "../x.int.zlib" would have led.
    QVERIFY(!QFileInfo::exists(QDir(p.pf.path()).filePath(QStringLiteral("../x.int.zlib"))));
}

void TestTerrolan::catalogoFalla_data()
{
    QTest::addColumn<QString>("carpeta");
    QTest::addColumn<QString>("mensaje");   // how the one message begins
    QTest::addColumn<QString>("motivo");    // and the reason it gives
    const QString conexion = QStringLiteral("Error en la conexion \r");
    const QString invalido = QStringLiteral("El catálogo descargado de http://");
    // A folder without a catalogue gives a 404.
    QTest::newRow("404") << "vacio" << conexion << "404";
    QTest::newRow("mayor de 1 MiB") << "grande" << conexion << "más de 1 MiB";
    // These folders answer 200 with something that is not a usable catalogue; the message names
    // the address and the reason.
    QTest::newRow("200 vacío") << "cat-vacio" << invalido << "está vacío";
    QTest::newRow("200 HTML") << "cat-html" << invalido << "no tiene la sección [main]";
    QTest::newRow("sin países") << "cat-sinpaises" << invalido << "no ofrece ningún país";
    QTest::newRow("país sin sección") << "cat-sinseccion" << invalido << "ningún país de [main] tiene su sección";
}

void TestTerrolan::catalogoFalla()
{
    QFETCH(QString, carpeta);
    QFETCH(QString, mensaje);
    QFETCH(QString, motivo);
    Puesto p(base(carpeta));
    // A catalogue from an earlier run that a failed fetch must not overwrite.
    grabar(p.fichero(QStringLiteral("wzpaises.ini")), FCatalogo);
    const auto ficheros = entradas(p.pf.path());
    const QStringList antes = tablas();
    // Building the wizard is enough to fetch the catalogue and show the message; the window is
    // never shown.
    TForm1 w;
    QCOMPARE(p.pf.dialogs->texts().size(), 1);
    const QString texto = p.pf.dialogs->texts().first();
    QVERIFY2(texto.startsWith(mensaje) && texto.contains(motivo), qPrintable(texto));
    QCOMPARE(tablas(), antes);
    // The catalogue of an earlier run is listed, and kept as it was.
    QCOMPARE(w.edPaises->count(), 1);
    QCOMPARE(w.edPaises->itemText(0), QStringLiteral("España (52)"));
    QCOMPARE(entradas(p.pf.path()), ficheros);
}

// With QApplication included, QTEST_MAIN creates the widget application the wizard's windows need.
QTEST_MAIN(TestTerrolan)
#include "tst_terrolan.moc"
