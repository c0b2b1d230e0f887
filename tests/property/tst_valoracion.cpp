// The property form's tools beside the record: valuation, fees, advert,
// translation and printing on a template, driven as a user drives them.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "RxKqLookupEdit.h"
#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "frinmtab.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqPreCal.h"
#include "kqdataset.h"
#include "kqvimgs.h"
#include "rep_reg.h"
#include "rxedit.h"
#include "testutil.h"
#include "uimagen.h"

namespace {

using testutil::editor;

// Reads the text of the QLabel that editor finds in the form under the given name; the checks
// compare it as formatted text, such as "1.333,33 €".
QString texto(QWidget *form, const char *etiqueta) { return editor<QLabel>(form, etiqueta)->text(); }

// Types into an editor and leaves it, as a user does.
void escribir(QWidget *w, const QString &t)
{
    // Focus first, so the key clicks land in this editor and not in whatever had focus before.
    w->setFocus();
    QTest::keyClicks(w, t);
    // The Tab moves focus away, so anything the form does when a field is left has already run
    // before the test reads results.
    QTest::keyClick(w, Qt::Key_Tab);
}

// A web page that answers every request with `cuerpo` after `esperaMs`, and
// keeps the request lines it saw.
class Servidor : public QTcpServer {
public:
    // Read when each reply is written, not when the request arrives, so changing it between
    // requests changes only later answers; traducir relies on this.
    QByteArray cuerpo;
    // Delay, per request, between reading the request and answering it; it gives a test time to
    // act while the client waits.
    int esperaMs = 0;
    // One entry per readyRead: the request up to its first carriage return, e.g. "GET /path?x=1
    // HTTP/1.1".
    QStringList peticiones;

    explicit Servidor(const QByteArray &c) : cuerpo(c)
    {
        // No port is given, so a free one is taken; tests read it back through serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray peticion = s->readAll();
                    peticiones << QString::fromLatin1(peticion.left(peticion.indexOf('\r')));
                    // The timer's context is the socket, so if the socket is gone before the delay
                    // ends the reply is dropped rather than written to a dead object.
                    QTimer::singleShot(esperaMs, s, [this, s] {
                        // No Content-Length is sent; the client sees the end of the body only when
                        // the connection closes.
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>" + cuerpo
                                 + "</body></html>");
                        s->disconnectFromHost();
                    });
                });
            }
        });
    }
};

} // namespace

// Each test gets a new program folder and new data modules from init, and cleanup destroys them in
// the opposite order, so no test sees another's rows, settings or dialogs.
class TstValoracion : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;

    // A negative code makes PrepararRegistro set up a new record; any other code opens that stored
    // row. The window is shown and exposed before returning so that focus and key clicks reach its
    // editors.
    std::unique_ptr<TfrInmueble> abrir(int codigo)
    {
        auto f = std::make_unique<TfrInmueble>();
        f->CodigoActual = codigo;
        PrepararRegistro(*f, codigo < 0);
        f->show();
        QTest::qWaitForWindowExposed(f.get());
        return f;
    }
    void irA(TfrInmueble *f, QWidget *pagina) { f->TabControl->setCurrentWidget(pagina); }

