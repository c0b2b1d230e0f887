// A picture's description typed on the "Fotos" tab and saved while its
// editor still has the cursor: every save stores the typed text. A stored
// description longer than its column is shown whole and kept as stored
// until the user edits it.
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "kqpi.h"
#include "kqvimgs.h"
#include "testutil.h"
#include "upath.h"

using testutil::consultar;
using testutil::editor;
using testutil::Filas;

// Each test row runs against its own program folder and database, which init builds and cleanup
// drops, so a row's save never reaches the next row.
class TestPieFoto : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every row, so each row starts from property 7 with a single stored
    // picture described "Cocina".
    void init();
    void cleanup();

    void descripcionSinSalir_data();
    void descripcionSinSalir();
    void descripcionLarga_data();
    void descripcionLarga();

private:
    std::unique_ptr<TfrInmueble> abrirFotos();
    TpanelImagen *panel(TfrInmueble *f) const;
    // A click on the picture opens its description's editor.
    QLineEdit *editarPie(TfrInmueble *f);

    // Created first because the data modules opened after it work on this folder; cleanup drops
    // them in the reverse order.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> dmp;
};

void TestPieFoto::init()
{
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    dmp = std::make_unique<Tdmprovincias>();

    // Property 7 with one stored picture described "Cocina".
    const QDir imagenes(PathImagenes());
    // QImage::save does not create folders, so the pictures folder must exist first.
    QVERIFY(QDir().mkpath(imagenes.path()));
    QImage img(120, 90, QImage::Format_RGB32);
    img.fill(qRgb(200, 120, 30));
    // The file name matches the PATHDESTINO of the row inserted below (COD 7, ORDEN 0), and
    // fminm.FOTO is set to 1 to match that stored picture.
    QVERIFY(img.save(imagenes.filePath(QStringLiteral("img_7_0.jpg")), "JPG", 90));
    ExecSQL(QStringLiteral("insert into fminm (COD, COD_PROV, COD_POB, DIR, FOTO) values (7, 1, 1, 'Siete', 1)"));
    ExecSQL(QStringLiteral("insert into FDIMG (COD, ORDEN, PATHDESTINO, DESCRIP) values (7, 0, 'img_7_0.jpg', 'Cocina')"));
}

void TestPieFoto::cleanup()
{
    dmp.reset();
    dm.reset();
    carpeta.reset();
}

void TestPieFoto::descripcionSinSalir_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<QStringList>("mensajes");
    // Compared word for word against the texts the program folder records as shown; the rows that
    // close the form expect this one question.
    const QStringList pregunta{QStringLiteral("¿El registro se ha modificado, ¿Grabar?")};
    // The toolbar and the bottom button save without asking; closing the window and Esc ask, and
    // the preset Yes answer saves.
    QTest::newRow("barra") << "barra" << QStringList();
    QTest::newRow("botón") << "boton" << QStringList();
    QTest::newRow("ventana sí") << "ventana" << pregunta;
    QTest::newRow("Esc sí") << "esc" << pregunta;
}

// "Salon" typed over "Cocina", then saved with the cursor still there.
void TestPieFoto::descripcionSinSalir()
{
    QFETCH(QString, como);
    QFETCH(QStringList, mensajes);

    auto f = std::make_unique<TfrInmueble>();
    // Set before PrepararRegistro so the form opens record 7 and its stored picture.
    f->CodigoActual = 7;
    PrepararRegistro(*f, false);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QTabBar *pestanas = f->TabControl->tabBar();
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
    QCOMPARE(f->TabControl->currentIndex(), 1);

    auto *visor = editor<TkqVisorImages>(f.get(), "visorFotos");
    QCOMPARE(visor->NumImagenes(), 1);
    TpanelImagen *panel = visor->PanelImagen(0);
    QCOMPARE(panel->GetDescripcion(), QStringLiteral("Cocina"));
    QTest::mouseClick(panel, Qt::LeftButton);
    QLineEdit *pie = panel->EditorDescripcion();
    QVERIFY(pie);
    QTRY_VERIFY(pie->hasFocus());
    // Ctrl+A selects all, so "Salon" replaces "Cocina" instead of being appended to it.
    QTest::keyClick(pie, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pie, QStringLiteral("Salon"));
    QCOMPARE(pie->text(), QStringLiteral("Salon"));

    // The first question shown gets Yes; rows that raise no question leave it unused.
    carpeta->dialogs->answers = {mbYes};
    // Each way of saving acts while the description editor still has the focus, so no focus change
    // commits the typed text beforehand.
    if (como == QLatin1String("barra"))
        QTest::mouseClick(f->barra->widgetForAction(f->aGrabar), Qt::LeftButton);
    else if (como == QLatin1String("boton"))
        QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    else if (como == QLatin1String("ventana"))
        f->close();
    else
        QTest::keyClick(pie, Qt::Key_Escape);

    QCOMPARE(carpeta->dialogs->texts(), mensajes);
    const Filas guardada = consultar(QStringLiteral("select DESCRIP from FDIMG where COD=7"));
    QCOMPARE(guardada, Filas({{QStringLiteral("Salon")}}));
    // Only the toolbar save keeps the form open; every other way closes it after storing.
    if (como != QLatin1String("barra")) {
        QVERIFY(!f->isVisible());
        return;
    }
    // The form stays open showing what it stored, and has nothing left to ask.
    QVERIFY(f->isVisible());
    QCOMPARE(visor->NumImagenes(), 1);
    QCOMPARE(visor->PanelImagen(0)->GetDescripcion(), guardada[0][0].toString());
    QVERIFY(!f->Control->Modificado());
    // Cleared so the check after close counts only boxes raised by the close itself.
    carpeta->dialogs->shown.clear();
    f->close();
    QCOMPARE(carpeta->dialogs->texts(), QStringList());
    QVERIFY(!f->isVisible());
}

