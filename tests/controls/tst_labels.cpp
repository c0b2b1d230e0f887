/*
 * Tests the link labels, the info label, the typing label and the autostart check box. Link labels
 * turn their text into a web or mail URL and hand it to xdg-open, which the shared Navegador
 * records, and failures show up as messages in the dialogs a ProgramFolder keeps. The autostart
 * box reads and writes desktop entries under a temporary XDG_CONFIG_HOME that is set once before
 * any test. Before each test, init clears what the browser saw and deletes the autostart folder,
 * so entries and opened addresses never carry over from one test to the next.
 */
#include <QAction>
#include <QEnterEvent>
#include <QTest>

#include "navegador.h"
#include "kqAutoRunCheckBox.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "testutil.h"

// Catches what the labels hand to xdg-open instead of a browser.
using testutil::Navegador;

class TstLabels : public QObject {
    Q_OBJECT
    Navegador navegador;
    // The temporary config home; it lives as long as the test object, so the XDG_CONFIG_HOME that
    // initTestCase points at it stays valid for every test.
    QTemporaryDir config;

    // Path of the desktop entry for an id inside the temporary config's autostart folder, the same
    // place the boxes look because XDG_CONFIG_HOME points there.
    QString entrada(const QString &id) const { return config.filePath(QStringLiteral("autostart/%1.desktop").arg(id)); }
    // Makes the parent folders first, so an entry can be written after init has removed the
    // autostart folder; a failed open fails the test but QVERIFY returns only from this helper.
    static void escribir(const QString &fichero, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(fichero).absolutePath());
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Clicks at the widget's centre, inside the label's text or the box's indicator area for the
    // sizes the tests set.
    static void pulsar(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }

private Q_SLOTS:
    // Set before any box or label is built, so no test ever reads or writes the real user's
    // autostart folder.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    void init()
    {
        navegador.limpiar();
        QDir(config.filePath(QStringLiteral("autostart"))).removeRecursively();
    }

