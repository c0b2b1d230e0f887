// The preferences form driven as a user does, checked against the bytes of
// "main.ini" (and "comandos.ini") in a throw-away program folder.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "frconf.h"
#include "kqlb.h"
#include "navegador.h"
#include "property/subregistro.h"
#include "rxedit.h"
#include "testutil.h"
#include "uexe.h"
#include "umsg.h"
#include "useg.h"

namespace {
// The user brings the control's tab to the front first.
void Mostrar(TfrConfig &f, QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (f.PageControl->indexOf(p) >= 0)
            f.PageControl->setCurrentWidget(p);
}

void Pulsar(TfrConfig &f, QAbstractButton *b)
{
    Mostrar(f, b);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// Replaces whatever the edit holds by `texto`, as typed.
void Escribir(TfrConfig &f, QWidget *w, const QString &texto)
{
    Mostrar(f, w);
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    teclear(w, texto);
}

// Opens the list and clicks the entry, as the user does (also when it is
// the entry already shown).
void Elegir(TfrConfig &f, QComboBox *lista, const QString &texto)
{
    Mostrar(f, lista);
    lista->showPopup();
    QAbstractItemView *vista = lista->view();
    QTRY_VERIFY(vista->isVisible());
    const QModelIndex i = vista->model()->index(lista->findText(texto), 0);
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(i).center());
    QTRY_VERIFY(!vista->isVisible());
}

QString Clave(const QString &seccion, const QString &clave) { return KqIniFile(FicheroIni()).readString(seccion, clave); }
} // namespace

class TstPreferencias : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void guardaCadaClave();
    void muestraLoGuardado_data();
    void muestraLoGuardado();
    void bloqueo_data();
    void bloqueo();
    void euribor_data();
    void euribor();
    void periodoCopias_data();
    void periodoCopias();
    void selectores();
    void idiomas_data();
    void idiomas();
    void traductorSinEnlace();
    void idiomaPorDefecto_data();
    void idiomaPorDefecto();
    void cerrarNoEscribe_data();
    void cerrarNoEscribe();
    void grabacionFallida();

private:
    // The form as MostrarConfiguracion shows it, but not modal; every
    // picker answers "cancelled" unless a test says otherwise.
    std::unique_ptr<TfrConfig> Abrir();
    // Saves; true when the form closed accepted.
    bool Guardar(TfrConfig &f);

    QTemporaryDir config;   // $XDG_CONFIG_HOME: the autostart entries
    std::unique_ptr<testutil::ProgramFolder> pf;
};

void TstPreferencias::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
}

void TstPreferencias::init()
{
    pf = std::make_unique<testutil::ProgramFolder>(false);
}

void TstPreferencias::cleanup()
{
    pf.reset();
}

std::unique_ptr<TfrConfig> TstPreferencias::Abrir()
{
    auto f = std::make_unique<TfrConfig>();
    f->Dialogos.ElegirCarpeta = [](QWidget *, const QString &) { return QString(); };
    f->Dialogos.ElegirFichero = [](QWidget *, const QString &, const QString &, const QString &) { return QString(); };
    f->Dialogos.ElegirColor = [](QWidget *, const QColor &) { return QColor(); };
    f->show();
    if (!QTest::qWaitForWindowExposed(f.get()))
        qWarning("preferences not shown");
    return f;
}

bool TstPreferencias::Guardar(TfrConfig &f)
{
    QTest::mouseClick(f.TBXButton1, Qt::LeftButton);
    return !f.isVisible() && f.result() == QDialog::Accepted;
}

