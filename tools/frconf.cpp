/*
 * Holds the application preferences in one TPreferencias value and edits it in a four-page dialog.
 * Leer and Grabar map each field to a key of the Preferencias, Databases or Password section, with
 * flags stored as S or N. Each page fills its controls from the value in Cargar and copies them
 * back in Volcar; only the system page can refuse, giving back a message and the editor to focus.
 * TfrConfig reads the value once in FormCreate. On save it starts from that copy, lets the system
 * page check and fill first, then the other pages, writes the value and closes. File, folder and
 * colour choosers are functions in TDialogosConfig, set by the dialog and called by the pages.
 */
#include "frconf.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

#include "ctllog.h"
#include "kqAutoRunCheckBox.h"
#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqidm.h"
#include "kqini.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "rxedit.h"
#include "uexe.h"
#include "umsg.h"
#include "upath.h"
#include "useg.h"
#include "utipo.h"

namespace {
// Section names of the settings file used by Leer and Grabar.
const QString kPref = QStringLiteral("Preferencias");
const QString kDatabases = QStringLiteral("Databases");
const QString kPassword = QStringLiteral("Password");

// A flag as stored: true is "S", false is "N".
QString SiNo(bool valor) { return valor ? QStringLiteral("S") : QStringLiteral("N"); }

// A tag of 0 means the box gets no tag.
QCheckBox *Casilla(const QString &nombre, const QString &texto, int tag, QWidget *padre)
{
    auto *c = new QCheckBox(texto, padre);
    c->setObjectName(nombre);
    if (tag)
        SetTag(c, tag);
    return c;
}

QLabel *Etiqueta(const QString &nombre, const QString &texto, int tag, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    SetTag(l, tag);
    return l;
}

QLineEdit *Edit(const QString &nombre, QWidget *padre)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(nombre);
    return e;
}

// The folder that holds what a path names: a folder dialog opened there
// shows the named folder among its neighbours.
QString CarpetaDe(const QString &ruta)
{
    // Example: "C:/datos/base" gives "C:/datos", while an empty path stays empty.
    return ruta.isEmpty() ? QString() : QFileInfo(ruta).path();
}

// The period the backup itself falls back to when the key holds no period.
constexpr int PeriodoCopiasDefecto = 20;

// A whole number of at least 1, as the backup period must be; else the default.
int PeriodoCopias(const QString &texto)
{
    bool ok = false;
    // Spaces around the number are allowed, so " 5 " gives 5, while "0", "-3", "abc" or an empty
    // key all give 20.
    const int n = texto.trimmed().toInt(&ok);
    return ok && n >= 1 ? n : PeriodoCopiasDefecto;
}
} // namespace

TPreferencias TPreferencias::Leer()
{
    TPreferencias p;
    p.autoBackup = LeerIniSiNo(kPref, QStringLiteral("AutoBackup"));
    // PeriodoCopias keeps the period at 1 or more whatever the key holds.
    p.autoBackupNumero = PeriodoCopias(LeerIni(kPref, QStringLiteral("AutoBackupNumero")));
    p.autoCheckWeb = LeerIniSiNo(kPref, QStringLiteral("AutoCheckWeb"));
    p.askOut = LeerIniSiNo(kPref, QStringLiteral("askOut"));
    p.pathDatabases = LeerIni(kDatabases, QStringLiteral("Path"));
    p.pathBackup = LeerIni(kDatabases, QStringLiteral("PathBackup"));
    p.fileExport = LeerIni(kPref, QStringLiteral("FileExport"));
    p.activarPWD = LeerIniSiNo(kPassword, QStringLiteral("activarPWD"));
    // Kept in its stored, encoded form; TConfigSistema::Volcar replaces it only with the encoded
    // form of a newly typed password.
    p.password = LeerIni(kPassword, QStringLiteral("Password"));
    p.maximizar = LeerIniSiNo(kPref, QStringLiteral("Maximizar"));
    p.euribor = LeerIni(kPref, QStringLiteral("EURIBOR"));
    // The colour is read through ColorAplicacion rather than a key of its own here; Grabar stores
    // it under "Color" as an integer.
    p.color = ColorAplicacion();
    p.pantallaInicial = LeerIniSiNo(kPref, QStringLiteral("PantallaInicial"));
    p.inicioTips = LeerIniSiNo(kPref, QStringLiteral("InicioTips"));
    p.idioma = LeerIni(kPref, QStringLiteral("Idioma"));
    return p;
}