    void urlEnlace_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        QTest::newRow("mail") << "info@casmira.es" << "mailto:info@casmira.es";
        // The address is the URL's path: no headers can be slipped in.
        QTest::newRow("mail with query") << "a@b.es?cc=x@y.es&body=hola" << "mailto:a@b.es%3Fcc=x@y.es&body=hola";
        // An '@' anywhere makes the link a mail address, even one that carries a web scheme: the
        // whole text becomes the mailto path.
        QTest::newRow("@ inside a web address") << "http://user@casmira.es/" << "mailto:http://user@casmira.es/";
        QTest::newRow("bare host and path") << "www.casmira.es/download" << "http://www.casmira.es/download";
        QTest::newRow("with scheme") << "https://www.casmira.net/a?b=1" << "https://www.casmira.net/a?b=1";
    }
    void urlEnlace()
    {
        QFETCH(QString, link);
        QFETCH(QString, url);
        const QUrl u = TkqwwwLabel::UrlEnlace(link);
        QCOMPARE(u.toString(QUrl::FullyEncoded), url);
        // For mail, the decoded path is the link itself, so a '?' in it stays part of the address
        // and never starts a query.
        if (u.scheme() == QLatin1String("mailto")) {
            QVERIFY(!u.hasQuery());
            QCOMPARE(u.path(QUrl::FullyDecoded), link);
        }
    }

    void wwwLabelClick()
    {
        QWidget form;
        auto *lb = new TkqwwwLabel(&form);
        lb->SetLink(QStringLiteral("www.casmira.es"));
        QCOMPARE(lb->text(), QStringLiteral("www.casmira.es"));
        lb->SetLink(QStringLiteral("www.casmira.net"));
        QCOMPARE(lb->text(), QStringLiteral("www.casmira.es"));   // a caption stays
        // Blue means not yet visited; after a successful hand-over the colour turns navy.
        QCOMPARE(lb->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(lb->cursor().shape(), Qt::PointingHandCursor);
        lb->resize(120, 20);

        // A handler may change the link just before it is opened.
        connect(lb, &TkqLinkLabelCustom::onBeforeClick, lb, [lb](QObject *sender) {
            QCOMPARE(sender, lb);
            lb->SetLink(QStringLiteral("www.casmira.net/login?cod=7"));
        });
        pulsar(lb);
        // Polled because the address reaches the recorder a moment after the click; the URL is the
        // one the handler set in onBeforeClick, not the one set before.
        QTRY_COMPARE(navegador.abiertas(), QList<QUrl>{QUrl(QStringLiteral("http://www.casmira.net/login?cod=7"))});
        QCOMPARE(lb->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));

        // Visited stays navy and still underlines while hovered.
        QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(lb, &entra);
        QVERIFY(lb->font().underline());
        QEvent sale(QEvent::Leave);
        QCoreApplication::sendEvent(lb, &sale);
        QVERIFY(!lb->font().underline());
        QCOMPARE(lb->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));

        // Built with its caption, so SetLink only sets the address and the text stays
        // "Escríbanos".
        auto *correo = new TkqwwwLabel(QStringLiteral("Escríbanos"), &form);
        correo->SetLink(QStringLiteral("soporte@casmira.es"));
        correo->resize(120, 20);
        pulsar(correo);
        QTRY_COMPARE(navegador.abiertas().size(), 2);
        QCOMPARE(navegador.abiertas().last().scheme(), QStringLiteral("mailto"));
        QCOMPARE(navegador.abiertas().last().path(), QStringLiteral("soporte@casmira.es"));
    }

    // A double click is one click: one activation, one address opened.
    void dobleClic_data()
    {
        QTest::addColumn<QString>("clase");
        QTest::newRow("web link") << "www";
        QTest::newRow("mail link") << "correo";
        QTest::newRow("action link") << "accion";
    }
    // Runs once for each kind of label; the action label counts QAction triggers instead of opened
    // addresses.
    void dobleClic()
    {
        QFETCH(QString, clase);
        QWidget form;
        TkqLinkLabelCustom *lb = nullptr;
        QAction accion;
        int acciones = 0;
        connect(&accion, &QAction::triggered, &form, [&] { ++acciones; });
        if (clase == QLatin1String("accion")) {
            auto *l = new TkqLinkLabel(QStringLiteral("Donar"), &form);
            l->SetAction(&accion);
            lb = l;
        } else {
            auto *l = new TkqwwwLabel(QStringLiteral("Enlace"), &form);
            l->SetLink(clase == QLatin1String("www") ? QStringLiteral("www.casmira.es/ayuda") : QStringLiteral("soporte@casmira.es"));
            lb = l;
        }
        lb->resize(120, 20);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int clics = 0;
        connect(lb, &TkqLinkLabelCustom::onBeforeClick, &form, [&] { ++clics; });
        // Through the window, as the system delivers one: press, release,
        // double click, release.
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, lb->mapTo(&form, QPoint(lb->width() / 2, lb->height() / 2)));
        QCOMPARE(clics, 1);
        if (clase == QLatin1String("accion")) {
            QCOMPARE(acciones, 1);
            return;
        }
        // The address is handed over once; a second hand-over would be
        // recorded a moment after the first.
        QTRY_COMPARE(navegador.abiertas().size(), 1);
        // Waits long enough for a second, late hand-over to be recorded before checking there is
        // still only one.
        QTest::qWait(300);
        QCOMPARE(navegador.abiertas().size(), 1);
    }

    // A link with no address does nothing: nothing opened, nothing said,
    // also when no browser could be started at all.
    void enlaceVacio_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << "";
        QTest::newRow("blanks") << "   ";
    }
    void enlaceVacio()
    {
        QFETCH(QString, link);
        // The ProgramFolder records every message shown, so the test can check that none was.
        testutil::ProgramFolder pf(false);
        Navegador ausente;
        // This second recorder is stripped of its xdg-open, so any attempt to open the blank link
        // would fail with a message.
        ausente.Quitar();
        QWidget form;
        auto *lb = new TkqwwwLabel(QStringLiteral("equipo de casmira"), &form);
        lb->SetLink(link);
        lb->resize(120, 20);
        int clics = 0;
        connect(lb, &TkqLinkLabelCustom::onBeforeClick, &form, [&] { ++clics; });
        pulsar(lb);
        // onBeforeClick still fires for a blank link; only the opening is skipped.
        QCOMPARE(clics, 1);
        // Called directly it reports failure for a blank link, yet shows nothing and leaves the
        // label unvisited.
        QVERIFY(!lb->AbrirEnlace(link));
        QCOMPARE(pf.dialogs->texts(), QStringList());
        QCOMPARE(lb->palette().color(QPalette::WindowText), QColor(Qt::blue));   // not visited
    }

    // No xdg-open to start a browser (or a mail program): the click says
    // so, naming the address without its query.
    void navegadorAusente_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("host") << "foro.casmira.es" << "No se ha podido abrir el navegador en foro.casmira.es";
        QTest::newRow("path and query") << "http://www.casmira.es/cgibin/msg.php?DE=a&MENSAJE=hola"
                                        << "No se ha podido abrir el navegador en www.casmira.es/cgibin/msg.php";
        QTest::newRow("mail") << "soporte@casmira.es"
                              << "No se ha podido abrir el programa de correo para soporte@casmira.es";
    }
    void navegadorAusente()
    {
        QFETCH(QString, link);
        QFETCH(QString, mensaje);
        testutil::ProgramFolder pf(false);
        Navegador ausente;
        ausente.Quitar();
        QWidget form;
        auto *lb = new TkqwwwLabel(QStringLiteral("Enlace"), &form);
        lb->SetLink(link);
        lb->resize(120, 20);
        pulsar(lb);
        QCOMPARE(pf.dialogs->texts(), QStringList{mensaje});
        // A failed attempt still marks the label as visited.
        QCOMPARE(lb->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
        if (!link.contains(u'@')) {
            // Each failed call shows its own message, so calling AbrirEnlace again repeats the
            // same text.
            QVERIFY(!lb->AbrirEnlace(link));
            QCOMPARE(pf.dialogs->texts(), (QStringList{mensaje, mensaje}));
        }
        // The shared recorder saw nothing: the removed xdg-open really took no address.
        QVERIFY(navegador.abiertas().isEmpty());
    }

    // xdg-open is there but cannot open the address (no browser or mail
    // program configured, or the one configured fails): the message comes
    // once it has ended, naming the address with its port.
    void navegadorFalla_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("salida");
        QTest::addColumn<QString>("mensaje");
        // Exit code 3 means nothing is configured and 4 that the configured program failed; any
        // other code, such as 7, is named in the message. The port and path are kept in the
        // message, the query is dropped.
        QTest::newRow("no browser, port and path") << "http://127.0.0.1:8080/cgibin/msg.php?DE=a&MENSAJE=hola" << 3
            << "No se ha podido abrir el navegador en 127.0.0.1:8080/cgibin/msg.php "
               "(no hay ningún programa configurado para abrirla)";
        QTest::newRow("browser fails, bare host and port") << "foro.casmira.es:8081" << 4
            << "No se ha podido abrir el navegador en foro.casmira.es:8081 "
               "(el programa configurado no ha podido abrirla)";
        QTest::newRow("other exit code") << "www.casmira.es/download/" << 7
            << "No se ha podido abrir el navegador en www.casmira.es/download/ (xdg-open ha terminado con el código 7)";
        QTest::newRow("no mail program") << "soporte@casmira.es" << 3
            << "No se ha podido abrir el programa de correo para soporte@casmira.es "
               "(no hay ningún programa configurado para abrirla)";
    }
    void navegadorFalla()
    {
        QFETCH(QString, link);
        QFETCH(int, salida);
        QFETCH(QString, mensaje);
        testutil::ProgramFolder pf(false);
        navegador.SetSalida(salida);
        // Puts the recorder's exit code back to success even when a failed QCOMPARE returns early
        // from the test.
        const auto volver = qScopeGuard([this] { navegador.SetSalida(0); });
        QWidget form;
        auto *lb = new TkqwwwLabel(QStringLiteral("Enlace"), &form);
        lb->SetLink(link);
        lb->resize(120, 20);
        pulsar(lb);
        // Polled because the message is shown only after xdg-open has ended, not on the click.
        QTRY_COMPARE(pf.dialogs->texts(), QStringList{mensaje});
        // xdg-open was started with exactly the URL UrlEnlace builds, query included, though the
        // message leaves the query out.
        QCOMPARE(navegador.abiertas(), QList<QUrl>{TkqwwwLabel::UrlEnlace(link)});
    }

    void linkLabelClick()
    {
        testutil::ProgramFolder pf(false);
        TkqLinkLabel lb(QStringLiteral("Donar"));
        lb.resize(80, 20);
        QStringList orden;
        connect(&lb, &TkqLinkLabelCustom::onBeforeClick, &lb, [&] { orden << "before"; });
        connect(&lb, &TkqLinkLabel::onClick, &lb, [&] { orden << "click"; ShowMessage(QStringLiteral("Gracias")); });
        pulsar(&lb);
        // onBeforeClick always comes before onClick.
        QCOMPARE(orden, (QStringList{"before", "click"}));
        QCOMPARE(pf.dialogs->texts(), QStringList{QStringLiteral("Gracias")});

        // With an action, the action runs instead of onClick.
        QAction accion;
        connect(&accion, &QAction::triggered, &lb, [&] { orden << "action"; });
        lb.SetAction(&accion);
        orden.clear();
        pulsar(&lb);
        QCOMPARE(orden, (QStringList{"before", "action"}));
        // Still one message: with an action set, onClick and its message did not run.
        QCOMPARE(pf.dialogs->shown.size(), 1);
    }

    void infoLabelGlyph()
    {
        tkqlabelInfo lb(QStringLiteral("Nota explicativa"));
        lb.setWordWrap(true);
        QCOMPARE(lb.Glyph().size(), QSize(16, 16));
        // The text starts after the glyph's 16 pixels plus the Separacion gap.
        QCOMPARE(lb.contentsRect().left(), 16 + tkqlabelInfo::Separacion);
        lb.resize(200, 40);
        const QImage img = lb.grab().toImage();
        // One pixel inside the glyph must be strongly blue and another, a little off, plain white;
        // these tie the glyph's drawn shape to fixed pixels.
        const QColor centro = img.pixelColor(3, 8);
        QVERIFY2(centro.blue() > 150 && centro.red() < 80, qPrintable(centro.name()));
        QCOMPARE(img.pixelColor(8, 9), QColor(Qt::white));
    }

    void labelfxWrapsAndTypes()
    {
        QWidget form;
        auto *fx = new TkqLabelfx(&form);
        fx->setGeometry(10, 10, 120, 200);
        fx->SetLines({QStringLiteral("Gracias por ayudarnos a mantener el programa gratuito"), QStringLiteral("Casmira")});
        const QFontMetrics fm(fx->font());
        // Each character with the position it will be typed at; every one must fit inside the
        // label's width.
        const QList<TkqLabelfx::Trazo> trazos = fx->Disposicion();
        int filas = 1;
        for (int i = 0; i < trazos.size(); ++i) {
            QVERIFY(trazos[i].pos.x() + fm.horizontalAdvance(trazos[i].caracter) < fx->width());
            if (i > 0 && trazos[i].pos.y() > trazos[i - 1].pos.y())
                ++filas;
        }
        QVERIFY(filas > 2);
        // The second string starts one blank line below the first one's last row.
        const TkqLabelfx::Trazo &ultimo = trazos.at(trazos.size() - 8);
        const TkqLabelfx::Trazo &casmira = trazos.at(trazos.size() - 7);
        QCOMPARE(casmira.caracter, QChar(u'C'));
        // Two line heights below: one for the row the last character sits on and one for the blank
        // line.
        QCOMPARE(casmira.pos, QPoint(0, ultimo.pos.y() + 2 * fm.height()));
        // No row starts with the blank that separated its first word.
        for (int i = 1; i < trazos.size(); ++i)
            if (trazos[i].pos.x() == 0)
                QVERIFY(trazos[i].caracter != u' ');

        // The first paint types the text on a timer; later paints draw it whole.
        QVERIFY(fx->PrimeraVez());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Typing character by character can take several seconds, hence the long timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!fx->PrimeraVez(), 20000);
    }

    void escaparExec_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/casmira/vz" << "/opt/casmira/vz";
        // A blank makes the whole path quoted.
        QTest::newRow("blank") << "/home/ana/mis programas/vz" << "\"/home/ana/mis programas/vz\"";
        // Inside quotes, a quote and a dollar each get a backslash, and every backslash is then
        // doubled again, so each comes out with two; a lone apostrophe is left as it is.
        QTest::newRow("quote and apostrophe") << "/opt/\"a\"/l'vz" << "\"/opt/\\\\\"a\\\\\"/l'vz\"";
        QTest::newRow("dollar") << "/opt/a$b/vz" << "\"/opt/a\\\\$b/vz\"";
        QTest::newRow("backslash") << "/opt/c\\d/vz" << "\"/opt/c\\\\\\\\d/vz\"";
        // A percent sign is doubled but needs no quotes.
        QTest::newRow("percent") << "/opt/100%/vz" << "/opt/100%%/vz";
    }
    void escaparExec()
    {
        QFETCH(QString, programa);
        QFETCH(QString, exec);
        QCOMPARE(TkqAutoRunCheckBox::EscaparExec(programa), exec);
        // ExecPrograma undoes EscaparExec, so every case also checks the round trip.
        QCOMPARE(TkqAutoRunCheckBox::ExecPrograma(exec), programa);
    }

    void autorunReflectsEntry_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<bool>("marcado");
        // The Exec value this program would write for itself, so "this program" is the one case
        // that counts as checked.
        const QByteArray exec = TkqAutoRunCheckBox::EscaparExec(TkqAutoRunCheckBox::ProgramaActual()).toUtf8();
        QTest::newRow("this program") << "# mine\n[Desktop Entry]\nType=Application\nExec=" + exec + "\n" << true;
        QTest::newRow("moved program") << QByteArray("[Desktop Entry]\nExec=/old/place/vz\n") << false;
        QTest::newRow("hidden") << "[Desktop Entry]\nExec=" + exec + "\nHidden=true\n" << false;
        QTest::newRow("other group") << "[Other]\nExec=" + exec + "\n" << false;
        QTest::newRow("no entry") << QByteArray() << false;
    }
    void autorunReflectsEntry()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(bool, marcado);
        if (!contenido.isEmpty())
            escribir(entrada("duvodivUZ"), contenido);
        TkqAutoRunCheckBox box(QStringLiteral("Iniciar con el ordenador"));
        box.setId(QStringLiteral("duvodivUZ"));
        QCOMPARE(box.isChecked(), marcado);
        QCOMPARE(box.toolTip(), QStringLiteral("Si esta opción está activada la aplicación se ejecutará cuando arranque el ordenador"));
        // Loading never writes.
        QFile f(entrada("duvodivUZ"));
        QCOMPARE(f.exists(), !contenido.isEmpty());
        // When an entry exists, loading it leaves its bytes unchanged.
        if (f.open(QIODevice::ReadOnly))
            QCOMPARE(f.readAll(), contenido);
    }

    void autorunWritesOnClick()
    {
        testutil::ProgramFolder pf(false);
        // An entry under another id, which must survive everything this box does.
        escribir(entrada("duvodivUZ"), "[Desktop Entry]\nExec=/old/place/vz\n");
        TkqAutoRunCheckBox box(QStringLiteral("Iniciar con el ordenador"));
        box.setId(QStringLiteral("duzizo"));
        box.resize(250, 24);
        QVERIFY(!box.isChecked());
        QVERIFY(!QFileInfo::exists(entrada("duzizo")));

        QList<bool> clicks;
        connect(&box, &QAbstractButton::clicked, &box, [&](bool c) { clicks << c; });
        pulsar(&box);
        QVERIFY(box.isChecked());
        QCOMPARE(TkqAutoRunCheckBox::ProgramaEntrada(entrada("duzizo")), TkqAutoRunCheckBox::ProgramaActual());
        // A fresh box with the same id reads the entry just written and comes up checked.
        TkqAutoRunCheckBox otra;
        otra.setId(QStringLiteral("duzizo"));
        QVERIFY(otra.isChecked());

        pulsar(&box);
        QVERIFY(!box.isChecked());
        // Unchecking deletes the entry instead of marking it hidden.
        QVERIFY(!QFileInfo::exists(entrada("duzizo")));
        // Unchecking with no entry in place: nothing to see.
        box.setChecked(true);
        pulsar(&box);
        QVERIFY(!box.isChecked());
        // clicked reports the new state of each of the three clicks.
        QCOMPARE(clicks, (QList<bool>{true, false, false}));
        QVERIFY(pf.dialogs->shown.isEmpty());
        // The other program's entry was left alone.
        QCOMPARE(TkqAutoRunCheckBox::ProgramaEntrada(entrada("duvodivUZ")), QStringLiteral("/old/place/vz"));
    }

    void autorunFailingWriteReverts()
    {
        testutil::ProgramFolder pf(false);
        // The autostart folder cannot be made: a file stands in its way.
        escribir(config.filePath(QStringLiteral("autostart")), "x");
        TkqAutoRunCheckBox box(QStringLiteral("Iniciar con el ordenador"));
        box.setId(QStringLiteral("duvodivUZ"));
        box.resize(250, 24);
        pulsar(&box);
        // The failed write puts the box back to unchecked and shows one message.
        QVERIFY(!box.isChecked());
        QCOMPARE(pf.dialogs->shown.size(), 1);
        QVERIFY(pf.dialogs->shown[0].text.startsWith(QStringLiteral("No se ha podido cambiar el arranque automático")));
        QFile::remove(config.filePath(QStringLiteral("autostart")));

        // An entry that cannot be deleted keeps the box checked.
        escribir(entrada("duvodivUZ") + QStringLiteral("/bloqueo"), "x");
        // Checked without writing, so the click that follows tries to delete the blocked entry.
        box.setChecked(true);
        pulsar(&box);
        QVERIFY(box.isChecked());
        QCOMPARE(pf.dialogs->shown.size(), 2);
    }
};

QTEST_MAIN(TstLabels)
#include "tst_labels.moc"
