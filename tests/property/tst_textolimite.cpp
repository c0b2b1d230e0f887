// Texts of sized columns driven as a user does: a box stops at the column's
// size, what it shows is what "Grabar cambios" stores, and a longer text
// stored by another program is shown whole, never cut, and stays stored
// as it is until the user edits it; an edit that leaves it too long is
// refused naming the box as the user sees it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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
    // "Grabar cambios" at the bottom of the form.
    static void grabarBoton(TfrInmueble *f) { QTest::mouseClick(f->TBXButton1, Qt::LeftButton); }
    // Words from the start of an address, `n` characters of them.
    static QString textoLargo(int n)
    {
        QString t;
        while (t.size() < n)
            t += QStringLiteral("Avenida de la Constitucion %1 ").arg(t.size());
        return t.left(n);
    }
    // Property `cod`'s picture 0, described `descripcion`.
    void fotoGuardada(int cod, const QString &descripcion)
    {
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(qRgb(200, 120, 30));
        const QString nombre = QStringLiteral("img_%1_0.jpg").arg(cod);
        QVERIFY(img.save(QDir(pf->databases() + "/images").filePath(nombre), "JPG", 90));
        ExecSQL("insert into FDIMG (COD, ORDEN, PATHDESTINO, DESCRIP) values (?, 0, ?, ?)", {cod, nombre, descripcion});
    }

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

    // 250 characters stored by another program: shown whole, no room for
    // more; a save of another box keeps them as stored. Shortened but still
    // too long, the save is refused naming the box (and its tab, saved from
    // another), with the row left as it was; once below the column's size
    // the text is stored whole.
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
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(consultar("select DIR, CON_OBS from fminm where COD=5"), Filas({{QStringLiteral("Cinco Bis"), largo}}));
        QCOMPARE(obs->toPlainText(), largo);

        for (int i = 0; i < 10; ++i)
            QTest::keyClick(obs, Qt::Key_Backspace);
        pestana(f.get(), f->General);
        grabar(f.get());
        QCOMPARE(pf->dialogs->texts(),
                 QStringList{QString::fromUtf8("El texto de Observaciones (pestaña Privado) tiene 240 caracteres y el "
                                               "campo admite 200.")});
        QVERIFY(f->Control->Modificado());
        QCOMPARE(consultar("select DIR, CON_OBS from fminm where COD=5"), Filas({{QStringLiteral("Cinco Bis"), largo}}));
        QCOMPARE(obs->toPlainText(), largo.left(240));

        pestana(f.get(), f->Privado);
        alFinal(obs);
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(obs, Qt::Key_Backspace);
        grabar(f.get());
        QCOMPARE(pf->dialogs->texts().size(), 1);
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(consultar("select DIR, CON_OBS from fminm where COD=5"), Filas({{dir->text(), largo.left(200)}}));
        QCOMPARE(dir->text(), QStringLiteral("Cinco Bis"));
    }

    void guardadoSinTocar_data()
    {
        QTest::addColumn<bool>("boton");   // the bottom button, else the tool bar's
        QTest::newRow("barra") << false;
        QTest::newRow("botón") << true;
    }
    // Texts longer than their boxes, stored as "Cargar SQL..." would: the
    // form shows them whole and marks nothing; "Precio Venta" typed and
    // saved, every one of them is still stored as it was.
    void guardadoSinTocar()
    {
        QFETCH(bool, boton);
        const QString dir = textoLargo(60), registro = textoLargo(120), cabecera = textoLargo(100),
                      notas = textoLargo(250), pie = textoLargo(80);
        ExecSQL("insert into fminm (COD, OP, DIR, REG_EN, PUB_CAB, CON_OBS, PRECIOVENTA, FOTO) values (5, 0, ?, ?, ?, ?, 1000, 1)",
                {dir, registro, cabecera, notas});
        fotoGuardada(5, pie);
        const QString columnas = QStringLiteral("select DIR, REG_EN, PUB_CAB, CON_OBS, PRECIOVENTA from fminm where COD=5");
        const Filas antes = consultar(columnas);

        auto f = abrir(5);
        for (QWidget *p : {static_cast<QWidget *>(f->Fotos), static_cast<QWidget *>(f->Registro),
                           static_cast<QWidget *>(f->Privado), static_cast<QWidget *>(f->Anuncio),
                           static_cast<QWidget *>(f->General)})
            pestana(f.get(), p);
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(editor<QLineEdit>(f.get(), "DIR")->text(), dir);
        QCOMPARE(editor<QLineEdit>(f.get(), "REG_EN")->text(), registro);
        QCOMPARE(editor<QLineEdit>(f.get(), "PUB_CAB")->text(), cabecera);
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "CON_OBS")->toPlainText(), notas);
        QCOMPARE(editor<TkqVisorImages>(f.get(), "visorFotos")->PanelImagen(0)->GetDescripcion(), pie);
        QCOMPARE(consultar(columnas), antes);

        auto *precio = editor<QLineEdit>(f.get(), "PRECIOVENTA");
        QTest::mouseClick(precio, Qt::LeftButton);
        QTRY_VERIFY(precio->hasFocus());
        QTest::keyClick(precio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(precio, "250000");
        QVERIFY(f->Control->Modificado());
        if (boton)
            grabarBoton(f.get());
        else
            grabar(f.get());
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(consultar(columnas), Filas({{dir, registro, cabecera, notas, 250000.0}}));
        QCOMPARE(consultar("select DESCRIP from FDIMG where COD=5"), Filas({{pie}}));
    }

    void textoLargoEditado_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::addColumn<int>("pagina");        // tab index
        QTest::addColumn<QString>("nombre");    // as a refusal names it, saved from "Fotos"
        QTest::addColumn<int>("ancho");         // the column's size
        QTest::addColumn<QString>("estado");    // how the user leaves the box before typing
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<bool>("rechazo");

        const struct {
            const char *caja;
            int pagina;
            const char *nombre;
            int ancho;
        } cajas[] = {{"DIR", 0, "Direccion (pestaña General)", 40},
                     {"REG_EN", 3, "Registrado en (pestaña Registro)", 80},
                     {"PUB_CAB", 7, "Cabecera (pestaña Ver anuncio)", 80}};
        const struct {
            const char *estado;
            const char *teclas;
            bool rechazo;
        } estados[] = {{"clic", "xyz", false},                   // no room: nothing changes
                       {"clic y borrar", "", true},              // three characters fewer, still too long
                       {"doble clic", "Calle", false},           // the text would stay too long: nothing changes
                       {"doble clic y Supr", "Calle", true},     // the first word gone, still too long
                       {"ctrl+a", "calle mayor 3", false},
                       {"vaciada", "", false}};
        for (const auto &c : cajas)
            for (const auto &e : estados)
                QTest::addRow("%s, %s", c.caja, e.estado)
                    << QString::fromLatin1(c.caja) << c.pagina << QString::fromUtf8(c.nombre) << c.ancho
                    << QString::fromLatin1(e.estado) << QString::fromLatin1(e.teclas) << e.rechazo;
    }
    // A text longer than its box, edited from each state a user leaves the
    // box in, saved from another tab: what the box shows at the click is
    // stored, or refused naming the box while it is still too long.
    void textoLargoEditado()
    {
        QFETCH(QString, caja);
        QFETCH(int, pagina);
        QFETCH(QString, nombre);
        QFETCH(int, ancho);
        QFETCH(QString, estado);
        QFETCH(QString, teclas);
        QFETCH(bool, rechazo);

        const QString largo = textoLargo(ancho + 20);
        ExecSQL(QStringLiteral("insert into fminm (COD, %1) values (5, ?)").arg(caja), {largo});
        const QString leer = QStringLiteral("select %1 from fminm where COD=5").arg(caja);
        auto f = abrir(5);
        pestana(f.get(), f->TabControl->widget(pagina));
        auto *e = editor<QLineEdit>(f.get(), qPrintable(caja));
        QCOMPARE(e->text(), largo);
        QVERIFY(!f->Control->Modificado());

        const int medio = e->height() / 2;
        if (estado.startsWith(QLatin1String("doble clic"))) {
            QTest::mouseDClick(e, Qt::LeftButton, {}, QPoint(8, medio));
            QCOMPARE(e->selectedText(), QStringLiteral("Avenida"));
        } else {
            QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(40, medio));
        }
        QTRY_VERIFY(e->hasFocus());
        if (estado == QLatin1String("ctrl+a") || estado == QLatin1String("vaciada"))
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        if (estado == QLatin1String("vaciada") || estado == QLatin1String("doble clic y Supr"))
            QTest::keyClick(e, Qt::Key_Delete);
        if (estado == QLatin1String("clic y borrar"))
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, teclas);
        const QString mostrado = e->text();
        QCOMPARE(mostrado != largo && mostrado.size() > ancho, rechazo);

        pestana(f.get(), f->Fotos);
        grabarBoton(f.get());
        if (!rechazo) {
            QCOMPARE(pf->dialogs->texts(), QStringList());
            QVERIFY(!f->Control->Modificado());
            QCOMPARE(consultar(leer).value(0).value(0).toString(), mostrado);
            return;
        }
        QCOMPARE(pf->dialogs->texts(), QStringList{QStringLiteral("El texto de %1 tiene %2 caracteres y el campo admite %3.")
                                                       .arg(nombre).arg(mostrado.size()).arg(ancho)});
        QVERIFY(f->Control->Modificado());
        QCOMPARE(e->text(), mostrado);
        QCOMPARE(consultar(leer), Filas({{largo}}));

        // Shortened to the column's size, it is stored as shown.
        pestana(f.get(), f->TabControl->widget(pagina));
        QTest::mouseClick(e, Qt::LeftButton);
        QTRY_VERIFY(e->hasFocus());
        QTest::keyClick(e, Qt::Key_End);
        while (e->text().size() > ancho)
            QTest::keyClick(e, Qt::Key_Backspace);
        const QString corto = e->text();
        grabarBoton(f.get());
        QCOMPARE(pf->dialogs->texts().size(), 1);
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(consultar(leer), Filas({{corto}}));
    }

    void rechazoNombraLaCaja_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::addColumn<bool>("otraPestana");   // saved from "Registro"
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("Superficie") << "SUP" << false
                                    << QString::fromUtf8("'12abc' no es un valor numérico válido para el campo Superficie");
        QTest::newRow("Superficie, otra pestaña")
            << "SUP" << true
            << QString::fromUtf8("'12abc' no es un valor numérico válido para el campo Superficie (pestaña General)");
        QTest::newRow("Precio Venta, otra pestaña")
            << "PRECIOVENTA" << true
            << QString::fromUtf8("'12abc' no es un valor numérico válido para el campo Precio Venta (pestaña General)");
    }
    // Text that is no number pasted into a number box: the refusal names
    // the box by its label, and its tab when another one is shown.
    void rechazoNombraLaCaja()
    {
        QFETCH(QString, caja);
        QFETCH(bool, otraPestana);
        QFETCH(QString, mensaje);
        ExecSQL("insert into fminm (COD, OP, DIR, SUP, PRECIOVENTA) values (5, 0, 'Cinco', 80, 1000)");
        const Filas antes = consultar("select SUP, PRECIOVENTA from fminm where COD=5");
        auto f = abrir(5);
        auto *e = editor<QLineEdit>(f.get(), qPrintable(caja));
        QTest::mouseClick(e, Qt::LeftButton);
        QTRY_VERIFY(e->hasFocus());
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(QStringLiteral("12abc"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("12abc"));
        if (otraPestana)
            pestana(f.get(), f->Registro);
        grabarBoton(f.get());
        QCOMPARE(pf->dialogs->texts(), QStringList{mensaje});
        QVERIFY(f->Control->Modificado());
        QCOMPARE(consultar("select SUP, PRECIOVENTA from fminm where COD=5"), antes);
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
