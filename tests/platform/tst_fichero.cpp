// Checked file writes on a full disk: a small tmpfs really filled (the tests
// run as root), and the simulated disk for the same writers where mounting
// is refused. A failed write must say so and leave the old file as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "discopequeno.h"
#include "kqfichero.h"
#include "kqini.h"

#include <cerrno>

namespace {

QByteArray Leer(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Escribir(const QString &fichero, const QByteArray &datos)
{
    QFile f(fichero);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size() && f.flush();
}

// An INI text of about `tamano` bytes in one section.
QByteArray Ini(qint64 tamano, const char *valor = "valor de relleno")
{
    QByteArray r("[Relleno]\r\n");
    for (int i = 0; r.size() < tamano; ++i)
        r += "clave" + QByteArray::number(i) + '=' + valor + "\r\n";
    return r;
}

QStringList Entradas(const QString &carpeta)
{
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs one writer against `carpeta`: GrabarFichero and KqIniFile replace
// main.ini, CopiarFichero copies `origen` into a new copia.ini.
bool Ejecutar(const QString &escritor, const QString &carpeta, const QString &origen, const QByteArray &datos,
              QString *motivo)
{
    const QString ini = QDir(carpeta).filePath(QStringLiteral("main.ini"));
    if (escritor == QLatin1String("GrabarFichero"))
        return GrabarFichero(ini, datos, motivo);
    if (escritor == QLatin1String("CopiarFichero"))
        return CopiarFichero(origen, QDir(carpeta).filePath(QStringLiteral("copia.ini")), motivo);
    try {
        KqIniFile(ini).writeString(QStringLiteral("Nueva"), QStringLiteral("clave"), QStringLiteral("valor"));
    } catch (const IniError &e) {
        *motivo = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

QString Destino(const QString &escritor, const QString &carpeta)
{
    return QDir(carpeta).filePath(escritor == QLatin1String("CopiarFichero") ? QStringLiteral("copia.ini")
                                                                               : QStringLiteral("main.ini"));
}


} // namespace

class TstFichero : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { SimularDiscoLleno(-1); }
    void discoLlenoReal_data();
    void discoLlenoReal();
    void discoSimulado_data();
    void discoSimulado();
    void rechazos();
};

void TstFichero::discoLlenoReal_data()
{
    QTest::addColumn<QString>("escritor");
    QTest::addColumn<qint64>("libres");
    for (const char *escritor : {"GrabarFichero", "CopiarFichero", "KqIniFile"}) {
        QTest::addRow("%s", escritor) << escritor << qint64(8 * 1024);
        QTest::addRow("%s, nada libre", escritor) << escritor << qint64(0);
    }
}

// 8 KB left: the lock file of the settings takes a page, and none of the
// writers' 10-12 KB fit in what remains. Before the checks existed the
// settings were reported written and main.ini was left cut short. With
// nothing left not even the lock file fits: the reason is still the disk.
void TstFichero::discoLlenoReal()
{
    QFETCH(QString, escritor);
    QFETCH(qint64, libres);
    DiscoPequeno disco;
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    QTemporaryDir fuera;
    const QString origen = fuera.filePath(QStringLiteral("origen.ini"));
    QVERIFY(Escribir(origen, Ini(12 * 1024)));
    const QString carpeta = disco.carpeta.path();
    const QByteArray viejo = Ini(10 * 1024);
    QVERIFY(Escribir(QDir(carpeta).filePath(QStringLiteral("main.ini")), viejo));
    QVERIFY(disco.Llenar(libres));
    const QStringList antes = Entradas(carpeta);

    QString motivo;
    QVERIFY(!Ejecutar(escritor, carpeta, origen, Ini(12 * 1024, "otro valor"), &motivo));
    QVERIFY2(motivo.startsWith(QStringLiteral("No se puede escribir el fichero %1: ").arg(Destino(escritor, carpeta))),
             qPrintable(motivo));
    QVERIFY2(motivo.endsWith(TextoSinEspacio()), qPrintable(motivo));
    QCOMPARE(Leer(QDir(carpeta).filePath(QStringLiteral("main.ini"))), viejo);
    QCOMPARE(Entradas(carpeta), antes);
}

void TstFichero::discoSimulado_data()
{
    QTest::addColumn<QString>("escritor");
    QTest::addColumn<double>("parte");    // free room, as a part of what the write needs ...
    QTest::addColumn<qint64>("menos");    // ... less these bytes
    for (const char *escritor : {"GrabarFichero", "CopiarFichero", "KqIniFile"}) {
        QTest::addRow("%s, disco lleno", escritor) << escritor << 0.0 << qint64(0);
        QTest::addRow("%s, cabe la mitad", escritor) << escritor << 0.5 << qint64(0);
        QTest::addRow("%s, falta un byte", escritor) << escritor << 1.0 << qint64(1);
        QTest::addRow("%s, cabe justo", escritor) << escritor << 1.0 << qint64(0);
    }
}

// Over several write blocks: a disk one byte short must fail as surely as
// a full one, and one with exactly enough room must not.
void TstFichero::discoSimulado()
{
    QFETCH(QString, escritor);
    QFETCH(double, parte);
    QFETCH(qint64, menos);
    QTemporaryDir fuera, carpeta, prueba;
    const QString origen = fuera.filePath(QStringLiteral("origen.ini"));
    QVERIFY(Escribir(origen, Ini(700 * 1024)));
    const QByteArray viejo = Ini(600 * 1024);
    const QByteArray nuevo = Ini(700 * 1024, "otro valor");

    // What the write needs, measured by the same write on the real disk.
    QString motivo;
    QVERIFY(Escribir(prueba.filePath(QStringLiteral("main.ini")), viejo));
    QVERIFY2(Ejecutar(escritor, prueba.path(), origen, nuevo, &motivo), qPrintable(motivo));
    const qint64 necesita = QFileInfo(Destino(escritor, prueba.path())).size();
    const qint64 libres = qint64(necesita * parte) - menos;

    const QString ini = carpeta.filePath(QStringLiteral("main.ini"));
    QVERIFY(Escribir(ini, viejo));
    const QStringList antes = Entradas(carpeta.path());
    SimularDiscoLleno(libres);
    const bool ok = Ejecutar(escritor, carpeta.path(), origen, nuevo, &motivo);
    SimularDiscoLleno(-1);

    if (libres >= necesita) {
        QVERIFY2(ok, qPrintable(motivo));
        QCOMPARE(Leer(Destino(escritor, carpeta.path())), Leer(Destino(escritor, prueba.path())));
        return;
    }
    QVERIFY(!ok);
    QVERIFY2(motivo.startsWith(QStringLiteral("No se puede escribir el fichero %1: ")
                                   .arg(Destino(escritor, carpeta.path()))),
             qPrintable(motivo));
    QCOMPARE(Leer(ini), viejo);
    QCOMPARE(Entradas(carpeta.path()), antes);
}

// What the writers refuse to do whatever the disk: a copy never replaces a
// file, a write never makes folders, a missing source leaves nothing behind.
void TstFichero::rechazos()
{
    QTemporaryDir carpeta;
    const QString existente = carpeta.filePath(QStringLiteral("foto.jpg"));
    const QString origen = carpeta.filePath(QStringLiteral("otra.jpg"));
    QVERIFY(Escribir(existente, "vieja"));
    QVERIFY(Escribir(origen, "nueva"));
    QString motivo;

    QVERIFY(!CopiarFichero(origen, existente, &motivo));
    QVERIFY(motivo.contains(existente));
    QCOMPARE(Leer(existente), QByteArray("vieja"));

    const QString sinCarpeta = carpeta.filePath(QStringLiteral("no/existe.ini"));
    QVERIFY(!GrabarFichero(sinCarpeta, "x", &motivo));
    QVERIFY(motivo.contains(sinCarpeta));
    QVERIFY(!QFileInfo::exists(carpeta.filePath(QStringLiteral("no"))));

    const QString copia = carpeta.filePath(QStringLiteral("copia.jpg"));
    QVERIFY(!CopiarFichero(carpeta.filePath(QStringLiteral("falta.jpg")), copia, &motivo));
    QVERIFY(motivo.contains(QStringLiteral("falta.jpg")));
    QVERIFY(!QFileInfo::exists(copia));

    // Permissions given are those of the new file.
    const QString privado = carpeta.filePath(QStringLiteral("privado.ini"));
    QVERIFY(GrabarFichero(privado, "x", &motivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(QFile::permissions(privado) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QTEST_GUILESS_MAIN(TstFichero)

#include "tst_fichero.moc"
