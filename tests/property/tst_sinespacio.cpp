// A disk that fills up while vz writes a file of its own, on a real small
// tmpfs: the box says so in the suite's Spanish words and names the folder
// the user knows, never the staging name the file was being written under.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include "discopequeno.h"
#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "frinmtab.h"
#include "kqCtrlTb.h"
#include "kqini.h"
#include "kqvimgs.h"
#include "rep_reg.h"
#include "testutil.h"
#include "uimagen.h"
#include "vz.h"

namespace {

const QString SinEspacio = QString::fromUtf8("no queda espacio en el disco.\rLibere espacio e inténtelo de nuevo.");

// A program folder (main.ini and the database) on `carpeta`, made the current one.
bool Instalar(const testutil::ProgramFolder &pf, const QString &carpeta)
{
    if (!QDir().mkpath(carpeta + "/Databases/images") || !QFile::copy(pf.ini(), carpeta + "/main.ini")
        || !QFile::copy(pf.database(), carpeta + "/Databases/beta.sqlite"))
        return false;
    EstablecerDirectorioPrograma(carpeta);
    return true;
}

// Every text shown, with the folder of the program as "@".
QStringList Vistos(const testutil::ProgramFolder &pf, const QString &carpeta)
{
    QStringList vistos = pf.dialogs->texts();
    for (QString &t : vistos)
        t.replace(carpeta, "@");
    return vistos;
}

// The names of a folder's entries, hidden ones too, in every folder below it.
QStringList Arbol(const QString &carpeta)
{
    QStringList nombres;
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        nombres << QDir(carpeta).relativeFilePath(it.next());
    nombres.sort();
    return nombres;
}

} // namespace

class TstSinEspacio : public QObject {
    Q_OBJECT
    QTemporaryDir fuentes;
    QString foto;   // too large to be shown as it is: reduced, and kept whole in "imagesf"

private Q_SLOTS:
    void initTestCase();
    void fotos_data();
    void fotos();
    void copiaAlArrancar_data();
    void copiaAlArrancar();
};

void TstSinEspacio::initTestCase()
{
    QVERIFY(fuentes.isValid());
    // Noise does not compress.
    QImage ruido(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < ruido.height(); ++y)
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(ruido.scanLine(y)), ruido.width());
    foto = fuentes.filePath(QStringLiteral("grande.jpg"));
    QVERIFY(ruido.save(foto, "JPG", 100));
    QVERIFY(QFileInfo(foto).size() > 512 * 1024);
}

void TstSinEspacio::fotos_data()
{
    QTest::addColumn<qint64>("libres");
    QTest::addColumn<QString>("texto");
    // Not even the shown copy fits.
    QTest::newRow("picture folder") << qint64(0)
                                    << "Se ha producido errores al grabar las imagenes.\rNo se puede escribir en la carpeta "
                                       "@/Databases/images: " + SinEspacio;
    // The shown copy fits, the full-size one does not.
    QTest::newRow("full-size folder") << qint64(256 * 1024)
                                      << "Se ha producido errores al grabar las imagenes en @/Databases/imagesf\rNo se "
                                         "puede escribir en la carpeta @/Databases/imagesf: " + SinEspacio;
}

// A new property with a large picture, "Grabar cambios" clicked: one box,
// the form keeps its edits, and no file or row of the save is left.
void TstSinEspacio::fotos()
{
    QFETCH(qint64, libres);
    QFETCH(QString, texto);
    DiscoPequeno disco(8 * 1024 * 1024);
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    testutil::ProgramFolder pf;
    QVERIFY(pf.ok);
    const QString programa = disco.carpeta.path();
    QVERIFY(Instalar(pf, programa));
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> dmp;
    std::unique_ptr<TfrInmueble> f;
    const auto dialogo = TpagFotos::DialogoImagenes;
    // Nothing stays open on the disk when it goes.
    const auto soltar = qScopeGuard([&] {
        f.reset();
        dmp.reset();
        dm.reset();
        TpagFotos::DialogoImagenes = dialogo;
    });
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    dmp = std::make_unique<Tdmprovincias>();
    f = std::make_unique<TfrInmueble>();
    QVERIFY(PrepararRegistro(*f, true));
    f->show();
    QApplication::setActiveWindow(f.get());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    TpagFotos::DialogoImagenes = [this](QWidget *, const QString &, const QString &, const QString &) {
        return QStringList{foto};
    };
    testutil::editor<QAction>(f.get(), "fileimgBoton")->trigger();
    auto *visor = testutil::editor<TkqVisorImages>(f.get(), "visorFotos");
    QCOMPARE(visor->NumImagenes(), 1);
    const QStringList antes = Arbol(programa + "/Databases");
    QVERIFY(disco.Llenar(libres));

    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);

    QCOMPARE(Vistos(pf, programa), QStringList{texto});
    QVERIFY(f->isVisible());
    QVERIFY(f->Control->Modificado());
    QCOMPARE(visor->NumImagenes(), 1);
    QCOMPARE(testutil::consultar("select count(*) from FDIMG"), testutil::Filas({{0}}));
    // The full-size folder may have been made for the save; nothing is left in it.
    QStringList despues = Arbol(programa + "/Databases");
    despues.removeAll(QStringLiteral("imagesf"));
    QCOMPARE(despues, antes);
}

void TstSinEspacio::copiaAlArrancar_data()
{
    QTest::addColumn<QString>("fichero");   // a picture in the databases folder; "" for none
    QTest::addColumn<QString>("texto");
    QTest::newRow("a picture") << "images/img_1_0.jpg"
                               << "No se ha podido realizar la copia de seguridad:\rNo se puede copiar "
                                  "@/Databases/images/img_1_0.jpg\rNo se puede escribir en la carpeta @/Backup: "
                                  + SinEspacio;
    QTest::newRow("the database") << ""
                                  << "No se ha podido realizar la copia de seguridad:\rNo se puede copiar la base de "
                                     "datos en la carpeta @/Backup: " + SinEspacio;
}

// The start-up's backup is due and the disk has room for its lock, not
// for the copy: said of the backup folder; no copy, whole or cut short, stays.
void TstSinEspacio::copiaAlArrancar()
{
    QFETCH(QString, fichero);
    QFETCH(QString, texto);
    DiscoPequeno disco(8 * 1024 * 1024);
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    testutil::ProgramFolder pf;
    QVERIFY(pf.ok);
    pf.set("Preferencias", "AutoBackup", "S");
    pf.set("Preferencias", "AutoBackupNumero", "20");
    pf.set("Preferencias", "BackupDesde", "19");
    const QString programa = disco.carpeta.path();
    QVERIFY(Instalar(pf, programa));
    if (!fichero.isEmpty()) {
        QFile f(programa + "/Databases/" + fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(testutil::leer(foto).left(200 * 1024)), qint64(200 * 1024));
    }
    QVERIFY(disco.Llenar(64 * 1024));

    {
        SesionVz s;
        QCOMPARE(ArrancarVz(s), ResultadoArranque::Principal);
    }
    QCOMPARE(Vistos(pf, programa), QStringList{texto});
    QCOMPARE(QDir(programa + "/Backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(KqIniFile(programa + "/main.ini").readString("Preferencias", "BackupDesde"), QString("20"));
}

QTEST_MAIN(TstSinEspacio)
#include "tst_sinespacio.moc"