// Every control changed by the user lands under its key, with the spelling
// the form writes; a new form shows it all again.
void TstPreferencias::guardaCadaClave()
{
    auto f = Abrir();
    QCOMPARE(f->PageControl->currentWidget(), f->Idioma);
    for (const char *n : {"edMaximizar", "autoCheckWeb", "askOut", "PantallaInicial", "InicioTips", "autoBackup"})
        Pulsar(*f, testutil::editor<QCheckBox>(f.get(), n));
    Escribir(*f, testutil::editor<QLineEdit>(f.get(), "edPathDatabases"), "/datos/Databases");
    Escribir(*f, testutil::editor<QLineEdit>(f.get(), "edPathDatabasesBackup"), "/datos/Backup");
    Escribir(*f, testutil::editor<QLineEdit>(f.get(), "edFileExport"), "/datos/edi.xml");
    Escribir(*f, testutil::editor<QWidget>(f.get(), "edEURIBOR"), "3,3");
    Escribir(*f, testutil::editor<QWidget>(f.get(), "edAutoBackUpNumero"), "5");
    Pulsar(*f, testutil::editor<QCheckBox>(f.get(), "edActivarPWD"));
    Escribir(*f, testutil::editor<QLineEdit>(f.get(), "edPassword"), "Clave1");
    QVERIFY(Guardar(*f));
    QCOMPARE(pf->dialogs->texts(), QStringList());

    const QByteArray ini = testutil::leer(pf->ini());
    for (const char *linea : {"AutoBackup=S", "AutoBackupNumero=5", "AutoCheckWeb=S", "AskOut=S", "Path=/datos/Databases",
                              "PathBackup=/datos/Backup", "FileExport=/datos/edi.xml", "ActivarPWD=S", "Maximizar=S",
                              "EURIBOR=3,30", "PantallaInicial=S", "InicioTips=S", "Idioma="})
        QVERIFY2(ini.contains(QByteArray("\n") + linea + "\n") || ini.contains(QByteArray("\n") + linea + "\r\n"), linea);
    QCOMPARE(Clave("Preferencias", "Color"), QString::number(ColorAplicacionDefecto));
    QVERIFY(ClaveAccesoCorrecta("Clave1", Clave("Password", "Password")));
    // What the main window reads is what was written.
    QCOMPARE(LeerIni("Preferencias", "askOut"), QString("S"));

    auto g = Abrir();
    for (const char *n : {"edMaximizar", "autoCheckWeb", "askOut", "PantallaInicial", "InicioTips", "autoBackup", "edActivarPWD"})
        QVERIFY2(testutil::editor<QCheckBox>(g.get(), n)->isChecked(), n);
    QCOMPARE(testutil::editor<QLineEdit>(g.get(), "edPathDatabases")->text(), QString("/datos/Databases"));
    QCOMPARE(testutil::editor<TRxCalcEdit>(g.get(), "edEURIBOR")->Value(), 3.3);
    QCOMPARE(testutil::editor<TRxSpinEdit>(g.get(), "edAutoBackUpNumero")->Value(), 5.0);
    // The password is never shown again, not even masked.
    QCOMPARE(testutil::editor<QLineEdit>(g.get(), "edPassword")->text(), QString());
    g->close();

    // Unticked, every box writes "N".
    auto h = Abrir();
    for (const char *n : {"edMaximizar", "autoCheckWeb", "askOut", "PantallaInicial", "InicioTips", "autoBackup", "edActivarPWD"})
        Pulsar(*h, testutil::editor<QCheckBox>(h.get(), n));
    QVERIFY(Guardar(*h));
    for (const auto &[sec, clave] : QList<std::pair<QString, QString>>{{"Preferencias", "Maximizar"}, {"Preferencias", "AutoCheckWeb"},
                                                                        {"Preferencias", "askOut"}, {"Preferencias", "PantallaInicial"},
                                                                        {"Preferencias", "InicioTips"}, {"Preferencias", "AutoBackup"},
                                                                        {"Password", "ActivarPWD"}})
        QCOMPARE(Clave(sec, clave), QString("N"));
}

