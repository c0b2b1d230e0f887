// The progress window: the remaining-time estimate, the text line, the
// repaint pace without an event loop, and closing in any order.
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include "ubarra.h"

namespace {

// A clock the test moves by hand.
struct RelojFijo {
    QDateTime ahora = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    void avanzar(qint64 ms) { ahora = ahora.addMSecs(ms); }
};

// Counts the paints a widget receives.
class ContadorPintado : public QObject {
public:
    int pintados = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++pintados;
        return false;
    }
};

} // namespace

class TestBarra : public QObject {
    Q_OBJECT
    RelojFijo reloj;

private slots:
    void init()
    {
        reloj = RelojFijo();
        EstablecerRelojBarra([this] { return reloj.ahora; });
    }
    void cleanup()
    {
        CerrarBarra();
        EstablecerRelojBarra({});
    }

    void dosDigitos_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0") << 0 << "00";
        QTest::newRow("7") << 7 << "07";
        QTest::newRow("12") << 12 << "12";
        QTest::newRow("123") << 123 << "123";
    }
    void dosDigitos()
    {
        QFETCH(int, n);
        QFETCH(QString, texto);
        QCOMPARE(DosDigitos(n), texto);
    }

    // Steps: the bar's position after `segundos` seconds; a new maximum
    // (ReiniciarBarra) given in `reinicio` happens after `segundosReinicio`.
    void tiempoRestante_data()
    {
        QTest::addColumn<int>("maximo");
        QTest::addColumn<qint64>("segundosReinicio");
        QTest::addColumn<int>("reinicio");
        QTest::addColumn<int>("posicion");
        QTest::addColumn<qint64>("segundos");
        QTest::addColumn<QString>("etiqueta");
        QTest::newRow("al empezar") << 100 << -1LL << 0 << 0 << 0LL << "??:??:??";
        QTest::newRow("4 minutos 7 segundos") << 2 << -1LL << 0 << 1 << 247LL << "Tiempo restante 00:04:07";
        QTest::newRow("mitad a los 10 minutos") << 200 << -1LL << 0 << 100 << 600LL << "Tiempo restante 00:10:00";
        QTest::newRow("25 horas pierden el dia") << 2 << -1LL << 0 << 1 << 25LL * 3600 << "Tiempo restante 01:00:00";
        QTest::newRow("al final") << 50 << -1LL << 0 << 50 << 1234LL << "Tiempo restante 00:00:00";
        QTest::newRow("pasado el final") << 50 << -1LL << 0 << 70 << 1234LL << "Tiempo restante 00:00:00";
        QTest::newRow("tras reiniciar") << 52 << 60LL << 100 << 0 << 60LL << "??:??:??";
        QTest::newRow("reinicio guarda el inicio") << 52 << 60LL << 100 << 1 << 60LL << "Tiempo restante 01:39:00";
    }
    void tiempoRestante()
    {
        QFETCH(int, maximo);
        QFETCH(qint64, segundosReinicio);
        QFETCH(int, reinicio);
        QFETCH(int, posicion);
        QFETCH(qint64, segundos);
        QFETCH(QString, etiqueta);

        IniciarBarra(QStringLiteral("Prueba"), QStringLiteral("empezando"), maximo);
        QVERIFY(frBarra);
        QCOMPARE(frBarra->lbTiempo->text(), QStringLiteral("??:??:??"));
        qint64 pasado = 0;
        if (segundosReinicio >= 0) {
            reloj.avanzar(segundosReinicio * 1000);
            pasado = segundosReinicio;
            ReiniciarBarra(reinicio, QStringLiteral("otra tabla"));
        }
        reloj.avanzar((segundos - pasado) * 1000);
        PosicionBarra(posicion);
        QCOMPARE(frBarra->lbTiempo->text(), etiqueta);
    }

    void textoBarra()
    {
        IniciarBarra(QStringLiteral("Prueba"), QStringLiteral("modifcando..."), 10);
        QCOMPARE(frBarra->windowTitle(), QStringLiteral("Prueba"));
        PosicionBarra(3, QStringLiteral("Tabla provincias"));
        PosicionBarra(4);
        QCOMPARE(frBarra->lbTexto->text(), QStringLiteral("Tabla provincias"));
        QCOMPARE(frBarra->Barra->value(), 4);

        TextoBarra(QStringLiteral("Insertando nuevos campos"));
        QCOMPARE(frBarra->lbTexto->text(), QStringLiteral("Insertando nuevos campos"));
        QCOMPARE(frBarra->Barra->value(), 4);

        AvanzarBarra(2);
        QCOMPARE(frBarra->Barra->value(), 6);
        QCOMPARE(frBarra->lbTexto->text(), QStringLiteral("Insertando nuevos campos"));
    }

    // Once the window system has shown the window, it repaints itself with
    // no event loop running: at the first step, then at most every 40 ms,
    // and at the last step whatever the pace.
    void repintaSinBucleDeEventos()
    {
        IniciarBarra(QStringLiteral("Prueba"), QStringLiteral("texto"), 100);
        QVERIFY(QTest::qWaitForWindowExposed(frBarra));
        // Counted on a label: QProgressBar repaints itself when its value moves.
        ContadorPintado contador;
        frBarra->lbTiempo->installEventFilter(&contador);

        ReiniciarBarra(100, QStringLiteral("Tabla pueblos"));
        QCOMPARE(contador.pintados, 1);

        // 10 ms a step: steps 4, 8, ... 96 are 40 ms after the last paint.
        for (int i = 1; i <= 99; ++i) {
            reloj.avanzar(10);
            AvanzarBarra(1);
        }
        QCOMPARE(contador.pintados, 1 + 24);
        reloj.avanzar(1);
        AvanzarBarra(1);
        QCOMPARE(contador.pintados, 1 + 24 + 1);
    }

    void cerrarEnCualquierOrden()
    {
        CerrarBarra();
        CerrarBarra();
        QVERIFY(!frBarra);
        // Without a window the updates do nothing.
        PosicionBarra(5, QStringLiteral("nada"));
        AvanzarBarra(1);
        TextoBarra(QStringLiteral("nada"));
        ReiniciarBarra(10, QStringLiteral("nada"));
        QCOMPARE(TiempoRestante(frBarra), -1);

        IniciarBarra(QStringLiteral("Primera"), QStringLiteral("a"), 10);
        QPointer<TfrBarra> primera = frBarra;
        IniciarBarra(QStringLiteral("Segunda"), QStringLiteral("b"), 10);
        QVERIFY(primera.isNull());
        QPointer<TfrBarra> segunda = frBarra;
        QVERIFY(segunda && segunda->isVisible());
        QCOMPARE(segunda->windowTitle(), QStringLiteral("Segunda"));
        CerrarBarra();
        QVERIFY(segunda.isNull());
        CerrarBarra();
        QVERIFY(!frBarra);
    }
};

QTEST_MAIN(TestBarra)
#include "tst_barra.moc"