private Q_SLOTS:
    void init()
    {
        // Fresh folder first; the images directory under its databases folder is where
        // imprimirPlantilla stores the property pictures.
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(QDir().mkpath(pf->databases() + "/images"));
        // The data modules are made after the folder, and cleanup resets them before it, so they
        // never outlive it.
        dm = std::make_unique<Tdmgeneral>();
        prv = std::make_unique<Tdmprovincias>();
    }
    void cleanup()
    {
        prv.reset();
        dm.reset();
        pf.reset();
    }

    // Three properties in one town, province and type: 100 m2 at 100,000,
    // 50 m2 at 100,000 and one without a price. A new 80 m2 one there is
    // valued at 200,000 / 150 per m2 by every rate; the first one, left out
    // of its own rates, at 2,000.
    void valoracion()
    {
        // Rows 1 and 2 are 1,000 and 2,000 per m2; row 3 has no price; row 4, in another province
        // and town, is 90,000 per m2. Pooled: (100,000 + 100,000) / (100 + 50) = 1,333.33 per m2,
        // and 80 × 1,333.33 = 106,666.67.
        ExecSQL("insert into fminm (COD,COD_PROV,COD_POB,TIPO,SUP,PRECIOVENTA) values "
                "(1,39,54611,19,100,100000),(2,39,54611,19,50,100000),(3,39,54611,19,70,null),"
                "(4,1,1,19,10,900000)");
        auto f = abrir(-1);
        auto *tipo = editor<TkqComboTipos>(f.get(), "TIPO");
        // The type is chosen by its shown name, as the user picks it from the list.
        tipo->setCurrentIndex(tipo->findText(NombreTipo(19)));
        escribir(editor<QLineEdit>(f.get(), "SUP"), "80");
        irA(f.get(), f->Estadisticas);
        // startsWith, since only the leading figure of the valuation is checked.
        QVERIFY2(texto(f.get(), "lbeTasacion").startsWith(QString::fromUtf8("106.666,67 €")),
                 qPrintable(texto(f.get(), "lbeTasacion")));
        for (const char *tasa : {"lbePROV", "lbeTIPO_PROV", "lbeTIPO_PROV_POB"})
            QCOMPARE(texto(f.get(), tasa), QString::fromUtf8("1.333,33 €"));
        // The type rate counts the other province too.
        QCOMPARE(texto(f.get(), "lbeTIPO"), QString::fromUtf8("6.875,00 €"));
        QCOMPARE(texto(f.get(), "lbsup"), QString("80,00 m2"));
        QCOMPARE(texto(f.get(), "lbTIPO_PROV_POB"),
                 QString::fromUtf8("Precio del m2 en Cantabria-Santander de inmuebles tipo ") + NombreTipo(19));

        // For stored row 1 only row 2 is left in its town rate: 100,000 / 50 = 2,000 per m2, and
        // its 100 m2 give 200,000; its own price per m2 is 100,000 / 100 = 1,000.
        auto g = abrir(1);
        irA(g.get(), g->Estadisticas);
        QCOMPARE(texto(g.get(), "lbeTIPO_PROV_POB"), QString::fromUtf8("2.000,00 €"));
        QVERIFY(texto(g.get(), "lbeTasacion").startsWith(QString::fromUtf8("200.000,00 €")));
        QCOMPARE(texto(g.get(), "lbem2"), QString::fromUtf8("1.000,00 €"));
        // Showing the statistics page must not mark the record as changed.
        QVERIFY(!g->Control->Modificado());
    }

    void eleccionDeTasa_data()
    {
        // The four rates are passed to ElegirPrecioM2 in this column order.
        QTest::addColumn<QList<double>>("tasas");   // town+type, province+type, province, type
        QTest::addColumn<double>("elegida");
        // The first non-zero rate in order town and type, province and type, province wins;
        // failing all three, the type rate is taken.
        QTest::newRow("town and type first") << QList<double>{5, 4, 3, 2} << 5.0;
        QTest::newRow("province and type") << QList<double>{0, 4, 3, 2} << 4.0;
        QTest::newRow("province") << QList<double>{0, 0, 3, 2} << 3.0;
        // The type rate is the last resort and is returned even when it is 0.
        QTest::newRow("type, even 0") << QList<double>{0, 0, 0, 0} << 0.0;
    }
    void eleccionDeTasa()
    {
        QFETCH(QList<double>, tasas);
        // QTEST compares the result with the "elegida" column of the current row.
        QTEST(TfrInmueble::ElegirPrecioM2(tasas[0], tasas[1], tasas[2], tasas[3]), "elegida");
    }

    // Owner's price 100,000, 3 % and 600 fixed: fees 3,600, final 103,600;
    // "Traspasar precio" makes it the sale price and marks the record.
    void honorarios()
    {
        ExecSQL("insert into fminm (COD) values (5)");
        auto f = abrir(5);
        irA(f.get(), f->Privado);
        // Worked: 3 % of 100,000 is 3,000, plus 600 fixed gives 3,600 fees and 103,600 final.
        escribir(editor<QLineEdit>(f.get(), "CON_PRECIO_MINIMO"), "100000");
        escribir(editor<QLineEdit>(f.get(), "CON_HONO_PCT"), "3");
        escribir(editor<QLineEdit>(f.get(), "CON_HONO_FIJA"), "600");
        // QTRY polls, so a total recomputed later in the event loop still passes.
        QTRY_COMPARE(editor<TCurrencyEdit>(f.get(), "CON_HONO_TOTAL")->Value(), 3600.0);
        QCOMPARE(editor<TCurrencyEdit>(f.get(), "CON_HONO_PRECIO")->Value(), 103600.0);
        // The flag is cleared so the next check proves the transfer button alone sets it.
        f->Control->SetModificado(false);
        QTest::mouseClick(editor<QPushButton>(f.get(), "TBXButton4"), Qt::LeftButton);
        QCOMPARE(editor<TkqPrecioCalc>(f.get(), "PRECIOVENTA")->Value(), 103600.0);
        QVERIFY(f->Control->Modificado());
        // Saving, then reading both columns back from fminm, proves the fees and the transferred
        // price reach the table.
        f->aGrabar->trigger();
        QCOMPARE(SelectValue("select PRECIOVENTA from fminm where COD=5").toDouble(), 103600.0);
        QCOMPARE(SelectValue("select CON_HONO_TOTAL from fminm where COD=5").toDouble(), 3600.0);
    }

    // "Generar ahora" saves, describes the stored row, counts its words and
    // marks the advert to be saved; a failed save stops it.
    void generarAnuncio()
    {
        auto f = abrir(-1);
        escribir(editor<QLineEdit>(f.get(), "DIR"), "calle mayor 3");
        irA(f.get(), f->Anuncio);
        // No dialog and code 0 show the new record was saved before the advert was written.
        QTest::mouseClick(editor<QPushButton>(f.get(), "TBXButton6"), Qt::LeftButton);
        QVERIFY(pf->dialogs->shown.isEmpty());
        QCOMPARE(f->CodigoActual, 0);
        const QString anuncio = editor<QPlainTextEdit>(f.get(), "PUB_BODY")->toPlainText();
        // The advert comes from the stored row: the address typed in lower case comes back
        // capitalised, followed by "(", and the province is named.
        QVERIFY2(anuncio.contains("Calle Mayor 3(") && anuncio.contains("Cantabria"), qPrintable(anuncio));
        QVERIFY(texto(f.get(), "lbPalabras").endsWith(" Palabras usadas"));
        QVERIFY(f->Control->Modificado());
        f->aGrabar->trigger();
        QCOMPARE(SelectValue("select PUB_BODY from fminm where COD=0").toString(), anuncio);

        // The trigger aborts every update of fminm with "disco lleno", so the save that starts
        // "Generar ahora" fails.
        ExecSQL("create trigger falla before update on fminm begin select raise(abort, 'disco lleno'); end");
        editor<QPlainTextEdit>(f.get(), "PUB_BODY")->setPlainText("a mano");
        QTest::mouseClick(editor<QPushButton>(f.get(), "TBXButton6"), Qt::LeftButton);
        QCOMPARE(pf->dialogs->shown.size(), 1);
        QVERIFY(pf->dialogs->shown[0].text.contains("disco lleno"));
        // The failed save leaves the hand-written advert untouched and shows the database error
        // once.
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "PUB_BODY")->toPlainText(), QString("a mano"));
    }

    // The count label speaks of the advert shown: after "Cancelar cambios"
    // puts the stored advert back, it counts that one.
    void contadorDelAnuncioMostrado()
    {
        // "casa con jardin" has 13 letters (4 + 3 + 6) in 3 words, which is the label expected
        // after cancelling.
        ExecSQL("insert into fminm (COD, DIR, PUB_BODY) values (7, 'Calle Mayor 3', 'casa con jardin')");
        auto f = abrir(7);
        irA(f.get(), f->Anuncio);
        QTest::mouseClick(editor<QPushButton>(f.get(), "TBXButton6"), Qt::LeftButton);
        QVERIFY(f->Control->Modificado());
        QVERIFY(editor<QPlainTextEdit>(f.get(), "PUB_BODY")->toPlainText() != QString("casa con jardin"));
        // The label must first differ from the stored advert's count, so the final check proves it
        // was recounted.
        QVERIFY(texto(f.get(), "lbPalabras") != QString("13 letras en 3 Palabras usadas"));

        QTest::mouseClick(f->btcancelar, Qt::LeftButton);
        // Cancelling puts the stored values back but keeps the form open.
        QVERIFY(f->isVisible());
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "PUB_BODY")->toPlainText(), QString("casa con jardin"));
        QCOMPARE(texto(f.get(), "lbPalabras"), QString("13 letras en 3 Palabras usadas"));
    }

    // Each line of the advert goes to the translation page; a line that
    // comes back empty stops it with a message; the form cannot be closed
    // while it waits.
    void traducir()
    {
        // The page answers after 300 ms, and the 100 ms timer below tries to close the form inside
        // that wait.
        Servidor servidor("<textarea name=t>HOUSE WITH GARDEN</textarea>");
        servidor.esperaMs = 300;
        // The translation address points at the local server's host and port.
        pf->set("Web", "Traduccion", QStringLiteral("127.0.0.1:%1").arg(servidor.serverPort()));
        ExecSQL("insert into fminm (COD, PUB_BODY) values (6, 'casa con jardín')");
        auto f = abrir(6);
        irA(f.get(), f->Anuncio);
        bool abiertaAlEsperar = false;
        QTimer::singleShot(100, f.get(), [&] {
            // reject while the request is still pending; the form must stay visible.
            f->reject();
            abiertaAlEsperar = f->isVisible();
        });
        QTest::mouseClick(editor<QPushButton>(f.get(), "btTRaducir"), Qt::LeftButton);
        QVERIFY(abiertaAlEsperar);
        // The page's answer in capitals comes back with only its first letter upper case.
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "PUB_TR_BODY")->toPlainText(), QString("House with garden"));
        QCOMPARE(servidor.peticiones.size(), 1);
        // The language pair may be sent with its bar percent-encoded or raw.
        QVERIFY2(servidor.peticiones[0].contains("langpair=es%7Cen") || servidor.peticiones[0].contains("langpair=es|en"),
                 qPrintable(servidor.peticiones[0]));
        QVERIFY(f->Control->Modificado());
        // Once the answer is in, the button is enabled again and shows its usual caption.
        QCOMPARE(editor<QPushButton>(f.get(), "btTRaducir")->text(), QString("Traducir"));
        QVERIFY(editor<QPushButton>(f.get(), "btTRaducir")->isEnabled());

        // The page gives nothing: said, nothing added.
        servidor.cuerpo = "<p>sin traduccion</p>";
        // This answer has no textarea, so the line comes back empty and the message stops the
        // translation.
        QTest::mouseClick(editor<QPushButton>(f.get(), "btTRaducir"), Qt::LeftButton);
        QCOMPARE(pf->dialogs->shown.size(), 1);
        QVERIFY(pf->dialogs->shown[0].text.startsWith("No se ha podido traducir"));
        // An empty answer leaves the earlier translation as it was.
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "PUB_TR_BODY")->toPlainText(), QString("House with garden"));
    }

    // The print menu offers the last four templates by title; a template
    // prints names, codes, prices and the property's own second picture
    // (its full-size copy).
    void imprimirPlantilla()
    {
        const QDir plantillas(pf->path() + "/plantillas");
        QVERIFY(plantillas.mkpath("."));
        // Writes one template file: a title and the given objects inside a plantilla root.
        auto crear = [&](const QString &nombre, const QString &titulo, const QString &objetos) {
            QFile f(plantillas.filePath(nombre));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<plantilla><title>%1</title>%2</plantilla>")
                        .arg(titulo, objetos)
                        .toUtf8());
        };
        // Builds one object at a given top; pictures are 60 high, other objects 10.
        auto campo = [](int top, const QString &id, const QString &tipo = QStringLiteral("campo")) {
            return QStringLiteral("<objeto><left>10</left><top>%1</top><width>120</width><height>%2</height>"
                                  "<align>left</align><id>%3</id><type>%4</type></objeto>")
                .arg(top)
                .arg(tipo == QLatin1String("imagen") ? 60 : 10)
                .arg(id, tipo);
        };
        for (const char *t : {"a", "b", "c", "d"})
            crear(QStringLiteral("%1.xml").arg(t), QString(t).toUpper(), campo(10, "provincia"));
        // Template E holds a province name, its code, a price, an unknown field name and three
        // pictures: positions 1, 2 and -1.
        crear("e.xml", "E",
              campo(10, "provincia") + campo(25, "cod_prov") + campo(40, "precio") + campo(55, "nocampo")
                  + campo(70, "#foto[1]", "imagen") + campo(140, "#foto[2]", "imagen") + campo(210, "#foto[-1]", "imagen"));

        ExecSQL("insert into fminm (COD,COD_PROV,COD_POB,OP,PRECIOVENTA) values (7,39,54611,2,100000)");
        // Two pictures; the second one's full-size copy is large.
        QImage pequena(120, 90, QImage::Format_RGB32);
        pequena.fill(Qt::red);
        QVERIFY(pequena.save(pf->databases() + "/images/img_7_0.jpg"));
        // Both pictures have a small 120×90 copy under images; only the second has an 800×600 copy
        // under imagesf.
        QVERIFY(pequena.save(pf->databases() + "/images/img_7_1.jpg"));
        QVERIFY(QDir().mkpath(pf->databases() + "/imagesf"));
        QImage grande(800, 600, QImage::Format_RGB32);
        grande.fill(Qt::blue);
        QVERIFY(grande.save(pf->databases() + "/imagesf/img_7_1.jpg"));
        ExecSQL("insert into FDIMG (COD, ORDEN, PATHDESTINO) values (7,0,'img_7_0.jpg'),(7,1,'img_7_1.jpg')");
        // Another property's picture must never be printed for this one.
        ExecSQL("insert into FDIMG (COD, ORDEN, PATHDESTINO) values (8,0,'img_8_0.jpg')");

        auto f = abrir(7);
        QStringList menu;
        for (QAction *a : f->listados->actions())
            menu << a->text();
        // Five templates exist, but the menu lists four: E down to B, each with an accelerator
        // number, and A left out.
        QCOMPARE(menu, QStringList({"&1 E", "&2 D", "&3 C", "&4 B"}));

        const QString pdf = pf->path() + "/ficha.pdf";
        // Printing goes to a PDF file instead of showing a printer dialog; returning true lets the
        // print go ahead.
        TfrInmueble::DialogoImpresora = [pdf](QWidget *, QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        };
        // The first entry is template E, the one with every kind of object.
        f->listados->actions().first()->trigger();
        QVERIFY2(pf->dialogs->shown.isEmpty(), qPrintable(pf->dialogs->texts().join('|')));
        QVERIFY(QFileInfo(pdf).size() > 0);

        QProcess texto;
        texto.start("pdftotext", {pdf, "-"});
        // Without pdftotext the printed page cannot be read back, so the test is skipped rather
        // than failed.
        if (!texto.waitForFinished(20000) || texto.exitCode() != 0)
            QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
        const QString hoja = QString::fromUtf8(texto.readAllStandardOutput());
        QVERIFY2(hoja.contains("Cantabria"), qPrintable(hoja));
        QVERIFY(hoja.contains("39"));
        QVERIFY(hoja.contains(QString::fromUtf8("100.000,00 €")));
        // An id that names no field is printed between exclamation marks.
        QVERIFY2(hoja.contains("!nocampo!"), qPrintable(hoja));
        QProcess imagenes;
        imagenes.start("pdfimages", {"-list", pdf});
        QVERIFY(imagenes.waitForFinished(20000));
        // pdfimages -list prints two header lines and then one line per image, so three lines mean
        // exactly one picture was drawn.
        const QString lista = QString::fromUtf8(imagenes.readAllStandardOutput());
        // An 800×600 image proves position 1, the picture with ORDEN 1, was printed from its
        // full-size copy, not the 120×90 one.
        QVERIFY2(lista.contains(QRegularExpression("\\b800\\s+600\\b")), qPrintable(lista));
        // Past the last picture, or before the first, nothing is drawn.
        QCOMPARE(lista.trimmed().split(u'\n').size(), 3);
    }
};

QTEST_MAIN(TstValoracion)
#include "tst_valoracion.moc"
