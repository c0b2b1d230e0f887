// Interchange files and packages as functions: the text format, the zlib
// packages, import into and export from real SQLite files, the catalogue.
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtTest>
#include <sys/resource.h>
#include <zlib.h>

#include "espana.h"
#include "kqdataset.h"
#include "kqfichero.h"
#include "testutil.h"
#include "uexp_int.h"
#include "uimp_int.h"
#include "uimpexp.h"
#include "uzip.h"

using espana::tablas;

namespace {

// Tests the interchange functions directly: reading and refusing `.int` text, file names made from
// country names, zlib packages that are exported, imported or refused, and the catalogue that
// GenerarFicheroMaestro writes. Before each test, init makes a fresh program folder holding two
// SQLite copies from templates built once: "beta", with reference data, and the name held in
// Vacia, without it. Each name serves as both the connection name and the file's base name.
// cleanup closes and removes both connections and the folder, and resets the simulated full disk.
// The helpers in this namespace give an inflater and a deflater that use zlib alone, a memory-peak
// reading, and a way to capture the message of a refused call.
const QString Vacia = QStringLiteral("vacia");

// Inflated by zlib itself, so a fault of the reader under test cannot hide one of the writer.
QByteArray inflarZlib(const QByteArray &paquete)
{
    // uncompress needs the output capacity in advance. If a package inflates to more than these 64
    // MiB, zlib gives Z_BUF_ERROR, so the marker text is returned and can never equal a reference.
    QByteArray salida(64 * 1024 * 1024, Qt::Uninitialized);
    // On input this holds the buffer's capacity; uncompress replaces it with the number of bytes
    // it actually wrote.
    uLongf tamano = uLongf(salida.size());
    if (uncompress(reinterpret_cast<Bytef *>(salida.data()), &tamano,
                   reinterpret_cast<const Bytef *>(paquete.constData()), uLong(paquete.size())) != Z_OK)
        return QByteArray("<no es zlib>");
    // Cuts the 64 MiB buffer down to the real inflated length.
    salida.truncate(qsizetype(tamano));
    return salida;
}

// If a QVERIFY or QCOMPARE here fails, it returns only from this helper. The failure is recorded,
// but the calling test carries on.
void grabar(const QString &fichero, const QByteArray &datos)
{
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(datos), datos.size());
}

// A deflate stream of `tamano` zero bytes, made piece by piece so that the
// test itself never holds them.
QByteArray bombaZlib(qint64 tamano)
{
    // The empty braces set zalloc, zfree and opaque to null, so zlib uses its default allocator.
    z_stream z{};
    // Uses level 9 with the zlib wrapper, not raw deflate, so the stream has the header and
    // Adler-32 trailer a package reader expects.
    deflateInit(&z, 9);
    const QByteArray ceros(1024 * 1024, '\0');
    QByteArray salida;
    QByteArray trozo(256 * 1024, Qt::Uninitialized);
    // Feeds the same 1 MiB of zeros once per pass: 1024 passes for 1 GiB. A size that is not a
    // whole number of MiB is rounded up to one. Only the pass that reaches the size asks for
    // Z_FINISH.
    for (qint64 hecho = 0; hecho < tamano; hecho += ceros.size()) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(ceros.constData()));
        z.avail_in = uInt(ceros.size());
        const int flush = hecho + ceros.size() >= tamano ? Z_FINISH : Z_NO_FLUSH;
        // This is the usual zlib drain loop. A full output chunk (avail_out == 0) means deflate
        // may have more to give, so it runs again until room is left over.
        do {
            z.next_out = reinterpret_cast<Bytef *>(trozo.data());
            z.avail_out = uInt(trozo.size());
            deflate(&z, flush);
            // Appends only the bytes deflate put into the chunk, not the whole 256 KiB.
            salida.append(trozo.constData(), trozo.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return salida;
}

// ru_maxrss is the process's peak resident size (in kilobytes on Linux). It never goes down, so
// callers compare two readings.
long picoMemoriaKb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

// Runs the order and returns the what() text of any std::exception it throws, read as UTF-8. It
// returns an empty string when nothing is thrown, so a call that should fail but succeeds shows up
// as a missing message. Exceptions of other types are not caught.
QString rechazo(const std::function<void()> &orden)
{
    try {
        orden();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class TestIntercambio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineas_data();
    void lineas();
    void lineasRechazadas_data();
    void lineasRechazadas();
    void nombreFichero_data();
    void nombreFichero();

    void espanaExportadaEImportada();
    void paqueteDePython();
    void paquetesRechazados_data();
    void paquetesRechazados();
    void paqueteQueNoCabe();
    void importarSobreDatos();
    void nombresDePaquete_data();
    void nombresDePaquete();
    void importarConDiscoLleno();

    void exportacionRechazada_data();
    void exportacionRechazada();
    void exportarConDiscoLleno();
    void ficheroMaestro();
    void ficheroMaestroNombresRepetidos();

private:
    QString abrir(const QString &nombre, bool conReferencia);
    // Paths inside the current test's program folder.
    QString ruta(const QString &nombre) const { return QDir(carpeta->path()).filePath(nombre); }
    // Runs one statement on a connection, "beta" by default. A failure reports the driver's error
    // followed by the SQL.
    void exec(const QString &sql, const QString &conexion = QStringLiteral("beta"));

    // Created anew by init for every test and released by cleanup, only after the connections to
    // the files inside it are closed.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    QTemporaryDir plantillas;   // the two databases, made once and copied for each test
};

// The first call for each name builds the template in plantillas, which lives for the whole run.
// Later calls only copy it, so every test starts from the same bytes. QFile::copy does not
// overwrite, which is why the folder must be new for each test. The connection gets the same name
// as the file, and an empty string means any step failed.
QString TestIntercambio::abrir(const QString &nombre, bool conReferencia)
{
    const QString fichero = ruta(nombre + QStringLiteral(".sqlite"));
    const QString plantilla = QDir(plantillas.path()).filePath(nombre + QStringLiteral(".sqlite"));
    if (!QFile::exists(plantilla) && !testutil::crearBaseDatos(plantilla, conReferencia))
        return QString();
    if (!QFile::copy(plantilla, fichero))
        return QString();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
    db.setDatabaseName(fichero);
    return db.open() ? fichero : QString();
}

void TestIntercambio::exec(const QString &sql, const QString &conexion)
{
    QSqlQuery q(QSqlDatabase::database(conexion));
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + sql));
}

