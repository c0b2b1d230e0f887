/*
 * Drives the property form TfrInmueble as a user would, with clicks, keys, menu actions and modal
 * dialogs, then checks what reaches the SQLite tables (fminm, FDIMG, FDDEL, FMMSG, FMGST) and the
 * images and imagesf folders. initTestCase builds the source pictures once. init gives each test a
 * fresh program folder and data modules, and cleanup releases them in reverse order and restores
 * the picture-dialog hook. The helpers nuevo and abrir open a form on a new or a stored record,
 * and anadirFotos replaces the file dialog so the add-picture action receives chosen files.
 * Message boxes are recorded by the folder fixture (carpeta->dialogs) and answered from a queue,
 * so each test asserts both the messages shown and the state stored.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "RxKqLookupEdit.h"
#include "discopequeno.h"
#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "frinmtab.h"
#include "frmsgi.h"
#include "frsubreg.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqDBGRID.h"
#include "kqPreCal.h"
#include "kqdataset.h"
#include "kqedit.h"
#include "kqfecha.h"
#include "kqpi.h"
#include "kqvimgs.h"
#include "rxedit.h"
#include "fichainmueble.h"
#include "testutil.h"
#include "uimagen.h"
#include "utrot.h"
#include "rep_reg.h"
#include "kqsqlite.h"
#include <QImageReader>

using testutil::consultar;
using testutil::editor;
using testutil::Filas;
using testutil::Carpeta;
using testutil::contenido;
using testutil::leer;

namespace {

// Passes the SQL and its values on to ExecSQL. Tests use it to seed rows, or to install triggers
// that make saves fail, without going through the form.
void ejecutar(const QString &sql, const QVariantList &valores = {})
{
    ExecSQL(sql, valores);
}


// Picks an entry of a closed combo with the keyboard, as a user does.
void elegir(QComboBox *c, const QString &texto)
{
    // An entry that is missing fails the test here, instead of leaving the combo on some other
    // item.
    const int objetivo = c->findText(texto);
    QVERIFY(objetivo >= 0);
    // Home puts the combo on index 0, so the Down presses count from the top; a target at index 3
    // takes three presses.
    QTest::keyClick(c, Qt::Key_Home);
    while (c->currentIndex() < objetivo)
        QTest::keyClick(c, Qt::Key_Down);
    // Confirms that the keyboard walk landed on the entry asked for.
    QCOMPARE(c->currentText(), texto);
}

// Types over the whole text of a place box, as a user does.
void teclearLugar(TRxKqLookupEdit *c, const QString &texto)
{
    // Focus arrives through events, so the test waits for it before typing; otherwise the first
    // keys could reach another widget.
    c->setFocus();
    QTRY_VERIFY(c->hasFocus());
    // With the old text selected, the first typed character replaces all of it, as when a user
    // types over the box.
    c->lineEdit()->selectAll();
    for (const QChar ch : texto)
        QTest::sendKeyEvent(QTest::Click, c->lineEdit(), Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

// Opens the combo's list and clicks the entry.
void elegirConRaton(QComboBox *c, const QString &texto)
{
    c->showPopup();
    QAbstractItemView *v = c->view();
    // The popup's geometry is only valid once its window is exposed, so the row rectangle is
    // computed after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(v->window()));
    const int fila = c->findText(texto);
    QVERIFY(fila >= 0);
    const QRect r = v->visualRect(v->model()->index(fila, 0));
    // Clicks the centre of the row's rectangle in the view's viewport, which is the coordinate
    // space visualRect returns.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
}

TkqVisorImages *visor(QWidget *form) { return editor<TkqVisorImages>(form, "visorFotos"); }

void borrarImagen(TkqVisorImages *visor, int i)
{
    // Panel i of the viewer; a missing panel fails the test before the menu is touched.
    TpanelImagen *p = visor->PanelImagen(i);
    QVERIFY(p);
    // Finds the panel's context-menu action by its visible text and triggers it, as the user's
    // choice from the menu would.
    for (QAction *a : p->Menu()->actions())
        if (a->text() == QLatin1String("Borrar imagen"))
            a->trigger();
    // Runs pending deferred deletions, so objects the action scheduled with deleteLater are gone
    // before the caller counts the viewer's pictures.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test class; each private slot is one test, a slot ending in _data feeds rows to the slot of
// the same name, and init and cleanup wrap every test and every data row.
class TestInmueble : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nuevoConTresFotos();
    void quitarFotoDejaCarpetasCoherentes();
    void rotarFotoGuardadaConservaLaCompleta();
    void borrarElUltimoNoDejaSusDatos();
    void borrarQuitaFilasYFicherosYNoRepiteCodigo();
    void grabacionFallida_data();
    void grabacionFallida();
    void copiaDeFotoFallidaFallaLaGrabacion();
    void grabacionEnDiscoLleno();
    void carpetaDeImagenesAusente();
    void siguienteCodigo_data();
    void siguienteCodigo();
    void reglaOperacion_data();
    void reglaOperacion();
    void cancelarRecargaYLuegoCierra();
    void cambiosDelUsuarioMarcan_data();
    void cambiosDelUsuarioMarcan();
    void nuevoSinGrabarNoActuaSobreOtro();
    void codigoInexistente();
    void copiarDatosDelInmueble();
    void mensajes();
    void lugarEscrito_data();
    void lugarEscrito();
    void lugarEscritoBotonGrabar_data();
    void lugarEscritoBotonGrabar();
    void pueblosConBaseOcupada();
    void grabarConBaseOcupada_data();
    void grabarConBaseOcupada();
    void grabadoAlCancelarSeVe_data();
    void grabadoAlCancelarSeVe();
    void tabulacionGeneral();
    void lugarDelPropietario_data();
    void lugarDelPropietario();
    void lugarSinClaveVisible_data();
    void lugarSinClaveVisible();

private:
    // A form prepared as a new, unsaved record.
    std::unique_ptr<TfrInmueble> nuevo();
    // A form loaded with the stored record whose code is given.
    std::unique_ptr<TfrInmueble> abrir(int codigo);
    // Adds the files through the form's own add-picture action, with the file dialog replaced.
    void anadirFotos(TfrInmueble *f, const QStringList &ficheros);
    // True only when the save showed no message and left the form unmodified; a refused or failed
    // save breaks at least one of the two.
    bool grabar(TfrInmueble *f);
    // Folder of the pictures the form shows, under the databases folder of the program folder of
    // the current test.
    QString images() const { return QDir(carpeta->databases()).filePath(QStringLiteral("images")); }
    // Folder that nuevoConTresFotos shows holds a full-size copy only of a picture that had to be
    // reduced, under the same name as in images.
    QString imagesf() const { return QDir(carpeta->databases()).filePath(QStringLiteral("imagesf")); }
    // Property 0 saved with a.jpg, b.jpg and the big picture, in that order.
    void guardarTres(std::unique_ptr<TfrInmueble> &f);

    // Source pictures, created once in initTestCase and kept for every test.
    QTemporaryDir fuentes;
    // anadirFotos overwrites this static hook, so its value at start is kept here and put back in
    // cleanup, and no test inherits another's file list.
    decltype(TpagFotos::DialogoImagenes) dialogoOriginal = TpagFotos::DialogoImagenes;
    QString fotoA, fotoB, fotoGrande;
    // A new program folder (ini file, database, recorded dialogs) for each test, made in init and
    // released in cleanup.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    // The data modules are created after the folder and reset before it, because they hold its
    // database open.
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> dmp;
};

// Builds three sources: two small solid pictures that can be stored byte for byte, and a large
// noisy one that has to be reduced.
void TestInmueble::initTestCase()
{
    QVERIFY(fuentes.isValid());
    // Encodes a 120x90 plain colour picture at quality 90; the check below requires it to stay
    // under LimiteTamanoImagen, since nuevoConTresFotos compares the stored copy with this file
    // byte for byte.
    auto pequena = [](const QString &path, QRgb color) {
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(color);
        QVERIFY(img.save(path, "JPG", 90));
        QVERIFY(QFileInfo(path).size() < LimiteTamanoImagen);
    };
    fotoA = fuentes.filePath(QStringLiteral("a.jpg"));
    fotoB = fuentes.filePath(QStringLiteral("b.jpg"));
    pequena(fotoA, qRgb(200, 30, 30));
    pequena(fotoB, qRgb(30, 30, 200));
    // Noise does not compress: a picture of several megabytes.
    QImage ruido(4000, 3000, QImage::Format_RGB32);
    // Each scan line holds width pixels of 32 bits, so one random 32-bit word per pixel fills the
    // whole line.
    for (int y = 0; y < ruido.height(); ++y)
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(ruido.scanLine(y)), ruido.width());
    fotoGrande = fuentes.filePath(QStringLiteral("grande.jpg"));
    QVERIFY(ruido.save(fotoGrande, "JPG", 100));
    // The suite treats this picture as the one that must be reduced and given a full-size copy;
    // the check makes sure the encoder really produced a file of several megabytes.
    QVERIFY(QFileInfo(fotoGrande).size() >= 3'500'000);
}

void TestInmueble::init()
{
    // A fixture that fails to set up stops the test here, before any form is built.
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    // Created in every test because carpetaDeImagenesAusente removes it and other tests save
    // pictures into it.
    QVERIFY(QDir().mkpath(images()));
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    dmp = std::make_unique<Tdmprovincias>();
    // Tests count messages from zero, so none may be shown while the modules load.
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

void TestInmueble::cleanup()
{
    // Restores the picture dialog before anything else, so it happens even if the test failed
    // early.
    TpagFotos::DialogoImagenes = dialogoOriginal;
    dmp.reset();
    dm.reset();
    carpeta.reset();
}

std::unique_ptr<TfrInmueble> TestInmueble::nuevo()
{
    auto f = std::make_unique<TfrInmueble>();
    // The true flag prepares a blank record; abrir passes false after setting the code to load.
    PrepararRegistro(*f, true);
    return f;
}

std::unique_ptr<TfrInmueble> TestInmueble::abrir(int codigo)
{
    auto f = std::make_unique<TfrInmueble>();
    // The code has to be set before PrepararRegistro, which loads the record it names;
    // codigoInexistente shows what an unknown code gives.
    f->CodigoActual = codigo;
    PrepararRegistro(*f, false);
    return f;
}

void TestInmueble::anadirFotos(TfrInmueble *f, const QStringList &ficheros)
{
    // The list is captured by value, so it outlives the caller's argument; only the dialog titled
    // "Seleccione imagen..." gets the files, any other gets an empty list.
    TpagFotos::DialogoImagenes = [ficheros](QWidget *, const QString &titulo, const QString &, const QString &) {
        return titulo == QLatin1String("Seleccione imagen...") ? ficheros : QStringList();
    };
    // Triggering the form's add-picture action calls the hook installed above.
    editor<QAction>(f, "fileimgBoton")->trigger();
}

bool TestInmueble::grabar(TfrInmueble *f)
{
    // Messages are counted before the save, so any new one marks a refusal or a failure.
    const int antes = carpeta->dialogs->shown.size();
    f->aGrabar->trigger();
    return carpeta->dialogs->shown.size() == antes && !f->Control->Modificado();
}

void TestInmueble::guardarTres(std::unique_ptr<TfrInmueble> &f)
{
    f = nuevo();
    // Typed in lower case; the form stores it capitalised, as "Calle Mayor 1" in
    // nuevoConTresFotos.
    QTest::keyClicks(editor<QLineEdit>(f.get(), "DIR"), QStringLiteral("calle mayor 1"));
    anadirFotos(f.get(), {fotoA, fotoB, fotoGrande});
    QCOMPARE(visor(f.get())->NumImagenes(), 3);
    QVERIFY(f->Control->Modificado());
    QVERIFY2(grabar(f.get()), qPrintable(carpeta->dialogs->texts().join(u'|')));
    // An empty fminm gives code 0 to the first save.
    QCOMPARE(f->CodigoActual, 0);
}

void TestInmueble::nuevoConTresFotos()
{
    std::unique_ptr<TfrInmueble> f;
    guardarTres(f);
    // The title of a stored record carries its code.
    QCOMPARE(f->windowTitle(), QStringLiteral("Inmueble nº 0"));

    const Filas fila = consultar(QStringLiteral("select COD, FOTO, DIR, EXPORTADO, F_RENUEVA, COD_PROV, COD_POB from fminm"));
    QCOMPARE(fila.size(), 1);
    QCOMPARE(fila[0][0].toInt(), 0);
    // FOTO is 1 while the property has pictures; quitarFotoDejaCarpetasCoherentes sees it go back
    // to 0.
    QCOMPARE(fila[0][1].toInt(), 1);
    QCOMPARE(fila[0][2].toString(), QStringLiteral("Calle Mayor 1"));
    QCOMPARE(fila[0][3].toInt(), 0);
    QVERIFY(TField::parseDateTime(fila[0][4].toString()).isValid());
    // The default place, 39 and 54611, which copiarDatosDelInmueble shows as Cantabria and
    // Santander.
    QCOMPARE(fila[0][5].toInt(), 39);
    QCOMPARE(fila[0][6].toInt(), 54611);

    const Filas fotos =
        consultar(QStringLiteral("select ORDEN, PATHDESTINO, DESCRIP, SIZE, PATHORIGEN from FDIMG where COD=0 order by ORDEN"));
    QCOMPARE(fotos.size(), 3);
    const QStringList descripciones = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("grande.jpg")};
    // The file the user chose, also for the picture that had to be reduced.
    const QStringList origenes = {fotoA, fotoB, fotoGrande};
    const Carpeta img = contenido(images());
    for (int i = 0; i < 3; ++i) {
        // Stored pictures are named img_<COD>_<ORDEN>.jpg, so property 0 gets img_0_0, img_0_1 and
        // img_0_2 in the order they were added.
        const QString nombre = QStringLiteral("img_0_%1.jpg").arg(i);
        QCOMPARE(fotos[i][0].toInt(), i);
        QCOMPARE(fotos[i][1].toString(), nombre);
        QCOMPARE(fotos[i][2].toString(), descripciones[i]);
        // SIZE holds the bytes of the stored copy, which for the reduced picture is smaller than
        // its source.
        QCOMPARE(fotos[i][3].toLongLong(), qint64(img.value(nombre).size()));
        QCOMPARE(fotos[i][4].toString(), origenes[i]);
    }
    QCOMPARE(img.keys(), QStringList({"img_0_0.jpg", "img_0_1.jpg", "img_0_2.jpg"}));
    QCOMPARE(img.value("img_0_0.jpg"), leer(fotoA));
    QCOMPARE(img.value("img_0_1.jpg"), leer(fotoB));
    // The reduced picture is stored under the size limit, while its untouched original goes to
    // imagesf.
    QVERIFY(img.value("img_0_2.jpg").size() < LimiteTamanoImagen);
    // Only the reduced picture has a full-size copy.
    const Carpeta completas = contenido(imagesf());
    QCOMPARE(completas.keys(), QStringList({"img_0_2.jpg"}));
    QCOMPARE(completas.value("img_0_2.jpg"), leer(fotoGrande));

    // The ini file remembers the folder of the last chosen pictures under Main/SourcePathImg.
    QCOMPARE(QDir::fromNativeSeparators(carpeta->get("Main", "SourcePathImg")), QFileInfo(fotoA).absolutePath());

    // A fresh form shows what was stored.
    auto g = abrir(0);
    QCOMPARE(visor(g.get())->NumImagenes(), 3);
    QCOMPARE(visor(g.get())->PanelImagen(2)->GetDescripcion(), QStringLiteral("grande.jpg"));
    QCOMPARE(editor<QLineEdit>(g.get(), "DIR")->text(), QStringLiteral("Calle Mayor 1"));
    // Loading a record does not mark it modified.
    QVERIFY(!g->Control->Modificado());
}

void TestInmueble::quitarFotoDejaCarpetasCoherentes()
{
    std::unique_ptr<TfrInmueble> primero;
    guardarTres(primero);
    // Closes the first form so only the reopened one acts on the record.
    primero.reset();
    const Carpeta antes = contenido(images());

    // The stored property, opened again: its panels show the stored files.
    auto f = abrir(0);
    // Removing picture 0 moves the others down one place: b.jpg becomes img_0_0 and grande.jpg
    // becomes img_0_1.
    borrarImagen(visor(f.get()), 0);
    QCOMPARE(visor(f.get())->NumImagenes(), 2);
    QVERIFY(f->Control->Modificado());
    QVERIFY(grabar(f.get()));

    const Filas fotos = consultar(QStringLiteral("select ORDEN, PATHDESTINO, DESCRIP from FDIMG where COD=0 order by ORDEN"));
    QCOMPARE(fotos.size(), 2);
    QCOMPARE(fotos[0][2].toString(), QStringLiteral("b.jpg"));
    QCOMPARE(fotos[1][2].toString(), QStringLiteral("grande.jpg"));
    const Carpeta img = contenido(images());
    QCOMPARE(img.keys(), QStringList({"img_0_0.jpg", "img_0_1.jpg"}));
    QCOMPARE(img.value("img_0_0.jpg"), antes.value("img_0_1.jpg"));
    QCOMPARE(img.value("img_0_1.jpg"), antes.value("img_0_2.jpg"));
    // The full-size copy moved with its picture.
    const Carpeta completas = contenido(imagesf());
    QCOMPARE(completas.keys(), QStringList({"img_0_1.jpg"}));
    QCOMPARE(completas.value("img_0_1.jpg"), leer(fotoGrande));

    // Saving again without changes rewrites nothing wrongly.
    f->Control->SetModificado(true);
    QVERIFY(grabar(f.get()));
    QCOMPARE(contenido(images()), img);
    QCOMPARE(contenido(imagesf()), completas);

    // Removing the last one leaves no picture, row or flag.
    borrarImagen(visor(f.get()), 1);
    borrarImagen(visor(f.get()), 0);
    QVERIFY(grabar(f.get()));
    QVERIFY(consultar(QStringLiteral("select * from FDIMG")).isEmpty());
    // With no pictures left, FOTO drops back to 0.
    QCOMPARE(consultar(QStringLiteral("select FOTO from fminm where COD=0"))[0][0].toInt(), 0);
    QVERIFY(contenido(images()).isEmpty());
    QVERIFY(contenido(imagesf()).isEmpty());
}

// A stored picture that had to be reduced has its full-size copy; rotating
// it turns both copies, and the full-size one is never lost.
void TestInmueble::rotarFotoGuardadaConservaLaCompleta()
{
    std::unique_ptr<TfrInmueble> primero;
    guardarTres(primero);
    primero.reset();
    const QString completa = QDir(imagesf()).filePath(QStringLiteral("img_0_2.jpg"));
    // The full-size copy starts as the 4000x3000 source.
    QCOMPARE(QImageReader(completa).size(), QSize(4000, 3000));

    auto f = abrir(0);
    TpanelImagen *panel = visor(f.get())->PanelImagen(2);
    QVERIFY(panel);
    // Triggering "Rotar..." blocks in a modal dialog, so the rotation is applied from a zero-delay
    // timer that runs inside that dialog's event loop.
    QTimer::singleShot(0, this, [] {
        auto *r = qobject_cast<Tfrrotacion *>(QApplication::activeModalWidget());
        QVERIFY(r);
        QVERIFY(r->AplicarRotacion(2));   // a quarter turn to the right
    });
    // Triggering the panel's "Rotar..." menu entry opens the rotation dialog that the timer above
    // handles.
    for (QAction *a : panel->Menu()->actions())
        if (a->text() == QLatin1String("Rotar..."))
            a->trigger();
    QVERIFY(f->Control->Modificado());
    QVERIFY2(grabar(f.get()), qPrintable(carpeta->dialogs->texts().join(u'|')));

    QCOMPARE(contenido(imagesf()).keys(), QStringList({"img_0_2.jpg"}));
    // A quarter turn swaps the sides: 4000x3000 becomes 3000x4000 in the full-size copy.
    QCOMPARE(QImageReader(completa).size(), QSize(3000, 4000));
    const QSize mostrada = QImageReader(QDir(images()).filePath(QStringLiteral("img_0_2.jpg"))).size();
    // The shown copy is smaller, so only its shape is checked: taller than wide after the turn.
    QVERIFY2(mostrada.height() > mostrada.width(), qPrintable(QStringLiteral("%1x%2").arg(mostrada.width()).arg(mostrada.height())));
    // Rotating keeps the file the user chose as the picture's origin.
    QCOMPARE(consultar(QStringLiteral("select PATHORIGEN from FDIMG where COD=0 and ORDEN=2")), Filas({{fotoGrande}}));
}

// Deleting the only property leaves a blank new one in the form: saving it
// never stores the deleted values again.
void TestInmueble::borrarElUltimoNoDejaSusDatos()
{
    // A row with values that a blank form never has (type 19, lift, prices, description), so any
    // of them left behind after the delete would show.
    ejecutar(QStringLiteral("insert into fminm (COD, DIR, TIPO, I_ASCENSOR, PRECIOVENTA, DESCRIP, COD_PROV, COD_POB) "
                            "values (1, 'Calle Borrada', 19, 1, 250000, 'Luminoso', 1, 1)"));
    auto f = abrir(1);
    QCOMPARE(editor<QLineEdit>(f.get(), "DIR")->text(), QStringLiteral("Calle Borrada"));
    // Queued answer to the delete confirmation.
    carpeta->dialogs->answers << mbYes;
    f->aBorrar->trigger();
    QVERIFY(consultar(QStringLiteral("select * from fminm")).isEmpty());

    // A blank new form, used as the reference for the values a cleared form should show.
    auto limpio = nuevo();
    for (const char *nombre : {"DIR", "PRECIOVENTA"})
        QCOMPARE(editor<QLineEdit>(f.get(), nombre)->text(), editor<QLineEdit>(limpio.get(), nombre)->text());
    QCOMPARE(editor<QPlainTextEdit>(f.get(), "DESCRIP")->toPlainText(), QString());
    QVERIFY(!editor<QCheckBox>(f.get(), "I_ASCENSOR")->isChecked());
    QCOMPARE(editor<TkqComboTipos>(f.get(), "TIPO")->GetCodigo(), editor<TkqComboTipos>(limpio.get(), "TIPO")->GetCodigo());
    // The default province 39 is shown again, as in any new record.
    QCOMPARE(editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV")->GetValor(), QStringLiteral("39"));
    QCOMPARE(f->windowTitle(), QStringLiteral("Nuevo registro"));
    // -1 is the code of a record not yet saved.
    QCOMPARE(f->CodigoActual, -1);
    QVERIFY(!f->Control->Modificado());

    // Saving the blank form must store a new row carrying none of the deleted values.
    QVERIFY(grabar(f.get()));
    const Filas filas = consultar(QStringLiteral("select COD, DIR, TIPO, I_ASCENSOR, DESCRIP from fminm"));
    QCOMPARE(filas.size(), 1);
    QCOMPARE(filas[0][0].toInt(), 0);   // an empty table starts at 0; 1 is never given again
    QVERIFY(filas[0][1].toString().isEmpty());
    QVERIFY(filas[0][2].toInt() != 19);
    QCOMPARE(filas[0][3].toInt(), 0);
    QVERIFY(filas[0][4].toString().isEmpty());
}

void TestInmueble::borrarQuitaFilasYFicherosYNoRepiteCodigo()
{
    // Two properties, so the delete of 2, the higher, leaves 1 to show.
    ejecutar(QStringLiteral("insert into fminm (COD, DIR) values (1, 'Uno')"));
    ejecutar(QStringLiteral("insert into fminm (COD, DIR) values (2, 'Dos')"));
    // A message of property 2 that the delete must leave alone.
    ejecutar(QStringLiteral("insert into FMMSG (COD, ORDEN, BODY) values (2, 1, 'Hola')"));
    auto f = abrir(2);
    // One small and one large picture: two files in images and one full-size copy in imagesf.
    anadirFotos(f.get(), {fotoA, fotoGrande});
    QVERIFY(grabar(f.get()));
    QCOMPARE(contenido(images()).size(), 2);
    QCOMPARE(contenido(imagesf()).size(), 1);
    // Pictures of property 20 share the prefix "img_2" only.
    for (const QString &c : {images(), imagesf()}) {
        // Writes one byte into a decoy file in each folder, which the delete of property 2 must
        // not remove.
        QFile otro(QDir(c).filePath(QStringLiteral("img_20_0.jpg")));
        QVERIFY(otro.open(QIODevice::WriteOnly));
        otro.write("x");
    }

    carpeta->dialogs->answers << mbYes;
    f->aBorrar->trigger();
    // The confirmation is the only message of the delete.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QCOMPARE(carpeta->dialogs->shown[0].text, QStringLiteral("¿Desea borrar el registro actual?"));

    QCOMPARE(consultar(QStringLiteral("select COD from fminm")), Filas({{1}}));
    QVERIFY(consultar(QStringLiteral("select * from FDIMG")).isEmpty());
    // The deleted code goes into FDDEL, which keeps it from being given again.
    QCOMPARE(consultar(QStringLiteral("select COD from FDDEL")), Filas({{2}}));
    QCOMPARE(contenido(images()).keys(), QStringList({"img_20_0.jpg"}));
    QCOMPARE(contenido(imagesf()).keys(), QStringList({"img_20_0.jpg"}));
    // Messages stay; the form shows the neighbour.
    QCOMPARE(consultar(QStringLiteral("select COD from FMMSG")).size(), 1);
    // After the delete the form moves to the remaining property, 1.
    QCOMPARE(f->CodigoActual, 1);
    QCOMPARE(editor<QLineEdit>(f.get(), "DIR")->text(), QStringLiteral("Uno"));
    QCOMPARE(visor(f.get())->NumImagenes(), 0);

    // The deleted code, the highest, is not given again.
    auto g = nuevo();
    QTest::keyClicks(editor<QLineEdit>(g.get(), "DIR"), QStringLiteral("tres"));
    QVERIFY(grabar(g.get()));
    // 2 is the highest stored code plus one but sits in FDDEL, so the next code is 3.
    QCOMPARE(g->CodigoActual, 3);
    QCOMPARE(consultar(QStringLiteral("select COD from fminm order by COD")), Filas({{1}, {3}}));
}

void TestInmueble::grabacionFallida_data()
{
    QTest::addColumn<bool>("existente");
    QTest::newRow("nuevo") << false;
    QTest::newRow("existente") << true;
}

// The existing case saves property 0 with three pictures and then removes one; the new case has
// two unsaved pictures. Both edit DIR, so the save has something to write.
void TestInmueble::grabacionFallida()
{
    QFETCH(bool, existente);
    std::unique_ptr<TfrInmueble> f;
    if (existente) {
        guardarTres(f);
    } else {
        f = nuevo();
        anadirFotos(f.get(), {fotoA, fotoGrande});
    }
    // Snapshots of rows and folders, compared after the failed save.
    const Filas inmuebles = consultar(QStringLiteral("select * from fminm"));
    const Filas fotos = consultar(QStringLiteral("select * from FDIMG"));
    const Carpeta img = contenido(images());
    const Carpeta completas = contenido(imagesf());

    // These triggers make every insert into or update of fminm abort with the message "disco
    // lleno", so the save fails at the database step.
    ejecutar(QStringLiteral("create trigger falla_ins before insert on fminm begin select raise(abort, 'disco lleno'); end"));
    ejecutar(QStringLiteral("create trigger falla_upd before update on fminm begin select raise(abort, 'disco lleno'); end"));
    QTest::keyClicks(editor<QLineEdit>(f.get(), "DIR"), QStringLiteral("otra"));
    if (existente)
        borrarImagen(visor(f.get()), 0);
    const int codigo = f->CodigoActual;

    // Triggered directly, since grabar would just report false where the message itself has to be
    // read.
    f->aGrabar->trigger();
    // One message, carrying the database's text.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY2(carpeta->dialogs->shown[0].text.contains(QStringLiteral("disco lleno")),
             qPrintable(carpeta->dialogs->shown[0].text));
    QVERIFY(f->Control->Modificado());
    QCOMPARE(f->CodigoActual, codigo);
    // The title keeps the code: "Modificado...-1" for the new record, "Modificado...0" for the
    // stored one.
    QCOMPARE(f->windowTitle(), QStringLiteral("Modificado...%1").arg(codigo));
    QCOMPARE(consultar(QStringLiteral("select * from fminm")), inmuebles);
    QCOMPARE(consultar(QStringLiteral("select * from FDIMG")), fotos);
    // Nothing was copied, renamed or deleted in either folder.
    QCOMPARE(contenido(images()), img);
    QCOMPARE(contenido(imagesf()), completas);

    // Closing offers the save; when it fails again the form stays open.
    f->show();
    carpeta->dialogs->answers << mbYes;
    f->close();
    QVERIFY(f->isVisible());
    QCOMPARE(carpeta->dialogs->shown.size(), 3);
    QCOMPARE(carpeta->dialogs->shown[1].text, QStringLiteral("¿El registro se ha modificado, ¿Grabar?"));

    // Once the fault is gone the same edits are stored.
    ejecutar(QStringLiteral("drop trigger falla_ins"));
    ejecutar(QStringLiteral("drop trigger falla_upd"));
    // With the triggers gone the same edits are saved. New: code 0 with a.jpg and grande.jpg, two
    // files and one full-size copy. Existing: three pictures less a.jpg, leaving b.jpg and
    // grande.jpg, the same counts.
    QVERIFY(grabar(f.get()));
    QCOMPARE(f->CodigoActual, 0);
    QCOMPARE(consultar(QStringLiteral("select count(*) from FDIMG where COD=0"))[0][0].toInt(), 2);
    QCOMPARE(contenido(images()).size(), 2);
    QCOMPARE(contenido(imagesf()).size(), 1);
}

// The program folder on a disk that is full: pressing "Grabar cambios"
// after typing an address says once that there is no space (the edit's
// history, written as it loses the focus, says nothing of its own), and the
// form keeps the edits.
void TestInmueble::grabacionEnDiscoLleno()
{
    // A disk of 1 MiB; where one cannot be mounted the test is skipped and gives the reason.
    DiscoPequeno disco(1024 * 1024);
    if (!disco.montado)
        QSKIP(qPrintable(disco.motivo));
    const QDir programa(disco.carpeta.path());
    QVERIFY(programa.mkpath(QStringLiteral("Databases/images")));
    // The modules let go of the fixture's database before the program is pointed at a copy on the
    // small disk.
    dmp.reset();
    dm.reset();
    QVERIFY(QFile::copy(carpeta->ini(), programa.filePath(QStringLiteral("main.ini"))));
    QVERIFY(QFile::copy(carpeta->database(), programa.filePath(QStringLiteral("Databases/beta.sqlite"))));
    // The modules created after this open the copied ini and database on the small disk.
    EstablecerDirectorioPrograma(programa.path());
    std::unique_ptr<TfrInmueble> f;
    // Nothing stays open on the disk when it goes.
    const auto soltar = qScopeGuard([&] {
        f.reset();
        dmp.reset();
        dm.reset();
    });
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    dmp = std::make_unique<Tdmprovincias>();

    f = nuevo();
    f->show();
    QApplication::setActiveWindow(f.get());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto *dir = editor<TkqEditCustom>(f.get(), "DIR");
    // Focus is placed before the disk fills, so only the typing and what follows run on a full
    // disk.
    dir->setFocus(Qt::MouseFocusReason);
    QVERIFY(QTest::qWaitFor([dir] { return dir->hasFocus(); }));
    QVERIFY(disco.Llenar(0));
    QTest::keyClicks(dir, QStringLiteral("calle llena 1"));

    // The form's own save button takes the focus from DIR, as the check below confirms, before it
    // saves.
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    QVERIFY(!dir->hasFocus());
    // Exactly one message, about the lack of space, for both the focus change and the save.
    QCOMPARE(carpeta->dialogs->texts().size(), 1);
    QVERIFY2(carpeta->dialogs->texts().first().contains(QStringLiteral("no queda espacio en el disco")),
             qPrintable(carpeta->dialogs->texts().first()));
    QVERIFY(f->isVisible());
    QVERIFY(f->Control->Modificado());
    // The typed text is kept, capitalised as the box shows it.
    QCOMPARE(dir->text(), QStringLiteral("Calle Llena 1"));
    QCOMPARE(consultar(QStringLiteral("select count(*) from fminm"))[0][0].toInt(), 0);
    // No comandos.ini was created in the program folder.
    QVERIFY(!QFile::exists(programa.filePath(QStringLiteral("comandos.ini"))));
}

void TestInmueble::copiaDeFotoFallidaFallaLaGrabacion()
{
    // A copy of a.jpg that can be deleted without touching the shared sources.
    const QString copia = fuentes.filePath(QStringLiteral("efimera.jpg"));
    QVERIFY(QFile::copy(fotoA, copia));
    auto f = nuevo();
    anadirFotos(f.get(), {copia});
    QCOMPARE(visor(f.get())->NumImagenes(), 1);
    // Removed after it was added, so the save finds the picture unreadable.
    QVERIFY(QFile::remove(copia));

    f->aGrabar->trigger();
    // The usual text, then why.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY(carpeta->dialogs->shown[0].text.startsWith("Se ha producido errores al grabar las imagenes.\rNo se puede leer"));
    QVERIFY(f->Control->Modificado());
    // The record stays unsaved with code -1, and nothing reaches the tables or the folder.
    QCOMPARE(f->CodigoActual, -1);
    QVERIFY(consultar(QStringLiteral("select * from fminm")).isEmpty());
    QVERIFY(consultar(QStringLiteral("select * from FDIMG")).isEmpty());
    QVERIFY(contenido(images()).isEmpty());
}

void TestInmueble::carpetaDeImagenesAusente()
{
    // Removing the whole folder makes saving any picture impossible.
    QVERIFY(QDir(images()).removeRecursively());
    auto f = nuevo();
    anadirFotos(f.get(), {fotoA});
    f->aGrabar->trigger();
    // The message names the missing folder after the fixed text and "\r".
    QCOMPARE(carpeta->dialogs->texts(),
             QStringList({QStringLiteral("El directorio destino de imagenes no existe. \r") + images()}));
    QVERIFY(f->Control->Modificado());
    QVERIFY(consultar(QStringLiteral("select * from fminm")).isEmpty());

    // Without pictures there is nothing to put there.
    borrarImagen(visor(f.get()), 0);
    QVERIFY(grabar(f.get()));
    QCOMPARE(consultar(QStringLiteral("select COD, FOTO from fminm")), Filas({{0, 0}}));
}

// The expected codes fit one rule: one above the highest stored code, or 0 on an empty table,
// skipping forward past any code listed in FDDEL. Stored 1-5 with 6 and 7 deleted: 6 and 7 are
// skipped, giving 8. Stored 7 with 3 and 9 deleted: 8 is free, so the deleted 9 never counts.
// Stored 4 with 0-2 deleted: 5, and the hole 0-3 is not used.
void TestInmueble::siguienteCodigo_data()
{
    QTest::addColumn<QList<int>>("guardados");
    QTest::addColumn<QList<int>>("borrados");
    QTest::addColumn<int>("esperado");
    QTest::newRow("vacia") << QList<int>{} << QList<int>{} << 0;
    QTest::newRow("1-5, borrados 6 y 7") << QList<int>{1, 2, 3, 4, 5} << QList<int>{6, 7} << 8;
    QTest::newRow("vacia, borrados 0 y 1") << QList<int>{} << QList<int>{0, 1} << 2;
    QTest::newRow("hueco no se usa") << QList<int>{4} << QList<int>{0, 1, 2} << 5;
    QTest::newRow("borrado bajo no cuenta") << QList<int>{7} << QList<int>{3, 9} << 8;
}

void TestInmueble::siguienteCodigo()
{
    QFETCH(QList<int>, guardados);
    QFETCH(QList<int>, borrados);
    QFETCH(int, esperado);
    // Rows go straight into the tables, so SiguienteCodigo sees them without any form.
    for (int c : guardados)
        ejecutar(QStringLiteral("insert into fminm (COD) values (?)"), {c});
    for (int c : borrados)
        ejecutar(QStringLiteral("insert into FDDEL (COD) values (?)"), {c});
    auto f = nuevo();
    // The code is worked out before the save.
    QCOMPARE(f->SiguienteCodigo(), esperado);
    QTest::keyClicks(editor<QLineEdit>(f.get(), "DIR"), QStringLiteral("x"));
    // A new record modified before saving has code -1 in its title.
    QCOMPARE(f->windowTitle(), QStringLiteral("Modificado...-1"));
    QVERIFY(grabar(f.get()));
    QCOMPARE(f->CodigoActual, esperado);
    // The saved row gets the expected code and the typed "x" capitalised.
    QCOMPARE(consultar(QStringLiteral("select DIR from fminm where COD=?"), {esperado}), Filas({{"X"}}));
}

// For each operation code, whether the sale and rent prices are enabled: only 2 enables sale
// alone, 0 enables both, every other code and no selection enable rent only.
void TestInmueble::reglaOperacion_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("venta");
    QTest::addColumn<bool>("alquiler");
    QTest::newRow("0 sin definir") << 0 << true << true;
    QTest::newRow("1 alquiler") << 1 << false << true;
    QTest::newRow("2 venta") << 2 << true << false;
    QTest::newRow("3 traspaso") << 3 << false << true;
    QTest::newRow("4 temporada") << 4 << false << true;
    QTest::newRow("5 compartir") << 5 << false << true;
    QTest::newRow("sin seleccion") << -1 << false << true;
}

void TestInmueble::reglaOperacion()
{
    QFETCH(int, op);
    QFETCH(bool, venta);
    QFETCH(bool, alquiler);
    auto f = nuevo();
    // A chosen operation marks the form modified, as any user change does.
    if (op >= 0) {
        elegir(editor<TkqComboOPs>(f.get(), "OP"), NombreOperacion(op));
        QVERIFY(f->Control->Modificado());
    } else {
        // Sale is chosen first, with sale on and rent off, so both flags must change for the
        // no-selection state; the selection is then cleared and the rule applied by calling
        // ReglaOperacion directly.
        elegir(editor<TkqComboOPs>(f.get(), "OP"), NombreOperacion(2));
        editor<TkqComboOPs>(f.get(), "OP")->setCurrentIndex(-1);
        f->General->ReglaOperacion();
    }
    // GetCodigo gives -1 with nothing selected.
    QCOMPARE(editor<TkqComboOPs>(f.get(), "OP")->GetCodigo(), op);
    QCOMPARE(editor<TkqPrecioCalc>(f.get(), "PRECIOVENTA")->isEnabled(), venta);
    QCOMPARE(editor<TkqPrecioCalc>(f.get(), "PRECIOALQUILER")->isEnabled(), alquiler);
}

void TestInmueble::cancelarRecargaYLuegoCierra()
{
    // A stored row with a known address and no lift, to compare against after the cancel.
    ejecutar(QStringLiteral("insert into fminm (COD, DIR, I_ASCENSOR) values (5, 'Calle Vieja', 0)"));
    auto f = abrir(5);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    auto *dir = editor<QLineEdit>(f.get(), "DIR");
    QCOMPARE(dir->text(), QStringLiteral("Calle Vieja"));
    QTest::keyClicks(dir, QStringLiteral(" 7"));
    QTest::mouseClick(editor<QCheckBox>(f.get(), "I_ASCENSOR"), Qt::LeftButton);
    QVERIFY(f->Control->Modificado());

    // A first cancel with changes reloads the stored values and leaves the form open and
    // unmodified.
    QTest::mouseClick(f->btcancelar, Qt::LeftButton);
    QVERIFY(f->isVisible());
    QCOMPARE(dir->text(), QStringLiteral("Calle Vieja"));
    QVERIFY(!editor<QCheckBox>(f.get(), "I_ASCENSOR")->isChecked());
    QVERIFY(!f->Control->Modificado());
    QCOMPARE(f->windowTitle(), QStringLiteral("Inmueble nº 5"));

    // A second cancel, with nothing changed, closes the form as Rejected without any message and
    // without writing.
    QTest::mouseClick(f->btcancelar, Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QCOMPARE(f->result(), int(QDialog::Rejected));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
    QCOMPARE(consultar(QStringLiteral("select DIR from fminm where COD=5")), Filas({{"Calle Vieja"}}));
}

// One row per widget, named by object name, each changed by its own user gesture.
void TestInmueble::cambiosDelUsuarioMarcan_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("ascensor con el raton") << "I_ASCENSOR";
    QTest::newRow("exportado con el raton") << "EXPORTADO";
    QTest::newRow("tipo en la lista") << "TIPO";
    QTest::newRow("provincia en la lista") << "COD_PROV";
    QTest::newRow("fecha con las flechas") << "FECHA";
    QTest::newRow("palabras con el raton") << "PUB_MAX_PAL";
    QTest::newRow("quitar una foto") << "visorFotos";
}

void TestInmueble::cambiosDelUsuarioMarcan()
{
    QFETCH(QString, editor);
    // A stored place, type and date, so a change to any of them is a real change.
    ejecutar(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, TIPO, FECHA) values (1, 39, 54611, 19, "
                            "'2020-05-01 10:00:00')"));
    ejecutar(QStringLiteral("insert into FDIMG (COD, ORDEN, PATHDESTINO, DESCRIP) values (1, 0, 'img_1_0.jpg', 'a')"));
    // The picture file the FDIMG row names must exist for the viewer to show it.
    QVERIFY(QFile::copy(fotoA, QDir(images()).filePath(QStringLiteral("img_1_0.jpg"))));
    auto f = abrir(1);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QVERIFY(!f->Control->Modificado());
    QCOMPARE(visor(f.get())->NumImagenes(), 1);

    QWidget *w = f->findChild<QWidget *>(editor);
    QVERIFY(w);
    // Switches to the tab holding the widget, so mouse clicks land on a visible widget.
    for (int i = 0; i < f->TabControl->count(); ++i)
        if (f->TabControl->widget(i)->isAncestorOf(w))
            f->TabControl->setCurrentIndex(i);
    if (auto *c = qobject_cast<QCheckBox *>(w)) {
        // A click near the left edge at mid height hits the check box's indicator.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
    } else if (editor == QLatin1String("TIPO")) {
        // The local QString named editor hides the helper function, so the helper is called as
        // ::editor in these branches.
        elegirConRaton(::editor<TkqComboTipos>(f.get(), "TIPO"), NombreTipo(5));
        QCOMPARE(::editor<TkqComboTipos>(f.get(), "TIPO")->GetCodigo(), 5);
    } else if (editor == QLatin1String("COD_PROV")) {
        // Araba/Álava has province key 1.
        elegirConRaton(::editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV"), QStringLiteral("Araba/Álava"));
        QCOMPARE(::editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV")->GetValor(), QStringLiteral("1"));
    } else if (editor == QLatin1String("FECHA")) {
        ::editor<TkqFechaEdit>(f.get(), "FECHA")->setFocus();
        QTest::keyClick(::editor<TkqFechaEdit>(f.get(), "FECHA"), Qt::Key_Up);
        // Up in the date box moves the date away from the stored 1 May 2020.
        QVERIFY(::editor<TkqFechaEdit>(f.get(), "FECHA")->date() != QDate(2020, 5, 1));
    } else if (auto *s = qobject_cast<TRxSpinEdit *>(w)) {
        // Builds a style option like the spin box's own, so subControlRect gives the place of its
        // up arrow in this style.
        QStyleOptionSpinBox opt;
        opt.initFrom(s);
        opt.subControls = QStyle::SC_All;
        opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        opt.frame = s->hasFrame();
        opt.buttonSymbols = s->buttonSymbols();
        const QRect arriba = s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, s);
        QTest::mouseClick(s, Qt::LeftButton, {}, arriba.center());
        // One click on the up arrow, from 0, gives 1.0.
        QCOMPARE(s->value(), 1.0);
    } else {
        // The only widget left is visorFotos, changed by removing its one picture.
        borrarImagen(visor(f.get()), 0);
    }
    QVERIFY(f->Control->Modificado());
    // Every change puts the code in the modified title.
    QCOMPARE(f->windowTitle(), QStringLiteral("Modificado...1"));
}

void TestInmueble::nuevoSinGrabarNoActuaSobreOtro()
{
    // Another property with a picture, which no action on the unsaved form may touch.
    ejecutar(QStringLiteral("insert into fminm (COD, DIR) values (1, 'Uno')"));
    ejecutar(QStringLiteral("insert into FDIMG (COD, ORDEN, PATHDESTINO) values (1, 0, 'img_1_0.jpg')"));
    auto f = nuevo();
    QTest::keyClicks(editor<QLineEdit>(f.get(), "DIR"), QStringLiteral("nuevo"));

    // Delete, next, previous, new message and new expense each refuse with the same message while
    // the record is unsaved, so five messages are expected.
    f->aBorrar->trigger();
    f->aIrSiguiente->trigger();
    f->aIrAnterior->trigger();
    editor<QPushButton>(f.get(), "btNuevoMensaje")->click();
    editor<QPushButton>(f.get(), "btGastoNuevo")->click();
    QCOMPARE(carpeta->dialogs->shown.size(), 5);
    for (const auto &s : carpeta->dialogs->shown) {
        QCOMPARE(s.kind, QStringLiteral("message"));
        QVERIFY(s.text.startsWith(QStringLiteral("Este inmueble todavía no se ha grabado")));
    }
    QCOMPARE(f->CodigoActual, -1);
    QCOMPARE(editor<QLineEdit>(f.get(), "DIR")->text(), QStringLiteral("Nuevo"));
    QCOMPARE(consultar(QStringLiteral("select COD, DIR from fminm")), Filas({{1, "Uno"}}));
    QCOMPARE(consultar(QStringLiteral("select count(*) from FDIMG"))[0][0].toInt(), 1);
    // No code went into FDDEL and no message was created.
    QVERIFY(consultar(QStringLiteral("select * from FDDEL")).isEmpty());
    QVERIFY(consultar(QStringLiteral("select * from FMMSG")).isEmpty());

    // "Cancelar cambios" drops the unsaved new property and closes.
    f->show();
    // Cancelling an unsaved new record closes the form without a prompt and stores nothing.
    QTest::mouseClick(f->btcancelar, Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QCOMPARE(carpeta->dialogs->shown.size(), 5);
    QCOMPARE(consultar(QStringLiteral("select count(*) from fminm"))[0][0].toInt(), 1);
}

void TestInmueble::codigoInexistente()
{
    ejecutar(QStringLiteral("insert into fminm (COD, DIR) values (1, 'Uno')"));
    // Code 99 does not exist; the form gives one message and falls back to a blank new record.
    auto f = abrir(99);
    QCOMPARE(carpeta->dialogs->texts(), QStringList({"El inmueble nº 99 no existe."}));
    QVERIFY(!f->Encontrado());
    QCOMPARE(f->CodigoActual, -1);
    QCOMPARE(f->windowTitle(), QStringLiteral("Nuevo registro"));
    QVERIFY(editor<QLineEdit>(f.get(), "DIR")->text().isEmpty());
    // What the main window does: the form is not shown.
    TfrInmueble g;
    g.CodigoActual = 99;
    // AbrirRegistro returns Rejected for a missing code without showing the form; it adds the
    // second message.
    QCOMPARE(AbrirRegistro(g, false), int(QDialog::Rejected));
    QCOMPARE(carpeta->dialogs->shown.size(), 2);
}

void TestInmueble::copiarDatosDelInmueble()
{
    auto f = nuevo();
    // A new record starts at the default place.
    QCOMPARE(editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV")->GetValor(), QStringLiteral("39"));
    QCOMPARE(editor<TRxKqLookupEdit_Pueblos>(f.get(), "COD_POB")->GetValor(), QStringLiteral("54611"));
    QTest::keyClicks(editor<QLineEdit>(f.get(), "DIR"), QStringLiteral("plaza sur 3"));
    QTest::keyClicks(editor<QLineEdit>(f.get(), "C_POSTAL"), QStringLiteral("39001"));
    // The flag is cleared here, so the check below proves that the copy button itself marks the
    // form.
    f->Control->SetModificado(false);
    // TBXButton3 copies the property's place, address and postal code into the owner's CON_
    // fields.
    QTest::mouseClick(editor<QPushButton>(f.get(), "TBXButton3"), Qt::LeftButton);
    QVERIFY(f->Control->Modificado());
    QCOMPARE(editor<TRxKqLookupEdit_Provincias>(f.get(), "CON_COD_PROV")->currentText(), QStringLiteral("Cantabria"));
    QCOMPARE(editor<TRxKqLookupEdit_Pueblos>(f.get(), "CON_COD_POB")->currentText(), QStringLiteral("Santander"));
    QVERIFY(grabar(f.get()));
    // The copied values are stored: the codes of the place, plus the address capitalised as DIR
    // shows it.
    QCOMPARE(consultar(QStringLiteral("select CON_COD_PROV, CON_COD_POB, CON_DIR, CON_C_POSTAL from fminm")),
             Filas({{39, 54611, "Plaza Sur 3", "39001"}}));
}

void TestInmueble::mensajes()
{
    ejecutar(QStringLiteral("insert into fminm (COD, DIR) values (4, 'Cuatro')"));
    // FROM is quoted because it is an SQL keyword.
    ejecutar(QStringLiteral("insert into FMMSG (COD, ORDEN, FECHA, \"FROM\", STATUS, BODY) values "
                            "(4, 1, '2021-01-01 00:00:00', 'Ana', 1, 'Visto')"));
    // A message of property 3, which must neither show in the grid of 4 nor be affected by a
    // delete there.
    ejecutar(QStringLiteral("insert into FMMSG (COD, ORDEN, BODY) values (3, 1, 'De otro')"));
    auto f = abrir(4);
    QCOMPARE(editor<TkqDBGRID>(f.get(), "gmensajes")->RecordCount(), 1);

    // A new message through its dialog, filled and saved by the user.
    QTimer::singleShot(0, this, [] {
        auto *d = qobject_cast<TfrMensajeInmueble *>(QApplication::activeModalWidget());
        QVERIFY(d);
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("edFROM")), QStringLiteral("luis"));
        QTest::mouseClick(d->btGrabar, Qt::LeftButton);
    });
    editor<QPushButton>(f.get(), "btNuevoMensaje")->click();
    QCOMPARE(editor<TkqDBGRID>(f.get(), "gmensajes")->RecordCount(), 2);
    QVERIFY(f->Control->Modificado());
    // The new message gets ORDEN 2, the one after the existing 1.
    QCOMPARE(consultar(QStringLiteral("select ORDEN from FMMSG where COD=4 order by ORDEN")), Filas({{1}, {2}}));

    // Deleting the selected one, confirmed.
    f->Control->SetModificado(false);
    int fila = -1;
    // The grid's row order is not assumed; the row whose ORDEN is 1 is searched for.
    for (int i = 0; i < editor<TkqDBGRID>(f.get(), "gmensajes")->RecordCount(); ++i)
        if (editor<TkqDBGRID>(f.get(), "gmensajes")->Valor(i, QStringLiteral("ORDEN")).toInt() == 1)
            fila = i;
    editor<TkqDBGRID>(f.get(), "gmensajes")->SetFilaActual(fila);
    carpeta->dialogs->answers << mbYes;
    // With the confirmation answered Yes, TBXButton5 deletes the selected message at once.
    editor<QPushButton>(f.get(), "TBXButton5")->click();
    QCOMPARE(editor<TkqDBGRID>(f.get(), "gmensajes")->RecordCount(), 1);
    QVERIFY(f->Control->Modificado());
    // Only message 1 of property 4 is gone; property 3's message stays.
    QCOMPARE(consultar(QStringLiteral("select COD, ORDEN from FMMSG order by COD")), Filas({{3, 1}, {4, 2}}));
}


// Places of the reference data beside the fixture's: the names a user
// types, without accents, or names that the lists do not hold.
static void masLugares()
{
    ejecutar(QStringLiteral("insert into provincias values ('ES',28,'Madrid'),('ES',29,'Málaga'),('ES',49,'Zamora')"));
    ejecutar(QStringLiteral("insert into pueblos values ('ES',28,78,'Madarcos'),('ES',29,67,'Málaga'),"
                            "('ES',29,1,'Alameda'),('ES',49,1,'Abezames'),('ES',39,3,'Abanillas')"));
    // A property at Álava / Alegría-Dulantzi.
    ejecutar(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, DIR) values (7, 1, 1, 'Siete')"));
}

// The province and town names of a stored place (COD_PROV, COD_POB).
static QStringList nombresDe(const QVariantList &lugar)
{
    // A town is found by its key within its province; the names come back only when exactly one
    // place matches, else the list is empty.
    const Filas nombres = consultar(QStringLiteral("select p.provincia, t.pueblo from provincias p join pueblos t "
                                                   "on t.RefProvincia=p.idProvincia where p.idProvincia=? and t.idpueblo=?"),
                                    lugar);
    return nombres.size() == 1 ? QStringList{nombres[0][0].toString(), nombres[0][1].toString()} : QStringList();
}

void TestInmueble::lugarEscrito_data()
{
    QTest::addColumn<QString>("provincia");   // typed over the province
    QTest::addColumn<QString>("pueblo");      // typed over the town after leaving the province; empty: not touched
    QTest::addColumn<bool>("enLaCaja");       // the tool-bar save comes with the cursor still in the last box
    QTest::addColumn<QVariantList>("lugar");  // COD_PROV, COD_POB stored
    QTest::addColumn<QString>("mensaje");     // the refusal; empty: saved
    // Typed without accents, "Malaga" finds province 29 and town 67, both Málaga, with or without
    // leaving the box.
    QTest::newRow("sin acentos") << "Malaga" << "Malaga" << false << QVariantList{29, 67} << QString();
    QTest::newRow("sin acentos, sin salir") << "malaga" << "MALAGA" << true << QVariantList{29, 67} << QString();
    // A province name on no list is refused and the stored place 1, 1 stays.
    QTest::newRow("ninguna") << "Zzz" << QString() << false << QVariantList{1, 1}
                             << "Provincia (COD_PROV): 'Zzz' no está en la lista.";
    QTest::newRow("ninguna, sin salir") << "Zzz" << QString() << true << QVariantList{1, 1}
                                        << "Provincia (COD_PROV): 'Zzz' no está en la lista.";
    // The towns follow a province still being typed: its first town, not
    // the old town's key under the new province (1, Alfoz de Lloredo).
    QTest::newRow("provincia sin salir") << "Cantabria" << QString() << true << QVariantList{39, 3} << QString();
}

// What the place boxes show is what is stored, whatever the user typed and
// wherever the cursor stands when the tool bar saves.
void TestInmueble::lugarEscrito()
{
    QFETCH(QString, provincia);
    QFETCH(QString, pueblo);
    QFETCH(bool, enLaCaja);
    QFETCH(QVariantList, lugar);
    QFETCH(QString, mensaje);
    masLugares();
    auto f = abrir(7);
    // Shown and active, so focus and key events reach the boxes.
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto *prov = editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV");
    auto *pob = editor<TRxKqLookupEdit_Pueblos>(f.get(), "COD_POB");
    teclearLugar(prov, provincia);
    if (!pueblo.isEmpty())
        teclearLugar(pob, pueblo);
    // The focus is moved to DIR, so the place box is left before the save.
    if (!enLaCaja) {
        editor<QLineEdit>(f.get(), "DIR")->setFocus();
        QTRY_VERIFY(editor<QLineEdit>(f.get(), "DIR")->hasFocus());
    }
    // The tool bar button of aGrabar, which saves while the focus stays in the last box typed
    // into.
    QWidget *boton = f->barra->widgetForAction(f->aGrabar);
    QVERIFY(boton);
    QTest::mouseClick(boton, Qt::LeftButton);

    // The stored place is checked before the branches, so the refused cases also prove the row is
    // unchanged.
    QCOMPARE(consultar(QStringLiteral("select COD_PROV, COD_POB from fminm where COD=7")), Filas({lugar}));
    if (mensaje.isEmpty()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList());
        // A save that succeeds clears the modified flag.
        QVERIFY(!f->Control->Modificado());
        // The boxes show the place stored.
        QCOMPARE((QStringList{prov->currentText(), pob->currentText()}), nombresDe(lugar));
    } else {
        QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
        QVERIFY(f->Control->Modificado());
        QCOMPARE(prov->currentText(), provincia);   // left as typed, to be mended
    }
}

void TestInmueble::lugarEscritoBotonGrabar_data()
{
    // Rows: "Zzz" as province is refused, then Zamora gives 49, 1. "Zzz" as town is refused, then
    // Málaga gives 29, 67. An emptied province is refused, then Madrid gives 28, 78. "malaga"
    // alone saves at once as 29, 1, Alameda in masLugares.
    QTest::addColumn<QString>("provincia");   // typed over the province of a new property
    QTest::addColumn<QString>("pueblo");      // then Tab, typed over the town; empty: not touched
    QTest::addColumn<QString>("mensaje");     // the refusal; empty: saved at once
    QTest::addColumn<QString>("corregido");   // typed over the refused box before saving again
    QTest::addColumn<QVariantList>("lugar");  // COD_PROV, COD_POB stored in the end
    QTest::newRow("provincia que no es lugar") << "Zzz" << QString() << "Provincia (COD_PROV): 'Zzz' no está en la lista."
                                               << "Zamora" << QVariantList{49, 1};
    QTest::newRow("pueblo que no es lugar") << "Malaga" << "Zzz" << "Poblacion (COD_POB): 'Zzz' no está en la lista."
                                            << QString::fromUtf8("Málaga") << QVariantList{29, 67};
    QTest::newRow("provincia vaciada") << QString() << QString()
                                       << "Provincia (COD_PROV): la casilla está vacía; elija un lugar de la lista."
                                       << "Madrid" << QVariantList{28, 78};
    QTest::newRow("provincia sin acentos") << "malaga" << QString() << QString() << QString() << QVariantList{29, 1};
}

// Most users save with the form's own button, whose click takes the focus
// from the place box first: a typed text that names no place must not turn
// into the place the box held on the way. The save is refused, the form
// stays open with the text as typed, and once corrected it saves.
void TestInmueble::lugarEscritoBotonGrabar()
{
    QFETCH(QString, provincia);
    QFETCH(QString, pueblo);
    QFETCH(QString, mensaje);
    QFETCH(QString, corregido);
    masLugares();
    // The agency's place in the ini file sets where a new record starts, Cantabria and Santander
    // as checked below.
    carpeta->set("Agencia", "COD_PROV", "39");
    carpeta->set("Agencia", "COD_POB", "54611");
    auto f = nuevo();
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto *prov = editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV");
    auto *pob = editor<TRxKqLookupEdit_Pueblos>(f.get(), "COD_POB");
    QCOMPARE(prov->currentText(), QStringLiteral("Cantabria"));
    QCOMPARE(pob->currentText(), QStringLiteral("Santander"));
    teclearLugar(prov, provincia);
    // teclearLugar selected the old text but typed nothing, so Delete removes it and leaves the
    // province box empty.
    if (provincia.isEmpty())
        QTest::keyClick(prov->lineEdit(), Qt::Key_Delete);
    // The box expected to be refused: the town when one was typed, else the province.
    TRxKqLookupEdit *rechazada = prov;
    if (!pueblo.isEmpty()) {
        // Tab leaves the province box, as users move on to the town.
        QTest::keyClick(prov->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(pob->hasFocus());
        teclearLugar(pob, pueblo);
        rechazada = pob;
    }
    // The text before the click, which a refusal must leave in the box.
    const QString tecleado = rechazada->currentText();
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);

    // After the correction the second click saves without a new message, so the list still holds
    // only the first refusal.
    if (!mensaje.isEmpty()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
        QVERIFY(f->isVisible());
        QVERIFY(f->Control->Modificado());
        QCOMPARE(consultar(QStringLiteral("select count(*) from fminm where COD<>7"))[0][0].toInt(), 0);
        // The text is still there, marked, to be corrected.
        QCOMPARE(rechazada->currentText(), tecleado);
        // The refused box is marked; typing a new text clears the mark.
        QVERIFY(rechazada->Marcado());
        teclearLugar(rechazada, corregido);
        QVERIFY(!rechazada->Marcado());
        QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
        QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
    } else {
        QCOMPARE(carpeta->dialogs->texts(), QStringList());
    }
    // A save from this button closes the form.
    QVERIFY(!f->isVisible());
    QFETCH(QVariantList, lugar);
    QCOMPARE(consultar(QStringLiteral("select COD_PROV, COD_POB from fminm where COD<>7")), Filas({lugar}));
    // The boxes showed the place stored.
    QCOMPARE((QStringList{prov->currentText(), pob->currentText()}), nombresDe(lugar));
}

// Another program holds the database while the province changes: the town
// box keeps its list, the failure is said in the suite's words, and the
// save made once the database is free stores a town of the province shown.
void TestInmueble::pueblosConBaseOcupada()
{
    masLugares();
    auto f = abrir(7);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto *prov = editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV");
    auto *pob = editor<TRxKqLookupEdit_Pueblos>(f.get(), "COD_POB");
    auto *dir = editor<QLineEdit>(f.get(), "DIR");
    // The form's connection "beta" waits at most 200 ms on a lock, so reads fail quickly while the
    // other connection holds the database.
    QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("beta"))).exec(QStringLiteral("pragma busy_timeout = 200")));
    const QString otro = QStringLiteral("otro-programa");
    {
        // A second connection to the same file takes an exclusive lock, so the form cannot read
        // the towns of the new province.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otro);
        db.setDatabaseName(carpeta->database());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("begin exclusive")));

        teclearLugar(prov, QStringLiteral("Cantabria"));
        dir->setFocus();
        QTRY_VERIFY(dir->hasFocus());
        // One message, built by TextoBaseOcupada around the failed read.
        QCOMPARE(carpeta->dialogs->texts(),
                 QStringList{TextoBaseOcupada(QStringLiteral("No se puede leer la lista de lugares"))});
        // The town box keeps the old town, Alegría-Dulantzi, as its only entry.
        QCOMPARE(pob->currentText(), QString::fromUtf8("Alegría-Dulantzi"));
        QCOMPARE(pob->count(), 1);

        // Releasing the lock and closing the connection, inside the braces, means no QSqlDatabase
        // object still uses it when removeDatabase is called.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("rollback")));
        db.close();
    }
    QSqlDatabase::removeDatabase(otro);
    // With the database free, the save stores 39, 3 (Abanillas, a town of Cantabria) and adds no
    // message.
    QTest::mouseClick(f->barra->widgetForAction(f->aGrabar), Qt::LeftButton);
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QCOMPARE(consultar(QStringLiteral("select COD_PROV, COD_POB from fminm where COD=7")), Filas({{39, 3}}));
    QCOMPARE(pob->currentText(), QStringLiteral("Abanillas"));
}

void TestInmueble::grabarConBaseOcupada_data()
{
    QTest::addColumn<QString>("provincia");   // typed over the province, the cursor left in its box; empty: none
    QTest::newRow("dirección cambiada") << QString();
    QTest::newRow("provincia sin salir") << "Cantabria";
}

// A save from the tool bar while another program still holds the database
// is refused in the suite's words, once, and the row stays as it was.
void TestInmueble::grabarConBaseOcupada()
{
    QFETCH(QString, provincia);
    masLugares();
    auto f = abrir(7);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto *dir = editor<QLineEdit>(f.get(), "DIR");
    dir->setFocus();
    QTRY_VERIFY(dir->hasFocus());
    // Selecting all makes "Ocho" replace "Siete", so DIR differs from the stored row.
    dir->selectAll();
    QTest::keyClicks(dir, QStringLiteral("Ocho"));
    if (!provincia.isEmpty())
        teclearLugar(editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV"), provincia);
    QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("beta"))).exec(QStringLiteral("pragma busy_timeout = 200")));
    const QString otro = QStringLiteral("otro-programa");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otro);
        db.setDatabaseName(carpeta->database());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("begin exclusive")));
        // The save is clicked while the lock is held, and the lock is released only afterwards.
        QTest::mouseClick(f->barra->widgetForAction(f->aGrabar), Qt::LeftButton);
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("rollback")));
        db.close();
    }
    QSqlDatabase::removeDatabase(otro);
    const QStringList textos = carpeta->dialogs->texts();
    QCOMPARE(textos.size(), 1);
    QVERIFY2(textos[0].contains(QString::fromUtf8("la base de datos está ocupada por otro programa")), qPrintable(textos[0]));
    // The database's own word "locked" does not reach the user.
    QVERIFY2(!textos[0].contains(QStringLiteral("locked")), qPrintable(textos[0]));
    QVERIFY(f->Control->Modificado());
    // The row keeps its place 1, 1 and address "Siete"; the form keeps the edits.
    QCOMPARE(consultar(QStringLiteral("select COD_PROV, COD_POB, DIR from fminm where COD=7")),
             Filas({{1, 1, QStringLiteral("Siete")}}));
}

void TestInmueble::grabadoAlCancelarSeVe_data()
{
    // Each row names the button that opens the subrecord dialog, the grid listing its records and
    // their table.
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("rejilla");
    QTest::addColumn<QString>("tabla");
    QTest::newRow("mensaje") << "btNuevoMensaje" << "gmensajes" << "FMMSG";
    QTest::newRow("gasto") << "btGastoNuevo" << "ggastos" << "FMGST";
}

// A message or expense stored by "Cancelar cambios" answered Sí is in the
// property's list as soon as its dialog closes, and the property is marked.
void TestInmueble::grabadoAlCancelarSeVe()
{
    QFETCH(QString, boton);
    QFETCH(QString, rejilla);
    QFETCH(QString, tabla);
    ejecutar(QStringLiteral("insert into fminm (COD, DIR) values (4, 'Cuatro')"));
    auto f = abrir(4);
    // The grid starts empty for property 4.
    auto *lista = editor<TkqDBGRID>(f.get(), qPrintable(rejilla));
    QCOMPARE(lista->RecordCount(), 0);
    QVERIFY(!f->Control->Modificado());

    // The queued Yes answers the save prompt the subrecord dialog raises when cancelled with
    // changes.
    carpeta->dialogs->answers << mbYes;
    // The subrecord dialog is modal, so it is driven from a zero-delay timer inside its event
    // loop: text typed into its first plain-text box, then TBXButton2 clicked.
    QTimer::singleShot(0, this, [] {
        auto *d = qobject_cast<TfrSubregistro *>(QApplication::activeModalWidget());
        QVERIFY(d);
        auto *memo = d->findChild<QPlainTextEdit *>();
        QVERIFY(memo);
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("Llamar el lunes"));
        QTest::mouseClick(d->TBXButton2, Qt::LeftButton);
    });
    editor<QPushButton>(f.get(), qPrintable(boton))->click();

    // The save prompt is the only message.
    QCOMPARE(carpeta->dialogs->texts(), QStringList{QStringLiteral("¿El registro se ha modificado, ¿Grabar?")});
    QCOMPARE(consultar(QStringLiteral("select count(*) from %1 where COD=4").arg(tabla))[0][0].toInt(), 1);
    // The stored record shows in the grid without reloading the property.
    QCOMPARE(lista->RecordCount(), 1);
    QVERIFY(f->Control->Modificado());
}

// Tab moves through the General tab as it reads: left to right, row by
// row, the notes after the fields beside them, then the features.
void TestInmueble::tabulacionGeneral()
{
    auto f = nuevo();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    // Walks up from the focused widget to the first one with a name not starting with "qt_", so an
    // inner line edit reports the name of the box it belongs to.
    auto nombre = [] {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                return w->objectName();
        return QString();
    };
    editor<QWidget>(f.get(), "COD_PROV")->setFocus();
    QTRY_COMPARE(nombre(), QStringLiteral("COD_PROV"));
    QStringList orden = {nombre()};
    // Fifteen stops, counting the starting box.
    while (orden.size() < 15) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        orden << nombre();
    }
    QCOMPARE(orden, (QStringList{"COD_PROV", "COD_POB", "DIR", "C_POSTAL", "TIPO", "OP", "PRECIOVENTA",
                                 "PRECIOALQUILER", "SUP", "G_NHAB", "G_NBAN", "P_NPLANTA", "DESCRIP", "P_RAMPA",
                                 "P_PANCHA"}));
}

// Town 69 exists in two provinces: its key alone names no place.
static void pueblosConClaveRepetida()
{
    // Towns with key 69 are Benisuera in Alicante (3) and Marbella in Málaga (29).
    ejecutar(QStringLiteral("insert into provincias values ('ES',3,'Alicante'),('ES',29,'Málaga')"));
    ejecutar(QStringLiteral("insert into pueblos values ('ES',3,69,'Benisuera'),('ES',29,69,'Marbella'),"
                            "('ES',29,67,'Málaga')"));
}

// A stored place as its boxes show it: each name, empty where the key names
// nothing (a town only within its province).
static QStringList lugarMostrado(const QVariantList &lugar)
{
    // The "NULL" marker becomes a null value, so the query binds SQL NULL, matches nothing and
    // gives an empty name.
    const QVariant provincia = lugar[0] == QLatin1String("NULL") ? QVariant() : lugar[0];
    const QVariant pueblo = lugar[1] == QLatin1String("NULL") ? QVariant() : lugar[1];
    const Filas p = consultar(QStringLiteral("select provincia from provincias where idProvincia=?"), {provincia});
    // The town is searched for within the province, so key 69 without a province gives an empty
    // name.
    const Filas t = consultar(QStringLiteral("select pueblo from pueblos where RefProvincia=? and idpueblo=?"),
                              {provincia, pueblo});
    return {p.isEmpty() ? QString() : p[0][0].toString(), t.isEmpty() ? QString() : t[0][0].toString()};
}

// Empties a place box as users do (a click in it, Ctrl+A, Backspace) and
// types the text key by key.
static void vaciarYTeclear(TRxKqLookupEdit *c, const QString &texto)
{
    QTest::mouseClick(c->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(c->hasFocus());
    QTest::keyClick(c->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
    // The box must be empty before the first key.
    QCOMPARE(c->currentText(), QString());
    for (const QChar ch : texto)
        QTest::sendKeyEvent(QTest::Click, c->lineEdit(), Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

void TestInmueble::lugarDelPropietario_data()
{
    QTest::addColumn<QVariantList>("inicial");   // CON_COD_PROV, CON_COD_POB stored before ("NULL": none)
    QTest::addColumn<QString>("provincia");      // typed into the emptied box, then Tab; null: not touched
    QTest::addColumn<QString>("pueblo");         // the same for the town
    QTest::addColumn<QString>("mensaje");        // the refusal; empty: saved
    QTest::addColumn<QVariantList>("guardado");  // stored after the click
    const QString n = QStringLiteral("NULL");
    // An empty "" means the box is emptied and left empty, while a null QString() means it is not
    // touched; "pueblo vaciado" empties only the town and stores 29, NULL.
    QTest::newRow("pueblo sin provincia")
        << QVariantList{n, n} << "" << "Marbella"
        << "Poblacion (CON_COD_POB): 'Marbella' no está en la lista; elija antes la provincia." << QVariantList{n, n};
    // Typed without accents, "malaga" and "marbella" resolve to 29 and 69.
    QTest::newRow("pueblo con su provincia") << QVariantList{n, n} << "malaga" << "marbella" << QString()
                                             << QVariantList{29, 69};
    QTest::newRow("otra provincia") << QVariantList{29, 69} << "Alicante" << "Benisuera" << QString()
                                    << QVariantList{3, 69};
    QTest::newRow("lugar vaciado") << QVariantList{29, 69} << "" << QString() << QString() << QVariantList{n, n};
    QTest::newRow("ambos vaciados") << QVariantList{29, 69} << "" << "" << QString() << QVariantList{n, n};
    QTest::newRow("pueblo vaciado") << QVariantList{29, 69} << QString() << "" << QString() << QVariantList{29, n};
    // Keys that name no place show empty boxes, and are stored so.
    QTest::newRow("pueblo guardado sin provincia") << QVariantList{n, 69} << QString() << QString() << QString()
                                                   << QVariantList{n, n};
    QTest::newRow("pueblo que no existe") << QVariantList{29, 9999} << QString() << QString() << QString()
                                          << QVariantList{29, n};
}

// The owner's place is optional: a town is stored only with the province it
// belongs to, an emptied place is stored empty, and what the boxes show at
// the click on "Grabar cambios" is what is stored and shown again.
void TestInmueble::lugarDelPropietario()
{
    QFETCH(QVariantList, inicial);
    QFETCH(QString, provincia);
    QFETCH(QString, pueblo);
    QFETCH(QString, mensaje);
    QFETCH(QVariantList, guardado);
    pueblosConClaveRepetida();
    // nullif turns the "NULL" marker into SQL NULL as the row is seeded.
    ejecutar(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, CON_COD_PROV, CON_COD_POB) "
                            "values (7, 39, 54611, nullif(?,'NULL'), nullif(?,'NULL'))"),
             inicial);
    // ifnull turns NULL back into "NULL", so stored rows compare directly with the data rows.
    const auto almacenado = [] {
        return consultar(QStringLiteral("select ifnull(CON_COD_PROV,'NULL'), ifnull(CON_COD_POB,'NULL') from fminm "
                                        "where COD=7"));
    };
    auto f = AbrirFicha(7);
    // The owner's place boxes are on the Privado tab.
    ElegirPestana(f.get(), f->Privado);
    auto *prov = editor<TRxKqLookupEdit_Provincias>(f.get(), "CON_COD_PROV");
    auto *pob = editor<TRxKqLookupEdit_Pueblos>(f.get(), "CON_COD_POB");
    // Showing the record shows the place by its names and changes nothing.
    QCOMPARE((QStringList{prov->currentText(), pob->currentText()}), lugarMostrado(inicial));
    QVERIFY(!f->Control->Modificado());

    if (!provincia.isNull()) {
        vaciarYTeclear(prov, provincia);
        QTest::keyClick(prov->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(pob->hasFocus());
    }
    if (!pueblo.isNull()) {
        vaciarYTeclear(pob, pueblo);
        QTest::keyClick(pob->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(!pob->hasFocus());
    }
    // Typing in CON_TEL marks the form modified even in rows that leave the place alone, and the
    // click moves the focus out of the place boxes.
    auto *tel = editor<QLineEdit>(f.get(), "CON_TEL");
    QTest::mouseClick(tel, Qt::LeftButton);
    QTRY_VERIFY(tel->hasFocus());
    QTest::keyClicks(tel, QStringLiteral("942"));
    // What the boxes show just before the click must be what is stored.
    const QStringList visto = {prov->currentText(), pob->currentText()};
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);

    // Checked before the branches, so a refusal also proves the stored place is unchanged.
    QCOMPARE(almacenado(), Filas({guardado}));
    if (!mensaje.isEmpty()) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
        QVERIFY(f->isVisible());
        QVERIFY(f->Control->Modificado());
        QCOMPARE(pob->currentText(), pueblo);   // still there, marked, to be corrected
        QVERIFY(pob->Marcado());
        return;
    }
    QCOMPARE(carpeta->dialogs->texts(), QStringList());
    QVERIFY(!f->isVisible());
    QCOMPARE(visto, lugarMostrado(guardado));
    // A second form shows the saved place by the same names.
    auto g = AbrirFicha(7);
    ElegirPestana(g.get(), g->Privado);
    QCOMPARE((QStringList{editor<TRxKqLookupEdit>(g.get(), "CON_COD_PROV")->currentText(),
                          editor<TRxKqLookupEdit>(g.get(), "CON_COD_POB")->currentText()}),
             lugarMostrado(guardado));
}

void TestInmueble::lugarSinClaveVisible_data()
{
    // Rows: town 9999 of Cantabria names nothing; town 1 of Málaga does not exist in the data
    // loaded here; province 77 makes both boxes empty and gives both refusals joined by "\r", and
    // with nothing chosen the test stops after them.
    QTest::addColumn<QVariantList>("inicial");   // COD_PROV, COD_POB stored; empty: a new property
    QTest::addColumn<QString>("mensaje");        // the refusal of the first click
    QTest::addColumn<QString>("elegido");        // then typed into the town box
    QTest::addColumn<QVariantList>("guardado");  // stored after the second click
    const QString vacia =
        QStringLiteral("Poblacion (COD_POB): la casilla está vacía; elija un lugar de la lista.");
    QTest::newRow("pueblo que no existe") << QVariantList{39, 9999} << vacia << "Santander" << QVariantList{39, 54611};
    QTest::newRow("pueblo sin su provincia") << QVariantList{29, 1} << vacia << "Marbella" << QVariantList{29, 69};
    QTest::newRow("provincia que no existe")
        << QVariantList{77, 1}
        << QStringLiteral("Provincia (COD_PROV): la casilla está vacía; elija un lugar de la lista.\r") + vacia
        << QString() << QVariantList{77, 1};
    // main.ini without the agency's place: the defaults, of which no town
    // 54611 is left in the reference data.
    QTest::newRow("nuevo sin pueblo") << QVariantList{} << vacia << "Alfoz de Lloredo" << QVariantList{39, 1};
}

// The property's own place, which the portfolio needs: a key that names no
// place shows an empty box, and a save is refused naming the box until a
// place is chosen; the key is never kept unseen.
void TestInmueble::lugarSinClaveVisible()
{
    QFETCH(QVariantList, inicial);
    QFETCH(QString, mensaje);
    QFETCH(QString, elegido);
    pueblosConClaveRepetida();
    std::unique_ptr<TfrInmueble> f;
    if (inicial.isEmpty()) {
        // Without town 54611, the default town of a new record names nothing.
        ejecutar(QStringLiteral("delete from pueblos where IdPueblo=54611"));
        f = nuevo();
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
    } else {
        ejecutar(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, DIR) values (7, ?, ?, 'Siete')"), inicial);
        f = AbrirFicha(7);
    }
    const auto almacenado = [] { return consultar(QStringLiteral("select COD_PROV, COD_POB from fminm")); };
    const Filas antes = almacenado();
    auto *prov = editor<TRxKqLookupEdit_Provincias>(f.get(), "COD_PROV");
    auto *pob = editor<TRxKqLookupEdit_Pueblos>(f.get(), "COD_POB");
    // In every row the town box starts empty.
    QCOMPARE(pob->currentText(), QString());
    // The new record shows the default Cantabria; the others show their province's name, empty for
    // 77.
    QCOMPARE(prov->currentText(), inicial.isEmpty() ? QStringLiteral("Cantabria") : lugarMostrado(inicial)[0]);
    QVERIFY(!f->Control->Modificado());

    auto *dir = editor<QLineEdit>(f.get(), "DIR");
    QTest::mouseClick(dir, Qt::LeftButton);
    QTRY_VERIFY(dir->hasFocus());
    // An edit to DIR, so the save has a change to store.
    QTest::keyClicks(dir, QStringLiteral(" bis"));
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
    QVERIFY(f->isVisible());
    // A refused save leaves the stored place as it was.
    QCOMPARE(almacenado(), antes);
    QVERIFY(pob->Marcado());
    if (elegido.isEmpty())
        return;

    vaciarYTeclear(pob, elegido);
    QTest::keyClick(pob->lineEdit(), Qt::Key_Tab);
    QTRY_VERIFY(!pob->hasFocus());
    QVERIFY(!pob->Marcado());
    const QStringList visto = {prov->currentText(), pob->currentText()};
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    // The second click adds no message, so the list still holds only the first refusal.
    QCOMPARE(carpeta->dialogs->texts(), QStringList{mensaje});
    QVERIFY(!f->isVisible());
    QFETCH(QVariantList, guardado);
    QCOMPARE(almacenado(), Filas({guardado}));
    // The boxes showed, before the save, the names of what was stored.
    QCOMPARE(visto, lugarMostrado(guardado));
}

// Builds the application object the widgets need and runs every test slot; the moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestInmueble)
#include "tst_inmueble.moc"