void TstPreferencias::muestraLoGuardado_data()
{
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("muestra");   // a box: "S"/"N"; an edit: its text

    // Keys match without regard to case; only "S" ticks a box.
    QTest::newRow("askOut as read") << "Preferencias" << "askOut" << "S" << "askOut" << "S";
    QTest::newRow("AskOut as written") << "Preferencias" << "AskOut" << "S" << "askOut" << "S";
    QTest::newRow("small s") << "Preferencias" << "AskOut" << "s" << "askOut" << "N";
    QTest::newRow("lock on") << "Password" << "activarPWD" << "S" << "edActivarPWD" << "S";
    QTest::newRow("folder as stored") << "Databases" << "Path" << "../otra" << "edPathDatabases" << "../otra";
    QTest::newRow("no folder key") << "Databases" << "PathBackup" << QString() << "edPathDatabasesBackup" << "";
    QTest::newRow("three decimals") << "Preferencias" << "EURIBOR" << "3,456" << "edEURIBOR" << "3,46";
    // The stored coding is never decoded into the edit.
    QTest::newRow("password") << "Password" << "Password" << CodificarClaveAcceso("Clave1") << "edPassword" << "";
}

void TstPreferencias::muestraLoGuardado()
{
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(QString, control);
    if (!valor.isNull())
        pf->set(seccion, clave, valor);
    auto f = Abrir();
    QWidget *w = testutil::editor<QWidget>(f.get(), qPrintable(control));
    if (auto *c = qobject_cast<QCheckBox *>(w))
        QTEST(QString(c->isChecked() ? "S" : "N"), "muestra");
    else
        QTEST(qobject_cast<QLineEdit *>(w)->text(), "muestra");
    // A ticked lock shows the (empty) edit for a new password.
    auto *pwd = testutil::editor<QLineEdit>(f.get(), "edPassword");
    QCOMPARE(!pwd->isHidden(), testutil::editor<QCheckBox>(f.get(), "edActivarPWD")->isChecked());
}

void TstPreferencias::bloqueo_data()
{
    QTest::addColumn<QString>("activar");    // stored "ActivarPWD"
    QTest::addColumn<QString>("guardada");   // password stored before; empty: none
    QTest::addColumn<bool>("marcar");        // the user clicks the lock box
    QTest::addColumn<QString>("tecleada");   // typed as the new password
    QTest::addColumn<bool>("rechazado");
    QTest::addColumn<QString>("activarDespues");
    QTest::addColumn<QString>("abre");       // a text that opens the lock after the save; empty: none stored

    QTest::newRow("switched on with Clave1") << "N" << "" << true << "Clave1" << false << "S" << "CLAVE1";
    QTest::newRow("left as it was") << "S" << "Vieja" << false << "" << false << "S" << "vieja";
    QTest::newRow("changed") << "S" << "Vieja" << false << "Nueva" << false << "S" << "nueva";
    QTest::newRow("switched off") << "S" << "Vieja" << true << "" << false << "N" << "";
    QTest::newRow("off stays off") << "N" << "" << false << "" << false << "N" << "";
    // Never a lock that nobody can open.
    QTest::newRow("switched on, no password") << "N" << "" << true << "" << true << "N" << "";
    QTest::newRow("on, none stored") << "S" << "" << false << "" << true << "S" << "";
    // A password left from an earlier lock (perhaps the one forgotten) does not come back.
    QTest::newRow("switched on, old password") << "N" << "Vieja" << true << "" << true << "N" << "vieja";
}

