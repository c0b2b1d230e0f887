/*
 * Finds common programs on this system and saves a link for each, and shows a modal dialog that
 * lists, adds, edits and deletes the saved links. In detection, DetectarProgramas runs every row
 * of TablaProgramas through DetectarPrograma. That expands each pattern with ExpandirRuta, which
 * draws its "$system" folders from CarpetasSistema, and the row's first absolute executable path
 * is saved with GuardarEnlace. The dialog TfrProgramas reads the link titles from the [programas]
 * section of the ini file and reloads them after every edit or delete. Its button and key actions
 * all run through Comando.
 */
#include "fmprgs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ctllog.h"
#include "frprg.h"
#include "kqcomando.h"
#include "kqidm.h"
#include "kqini.h"
#include "udialog.h"
#include "uexe.h"
#include "upath.h"

namespace {

// The Windows folders the stored links were made for. A path under a drive letter
// is never absolute here, so nothing under them is ever found.
const QString kCarpetaWindows = QStringLiteral("c:\\windows");
const QString kCarpetaProgramas = QStringLiteral("c:\\archivos de programa");

// Holds the folders set by EstablecerCarpetasSistema in a function-local static. Empty means
// nothing has been set, so CarpetasSistema falls back to the system's folders.
QStringList &CarpetasPuestas()
{
    static QStringList carpetas;
    return carpetas;
}

// Adds the folder in its cleaned form, and only if that form is not already present. For example,
// "/usr/bin/" and a later "/usr/bin" both clean to "/usr/bin", so only one entry is kept and PATH
// order decides its place.
void Anadir(QStringList &carpetas, const QString &carpeta)
{
    // A relative PATH entry would search wherever the program was started from.
    if (carpeta.isEmpty() || !QDir::isAbsolutePath(carpeta))
        return;
    const QString limpia = QDir::cleanPath(carpeta);
    if (!carpetas.contains(limpia))
        carpetas << limpia;
}

// Runs an action through EjecutarComando with the controls log and drops its boolean result.
template <class Orden>
void Comando(Orden orden)
{
    EjecutarComando(orden, lcControls());
}

} // namespace

// Row order is the order of detection. Every row has an empty start folder, so each saved link
// gets one.
const QList<TProgramaComun> &TablaProgramas()
{
    static const QList<TProgramaComun> tabla{
        {QStringLiteral("Oo Write 2.1"), {QStringLiteral("$system/lowriter"), QStringLiteral("$system/oowriter")}, {}},
        {QStringLiteral("Oo Math 2.1"), {QStringLiteral("$system/lomath"), QStringLiteral("$system/oomath")}, {}},
        {QStringLiteral("Ms-Word"), {QStringLiteral("$programs\\Microsoft Office\\office11\\winword.exe")}, {}},
        {QStringLiteral("Ms-Excell"), {QStringLiteral("$programs\\Microsoft Office\\office11\\excel.exe")}, {}},
        {QStringLiteral("OutLook"), {QStringLiteral("$programs\\Outlook Express\\msimn.exe")}, {}},
        {QStringLiteral("FireFox"),
         {QStringLiteral("$system/firefox"), QStringLiteral("$system/firefox-esr"),
          QStringLiteral("$system/org.mozilla.firefox")},
         {}},
        {QStringLiteral("iexplorer"), {QStringLiteral("$programs\\Internet Explorer\\iexplore.exe")}, {}},
        {QStringLiteral("Palm desktop"), {QStringLiteral("$programs\\palmonce\\palm.exe")}, {}},
        {QStringLiteral("calculadora"),
         {QStringLiteral("$system/gnome-calculator"), QStringLiteral("$system/kcalc"), QStringLiteral("$system/mate-calc"),
          QStringLiteral("$system/galculator"), QStringLiteral("$system/qalculate-gtk"), QStringLiteral("$system/xcalc"),
          QStringLiteral("$system/org.gnome.Calculator"), QStringLiteral("$system/org.kde.kcalc")},
         {}},
        {QStringLiteral("Diccionario"), {QStringLiteral("$system/goldendict")}, {}},
        {QStringLiteral("gaim"),
         {QStringLiteral("$system/pidgin"), QStringLiteral("$system/gaim"), QStringLiteral("$system/im.pidgin.Pidgin")},
         {}},
        {QStringLiteral("Messenger"), {QStringLiteral("$programs\\msn messenger\\msnmsgr.exe")}, {}},
    };
    return tabla;
}

