// The main window's actions, menus, tool bar and the commands they run.
#include "main.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QUrl>

#include "fravs.h"
#include "frplan.h"
#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqidm.h"
#include "kqini.h"
#include "kqlauncher.h"
#include "kqscript.h"
#include "lsavs.h"
#include "lsinm.h"
#include "lsinmgp.h"
#include "udialog.h"
#include "udll.h"
#include "uexe.h"
#include "uinmueble.h"
#include "upath.h"
#include "useg.h"
#include "uvernet.h"
#include "vzlog.h"

namespace {
// The program links submenu keeps at most this many entries.
constexpr int kMaxProgramas = 15;
} // namespace

// Creates every shared action through one helper that names it, sets its tool tip and routes its
// trigger through Comando. The pointers are written into the header's members, which CrearMenus
// and CrearBarra reuse, so this must run before either of them.
void Tfrmain::CrearAcciones()
{
    // Hints are tool tips only: the status bar keeps its panels.
    auto accion = [this](QAction *&a, const char *nombre, const QString &caption, const QString &hint,
                         std::function<void()> orden) {
        a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setToolTip(hint);
        // Each trigger goes through Comando rather than straight to the command, so whatever
        // Comando does around a command applies to every action alike; the command is moved into
        // the slot, one per action.
        connect(a, &QAction::triggered, this, [this, orden = std::move(orden)] { Comando(orden); });
    };
    accion(aInm_Modificar, "aInm_Modificar", QStringLiteral("Modificar inmueble"), QStringLiteral("Modificar un inmueble"),
           [this] { aInm_ModificarExecute(); });
    accion(aDatosvz, "aDatosvz", QStringLiteral("Datos propios"), QStringLiteral("Datos propios"),
           [this] { aDatosvzExecute(); });
    accion(aInm_Nuevo, "aInm_Nuevo", QStringLiteral("Nuevo inmueble"), QStringLiteral("Introducir un nuevo inmueble"),
           [this] { aInm_NuevoExecute(); });
    accion(aInm_Borrar, "aInm_Borrar", QStringLiteral("Borrar inmueble"),
           QStringLiteral("Borrar un inmueble de la base de datos"), [this] { aInm_BorrarExecute(); });
    accion(aSalir, "aSalir", QStringLiteral("Salir"), QStringLiteral("Cerrar la aplicacion"), [this] { close(); });
    accion(aPublicar, "aPublicar", QStringLiteral("Publicar datos"), QStringLiteral("Enviar y pubicar datos a la WEB"),
           [this] { aPublicarExecute(); });
    accion(aIrweb, "aIrweb", QStringLiteral("Ir a la Web"), QStringLiteral("Acudir a la pagina principal"),
           [this] { aIrwebExecute(); });
    accion(aBuscarInmueble, "aBuscarInmueble", QStringLiteral("Búsqueda avanzada"), QStringLiteral("Estado de filtro"),
           [this] { aBuscarInmuebleExecute(); });
    accion(acalculadora, "acalculadora", QStringLiteral("Cálculo de couta"), QStringLiteral("Calculo de couta"),
           [this] { acalculadoraExecute(); });
    accion(aAcercade, "aAcercade", QStringLiteral("Acerca de..."), QStringLiteral("Acerca de ,,,"),
           [this] { aAcercadeExecute(); });
    accion(aAyuda, "aAyuda", QStringLiteral("Ayuda en linea"), QStringLiteral("Ayuda online de la aplicación"),
           [this] { FormHelp(); });
    aAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    accion(AvisoDia, "AvisoDia", QStringLiteral("Aviso del dia..."), QStringLiteral("Aviso del día"),
           [this] { AvisoDiaExecute(); });
    accion(aActualizaDatos, "aActualizaDatos", QStringLiteral("Actulizar datos"),
           QStringLiteral("Actualizar datos de la regilla"), [this] { aActualizaDatosExecute(); });
    // Repeating a search has no tool tip and starts disabled, so F3 does nothing until something
    // enables the action.
    accion(aBusqueda, "aBusqueda", QStringLiteral("Repetir búsqueda"), QString(), [this] { aBusquedaExecute(); });
    aBusqueda->setShortcut(QKeySequence(Qt::Key_F3));
    // ApplicationShortcut lets F3 reach the action while another window of the application has
    // focus, not only this one.
    aBusqueda->setShortcutContext(Qt::ApplicationShortcut);
    aBusqueda->setEnabled(false);
}