void TestIntercambio::initTestCase()
{
    QVERIFY(plantillas.isValid());
}

void TestIntercambio::init()
{
    // One folder per test, so files left by one test never reach the next.
    carpeta = std::make_unique<testutil::ProgramFolder>(false);
    // "beta" is built with the reference data, and Vacia without it. Both must open, or the test
    // does not run.
    QVERIFY(!abrir(QStringLiteral("beta"), true).isEmpty());
    QVERIFY(!abrir(Vacia, false).isEmpty());
}

void TestIntercambio::cleanup()
{
    // Runs here as well as in the tests themselves, so no later test inherits the limit if one
    // stops early.
    SimularDiscoLleno(-1);
    for (const QString &c : {QStringLiteral("beta"), Vacia}) {
        // The handle from database(c, false) does not reopen the connection and goes away at the
        // end of the statement. This lets removeDatabase run with no handle still in use.
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    // The folder goes only after both SQLite files are closed.
    carpeta.reset();
}

// ---------------------------------------------------------------- the text

void TestIntercambio::lineas_data()
{
    // Each record is written as "type country province town name", with 0 for fields the type does
    // not have.
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QStringList>("registros");

    // The town line "0002#91#Sevilla" becomes "2 ES 41 91 Sevilla": the province comes from the
    // last 0001 line. Towns keep the file's order (91 before 2), not a sorted one. The split
    // literal stops \xF1 from taking the following "a" as another hex digit.
    QTest::newRow("país, provincia y pueblos")
        << QByteArray("0000#ES#Espa\xF1" "a\r\n0001#41#Sevilla\r\n0002#91#Sevilla\r\n0002#2#Aguadulce\r\n")
        << QStringList{"0 ES 0 0 España", "1 ES 41 0 Sevilla", "2 ES 41 91 Sevilla", "2 ES 41 2 Aguadulce"};
    // A second 0000 line switches the country for every line after it.
    QTest::newRow("cada línea es del último país y provincia")
        << QByteArray("0000#AD#Andorra\r\n0001#1#Canillo\r\n0000#ES#X\r\n0001#2#Albacete\r\n0002#5#Alcadozo\r\n")
        << QStringList{"0 AD 0 0 Andorra", "1 AD 1 0 Canillo", "0 ES 0 0 X", "1 ES 2 0 Albacete", "2 ES 2 5 Alcadozo"};
    // Each of these is skipped without complaint: the empty line, type 0003, and "000", which has
    // only three digits.
    QTest::newRow("otros tipos y líneas vacías se saltan")
        << QByteArray("0000#ES#E\r\n\r\n0003#9#nada\r\n000#1#x\r\n0001#1#A\r\n")
        << QStringList{"0 ES 0 0 E", "1 ES 1 0 A"};
    // Only three fields are read, so anything after a third '#' is dropped.
    QTest::newRow("un \"#\" corta el nombre")
        << QByteArray("0000#ES#E\r\n0001#1#Ara#ba\r\n") << QStringList{"0 ES 0 0 E", "1 ES 1 0 Ara"};
    // A lone LF ends a line too, and a final line with no line break is still read.
    QTest::newRow("LF solo y última línea sin salto")
        << QByteArray("0000#ES#E\n0001#1#A\n0002#7#B") << QStringList{"0 ES 0 0 E", "1 ES 1 0 A", "2 ES 1 7 B"};
    // 50 characters is the most a name may have; the 51-character case below is refused.
    QTest::newRow("nombre vacío y de 50 caracteres")
        << (QByteArray("0000#ES#\r\n0001#1#") + QByteArray(50, 'N') + "\r\n")
        << QStringList{"0 ES 0 0 ", "1 ES 1 0 " + QString(50, u'N')};
    // Bytes are decoded as Windows-1252, where 0x80 is € and 0x8C is Œ. Latin-1 has neither.
    QTest::newRow("Windows-1252: € y Œ") << QByteArray("0000#EU#\x80\x8C\r\n") << QStringList{"0 EU 0 0 €Œ"};
    // Lines of a type the reader does not take are not read at all.
    QTest::newRow("otro tipo largo y con caracteres raros")
        << (QByteArray("0000#ES#E\r\n0003#") + QByteArray(300, 'x') + QByteArray("\r\n0009#a\rb#\0\x81\r\n0001#1#A\r\n", 25))
        << QStringList{"0 ES 0 0 E", "1 ES 1 0 A"};
}

void TestIntercambio::lineas()
{
    QFETCH(QByteArray, texto);
    QFETCH(QStringList, registros);
    // The file name given here is used only in messages, as lineasRechazadas checks.
    const TFicheroInt f = LeerTextoInt(texto, QStringLiteral("prueba.int"));
    QStringList leidos;
    for (const TRegistroInt &r : f.Registros)
        leidos << QStringLiteral("%1 %2 %3 %4 %5").arg(int(r.Tipo)).arg(r.CodigoPais).arg(r.Provincia).arg(r.Pueblo).arg(r.Nombre);
    // Compares type, codes and names in order, so a record too many or too few also fails.
    QCOMPARE(leidos, registros);
}

void TestIntercambio::lineasRechazadas_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QString>("motivo");

    // Messages give the line number and quote the line, as the full message here shows.
    QTest::newRow("número que no es entero") << QByteArray("0000#ES#E\r\n0001#x#Araba\r\n")
                                              << "línea 2 (\"0001#x#Araba\"): el número de provincia \"x\" no es un número entero";
    QTest::newRow("número de pueblo vacío") << QByteArray("0000#ES#E\r\n0001#1#A\r\n0002##B\r\n") << "línea 3";
    QTest::newRow("provincia antes del país") << QByteArray("0001#1#Araba\r\n") << "línea 1";
    QTest::newRow("pueblo antes de la provincia") << QByteArray("0000#ES#E\r\n0002#1#X\r\n") << "línea 2";
    QTest::newRow("país sin código") << QByteArray("0000##Nadie\r\n") << "falta el código";
    QTest::newRow("código de 6") << QByteArray("0000#ESPANA#E\r\n") << "el código del país tiene más de 5";
    QTest::newRow("nombre de 51") << (QByteArray("0000#ES#E\r\n0001#1#") + QByteArray(51, 'N')) << "más de 50";
    // The line is 7 + 248 = 255 characters, one over the limit. The message quotes only 7 + 53 =
    // 60 of them, so a long line appears cut in the text.
    QTest::newRow("línea de 255") << (QByteArray("0000#ES#E\r\n0002#1#") + QByteArray(248, 'x'))
                                  << "línea 2 (\"0002#1#" + QString(53, u'x') + "\"): tiene más de 254 caracteres";
    // This line is 9 + 246 = 255 characters. It is refused even though the name stops at the '#'
    // after "A", so the length rule covers the whole line and not only the fields that are read.
    QTest::newRow("provincia de 255") << (QByteArray("0000#ES#E\r\n0001#1#A#") + QByteArray(246, 'x'))
                                      << "línea 2 (\"0001#1#A#xxx";
    // What the export refuses never gets in.
    QTest::newRow("CR dentro de un nombre") << QByteArray("0000#ES#E\r\n0001#1#A\r\n0002#3#San\rtander\r\n")
                                            << "línea 3 (\"0002#3#San?tander\"): el nombre de la población contiene un salto";
    // A CR that is not followed by LF does not end the line. It stays inside the code and is
    // refused.
    QTest::newRow("CR en el código del país") << QByteArray("0000#E\rS#E\r\n") << "contiene un salto de línea";
    // The explicit length 26 keeps the NUL that a plain C string would end at: 11 bytes for line
    // one, 9 for "0001#1#Ar", the NUL, then 5.
    QTest::newRow("NUL") << QByteArray("0000#ES#E\r\n0001#1#Ar\0aba\r\n", 26) << "línea 2";
    // Here the length 11 is 6 + 1 + 4 bytes, with the NUL inside the country code.
    QTest::newRow("NUL en el código") << QByteArray("0000#E\0#E\r\n", 11) << "carácter de control";
    // Byte 0x81 has no Windows-1252 character. It is shown as "?" in the quoted line.
    QTest::newRow("byte 0x81") << QByteArray("0000#ES#E\r\n0001#1#A\r\n0002#3#B\x81\r\n")
                               << "línea 3 (\"0002#3#B?\"): el nombre de la población contiene el carácter";
    QTest::newRow("byte 0x81 en el país") << QByteArray("0000#ES#\x81\r\n") << "(U+0081), que no existe en Windows-1252";
    // The character is named as the line is shown: U+0081 itself would be invisible.
    QTest::newRow("byte 0x81 a la vista") << QByteArray("0000#ES#\x81\r\n")
                                          << "(\"0000#ES#?\"): el nombre del país contiene el carácter \"?\" (U+0081)";
    // The split literal stops \x7F from swallowing "ba", since b and a are hex digits.
    QTest::newRow("DEL") << QByteArray("0000#ES#E\r\n0001#1#Ara\x7F" "ba\r\n")
                         << "línea 2 (\"0001#1#Ara?ba\"): el nombre de la provincia contiene el carácter de control U+007F";
    QTest::newRow("DEL en el código") << QByteArray("0000#E\x7F#E\r\n") << "el código del país contiene el carácter de control";
}