// Writes the fields one key at a time. A write that throws IniError stops the rest, and
// TBXButton1Click reports it.
void TPreferencias::Grabar() const
{
    EscribirIni(kPref, QStringLiteral("AutoBackup"), SiNo(autoBackup));
    EscribirIni(kPref, QStringLiteral("AutoBackupNumero"), QString::number(autoBackupNumero));
    EscribirIni(kPref, QStringLiteral("AutoCheckWeb"), SiNo(autoCheckWeb));
    EscribirIni(kPref, QStringLiteral("AskOut"), SiNo(askOut));
    EscribirIni(kDatabases, QStringLiteral("Path"), pathDatabases);
    EscribirIni(kDatabases, QStringLiteral("PathBackup"), pathBackup);
    EscribirIni(kPref, QStringLiteral("FileExport"), fileExport);
    EscribirIni(kPassword, QStringLiteral("ActivarPWD"), SiNo(activarPWD));
    EscribirIni(kPassword, QStringLiteral("Password"), password);
    EscribirIni(kPref, QStringLiteral("Maximizar"), SiNo(maximizar));
    EscribirIni(kPref, QStringLiteral("EURIBOR"), euribor);
    EscribirIni(kPref, QStringLiteral("Color"), QString::number(EnteroDesdeColor(color)));
    EscribirIni(kPref, QStringLiteral("PantallaInicial"), SiNo(pantallaInicial));
    EscribirIni(kPref, QStringLiteral("InicioTips"), SiNo(inicioTips));
    EscribirIni(kPref, QStringLiteral("Idioma"), idioma);
}

TConfigGeneral::TConfigGeneral(const TDialogosConfig &dialogos, QWidget *parent) : QWidget(parent), FDialogos(dialogos)
{
    edMaximizar = Casilla(QStringLiteral("edMaximizar"), QStringLiteral("Máximar pantalla al iniciar"), 155, this);
    autoCheckWeb = Casilla(QStringLiteral("autoCheckWeb"), QStringLiteral("Comprobar nuevas versiones al iniciar"), 153, this);
    // The start-with-computer box takes no part in Cargar or Volcar; it is set up only through its
    // id.
    kqAutoRunCheckBox1 = new TkqAutoRunCheckBox(QStringLiteral("Iniciar con el ordenador"), this);
    kqAutoRunCheckBox1->setObjectName(QStringLiteral("kqAutoRunCheckBox1"));
    kqAutoRunCheckBox1->setId(QStringLiteral("duvodivUZ"));
    askOut = Casilla(QStringLiteral("askOut"), QStringLiteral("Preguntar al salir"), 154, this);
    PantallaInicial = Casilla(QStringLiteral("PantallaInicial"), QStringLiteral("Mostrar pantalla inicial"), 157, this);
    InicioTips = Casilla(QStringLiteral("InicioTips"), QStringLiteral("Mostrar \"Aviso del dia\" al inicio del programa"), 158, this);

    TBXButton3 = new QPushButton(QStringLiteral("Color aplicación"), this);
    TBXButton3->setObjectName(QStringLiteral("TBXButton3"));
    TBXButton3->setAutoDefault(false);
    SetTag(TBXButton3, 156);
    colorset = new QFrame(this);
    colorset->setObjectName(QStringLiteral("colorset"));
    colorset->setFrameShape(QFrame::Box);
    colorset->setFixedSize(40, 20);
    colorset->setAutoFillBackground(true);
    // Choosing a colour runs through EjecutarComando, like the other buttons of the form.
    connect(TBXButton3, &QPushButton::clicked, this, [this] { EjecutarComando([this] { TBXButton3Click(); }, lcControls()); });

    auto *color = new QHBoxLayout;
    color->addWidget(TBXButton3);
    color->addWidget(colorset);
    color->addStretch();
    auto *l = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{edMaximizar, autoCheckWeb, kqAutoRunCheckBox1, askOut, PantallaInicial, InicioTips})
        l->addWidget(w);
    l->addLayout(color);
    l->addStretch();
}

