// The tip of the day at the main window's first activation: shown while
// [Preferencias] "InicioTips" = "S"; once the user unticks the box and
// leaves, the next start shows none, and "Aviso del dia..." still does.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "dmgen.h"
#include "dmprv.h"
#include "frtps.h"
#include "main.h"
#include "testutil.h"

namespace {

// Watches for the tip dialog: counts each showing and answers it.
class Vigia : public QObject {
public:
    explicit Vigia(std::function<void(TfrTips *)> respuesta) : responder(std::move(respuesta))
    {
        connect(&reloj, &QTimer::timeout, this, [this] {
            auto *f = qobject_cast<TfrTips *>(QApplication::activeModalWidget());
            if (!f || f == ultimo)
                return;
            ultimo = f;
            ++vistos;
            textos << f->memo->toPlainText();
            responder(f);
        });
        reloj.start(10);
    }
    std::function<void(TfrTips *)> responder;
    int vistos = 0;
    QStringList textos;

private:
    QTimer reloj;
    QPointer<TfrTips> ultimo;
};

// Counts the activations of a window.
class Activaciones : public QObject {
public:
    explicit Activaciones(QWidget *w) { w->installEventFilter(this); }
    int n = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::WindowActivate)
            ++n;
        return false;
    }
};

} // namespace

class TstTipsArranque : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;

    std::unique_ptr<Tfrmain> ventana()
    {
        auto w = std::make_unique<Tfrmain>();
        w->AbridorInmueble = [](int) {};
        w->show();
        w->activateWindow();
        return w;
    }

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(pf->ok);
        dm = std::make_unique<Tdmgeneral>();
        prv = std::make_unique<Tdmprovincias>();
        QSqlQuery q(QSqlDatabase::database("beta"));
        QVERIFY(q.exec("insert into FMTIPS (title, aviso, link, ISPRG) values ('#2', 'Haga copias.', 'Herramientas', 1)"));
    }
    void cleanup()
    {
        prv.reset();
        dm.reset();
        pf.reset();
    }

    void desmarcarYSalir()
    {
        pf->set("Preferencias", "InicioTips", "S");
        Vigia vigia([](TfrTips *f) {
            QVERIFY(f->InicioTips->isChecked());
            QTest::mouseClick(f->InicioTips, Qt::LeftButton);
            QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
        });
        {
            auto w = ventana();
            QTRY_COMPARE(vigia.vistos, 1);
            QCOMPARE(vigia.textos, QStringList({"Haga copias.\n\nHerramientas"}));
        }
        QVERIFY(testutil::leer(pf->ini()).contains("InicioTips=N\r\n"));

        vigia.responder = [](TfrTips *f) { QTest::mouseClick(f->TBXButton1, Qt::LeftButton); };
        auto w = ventana();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::qWait(50);
        QCOMPARE(vigia.vistos, 1);

        w->AvisoDia->trigger();
        QCOMPARE(vigia.vistos, 2);
        QCOMPARE(pf->get("Preferencias", "InicioTips"), QString("N"));
        QVERIFY(pf->dialogs->shown.isEmpty());
    }

    // Ticked from the menu while the program runs: the choice is for the
    // next start; the window, active again, does not open the tip at once.
    void marcarDesdeElMenu()
    {
        pf->set("Preferencias", "InicioTips", "N");
        Vigia vigia([](TfrTips *f) {
            if (!f->InicioTips->isChecked())
                QTest::mouseClick(f->InicioTips, Qt::LeftButton);
            QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
        });
        {
            auto w = ventana();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            QTest::qWait(50);
            QCOMPARE(vigia.vistos, 0);

            w->AvisoDia->trigger();
            QCOMPARE(vigia.vistos, 1);
            QCOMPARE(pf->get("Preferencias", "InicioTips"), QString("S"));
            // The window comes to the front again, as the desktop brings it back.
            Activaciones activaciones(w.get());
            w->activateWindow();
            QTRY_VERIFY(activaciones.n > 0);
            QTest::qWait(100);
            QCOMPARE(vigia.vistos, 1);
        }

        // The next start shows it.
        auto w = ventana();
        QTRY_COMPARE(vigia.vistos, 2);
        QCOMPARE(pf->get("Preferencias", "InicioTips"), QString("S"));
        QVERIFY(pf->dialogs->shown.isEmpty());
    }
};

QTEST_MAIN(TstTipsArranque)
#include "tst_tips_arranque.moc"