void TestIntercambio::lineasRechazadas()
{
    QFETCH(QByteArray, texto);
    QFETCH(QString, motivo);
    // Each bad text must throw a message that contains the expected reason and also names the
    // file.
    const QString error = rechazo([&] { LeerTextoInt(texto, QStringLiteral("prueba.int")); });
    QVERIFY2(error.contains(motivo), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("prueba.int")));
}

void TestIntercambio::nombreFichero_data()
{
    QTest::addColumn<QString>("pais");
    QTest::addColumn<QString>("fichero");
    // The expected names lowercase the letters and put one underscore for each character outside
    // a–z and 0–9. For example, ñ gives "espa_a", and "../x" gives "___x", which has no path
    // separator left.
    QTest::newRow("España") << "España" << "espa_a";
    QTest::newRow("Reino Unido") << "Reino Unido" << "reino_unido";
    QTest::newRow("Côte d'Ivoire") << "Côte d'Ivoire" << "c_te_d_ivoire";
    QTest::newRow("mayúsculas y cifras") << "ZONA 51" << "zona_51";
    QTest::newRow("barras") << "../x" << "___x";
}

void TestIntercambio::nombreFichero()
{
    QFETCH(QString, pais);
    QFETCH(QString, fichero);
    QCOMPARE(NombreFichero(pais), fichero);
}

