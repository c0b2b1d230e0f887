// The main window's menus, tool bar and commands, used as a user uses them.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolBar>
#include <QtTest>

#include "navegador.h"
#include "dmgen.h"
#include "dmprv.h"
#include "fmprgs.h"
#include "kqdataset.h"
#include "main.h"
#include "testutil.h"

namespace {

// The entries of a menu as a user reads them: "-" for a separator, a
// submenu as "title >" followed by its own entries indented.
QStringList leer(const QMenu *m, const QString &sangria = QString())
{
    // Recurses into each submenu, adding two spaces of indent per level, so the whole menu tree
    // becomes one flat list.
    QStringList out;
    for (QAction *a : m->actions()) {
        // The menus named "mrulist" and "mTemas" are listed by title only. Their entries are
        // checked in exportarYProgramas and temasYWeb.
        if (a->isSeparator())
            out << sangria + "-";
        else if (a->menu() && a->menu()->objectName() != QLatin1String("mrulist") && a->menu()->objectName() != QLatin1String("mTemas"))
            out << sangria + a->text() + " >" << leer(a->menu(), sangria + "  ");
        else
            out << sangria + a->text();
    }
    return out;
}

// Looks the action up by object name anywhere under w. qFatal stops the whole run with the missing
// name instead of returning null to a caller that would trigger it.
QAction *accion(QWidget *w, const char *nombre)
{
    auto *a = w->findChild<QAction *>(QLatin1String(nombre));
    if (!a)
        qFatal("no action %s", nombre);
    return a;
}

// Records the addresses the window asks the browser to open.
using testutil::Navegador;

} // namespace

