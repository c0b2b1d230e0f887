// The owner's remarks ("Observaciones" on "Privado", a 200-character column)
// driven as a user does: the box stops at the column's size, what it shows
// is what "Grabar cambios" stores, and a longer stored text is never cut.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "frinmtab.h"
#include "kqpi.h"
#include "kqvimgs.h"
#include "dmprv.h"
#include "frinm.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "rep_reg.h"
#include "fichainmueble.h"
#include "testutil.h"

using testutil::consultar;
using testutil::editor;
using testutil::Filas;

class TstTextoLimite : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;

    static std::unique_ptr<TfrInmueble> abrir(int codigo) { return AbrirFicha(codigo); }
    static void pestana(TfrInmueble *f, QWidget *pagina) { ElegirPestana(f, pagina); }
    // Clicks into the remarks and goes to the end of their text.
    static void alFinal(QPlainTextEdit *m)
    {
        QTest::mouseClick(m->viewport(), Qt::LeftButton);
        QTRY_VERIFY(m->hasFocus());
        QTest::keyClick(m, Qt::Key_End, Qt::ControlModifier);
    }
    // "Grabar cambios" on the tool bar, which takes no focus.
    static void grabar(TfrInmueble *f) { QTest::mouseClick(f->barra->widgetForAction(f->aGrabar), Qt::LeftButton); }

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(pf->ok);
        QVERIFY(QDir().mkpath(pf->databases() + "/images"));
        dm = std::make_unique<Tdmgeneral>();
        prv = std::make_unique<Tdmprovincias>();
    }
    void cleanup()
    {
        prv.reset();
        dm.reset();
        pf.reset();
    }

    void seDetieneEnSuTamano_data()
    {
        QTest::addColumn<bool>("pegado");
        QTest::newRow("tecleado") << false;
        QTest::newRow("pegado") << true;
    }
    void seDetieneEnSuTamano()
    {
        QFETCH(bool, pegado);
        ExecSQL("insert into fminm (COD, DIR) values (5, 'Cinco')");
        auto f = abrir(5);
        pestana(f.get(), f->Privado);
        auto *obs = editor<QPlainTextEdit>(f.get(), "CON_OBS");
        alFinal(obs);
        QString texto;
        for (int i = 0; texto.size() < 250; ++i)
            texto += QStringLiteral("llamar por la tarde %1 ").arg(i);
        texto.truncate(250);
        if (pegado) {
            QApplication::clipboard()->setText(texto);
            QTest::keyClick(obs, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(obs, texto);
        }
        const QString mostrado = obs->toPlainText();
        QCOMPARE(mostrado, texto.left(200));
        QVERIFY(f->Control->Modificado());

        grabar(f.get());
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(consultar("select CON_OBS from fminm where COD=5"), Filas({{mostrado}}));
        QCOMPARE(obs->toPlainText(), mostrado);
    }

    // 250 characters stored by another program: shown whole, and a save
    // that would cut them is refused, naming the field, with the row left
    // as it was; once the user has shortened the text it is stored whole.
    void textoGuardadoMasLargo()
    {
        const QString largo = QString(150, u'x') + QStringLiteral(" fin de la nota ") + QString(84, u'y');
        QCOMPARE(largo.size(), 250);
        ExecSQL("insert into fminm (COD, DIR, CON_OBS) values (5, 'Cinco', ?)", {largo});
        auto f = abrir(5);
        auto *dir = editor<QLineEdit>(f.get(), "DIR");
        QTest::mouseClick(dir, Qt::LeftButton);
        QTRY_VERIFY(dir->hasFocus());
        QTest::keyClick(dir, Qt::Key_End);
        QTest::keyClicks(dir, " bis");
        pestana(f.get(), f->Privado);
        auto *obs = editor<QPlainTextEdit>(f.get(), "CON_OBS");
        alFinal(obs);
        QCOMPARE(obs->toPlainText(), largo);
        QTest::keyClicks(obs, "z");   // no room for more
        QCOMPARE(obs->toPlainText(), largo);

        grabar(f.get());
        const QStringList textos = pf->dialogs->texts();
        QCOMPARE(textos.size(), 1);
        QVERIFY2(textos[0].contains(QString::fromUtf8("El texto de CON_OBS tiene 250 caracteres y el campo admite 200.")),
                 qPrintable(textos[0]));
        QVERIFY(f->Control->Modificado());
        QCOMPARE(consultar("select DIR, CON_OBS from fminm where COD=5"), Filas({{QStringLiteral("Cinco"), largo}}));
        QCOMPARE(obs->toPlainText(), largo);

        for (int i = 0; i < 50; ++i)
            QTest::keyClick(obs, Qt::Key_Backspace);
        grabar(f.get());
        QCOMPARE(pf->dialogs->texts().size(), 1);
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(consultar("select DIR, CON_OBS from fminm where COD=5"), Filas({{dir->text(), largo.left(200)}}));
        QCOMPARE(dir->text(), QStringLiteral("Cinco Bis"));
    }

    // A picture added from a long path with a long file name: the gallery
    // shows the description the row gets (FDIMG.DESCRIP holds 60), its edit
    // stops there, and the source path (200) keeps its end; the save goes
    // through.
    void fotoDeRutaLarga()
    {
        ExecSQL("insert into fminm (COD, DIR) values (5, 'Cinco')");
        QTemporaryDir fuentes;
        const QString carpeta = fuentes.filePath(QString(120, u'c') + u'/' + QString(100, u'd'));
        QVERIFY(QDir().mkpath(carpeta));
        const QString nombre = QStringLiteral("salon_principal_con_vistas_al_mar_y_luz_de_tarde_desde_la_terraza.jpg");
        const QString foto = QDir(carpeta).filePath(nombre);
        QImage imagen(120, 90, QImage::Format_RGB32);
        imagen.fill(qRgb(30, 120, 30));
        QVERIFY(imagen.save(foto, "JPG", 90));
        QVERIFY(nombre.size() > 60 && foto.size() > 200);

        auto f = abrir(5);
        pestana(f.get(), f->Fotos);
        const auto original = TpagFotos::DialogoImagenes;
        TpagFotos::DialogoImagenes = [foto](QWidget *, const QString &, const QString &, const QString &) {
            return QStringList{foto};
        };
        editor<QAction>(f.get(), "fileimgBoton")->trigger();
        TpagFotos::DialogoImagenes = original;
        auto *visor = editor<TkqVisorImages>(f.get(), "visorFotos");
        TpanelImagen *panel = visor->PanelImagen(0);
        QVERIFY(panel);
        QCOMPARE(panel->GetDescripcion(), nombre.left(60));
        panel->EditarDescripcion();
        QLineEdit *descripcion = panel->EditorDescripcion();
        QVERIFY(descripcion);
        QTRY_VERIFY(descripcion->hasFocus());
        QTest::keyClick(descripcion, Qt::Key_End);
        QTest::keyClicks(descripcion, QStringLiteral(" y garaje"));
        QCOMPARE(descripcion->text(), nombre.left(60));
        const QString mostrada = panel->GetDescripcion();

        grabar(f.get());   // the gallery shows the stored pictures again, in new panels
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QVERIFY(!f->Control->Modificado());
        const Filas filas = consultar("select DESCRIP, PATHORIGEN from FDIMG where COD=5");
        QCOMPARE(filas.size(), 1);
        QCOMPARE(filas[0][0].toString(), mostrada);
        QVERIFY(visor->PanelImagen(0));
        QCOMPARE(visor->PanelImagen(0)->GetDescripcion(), mostrada);
        const QString origen = filas[0][1].toString();
        QCOMPARE(origen.size(), 200);
        QCOMPARE(origen, QString::fromUtf8("…") + foto.right(199));
    }
};

QTEST_MAIN(TstTextoLimite)
#include "tst_textolimite.moc"