// ---------------------------------------------------------------- packages

void TestIntercambio::espanaExportadaEImportada()
{
    // Fills "beta" with the shipped Spain, replacing any Spain it held.
    QVERIFY(espana::cargar(QStringLiteral("beta")));
    const QByteArray referencia = espana::textoInt();
    QVERIFY(referencia.size() > 100000);

    int provincias = 0;
    // Given the `.int` path, ExportarPais returns the path with ".zlib" added and stores the
    // number of provinces through the pointer. The test then checks that no text file is left
    // beside the package.
    const QString paquete = ExportarPais(QStringLiteral("ES"), ruta(QStringLiteral("espa_a.int")), &provincias);
    QCOMPARE(paquete, ruta(QStringLiteral("espa_a.int.zlib")));
    QCOMPARE(provincias, 52);
    QVERIFY(!QFile::exists(ruta(QStringLiteral("espa_a.int"))));
    const QByteArray bytes = testutil::leer(paquete);
    // Inflated by zlib alone, the package must be exactly the text that espana builds by itself.
    QCOMPARE(inflarZlib(bytes), referencia);
    // Compressed piece by piece while read, yet the bytes of one compress2 call at level 9.
    QVERIFY(referencia.size() > 2 * 64 * 1024);
    // Besides inflating correctly, the package must match a one-shot ComprimirDatos of the same
    // text byte for byte.
    QCOMPARE(bytes, ComprimirDatos(referencia));
    // 0x78 0xDA is the zlib header for deflate with the 32 KiB window at maximum compression.
    QCOMPARE(bytes.left(2), QByteArray("\x78\xDA"));

    // Into an empty database, then out again: the same package.
    ImportarFichero(paquete, Vacia);
    // Importing uses up the package: it is removed, and the inflated text is left in its place.
    QVERIFY(!QFile::exists(paquete));
    QCOMPARE(testutil::leer(ruta(QStringLiteral("espa_a.int"))), referencia);
    // The shipped data have 52 provinces and 8124 towns, and Spain's country name must come
    // through unchanged.
    QCOMPARE(SelectValue(QStringLiteral("select count(*) from provincias"), {}, Vacia).toInt(), 52);
    QCOMPARE(SelectValue(QStringLiteral("select count(*) from pueblos"), {}, Vacia).toInt(), 8124);
    QCOMPARE(SelectValue(QStringLiteral("select pais from FMPAIS where cod='ES'"), {}, Vacia).toString(),
             QStringLiteral("España"));
    // The second export goes to a subfolder so the first package is not overwritten. It reads from
    // Vacia, so equal bytes prove a full round trip.
    QDir().mkpath(ruta(QStringLiteral("otra")));
    ExportarPais(QStringLiteral("ES"), ruta(QStringLiteral("otra/espa_a.int")), &provincias, Vacia);
    QCOMPARE(testutil::leer(ruta(QStringLiteral("otra/espa_a.int.zlib"))), bytes);
}