void TstPreferencias::bloqueo()
{
    QFETCH(QString, activar);
    QFETCH(QString, guardada);
    QFETCH(bool, marcar);
    QFETCH(QString, tecleada);
    QFETCH(bool, rechazado);
    QFETCH(QString, activarDespues);
    QFETCH(QString, abre);

    pf->set("Password", "ActivarPWD", activar);
    if (!guardada.isEmpty())
        pf->set("Password", "Password", CodificarClaveAcceso(guardada));
    const QByteArray antes = testutil::leer(pf->ini());

    auto f = Abrir();
    auto *ck = testutil::editor<QCheckBox>(f.get(), "edActivarPWD");
    auto *pwd = testutil::editor<QLineEdit>(f.get(), "edPassword");
    if (marcar)
        Pulsar(*f, ck);
    QCOMPARE(!pwd->isHidden(), ck->isChecked());
    if (!tecleada.isEmpty()) {
        Escribir(*f, pwd, tecleada);
        QTest::keyClick(pwd, Qt::Key_Tab);   // and on to the next control
    }

    QCOMPARE(Guardar(*f), !rechazado);
    if (rechazado) {
        QCOMPARE(pf->dialogs->texts(), QStringList{"Escriba la clave de acceso: sin ella no se puede activar la protección."});
        QVERIFY(f->isVisible());
        QCOMPARE(f->PageControl->currentWidget(), f->Sistema);
        QCOMPARE(testutil::leer(pf->ini()), antes);
    } else {
        QCOMPARE(pf->dialogs->texts(), QStringList());
    }
    QCOMPARE(Clave("Password", "ActivarPWD"), activarDespues);
    const QString stored = Clave("Password", "Password");
    QCOMPARE(stored.isEmpty(), abre.isEmpty());
    if (!abre.isEmpty()) {
        QVERIFY(ClaveAccesoCorrecta(abre, stored));
        QVERIFY(!ClaveAccesoCorrecta("otra", stored));
    }
    // The password is nowhere in clear: neither in main.ini nor in an edit history.
    for (const QString &n : {QStringLiteral("main.ini"), QStringLiteral("comandos.ini")})
        for (const QString &t : {tecleada, guardada})
            if (!t.isEmpty())
                QVERIFY2(!QString::fromUtf8(testutil::leer(QDir(pf->path()).filePath(n))).contains(t, Qt::CaseInsensitive), qPrintable(n));
}

void TstPreferencias::euribor_data()
{
    QTest::addColumn<QString>("guardado");   // stored before
    QTest::addColumn<QString>("tecleado");   // null: left as it opened
    QTest::addColumn<QString>("grabado");    // null: refused

    QTest::newRow("stored with three decimals") << "3,456" << QString() << "3,46";
    QTest::newRow("typed with three decimals") << "3,3" << "3,456" << "3,46";
    QTest::newRow("decimal point") << "" << "3.5" << "3,50";
    QTest::newRow("nothing stored") << "" << QString() << "0,00";
    QTest::newRow("0") << "4" << "0" << "0,00";
    // The index was below 0 for years: a stored negative rate must not
    // block the saving of every other preference.
    QTest::newRow("stored negative") << "-0,25" << QString() << "-0,25";
    QTest::newRow("negative") << "" << "-0,5" << "-0,50";
    QTest::newRow("lower bound") << "" << "-5" << "-5,00";
    QTest::newRow("below the range") << "" << "-5,01" << QString();
    QTest::newRow("upper bound") << "" << "25" << "25,00";
    QTest::newRow("above the range") << "" << "25,01" << QString();
    QTest::newRow("100") << "" << "100" << QString();
    QTest::newRow("stored above the range") << "30" << QString() << QString();
    // "3.500" is three thousand five hundred to a Spanish eye.
    QTest::newRow("thousands") << "" << "3.500" << QString();
    QTest::newRow("stored word") << "alto" << QString() << QString();
}

void TstPreferencias::euribor()
{
    QFETCH(QString, guardado);
    QFETCH(QString, tecleado);
    QFETCH(QString, grabado);
    pf->set("Preferencias", "EURIBOR", guardado);
    const QByteArray antes = testutil::leer(pf->ini());

    auto f = Abrir();
    if (!tecleado.isNull())
        Escribir(*f, testutil::editor<QWidget>(f.get(), "edEURIBOR"), tecleado);
    QCOMPARE(Guardar(*f), !grabado.isNull());
    if (grabado.isNull()) {
        QCOMPARE(pf->dialogs->texts(), QStringList{QString::fromUtf8("El tipo de interés debe ser un número entre -5 y 25.")});
        QCOMPARE(f->PageControl->currentWidget(), f->Sistema);
        QCOMPARE(testutil::leer(pf->ini()), antes);
    } else {
        QCOMPARE(Clave("Preferencias", "EURIBOR"), grabado);
    }
}

