// Terrolan started on another program's SQLite file: it says that the file
// is not the suite's before it asks the download server for anything, and
// leaves the file and the program folder as they were.
#include <QDir>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <QComboBox>

#include "dmgen.h"
#include "frterrolan.h"
#include "testutil.h"
#include "uconexion.h"
#include "uexp_int.h"

namespace {

// Serves a catalogue and its package, and notes every path asked for.
class Servidor : public QObject {
public:
    Servidor(const QByteArray &catalogo, const QByteArray &paquete) : FCatalogo(catalogo), FPaquete(paquete)
    {
        FServidor.listen(QHostAddress::LocalHost, 0);
        connect(&FServidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServidor.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { Atender(s); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/plugins/").arg(FServidor.serverPort()); }

    QStringList pedidos;

private:
    void Atender(QTcpSocket *s)
    {
        FPedido += s->readAll();
        if (!FPedido.contains("\r\n\r\n"))
            return;
        const QByteArray ruta = FPedido.left(FPedido.indexOf("\r\n")).split(' ').value(1);
        FPedido.clear();
        pedidos << QString::fromLatin1(ruta);
        const QByteArray cuerpo = ruta.endsWith("/wzpaises.ini") ? FCatalogo : FPaquete;
        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(cuerpo.size())
                 + "\r\nConnection: close\r\n\r\n" + cuerpo);
        s->disconnectFromHost();
    }

    QByteArray FCatalogo;
    QByteArray FPaquete;
    QByteArray FPedido;
    QTcpServer FServidor;
};

// Every entry of a folder and below, with the bytes of the files.
QMap<QString, QByteArray> arbol(const QString &carpeta)
{
    QMap<QString, QByteArray> r;
    const QDir raiz(carpeta);
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        r.insert(raiz.relativeFilePath(f.filePath()), f.isDir() ? QByteArray("<carpeta>") : testutil::leer(f.filePath()));
    }
    return r;
}

} // namespace

class TestBaseAjena : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void arranque_data();
    void arranque();

private:
    QTemporaryDir FOrigen;
    QByteArray FCatalogo;
    QByteArray FPaquete;
};

void TestBaseAjena::initTestCase()
{
    // A catalogue and the package of the fixture's Spain, as paises writes them.
    const QString fichero = FOrigen.filePath(QStringLiteral("origen.sqlite"));
    QVERIFY(testutil::crearBaseDatos(fichero));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("origen"));
        db.setDatabaseName(fichero);
        QVERIFY(db.open());
        GenerarFicheroMaestro(FOrigen.path(), QStringLiteral("origen"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("origen"));
    FCatalogo = testutil::leer(FOrigen.filePath(FicheroCatalogo));
    FPaquete = testutil::leer(FOrigen.filePath(QStringLiteral("espa_a.int.zlib")));
    QVERIFY(FCatalogo.contains("filename=espa_a.int.zlib"));
    QVERIFY(!FPaquete.isEmpty());
}

void TestBaseAjena::arranque_data()
{
    QTest::addColumn<bool>("delSuite");            // the file starts as the suite's database
    QTest::addColumn<QStringList>("sentencias");   // then these run on it
    QTest::addColumn<QString>("falta");            // the table named; empty: the suite's own
    QTest::newRow("la de la aplicación") << true << QStringList() << QString();
    QTest::newRow("de otro programa")
        << false
        << QStringList{"create table clientes (id integer primary key, nombre text)",
                       "insert into clientes values (1, 'Ana')"}
        << "FMPAIS";
    // Tables of the same names as some of the suite's are not enough.
    QTest::newRow("con pueblos pero sin paises")
        << false << QStringList{"create table pueblos (id integer, nombre text)", "create table provincias (id integer)"}
        << "FMPAIS";
    QTest::newRow("sin provincias") << true << QStringList{"drop table provincias"} << "provincias";
}

void TestBaseAjena::arranque()
{
    QFETCH(bool, delSuite);
    QFETCH(QStringList, sentencias);
    QFETCH(QString, falta);
    testutil::ProgramFolder pf(delSuite);
    QVERIFY(pf.ok);
    QVERIFY(QDir(pf.path()).mkpath(QStringLiteral("Databases")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preparar"));
        db.setDatabaseName(pf.database());
        QVERIFY(db.open());
        for (const QString &s : sentencias)
            QVERIFY2(QSqlQuery(db).exec(s), qPrintable(s));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("preparar"));
    Servidor servidor(FCatalogo, FPaquete);
    pf.set(QStringLiteral("Web"), QStringLiteral("Descargas"), servidor.base());
    const auto antes = arbol(pf.path());

    const auto dm = ConectarBaseDatos();
    const auto asistente = ArrancarTerrolan(*dm);

    if (falta.isEmpty()) {
        // The server is reached and its catalogue listed.
        QVERIFY(asistente);
        QCOMPARE(servidor.pedidos, QStringList{"/plugins/wzpaises.ini"});
        QCOMPARE(asistente->edPaises->itemText(0), QStringLiteral("España (2)"));
        QVERIFY2(pf.dialogs->shown.isEmpty(), qPrintable(pf.dialogs->texts().join(u'/')));
        return;
    }
    QVERIFY(!asistente);
    QCOMPARE(pf.dialogs->texts(),
             QStringList{QStringLiteral("No se puede abrir la base de datos:\rEl fichero %1 no es una base de datos de "
                                        "la aplicación: no tiene la tabla %2.")
                             .arg(pf.database(), falta)});
    QVERIFY(servidor.pedidos.isEmpty());
    QVERIFY(arbol(pf.path()) == antes);
}

QTEST_MAIN(TestBaseAjena)
#include "tst_baseajena.moc"
