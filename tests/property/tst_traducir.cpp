// The advert's translation in the property form, driven as a user drives
// it, against a translation page on 127.0.0.1.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "cnet.h"
#include "dmgen.h"
#include "dmprv.h"
#include "foundation/servidorweb.h"
#include "frinm.h"
#include "frinmtab.h"
#include "kqCtrlTb.h"
#include "kqDBGRID.h"
#include "kqdataset.h"
#include "kqvimgs.h"
#include "rep_reg.h"
#include "testutil.h"

using testutil::ServidorWeb;
using testutil::Filas;

namespace {

using testutil::editor;

using testutil::consultar;

// A translation page whose text box sits after long markup, as on the real
// page, so the client's reply window reads a long translation.
QByteArray Pagina(const QByteArray &traduccion)
{
    // The 400 spaces in the head put the text box well after the start of the body, so the client
    // has to read a long reply before it reaches the translation, which is everything between the
    // textarea tags.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<html><head>" + QByteArray(400, ' ')
           + "</head><body><textarea id=source name=t wrap=SOFT tabindex=0 dir=\"ltr\" spellcheck=\"false\" "
             "autocapitalize=\"off\" autocomplete=\"off\" autocorrect=\"off\" "
             "style=\"overflow-y: hidden; overflow-x: auto; box-sizing: border-box\">"
           + traduccion + "</textarea></body></html>";
}

// Every request is answered with its own text as the translation.
void Eco(ServidorWeb &servidor)
{
    // The handler runs on each request and replaces the queued answers with one page, so every
    // request gets a reply built from its own text.
    servidor.alRecibir = [&servidor] {
        // The fourth name/value pair of the latest request is taken as the text to echo; a request
        // with fewer pairs gets an empty pair and so an empty translation.
        const QString texto = servidor.parametros(servidor.peticiones.size() - 1).value(3).second;
        servidor.respuestas = {Pagina(texto.toUtf8())};
    };
}

QStringList Palabras(const QString &texto)
{
    // Words are lowercased and split on any run of whitespace, dropping empty pieces, so "House
    // with\ngarden" and "HOUSE WITH GARDEN" both give house, with, garden; this lets a check
    // ignore case, line breaks and spacing.
    return texto.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// What the user sees in every line edit of the form, by name.
QMap<QString, QString> Editores(QWidget *form)
{
    // Only named line edits are kept, found at any depth and on every tab, so two snapshots can be
    // compared whole to show that nothing the user typed was lost.
    QMap<QString, QString> valores;
    for (QLineEdit *e : form->findChildren<QLineEdit *>())
        if (!e->objectName().isEmpty())
            valores.insert(e->objectName(), e->text());
    return valores;
}

// Accented letters take more than one byte in UTF-8, so this line tests that requests are sized by
// their encoded length and not by their character count.
const QString LineaLarga = QString::fromUtf8(
    "Ático único en señorial edificio, salón con balcón, habitación principal, baño, calefacción, "
    "jardín, terraza, garaje, trastero, ascensor y más; también piscina común.");

} // namespace

// Each test builds a fresh program folder and data modules in init, opens the property form on the
// advert tab, and points [Web] "Traduccion" at a local server whose answers the test scripts.
class TstTraducir : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;
    // The static dialog hooks are copied when the object is built, so cleanup can put them back
    // after any test that replaced them.
    decltype(TpagFotos::DialogoImagenes) dialogoImagenes = TpagFotos::DialogoImagenes;
    decltype(TfrInmueble::DialogoImpresora) dialogoImpresora = TfrInmueble::DialogoImpresora;