void TstPreferencias::periodoCopias_data()
{
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("tecleado");   // null: left as it opened
    QTest::addColumn<QString>("grabado");

    QTest::newRow("kept") << "7" << QString() << "7";
    QTest::newRow("typed") << "7" << "12" << "12";
    // What the backup itself would use in place of a period below 1.
    QTest::newRow("stored 0") << "0" << QString() << "20";
    QTest::newRow("stored negative") << "-3" << QString() << "20";
    QTest::newRow("stored word") << "siempre" << QString() << "20";
    // An emptied box is no period: the one the backup falls back to. A
    // number below 1 typed into it then leaves the box at that period.
    QTest::newRow("emptied") << "7" << "" << "20";
    QTest::newRow("typed 0") << "7" << "0" << "20";
    // Any period the key holds as a whole number, as the backup reads it.
    QTest::newRow("stored above 99.999") << "250000" << QString() << "250000";
    QTest::newRow("typed a million") << "7" << "1000000" << "1000000";
    QTest::newRow("largest whole number") << "2147483647" << QString() << "2147483647";
    QTest::newRow("stored beyond a whole number") << "2147483648" << QString() << "20";
}

void TstPreferencias::periodoCopias()
{
    QFETCH(QString, guardado);
    QFETCH(QString, tecleado);
    pf->set("Preferencias", "AutoBackupNumero", guardado);
    auto f = Abrir();
    if (!tecleado.isNull())
        Escribir(*f, testutil::editor<QWidget>(f.get(), "edAutoBackUpNumero"), tecleado);
    QVERIFY(Guardar(*f));
    QTEST(Clave("Preferencias", "AutoBackupNumero"), "grabado");
}

