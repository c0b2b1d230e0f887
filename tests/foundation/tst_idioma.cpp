/*
 * Checks form translation: when a Tfrdep_base form runs FormCreate(), its kqidioma reads the
 * language file named in main.ini under idiomas/ and replaces the texts of tagged widgets with the
 * values keyed by their Tag. TfrPrueba is a sample form with tagged and untagged widgets, a menu,
 * tabs and, on request, a table field, and kIngles is a sample language file. Further tests cover
 * which file gets picked, creation of the folder and of default.lng, the line parser
 * tkqidioma::LeerFichero, and the grey gradient painted by TfrRep_degradado.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "dmgen.h"
#include "kqidm.h"
#include "rep_base.h"
#include "rep_deg.h"
#include "testutil.h"

namespace {
// A form as the suite builds them: widgets with Tags, then FormCreate().
class TfrPrueba : public Tfrdep_base {
public:
    // A non-null argument only switches on opening the FMPAIS table and tagging its field 1. The
    // pointer itself is not kept.
    explicit TfrPrueba(QObject *conDatos = nullptr)
    {
        setWindowTitle(QStringLiteral("Ficha"));
        SetTag(this, 10);
        lbNombre = new QLabel(QStringLiteral("Nombre"), this);
        lbNombre->setObjectName(QStringLiteral("lbNombre"));
        SetTag(lbNombre, 12);
        lbLibre = new QLabel(QStringLiteral("Sin tag"), this);
        btGrabar = new QPushButton(QStringLiteral("Grabar"), this);
        SetTag(btGrabar, 13);
        cbActivo = new QCheckBox(QStringLiteral("Activo"), this);
        SetTag(cbActivo, 14);
        edNombre = new QLineEdit(QStringLiteral("texto"), this);
        // This shares Tag 12 with the label, yet the test expects a line edit to keep its text.
        SetTag(edNombre, 12);
        menu = new QMenu(QStringLiteral("Archivo"), this);
        SetTag(menu, 16);
        aSalir = menu->addAction(QStringLiteral("Salir"));
        SetTag(aSalir, 15);
        // Tab captions follow their page's Tag; a page without one keeps its caption.
        pestanas = new QTabWidget(this);
        // A tag of 0 leaves the page untagged, so its caption must stay as written.
        for (const auto &[titulo, tag] : {std::pair{"General", 9}, {"Sistema", 147}, {"Sin tag", 0}}) {
            auto *pagina = new QWidget(pestanas);
            if (tag)
                SetTag(pagina, tag);
            pestanas->addTab(pagina, QString::fromLatin1(titulo));
        }
        if (conDatos) {
            tabla = new TTable(QStringLiteral("FMPAIS"), this);
            tabla->Open();
            // The text for Tag 17 goes into this field's DisplayLabel. Field 0 has no Tag and
            // keeps its field name.
            tabla->Fields(1)->Tag = 17;
        }
        // This runs last so that every tagged widget exists when the translation goes through
        // them.
        FormCreate();
    }
    QLabel *lbNombre, *lbLibre;
    QPushButton *btGrabar;
    QCheckBox *cbActivo;
    QLineEdit *edNombre;
    QMenu *menu;
    QAction *aSalir;
    QTabWidget *pestanas;
    TTable *tabla = nullptr;
};

// On a failed open, QVERIFY records the failure and returns from this helper only, so the calling
// test carries on until its own checks fail.
void escribir(const QString &fichero, const QByteArray &bytes)
{
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Raw bytes of a language file with CRLF line ends and single-byte accented characters. The last
// line has no break and a key that is a name, not a number.
const QByteArray kIngles =
    "; interfaz en ingl\xE9s\r\n"
    "10=Espa\xF1" "a \x80\r\n"
    "12 = Name \r\n"
    "13=Save\r\n"
    "14=Act\xEDvo\r\n"
    "15=Quit\r\n"
    "16=File\r\n"
    "17=Descripci\xF3n\r\n"
    "9=G\xE9n\xE9ral\r\n"
    "147=System\r\n"
    "traducidoNombre=Ana Mu\xF1oz";
} // namespace

class TstIdioma : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translatesFormByTag()
    {
        testutil::ProgramFolder pf;
        QVERIFY(pf.ok);
        Tdmgeneral dm;
        QDir(pf.path()).mkpath(QStringLiteral("idiomas"));
        const QString fichero = QDir(pf.path()).filePath(QStringLiteral("idiomas/ingles.lng"));
        escribir(fichero, kIngles);
        // Read-only files are read as well: nothing is written to them.
        QFile::setPermissions(fichero, QFile::ReadOwner | QFile::ReadGroup);
        pf.set(QStringLiteral("Preferencias"), QStringLiteral("Idioma"), QStringLiteral("ingles.lng"));

        TfrPrueba form(&dm);
        QCOMPARE(form.kqidioma->objectName(), QStringLiteral("kqidioma"));
        QCOMPARE(form.kqidioma->NombreActual(), QStringLiteral("ingles.lng"));
        // The form's own Tag 10 translates its title, and the expected texts show the file's bytes
        // read as windows-1252.
        QCOMPARE(form.windowTitle(), QStringLiteral("España €"));
        // Blanks around '=' and at the end of the value are trimmed.
        QCOMPARE(form.lbNombre->text(), QStringLiteral("Name"));
        QCOMPARE(form.btGrabar->text(), QStringLiteral("Save"));
        QCOMPARE(form.cbActivo->text(), QStringLiteral("Actívo"));
        QCOMPARE(form.aSalir->text(), QStringLiteral("Quit"));
        QCOMPARE(form.menu->title(), QStringLiteral("File"));
        QCOMPARE(form.pestanas->tabText(0), QStringLiteral("Général"));
        QCOMPARE(form.pestanas->tabText(1), QStringLiteral("System"));
        QCOMPARE(form.pestanas->tabText(2), QStringLiteral("Sin tag"));
        QCOMPARE(form.tabla->Fields(1)->DisplayLabel, QStringLiteral("Descripción"));
        // No key for these: untagged label and other widget classes keep their texts.
        QCOMPARE(form.lbLibre->text(), QStringLiteral("Sin tag"));
        QCOMPARE(form.edNombre->text(), QStringLiteral("texto"));
        QCOMPARE(form.tabla->Fields(0)->DisplayLabel, form.tabla->Fields(0)->FieldName());
        // Lookups by name, outside a translation pass.
        QCOMPARE(form.kqidioma->Traduccion(QStringLiteral("traducidoNombre"), QString()), QStringLiteral("Ana Muñoz"));
        // A missing name gives back the default passed in.
        QCOMPARE(form.kqidioma->Traduccion(QStringLiteral("traducidoMail"), QStringLiteral("-")), QStringLiteral("-"));

        QFile f(fichero);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file's bytes must be unchanged after loading.
        QCOMPARE(f.readAll(), kIngles);
    }

    void cargarIdioma_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<bool>("creaDefault");
        // A null idioma writes no Idioma key at all.
        QTest::newRow("absent") << QString() << "Name default" << true;
        QTest::newRow("default.lng") << "default.lng" << "Nombre" << false;
        // Any name holding lower-case "default" leaves the built-in texts even though default.lng
        // has content. Default.lng, with a capital, is loaded like any other file.
        QTest::newRow("holds default") << "mi default" << "Nombre" << false;
        QTest::newRow("capital Default") << "Default.lng" << "Name D" << false;
        QTest::newRow("other language") << "ingles.lng" << "Name" << false;
        // An unknown file, like a missing key, falls back to default.lng.
        QTest::newRow("unknown name") << "frances.lng" << "Name default" << true;
    }
    void cargarIdioma()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, esperado);
        QFETCH(bool, creaDefault);
        testutil::ProgramFolder pf(false);
        if (!idioma.isNull())
            pf.set(QStringLiteral("Preferencias"), QStringLiteral("Idioma"), idioma);
        QDir idiomas(pf.path());
        idiomas.mkpath(QStringLiteral("idiomas"));
        idiomas.cd(QStringLiteral("idiomas"));
        escribir(idiomas.filePath(QStringLiteral("ingles.lng")), "12=Name\r\n");
        escribir(idiomas.filePath(QStringLiteral("Default.lng")), "12=Name D\r\n");
        // In the fallback rows, default.lng must not exist beforehand, so that its creation can be
        // checked.
        if (!creaDefault)
            escribir(idiomas.filePath(QStringLiteral("default.lng")), "12=Name default\r\n");

        TfrPrueba form;
        if (creaDefault) {
            // A fresh form falls back to "default.lng", created empty.
            QCOMPARE(form.lbNombre->text(), QStringLiteral("Nombre"));
            QCOMPARE(QFileInfo(idiomas.filePath(QStringLiteral("default.lng"))).size(), 0);
            // With content it translates the next form.
            escribir(idiomas.filePath(QStringLiteral("default.lng")), "12=Name default\r\n");
            TfrPrueba otro;
            QCOMPARE(otro.lbNombre->text(), esperado);
        } else {
            QCOMPARE(form.lbNombre->text(), esperado);
        }
        // ListarIdiomas must clear the list before filling it, so the prior entry has to be gone.
        QStringList lista{QStringLiteral("basura")};
        form.kqidioma->ListarIdiomas(lista);
        QVERIFY(lista.contains(QStringLiteral("ingles.lng")));
        QVERIFY(!lista.contains(QStringLiteral("basura")));
    }

    void missingFolderIsCreated()
    {
        testutil::ProgramFolder pf(false);
        TfrPrueba form;
        // With no idiomas folder, the form creates it together with default.lng, and the texts
        // stay untranslated.
        QVERIFY(QFileInfo::exists(QDir(pf.path()).filePath(QStringLiteral("idiomas/default.lng"))));
        QCOMPARE(form.lbNombre->text(), QStringLiteral("Nombre"));
    }

    void unusableFolderIsQuiet()
    {
        // "idiomas" taken by a plain file: no folder, no file, no message.
        testutil::ProgramFolder pf(false);
        escribir(QDir(pf.path()).filePath(QStringLiteral("idiomas")), "x");
        TfrPrueba form;
        QCOMPARE(form.lbNombre->text(), QStringLiteral("Nombre"));
        // A lookup by number with no usable file returns the given default.
        QCOMPARE(form.kqidioma->Traduccion(12, QStringLiteral("def")), QStringLiteral("def"));
        QVERIFY(pf.dialogs->shown.isEmpty());
    }

    void parsing_data()
    {
        QTest::addColumn<QByteArray>("datos");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("valor");   // null: key absent
        QTest::newRow("blanks around =") << QByteArray("12 = Hola \r\n") << "12" << "Hola";
        // The first occurrence wins even when its value is empty.
        QTest::newRow("empty value") << QByteArray("12=\r\n12=otro") << "12" << "";
        QTest::newRow("first key wins") << QByteArray("12=uno\r\n12=dos\r\n") << "12" << "uno";
        // Bytes below a space are dropped anywhere, so the tab inside 1\t2 joins the key into 12,
        // and the stray bytes after the value add nothing.
        QTest::newRow("control bytes dropped") << QByteArray("1\t2=Ho\x01la\x1f\n\r") << "12" << "Hola";
        QTest::newRow("line without =") << QByteArray("12 Hola\r\n13=x") << "12" << QString();
        QTest::newRow("last line without break") << QByteArray("11=x\r\n12=Hola") << "12" << "Hola";
        // An LF alone is dropped as a control byte rather than ending the line, so the next line
        // runs into the value.
        QTest::newRow("only CR ends a line") << QByteArray("12=a\n13=b") << "12" << "a13=b";
        QTest::newRow("value split at first =") << QByteArray("12=a=b") << "12" << "a=b";
        QTest::newRow("keys are case-sensitive") << QByteArray("traducidonombre=x") << "traducidoNombre" << QString();
        // The trailing non-breaking space survives, unlike the plain blanks trimmed in the first
        // row.
        QTest::newRow("windows-1252") << QByteArray("12=Espa\xF1" "a \x80\xA0") << "12" << QString::fromUtf8("España €\u00A0");
        // Values are cut to 255 characters: 300 'a's give 255.
        QTest::newRow("value of 255 characters")
            << QByteArray("12=").append(QByteArray(300, 'a')) << "12" << QString(255, u'a');
    }
    void parsing()
    {
        QFETCH(QByteArray, datos);
        QFETCH(QString, clave);
        QFETCH(QString, valor);
        const QHash<QString, QString> claves = tkqidioma::LeerFichero(datos);
        // A null expected value means the key must be absent. An empty one means the key is
        // present with an empty value.
        QCOMPARE(claves.contains(clave), !valor.isNull());
        if (!valor.isNull())
            QCOMPARE(claves.value(clave), valor);
    }

    void gradient_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::addColumn<QPoint>("punto");
        QTest::addColumn<int>("gris");   // -1: not checked
        // Rows with -1 only check that the form paints at exactly the requested size.
        QTest::newRow("1x1") << QSize(1, 1) << QPoint(0, 0) << -1;
        QTest::newRow("15 high") << QSize(200, 15) << QPoint(0, 7) << -1;
        QTest::newRow("30 high") << QSize(300, 30) << QPoint(1, 1) << -1;
        // Bands of 20 px; the frame takes the last band's colour.
        QTest::newRow("600 high, band 1") << QSize(400, 600) << QPoint(1, 25) << 0xFC;
        QTest::newRow("600 high, frame") << QSize(400, 600) << QPoint(0, 300) << 0xD0;
        // More bands than grey shades: black, not wrapped round.
        QTest::newRow("very wide") << QSize(3000, 20) << QPoint(0, 10) << 0;
    }
    void gradient()
    {
        QFETCH(QSize, tamano);
        QFETCH(QPoint, punto);
        QFETCH(int, gris);
        testutil::ProgramFolder pf(false);
        TfrRep_degradado form;
        form.FormCreate();
        // FormCreate() must make the window frameless.
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        // Clearing the minimum size lets resize() reach sizes as small as 1x1, so the size
        // comparison holds.
        form.setMinimumSize(0, 0);
        form.resize(tamano);
        QCOMPARE(form.size(), tamano);
        // grab() renders the widget into a pixmap, so its pixels can be checked without showing
        // the form.
        const QImage img = form.grab().toImage();
        QCOMPARE(img.size(), tamano);
        if (gris >= 0)
            QCOMPARE(img.pixelColor(punto), QColor(gris, gris, gris));
    }
};

QTEST_MAIN(TstIdioma)
#include "tst_idioma.moc"
