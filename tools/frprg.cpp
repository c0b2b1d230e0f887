/*
 * Stores, removes and edits program links in main.ini. Each link is a key of [Programas] plus a
 * section of the same title that holds filename and dirini. GuardarEnlace checks the title with
 * MotivoTituloNoValido before any write and throws ETituloEnlace when the title is refused.
 * BorrarEnlace erases the section only for a title that passes the same check. The
 * Tfreditarprograma dialog is filled by CargarEnlace and keeps the start folder in step with the
 * program through filenameChange. On "Guardar cambios" it hands its three texts to GuardarEnlace
 * and closes only when that call returns without throwing.
 */
#include "frprg.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ctllog.h"
#include "kqcomando.h"
#include "kqidm.h"
#include "kqini.h"
#include "upath.h"

namespace {

// Section and key names shared by the write, read and delete paths; kProgramas is the section that
// lists the links.
const QString kProgramas = QStringLiteral("Programas");
const QString kFilename = QStringLiteral("filename");
const QString kDirini = QStringLiteral("dirini");

// Sections of main.ini that the suite itself keeps.
const QStringList &SeccionesPropias()
{
    // Built once, on the first call. MotivoTituloNoValido compares titles against these without
    // regard to case, so "main" and "MAIN" are both refused.
    static const QStringList secciones{
        QStringLiteral("Preferencias"), QStringLiteral("Databases"), QStringLiteral("Password"),
        QStringLiteral("Agencia"),      QStringLiteral("Main"),      QStringLiteral("pagina"),
        QStringLiteral("programas"),    QStringLiteral("paises"),    QStringLiteral("Web")};
    return secciones;
}

// The folder part of a path: no trailing separator but for the root, and
// empty when the path names no folder.
QString CarpetaDe(const QString &ruta)
{
    // Only '/' is looked for. "a/b/c" gives "a/b", "/usr" gives "/", and "prog" gives an empty
    // string.
    const qsizetype barra = ruta.lastIndexOf(u'/');
    if (barra < 0)
        return QString();
    return barra == 0 ? QStringLiteral("/") : ruta.left(barra);
}

// Sets the object name and the Tag of one of the dialog's labels in a single call.
void Etiqueta(QLabel *l, const char *nombre, int tag)
{
    l->setObjectName(QLatin1String(nombre));
    SetTag(l, tag);
}

} // namespace

QString QuitarComillas(const QString &texto)
{
    // Works on a copy, because remove() acts in place and the argument is const; "\"/a b/c\""
    // becomes "/a b/c".
    return QString(texto).remove(u'"');
}

QString MotivoTituloNoValido(const QString &titulo)
{
    // Every check runs on the trimmed text, so "   " is refused as empty and "  ;x" is refused as
    // a comment.
    const QString t = titulo.trimmed();
    if (t.isEmpty())
        return QStringLiteral("El enlace necesita un título.");
    // Any line break, bracket or equals sign is refused, because the title becomes both a key and
    // a section header of main.ini.
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'['), QChar(u']'), QChar(u'=')})
        if (t.contains(c))
            return QStringLiteral("El título de un enlace no puede contener saltos de línea, \"[\", \"]\" ni \"=\".");
    if (t.startsWith(u';') || t.startsWith(u'#'))
        return QStringLiteral("El título de un enlace no puede empezar por \";\" ni \"#\".");
    // The message quotes the trimmed title the caller passed, not the stored section's spelling.
    for (const QString &s : SeccionesPropias())
        if (t.compare(s, Qt::CaseInsensitive) == 0)
            return QStringLiteral("\"%1\" es una sección de la configuración del programa: elija otro título.").arg(t);
    // A null string means the title is accepted; callers test isEmpty().
    return QString();
}

void GuardarEnlace(const QString &titulo, const QString &programa, const QString &dirini)
{
    // The settings file trims names when it reads them back: trimmed here,
    // the key and the section stay one name.
    const QString t = QuitarComillas(titulo).trimmed();
    // Validated before any write, so a refused title leaves main.ini untouched.
    const QString motivo = MotivoTituloNoValido(t);
    if (!motivo.isEmpty())
        throw ETituloEnlace(motivo);
    // The list entry is written first, with an empty value, then the section's two keys.
    EscribirIni(kProgramas, t, QString());
    // Quotes are removed from the program and folder as well, so a pasted "\"/a b/c\"" is stored
    // bare.
    EscribirIni(t, kFilename, QuitarComillas(programa));
    EscribirIni(t, kDirini, QuitarComillas(dirini));
}

void BorrarEnlace(const QString &titulo)
{
    // Works on a KqIniFile of FicheroIni() directly; the list key is deleted with the title
    // exactly as given.
    KqIniFile ini(FicheroIni());
    ini.deleteKey(kProgramas, titulo);
    // The section is erased only when the title could name a link. A title such as "Main" loses
    // its [Programas] entry, but the suite's own [Main] section stays.
    if (MotivoTituloNoValido(titulo).isEmpty())
        ini.eraseSection(titulo.trimmed());
}

