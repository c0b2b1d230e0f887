// Program links: the list form and the edit dialog driven as a user drives
// them, checked against main.ini, and the detection of common programs over
// a folder of the test's own.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "fmprgs.h"
#include "frprg.h"
#include "testutil.h"
#include "uexe.h"

namespace {

// Runs `accion` on the next modal dialog of type D as soon as it shows.
template <class D>
void cuandoAparezca(std::function<void(D *)> accion)
{
    auto *reloj = new QTimer;
    reloj->setInterval(10);
    auto intentos = std::make_shared<int>(0);
    QObject::connect(reloj, &QTimer::timeout, [reloj, accion, intentos] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d && ++*intentos < 500)
            return;
        reloj->stop();
        reloj->deleteLater();
        if (d)
            accion(d);
    });
    reloj->start();
}

QStringList filas(const QListWidget *lista)
{
    QStringList out;
    for (int i = 0; i < lista->count(); ++i)
        out << lista->item(i)->text();
    return out;
}

void seleccionar(QListWidget *lista, const QString &titulo)
{
    const QList<QListWidgetItem *> items = lista->findItems(titulo, Qt::MatchExactly);
    QVERIFY(items.size() == 1);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(items.first()).center());
}

// A file that the detection may take for a program.
void programa(const QString &ruta, bool ejecutable = true)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    if (ejecutable)
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}

const QByteArray kIniBase = "[Preferencias]\r\nUpdate=30.35\r\n\r\n"
                            "[Agencia]\r\nCOD=1234\r\nNOMBRE=Inmobiliaria Sol\r\nCOD_PROV=39\r\n\r\n"
                            "[Programas]\r\nNotas=\r\n\r\n"
                            "[Notas]\r\nfilename=/usr/bin/notas\r\ndirini=/home\r\n";

} // namespace

class TstProgramas : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;

    void escribirIni(const QByteArray &bytes)
    {
        QFile f(pf->ini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray ini() const { return testutil::leer(pf->ini()); }
    QStringList enlaces() const { return KqIniFile(pf->ini()).sectionKeys("programas"); }

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>(false);
        escribirIni(kIniBase);
    }
    void cleanup()
    {
        EstablecerCarpetasSistema({});
        pf.reset();
    }

    void enlaceConComillas();
    void eleccionDelPrograma_data();
    void eleccionDelPrograma();
    void tituloRechazado_data();
    void tituloRechazado();
    void tituloRechazadoEnElDialogo();
    void borrarSeccionPropia();
    void borrarSinSeleccion();
    void deteccion_data();
    void deteccion();
    void deteccionRepetida();
    void carpetasDelSistema();
};