// Builds the menu bar with three helpers: menu makes a titled submenu, entrada adds a new action
// wired through Comando, and conAccion adds one of the shared actions from CrearAcciones. A
// non-zero tag is attached with SetTag, and zero leaves the item untagged. It reads pnPrincipal
// and pnFiltro for the Ver checks and fills mrulist and mTemas, so the tool bar and the filter
// dock must exist before it runs.
void Tfrmain::CrearMenus()
{
    auto *barraMenu = menuBar();
    barraMenu->setObjectName(QStringLiteral("menuPrincipal"));
    auto menu = [this](QWidget *padre, const char *nombre, const QString &titulo, int tag) {
        auto *m = new QMenu(titulo, padre);
        m->setObjectName(QString::fromLatin1(nombre));
        if (tag)
            SetTag(m, tag);
        return m;
    };
    // An entry of its own caption, or an action with its caption and a Tag.
    auto entrada = [this](QMenu *m, const char *nombre, const QString &caption, int tag, std::function<void()> orden) {
        auto *a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(nombre));
        if (tag)
            SetTag(a, tag);
        connect(a, &QAction::triggered, this, [this, orden = std::move(orden)] { Comando(orden); });
        return a;
    };
    // Shared actions are tagged at the point they are added; the tool bar shows the same action
    // objects, so the tag travels with them.
    auto conAccion = [](QMenu *m, QAction *a, int tag) {
        m->addAction(a);
        if (tag)
            SetTag(a, tag);
    };

    QMenu *archivo = menu(barraMenu, "mArchivo", QStringLiteral("Archivo"), 187);
    conAccion(archivo, aDatosvz, 199);
    archivo->addSeparator();
    conAccion(archivo, aInm_Nuevo, 240);
    archivo->addSeparator();
    conAccion(archivo, aInm_Modificar, 241);
    archivo->addSeparator();
    entrada(archivo, "TBXItem13", QStringLiteral("Demandas / Avisadores"), 242, [this] { TBXItem13Click(); });
    archivo->addSeparator();
    QMenu *listados = menu(archivo, "mListados", QStringLiteral("Listados"), 243);
    entrada(listados, "TBXItem14", QStringLiteral("Listado de cartera"), 244, [this] { TBXItem14Click(); });
    entrada(listados, "TBXItem23", QStringLiteral("Inmuebles agrupados por provincia"), 245, [this] { TBXItem23Click(); });
    entrada(listados, "TBXItem24", QStringLiteral("Listado de demandas"), 0, [this] { TBXItem24Click(); });
    archivo->addMenu(listados);
    archivo->addSeparator();
    // Runs the same command as aPublicar, publishing to FicheroExportacion(); the entry below
    // passes an empty file name instead.
    entrada(archivo, "TBXItem7", QStringLiteral("Exportar datos"), 246, [this] { aPublicarExecute(); });
    entrada(archivo, "TBXItem8", QStringLiteral("Exportar datos como..."), 247, [this] { TBXItem8Click(); });
    archivo->addSeparator();
    entrada(archivo, "TBXItem26", QStringLiteral("Cargar SQL..."), 0, [this] { TBXItem26Click(); });
    archivo->addSeparator();
    conAccion(archivo, aSalir, 189);
    barraMenu->addMenu(archivo);

    QMenu *ver = menu(barraMenu, "mVer", QStringLiteral("Ver"), 249);
    // A check mark while the bar is shown.
    auto vista = [&](const char *nombre, const QString &caption, int tag, QWidget *barra) {
        auto *a = ver->addAction(caption);
        a->setObjectName(QString::fromLatin1(nombre));
        SetTag(a, tag);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, barra, &QWidget::setVisible);
        return a;
    };
    auto *verPanel = vista("mVerPanel", QStringLiteral("Panel Principal"), 250, pnPrincipal);
    // Keeps the check in step when the bar is hidden or shown by other means, such as closing the
    // dock from its own button.
    connect(pnPrincipal, &QToolBar::visibilityChanged, verPanel, &QAction::setChecked);
    auto *verFiltro = vista("mVerFiltro", QStringLiteral("Filtro"), 251, pnFiltro);
    connect(pnFiltro, &QDockWidget::visibilityChanged, verFiltro, &QAction::setChecked);
    ver->addSeparator();
    entrada(ver, "mVerActualizar", QStringLiteral("Actualizar datos"), 252, [this] { aActualizaDatosExecute(); });
    barraMenu->addMenu(ver);

    QMenu *herramientas = menu(barraMenu, "mHerramientas", QStringLiteral("Herramientas"), 253);
    entrada(herramientas, "TBXItem5", QStringLiteral("Cálculo de cuota"), 254, [this] { acalculadoraExecute(); });
    herramientas->addSeparator();
    entrada(herramientas, "TBXItem11", QStringLiteral("Hacer copia de seguridad ¡ahora!"), 255,
            [this] { TBXItem11Click(); });
    herramientas->addSeparator();
    // These two are added with plain addAction, not conAccion, so they get no tag here.
    herramientas->addAction(aBuscarInmueble);
    herramientas->addAction(aBusqueda);
    herramientas->addSeparator();
    barraMenu->addMenu(herramientas);

    QMenu *complementos = menu(barraMenu, "mComplementos", QStringLiteral("Complementos"), 257);
    entrada(complementos, "TBXItem17", QStringLiteral("Instalación automática de programas"), 0,
            [this] { TBXItem17Click(); });
    complementos->addSeparator();
    entrada(complementos, "TBXItem19", QStringLiteral("Configurar programas"), 258, [this] { TBXItem19Click(); });
    complementos->addSeparator();
    // Created empty; CargarMenuProgramas fills it from the ini file.
    mrulist = menu(complementos, "mrulist", QStringLiteral("Programas"), 259);
    complementos->addMenu(mrulist);
    barraMenu->addMenu(complementos);

    QMenu *opciones = menu(barraMenu, "mOpciones", QStringLiteral("Options"), 260);
    mTemas = menu(opciones, "mTemas", QStringLiteral("Temas y aspecto"), 261);
    // The group makes the theme entries exclusive, so checking one unchecks the rest.
    auto *grupo = new QActionGroup(mTemas);
    const QString actual = QApplication::style()->name();
    for (const QString &tema : QStyleFactory::keys()) {
        auto *a = mTemas->addAction(tema);
        a->setCheckable(true);
        // Style names are compared without case, since a factory key such as Fusion may come back
        // from QStyle::name() as fusion; the running style's entry starts checked.
        a->setChecked(tema.compare(actual, Qt::CaseInsensitive) == 0);
        grupo->addAction(a);
        // The theme name is captured by value, so each entry keeps its own name after the loop
        // ends.
        connect(a, &QAction::triggered, this, [this, tema] { Comando([this, tema] { cambioTema(tema); }); });
    }
    opciones->addMenu(mTemas);
    opciones->addSeparator();
    entrada(opciones, "TBXItem4", QStringLiteral("Preferencias"), 145, [this] { TBXItem4Click(); });
    barraMenu->addMenu(opciones);

    QMenu *ayuda = menu(barraMenu, "mAyuda", QStringLiteral("Ayuda"), 262);
    conAccion(ayuda, aAyuda, 263);
    ayuda->addSeparator();
    entrada(ayuda, "Actualizaraplicacion1", QStringLiteral("Comprobar nueva versión"), 264,
            [this] { Actualizaraplicacion1Click(); });
    ayuda->addSeparator();
    conAccion(ayuda, AvisoDia, 265);
    entrada(ayuda, "TBXItem10", QStringLiteral("Enviar sugerencias o errores"), 266, [this] { TBXItem10Click(); });
    entrada(ayuda, "TBXItem16", QStringLiteral("Foro del programa"), 267, [this] { TBXItem16Click(); });
    entrada(ayuda, "TBXItem30", QStringLiteral("Bug tracker (control de errores)"), 0, [this] { TBXItem30Click(); });
    ayuda->addSeparator();
    conAccion(ayuda, aIrweb, 268);
    ayuda->addSeparator();
    entrada(ayuda, "TBXItem18", QStringLiteral("Haz una donación"), 167, [this] { TBXItem18Click(); });
    ayuda->addSeparator();
    conAccion(ayuda, aAcercade, 120);
    barraMenu->addMenu(ayuda);
}

