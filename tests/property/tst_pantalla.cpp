// Windows on a small screen: each one fits the screen's usable area, and
// what the user needs to reach (the buttons, the page's scroll bar) shows.
// The test runs on two screens of its own, a 1366 x 768 laptop and an
// 800 x 600 one.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "dmgen.h"
#include "dmprv.h"
#include "fichainmueble.h"
#include "fravs.h"
#include "frinm.h"
#include "frinmtab.h"
#include "kqCtrlTb.h"
#include "kqinforme.h"
#include "kqpi.h"
#include "kqvimgs.h"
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

// `w` as the window shows it, in the window's coordinates.
QRect EnVentana(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint()), w->size());
}

// All of `w` shows: nothing of it is cut by the window or a scroll area.
bool EnteroALaVista(const QWidget *w)
{
    return w->isVisible() && w->window()->rect().contains(EnVentana(w))
           && QRegion(w->rect()).subtracted(w->visibleRegion()).isEmpty();
}

QString Nombre(const QWidget *w)
{
    return w ? QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->objectName())
             : QStringLiteral("nada");
}

// The page of the form's tab `titulo`.
QWidget *Pagina(TfrInmueble *f, const QString &titulo)
{
    for (int i = 0; i < f->TabControl->count(); ++i)
        if (f->TabControl->tabText(i) == titulo)
            return f->TabControl->widget(i);
    return nullptr;
}

// The editors of `pagina` that Tab stops at, in the order Qt would take them.
QList<QWidget *> ParadasDeTab(QWidget *pagina)
{
    QList<QWidget *> paradas;
    for (QWidget *w = pagina->nextInFocusChain(); w != pagina; w = w->nextInFocusChain())
        if (pagina->isAncestorOf(w) && w->isVisibleTo(pagina) && w->isEnabled() && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus))
            paradas << w;
    return paradas;
}

// Horizontal scroll bars that show, other than a list's own.
QStringList BarrasHorizontales(QWidget *ventana)
{
    QStringList barras;
    for (QScrollBar *b : ventana->findChildren<QScrollBar *>()) {
        if (b->orientation() != Qt::Horizontal || !b->isVisible())
            continue;
        QWidget *dueno = b->parentWidget();
        while (dueno && !qobject_cast<QAbstractScrollArea *>(dueno))
            dueno = dueno->parentWidget();
        if (!qobject_cast<QAbstractItemView *>(dueno))
            barras << Nombre(dueno);
    }
    return barras;
}

// The tab clicked; its page settles (the scroll bar shows or hides) once
// events run, as they do before the user's next step.
void Elegir(TfrInmueble *f, QWidget *pagina)
{
    ElegirPestana(f, pagina);
    QTest::qWait(10);
}

const QStringList kPestanas = {QStringLiteral("General"),  QStringLiteral("Fotos"),        QStringLiteral("Mensajes"),
                               QStringLiteral("Registro"), QStringLiteral("Gastos"),       QStringLiteral("Privado"),
                               QStringLiteral("Estadisticas"), QStringLiteral("Ver anuncio")};

} // namespace

class TestPantalla : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cabeEnPantalla_data();
    void cabeEnPantalla();
    void fichaConTab_data();
    void fichaConTab();
    void fichaBotones_data();
    void fichaBotones();
    void fichaAnadirFoto_data();
    void fichaAnadirFoto();

private:
    // A new property's form on the 800 x 600 screen, shown and active.
    std::unique_ptr<TfrInmueble> FichaPequena();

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

std::unique_ptr<TfrInmueble> TestPantalla::FichaPequena()
{
    QScreen *s = Pantalla(QSize(800, 600));
    auto f = std::make_unique<TfrInmueble>();
    PrepararRegistro(*f, true);
    f->setScreen(s);
    f->move(s->geometry().topLeft());
    f->show();
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f.get()))
        qWarning("property form not active");
    return f;
}

void TestPantalla::fichaConTab_data()
{
    QTest::addColumn<QString>("pestana");
    for (const QString &p : kPestanas)
        QTest::newRow(qPrintable(p)) << p;
}