// The pickers: what each is opened on, what a choice or a cancel leaves,
// and what the save stores.
void TstPreferencias::selectores()
{
    pf->set("Preferencias", "Color", "255");   // red
    pf->set("Databases", "Path", "/datos/Databases");
    auto f = Abrir();

    QList<QColor> colorInicial;
    QColor eleccion(0x10, 0x20, 0x30);
    f->Dialogos.ElegirColor = [&](QWidget *, const QColor &inicial) {
        colorInicial << inicial;
        return eleccion;
    };
    auto *btColor = testutil::editor<QPushButton>(f.get(), "TBXButton3");
    auto *muestra = testutil::editor<QFrame>(f.get(), "colorset");
    QCOMPARE(muestra->palette().color(QPalette::Window), QColor(Qt::red));
    Pulsar(*f, btColor);
    QCOMPARE(muestra->palette().color(QPalette::Window), eleccion);
    eleccion = QColor();   // cancelled: the choice stays
    Pulsar(*f, btColor);
    QCOMPARE(muestra->palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
    // Each time on the stored colour, not on the one just chosen.
    QCOMPARE(colorInicial, (QList<QColor>{Qt::red, Qt::red}));

    QStringList inicios;
    QString carpeta = "/nueva/Databases";
    f->Dialogos.ElegirCarpeta = [&](QWidget *, const QString &inicio) {
        inicios << inicio;
        return carpeta;
    };
    Pulsar(*f, testutil::editor<QToolButton>(f.get(), "btPathDatabases"));
    carpeta.clear();
    Pulsar(*f, testutil::editor<QToolButton>(f.get(), "btPathDatabasesBackup"));
    // Opened where the folder lies; nothing there to start from for the backup.
    QCOMPARE(inicios, (QStringList{"/datos", ""}));
    QCOMPARE(testutil::editor<QLineEdit>(f.get(), "edPathDatabases")->text(), QString("/nueva/Databases"));
    QCOMPARE(testutil::editor<QLineEdit>(f.get(), "edPathDatabasesBackup")->text(), QString());

    QStringList pedido;
    f->Dialogos.ElegirFichero = [&](QWidget *, const QString &titulo, const QString &inicio, const QString &filtro) {
        pedido << titulo << inicio << filtro;
        return QStringLiteral("/export/salida");
    };
    Pulsar(*f, testutil::editor<QToolButton>(f.get(), "btFileExport"));
    QCOMPARE(pedido, (QStringList{"Definir fichero de intercambio", "", "EDI-vz (*.xml)"}));
    QCOMPARE(testutil::editor<QLineEdit>(f.get(), "edFileExport")->text(), QString("/export/salida.xml"));

    QVERIFY(Guardar(*f));
    QCOMPARE(Clave("Preferencias", "Color"), QString::number(0x302010));
    QCOMPARE(ColorAplicacion(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(Clave("Databases", "Path"), QString("/nueva/Databases"));
    QCOMPARE(Clave("Preferencias", "FileExport"), QString("/export/salida.xml"));
}

void TstPreferencias::idiomas_data()
{
    QTest::addColumn<QString>("idioma");       // stored "Idioma"
    QTest::addColumn<QString>("seleccion");    // the entry shown; empty: none
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("traductor");    // after the user picks an entry
    QTest::addColumn<QString>("enlace");

    QTest::newRow("translated") << "ingles.lng" << "ingles.lng" << "Preferences" << "Ann Smith" << "ann@example.com";
    // The file is gone: nothing selected, built-in texts, and the save stores "".
    QTest::newRow("file gone") << "frances.lng" << "" << "Preferencias" << "equipo de casmira"
                               << "http://www.casmira.net/publi/contacto.html";
}

void TstPreferencias::idiomas()
{
    QFETCH(QString, idioma);
    QFETCH(QString, seleccion);
    QDir(pf->path()).mkpath("idiomas");
    QFile lng(QDir(pf->path()).filePath("idiomas/ingles.lng"));
    QVERIFY(lng.open(QIODevice::WriteOnly));
    lng.write("145=Preferences\r\ntraducidoNombre=Ann Smith\r\ntraducidoMail=ann@example.com\r\n");
    lng.close();
    pf->set("Preferencias", "Idioma", idioma);

    {
        auto f = Abrir();
        auto *lista = testutil::editor<QComboBox>(f.get(), "idiomas");
        QCOMPARE(lista->currentIndex() < 0 ? QString() : lista->currentText(), seleccion);
        QTEST(f->windowTitle(), "titulo");
        QVERIFY(Guardar(*f));
        QCOMPARE(Clave("Preferencias", "Idioma"), seleccion);
    }

    // Picking an entry names the translator of the language the form opened in.
    auto f = Abrir();
    auto *traductor = testutil::editor<TkqwwwLabel>(f.get(), "traducidopor");
    QCOMPARE(traductor->text(), QString("equipo de casmira"));
    Elegir(*f, testutil::editor<QComboBox>(f.get(), "idiomas"), "ingles.lng");
    QTEST(traductor->text(), "traductor");
    QTEST(traductor->link(), "enlace");
    f->close();
    QCOMPARE(Clave("Preferencias", "Idioma"), seleccion);
}

// Before a language is chosen the translator's link has no address: a
// click on it opens nothing and says nothing, even with no browser to start.
void TstPreferencias::traductorSinEnlace()
{
    testutil::Navegador ausente;
    ausente.Quitar();
    auto f = Abrir();
    auto *traductor = testutil::editor<TkqwwwLabel>(f.get(), "traducidopor");
    QVERIFY(traductor->link().isEmpty());
    Mostrar(*f, traductor);
    QTRY_VERIFY(traductor->isVisible());
    QTest::mouseClick(traductor, Qt::LeftButton, {}, QPoint(4, traductor->height() / 2));
    QCOMPARE(pf->dialogs->texts(), QStringList());
    QVERIFY(f->isVisible());
}

// The program folder as the build lays it out, with its default.lng: the
// list shows it, chosen while "Idioma" names the built-in texts, and a save
// keeps naming them and makes or changes no file.
void TstPreferencias::idiomaPorDefecto_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("guardado");
    QTest::newRow("default") << "default" << "default.lng";
    QTest::newRow("default.lng") << "default.lng" << "default.lng";
    QTest::newRow("sin elegir") << "" << "";
}

void TstPreferencias::idiomaPorDefecto()
{
    QFETCH(QString, idioma);
    QFETCH(QString, guardado);
    const QDir carpeta(QDir(pf->path()).filePath("idiomas"));
    QVERIFY(carpeta.mkpath("."));
    QVERIFY(QFile::copy(SCHEMA_DIR "/idiomas/default.lng", carpeta.filePath("default.lng")));
    const QByteArray antes = testutil::leer(carpeta.filePath("default.lng"));
    pf->set("Preferencias", "Idioma", idioma);

    for (int vez = 0; vez < 2; ++vez) {
        auto f = Abrir();
        auto *lista = testutil::editor<QComboBox>(f.get(), "idiomas");
        QCOMPARE(lista->count(), 1);
        QCOMPARE(lista->itemText(0), QString("default.lng"));
        QCOMPARE(lista->currentIndex() < 0 ? QString() : lista->currentText(), guardado);
        QCOMPARE(f->windowTitle(), QString("Preferencias"));
        QVERIFY(Guardar(*f));
        QCOMPARE(Clave("Preferencias", "Idioma"), guardado);
    }
    QCOMPARE(carpeta.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"default.lng"});
    QCOMPARE(testutil::leer(carpeta.filePath("default.lng")), antes);
}

void TstPreferencias::cerrarNoEscribe_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("Cerrar") << "Cerrar";
    QTest::newRow("close box") << "Cierre";
    QTest::newRow("Escape") << "Escape";
}