// Lays out the tool bar with text-only buttons and the shared actions in a fixed order, with a
// separator between each pair and none after the last: nine actions give eight separators.
// aInm_Borrar is tagged here because it is on the tool bar but on no menu.
void Tfrmain::CrearBarra()
{
    pnPrincipal = addToolBar(QStringLiteral("Panel Principal"));
    pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
    pnPrincipal->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SetTag(aInm_Borrar, 8);
    const QList<QAction *> botones = {aInm_Nuevo, aInm_Modificar, aInm_Borrar, aActualizaDatos, aBuscarInmueble,
                                      acalculadora, aIrweb, aAyuda, aSalir};
    for (int i = 0; i < botones.size(); ++i) {
        pnPrincipal->addAction(botones[i]);
        if (i + 1 < botones.size())
            pnPrincipal->addSeparator();
    }
}

// ---------------------------------------------------------------- commands

void Tfrmain::aDatosvzExecute() { MostrarDatosPropios(); }

// Code -1 is what every new-property request passes to AbrirInmueble.
void Tfrmain::aInm_NuevoExecute()
{
    AbrirInmueble(-1);
}

void Tfrmain::aInm_ModificarExecute()
{
    // With an empty grid or no current row, modifying falls back to creating a new property;
    // otherwise the row's COD column gives the code.
    const int fila = gridmain->FilaActual();
    if (modelo->rowCount() == 0 || fila < 0) {
        aInm_NuevoExecute();
        return;
    }
    AbrirInmueble(gridmain->Valor(fila, QStringLiteral("COD")).toInt());
}