void TConfigGeneral::Cargar(const TPreferencias &p)
{
    edMaximizar->setChecked(p.maximizar);
    autoCheckWeb->setChecked(p.autoCheckWeb);
    askOut->setChecked(p.askOut);
    PantallaInicial->setChecked(p.pantallaInicial);
    InicioTips->setChecked(p.inicioTips);
    PonerColor(p.color);
}

void TConfigGeneral::Volcar(TPreferencias &p) const
{
    p.maximizar = edMaximizar->isChecked();
    p.autoCheckWeb = autoCheckWeb->isChecked();
    p.askOut = askOut->isChecked();
    p.pantallaInicial = PantallaInicial->isChecked();
    p.inicioTips = InicioTips->isChecked();
    // FColor holds the last colour picked, or the one loaded by Cargar.
    p.color = FColor;
}

void TConfigGeneral::TBXButton3Click()
{
    // The dialog opens on the stored colour, not on one chosen just before.
    const QColor c = FDialogos.ElegirColor(this, ColorAplicacion());
    // A cancelled colour dialog returns an invalid colour, which leaves the choice as it was.
    if (c.isValid())
        PonerColor(c);
}

void TConfigGeneral::PonerColor(const QColor &c)
{
    // Records the colour for Volcar and shows it in the sample frame.
    FColor = c;
    QPalette pal = colorset->palette();
    pal.setColor(QPalette::Window, c);
    colorset->setPalette(pal);
}

TConfigSistema::TConfigSistema(QWidget *parent) : QWidget(parent)
{
    lbEURIBOR = Etiqueta(QStringLiteral("lbEURIBOR"), QStringLiteral("Tipo de interés actual"), 150, this);
    edEURIBOR = new TRxCalcEdit(this);
    edEURIBOR->setObjectName(QStringLiteral("edEURIBOR"));
    // Two decimals, the same precision Volcar stores.
    edEURIBOR->SetDecimales(2);
    lbEURIBOR->setBuddy(edEURIBOR);

    autoBackup = Casilla(QStringLiteral("autoBackup"), QStringLiteral("Realizar copias de seguridad automaticamente"), 152, this);
    edAutoBackUpNumero = new TRxSpinEdit(this);
    edAutoBackUpNumero->setObjectName(QStringLiteral("edAutoBackUpNumero"));
    // A backup every n-th start: n of at least 1, and up to what the
    // backup reads from the key (a whole number).
    edAutoBackUpNumero->setRange(1, std::numeric_limits<int>::max());
    // Emptied, it stands for what the key means when it holds no period.
    edAutoBackUpNumero->SetValorVacio(PeriodoCopiasDefecto);
    // Starting value until Cargar sets the stored period.
    edAutoBackUpNumero->SetValue(PeriodoCopiasDefecto);

    edActivarPWD = Casilla(QStringLiteral("edActivarPWD"), QStringLiteral("Usar clave para acceder"), 151, this);
    edActivarPWD->setToolTip(QStringLiteral("Marque esta opción si desea que la aplicación le pida una clave al entrar"));
    // A plain edit, not the suite's edit with history: a password must
    // never reach "comandos.ini". It shows what is typed, so a slip of the
    // finger does not lock the agency out.
    edPassword = Edit(QStringLiteral("edPassword"), this);
    edPassword->setPlaceholderText(QStringLiteral("Nueva clave"));
    edPassword->setVisible(false);
    // Ticking shows the password edit; unticking hides and empties it.
    connect(edActivarPWD, &QCheckBox::toggled, this, &TConfigSistema::edActivarPWDChange);

    auto *g = new QGridLayout(this);
    g->addWidget(lbEURIBOR, 0, 0);
    g->addWidget(edEURIBOR, 0, 1);
    g->addWidget(autoBackup, 1, 0);
    g->addWidget(edAutoBackUpNumero, 1, 1);
    g->addWidget(edActivarPWD, 2, 0);
    g->addWidget(edPassword, 2, 1);
    g->setRowStretch(3, 1);
}