// A folder list that has been set is returned as it stands, without cleaning or removing
// duplicates. Otherwise the list is rebuilt on every call. PATH is split on ':' and empty or
// relative entries are skipped, so an empty PATH leaves only the fixed folders.
QStringList CarpetasSistema()
{
    if (!CarpetasPuestas().isEmpty())
        return CarpetasPuestas();
    QStringList carpetas;
    for (const QString &c : qEnvironmentVariable("PATH").split(u':'))
        Anadir(carpetas, c);
    for (const QString &c : {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                             QStringLiteral("/snap/bin"), QStringLiteral("/var/lib/flatpak/exports/bin"),
                             QDir::home().filePath(QStringLiteral(".local/share/flatpak/exports/bin"))})
        Anadir(carpetas, c);
    return carpetas;
}

void EstablecerCarpetasSistema(const QStringList &carpetas)
{
    CarpetasPuestas() = carpetas;
}

// Only the first occurrence is replaced, so a pattern naming a token twice keeps the second one.
void ReemplazarToken(const QString &token, QString &ruta, const QString &valor)
{
    const qsizetype i = ruta.indexOf(token);
    if (i >= 0)
        ruta.replace(i, token.size(), valor);
}

// "$windows" is replaced first, then "$system" once for each folder, with the result cleaned, and
// then "$programs" in every result. For example, "$system/kcalc" with folders {"/usr/bin", "/bin"}
// gives {"/usr/bin/kcalc", "/bin/kcalc"}. If CarpetasSistema is empty, a "$system" pattern gives
// no paths at all. A pattern without "$system" is returned once and uncleaned.
QStringList ExpandirRuta(const QString &patron)
{
    const QString sistema = QStringLiteral("$system");
    QString ruta = patron;
    ReemplazarToken(QStringLiteral("$windows"), ruta, kCarpetaWindows);
    QStringList rutas;
    if (ruta.contains(sistema)) {
        for (const QString &carpeta : CarpetasSistema()) {
            QString r = ruta;
            ReemplazarToken(sistema, r, carpeta);
            rutas << QDir::cleanPath(r);
        }
    } else {
        rutas << ruta;
    }
    for (QString &r : rutas)
        ReemplazarToken(QStringLiteral("$programs"), r, kCarpetaProgramas);
    return rutas;
}

// The first match wins, and the patterns and folders after it are not tried. The isAbsolute test
// turns away paths that are relative on this system.
bool DetectarPrograma(const TProgramaComun &fila)
{
    for (const QString &patron : fila.rutas) {
        for (const QString &ruta : ExpandirRuta(patron)) {
            const QFileInfo fi(ruta);
            if (fi.isAbsolute() && fi.isFile() && fi.isExecutable()) {
                GuardarEnlace(fila.titulo, ruta, fila.dirini);
                return true;
            }
        }
    }
    return false;
}

// The search runs inside EjecutarComando, and titulos collects only the rows that were saved. The
// return value is EjecutarComando's own result. Either way, encontrados receives the titles
// collected.
bool DetectarProgramas(QStringList *encontrados)
{
    QStringList titulos;
    const bool hecho = EjecutarComando([&titulos] {
        for (const TProgramaComun &fila : TablaProgramas())
            if (DetectarPrograma(fila))
                titulos << fila.titulo;
    }, lcControls());
    if (encontrados)
        *encontrados = titulos;
    return hecho;
}

QString AvisoDeteccion(const QStringList &encontrados)
{
    // "proceso finalizado" alone would not tell an empty search from a
    // useful one.
    if (encontrados.isEmpty())
        return QStringLiteral("proceso finalizado\rNo se ha encontrado en este ordenador ninguno de los programas "
                              "que se buscan; el menú no cambia.");
    return QStringLiteral("proceso finalizado\rProgramas encontrados, con su enlace en el menú: %1.")
        .arg(encontrados.join(QStringLiteral(", ")));
}