void Tfrmain::aInm_BorrarExecute()
{
    // With no row there is nothing chosen: code 0 may be a property too.
    const QVariant codigo = modelo->Codigo(gridmain->FilaActual());
    if (codigo.isNull())
        return;
    if (MensajeDlg(QStringLiteral("¿Desea borrar este registro?"), 0, {mbYes, mbNo}, 10) != mbYes)
        return;
    // The same delete as the property form's: rows, pictures and the code.
    BorrarInmueble(codigo.toInt());
    RecargarFiltro();
    modelo->Cargar(modelo->Filtro());
    // Row 0 exists only when there are rows, so an empty result leaves no current row; the count
    // panel shows the new total either way.
    if (modelo->rowCount() > 0)
        gridmain->SetFilaActual(0);
    status[2]->setText(QStringLiteral("Número de registro: %1").arg(modelo->rowCount()));
}

void Tfrmain::TBXItem13Click()
{
    TfrAvisadores avisadores(this);
    avisadores.exec();
}

// Each listing is a local object, so it is destroyed when the method returns.
void Tfrmain::TBXItem14Click()
{
    TfrlstCarteraInmuebles listado(this);
    listado.Previsualizar();
}

void Tfrmain::TBXItem23Click()
{
    TfrlstInmueblesXpro listado(this);
    listado.Previsualizar();
}

void Tfrmain::TBXItem24Click()
{
    TfrlstDemandas listado(this);
    listado.Previsualizar();
}

void Tfrmain::aPublicarExecute() { PublicarXml(FicheroExportacion()); }

// An empty file name is all that sets "Exportar datos como..." apart from the plain export.
void Tfrmain::TBXItem8Click() { PublicarXml(QString()); }

// Runs a SQL script file statement by statement on the beta connection, the same name as the grid
// model's default Conexion. The chooser is DialogoScript when set, else a standard open dialog; an
// empty or non-file path ends quietly. The file is decoded with KqIniFile::decode and split by
// DividirScript, and every statement is checked before any runs. EjecutarScript returns the index
// of a failing statement, and a negative value is taken as all of them run.
void Tfrmain::TBXItem26Click()
{
    const QString fichero = DialogoScript ? DialogoScript(this)
                                          : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                         QStringLiteral("SQL Standard (*.sql);;Todos (*.*)"));
    if (fichero.isEmpty() || !QFileInfo(fichero).isFile())
        return;
    QFile f(fichero);
    // An unreadable file leaves this method as an EInOutError, carrying the file name and the
    // system's reason.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer %1: %2").arg(fichero, f.errorString()));
    const QStringList sentencias = DividirScript(KqIniFile::decode(f.readAll()));
    // The statements run one by one on vz's own connection: a transaction
    // opened here would stay open after a failing statement, holding the
    // database from every other program and losing what ran when vz ends.
    for (const QString &s : sentencias)
        if (EsOrdenDeTransaccion(s)) {
            ShowMessage(QStringLiteral("El fichero %1 contiene la orden \"%2\", que no se puede ejecutar desde "
                                       "\"Cargar SQL...\": las sentencias del script se ejecutan una a una, "
                                       "sin transacción.\rNo se ha ejecutado nada.")
                            .arg(fichero, s));
            return;
        }
    QString error;
    const int fallo = EjecutarScript(sentencias, QStringLiteral("beta"), &error);
    if (fallo >= 0)
        ShowMessage(QStringLiteral("La sentencia %1 del script no se ha podido ejecutar:\r%2\r%3")
                        .arg(fallo + 1)
                        .arg(sentencias.at(fallo), error));
}

void Tfrmain::aActualizaDatosExecute()
{
    // The picker lists are read first, then the grid, so both reflect the same state of the
    // portfolio.
    RecargarFiltro();
    RefrescarRejilla();
}

void Tfrmain::acalculadoraExecute() { MostrarCalculadora(0); }