void TConfigSistema::Cargar(const TPreferencias &p)
{
    double euribor = 0;
    // An empty key leaves euribor at 0, so the edit shows 0.
    if (p.euribor.trimmed().isEmpty() || LeerNumero(p.euribor, &euribor))
        edEURIBOR->SetValue(euribor);
    else
        edEURIBOR->setText(p.euribor);   // shown as stored, so the save can name it
    autoBackup->setChecked(p.autoBackup);
    edAutoBackUpNumero->SetValue(p.autoBackupNumero);
    // Records whether the lock was on when the form opened; Volcar uses it to decide whether an
    // empty password may keep the stored one.
    FBloqueoActivo = p.activarPWD;
    edActivarPWD->setChecked(p.activarPWD);
    // The stored password is encoded, so the edit starts empty, and typing there replaces it.
    edPassword->clear();
    // Called directly because setChecked emits toggled only when the state changes, and the box
    // may already hold that state.
    edActivarPWDChange();
}

// error and editor must point to valid storage; they are written only when false is returned.
bool TConfigSistema::Volcar(TPreferencias &p, QString *error, QWidget **editor) const
{
    const double euribor = edEURIBOR->Value();
    // Text that does not parse fails before the range is checked.
    if (!edEURIBOR->TextoValido() || !TipoInteresValido(euribor)) {
        *error = QStringLiteral("El tipo de interés debe ser un número entre %1 y %2.")
                     .arg(FormatoNumero(TipoInteresMinimo, 0), FormatoNumero(TipoInteresMaximo, 0));
        *editor = edEURIBOR;
        return false;
    }
    // Rounded to two decimals, as the edit shows it; within the range nothing is grouped.
    p.euribor = FormatoNumero(euribor, 2);
    p.autoBackup = autoBackup->isChecked();
    // The spin range keeps this at 1 or more.
    p.autoBackupNumero = int(edAutoBackUpNumero->Value());

    // Four cases. A lock that is off clears the password, and a typed password is encoded and
    // stored. An empty edit keeps the stored password only if the lock was already on and one is
    // stored. Otherwise the save is refused.
    p.activarPWD = edActivarPWD->isChecked();
    if (!p.activarPWD) {
        p.password.clear();
    } else if (!edPassword->text().isEmpty()) {
        p.password = CodificarClaveAcceso(edPassword->text());
    } else if (!FBloqueoActivo || p.password.isEmpty()) {
        // A lock that was off keeps no old password: ticking it again must
        // not bring back one that was perhaps forgotten.
        *error = QStringLiteral("Escriba la clave de acceso: sin ella no se puede activar la protección.");
        *editor = edPassword;
        return false;
    }
    return true;
}

void TConfigSistema::edActivarPWDChange()
{
    edPassword->setVisible(edActivarPWD->isChecked());
    // Also empties the edit, so a password typed and then unticked is not saved later.
    if (!edActivarPWD->isChecked())
        edPassword->clear();
}