// Tab through every editor of a tab at 800 x 600: the tab bar stays in
// sight, nothing scrolls sideways, and each editor shows as it takes the
// focus.
void TestPantalla::fichaConTab()
{
    QFETCH(QString, pestana);
    auto f = FichaPequena();
    QVERIFY(f->window()->isActiveWindow());
    const QRect area = Pantalla(QSize(800, 600))->availableGeometry();
    QVERIFY2(area.contains(f->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(f->frameGeometry().width()).arg(f->frameGeometry().height())));
    QWidget *pagina = Pagina(f.get(), pestana);
    QVERIFY(pagina);
    Elegir(f.get(), pagina);
    QTabBar *barra = f->TabControl->tabBar();
    const QList<QWidget *> paradas = ParadasDeTab(pagina);

    QSet<QWidget *> visitadas;
    // Date boxes take Tab from section to section first. A page with no
    // editor (the valuation) is tabbed through the form's own stops.
    for (int i = 0; i < 4 * paradas.size() + 10 && (visitadas.size() < paradas.size() || i < 6); ++i) {
        QWidget *antes = QApplication::focusWidget();
        QTest::keyClick(antes ? antes : f.get(), Qt::Key_Tab);
        QWidget *foco = QApplication::focusWidget();
        QVERIFY(foco);
        QVERIFY2(EnteroALaVista(barra),
                 qPrintable(QStringLiteral("la barra de pestañas con el foco en ") + Nombre(foco)));
        const QStringList barras = BarrasHorizontales(f.get());
        QVERIFY2(barras.isEmpty(), qPrintable(barras.join(u',') + QStringLiteral(" con el foco en ") + Nombre(foco)));
        if (paradas.contains(foco)) {
            visitadas.insert(foco);
            // A box taller than the page shows its top at least.
            const QRect r = EnVentana(foco);
            QVERIFY2(f->rect().contains(QRect(r.topLeft(), QSize(r.width(), std::min(r.height(), 20))))
                         && !foco->visibleRegion().isEmpty(),
                     qPrintable(Nombre(foco)));
        }
    }
    QStringList sinVisitar;
    for (QWidget *w : paradas)
        if (!visitadas.contains(w))
            sinVisitar << Nombre(w);
    QVERIFY2(sinVisitar.isEmpty(), qPrintable(sinVisitar.join(u',')));
    // Going through the editors changes nothing.
    QVERIFY(!f->Controlador()->Modificado());
}

void TestPantalla::fichaBotones_data() { fichaConTab_data(); }