// Failures are reported with a warning because QVERIFY returns void and cannot be used in a
// function that returns a value.
std::unique_ptr<TfrInmueble> TestPieFoto::abrirFotos()
{
    auto f = std::make_unique<TfrInmueble>();
    f->CodigoActual = 7;
    PrepararRegistro(*f, false);
    f->show();
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f.get()))
        qWarning("property form not active");
    return f;
}

TpanelImagen *TestPieFoto::panel(TfrInmueble *f) const
{
    // Property 7 has one picture, so panel 0 is the one under test.
    return editor<TkqVisorImages>(f, "visorFotos")->PanelImagen(0);
}

// Returns nullptr when the Fotos tab does not open or the editor does not get the focus within
// qWaitFor's default timeout, so the caller's QVERIFY fails at that point.
QLineEdit *TestPieFoto::editarPie(TfrInmueble *f)
{
    QTabBar *pestanas = f->TabControl->tabBar();
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
    if (f->TabControl->currentIndex() != 1)
        return nullptr;
    QTest::mouseClick(panel(f), Qt::LeftButton);
    QLineEdit *pie = panel(f)->EditorDescripcion();
    if (pie && !QTest::qWaitFor([pie] { return pie->hasFocus(); }))
        return nullptr;
    return pie;
}

void TestPieFoto::descripcionLarga_data()
{
    QTest::addColumn<QString>("estado");
    QTest::addColumn<bool>("rechazo");
    // Only "borrar" leaves a text that differs from the stored one and is over 60 characters: 80 -
    // 5 = 75.
    QTest::newRow("Intro") << "intro" << false;
    // The editor must take none of "xyz": 83 characters would differ from the stored text and
    // exceed 60, which would contradict rechazo being false.
    QTest::newRow("tecleo sin sitio") << "final" << false;
    QTest::newRow("cinco borrados") << "borrar" << true;
    QTest::newRow("Ctrl+A y nueva") << "ctrl+a" << false;
}

// 80 characters stored where 60 fit: "Cambiar descripcion" shows them whole;
// saved from another tab, what the picture shows is stored, or refused
// naming the picture while an edit leaves it too long.
void TestPieFoto::descripcionLarga()
{
    QFETCH(QString, estado);
    QFETCH(bool, rechazo);
    QString largo;
    // Numbered phrases are appended until there are at least 80 characters, and the text is then
    // cut to exactly 80.
    for (int i = 0; largo.size() < 80; ++i)
        largo += QStringLiteral("Cocina con office y salida a la terraza %1 ").arg(i);
    largo.truncate(80);
    ExecSQL(QStringLiteral("update FDIMG set DESCRIP=? where COD=7"), {largo});

    auto f = abrirFotos();
    QCOMPARE(panel(f.get())->GetDescripcion(), largo);
    QLineEdit *pie = editarPie(f.get());
    QVERIFY(pie);
    QCOMPARE(pie->text(), largo);
    if (estado == QLatin1String("intro")) {
        QTest::keyClick(pie, Qt::Key_Return);
    } else if (estado == QLatin1String("final")) {
        QTest::keyClick(pie, Qt::Key_End);
        QTest::keyClicks(pie, QStringLiteral("xyz"));
    } else if (estado == QLatin1String("borrar")) {
        QTest::keyClick(pie, Qt::Key_End);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(pie, Qt::Key_Backspace);
    } else {
        QTest::keyClick(pie, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pie, QStringLiteral("Salon"));
    }
    const QString mostrado = pie->text();
    // Example: "Salon" has 5 characters, so it is not refused; Return leaves all 80 stored
    // characters unchanged, so that is not refused either.
    QCOMPARE(mostrado != largo && mostrado.size() > 60, rechazo);

    QTabBar *pestanas = f->TabControl->tabBar();
    // Moving to tab 0 takes the focus from the editor; the next check shows the edit has reached
    // the picture's panel before the save.
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(0).center());
    QCOMPARE(panel(f.get())->GetDescripcion(), mostrado);
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    const QString leer = QStringLiteral("select DESCRIP from FDIMG where COD=7");
    if (!rechazo) {
        QCOMPARE(carpeta->dialogs->texts(), QStringList());
        QCOMPARE(consultar(leer), Filas({{mostrado}}));
        QVERIFY(!f->isVisible());
        return;
    }
    // The 75 in the message is 80 minus the five deleted characters; the stored row keeps the 80
    // until a save succeeds.
    QCOMPARE(carpeta->dialogs->texts(),
             QStringList{QString::fromUtf8("El texto de la descripción de la foto 1 (pestaña Fotos) tiene 75 caracteres y "
                                           "el campo admite 60.")});
    QVERIFY(f->isVisible());
    QVERIFY(f->Control->Modificado());
    QCOMPARE(panel(f.get())->GetDescripcion(), mostrado);
    QCOMPARE(consultar(leer), Filas({{largo}}));

    // Shortened to 60 it is stored as shown.
    pie = editarPie(f.get());
    QVERIFY(pie);
    QCOMPARE(pie->text(), mostrado);
    QTest::keyClick(pie, Qt::Key_End);
    // Example: 75 - 15 = 60 characters, exactly what the column admits.
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(pie, Qt::Key_Backspace);
    const QString corto = pie->text();
    QCOMPARE(corto.size(), 60);
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    // Still only the earlier message, since the shown list was not cleared; this save raises no
    // new box.
    QCOMPARE(carpeta->dialogs->texts().size(), 1);
    QCOMPARE(consultar(leer), Filas({{corto}}));
}

// QTEST_MAIN creates the application and runs every private slot with its data rows.
QTEST_MAIN(TestPieFoto)
#include "tst_piefoto.moc"
