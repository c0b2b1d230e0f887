// Windows on a small screen: each one fits the screen's usable area, and
// what the user needs to reach (the buttons, the page's scroll bar) shows.
// The test runs on two screens of its own, a 1366 x 768 laptop and an
// 800 x 600 one.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "dmgen.h"
#include "dmprv.h"
#include "fravs.h"
#include "frinm.h"
#include "kqinforme.h"
#include "lsinm.h"
#include "rep_reg.h"
#include "testutil.h"

namespace {

const QList<QSize> kPantallas = {{1366, 768}, {800, 600}};

QScreen *Pantalla(const QSize &tamano)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->geometry().size() == tamano)
            return s;
    return nullptr;
}

} // namespace

class TestPantalla : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cabeEnPantalla_data();
    void cabeEnPantalla();

private:
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> dmp;
};

void TestPantalla::init()
{
    QCOMPARE(QGuiApplication::screens().size(), kPantallas.size());
    carpeta = std::make_unique<testutil::ProgramFolder>();
    QVERIFY(carpeta->ok);
    dm = std::make_unique<Tdmgeneral>();
    QVERIFY(!dm->FalloConexion());
    dmp = std::make_unique<Tdmprovincias>();
}

void TestPantalla::cleanup()
{
    dmp.reset();
    dm.reset();
    carpeta.reset();
}

void TestPantalla::cabeEnPantalla_data()
{
    QTest::addColumn<QString>("ventana");
    QTest::addColumn<QSize>("pantalla");
    for (const QSize &p : kPantallas) {
        const QString tam = QStringLiteral(" %1x%2").arg(p.width()).arg(p.height());
        for (const char *v : {"vista previa del listado", "ficha del inmueble", "lista de demandas"})
            QTest::newRow(qPrintable(QLatin1String(v) + tam)) << QString::fromLatin1(v) << p;
    }
}

void TestPantalla::cabeEnPantalla()
{
    QFETCH(QString, ventana);
    QFETCH(QSize, pantalla);
    QScreen *s = Pantalla(pantalla);
    QVERIFY(s);

    std::unique_ptr<TfrListado> listado;
    std::unique_ptr<QWidget> w;
    QWidget *alcanzable = nullptr;   // what the user must be able to reach
    if (ventana == QLatin1String("vista previa del listado")) {
        listado = std::make_unique<TfrlstCarteraInmuebles>();
        auto *v = new TVistaPreviaInforme(listado->Informe());
        w.reset(v);
        alcanzable = v->scroll->verticalScrollBar();
    } else if (ventana == QLatin1String("ficha del inmueble")) {
        auto *f = new TfrInmueble;
        PrepararRegistro(*f, true);
        w.reset(f);
        alcanzable = f->btcancelar;
    } else {
        auto *d = new TfrAvisadores;
        w.reset(d);
        alcanzable = d->btCerrar;
    }
    w->setScreen(s);
    w->move(s->geometry().topLeft());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    const QRect area = s->availableGeometry();
    QVERIFY2(area.contains(w->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 en %5x%6")
                            .arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())
                            .arg(area.width())
                            .arg(area.height())));
    QVERIFY(alcanzable->isVisible());
    QVERIFY(!alcanzable->visibleRegion().isEmpty());
    QVERIFY(area.contains(QRect(alcanzable->mapToGlobal(QPoint()), alcanzable->size())));
}

int main(int argc, char **argv)
{
    // The offscreen platform takes its screens from a file.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("pantallas.json")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    QStringList pantallas;
    int x = 0;
    for (const QSize &p : kPantallas) {
        pantallas << QStringLiteral("{\"name\": \"p%1\", \"x\": %1, \"y\": 0, \"width\": %2, \"height\": %3, "
                                    "\"logicalDpi\": 96}")
                         .arg(x)
                         .arg(p.width())
                         .arg(p.height());
        x += p.width();
    }
    config.write(QStringLiteral("{\"screens\": [%1]}").arg(pantallas.join(u',')).toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    QApplication app(argc, argv);
    TestPantalla t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pantalla.moc"