// The event filter is installed on the list so that its Delete key reaches eventFilter. FormCreate
// comes last because it fills listProgramas, which must exist by then.
TfrProgramas::TfrProgramas(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frProgramas"));
    setWindowTitle(QStringLiteral("Enlaces con programas"));
    SetTag(this, 116);

    listProgramas = new QListWidget(this);
    listProgramas->setObjectName(QStringLiteral("listProgramas"));
    listProgramas->setSelectionMode(QAbstractItemView::SingleSelection);
    {
        QFont f = listProgramas->font();
        f.setPixelSize(13);
        listProgramas->setFont(f);
    }
    listProgramas->installEventFilter(this);

    TBXButton1 = new QPushButton(QStringLiteral("Añadir"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    SetTag(TBXButton1, 117);
    btEditar = new QPushButton(QStringLiteral("Editar"), this);
    btEditar->setObjectName(QStringLiteral("btEditar"));
    SetTag(btEditar, 118);
    btBorrar = new QPushButton(QStringLiteral("Borrar"), this);
    btBorrar->setObjectName(QStringLiteral("btBorrar"));
    SetTag(btBorrar, 55);
    TBXButton4 = new QPushButton(QStringLiteral("Cerrar"), this);
    TBXButton4->setObjectName(QStringLiteral("TBXButton4"));
    SetTag(TBXButton4, 119);
    // Return in the list must not press a button.
    for (QPushButton *b : {TBXButton1, btEditar, btBorrar, TBXButton4})
        b->setAutoDefault(false);

    auto *botones = new QVBoxLayout;
    botones->addWidget(TBXButton1);
    botones->addWidget(btEditar);
    botones->addWidget(btBorrar);
    botones->addStretch(1);
    botones->addWidget(TBXButton4);
    auto *principal = new QHBoxLayout(this);
    principal->addWidget(listProgramas, 1);
    principal->addLayout(botones);
    // Layout sizes are overridden by this fixed 360×240 window.
    setFixedSize(360, 240);

    connect(listProgramas, &QListWidget::itemSelectionChanged, this, &TfrProgramas::listProgramasClick);
    // A double click edits the selected item, which with single selection is normally the one
    // clicked.
    connect(listProgramas, &QListWidget::itemDoubleClicked, this, [this] { Comando([this] { EditarEnlace(false); }); });
    connect(TBXButton1, &QPushButton::clicked, this, [this] { Comando([this] { EditarEnlace(true); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { Comando([this] { EditarEnlace(false); }); });
    connect(btBorrar, &QPushButton::clicked, this, [this] { Comando([this] { BorrarEnlace(); }); });
    // Closing the dialog ends the exec in MostrarProgramas or in any other caller.
    connect(TBXButton4, &QPushButton::clicked, this, &QDialog::close);

    FormCreate();
}

void TfrProgramas::FormCreate()
{
    Tfrdep_base::FormCreate();
    CargarListaEnlaces();
}

// The reloaded list starts with no selection, so calling listProgramasClick here leaves Editar and
// Borrar disabled until an item is picked.
void TfrProgramas::CargarListaEnlaces()
{
    listProgramas->clear();
    listProgramas->addItems(KqIniFile(FicheroIni()).sectionKeys(QStringLiteral("programas")));
    listProgramasClick();
}

bool TfrProgramas::HaySeleccion() const
{
    return !listProgramas->selectedItems().isEmpty();
}

void TfrProgramas::listProgramasClick()
{
    btEditar->setEnabled(HaySeleccion());
    btBorrar->setEnabled(HaySeleccion());
}

// A new link opens the edit dialog with an empty title. The list is reloaded after exec however
// the dialog was closed, so any changes it saved appear.
void TfrProgramas::EditarEnlace(bool nuevo)
{
    if (!nuevo && !HaySeleccion())
        return;
    Tfreditarprograma f(this);
    f.CargarEnlace(nuevo ? QString() : listProgramas->selectedItems().first()->text());
    f.exec();
    CargarListaEnlaces();
}

// The "::" prefix calls the global BorrarEnlace, which removes the stored link, rather than this
// method recursively. The list reloads even if the user answers No.
void TfrProgramas::BorrarEnlace()
{
    if (!HaySeleccion())
        return;
    const QString titulo = listProgramas->selectedItems().first()->text();
    if (MensajeDlg(QStringLiteral("¿Esta seguro de borrar el enlace ") + titulo + u'?', 0, {mbYes, mbNo}, 10) == mbYes)
        ::BorrarEnlace(titulo);
    CargarListaEnlaces();
}

// A Delete key press on the list is consumed so that nothing else handles it. All other events go
// to the base filter.
bool TfrProgramas::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == listProgramas && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Delete) {
        Comando([this] { BorrarEnlace(); });
        return true;
    }
    return Tfrdep_base::eventFilter(objeto, evento);
}

// The dialog lives on the stack for a single modal run and is destroyed when exec returns.
void MostrarProgramas()
{
    TfrProgramas f;
    f.exec();
}