void TestIntercambio::paqueteDePython()
{
    // Python's zlib serves as a second, independent writer. Without python3 the test is skipped
    // rather than failed.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 no está instalado");
    const QByteArray referencia = espana::textoInt();
    grabar(ruta(QStringLiteral("ref.int")), referencia);
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, zlib; d = open(sys.argv[1], 'rb').read(); "
                                    "open(sys.argv[1] + '.zlib', 'wb').write(zlib.compress(d, 9))"),
                     ruta(QStringLiteral("ref.int"))});
    // Allows up to 60 seconds for Python to compress the whole text.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray dePython = testutil::leer(ruta(QStringLiteral("ref.int.zlib")));
    QVERIFY(!dePython.isEmpty());
    // Python's zlib.compress at level 9 and ComprimirDatos must give the same bytes.
    QCOMPARE(ComprimirDatos(referencia), dePython);

    // With the text removed, the importer has to produce it from the Python package.
    QFile::remove(ruta(QStringLiteral("ref.int")));
    ImportarFichero(ruta(QStringLiteral("ref.int.zlib")), Vacia);
    QVERIFY(espana::cargar(QStringLiteral("beta")));
    // Leaves only Spain's provinces and towns in "beta", so its tables can be set against those of
    // Vacia, which holds only the imported Spain.
    exec(QStringLiteral("delete from provincias where pais<>'ES'"));
    exec(QStringLiteral("delete from pueblos where pais<>'ES'"));
    QCOMPARE(tablas(Vacia), tablas(QStringLiteral("beta")));
}

void TestIntercambio::paquetesRechazados_data()
{
    // Each kind names the damage done to an otherwise valid package.
    QTest::addColumn<QString>("dano");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("un byte cambiado en el flujo") << "flujo" << "dañado";
    QTest::newRow("un byte cambiado en la suma") << "suma" << "dañado";
    QTest::newRow("cortado") << "cortado" << "incompleto";
    QTest::newRow("bytes detrás") << "detras" << "detrás de su final";
    QTest::newRow("línea 0001#x#") << "linea" << "línea 3";
}

// Each damaged package is refused with a message before any row changes,
// and stays where it was without a text file beside it.
void TestIntercambio::paquetesRechazados()
{
    QFETCH(QString, dano);
    QFETCH(QString, motivo);

    // A small French text: province 1 with 400 towns, then province 39. The "linea" kind gives the
    // third line the number "x", so the stream itself is sound and only the text is wrong.
    QByteArray texto("0000#FR#France\r\n0001#1#Ain\r\n");
    texto += dano == "linea" ? QByteArray("0001#x#Aisne\r\n") : QByteArray("0001#2#Aisne\r\n");
    for (int i = 1; i <= 400; ++i)
        texto += "0002#" + QByteArray::number(i) + "#Commune " + QByteArray::number(i * 7919) + "\r\n";
    texto += "0001#39#Cantabrie\r\n";
    QByteArray paquete = ComprimirDatos(texto);
    // Flips one bit of the middle byte, inside the compressed data.
    if (dano == "flujo")
        paquete[paquete.size() / 2] = char(paquete.at(paquete.size() / 2) ^ 0x10);
    else if (dano == "suma")
        paquete[paquete.size() - 1] = char(paquete.at(paquete.size() - 1) ^ 0x01);
    else if (dano == "cortado")
        paquete.truncate(paquete.size() * 2 / 3);
    else if (dano == "detras")
        paquete += QByteArray("\0\0", 2);

    const QString fichero = ruta(QStringLiteral("france.int.zlib"));
    grabar(fichero, paquete);
    // A table snapshot, to show that a refused import leaves every row as it was.
    const QStringList antes = tablas(QStringLiteral("beta"));
    const QString error = rechazo([&] { ImportarFichero(fichero); });
    QVERIFY2(error.contains(motivo), qPrintable(error));
    QCOMPARE(tablas(QStringLiteral("beta")), antes);
    // The refused package must stay byte for byte, with no `.int` made next to it.
    QCOMPARE(testutil::leer(fichero), paquete);
    QVERIFY(!QFile::exists(ruta(QStringLiteral("france.int"))));
}