// A title and a program typed with quotes are stored, listed, shown,
// rewritten unchanged and deleted under the title without the quotes.
void TstProgramas::enlaceConComillas()
{
    TfrProgramas f;
    f.show();
    QCOMPARE(filas(f.listProgramas), QStringList({"Notas"}));
    QVERIFY(!f.btEditar->isEnabled());
    QVERIFY(!f.btBorrar->isEnabled());

    cuandoAparezca<Tfreditarprograma>([](Tfreditarprograma *d) {
        QVERIFY(d->titulo->isEnabled());
        d->filename->setText("\"/opt/mi editor/bin/editor\"");
        d->titulo->setText("Mi \"editor\" favorito");
        QTest::mouseClick(d->TBXButton1, Qt::LeftButton);
    });
    QTest::mouseClick(f.TBXButton1, Qt::LeftButton);
    QVERIFY(pf->dialogs->shown.isEmpty());
    QCOMPARE(filas(f.listProgramas), QStringList({"Notas", "Mi editor favorito"}));
    QCOMPARE(pf->get("Mi editor favorito", "filename"), QString("/opt/mi editor/bin/editor"));
    QCOMPARE(pf->get("Mi editor favorito", "dirini"), QString("/opt/mi editor/bin"));
    QVERIFY(!ini().contains('"'));

    // Opened again it shows what is stored; saving unchanged rewrites the same bytes.
    const QByteArray guardado = ini();
    seleccionar(f.listProgramas, "Mi editor favorito");
    QVERIFY(f.btEditar->isEnabled());
    QString visto;
    cuandoAparezca<Tfreditarprograma>([&visto](Tfreditarprograma *d) {
        QVERIFY(!d->titulo->isEnabled());
        visto = d->titulo->text() + '|' + d->filename->text() + '|' + d->dirini->text();
        QTest::mouseClick(d->TBXButton1, Qt::LeftButton);
    });
    QTest::mouseDClick(f.listProgramas->viewport(), Qt::LeftButton, {},
                       f.listProgramas->visualItemRect(f.listProgramas->item(1)).center());
    QCOMPARE(visto, QString("Mi editor favorito|/opt/mi editor/bin/editor|/opt/mi editor/bin"));
    QCOMPARE(ini(), guardado);

    // The main window starts what the link names.
    QCOMPARE(LeerIni("Mi editor favorito", "filename"), QString("/opt/mi editor/bin/editor"));

    seleccionar(f.listProgramas, "Mi editor favorito");
    pf->dialogs->answers = {mbYes};
    QTest::keyClick(f.listProgramas, Qt::Key_Delete);
    QCOMPARE(pf->dialogs->shown.size(), 1);
    QCOMPARE(pf->dialogs->shown[0].text, QString("¿Esta seguro de borrar el enlace Mi editor favorito?"));
    QCOMPARE(pf->dialogs->shown[0].type, 0);
    QCOMPARE(pf->dialogs->shown[0].buttons, QList<int>({mbYes, mbNo}));
    QCOMPARE(filas(f.listProgramas), QStringList({"Notas"}));
    QVERIFY(!KqIniFile(pf->ini()).sectionExists("Mi editor favorito"));
    QCOMPARE(ini().trimmed(), kIniBase.trimmed());
}

// Choosing a program fills the start folder, and the title of a new link;
// a stored link keeps its title and, once opened, its stored folder.
void TstProgramas::eleccionDelPrograma_data()
{
    QTest::addColumn<QString>("enlace");
    QTest::addColumn<QString>("elegido");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("carpeta");
    QTest::newRow("new link") << "" << "/usr/bin/gimp" << "gimp" << "/usr/bin";
    QTest::newRow("at the root") << "" << "/gimp" << "gimp" << "/";
    QTest::newRow("no folder") << "" << "gimp" << "gimp" << "";
    QTest::newRow("quoted with blanks") << "" << "\"/opt/mi app/app.sh\"" << "app.sh" << "/opt/mi app";
    QTest::newRow("stored link") << "Notas" << "/usr/local/bin/notas2" << "Notas" << "/usr/local/bin";
}

