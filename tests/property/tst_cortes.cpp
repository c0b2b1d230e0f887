// Saves of properties with pictures, through the real property form in a
// child process that is killed: at random moments, and just before each
// file operation after the commit. After the next start every property's
// rows and files agree, and no temporary copy is left.
//
// The same program is the child when started with "--hijo".
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "frinmtab.h"
#include "kqCtrlTb.h"
#include "kqdialogs.h"
#include "kqpi.h"
#include "kqvimgs.h"
#include "rep_reg.h"
#include "testutil.h"
#include "uimagen.h"
#include "upath.h"
#include "upendientes.h"

namespace {

// Both sides use the code range 1..kInmuebles: the child picks a property to save from it, and the
// check walks the same codes, so the two must agree.
const int kInmuebles = 4;

// Returns the full paths of the .jpg files directly in `carpeta`, sorted by name. The child and
// the parent read the same "fuentes" folder, so the child's random picks and the parent's allowed
// origins form one list. With the files made in initTestCase, the list is grande0, grande1,
// pequena0..pequena3.
QStringList fuentes(const QString &carpeta)
{
    QStringList out;
    for (const QString &n : QDir(carpeta).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        out << QDir(carpeta).filePath(n);
    return out;
}

using testutil::leer;

// ---------------------------------------------------------------- the child

// Saves properties over and over: each save removes a picture (the others
// move down a position) and adds one or two. "matar" >= 0 kills the program
// just before that file operation of the first save.
int hijo(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The arguments are: argv[1] "--hijo", argv[2] the program folder, argv[3] the seed, argv[4]
    // the number of saves and argv[5] the kill index. main only routes here when argc > 5, so
    // argv[5] exists.
    const QString carpeta = QString::fromLocal8Bit(argv[2]);
    const quint32 semilla = QByteArray(argv[3]).toUInt();
    const int guardados = QByteArray(argv[4]).toInt();
    const int matar = QByteArray(argv[5]).toInt();
    // Points the program at the parent's folder, so the child opens the same database and picture
    // folders that comprobar later inspects.
    EstablecerDirectorioPrograma(carpeta);
    // Scripted dialogs keep any box from blocking the child; a box shown during a save is treated
    // as a failure below.
    auto dialogos = std::make_shared<ScriptedDialogs>();
    DialogService::setInstance(dialogos);
    // SIGKILL cannot be caught or handled, so the process dies with no cleanup at all. With
    // `matar` = -1 no hook is installed and the saves run to the end.
    if (matar >= 0)
        TFicherosPendientes::AntesDeOperacion = [matar](int i) {
            if (i == matar)
                ::kill(::getpid(), SIGKILL);
        };
    Tdmgeneral dm;
    // Exit code 2, with the reason on stderr, which ejecutar returns to the parent as the error
    // text.
    if (dm.FalloConexion()) {
        std::fprintf(stderr, "sin conexion: %s\n", qPrintable(dm.UltimoError()));
        return 2;
    }
    Tdmprovincias prv;
    const QStringList fotos = fuentes(carpeta + "/fuentes");
    // The same seed repeats the same properties and pictures, so a failing case can be rerun from
    // its seed.
    QRandomGenerator azar(semilla);
    // Printed and flushed only after the connection is up; the parent waits for this before
    // starting its kill timer, so the delay counts from ready, not from process start.
    std::printf("listo\n");
    std::fflush(stdout);
    for (int n = 0; n < guardados; ++n) {
        TfrInmueble f;
        f.CodigoActual = 1 + int(azar.bounded(kInmuebles));
        PrepararRegistro(f, false);
        auto *visor = f.findChild<TkqVisorImages *>("visorFotos");
        // The first picture is removed through its panel's own menu entry, as a user would do it.
        if (visor->NumImagenes() > 0) {
            TpanelImagen *p = visor->PanelImagen(0);
            for (QAction *a : p->Menu()->actions())
                if (a->text() == QLatin1String("Borrar imagen"))
                    a->trigger();
            // Destroys the objects that deleteLater scheduled during the menu action now, before
            // more pictures are added and the record is saved.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QStringList nuevas;
        // One or two pictures are added, but the loop stops at six in all: with 5 pictures left
        // after the removal, only one is added.
        const int cuantas = 1 + int(azar.bounded(2));
        for (int i = 0; i < cuantas && visor->NumImagenes() + nuevas.size() < 6; ++i)
            nuevas << fotos.at(int(azar.bounded(fotos.size())));
        f.Fotos->Anadir(nuevas);
        // Toggling the lift flag changes an fminm field on every save, so every save writes the
        // row as well as the pictures.
        f.findChild<QCheckBox *>("I_ASCENSOR")->click();
        // A failed save or any box shown ends the child with code 3 and the box texts on stderr.
        if (!f.Control->Grabar() || !dialogos->shown.isEmpty()) {
            std::fprintf(stderr, "grabacion fallida: %s\n", qPrintable(dialogos->texts().join(" | ")));
            return 3;
        }
        std::printf("guardado %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- the parent

class TstCortes : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    // The source paths from initTestCase; every stored PATHORIGEN must be one of them.
    QStringList origenes;

    QString images() const { return QDir(pf->databases()).filePath("images"); }
    // Holds the full-size copies of pictures whose reduced version sits in images().
    QString imagesf() const { return QDir(pf->databases()).filePath("imagesf"); }

    // Runs the child; kills it `msMatar` ms after it is ready (-1: never).
    // Returns its output.
    QString ejecutar(quint32 semilla, int guardados, int matar, int msMatar, bool *muerto)
    {
        QProcess p;
        // The output streams are kept apart, so "listo" is searched for on stdout alone.
        p.setProcessChannelMode(QProcess::SeparateChannels);
        // A killed child cannot clear its temporary folders: keep them in ours.
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("TMPDIR"), pf->path());
        p.setProcessEnvironment(entorno);
        // Starts this same executable again, which main routes to hijo because of "--hijo".
        p.start(QCoreApplication::applicationFilePath(),
                {"--hijo", pf->path(), QString::number(semilla), QString::number(guardados), QString::number(matar)});
        if (!p.waitForStarted())
            return "no arranca";
        if (msMatar >= 0) {
            // Polls in 50 ms steps until the child prints "listo" or stops running, so a child
            // that fails early does not hang the wait.
            while (!p.readAllStandardOutput().contains("listo") && p.state() == QProcess::Running)
                p.waitForReadyRead(50);
            // For example, msMatar 300 kills the child 300 ms into its saves. If the child
            // finished first, kill() has nothing to stop.
            QThread::msleep(ulong(msMatar));
            p.kill();
        }
        // Waits up to two minutes.
        p.waitForFinished(120000);
        *muerto = p.exitStatus() == QProcess::CrashExit;
        // A crash exit is the expected result of being killed and is not an error; only a normal
        // exit with a non-zero code returns the child's stderr.
        if (!*muerto && p.exitCode() != 0)
            return QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }

    // What the next start sees: rows and files agree for every property.
    void comprobar(const QString &caso)
    {
        Tdmgeneral dm;   // connecting finishes or clears a cut save
        QVERIFY2(!dm.FalloConexion(), qPrintable(dm.UltimoError()));
        // Looks for files left by a cut save, hidden ones included, in both picture folders.
        for (const QString &c : {images(), imagesf()})
            QVERIFY2(QDir(c).entryList({".tmp-*"}, QDir::Files | QDir::Hidden).isEmpty(), qPrintable(caso));
        // The table of pending file operations must be empty once the connection is open.
        QCOMPARE(SelectValue("select count(*) from KQPENDIENTES").toInt(), 0);
        for (int cod = 1; cod <= kInmuebles; ++cod) {
            QSqlQuery q(QSqlDatabase::database("beta"));
            q.prepare("select ORDEN, PATHDESTINO, PATHORIGEN, DESCRIP from FDIMG where COD=? order by ORDEN");
            q.addBindValue(cod);
            QVERIFY(q.exec());
            QStringList nombres, completas;
            // ORDEN must run 0, 1, 2, … with no gap, because a removal moves the remaining
            // pictures down.
            int orden = 0;
            while (q.next()) {
                const QString nombre = q.value(1).toString();
                const QString origen = q.value(2).toString();
                const QString donde = QStringLiteral("%1, property %2, %3").arg(caso).arg(cod).arg(nombre);
                QVERIFY2(q.value(0).toInt() == orden++, qPrintable(donde));
                QVERIFY2(origenes.contains(origen), qPrintable(donde + " from " + origen));
                // DESCRIP holds the source's file name, for example "pequena2.jpg".
                QCOMPARE(q.value(3).toString(), QFileInfo(origen).fileName());
                const QByteArray mostrado = leer(QDir(images()).filePath(nombre));
                QVERIFY2(!mostrado.isEmpty(), qPrintable(donde + ": no file"));
                // Sources under the limit are stored byte for byte; larger ones are stored
                // reduced.
                if (QFileInfo(origen).size() < LimiteTamanoImagen) {
                    QVERIFY2(mostrado == leer(origen), qPrintable(donde + ": the file of another picture"));
                } else {
                    // A reduced copy of its own source; the source is its full-size copy.
                    QVERIFY2(mostrado.size() < LimiteTamanoImagen, qPrintable(donde));
                    const QSize medida = QImageReader(QDir(images()).filePath(nombre)).size();
                    // The 4:3 shape must hold within 6: for 800x600, 800*3 - 600*4 = 0; for
                    // 640x479, |1920 - 1916| = 4 still passes.
                    QVERIFY2(qAbs(medida.width() * 3 - medida.height() * 4) <= 6, qPrintable(donde));
                    QVERIFY2(leer(QDir(imagesf()).filePath(nombre)) == leer(origen), qPrintable(donde + ": full-size copy"));
                    completas << nombre;
                }
                nombres << nombre;
            }
            const QString patron = QStringLiteral("img_%1_*").arg(cod);
            // The folders must hold exactly the files named by the rows, so a stray or missing
            // file for this property fails.
            QCOMPARE(QDir(images()).entryList({patron}, QDir::Files), nombres);
            QCOMPARE(QDir(imagesf()).entryList({patron}, QDir::Files), completas);
            // FOTO must be 1 when the property has any picture row, and 0 otherwise.
            QCOMPARE(SelectValue("select FOTO from fminm where COD=?", {cod}).toInt(), nombres.isEmpty() ? 0 : 1);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(QDir().mkpath(images()));
        const QString carpeta = pf->path() + "/fuentes";
        QVERIFY(QDir().mkpath(carpeta));
        // Flat colours compress to small files, so these four are stored unchanged.
        const QRgb colores[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(200, 200, 30)};
        for (int i = 0; i < 4; ++i) {
            QImage img(120, 90, QImage::Format_RGB32);
            img.fill(colores[i]);
            QVERIFY(img.save(QStringLiteral("%1/pequena%2.jpg").arg(carpeta).arg(i), "JPG", 90));
        }
        // Noise does not compress: pictures that have to be reduced.
        for (int i = 0; i < 2; ++i) {
            QImage ruido(800, 600, QImage::Format_RGB32);
            for (int y = 0; y < ruido.height(); ++y)
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(ruido.scanLine(y)), ruido.width());
            QVERIFY(ruido.save(QStringLiteral("%1/grande%2.jpg").arg(carpeta).arg(i), "JPG", 95));
        }
        origenes = fuentes(carpeta);
        // The first file by name is grande0.jpg, one of the noise pictures; this confirms that
        // pictures really reach the limit.
        QVERIFY(QFileInfo(origenes.first()).size() >= LimiteTamanoImagen);
        {
            Tdmgeneral dm;
            // The properties start with no pictures. The data module is scoped so that it is gone
            // before any child runs.
            for (int cod = 1; cod <= kInmuebles; ++cod)
                ExecSQL("insert into fminm (COD, DIR, FOTO) values (?, ?, 0)", {cod, QStringLiteral("Calle %1").arg(cod)});
        }
        // A run to the end: saves that are not cut work as they should.
        bool muerto = false;
        // Seed 1, 12 saves, never killed.
        const QString error = ejecutar(1, 12, -1, -1, &muerto);
        QVERIFY2(error.isEmpty() && !muerto, qPrintable(error));
        comprobar("uncut saves");
    }

    void muertoAntesDeCadaOperacion()
    {
        // Each save moves, adds and removes files: some ten operations.
        for (int matar = 0; matar < 12; ++matar) {
            bool muerto = false;
            const QString error = ejecutar(100 + quint32(matar), 1, matar, -1, &muerto);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            comprobar(QStringLiteral("killed before operation %1").arg(matar));
        }
    }

    void muertoAlAzar()
    {
        QRandomGenerator azar(20261213);
        for (int vuelta = 0; vuelta < 20; ++vuelta) {
            bool muerto = false;
            // bounded(20, 900) gives 20..899 ms. With 1000 saves the child is almost always still
            // saving when it is killed.
            const int ms = int(azar.bounded(20, 900));
            const QString error = ejecutar(1000 + quint32(vuelta), 1000, -1, ms, &muerto);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            comprobar(QStringLiteral("killed after %1 ms").arg(ms));
        }
    }
};

int main(int argc, char **argv)
{
    // The child branch needs the five extra arguments; any other call runs the tests.
    if (argc > 5 && qstrcmp(argv[1], "--hijo") == 0)
        return hijo(argc, argv);
    QApplication app(argc, argv);
    TstCortes t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cortes.moc"