// About 1 MB that inflates to 1 GiB: refused once 64 MiB are out.
void TestIntercambio::paqueteQueNoCabe()
{
    // 1 << 30 bytes of zeros is 1 GiB. At the ratio deflate reaches on zeros, this should be about
    // a megabyte, which the next check requires.
    const QByteArray bomba = bombaZlib(qint64(1) << 30);
    QVERIFY(bomba.size() > 900 * 1024 && bomba.size() < 1200 * 1024);
    const QString fichero = ruta(QStringLiteral("bomba.int.zlib"));
    grabar(fichero, bomba);
    const QStringList antes = tablas(QStringLiteral("beta"));
    // The peak is read before the import, because only the growth it causes counts.
    const long picoAntes = picoMemoriaKb();

    const QString error = rechazo([&] { ImportarFichero(fichero); });
    // The message must name the 64 MiB limit.
    QVERIFY2(error.contains(QStringLiteral("más de 64 MiB")), qPrintable(error));
    // Growth must stay under 256 * 1024 KiB, a quarter of the inflated size. That cannot hold if
    // the importer inflated the whole stream into memory.
    QVERIFY2(picoMemoriaKb() - picoAntes < 256 * 1024,
             qPrintable(QStringLiteral("%1 KiB más").arg(picoMemoriaKb() - picoAntes)));
    QCOMPARE(tablas(QStringLiteral("beta")), antes);
    QVERIFY(QFile::exists(fichero));
}

// A stored country keeps its name; provinces and towns are renamed or added; nothing is deleted.
void TestIntercambio::importarSobreDatos()
{
    // ES comes as "Spain", province 39 is renamed, with towns 1 and 2 added next to the stored
    // 54611. Province 2 is added with town 3, and Portugal is new. Province 1 and its town are not
    // in the text.
    grabar(ruta(QStringLiteral("es.int")), QByteArray("0000#ES#Spain\r\n"
                                                     "0001#39#CANTABRIA\r\n0002#1#ALFOZ\r\n0002#2#Ampuero\r\n"
                                                     "0001#2#Albacete\r\n0002#3#Alborea\r\n"
                                                     "0000#PT#Portugal\r\n0001#11#Lisboa\r\n"));
    // A plain `.int` is imported as it is and kept, unlike a package.
    ImportarFichero(ruta(QStringLiteral("es.int")));
    QCOMPARE(tablas(QStringLiteral("beta")),
             (QStringList{"ES|España", "PT|Portugal",
                          "ES|1|Araba/Álava", "ES|2|Albacete", "ES|39|CANTABRIA", "PT|11|Lisboa",
                          "ES|1|1|Alegría-Dulantzi", "ES|2|3|Alborea", "ES|39|1|ALFOZ", "ES|39|2|Ampuero",
                          "ES|39|54611|Santander"}));
    QVERIFY(QFile::exists(ruta(QStringLiteral("es.int"))));

    // A path that names no file: nothing, not a word.
    const QStringList antes = tablas(QStringLiteral("beta"));
    // This is called without rechazo, so a throw would fail the test: a missing file must be
    // passed over silently.
    ImportarFichero(ruta(QStringLiteral("no-existe.int.zlib")));
    QCOMPARE(tablas(QStringLiteral("beta")), antes);
}

void TestIntercambio::nombresDePaquete_data()
{
    QTest::addColumn<QString>("nombre");
    // Only pt.int.zlib and pt.zlib lose their suffix. An upper-case suffix, a doubled one or one
    // in the middle leaves the file alone.
    QTest::addColumn<QString>("texto");   // the text file left; empty: the name is left alone
    QTest::newRow(".int.zlib") << "pt.int.zlib" << "pt.int";
    QTest::newRow("sin .int") << "pt.zlib" << "pt";
    QTest::newRow(".ZLIB") << "pt.int.ZLIB" << "";
    QTest::newRow(".zlib.zlib") << "pt.zlib.zlib" << "";
    QTest::newRow(".zlib en medio") << "pt.zlib.int" << "";
}

void TestIntercambio::nombresDePaquete()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    const QByteArray datos("0000#PT#Portugal\r\n");
    const QByteArray paquete = ComprimirDatos(datos);
    grabar(ruta(nombre), paquete);

    QString fichero = ruta(nombre);
    // DescomprimirFichero takes the path by reference. When it inflates, it points the path at the
    // text file; otherwise path and file stay unchanged.
    DescomprimirFichero(fichero);
    if (texto.isEmpty()) {
        QCOMPARE(fichero, ruta(nombre));
        QCOMPARE(testutil::leer(ruta(nombre)), paquete);
        return;
    }
    QCOMPARE(fichero, ruta(texto));
    QCOMPARE(testutil::leer(fichero), datos);
    // The package is gone once its text is written.
    QVERIFY(!QFile::exists(ruta(nombre)));

    // The importer treats the name the same way.
    grabar(ruta(nombre), paquete);
    QFile::remove(fichero);
    // With no connection named, the import goes to the default connection, the one the SelectValue
    // below also reads without a name.
    ImportarFichero(ruta(nombre));
    QVERIFY(!QFile::exists(ruta(nombre)));
    QCOMPARE(testutil::leer(fichero), datos);
    QCOMPARE(SelectValue(QStringLiteral("select pais from FMPAIS where cod='PT'"), {}).toString(),
             QStringLiteral("Portugal"));
}