void TstProgramas::eleccionDelPrograma()
{
    QFETCH(QString, enlace);
    QFETCH(QString, elegido);
    QFETCH(QString, titulo);
    QFETCH(QString, carpeta);
    Tfreditarprograma d;
    d.CargarEnlace(enlace);
    if (!enlace.isEmpty())
        QCOMPARE(d.dirini->text(), QString("/home"));
    QString inicio;
    d.ElegirPrograma = [&](QWidget *, const QString &desde) {
        inicio = desde;
        return elegido;
    };
    d.show();
    QTest::mouseClick(d.btfilename, Qt::LeftButton);
    QCOMPARE(inicio, enlace.isEmpty() ? QString() : QString("/usr/bin"));
    QCOMPARE(d.titulo->text(), titulo);
    QCOMPARE(d.dirini->text(), carpeta);

    QTest::mouseClick(d.TBXButton1, Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(pf->get(titulo, "filename"), QuitarComillas(elegido));
    QCOMPARE(pf->get(titulo, "dirini"), carpeta);
}

// A title that is no link name is refused before anything is written.
void TstProgramas::tituloRechazado_data()
{
    QTest::addColumn<QString>("titulo");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks and quotes only") << " \"\" ";
    QTest::newRow("carriage return") << "a\rb";
    QTest::newRow("line feed") << "a\nb";
    QTest::newRow("opening bracket") << "[Agencia";
    QTest::newRow("closing bracket") << "x]";
    QTest::newRow("equals") << "a=b";
    QTest::newRow("comment") << "; nota";
    QTest::newRow("hash") << "#1";
    QTest::newRow("agency") << "Agencia";
    QTest::newRow("agency in capitals") << "AGENCIA";
    QTest::newRow("agency quoted") << "\"Agencia\"";
    for (const char *s : {"Preferencias", "databases", "Password", "main", "Pagina", "programas", "PAISES", "web"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void TstProgramas::tituloRechazado()
{
    QFETCH(QString, titulo);
    QVERIFY_THROWS_EXCEPTION(ETituloEnlace, GuardarEnlace(titulo, "/usr/bin/calc", "/usr/bin"));
    QCOMPARE(ini(), kIniBase);
}

// The dialog says why and stays open with what was typed.
void TstProgramas::tituloRechazadoEnElDialogo()
{
    Tfreditarprograma d;
    d.CargarEnlace(QString());
    d.show();
    d.filename->setText("/usr/bin/otra");
    d.titulo->setText("Agencia");
    QTest::mouseClick(d.TBXButton1, Qt::LeftButton);
    QCOMPARE(pf->dialogs->shown.size(), 1);
    QVERIFY(pf->dialogs->shown[0].text.contains("Agencia"));
    QVERIFY(d.isVisible());
    QCOMPARE(d.titulo->text(), QString("Agencia"));
    QCOMPARE(ini(), kIniBase);
}

// An entry named after one of the suite's sections (a hand-edited file)
// leaves the list when deleted; the section and its data stay.
void TstProgramas::borrarSeccionPropia()
{
    QByteArray conAgencia = kIniBase;
    conAgencia.replace("Notas=\r\n", "Notas=\r\nAgencia=\r\n");
    escribirIni(conAgencia);
    TfrProgramas f;
    f.show();
    QCOMPARE(filas(f.listProgramas), QStringList({"Notas", "Agencia"}));

    seleccionar(f.listProgramas, "Agencia");
    pf->dialogs->answers = {mbNo};
    QTest::mouseClick(f.btBorrar, Qt::LeftButton);
    QCOMPARE(filas(f.listProgramas), QStringList({"Notas", "Agencia"}));

    seleccionar(f.listProgramas, "Agencia");
    pf->dialogs->answers = {mbYes};
    QTest::mouseClick(f.btBorrar, Qt::LeftButton);
    QCOMPARE(pf->dialogs->shown.size(), 2);
    QCOMPARE(filas(f.listProgramas), QStringList({"Notas"}));
    KqIniFile leido(pf->ini());
    QCOMPARE(leido.sectionKeys("Agencia"), QStringList({"COD", "NOMBRE", "COD_PROV"}));
    QCOMPARE(leido.readString("Agencia", "NOMBRE"), QString("Inmobiliaria Sol"));
    QVERIFY(ini().contains("[Agencia]\r\nCOD=1234\r\nNOMBRE=Inmobiliaria Sol\r\nCOD_PROV=39\r\n"));
}

// With no row selected, "Editar", "Borrar" and the Delete key do nothing.
void TstProgramas::borrarSinSeleccion()
{
    TfrProgramas f;
    f.show();
    QTest::keyClick(f.listProgramas, Qt::Key_Delete);
    f.EditarEnlace(false);
    f.BorrarEnlace();
    QVERIFY(pf->dialogs->shown.isEmpty());
    QCOMPARE(ini(), kIniBase);
}

// One program in the searched folder gives one link with its path and an
// empty start folder; Windows programs and files that cannot run give none.
void TstProgramas::deteccion_data()
{
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<bool>("ejecutable");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("GNOME calculator") << "gnome-calculator" << true << "calculadora";
    QTest::newRow("X calculator") << "xcalc" << true << "calculadora";
    QTest::newRow("flatpak calculator") << "org.gnome.Calculator" << true << "calculadora";
    QTest::newRow("browser") << "firefox-esr" << true << "FireFox";
    QTest::newRow("word processor") << "lowriter" << true << "Oo Write 2.1";
    QTest::newRow("formula editor") << "lomath" << true << "Oo Math 2.1";
    QTest::newRow("messenger") << "pidgin" << true << "gaim";
    QTest::newRow("dictionary") << "goldendict" << true << "Diccionario";
    QTest::newRow("not executable") << "gnome-calculator" << false << "";
    QTest::newRow("Windows calculator") << "calc.exe" << true << "";
    QTest::newRow("Windows word processor") << "winword.exe" << true << "";
}

void TstProgramas::deteccion()
{
    QFETCH(QString, fichero);
    QFETCH(bool, ejecutable);
    QFETCH(QString, titulo);
    QTemporaryDir bin;
    programa(bin.filePath(fichero), ejecutable);
    EstablecerCarpetasSistema({bin.path()});

    QStringList encontrados{QStringLiteral("(sin tocar)")};
    QVERIFY(DetectarProgramas(&encontrados));
    QCOMPARE(encontrados, titulo.isEmpty() ? QStringList{} : QStringList{titulo});
    QVERIFY(pf->dialogs->shown.isEmpty());
    if (titulo.isEmpty()) {
        QCOMPARE(ini(), kIniBase);
        return;
    }
    QCOMPARE(enlaces(), QStringList({"Notas", titulo}));
    QCOMPARE(pf->get(titulo, "filename"), bin.filePath(fichero));
    QVERIFY(KqIniFile(pf->ini()).valueExists(titulo, "dirini"));
    QCOMPARE(pf->get(titulo, "dirini"), QString());
    QCOMPARE(pf->get("Notas", "filename"), QString("/usr/bin/notas"));
}

// A calculator alone adds exactly one link; a second run adds nothing. A
// file named as the Windows path of a row, in the working folder, is no
// program here.
void TstProgramas::deteccionRepetida()
{
    QTemporaryDir bin;
    programa(bin.filePath("gnome-calculator"));
    EstablecerCarpetasSistema({bin.path()});
    const QString previa = QDir::currentPath();
    QVERIFY(QDir::setCurrent(bin.path()));
    programa(bin.filePath("c:\\archivos de programa\\Microsoft Office\\office11\\winword.exe"));
    programa(bin.filePath("c:\\archivos de programa\\Mozilla Firefox\\firefox.exe"));

    QStringList encontrados;
    const bool primera = DetectarProgramas();
    const QByteArray tras = ini();
    const bool segunda = DetectarProgramas(&encontrados);
    QDir::setCurrent(previa);

    QVERIFY(primera && segunda);
    // Found again, and said so: its link is in the menu.
    QCOMPARE(encontrados, QStringList{"calculadora"});
    QCOMPARE(enlaces(), QStringList({"Notas", "calculadora"}));
    QCOMPARE(ini(), tras);
}

// The system's folders: absolute PATH entries first, each once; a relative
// entry would search wherever the program was started from.
void TstProgramas::carpetasDelSistema()
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/opt/uno/bin:relativo:.::/usr/bin:/opt/uno/bin/");
    const QStringList carpetas = CarpetasSistema();
    qputenv("PATH", path);
    QCOMPARE(carpetas.mid(0, 2), QStringList({"/opt/uno/bin", "/usr/bin"}));
    QVERIFY(!carpetas.contains("relativo"));
    QVERIFY(!carpetas.contains("."));
    QCOMPARE(carpetas.count("/usr/bin"), 1);
    QCOMPARE(carpetas.count("/opt/uno/bin"), 1);
    QVERIFY(carpetas.contains("/snap/bin"));

    EstablecerCarpetasSistema({"/prueba"});
    QCOMPARE(ExpandirRuta("$system/xcalc"), QStringList({"/prueba/xcalc"}));
    QCOMPARE(ExpandirRuta("$programs\\gaim\\gaim.exe"), QStringList({"c:\\archivos de programa\\gaim\\gaim.exe"}));
}

QTEST_MAIN(TstProgramas)
#include "tst_programas.moc"