// Every case gets a new program folder and new data modules from init, and loses them in cleanup.
class TstMenus : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;

    // AbridorInmueble is replaced with a lambda that ignores the code, so no property form opens.
    // The window is shown so its actions and focus behave as on screen.
    std::unique_ptr<Tfrmain> ventana()
    {
        auto w = std::make_unique<Tfrmain>();
        w->AbridorInmueble = [](int) {};
        w->show();
        return w;
    }

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        // The images folder is made first; borrarDesdeLaRejilla writes pictures into it.
        QVERIFY(QDir().mkpath(pf->databases() + "/images"));
        dm = std::make_unique<Tdmgeneral>();
        prv = std::make_unique<Tdmprovincias>();
    }
    void cleanup()
    {
        // Released in reverse order of creation: the modules go before the folder they were
        // created in.
        prv.reset();
        dm.reset();
        pf.reset();
    }

    void menusEnSuOrden()
    {
        auto w = ventana();
        QStringList menus;
        // Each top-level menu is listed by title with " >", followed by its entries indented by
        // two spaces.
        for (QAction *a : w->menuBar()->actions())
            menus << a->text() + " >" << leer(a->menu(), "  ");
        const QStringList esperado = {
            "Archivo >", "  Datos propios", "  -", "  Nuevo inmueble", "  -", "  Modificar inmueble", "  -",
            "  Demandas / Avisadores", "  -", "  Listados >", "    Listado de cartera",
            "    Inmuebles agrupados por provincia", "    Listado de demandas", "  -", "  Exportar datos",
            "  Exportar datos como...", "  -", "  Cargar SQL...", "  -", "  Salir",
            "Ver >", "  Panel Principal", "  Filtro", "  -", "  Actualizar datos",
            "Herramientas >", "  Cálculo de cuota", "  -", "  Hacer copia de seguridad ¡ahora!", "  -",
            "  Búsqueda avanzada", "  Repetir búsqueda", "  -",
            "Complementos >", "  Instalación automática de programas", "  -", "  Configurar programas", "  -",
            "  Programas",
            "Options >", "  Temas y aspecto", "  -", "  Preferencias",
            "Ayuda >", "  Ayuda en linea", "  -", "  Comprobar nueva versión", "  -", "  Aviso del dia...",
            "  Enviar sugerencias o errores", "  Foro del programa", "  Bug tracker (control de errores)", "  -",
            "  Ir a la Web", "  -", "  Haz una donación", "  -", "  Acerca de..."};
        QCOMPARE(menus, esperado);

        QStringList barra;
        // The tool bar pnPrincipal is read the same way, with a separator written as "-".
        for (QAction *a : w->pnPrincipal->actions())
            barra << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(barra, QStringList({"Nuevo inmueble", "-", "Modificar inmueble", "-", "Borrar inmueble", "-",
                                     "Actulizar datos", "-", "Búsqueda avanzada", "-", "Cálculo de couta", "-",
                                     "Ir a la Web", "-", "Ayuda en linea", "-", "Salir"}));
        // Tags are the language keys.
        QCOMPARE(w->aInm_Borrar->property("Tag").toInt(), 8);
        QCOMPARE(accion(w.get(), "TBXItem11")->property("Tag").toInt(), 255);
    }

    // A script whose third statement fails: the first two stay, the fourth
    // never runs, the third is named; a ";" inside a literal is data.
    void cargarSql()
    {
        // Four statements; the third names a table that does not exist.
        ExecSQL("create table prueba (v text)");
        const QString fichero = pf->path() + "/script.sql";
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("insert into prueba values ('1'); insert into prueba values ('2');\n"
                "insert into nosuch values ('3');\ninsert into prueba values ('4');\n");
        f.close();
        auto w = ventana();
        // DialogoScript is replaced so the command gets this path instead of asking the user for a
        // file.
        w->DialogoScript = [fichero](QWidget *) { return fichero; };
        accion(w.get(), "TBXItem26")->trigger();
        // "1,2": the two statements before the failing one stay stored, and the fourth never runs.
        QCOMPARE(SelectValue("select group_concat(v) from prueba").toString(), QString("1,2"));
        QCOMPARE(pf->dialogs->shown.size(), 1);
        QVERIFY2(pf->dialogs->shown[0].text.startsWith("La sentencia 3 del script") &&
                     pf->dialogs->shown[0].text.contains("nosuch"),
                 qPrintable(pf->dialogs->shown[0].text));

        // Truncate replaces the first script. The ';' inside quotes must not split the statement,
        // and no second message may appear.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("insert into prueba values('a;b');");
        f.close();
        accion(w.get(), "TBXItem26")->trigger();
        QCOMPARE(SelectValue("select count(*) from prueba where v='a;b'").toInt(), 1);
        QCOMPARE(pf->dialogs->shown.size(), 1);
    }

    // A trigger is one statement: the ";" in its body and its END end nothing.
    void cargarSqlConTrigger()
    {
        ExecSQL("create table prueba (v text)");
        ExecSQL("create table cuenta (n integer)");
        ExecSQL("insert into cuenta values (0)");
        const QString fichero = pf->path() + "/trigger.sql";
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The trigger's body holds a ';' followed by END;, then two inserts follow.
        f.write("CREATE TRIGGER contar AFTER INSERT ON prueba\nBEGIN\n  UPDATE cuenta SET n = n + 1;\nEND;\n"
                "insert into prueba values ('1');\ninsert into prueba values ('2');\n");
        f.close();
        auto w = ventana();
        w->DialogoScript = [fichero](QWidget *) { return fichero; };
        accion(w.get(), "TBXItem26")->trigger();
        QCOMPARE(pf->dialogs->texts(), QStringList());
        // n is 2: the trigger was created whole and counted each of the two inserts that came
        // after it.
        QCOMPARE(SelectValue("select n from cuenta").toInt(), 2);
    }

    // A script with transaction statements of its own is refused before
    // anything runs, and vz's connection stays free: its next save starts
    // a transaction, and another program writes at once.
    void cargarSqlConTransaccion_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("orden");
        QTest::newRow("fallo entre begin y commit")
            << QByteArray("BEGIN TRANSACTION;\ninsert into prueba values ('1');\ninsert into nosuch values ('2');\nCOMMIT;\n")
            << "BEGIN TRANSACTION";
        QTest::newRow("begin sin commit") << QByteArray("insert into prueba values ('1');\nbegin;\ninsert into prueba values ('2');\n")
                                          << "begin";
        QTest::newRow("savepoint") << QByteArray("savepoint antes;\ninsert into prueba values ('1');\n") << "savepoint antes";
    }
    void cargarSqlConTransaccion()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, orden);
        ExecSQL("create table prueba (v text)");
        const QString fichero = pf->path() + "/transaccion.sql";
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        auto w = ventana();
        w->DialogoScript = [fichero](QWidget *) { return fichero; };
        accion(w.get(), "TBXItem26")->trigger();

        QCOMPARE(pf->dialogs->texts().size(), 1);
        const QString mensaje = pf->dialogs->texts().first();
        // The single message must name the file, quote the offending statement and say that
        // nothing ran.
        QVERIFY2(mensaje.contains(fichero) && mensaje.contains("\"" + orden + "\"") && mensaje.contains("No se ha ejecutado nada"),
                 qPrintable(mensaje));
        // Zero rows, even for the insert placed before the failure in the first row of data.
        QCOMPARE(SelectValue("select count(*) from prueba").toInt(), 0);

        QSqlDatabase beta = QSqlDatabase::database("beta");
        // On SQLite a new transaction cannot begin while one is open, so this succeeds only if the
        // script left none open on "beta".
        QVERIFY2(beta.transaction(), qPrintable(beta.lastError().text()));
        QVERIFY(beta.rollback());
        {
            // A second connection with a 500 ms busy timeout writes at once; the insert fails if
            // the first connection still holds a lock.
            QSqlDatabase otro = QSqlDatabase::addDatabase("QSQLITE", "otro programa");
            otro.setConnectOptions("QSQLITE_BUSY_TIMEOUT=500");
            otro.setDatabaseName(pf->database());
            QVERIFY(otro.open());
            QSqlQuery q(otro);
            QVERIFY2(q.exec("insert into prueba values ('otro')"), qPrintable(q.lastError().text()));
            otro.close();
        }
        // Called after the block, once otro and q are destroyed, so Qt does not warn that the
        // connection is still in use.
        QSqlDatabase::removeDatabase("otro programa");
        QCOMPARE(SelectValue("select count(*) from prueba").toInt(), 1);
    }

    // The tool bar's delete is the property form's: rows, pictures in both
    // folders, and the code kept out of use.
    void borrarDesdeLaRejilla()
    {
        // Property 3 has two pictures, one of them also in imagesf; property 4 has one picture
        // that must survive.
        ExecSQL("insert into fminm (COD, DIR, FOTO) values (3, 'Tres', 1), (4, 'Cuatro', 0)");
        ExecSQL("insert into FDIMG (COD, ORDEN, PATHDESTINO) values (3,0,'img_3_0.jpg'),(3,1,'img_3_1.jpg')");
        QVERIFY(QDir().mkpath(pf->databases() + "/imagesf"));
        for (const char *n : {"images/img_3_0.jpg", "images/img_3_1.jpg", "imagesf/img_3_1.jpg", "images/img_4_0.jpg"}) {
            QFile img(pf->databases() + "/" + n);
            QVERIFY(img.open(QIODevice::WriteOnly));
            img.write("jpg");
        }
        auto w = ventana();
        // Selects the grid row of code 3, the one the tool bar command deletes.
        w->gridmain->SetFilaActual(w->modelo->FilaDeCodigo(3));
        // The answer is queued before the command so the delete question is answered Yes.
        pf->dialogs->answers << mbYes;
        w->aInm_Borrar->trigger();
        QCOMPARE(pf->dialogs->shown.size(), 1);
        QCOMPARE(pf->dialogs->shown[0].text, QString::fromUtf8("¿Desea borrar este registro?"));
        QCOMPARE(SelectValue("select count(*) from fminm where COD=3").toInt(), 0);
        QCOMPARE(SelectValue("select count(*) from FDIMG where COD=3").toInt(), 0);
        QCOMPARE(SelectValue("select count(*) from FDDEL where COD=3").toInt(), 1);
        // Only the picture of property 4 is left in images, and imagesf is emptied.
        QCOMPARE(testutil::contenido(pf->databases() + "/images").keys(), QStringList({"img_4_0.jpg"}));
        QVERIFY(testutil::contenido(pf->databases() + "/imagesf").isEmpty());
        QCOMPARE(w->modelo->rowCount(), 1);
        // The status bar's third label shows the count left after the delete: 1.
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 1"));

        // Answered No: nothing goes.
        pf->dialogs->answers << mbNo;
        w->aInm_Borrar->trigger();
        QCOMPARE(SelectValue("select count(*) from fminm").toInt(), 1);
    }

    void copiaDeSeguridadAhora()
    {
        auto w = ventana();
        // Every run makes one folder under Backup.
        accion(w.get(), "TBXItem11")->trigger();
        QCOMPARE(pf->dialogs->texts(), QStringList({"Copia de seguridad realizada...."}));
        QCOMPARE(QDir(pf->path() + "/Backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

        // The backup folder names a file: the failure and its reason.
        QFile tapon(pf->path() + "/tapon");
        QVERIFY(tapon.open(QIODevice::WriteOnly));
        tapon.close();
        // PathBackup now points at an ordinary file, so the copy cannot be made there and the
        // second message gives the reason after "\r".
        pf->set("Databases", "PathBackup", pf->path() + "/tapon");
        accion(w.get(), "TBXItem11")->trigger();
        QCOMPARE(pf->dialogs->shown.size(), 2);
        QVERIFY(pf->dialogs->shown[1].text.startsWith("No se ha podido realizar la copia de seguridad:\r"));
    }

    void exportarYProgramas()
    {
        // Two links in "programas": one with a program file, one with an empty filename.
        pf->set("programas", "Calculadora", "");
        pf->set("Calculadora", "filename", "/usr/bin/calculadora");
        pf->set("programas", "Notas & más", "");
        pf->set("Notas & más", "filename", "");
        auto w = ventana();
        accion(w.get(), "TBXItem7")->trigger();
        accion(w.get(), "TBXItem8")->trigger();
        QCOMPARE(pf->launcher->started.size(), 2);
        // TBXItem7 starts kqxml with the export file from the program folder; TBXItem8 starts a
        // program with no arguments.
        QCOMPARE(pf->launcher->started[0].program, pf->path() + "/kqxml");
        QCOMPARE(pf->launcher->started[0].args, QStringList({pf->path() + "/export/edi_vz.xml"}));
        QVERIFY(pf->launcher->started[1].args.isEmpty());

        QStringList titulos;
        for (QAction *a : w->mrulist->actions())
            titulos << a->text();
        // The "&" is doubled in the action text so Qt shows it literally instead of taking it as a
        // shortcut marker.
        QCOMPARE(titulos, QStringList({"Calculadora", "Notas && más"}));
        w->mrulist->actions()[1]->trigger();   // no program: nothing happens
        QCOMPARE(pf->launcher->started.size(), 2);
        // The launcher now reports failure: the start is still attempted with the configured path,
        // and one message reports it.
        pf->launcher->succeed = false;
        w->mrulist->actions()[0]->trigger();
        QCOMPARE(pf->launcher->started.last().program, QString("/usr/bin/calculadora"));
        QCOMPARE(pf->dialogs->shown.size(), 1);   // a program that cannot start is said

        // At most fifteen links.
        for (int i = 0; i < 20; ++i)
            pf->set("programas", QStringLiteral("P%1").arg(i), "");
        w->CargarMenuProgramas();
        QCOMPARE(w->mrulist->actions().size(), 15);
    }

    // "Instalación automática de programas": "Sí" looks for the programs and
    // then says "proceso finalizado" and what it found, nothing included;
    // "No" does nothing.
    void instalacionAutomatica_data()
    {
        QTest::addColumn<int>("respuesta");
        // The program name is created as an executable file in a temporary folder; an empty name
        // creates none.
        QTest::addColumn<QString>("programa");   // put in the searched folder; "" none
        QTest::addColumn<QStringList>("enlaces");
        QTest::addColumn<QString>("aviso");      // "" none
        QTest::newRow("Sí, nothing found")
            << int(mbYes) << "" << QStringList{}
            << QString::fromUtf8("proceso finalizado\rNo se ha encontrado en este ordenador ninguno de los programas "
                                 "que se buscan; el menú no cambia.");
        QTest::newRow("Sí, a calculator found")
            << int(mbYes) << "xcalc" << QStringList{"calculadora"}
            << QString::fromUtf8("proceso finalizado\rProgramas encontrados, con su enlace en el menú: calculadora.");
        QTest::newRow("No") << int(mbNo) << "xcalc" << QStringList{} << "";
    }
    void instalacionAutomatica()
    {
        QFETCH(int, respuesta);
        QFETCH(QString, programa);
        QFETCH(QStringList, enlaces);
        QFETCH(QString, aviso);
        QTemporaryDir bin;
        if (!programa.isEmpty()) {
            QFile f(bin.filePath(programa));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            // The owner's execute bit is added, and the empty script is found as a program.
            QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        }
        // The search looks only in the temporary folder. The scope guard resets it on every exit,
        // a failed check included, so later cases search as usual.
        EstablecerCarpetasSistema({bin.path()});
        const auto restaurar = qScopeGuard([] { EstablecerCarpetasSistema({}); });
        auto w = ventana();
        pf->dialogs->answers = {respuesta};
        accion(w.get(), "TBXItem17")->trigger();
        QStringList dicho = pf->dialogs->texts();
        // The first message is always the question; what remains is the closing notice, or nothing
        // when the answer is No.
        QCOMPARE(dicho.value(0), QString::fromUtf8("¿Quiere que Casmira busque e instale en este menu, las aplicaciones "
                                                   "mas comunes?"));
        dicho.removeFirst();
        QCOMPARE(dicho, aviso.isEmpty() ? QStringList{} : QStringList{aviso});
        // The found program appears both as a key in the "programas" section of the ini file and
        // as a menu entry.
        QCOMPARE(KqIniFile(pf->ini()).sectionKeys("programas"), enlaces);
        QStringList menu;
        for (QAction *a : w->mrulist->actions())
            menu << a->text();
        QCOMPARE(menu, enlaces);
    }

    void temasYWeb()
    {
        auto w = ventana();
        QAction *fusion = nullptr;
        for (QAction *a : w->mTemas->actions())
            if (a->text().compare("Fusion", Qt::CaseInsensitive) == 0)
                fusion = a;
        QVERIFY(fusion);
        fusion->trigger();
        QCOMPARE(pf->get("Preferencias", "ThemeSel").toLower(), QString("fusion"));

        Navegador navegador;
        w->aIrweb->trigger();
        accion(w.get(), "TBXItem16")->trigger();
        accion(w.get(), "TBXItem30")->trigger();
        // Each address goes to its own launcher: they may record in any order.
        QTRY_COMPARE(navegador.abiertas().size(), 3);
        QVERIFY(navegador.abiertas().contains(QUrl(QStringLiteral("http://www.casmira.es"))));
    }

    // The web pages and the help with no browser to show them: each says
    // so, naming the address with its port, or the help file.
    void paginasSinNavegador_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("direccion");   // "" : the help file
        QTest::newRow("web site") << "aIrweb" << "127.0.0.1:8080";
        QTest::newRow("forum") << "TBXItem16" << "foro.casmira.test:8081";
        QTest::newRow("bug tracker") << "TBXItem30" << "bugs.casmira.es";
        QTest::newRow("help") << "aAyuda" << "";
    }
    void paginasSinNavegador()
    {
        QFETCH(QString, accion);
        QFETCH(QString, direccion);
        // Web site and forum addresses are set with their ports; the empty help page gives the
        // help action a file to name.
        pf->set("Web", "Sitio", "127.0.0.1:8080");
        pf->set("Web", "Foro", "foro.casmira.test:8081");
        QVERIFY(QDir().mkpath(pf->path() + "/Ayuda"));
        const QString ayuda = pf->path() + "/Ayuda/index.html";
        QFile pagina(ayuda);
        QVERIFY(pagina.open(QIODevice::WriteOnly));
        pagina.close();
        auto w = ventana();
        // The QString named accion hides the helper, so the trigger line reaches it as ::accion.
        Navegador navegador(3);

        ::accion(w.get(), accion.toLatin1().constData())->trigger();

        // The message may come through the event loop, so the check waits for it.
        QTRY_COMPARE(pf->dialogs->shown.size(), 1);
        QCOMPARE(pf->dialogs->texts(),
                 QStringList{"No se ha podido abrir el navegador en " + (direccion.isEmpty() ? ayuda : direccion)
                             + " (no hay ningún programa configurado para abrirla)"});
        const QUrl abierta = direccion.isEmpty() ? QUrl::fromLocalFile(ayuda) : QUrl("http://" + direccion);
        QCOMPARE(navegador.abiertas(), QList<QUrl>{abierta});
    }
};

QTEST_MAIN(TstMenus)
#include "tst_menus.moc"