// The text file beside the package cannot be written: no row, the package kept.
void TestIntercambio::importarConDiscoLleno()
{
    const QByteArray paquete = ComprimirDatos("0000#PT#Portugal\r\n0001#11#Lisboa\r\n");
    grabar(ruta(QStringLiteral("pt.int.zlib")), paquete);
    const QStringList antes = tablas(QStringLiteral("beta"));
    // The limit stays set only for the refused import and is reset before the checks.
    SimularDiscoLleno(10);
    const QString error = rechazo([&] { ImportarFichero(ruta(QStringLiteral("pt.int.zlib"))); });
    SimularDiscoLleno(-1);
    QVERIFY2(error.contains(QStringLiteral("No se puede escribir el fichero")), qPrintable(error));
    QCOMPARE(tablas(QStringLiteral("beta")), antes);
    QCOMPARE(testutil::leer(ruta(QStringLiteral("pt.int.zlib"))), paquete);
    // The rows, the package and the folder are as they were, with no partial text file left.
    QVERIFY(!QFile::exists(ruta(QStringLiteral("pt.int"))));
}

// ---------------------------------------------------------------- export

void TestIntercambio::exportacionRechazada_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("motivo");
    // '#' separates the fields, so a name holding one could not be read back. The message gives
    // the province and country.
    QTest::newRow("# en una provincia") << "update provincias set provincia='Can#tabria' where idProvincia=39"
                                        << "la provincia 39 del país ES: \"Can#tabria\" contiene \"#\"";
    // The row is named by town, province and country.
    QTest::newRow("CR en un pueblo") << "update pueblos set pueblo='San'||char(13)||'tander' where idpueblo=54611"
                                     << "la población 54611 de la provincia 39 del país ES";
    QTest::newRow("LF en el país") << "update FMPAIS set pais='Espa'||char(10)||'ña'" << "el país ES";
    // Ł is U+0141, which has no byte in Windows-1252.
    QTest::newRow("fuera de Windows-1252") << "update pueblos set pueblo='Łódź' where idpueblo=1 and RefProvincia=1"
                                           << "(U+0141), que no existe en Windows-1252";
    QTest::newRow("NUL en un pueblo") << "update pueblos set pueblo='San'||char(0)||'tander' where idpueblo=54611"
                                      << "contiene el carácter de control U+0000";
    // The control character is shown as "?" inside the quoted name, and named by its number.
    QTest::newRow("DEL en un pueblo") << "update pueblos set pueblo='San'||char(127)||'tander' where idpueblo=54611"
                                      << "\"San?tander\" contiene el carácter de control U+007F";
    QTest::newRow("U+0081 en una provincia") << "update provincias set provincia='A'||char(129) where idProvincia=1"
                                             << "\"A?\" contiene el carácter \"?\" (U+0081)";
    // Beyond U+FFFF: the character whole, with its own number, not its halves'.
    QTest::newRow("emoji en un pueblo") << "update pueblos set pueblo='San'||char(128512)||'tander' where idpueblo=54611"
                                        << QString::fromUtf8("\"San\U0001F600tander\" contiene el carácter \"\U0001F600\" (U+1F600)");
    // In SQLite's printf, the precision on %c repeats the character: 51 x's, one over the 50
    // allowed.
    QTest::newRow("más ancho que la columna") << "update provincias set provincia=printf('%.51c','x') where idProvincia=1"
                                              << "tiene más de 50 caracteres";
}

// A name that cannot travel refuses the export, naming the row; the old package stays.
void TestIntercambio::exportacionRechazada()
{
    QFETCH(QString, sql);
    QFETCH(QString, motivo);
    int provincias = 0;
    // The first export runs on the unchanged data, and its bytes are what the refused export must
    // leave in place.
    const QString paquete = ExportarPais(QStringLiteral("ES"), ruta(QStringLiteral("espa_a.int")), &provincias);
    const QByteArray antes = testutil::leer(paquete);
    exec(sql);
    const QString error = rechazo([&] { ExportarPais(QStringLiteral("ES"), ruta(QStringLiteral("espa_a.int")), &provincias); });
    QVERIFY2(error.contains(motivo), qPrintable(error));
    QCOMPARE(testutil::leer(paquete), antes);
}