    // CodigoActual is set before PrepararRegistro so the record prepared is the one asked for;
    // qFatal is used because a helper that returns a form cannot use QVERIFY, and a form never
    // shown would make every later check meaningless.
    std::unique_ptr<TfrInmueble> abrir(int codigo)
    {
        auto f = std::make_unique<TfrInmueble>();
        f->CodigoActual = codigo;
        PrepararRegistro(*f, codigo < 0);
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get()))
            qFatal("form not shown");
        // The advert tab is made current so the translation button and the advert boxes are on
        // screen when the test clicks them.
        f->TabControl->setCurrentWidget(f->Anuncio);
        return f;
    }
    // The checks right after each call rely on this click returning only once the answer, or its
    // failure, has been handled.
    void traducir(TfrInmueble *f)
    {
        QTest::mouseClick(editor<QPushButton>(f, "btTRaducir"), Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(QDir().mkpath(pf->databases() + "/images"));
        dm = std::make_unique<Tdmgeneral>();
        prv = std::make_unique<Tdmprovincias>();
    }
    // The hooks are restored first, then the objects are released in the reverse of the order init
    // created them.
    void cleanup()
    {
        TpagFotos::DialogoImagenes = dialogoImagenes;
        TfrInmueble::DialogoImpresora = dialogoImpresora;
        prv.reset();
        dm.reset();
        pf.reset();
    }

    // While the page is slow to answer, the user tries each command that
    // would save, reload, delete, move to another property or change the
    // record: each is off and does nothing, the translation lands in the
    // property it was asked for, and the user's edits are still there.
    void comandosDuranteLaEspera_data()
    {
        QTest::addColumn<QString>("orden");
        // One row per command the form offers; each name must match a branch of the chain below.
        for (const char *orden : {"Siguiente", "Anterior", "Borrar inmueble", "Cancelar cambios (barra)",
                                  "Cancelar cambios", "Grabar cambios (barra)", "Grabar cambios", "Generar ahora",
                                  "Imprimir", "Copiar datos del inmueble", "Traspasar precio", "Crear mensaje",
                                  "Modificar mensaje", "Borrar mensaje", "Nuevo gasto", "Añadir foto", "Cerrar"})
            QTest::newRow(orden) << QString::fromUtf8(orden);
    }
    void comandosDuranteLaEspera()
    {
        QFETCH(QString, orden);
        // A template in "plantillas" gives the listings menu an entry, so "Imprimir" has something
        // it could print.
        const QDir plantillas(pf->path() + "/plantillas");
        QVERIFY(plantillas.mkpath("."));
        QFile xml(plantillas.filePath("a.xml"));
        QVERIFY(xml.open(QIODevice::WriteOnly));
        xml.write("<?xml version=\"1.0\"?>\n<plantilla><title>A</title><objeto><left>10</left><top>10</top>"
                  "<width>100</width><height>10</height><align>left</align><id>dir</id><type>campo</type>"
                  "</objeto></plantilla>");
        xml.close();
        const QString pdf = pf->path() + "/ficha.pdf";
        // Printing goes to a PDF without a dialog; the PDF must not exist afterwards, which shows
        // that nothing was printed during the wait.
        TfrInmueble::DialogoImpresora = [pdf](QWidget *, QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        };
        const QString foto = pf->path() + "/foto.jpg";
        QImage imagen(60, 40, QImage::Format_RGB32);
        imagen.fill(Qt::red);
        QVERIFY(imagen.save(foto));
        // The picture dialog is replaced by one that returns a picture at once, so "Añadir foto"
        // could add it with no user; the gallery must still hold no picture afterwards.
        TpagFotos::DialogoImagenes = [foto](QWidget *, const QString &, const QString &, const QString &) {
            return QStringList{foto};
        };
        // Properties 5 and 7 sit on both sides of 6, so "Siguiente" and "Anterior" have somewhere
        // to move to, and 6 carries prices and fees so "Traspasar precio" and "Copiar datos" have
        // values to act on.
        ExecSQL("insert into fminm (COD, DIR) values (5, 'Cinco')");
        ExecSQL("insert into fminm (COD, DIR, PUB_BODY, PRECIOVENTA, CON_PRECIO_MINIMO, CON_HONO_PCT, CON_HONO_FIJA, "
                "CON_HONO_TOTAL, CON_HONO_PRECIO) values (6, 'Seis', ?, 100000, 100000, 3, 600, 3600, 103600)",
                {QString::fromUtf8("casa con jardín")});
        ExecSQL("insert into fminm (COD, DIR) values (7, 'Siete')");
        // One message for property 6 gives "Modificar mensaje" and "Borrar mensaje" a row to act
        // on, selected at the grid's first row below.
        ExecSQL("insert into FMMSG (COD, ORDEN, BODY) values (6, 1, 'Visita')");

        auto f = abrir(6);
        // An unsaved edit to the address; it must survive the wait and be stored later as "Seis
        // B".
        QTest::keyClicks(editor<QLineEdit>(f.get(), "DIR"), " b");
        QVERIFY(f->Control->Modificado());
        const QMap<QString, QString> editores = Editores(f.get());
        const QString sql = "select COD, DIR, PUB_BODY, PUB_TR_BODY, PRECIOVENTA from fminm order by COD";
        // Snapshots of every property row and of the row counts in four tables, compared after the
        // wait to show that nothing was written.
        const Filas inmuebles = consultar(sql);
        const Filas otras = consultar("select (select count(*) from FMMSG), (select count(*) from FMGST), "
                                      "(select count(*) from FDDEL), (select count(*) from FDIMG)");
        editor<TkqDBGRID>(f.get(), "gmensajes")->SetFilaActual(0);

        // The command the user reaches for, and what carries it out.
        auto barra = [&](QAction *a) { return f->barra->widgetForAction(a); };
        auto boton = [&](const char *nombre) { return editor<QPushButton>(f.get(), nombre); };
        QObject *mando = nullptr;
        std::function<void()> hacer;
        // Before the click, the tab holding the widget is made current, as a user would have to
        // do; tool bar widgets lie on no tab, so for them the tab stays as it is.
        auto clic = [&](QWidget *w) {
            mando = w;
            hacer = [w, &f] {
                for (int i = 0; i < f->TabControl->count(); ++i)
                    if (f->TabControl->widget(i)->isAncestorOf(w))
                        f->TabControl->setCurrentIndex(i);
                QTest::mouseClick(w, Qt::LeftButton);
            };
        };
        if (orden == "Siguiente")
            clic(barra(f->aIrSiguiente));
        else if (orden == "Anterior")
            clic(barra(f->aIrAnterior));
        else if (orden == "Borrar inmueble")
            clic(barra(f->aBorrar));
        else if (orden == "Cancelar cambios (barra)")
            clic(barra(f->aCancelar));
        else if (orden == "Cancelar cambios")
            clic(f->btcancelar);
        else if (orden == "Grabar cambios (barra)")
            clic(barra(f->aGrabar));
        else if (orden == "Grabar cambios")
            clic(f->TBXButton1);
        else if (orden == "Generar ahora")
            clic(boton("TBXButton6"));
        else if (orden == "Copiar datos del inmueble")
            clic(boton("TBXButton3"));
        else if (orden == "Traspasar precio")
            clic(boton("TBXButton4"));
        else if (orden == "Crear mensaje")
            clic(boton("btNuevoMensaje"));
        else if (orden == "Modificar mensaje")
            clic(boton("btModificaMensaje"));
        else if (orden == "Borrar mensaje")
            clic(boton("TBXButton5"));
        else if (orden == "Nuevo gasto")
            clic(boton("btGastoNuevo"));
        else if (orden == "Imprimir") {
            // The menu's tool button, and its entry should the menu be reached.
            mando = f->findChild<QToolButton *>("Imprimir");
            // The tool button is only checked for being off; the command is reached through the
            // menu's first entry, as if the menu had been opened.
            hacer = [&f] { f->listados->actions().first()->trigger(); };
        } else if (orden == QString::fromUtf8("Añadir foto")) {
            mando = editor<QAction>(f.get(), "fileimgBoton");
            hacer = [&f] { editor<QAction>(f.get(), "fileimgBoton")->trigger(); };
        } else if (orden == "Cerrar") {
            // "Cerrar" has no widget to check, so only the outcome tells whether it was refused:
            // the form must still be visible.
            hacer = [&f] { f->close(); };
        }
        // A row whose name matched no branch leaves this empty and fails here.
        QVERIFY(hacer);

        ServidorWeb servidor(Pagina("HOUSE WITH GARDEN"));
        pf->set("Web", "Traduccion", servidor.host());
        bool habilitado = false;
        // While the form waits for the answer, the command's enabled state is read and the command
        // is carried out; the 300 wait lets it and anything it queues run before the answer is
        // released.
        servidor.alRecibir = [&] {
            // A dialog the command might open is closed by the user.
            QTimer::singleShot(200, f.get(), [] {
                if (QWidget *m = QApplication::activeModalWidget())
                    m->close();
            });
            if (mando)
                habilitado = mando->property("enabled").toBool();
            hacer();
            QTest::qWait(300);
        };
        traducir(f.get());

        QCOMPARE(servidor.peticiones.size(), 1);
        QVERIFY2(pf->dialogs->shown.isEmpty(), qPrintable(pf->dialogs->texts().join(u'|')));
        QVERIFY(f->isVisible());
        QCOMPARE(f->CodigoActual, 6);
        QCOMPARE(Editores(f.get()), editores);
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "PUB_BODY")->toPlainText(), QString::fromUtf8("casa con jardín"));
        // The page answers in capitals and the box shows "House with garden", so the form recases
        // what it receives.
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "PUB_TR_BODY")->toPlainText(), QString("House with garden"));
        QCOMPARE(editor<TkqVisorImages>(f.get(), "visorFotos")->NumImagenes(), 0);
        QVERIFY(f->Control->Modificado());
        QCOMPARE(consultar(sql), inmuebles);
        QCOMPARE(consultar("select (select count(*) from FMMSG), (select count(*) from FMGST), "
                           "(select count(*) from FDDEL), (select count(*) from FDIMG)"),
                 otras);
        QVERIFY(!QFileInfo::exists(pdf));
        // The command was off during the wait and, checked just below, is back on once the answer
        // has been handled.
        QVERIFY(!habilitado);
        if (mando)
            QVERIFY(mando->property("enabled").toBool());

        // Saved afterwards, the translation belongs to the property it was asked for.
        f->aGrabar->trigger();
        QVERIFY(pf->dialogs->shown.isEmpty());
        const Filas guardados = consultar(sql);
        QCOMPARE(guardados.size(), 3);
        QCOMPARE(guardados.at(0), inmuebles.at(0));
        QCOMPARE(guardados.at(2), inmuebles.at(2));
        QCOMPARE(guardados.at(1).at(1).toString(), QString("Seis B"));
        QCOMPARE(guardados.at(1).at(3).toString(), QString("House with garden"));
    }

    // Should the form show another record by the time the answer comes
    // (moved by the program, not by a command), the translation is dropped
    // and the user is told; the record shown gets nothing.
    void otroRegistroDescartaLaTraduccion()
    {
        ExecSQL("insert into fminm (COD, DIR, PUB_BODY) values (6, 'Seis', 'casa')");
        ExecSQL("insert into fminm (COD, DIR) values (7, 'Siete')");
        auto f = abrir(6);
        ServidorWeb servidor(Pagina("HOUSE"));
        pf->set("Web", "Traduccion", servidor.host());
        // Moving through the record controller bypasses the disabled commands, so the form shows
        // property 7 before the answer for 6 is applied.
        servidor.alRecibir = [&] { f->Control->Siguiente(); };
        traducir(f.get());
        QCOMPARE(f->CodigoActual, 7);
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "PUB_TR_BODY")->toPlainText(), QString());
        // The dropped translation is never written into the box, so the new record is not marked
        // as changed, and the button is usable again.
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(pf->dialogs->texts(), QStringList({QString::fromUtf8(
                                           "La traducción del anuncio se ha descartado: el formulario ya "
                                           "muestra otro inmueble.")}));
        QVERIFY(editor<QPushButton>(f.get(), "btTRaducir")->isEnabled());
    }

    // A long accented line and an advert of 40 paragraphs come back whole:
    // every display line of every paragraph is asked in requests that fit.
    void anuncioLargo_data()
    {
        QTest::addColumn<QString>("anuncio");
        QTest::addColumn<int>("minimoLineas");
        QTest::newRow("160 accented characters") << LineaLarga << 1;
        QStringList parrafos;
        for (int i = 1; i <= 40; ++i)
            parrafos << QString::fromUtf8("Párrafo %1: ").arg(i) + LineaLarga + u' ' + LineaLarga;
        // Eighty is two display lines for each of the 40 paragraphs, since each holds the long
        // line twice.
        QTest::newRow("40 paragraphs") << parrafos.join(u'\n') << 80;
    }
    void anuncioLargo()
    {
        QFETCH(QString, anuncio);
        QFETCH(int, minimoLineas);
        ExecSQL("insert into fminm (COD, PUB_BODY) values (6, ?)", {anuncio});
        ServidorWeb servidor;
        // The echo handler is installed before the form opens, so every request the form sends
        // gets its own text back.
        Eco(servidor);
        pf->set("Web", "Traduccion", servidor.host());
        auto f = abrir(6);
        auto *cuerpo = editor<QPlainTextEdit>(f.get(), "PUB_BODY");
        QCOMPARE(cuerpo->toPlainText(), anuncio);

        // Lines as the memo shows them, for the paragraphs out of sight too.
        const QStringList lineas = f->Anuncio->LineasAnuncio();
        QVERIFY2(lineas.size() >= minimoLineas, qPrintable(QString::number(lineas.size())));
        // A line fits when its trimmed width is within the viewport less the document margin on
        // both sides, which is the width the memo lays text out in.
        const qreal ancho = cuerpo->viewport()->width() - 2 * cuerpo->document()->documentMargin();
        for (const QString &l : lineas)
            QVERIFY2(cuerpo->fontMetrics().horizontalAdvance(l.trimmed()) <= ancho, qPrintable(l));
        // Joined, the display lines hold exactly the advert's words, so none are lost or repeated
        // when the lines are built.
        QCOMPARE(Palabras(lineas.join(u' ')), Palabras(anuncio));

        traducir(f.get());
        QVERIFY2(pf->dialogs->shown.isEmpty(), qPrintable(pf->dialogs->texts().join(u'|')));
        for (int i = 0; i < servidor.peticiones.size(); ++i)
            QVERIFY(servidor.host().size() + servidor.destino(i).size() <= 255);
        QVERIFY(servidor.peticiones.size() >= lineas.size());
        const QString traduccion = editor<QPlainTextEdit>(f.get(), "PUB_TR_BODY")->toPlainText();
        // One translated line per display line, and with the echo the same words as the advert.
        QCOMPARE(traduccion.split(u'\n').size(), lineas.size());
        QCOMPARE(Palabras(traduccion), Palabras(anuncio));
    }

    // Why a line could not be translated, as the user reads it: the page
    // could not be had (and why), it had no translation, or one longer than
    // the client reads of it. An empty page stands for a silent server.
    void avisos_data()
    {
        QTest::addColumn<QByteArray>("pagina");
        QTest::addColumn<QString>("aviso");   // %1: the service's host
        const QString linea = QString::fromUtf8("No se ha podido traducir la línea 1 del anuncio: ");
        QTest::newRow("no text box") << QByteArray("HTTP/1.1 200 OK\r\n\r\n<html><p>sin traduccion</p></html>")
                                     << linea + QString::fromUtf8("la página del servicio de traducción no trae "
                                                                  "ninguna traducción.");
        // Sixty copies of "HOUSE " make 360 bytes inside the text box, more than the client reads
        // of a reply.
        QTest::newRow("longer than the reply window")
            << "HTTP/1.1 200 OK\r\n\r\n<html><textarea name=t>" + QByteArray("HOUSE ").repeated(60)
                   + "</textarea></html>"
            << linea + QString::fromUtf8("la traducción que ha devuelto el servicio es más larga de lo que se puede "
                                         "leer.");
        QTest::newRow("page not found")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found")
            << linea + "no se ha podido acceder a %1: el servidor ha respondido \"404 Not Found\".";
        QTest::newRow("no HTTP") << QByteArray("\x16\x03\x01 basura\r\n\r\n")
                                 << linea + QString::fromUtf8("no se ha podido acceder a %1: la respuesta del servidor "
                                                              "no es una página web.");
        // The empty page stands for a server that accepts the request and never answers.
        QTest::newRow("silent server") << QByteArray()
                                       << linea + "no se ha podido acceder a %1: el servidor no ha respondido a tiempo.";
    }
    void avisos()
    {
        QFETCH(QByteArray, pagina);
        QFETCH(QString, aviso);
        ExecSQL("insert into fminm (COD, PUB_BODY) values (6, 'casa')");
        // The silent row still passes a minimal reply to the server, but Callar mode keeps it from
        // being sent.
        ServidorWeb servidor(pagina.isEmpty() ? QByteArray("HTTP/1.1 200 OK\r\n\r\n") : pagina);
        if (pagina.isEmpty())
            servidor.modo = ServidorWeb::Callar;
        pf->set("Web", "Traduccion", servidor.host());
        auto f = abrir(6);
        // The reply deadline is shortened so the silent-server row gives up quickly.
        f->clienteweb->PlazoRespuesta = 500;
        traducir(f.get());
        // Only the messages that name the service get the server's host put in for %1.
        QCOMPARE(pf->dialogs->texts(), QStringList({aviso.contains(QLatin1String("%1")) ? aviso.arg(servidor.host())
                                                                                         : aviso}));
        // A failed line leaves the translation box empty and the form unchanged.
        QCOMPARE(editor<QPlainTextEdit>(f.get(), "PUB_TR_BODY")->toPlainText(), QString());
        QVERIFY(!f->Control->Modificado());
    }
};

QTEST_MAIN(TstTraducir)
#include "tst_traducir.moc"