TConfigRutas::TConfigRutas(const TDialogosConfig &dialogos, QWidget *parent) : QWidget(parent), FDialogos(dialogos)
{
    auto *g = new QGridLayout(this);
    int fila = 0;
    // Each path takes two rows: the caption across both columns, then the edit with its browse
    // button. fila is captured by reference and moves on by two at each call.
    auto agregar = [&](QLabel *etiqueta, QLineEdit *edit, const QString &nombreBoton) {
        auto *boton = new QToolButton(this);
        boton->setObjectName(nombreBoton);
        boton->setText(QStringLiteral("..."));
        etiqueta->setBuddy(edit);
        g->addWidget(etiqueta, fila++, 0, 1, 2);
        g->addWidget(edit, fila, 0);
        g->addWidget(boton, fila++, 1);
        return boton;
    };
    edPathDatabases = Edit(QStringLiteral("edPathDatabases"), this);
    edPathDatabasesBackup = Edit(QStringLiteral("edPathDatabasesBackup"), this);
    edFileExport = Edit(QStringLiteral("edFileExport"), this);
    QToolButton *btBases = agregar(Etiqueta(QStringLiteral("lbPathDatabases"), QStringLiteral("Ubicacion de la base de datos"), 160, this),
                                   edPathDatabases, QStringLiteral("btPathDatabases"));
    QToolButton *btCopia = agregar(Etiqueta(QStringLiteral("lbPathDatabasesBackup"), QStringLiteral("Copia de seguridad"), 159, this),
                                   edPathDatabasesBackup, QStringLiteral("btPathDatabasesBackup"));
    QToolButton *btExportar = agregar(Etiqueta(QStringLiteral("lbFileExport"), QStringLiteral("Path exportacion de datos"), 161, this),
                                      edFileExport, QStringLiteral("btFileExport"));
    // The three paths fill rows 0 to 5, and row 6 takes the spare space.
    g->setRowStretch(fila, 1);

    connect(btBases, &QToolButton::clicked, this,
            [this] { EjecutarComando([this] { ElegirCarpeta(edPathDatabases); }, lcControls()); });
    connect(btCopia, &QToolButton::clicked, this,
            [this] { EjecutarComando([this] { ElegirCarpeta(edPathDatabasesBackup); }, lcControls()); });
    connect(btExportar, &QToolButton::clicked, this, [this] { EjecutarComando([this] { ElegirFichero(); }, lcControls()); });
}

void TConfigRutas::Cargar(const TPreferencias &p)
{
    edPathDatabases->setText(p.pathDatabases);
    edPathDatabasesBackup->setText(p.pathBackup);
    edFileExport->setText(p.fileExport);
}

void TConfigRutas::Volcar(TPreferencias &p) const
{
    p.pathDatabases = edPathDatabases->text();
    p.pathBackup = edPathDatabasesBackup->text();
    p.fileExport = edFileExport->text();
}

void TConfigRutas::ElegirCarpeta(QLineEdit *edit)
{
    // Starts in the folder that holds the current path; a cancelled dialog returns empty and
    // leaves the edit as it was.
    const QString carpeta = FDialogos.ElegirCarpeta(this, CarpetaDe(edit->text()));
    if (!carpeta.isEmpty())
        edit->setText(carpeta);
}

void TConfigRutas::ElegirFichero()
{
    // Opens in the folder of the current export file, filtered to XML.
    QString fichero = FDialogos.ElegirFichero(this, QStringLiteral("Definir fichero de intercambio"), CarpetaDe(edFileExport->text()),
                                              QStringLiteral("EDI-vz (*.xml)"));
    if (fichero.isEmpty())
        return;
    // A name without an extension gets ".xml", so "export" becomes "export.xml", while "datos.txt"
    // is kept as typed.
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".xml");
    edFileExport->setText(fichero);
}