void TestIntercambio::exportarConDiscoLleno()
{
    QVERIFY(espana::cargar(QStringLiteral("beta")));
    int provincias = 0;
    const QString paquete = ExportarPais(QStringLiteral("ES"), ruta(QStringLiteral("espa_a.int")), &provincias);
    const QByteArray antes = testutil::leer(paquete);
    // The change makes sure a new package would differ from the old one, so an overwrite could not
    // pass unseen.
    exec(QStringLiteral("update provincias set provincia='Sevilla la Nueva' where idProvincia=41"));
    SimularDiscoLleno(1000);
    const QString error = rechazo([&] { ExportarPais(QStringLiteral("ES"), ruta(QStringLiteral("espa_a.int")), &provincias); });
    SimularDiscoLleno(-1);
    QVERIFY2(error.contains(QStringLiteral("No se puede escribir el fichero")), qPrintable(error));
    // Exactly these four entries: no temporary file or `.int` survives the failed write.
    QCOMPARE(testutil::contenido(carpeta->path()).keys(),
             (QStringList{"beta.sqlite", "espa_a.int.zlib", "main.ini", "vacia.sqlite"}));
    QCOMPARE(testutil::leer(paquete), antes);
}

void TestIntercambio::ficheroMaestro()
{
    // Andorra gets one province and a town; Côte d'Ivoire gets none, so the catalogue must show 0
    // lines for it.
    QVERIFY(espana::cargar(QStringLiteral("beta")));
    exec(QStringLiteral("insert into FMPAIS values ('AD','Andorra')"));
    exec(QStringLiteral("insert into provincias values ('AD',1,'Andorra la Vella')"));
    exec(QStringLiteral("insert into pueblos values ('AD',1,1,'Andorra la Vella')"));
    exec(QStringLiteral("insert into FMPAIS values ('CI','Côte d''Ivoire')"));
    const QString maestro = ruta(QStringLiteral("maestro"));
    QDir().mkpath(maestro);
    // A catalogue already present, with a version and stale entries (pais0=XX, pais7=YY). The
    // generator must replace it whole.
    grabar(QDir(maestro).filePath(QStringLiteral("wzpaises.ini")), "[main]\r\nversion=1\r\npais0=XX\r\npais7=YY\r\n");

    GenerarFicheroMaestro(maestro);

    QCOMPARE(testutil::contenido(maestro).keys(),
             (QStringList{"andorra.int.zlib", "c_te_d_ivoire.int.zlib", "espa_a.int.zlib", "wzpaises.ini"}));
    // The catalogue is rewritten with version 2006.1.1 and countries numbered from 0 in code
    // order. nlines is the province count (1, 0, 52), and names are single Latin-1 bytes (\xF4,
    // \xF1) with CR LF endings.
    QCOMPARE(testutil::leer(QDir(maestro).filePath(QStringLiteral("wzpaises.ini"))),
             QByteArray("[main]\r\nversion=2006.1.1\r\npais0=AD\r\npais1=CI\r\npais2=ES\r\n"
                        "\r\n[AD]\r\nname=Andorra\r\nfilename=andorra.int.zlib\r\nnlines=1\r\n"
                        "\r\n[CI]\r\nname=C\xF4te d'Ivoire\r\nfilename=c_te_d_ivoire.int.zlib\r\nnlines=0\r\n"
                        "\r\n[ES]\r\nname=Espa\xF1" "a\r\nfilename=espa_a.int.zlib\r\nnlines=52\r\n"));
    // KqIniFile reads the Latin-1 name back as "España".
    QCOMPARE(KqIniFile(QDir(maestro).filePath(QStringLiteral("wzpaises.ini")))
                 .readString(QStringLiteral("ES"), QStringLiteral("name")), QStringLiteral("España"));
    QCOMPARE(inflarZlib(testutil::leer(QDir(maestro).filePath(QStringLiteral("espa_a.int.zlib")))), espana::textoInt());
    // A country with no provinces still gets a package, holding only its country line.
    QCOMPARE(inflarZlib(testutil::leer(QDir(maestro).filePath(QStringLiteral("c_te_d_ivoire.int.zlib")))),
             QByteArray("0000#CI#C\xF4te d'Ivoire\r\n"));
}

// Two names that give one file name: refused before any file is written.
void TestIntercambio::ficheroMaestroNombresRepetidos()
{
    // "Espa-a" gives the same file name as "España", espa_a.
    exec(QStringLiteral("insert into FMPAIS values ('XX','Espa-a')"));
    const QString maestro = ruta(QStringLiteral("maestro"));
    QDir().mkpath(maestro);
    grabar(QDir(maestro).filePath(QStringLiteral("wzpaises.ini")), "[main]\r\nversion=2006.1.1\r\n");
    // An old package and catalogue, which the refused generation must not touch.
    grabar(QDir(maestro).filePath(QStringLiteral("espa_a.int.zlib")), "viejo");
    const testutil::Carpeta antes = testutil::contenido(maestro);

    const QString error = rechazo([&] { GenerarFicheroMaestro(maestro); });
    QVERIFY2(error.contains(QStringLiteral("los países ES y XX darían el mismo fichero espa_a.int.zlib")), qPrintable(error));
    // The whole folder must be unchanged, file contents included.
    QCOMPARE(testutil::contenido(maestro), antes);
}

QTEST_MAIN(TestIntercambio)
#include "tst_intercambio.moc"