// Whatever was changed, closing without saving leaves main.ini as it was,
// byte for byte.
void TstPreferencias::cerrarNoEscribe()
{
    QFETCH(QString, como);
    pf->set("Preferencias", "EURIBOR", "3,456");
    pf->set("Password", "ActivarPWD", "S");
    pf->set("Password", "Password", CodificarClaveAcceso("Vieja"));
    const QByteArray antes = testutil::leer(pf->ini());

    bool visto = false;
    QTimer::singleShot(0, this, [&] {
        auto *f = qobject_cast<TfrConfig *>(QApplication::activeModalWidget());
        if (!f)
            return;
        visto = true;
        f->Dialogos.ElegirColor = [](QWidget *, const QColor &) { return QColor(Qt::green); };
        Pulsar(*f, testutil::editor<QPushButton>(f, "TBXButton3"));
        Pulsar(*f, testutil::editor<QCheckBox>(f, "askOut"));
        Escribir(*f, testutil::editor<QLineEdit>(f, "edPassword"), "Nueva");
        Escribir(*f, testutil::editor<QWidget>(f, "edEURIBOR"), "4");
        Escribir(*f, testutil::editor<QLineEdit>(f, "edPathDatabases"), "/otra");
        if (como == "Cerrar")
            QTest::mouseClick(f->TBXButton2, Qt::LeftButton);
        else if (como == "Cierre")
            f->close();
        else
            QTest::keyClick(f->PageControl, Qt::Key_Escape);
    });
    MostrarConfiguracion();
    QVERIFY(visto);
    QCOMPARE(testutil::leer(pf->ini()), antes);
    QCOMPARE(pf->dialogs->texts(), QStringList());
    QVERIFY(!QFile::exists(QDir(pf->path()).filePath("comandos.ini")));
}

// A main.ini that cannot be written: the user is told, the form stays with
// its edits, and the same save goes through once the cause is gone.
void TstPreferencias::grabacionFallida()
{
    auto f = Abrir();
    Pulsar(*f, testutil::editor<QCheckBox>(f.get(), "askOut"));
    const QString apartado = pf->ini() + ".apartado";
    QVERIFY(QFile::rename(pf->ini(), apartado));
    QVERIFY(QDir(pf->path()).mkdir("main.ini"));

    QVERIFY(!Guardar(*f));
    QCOMPARE(pf->dialogs->shown.size(), 1);
    QVERIFY2(pf->dialogs->shown[0].text.startsWith("No se han podido guardar las preferencias.\r"), qPrintable(pf->dialogs->shown[0].text));
    QVERIFY(f->isVisible());
    QVERIFY(testutil::editor<QCheckBox>(f.get(), "askOut")->isChecked());

    QVERIFY(QDir(pf->path()).rmdir("main.ini"));
    QVERIFY(QFile::rename(apartado, pf->ini()));
    QVERIFY(Guardar(*f));
    QCOMPARE(Clave("Preferencias", "AskOut"), QString("S"));
    QCOMPARE(Clave("Preferencias", "Update"), QString("30.35"));
}

QTEST_MAIN(TstPreferencias)
#include "tst_preferencias.moc"