void Tfrmain::TBXItem11Click()
{
    // The same online copy as the start-up backup: a plain copy of a
    // database in use may be torn.
    QString error;
    // A non-empty result counts as success; an empty one shows the reason that CopiaSeguridad
    // wrote into error.
    if (!CopiaSeguridad(PathDatabases(), PathBackup(), &error).isEmpty())
        ShowMessage(QStringLiteral("Copia de seguridad realizada...."));
    else
        ShowMessage(QStringLiteral("No se ha podido realizar la copia de seguridad:\r") + error);
}

void Tfrmain::TBXItem17Click()
{
    // Answering No ends the command. Otherwise a notice lists what was found only when
    // DetectarProgramas returns true, and the submenu is rebuilt in either case.
    if (MensajeDlg(QStringLiteral("¿Quiere que Casmira busque e instale en este menu, las aplicaciones mas comunes?"),
                   2, {mbNo, mbYes}, 10)
        == mbNo)
        return;
    QStringList encontrados;
    if (DetectarProgramas(&encontrados))
        ShowMessage(AvisoDeteccion(encontrados));
    CargarMenuProgramas();
}

void Tfrmain::TBXItem19Click()
{
    // The programs dialog may change [programas] in the ini file, so the submenu is rebuilt after
    // it.
    MostrarProgramas();
    CargarMenuProgramas();
}

// Rebuilds the submenu from the keys of [programas] in the ini file at FicheroIni(). Only the
// first kMaxProgramas titles get an entry: with 20 keys, 15 entries appear and the rest are
// skipped. With no keys the submenu is disabled.
void Tfrmain::CargarMenuProgramas()
{
    // Cleared first so repeated calls don't stack duplicate entries.
    mrulist->clear();
    const QStringList titulos = KqIniFile(FicheroIni()).sectionKeys(QStringLiteral("programas"));
    for (const QString &titulo : titulos.mid(0, kMaxProgramas)) {
        // The title is the text the user gave the link, never an accelerator.
        auto *a = mrulist->addAction(QString(titulo).replace(u'&', QStringLiteral("&&")));
        connect(a, &QAction::triggered, this, [this, titulo] { Comando([this, titulo] { mrulistClick(titulo); }); });
    }
    mrulist->setEnabled(!titulos.isEmpty());
}

void Tfrmain::mrulistClick(const QString &titulo)
{
    // The title serves as the ini section whose filename key names the program; a blank or
    // whitespace-only value launches nothing.
    const QString programa = LeerIni(titulo, QStringLiteral("filename"));
    if (programa.trimmed().isEmpty())
        return;
    LanzarPrograma(programa);
}

void Tfrmain::cambioTema(const QString &tema)
{
    // QStyleFactory::create returns null for an unknown name, which leaves the current style in
    // place, but the name is still saved under Preferencias/ThemeSel.
    if (QStyle *estilo = QStyleFactory::create(tema))
        QApplication::setStyle(estilo);
    EscribirIni(QStringLiteral("Preferencias"), QStringLiteral("ThemeSel"), tema);
}

void Tfrmain::TBXItem4Click()
{
    // Settings open only when the access key check passes, but the language is reloaded from
    // Preferencias/Idioma and the grid headers translated again either way.
    if (ComprobarClaveAcceso())
        MostrarConfiguracion();
    kqidioma->CargarIdioma(LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Idioma")));
    TraducirRejilla();
}

void Tfrmain::Actualizaraplicacion1Click()
{
    // Finds the entry by the object name CrearMenus gave it and disables it while the check runs,
    // so it can't be started twice; the scope guard re-enables it on every exit, exceptions
    // included.
    auto *entrada = findChild<QAction *>(QStringLiteral("Actualizaraplicacion1"));
    entrada->setEnabled(false);
    const auto volver = qScopeGuard([entrada] { entrada->setEnabled(true); });
    ComprobarVersion(true);
}

void Tfrmain::AvisoDiaExecute() { MostrarTips(); }

void Tfrmain::TBXItem10Click() { MostrarSugerencia(); }

void Tfrmain::AbrirWeb(const QString &host)
{
    AbrirDireccion(QUrl(QStringLiteral("http://") + host));
}

void Tfrmain::TBXItem16Click() { AbrirWeb(ForoWeb()); }
void Tfrmain::TBXItem30Click() { AbrirWeb(ErroresWeb()); }
void Tfrmain::aIrwebExecute() { AbrirWeb(SitioWeb()); }
void Tfrmain::TBXItem18Click() { MostrarDonacion(); }
void Tfrmain::aAcercadeExecute() { AcercaDe(); }
void Tfrmain::BXItem17Click() { MostrarPlantillaEscaparate(this); }