TConfigIdioma::TConfigIdioma(tkqidioma *idioma, QWidget *parent) : QWidget(parent), FIdioma(idioma)
{
    QLabel *lbIdioma = Etiqueta(QStringLiteral("lbIdioma"), QStringLiteral("Selección de idioma"), 162, this);
    // Filled from the language list in Cargar, not here.
    idiomas = new QComboBox(this);
    idiomas->setObjectName(QStringLiteral("idiomas"));
    idiomas->setEditable(false);
    lbIdioma->setBuddy(idiomas);

    lbTraducido = Etiqueta(QStringLiteral("lbTraducido"), QStringLiteral("Idioma traducido por..."), 166, this);
    QFont subrayada = lbTraducido->font();
    subrayada.setUnderline(true);
    lbTraducido->setFont(subrayada);
    // A name, not a text of the interface: it carries no Tag.
    traducidopor = new TkqwwwLabel(QStringLiteral("equipo de casmira"), this);
    traducidopor->setObjectName(QStringLiteral("traducidopor"));

    tkqlabelInfo1 = new tkqlabelInfo(QStringLiteral("Puede generar nuevos idiomas incluyendo un fichero con una estructura similar "
                                                    "a la de default.lng en el direcotrio \\idiomas"),
                                      this);
    tkqlabelInfo1->setObjectName(QStringLiteral("tkqlabelInfo1"));
    SetTag(tkqlabelInfo1, 163);

    // Only a choice of the user changes the translator shown.
    connect(idiomas, &QComboBox::activated, this, &TConfigIdioma::idiomasChange);

    auto *traductor = new QHBoxLayout;
    traductor->addWidget(lbTraducido);
    traductor->addWidget(traducidopor);
    traductor->addStretch();
    auto *l = new QVBoxLayout(this);
    l->addWidget(lbIdioma);
    l->addWidget(idiomas);
    l->addLayout(traductor);
    l->addWidget(tkqlabelInfo1);
    l->addStretch();
}

void TConfigIdioma::Cargar(const TPreferencias &p)
{
    QStringList lista;
    // The list is rebuilt on each load, so language files added since the last load are offered.
    FIdioma->ListarIdiomas(lista);
    idiomas->clear();
    idiomas->addItems(lista);
    // A language whose file is gone selects nothing. A name holding
    // "default" keeps the built-in texts, which default.lng holds: that is
    // the entry it stands for, so a save keeps it.
    int i = lista.indexOf(p.idioma);
    if (i < 0 && p.idioma.contains(QLatin1String("default")))
        i = lista.indexOf(QStringLiteral("default.lng"));
    idiomas->setCurrentIndex(i);
}

void TConfigIdioma::Volcar(TPreferencias &p) const
{
    // With no selection, an empty language name is stored.
    p.idioma = idiomas->currentIndex() < 0 ? QString() : idiomas->currentText();
}

void TConfigIdioma::idiomasChange()
{
    // Read from the language the form was opened in: the chosen one is
    // applied only after a save.
    traducidopor->setText(FIdioma->Traduccion(QStringLiteral("traducidoNombre"), traducidopor->text()));
    traducidopor->SetLink(FIdioma->Traduccion(QStringLiteral("traducidoMail"),
                                              QStringLiteral("http://") + PortalWeb() + QStringLiteral("/publi/contacto.html")));
}