// Builds the fixed-size dialog, installs the default pickers and wires the buttons. FormCreate
// runs last, after every child exists.
Tfreditarprograma::Tfreditarprograma(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("freditarprograma"));
    setWindowTitle(QStringLiteral("Enlace de programa."));
    SetTag(this, 219);

    // The buttons call these members rather than QFileDialog directly, so other pickers can be
    // assigned before the dialog is shown.
    ElegirPrograma = [](QWidget *padre, const QString &inicio) {
        return QFileDialog::getOpenFileName(padre, QString(), inicio);
    };
    ElegirCarpeta = [](QWidget *padre, const QString &inicio) {
        return QFileDialog::getExistingDirectory(padre, QString(), inicio);
    };

    auto *lbTitulo = new QLabel(QStringLiteral("Titulo"), this);
    Etiqueta(lbTitulo, "lbTitulo", 39);
    titulo = new QLineEdit(this);
    titulo->setObjectName(QStringLiteral("titulo"));
    lbTitulo->setBuddy(titulo);

    auto *lbPrograma = new QLabel(QStringLiteral("Programa"), this);
    Etiqueta(lbPrograma, "lbPrograma", 220);
    filename = new QLineEdit(this);
    filename->setObjectName(QStringLiteral("filename"));
    lbPrograma->setBuddy(filename);
    btfilename = new QToolButton(this);
    btfilename->setObjectName(QStringLiteral("btfilename"));
    btfilename->setText(QStringLiteral("..."));

    auto *lbDirectorio = new QLabel(QStringLiteral("Directorio inicial"), this);
    Etiqueta(lbDirectorio, "lbDirectorio", 221);
    dirini = new QLineEdit(this);
    dirini->setObjectName(QStringLiteral("dirini"));
    lbDirectorio->setBuddy(dirini);
    btdirini = new QToolButton(this);
    btdirini->setObjectName(QStringLiteral("btdirini"));
    btdirini->setText(QStringLiteral("..."));

    TBXButton1 = new QPushButton(QStringLiteral("Guardar cambios"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    SetTag(TBXButton1, 222);
    TBXButton2 = new QPushButton(QStringLiteral("Cancelar"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    SetTag(TBXButton2, 197);

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(lbTitulo, 0, 0, 1, 2);
    rejilla->addWidget(titulo, 1, 0, 1, 2);
    rejilla->addWidget(lbPrograma, 2, 0, 1, 2);
    rejilla->addWidget(filename, 3, 0);
    rejilla->addWidget(btfilename, 3, 1);
    rejilla->addWidget(lbDirectorio, 4, 0, 1, 2);
    rejilla->addWidget(dirini, 5, 0);
    rejilla->addWidget(btdirini, 5, 1);
    rejilla->setVerticalSpacing(2);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(TBXButton1);
    botones->addWidget(TBXButton2);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(rejilla);
    principal->addStretch(1);
    principal->addLayout(botones);
    // Fixed size: the layouts only place the widgets inside 335 by 146 pixels.
    setFixedSize(335, 146);

    // Every text change, whether typed or set by code, reaches filenameChange. CargarEnlace relies
    // on this when it sets the program before the folder.
    connect(filename, &QLineEdit::textChanged, this, &Tfreditarprograma::filenameChange);
    connect(btfilename, &QToolButton::clicked, this, [this] {
        EjecutarComando([this] {
            // The picker starts in the folder of the current program, with quotes removed. A text
            // with no '/' gives it an empty start.
            const QString elegido = ElegirPrograma(this, CarpetaDe(QuitarComillas(filename->text())));
            // An empty answer means the picker was cancelled, so the edit keeps its text and no
            // textChanged fires.
            if (!elegido.isEmpty())
                filename->setText(elegido);
        }, lcControls());
    });
    connect(btdirini, &QToolButton::clicked, this, [this] {
        EjecutarComando([this] {
            const QString elegida = ElegirCarpeta(this, QuitarComillas(dirini->text()));
            if (!elegida.isEmpty())
                dirini->setText(elegida);
        }, lcControls());
    });
    // An exception from GuardarEnlace stops TBXButton1Click before accept(), so the dialog stays
    // open with its texts.
    connect(TBXButton1, &QPushButton::clicked, this, [this] { EjecutarComando([this] { TBXButton1Click(); }, lcControls()); });
    // Cancelling rejects without writing anything.
    connect(TBXButton2, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void Tfreditarprograma::CargarEnlace(const QString &t)
{
    // An empty title means a new link: the title edit is enabled, and filenameChange fills it from
    // the program name.
    m_nuevo = t.isEmpty();
    titulo->setEnabled(m_nuevo);
    titulo->setText(t);
    if (m_nuevo)
        return;
    // The program first: its change fills the start folder, which the
    // stored one then replaces.
    filename->setText(LeerIni(t, kFilename));
    dirini->setText(LeerIni(t, kDirini));
}

void Tfreditarprograma::filenameChange(const QString &texto)
{
    // A path typed or pasted between quotes gives folder and title without them.
    const QString ruta = QuitarComillas(texto).trimmed();
    dirini->setText(CarpetaDe(ruta));
    // With no '/' in the path, lastIndexOf gives -1, so mid(0) takes the whole path as the title.
    if (m_nuevo)
        titulo->setText(ruta.mid(ruta.lastIndexOf(u'/') + 1));
}

void Tfreditarprograma::TBXButton1Click()
{
    // GuardarEnlace validates the title and may throw; accept() is reached only after all three
    // writes.
    GuardarEnlace(titulo->text(), filename->text(), dirini->text());
    accept();
}