// Every button of the form on each tab at 800 x 600 is in the window, or
// in the page that scrolls up and down to it, without scrolling sideways.
void TestPantalla::fichaBotones()
{
    QFETCH(QString, pestana);
    auto f = FichaPequena();
    QWidget *pagina = Pagina(f.get(), pestana);
    QVERIFY(pagina);
    Elegir(f.get(), pagina);
    int botones = 0;
    for (QAbstractButton *b : f->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
            continue;
        if (!b->isVisibleTo(f.get()) || (!pagina->isAncestorOf(b) && f->TabControl->isAncestorOf(b)))
            continue;   // hidden, or on another tab
        // Across, it is in the window as it stands; down, its page may scroll to it.
        const QRect r = EnVentana(b);
        QVERIFY2(r.left() >= 0 && r.right() < f->width(), qPrintable(Nombre(b) + u' ' + b->text()));
        for (QWidget *w = b->parentWidget(); w && w != f.get(); w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                area->ensureWidgetVisible(b, 0, 0);
        QVERIFY2(EnteroALaVista(b), qPrintable(Nombre(b) + u' ' + b->text()));
        ++botones;
    }
    QVERIFY(botones >= 2);   // the bottom buttons at least
}

void TestPantalla::fichaAnadirFoto_data()
{
    QTest::addColumn<bool>("escrita");     // the path typed and Return; else the box's button
    QTest::addColumn<QString>("fichero");  // in the folder the pictures come from
    QTest::addColumn<QString>("aviso");    // what the user is told, if anything
    QTest::newRow("button") << false << QStringLiteral("fachada.jpg") << QString();
    QTest::newRow("typed path, Return") << true << QStringLiteral("fachada.jpg") << QString();
    QTest::newRow("typed path of no file, Return")
        << true << QStringLiteral("fachda.jpg") << QStringLiteral("El fichero %1 no existe.");
}

// At 800 x 600 a picture is added from the "Fotos" tab, by the box's own
// button or by a path typed in the box and Return, and "Grabar cambios"
// stores it.
void TestPantalla::fichaAnadirFoto()
{
    QFETCH(bool, escrita);
    QFETCH(QString, fichero);
    QFETCH(QString, aviso);
    const QString fuentes = QDir(carpeta->path()).filePath(QStringLiteral("fuentes"));
    QVERIFY(QDir().mkpath(fuentes));
    QVERIFY(QDir().mkpath(QDir(carpeta->databases()).filePath(QStringLiteral("images"))));
    const QString foto = QDir(fuentes).filePath(QStringLiteral("fachada.jpg"));
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QVERIFY(img.save(foto, "jpeg"));
    QVERIFY(QFileInfo(foto).size() < 32000);
    const QString ruta = QDir(fuentes).filePath(fichero);

    auto f = FichaPequena();
    Elegir(f.get(), f->Fotos);
    auto *caja = testutil::editor<QLineEdit>(f.get(), "fileimg");
    auto *visor = testutil::editor<TkqVisorImages>(f.get(), "visorFotos");
    const auto dialogo = TpagFotos::DialogoImagenes;
    const auto restaurar = qScopeGuard([dialogo] { TpagFotos::DialogoImagenes = dialogo; });
    int dialogos = 0;
    TpagFotos::DialogoImagenes = [&](QWidget *, const QString &, const QString &, const QString &) {
        ++dialogos;
        return QStringList{ruta};
    };
    if (escrita) {
        QVERIFY(EnteroALaVista(caja));
        QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(10, caja->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), caja);
        QTest::keyClicks(caja, ruta);
        QTest::keyClick(caja, Qt::Key_Return);
    } else {
        QToolButton *boton = nullptr;
        for (QToolButton *b : caja->findChildren<QToolButton *>())
            if (b->defaultAction() == testutil::editor<QAction>(f.get(), "fileimgBoton"))
                boton = b;
        QVERIFY(boton);
        QVERIFY2(EnteroALaVista(boton), qPrintable(QStringLiteral("%1,%2 en %3x%4")
                                                       .arg(EnVentana(boton).x())
                                                       .arg(EnVentana(boton).y())
                                                       .arg(f->width())
                                                       .arg(f->height())));
        QTest::mouseClick(boton, Qt::LeftButton);
        QCOMPARE(dialogos, 1);
    }
    QCOMPARE(carpeta->dialogs->texts(), aviso.isEmpty() ? QStringList() : QStringList{aviso.arg(ruta)});
    carpeta->dialogs->shown.clear();
    // What the gallery shows at the click is what is stored.
    QStringList mostradas;
    for (int i = 0; i < visor->NumImagenes(); ++i)
        mostradas << visor->PanelImagen(i)->GetDescripcion();
    QCOMPARE(mostradas, aviso.isEmpty() ? QStringList{fichero} : QStringList());

    QVERIFY(EnteroALaVista(f->TBXButton1));
    QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
    QVERIFY2(carpeta->dialogs->shown.isEmpty(), qPrintable(carpeta->dialogs->texts().join(u'|')));
    QTRY_VERIFY(!f->isVisible());
    const int codigo = f->CodigoActual;
    QVERIFY(codigo >= 0);
    testutil::Filas filas;
    for (int i = 0; i < mostradas.size(); ++i) {
        const QString nombre = QStringLiteral("img_%1_%2.jpg").arg(codigo).arg(i);
        filas << QVariantList{i, nombre, mostradas.at(i)};
        QCOMPARE(testutil::leer(QDir(carpeta->databases()).filePath(QStringLiteral("images/") + nombre)),
                 testutil::leer(foto));
    }
    QCOMPARE(testutil::consultar(QStringLiteral("select ORDEN, PATHDESTINO, DESCRIP from FDIMG where COD=? order by ORDEN"),
                                 {codigo}),
             filas);
    QCOMPARE(testutil::consultar(QStringLiteral("select FOTO from fminm where COD=?"), {codigo}),
             testutil::Filas({{mostradas.isEmpty() ? 0 : 1}}));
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
