// A picture's description typed on the "Fotos" tab and saved while its
// editor still has the cursor: every save stores the typed text.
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

class TestPieFoto : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void descripcionSinSalir_data();
    void descripcionSinSalir();

private:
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
    QVERIFY(QDir().mkpath(imagenes.path()));
    QImage img(120, 90, QImage::Format_RGB32);
    img.fill(qRgb(200, 120, 30));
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
    const QStringList pregunta{QStringLiteral("¿El registro se ha modificado, ¿Grabar?")};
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
    QTest::keyClick(pie, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pie, QStringLiteral("Salon"));
    QCOMPARE(pie->text(), QStringLiteral("Salon"));

    carpeta->dialogs->answers = {mbYes};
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
    if (como != QLatin1String("barra")) {
        QVERIFY(!f->isVisible());
        return;
    }
    // The form stays open showing what it stored, and has nothing left to ask.
    QVERIFY(f->isVisible());
    QCOMPARE(visor->NumImagenes(), 1);
    QCOMPARE(visor->PanelImagen(0)->GetDescripcion(), guardada[0][0].toString());
    QVERIFY(!f->Control->Modificado());
    carpeta->dialogs->shown.clear();
    f->close();
    QCOMPARE(carpeta->dialogs->texts(), QStringList());
    QVERIFY(!f->isVisible());
}

QTEST_MAIN(TestPieFoto)
#include "tst_piefoto.moc"