// A fixed-size dialog with only a title bar and a close button.
TfrConfig::TfrConfig(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frConfig"));
    setWindowTitle(QStringLiteral("Preferencias"));
    SetTag(this, 145);

    // Set before the pages are built, because General and Rutas are given Dialogos at
    // construction.
    Dialogos.ElegirCarpeta = [](QWidget *padre, const QString &inicio) {
        return QFileDialog::getExistingDirectory(padre, QString(), inicio);
    };
    Dialogos.ElegirFichero = [](QWidget *padre, const QString &titulo, const QString &inicio, const QString &filtro) {
        // The export file is written later by the publisher: it need not exist.
        return QFileDialog::getSaveFileName(padre, titulo, inicio, filtro, nullptr, QFileDialog::DontConfirmOverwrite);
    };
    // Opens on the colour passed in; a cancel returns an invalid colour.
    Dialogos.ElegirColor = [](QWidget *padre, const QColor &inicial) { return QColorDialog::getColor(inicial, padre); };

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    General = new TConfigGeneral(Dialogos, PageControl);
    General->setObjectName(QStringLiteral("tabGeneral"));
    Sistema = new TConfigSistema(PageControl);
    Sistema->setObjectName(QStringLiteral("tabSistema"));
    Rutas = new TConfigRutas(Dialogos, PageControl);
    Rutas->setObjectName(QStringLiteral("tabRutas"));
    Idioma = new TConfigIdioma(kqidioma, PageControl);
    Idioma->setObjectName(QStringLiteral("tabIdioma"));
    // Page, tab title and tag, in tab order.
    const std::pair<QWidget *, std::pair<QString, int>> pestanas[] = {
        {General, {QStringLiteral("General"), 9}},
        {Sistema, {QStringLiteral("Sistema"), 147}},
        {Rutas, {QStringLiteral("Rutas"), 148}},
        {Idioma, {QStringLiteral("Idioma"), 149}},
    };
    for (const auto &[pagina, titulo] : pestanas) {
        PageControl->addTab(pagina, titulo.first);
        SetTag(pagina, titulo.second);
    }
    // The form opens on the language page.
    PageControl->setCurrentWidget(Idioma);

    TBXButton1 = new QPushButton(QStringLiteral("Guardar preferencias"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    SetTag(TBXButton1, 146);
    TBXButton2 = new QPushButton(QStringLiteral("Cerrar"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    SetTag(TBXButton2, 119);
    // Return in an edit must not save and close the form.
    for (QPushButton *b : {TBXButton1, TBXButton2})
        b->setAutoDefault(false);
    connect(TBXButton1, &QPushButton::clicked, this, [this] { EjecutarComando([this] { TBXButton1Click(); }, lcControls()); });
    connect(TBXButton2, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(TBXButton1);
    botones->addWidget(TBXButton2);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(PageControl, 1);
    principal->addLayout(botones);
    setMinimumSize(367, 225);
    // The layout fixes the dialog to its size hint, so it cannot be resized.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Runs last because it fills the pages built above.
    FormCreate();
}

void TfrConfig::FormCreate()
{
    Tfrdep_base::FormCreate();
    const QColor color = ColorAplicacion();
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // The tab widget gets the same palette, so its pages share the application colour.
    PageControl->setPalette(p);

    // Kept for the save, which starts from this copy, so fields the pages leave alone, such as a
    // kept password, stay as read.
    FLeidas = TPreferencias::Leer();
    General->Cargar(FLeidas);
    Sistema->Cargar(FLeidas);
    Rutas->Cargar(FLeidas);
    Idioma->Cargar(FLeidas);
}

void TfrConfig::TBXButton1Click()
{
    TPreferencias p = FLeidas;
    QString error;
    QWidget *editor = nullptr;
    // The system page goes first because only it can refuse. On refusal nothing is written, and
    // its tab is shown with the named editor focused.
    if (!Sistema->Volcar(p, &error, &editor)) {
        PageControl->setCurrentWidget(Sistema);
        ShowMessage(error);
        editor->setFocus();
        return;
    }
    // These pages cannot refuse; each one overwrites only its own fields of p.
    General->Volcar(p);
    Rutas->Volcar(p);
    Idioma->Volcar(p);
    try {
        // If Grabar throws IniError, the message gives the reason and the form stays open with the
        // edits.
        p.Grabar();
    } catch (const IniError &e) {
        ShowMessage(QStringLiteral("No se han podido guardar las preferencias.\r") + QString::fromUtf8(e.what()));
        return;
    }
    // Closes only after the whole value has been written.
    accept();
}

void MostrarConfiguracion()
{
    // Modal. The dialog lives on the stack and reads the settings anew each time it is opened.
    TfrConfig f;
    f.exec();
}
