/*
 * Shows a towns database in one main window: a country picker on top, the chosen country's
 * provinces on the left and the current province's towns on the right, with menus to add, edit and
 * delete each kind of row, search names and move data through files. FPais holds the shown
 * country. CargarPaises fills the picker, MostrarPais picks a country, AbrirProvincias reads its
 * provinces and AbrirPueblos reads the towns of the current province, so a change at any level
 * reloads the levels below it. Commands run through Comando, and the record dialogs are filled
 * from the current rows; once a dialog is accepted, the grids are read again with the edited row
 * kept current.
 */
#include "frprincipal.h"

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include "dmgen.h"
#include "frbuscar.h"
#include "frpais.h"
#include "kqDBGRID.h"
#include "kqcomando.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "paiseslog.h"
#include "rep_reg.h"
#include "uconexion.h"
#include "udialog.h"
#include "udll.h"
#include "uexp_int.h"
#include "uimp_int.h"
#include "upath.h"

namespace {

// The file-type filter shared by the import and export pickers: interchange packages end in .int,
// and a second entry shows every file.
const QString FiltroPaquetes = QStringLiteral("paises (*.int);;todos (*)");

// Builds one grid column from its field, title, width, alignment and visibility. Columns passed
// with visible false, such as "pais", stay in the description but are not shown.
TkqGridField Campo(const char *nombre, const QString &titulo, int ancho, TAlignment alineacion, bool visible = true)
{
    TkqGridField c;
    c.FieldName = QLatin1String(nombre);
    c.DisplayLabel = titulo;
    c.DisplayWidth = ancho;
    c.Alignment = alineacion;
    c.Visible = visible;
    return c;
}

// Lower case of A to Z only, as the search has always compared.
QString Minusculas(QString t)
{
    // Only the 26 ASCII capitals change, each by the distance from 'A' to 'a', and accented
    // capitals keep their case. For example, Minusculas("ÁVILA") gives "Ávila", so a search for
    // "ávila" does not find it.
    for (QChar &c : t)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return t;
}

// The rows of a grid's query, with names in Spanish order ("Cáceres" before
// "Cuenca", "Ávila" with the A's), which the engine's byte order does not
// give. Rows of equal names keep the query's order.
class TOrdenEspanol : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // QSortFilterProxyModel passes cells of the column given to sort(), and their display texts
    // are compared with the Spanish collator instead of by code point.
    bool lessThan(const QModelIndex &a, const QModelIndex &b) const override
    {
        return FOrden.compare(a.data().toString(), b.data().toString()) < 0;
    }

private:
    // One collator per proxy, built for Spanish as used in Spain.
    QCollator FOrden{QLocale(QLocale::Spanish, QLocale::Spain)};
};

// A title click on a grid whose query is `consulta`, seen through `orden`.
// Numbers are ordered by the engine, the name column `nombre` here over the
// rows in number order. Gives the ORDER BY of the query: only the grid's
// own columns, never text from elsewhere.
QString Ordenar(QSortFilterProxyModel *orden, const QSqlQueryModel *consulta, const QString &campo,
                TkqModoOrden modo, const QString &numero, const QString &nombre)
{
    // Only moDescendente turns the proxy's order downward. Every other mode, moNada included, maps
    // to ascending, which matters only where a sort is actually asked for.
    const Qt::SortOrder sentido = modo == moDescendente ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Example: a descending click on "Provincia" (the compare ignores case) sorts the proxy by
    // that column's index from Z to A, yet still returns "idProvincia", so the engine hands over
    // rows in number order beneath the name sort.
    if (modo != moNada && campo.compare(nombre, Qt::CaseInsensitive) == 0) {
        orden->sort(consulta->record().indexOf(nombre), sentido);
        return numero;
    }
    // Any other click drops the proxy's sort (column -1 restores the source order), so the
    // engine's ORDER BY alone decides the order.
    orden->sort(-1);
    // No order, or a column that is neither the name nor the number (such as the hidden "pais"),
    // falls back to the number ascending. The returned text is always the number column's name, at
    // most followed by " desc".
    if (modo == moNada || campo.compare(numero, Qt::CaseInsensitive) != 0)
        return numero;
    // Example: a descending click on "idpueblo" gives "idpueblo desc".
    return numero + (modo == moDescendente ? QStringLiteral(" desc") : QString());
}

// The SQL text and its values, which bind the ? placeholders in order, go to AbrirConsulta on the
// named connection. The result replaces the model's current query and its rows.
void Consultar(QSqlQueryModel *modelo, const QString &conexion, const QString &sql, const QVariantList &valores)
{
    // The grids scroll both ways.
    modelo->setQuery(AbrirConsulta(sql, valores, conexion, false));
}

} // namespace

// Both grids start ordered by their number column, the same text Ordenar returns. The order text
// is pasted into the ORDER BY, so it must stay a column of its query.
TfrPrincipal::TfrPrincipal(const QStringList &argumentos, QWidget *parent)
    : QMainWindow(parent), FOrdenProvincias(QStringLiteral("idProvincia")), FOrdenPueblos(QStringLiteral("idpueblo"))
{
    setObjectName(QStringLiteral("frPrincipal"));
    setWindowTitle(QStringLiteral("Base de datos de pueblos"));
    resize(691, 442);

    // The commands call the file and folder pickers only through these members. Each picker
    // returns an empty string when the user cancels, which the commands take as nothing to do.
    ElegirFicheroImportar = [](QWidget *padre, const QString &carpeta) {
        return QFileDialog::getOpenFileName(padre, QString(), carpeta, FiltroPaquetes);
    };
    ElegirFicheroExportar = [](QWidget *padre, const QString &carpeta) {
        return QFileDialog::getSaveFileName(padre, QString(), carpeta, FiltroPaquetes);
    };
    ElegirCarpeta = [](QWidget *padre, const QString &carpeta) {
        return QFileDialog::getExistingDirectory(padre, QStringLiteral("Seleccione directorio"), carpeta);
    };

    // The last import and export folders come from the "paises" section of the settings. The
    // import folder is written back on destruction, the export folder after each master file.
    PathImport = LeerIni(QStringLiteral("paises"), QStringLiteral("path_import"));
    PathExport = LeerIni(QStringLiteral("paises"), QStringLiteral("path_export"));
    // Admin mode is on only when the first command-line argument is exactly "admin". It shows and
    // enables the master-file and wipe items.
    FAdmin = !argumentos.isEmpty() && argumentos.first() == QLatin1String("admin");

    // The grids and menus are built before the country picker and the first load, which fills
    // edPaises and both grids.
    CrearRejillas();
    CrearMenus();

    edPaises = new QComboBox(this);
    edPaises->setObjectName(QStringLiteral("edPaises"));
    edPaises->setMinimumWidth(220);
    btNuevoPais = new QPushButton(QStringLiteral("Nuevo País"), this);
    btNuevoPais->setObjectName(QStringLiteral("btNuevoPais"));
    auto *filtro = new QWidget(this);
    auto *fila = new QHBoxLayout(filtro);
    fila->addWidget(edPaises);
    fila->addWidget(btNuevoPais);
    fila->addStretch();
    dockFiltro = new QDockWidget(QStringLiteral("Filtro"), this);
    dockFiltro->setObjectName(QStringLiteral("dockFiltro"));
    dockFiltro->setWidget(filtro);
    dockFiltro->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::TopDockWidgetArea, dockFiltro);

    connect(btNuevoPais, &QPushButton::clicked, this, &TfrPrincipal::aNuevoPaisExecute);
    // Picking a country shows it. FRellenando is set while code refills or moves the list, so
    // those index changes do not reload the grids a second time. An index outside Codigos, such as
    // -1 on a cleared list, is ignored.
    connect(edPaises, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (FRellenando || i < 0 || i >= Codigos.size())
            return;
        Comando([this, i] { MostrarPais(Codigos.at(i)); });
    });

    // With FPais still empty, CargarPaises normally finds no match and shows the first country in
    // the list.
    Comando([this] { CargarPaises(); });
}

TfrPrincipal::~TfrPrincipal()
{
    // A destructor must not throw, so a failure writing the import folder is only logged.
    try {
        EscribirIni(QStringLiteral("paises"), QStringLiteral("path_import"), PathImport);
    } catch (const std::exception &e) {
        qCWarning(lcPaises) << "path_import not written:" << e.what();
    }
}

QString TfrPrincipal::Conexion() const
{
    // Without the general data module, the connection name falls back to "beta".
    return dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta");
}

void TfrPrincipal::Comando(const std::function<void()> &orden)
{
    // Commands are handed to EjecutarComando together with the window's log category.
    EjecutarComando(orden, lcPaises());
}

QAction *TfrPrincipal::Accion(const char *nombre, const QString &texto, void (TfrPrincipal::*orden)())
{
    // Each action is parented to the window, so it lives as long as the window, and it calls the
    // given member function when triggered. Actions made here get no shortcut and no menu place of
    // their own.
    auto *a = new QAction(texto, this);
    a->setObjectName(QLatin1String(nombre));
    connect(a, &QAction::triggered, this, [this, orden] { (this->*orden)(); });
    return a;
}

void TfrPrincipal::CrearRejillas()
{
    // Each grid reads its query model through a TOrdenEspanol proxy: a name sort happens in the
    // proxy, while number orders come from the SQL.
    qrProvincias = new QSqlQueryModel(this);
    qrProvincias->setObjectName(QStringLiteral("qrProvincias"));
    qrPueblos = new QSqlQueryModel(this);
    qrPueblos->setObjectName(QStringLiteral("qrPueblos"));
    orProvincias = new TOrdenEspanol(this);
    orProvincias->setSourceModel(qrProvincias);
    orPueblos = new TOrdenEspanol(this);
    orPueblos->setSourceModel(qrPueblos);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    gridProvincias = new TkqDBGRID(splitter);
    gridProvincias->setObjectName(QStringLiteral("gridProvincias"));
    gridProvincias->SetColor(0xF0FBFF);
    // The grid columns name the query's fields. Valor, the current-row readers and Ordenar look
    // columns up by these names, so a renamed field must change here, in the select and in the
    // order texts alike.
    gridProvincias->SetFields({Campo("pais", QStringLiteral("pais"), 5, taLeftJustify, false),
                               Campo("idProvincia", QStringLiteral("Cód.Prov."), 8, taRightJustify),
                               Campo("provincia", QStringLiteral("Nombre"), 22, taLeftJustify)});
    gridProvincias->SetDataSource(orProvincias);
    gridProvincias->Loaded();
    gridPoblacion = new TkqDBGRID(splitter);
    gridPoblacion->setObjectName(QStringLiteral("gridPoblacion"));
    gridPoblacion->SetColor(0xF0FBFF);
    gridPoblacion->SetFields({Campo("pais", QStringLiteral("pais"), 5, taLeftJustify, false),
                              Campo("RefProvincia", QStringLiteral("RefProvincia"), 8, taRightJustify, false),
                              Campo("idpueblo", QStringLiteral("Cód.Municipio"), 12, taRightJustify),
                              Campo("pueblo", QStringLiteral("Nombre"), 40, taLeftJustify)});
    gridPoblacion->SetDataSource(orPueblos);
    gridPoblacion->Loaded();
    splitter->addWidget(gridProvincias);
    splitter->addWidget(gridPoblacion);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({233, 458});
    setCentralWidget(splitter);

    // On a title click, the current province is read while the old order still holds, the new
    // ORDER BY is stored, and the list is read again with that province kept current. Then ok is
    // set to report the order as taken.
    gridProvincias->onSetOrder = [this](const TkqColumn &columna, TkqModoOrden &modo, bool &ok) {
        // Read before the rows move under the cursor.
        const QVariant actual = ProvinciaActual();
        FOrdenProvincias = Ordenar(orProvincias, qrProvincias, columna.Campo, modo, QStringLiteral("idProvincia"),
                                   QStringLiteral("provincia"));
        AbrirProvincias(actual);
        ok = true;
    };
    // The same for towns, keeping the current town across the reorder.
    gridPoblacion->onSetOrder = [this](const TkqColumn &columna, TkqModoOrden &modo, bool &ok) {
        const QVariant actual = PuebloActual();
        FOrdenPueblos = Ordenar(orPueblos, qrPueblos, columna.Campo, modo, QStringLiteral("idpueblo"),
                                QStringLiteral("pueblo"));
        AbrirPueblos(actual);
        ok = true;
    };
    // The towns follow the current province.
    connect(gridProvincias->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &actual, const QModelIndex &anterior) {
                // Only a change of row reloads the towns; moving between columns of the same row
                // does not.
                if (actual.row() != anterior.row())
                    Comando([this] { AbrirPueblos(); });
            });
    connect(gridProvincias, &QAbstractItemView::doubleClicked, this, &TfrPrincipal::aEditarProvinciaExecute);
    connect(gridPoblacion, &QAbstractItemView::doubleClicked, this, &TfrPrincipal::aEditarPoblacionExecute);

    // One context menu serves both grids. Its items act on whichever grid has the focus (see
    // PopupNuevo).
    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("popup"));
    connect(popup->addAction(QStringLiteral("Nuevo")), &QAction::triggered, this, &TfrPrincipal::PopupNuevo);
    connect(popup->addAction(QStringLiteral("Editar")), &QAction::triggered, this, &TfrPrincipal::PopupEditar);
    connect(popup->addAction(QStringLiteral("Borrar")), &QAction::triggered, this, &TfrPrincipal::PopupBorrar);
    for (TkqDBGRID *g : {gridProvincias, gridPoblacion}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint &p) { popup->exec(g->viewport()->mapToGlobal(p)); });
    }
}

void TfrPrincipal::CrearMenus()
{
    // Actions for the three kinds of record. The popup and the double clicks call the same Execute
    // members directly.
    aNuevoPais = Accion("aNuevoPais", QStringLiteral("Nuevo País"), &TfrPrincipal::aNuevoPaisExecute);
    aEditarPais = Accion("aEditarPais", QStringLiteral("Editar País"), &TfrPrincipal::aEditarPaisExecute);
    aBorrarPais = Accion("aBorrarPais", QStringLiteral("Borrar País"), &TfrPrincipal::aBorrarPaisExecute);
    aNuevaProvincia = Accion("aNuevaProvincia", QStringLiteral("Nueva Provincia"), &TfrPrincipal::aNuevaProvinciaExecute);
    aEditarProvincia = Accion("aEditarProvincia", QStringLiteral("Editar Provincia"), &TfrPrincipal::aEditarProvinciaExecute);
    aBorrarProvincia = Accion("aBorrarProvincia", QStringLiteral("Borrar Provincia"), &TfrPrincipal::aBorrarProvinciaExecute);
    aNuevaPoblacion = Accion("aNuevaPoblacion", QStringLiteral("Nueva Poblacion"), &TfrPrincipal::aNuevaPoblacionExecute);
    aEditarPoblacion = Accion("aEditarPoblacion", QStringLiteral("Editar Población"), &TfrPrincipal::aEditarPoblacionExecute);
    aBorrarPoblacion = Accion("aBorrarPoblacion", QStringLiteral("Borrar Poblacion"), &TfrPrincipal::aBorrarPoblacionExecute);
    miImportar = Accion("miImportar", QStringLiteral("Importar..."), &TfrPrincipal::ImportarClick);
    miExportar = Accion("miExportar", QStringLiteral("Exportar..."), &TfrPrincipal::ExportarClick);
    miGenerarMaestro = Accion("miGenerarMaestro", QStringLiteral("Generar fichero maestro"),
                              &TfrPrincipal::GenerarFicheroMaestroClick);
    miBorrarBaseDatos = Accion("miBorrarBaseDatos", QStringLiteral("Borrar base de datos"),
                               &TfrPrincipal::BorrarBaseDatosClick);
    // Salir closes the window directly, without going through Comando.
    miSalir = new QAction(QStringLiteral("Salir"), this);
    miSalir->setObjectName(QStringLiteral("miSalir"));
    connect(miSalir, &QAction::triggered, this, &QWidget::close);
    aBuscar = Accion("aBuscar", QStringLiteral("Buscar..."), &TfrPrincipal::aBuscarExecute);
    aBuscar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // F3 belongs to "Buscar ahora", which works before any search too; the
    // menu item only shows the key, so the two never compete for it.
    aBuscarAhora = Accion("aBuscarAhora", QStringLiteral("Buscar ahora"), &TfrPrincipal::aBuscarAhoraExecute);
    aBuscarAhora->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(aBuscarAhora);
    miBuscarSiguiente = new QAction(QStringLiteral("Buscar siguiente\tF3"), this);
    miBuscarSiguiente->setObjectName(QStringLiteral("miBuscarSiguiente"));
    // SetCadenaBuscar enables it once there is a non-empty search text.
    miBuscarSiguiente->setEnabled(false);
    // Triggering the menu item fires aBuscarAhora, so the item and F3 run one command.
    connect(miBuscarSiguiente, &QAction::triggered, aBuscarAhora, &QAction::trigger);
    miAcercaDe = new QAction(QStringLiteral("Acerca de..."), this);
    miAcercaDe->setObjectName(QStringLiteral("miAcercaDe"));
    connect(miAcercaDe, &QAction::triggered, this, [this] { Comando([] { AcercaDe(); }); });

    QMenu *archivo = menuBar()->addMenu(QStringLiteral("Archivo"));
    QMenu *paises = archivo->addMenu(QStringLiteral("Paises"));
    paises->addActions({aNuevoPais, aEditarPais, aBorrarPais});
    QMenu *provincias = archivo->addMenu(QStringLiteral("Provincias"));
    provincias->addActions({aNuevaProvincia, aEditarProvincia, aBorrarProvincia});
    QMenu *pueblos = archivo->addMenu(QStringLiteral("Pueblos"));
    pueblos->addActions({aNuevaPoblacion, aEditarPoblacion, aBorrarPoblacion});
    archivo->addSeparator();
    archivo->addAction(miImportar);
    archivo->addAction(miExportar);
    sepAdmin1 = archivo->addSeparator();
    archivo->addAction(miGenerarMaestro);
    sepAdmin2 = archivo->addSeparator();
    archivo->addAction(miBorrarBaseDatos);
    archivo->addSeparator();
    archivo->addAction(miSalir);
    QMenu *edicion = menuBar()->addMenu(QStringLiteral("Edición"));
    edicion->addAction(aBuscar);
    edicion->addAction(miBuscarSiguiente);
    QMenu *ayuda = menuBar()->addMenu(QStringLiteral("Ayuda"));
    ayuda->addAction(miAcercaDe);

    // The separators are hidden together with the items they frame, so non-admin menus show no
    // empty gaps.
    for (QAction *a : {sepAdmin1, miGenerarMaestro, sepAdmin2, miBorrarBaseDatos})
        a->setVisible(FAdmin);
    // Hidden items must not answer a shortcut either.
    miGenerarMaestro->setEnabled(FAdmin);
    miBorrarBaseDatos->setEnabled(FAdmin);
}

void TfrPrincipal::showEvent(QShowEvent *event)
{
    // The window is centred once, on the first show asked for by the program. Spontaneous shows,
    // which come from the window system, leave its place alone.
    if (!FCentrado && !event->spontaneous()) {
        FCentrado = true;
        // The window's own screen is used when it has one, else the primary screen; with neither,
        // the window stays where it is.
        if (const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen()) {
            // The frame, title bar included, is centred on the screen's available area.
            QRect marco = frameGeometry();
            marco.moveCenter(pantalla->availableGeometry().center());
            move(marco.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}

// ---------------------------------------------------------------- data

void TfrPrincipal::CargarPaises()
{
    // Codes and names are read together in code order. The picker shows the names, and Codigos
    // keeps each code at the same index, which every index lookup here relies on.
    QStringList nombres;
    QStringList codigos;
    {
        // database(…, false) takes the named connection without opening it. A failing select
        // raises EDatabaseError with the driver's message before the picker is touched.
        QSqlQuery q(QSqlDatabase::database(Conexion(), false));
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select cod, pais from FMPAIS order by cod")))
            throw EDatabaseError(q.lastError().text());
        while (q.next()) {
            codigos << q.value(0).toString();
            nombres << q.value(1).toString();
        }
    }
    {
        // Clearing and refilling the list fires the picker's index changes, and FRellenando makes
        // the handler ignore them. The rollback clears the flag again even if a step raises.
        const QScopedValueRollback<bool> rellenando(FRellenando, true);
        edPaises->clear();
        edPaises->addItems(nombres);
        Codigos = codigos;
    }
    // A country still in the list stays shown and keeps its current province. After a rename from
    // "ES" to "ESP", for example, FPais already holds "ESP". A country no longer in the list gives
    // way to the first country, or to none when the table is empty.
    const qsizetype i = Codigos.indexOf(FPais);
    if (i >= 0) {
        edPaises->setCurrentIndex(int(i));
        AbrirProvincias(ProvinciaActual());
    } else {
        MostrarPais(Codigos.isEmpty() ? QString() : Codigos.first());
    }
}

void TfrPrincipal::MostrarPais(const QString &codigo)
{
    // FPais is set first because AbrirProvincias binds it. A code not in Codigos, such as the
    // empty one of an empty table, leaves the picker untouched.
    FPais = codigo;
    const qsizetype i = Codigos.indexOf(codigo);
    // The index is set only when it really moves, and under FRellenando, so the picker's signal
    // does not call back here.
    if (i >= 0 && edPaises->currentIndex() != int(i)) {
        const QScopedValueRollback<bool> rellenando(FRellenando, true);
        edPaises->setCurrentIndex(int(i));
    }
    AbrirProvincias();
}

void TfrPrincipal::AbrirProvincias(const QVariant &provincia)
{
    // The order text comes only from Ordenar and is spliced in with arg, while the country goes as
    // a bound value.
    Consultar(qrProvincias, Conexion(),
              QStringLiteral("select pais, idProvincia, provincia from provincias where pais = ? order by %1")
                  .arg(FOrdenProvincias),
              {FPais});
    // Read to the end, so no statement stays open on the connection.
    const int filas = gridProvincias->RecordCount();
    // The given province is looked up by its number. A null province, or one no longer listed,
    // leaves the first row current, and an empty list leaves no row (-1). Example: reopened with
    // 41 among rows numbered 3, 8 and 41, row 2 becomes current.
    int fila = filas > 0 ? 0 : -1;
    for (int i = 0; !provincia.isNull() && i < filas; ++i)
        if (gridProvincias->Valor(i, QStringLiteral("idProvincia")) == provincia)
            fila = i;
    // The towns follow through the current row; a list that stays on row 0
    // (or stays empty) does not move it, so they are read here as well.
    const bool mueve = gridProvincias->FilaActual() != fila;
    gridProvincias->SetFilaActual(fila);
    if (!mueve)
        AbrirPueblos();
}

void TfrPrincipal::AbrirPueblos(const QVariant &pueblo)
{
    // Towns of the shown country and the current province. With no current province, the null
    // value equals no RefProvincia in SQL, so the grid empties.
    Consultar(qrPueblos, Conexion(),
              QStringLiteral("select pais, RefProvincia, idpueblo, pueblo from pueblos "
                             "where pais = ? and RefProvincia = ? order by %1").arg(FOrdenPueblos),
              {FPais, ProvinciaActual()});
    const int filas = gridPoblacion->RecordCount();
    // The same choice of row as for provinces, by idpueblo. Setting it moves nothing else, as no
    // grid follows the towns.
    int fila = filas > 0 ? 0 : -1;
    for (int i = 0; !pueblo.isNull() && i < filas; ++i)
        if (gridPoblacion->Valor(i, QStringLiteral("idpueblo")) == pueblo)
            fila = i;
    gridPoblacion->SetFilaActual(fila);
}

QString TfrPrincipal::Valor(TkqDBGRID *grid, const QString &campo) const
{
    // The text of one column in the grid's current row, or empty when the grid has no current row.
    const int fila = grid->FilaActual();
    return fila < 0 ? QString() : grid->Valor(fila, campo).toString();
}

QVariant TfrPrincipal::ProvinciaActual() const
{
    // Null when no province row is current. The commands take that as nothing to edit or delete,
    // and the towns query as matching no row.
    const int fila = gridProvincias->FilaActual();
    return fila < 0 ? QVariant() : gridProvincias->Valor(fila, QStringLiteral("idProvincia"));
}

QVariant TfrPrincipal::PuebloActual() const
{
    const int fila = gridPoblacion->FilaActual();
    return fila < 0 ? QVariant() : gridPoblacion->Valor(fila, QStringLiteral("idpueblo"));
}

// ---------------------------------------------------------------- countries

void TfrPrincipal::aNuevoPaisExecute()
{
    // A new country is shown once stored: FPais takes the typed code before the list is read
    // again.
    Comando([this] {
        TfrPais f(this);
        if (AbrirRegistro(f, true) == QDialog::Accepted) {
            FPais = f.COD->text();
            CargarPaises();
        }
    });
}

void TfrPrincipal::aEditarPaisExecute()
{
    Comando([this] {
        if (FPais.isEmpty())
            return;
        TfrPais f(this);
        // Codigo names the stored row, and COD starts with the same code, which the user may
        // change.
        f.Codigo = FPais;
        f.COD->setText(FPais);
        // A changed code is the same country's: it stays shown.
        if (AbrirRegistro(f, false) == QDialog::Accepted)
            FPais = f.COD->text();
        // The picker is refilled on either outcome of the dialog.
        CargarPaises();
    });
}

void TfrPrincipal::aBorrarPaisExecute()
{
    Comando([this] {
        // With no country shown, there is nothing to delete.
        if (FPais.isEmpty())
            return;
        // Its provinces and towns stay in their tables.
        ExecSQL(QStringLiteral("delete from FMPAIS where cod = ?"), {FPais}, Conexion());
        // The refill finds FPais gone and shows the first remaining country.
        CargarPaises();
    });
}

// ---------------------------------------------------------------- provinces and towns

void TfrPrincipal::aNuevaProvinciaExecute()
{
    Comando([this] {
        TfrProvincia f(this);
        // A new province belongs to the shown country. After saving, the list is read again with
        // the province that was current kept current.
        f.Pais = FPais;
        if (AbrirRegistro(f, true) == QDialog::Accepted)
            AbrirProvincias(ProvinciaActual());
    });
}

void TfrPrincipal::aEditarProvinciaExecute()
{
    Comando([this] {
        const QVariant provincia = ProvinciaActual();
        if (provincia.isNull())
            return;
        TfrProvincia f(this);
        f.Pais = FPais;
        f.Provincia = provincia;
        // After saving, the row to keep is the number typed in IdProvincia, since the code may
        // have changed; text that is not a number gives 0.
        if (AbrirRegistro(f, false) == QDialog::Accepted)
            AbrirProvincias(f.IdProvincia->text().toInt());
    });
}

void TfrPrincipal::aBorrarProvinciaExecute()
{
    Comando([this] {
        const QVariant provincia = ProvinciaActual();
        if (provincia.isNull())
            return;
        const QString texto = QStringLiteral("¿Desea borrar permanentemente la Provincia ")
                              + Valor(gridProvincias, QStringLiteral("provincia")) + QStringLiteral(" ?");
        // Anything but yes keeps the row.
        if (MensajeDlg(texto, 0, {mbYes, mbNo}, 10) != mbYes)
            return;
        // Its towns stay in their table.
        ExecSQL(QStringLiteral("delete from provincias where pais = ? and idProvincia = ?"), {FPais, provincia},
                Conexion());
        // With its row gone, the first province becomes current, and the towns reload either
        // through the row move or directly.
        AbrirProvincias();
    });
}

void TfrPrincipal::aNuevaPoblacionExecute()
{
    Comando([this] {
        TfrPoblacion f(this);
        // After saving, the town that was current stays selected.
        if (AbrirRegistro(f, true) == QDialog::Accepted)
            AbrirPueblos(PuebloActual());
    });
}

void TfrPrincipal::aEditarPoblacionExecute()
{
    Comando([this] {
        const QVariant pueblo = PuebloActual();
        if (pueblo.isNull())
            return;
        // The main window hides while the town dialog is open. The scope guard shows it again on
        // every way out, a raised error included.
        hide();
        const auto mostrar = qScopeGuard([this] { show(); });
        TfrPoblacion f(this);
        f.Pais = FPais;
        f.Provincia = ProvinciaActual();
        f.Pueblo = pueblo;
        if (AbrirRegistro(f, false) == QDialog::Accepted)
            AbrirPueblos(f.IDPUEBLO->text().toInt());
    });
}

void TfrPrincipal::aBorrarPoblacionExecute()
{
    Comando([this] {
        const QVariant pueblo = PuebloActual();
        if (pueblo.isNull())
            return;
        const QString texto = QStringLiteral("¿Desea borrar permanentemente el pueblo ")
                              + Valor(gridPoblacion, QStringLiteral("pueblo")) + QStringLiteral(" ?");
        if (MensajeDlg(texto, 0, {mbYes, mbNo}, 10) != mbYes)
            return;
        // Town rows are keyed by country, province and number, so all three go into the delete.
        ExecSQL(QStringLiteral("delete from pueblos where pais = ? and RefProvincia = ? and idpueblo = ?"),
                {FPais, ProvinciaActual(), pueblo}, Conexion());
        AbrirPueblos();
    });
}

void TfrPrincipal::PopupNuevo()
{
    // The popup's items act on the towns grid only when it holds the focus, and on the provinces
    // grid otherwise.
    gridPoblacion->hasFocus() ? aNuevaPoblacionExecute() : aNuevaProvinciaExecute();
}

void TfrPrincipal::PopupEditar()
{
    gridPoblacion->hasFocus() ? aEditarPoblacionExecute() : aEditarProvinciaExecute();
}

void TfrPrincipal::PopupBorrar()
{
    gridPoblacion->hasFocus() ? aBorrarPoblacionExecute() : aBorrarProvinciaExecute();
}

// ---------------------------------------------------------------- search

void TfrPrincipal::SetCadenaBuscar(const QString &texto)
{
    // Storing the text also enables Buscar siguiente, but only for a non-empty text.
    CadenaBuscar = texto;
    miBuscarSiguiente->setEnabled(!texto.isEmpty());
}

void TfrPrincipal::BuscarSiguiente(bool desdeInicio)
{
    // DondeBuscar picks the grid and its name column. Anything but "provincias", including a value
    // never set, searches the towns.
    const bool provincias = DondeBuscar == QLatin1String("provincias");
    TkqDBGRID *grid = provincias ? gridProvincias : gridPoblacion;
    const QString campo = provincias ? QStringLiteral("provincia") : QStringLiteral("pueblo");
    // Both the text and each name go through Minusculas, so the match ignores case for A to Z only
    // and finds the text anywhere inside the name.
    const QString buscado = Minusculas(CadenaBuscar);
    const int filas = grid->RecordCount();
    const auto coincide = [&](int fila) {
        return !buscado.isEmpty() && Minusculas(grid->Valor(fila, campo).toString()).contains(buscado);
    };
    // A cursor that cannot move past the last row: the search stops there.
    int fila = desdeInicio ? 0 : qMax(grid->FilaActual(), 0);
    bool fin = filas == 0;
    // Moves down one row, or marks the end on the last row without moving.
    const auto siguiente = [&] {
        if (fila + 1 < filas)
            ++fila;
        else
            fin = true;
    };
    if (!fin && !desdeInicio && coincide(fila))
        siguiente();
    // Example: rows "Sevilla", "Soria" and "Segovia", text "se", current row 0. Row 0 matches, so
    // the search steps to 1; "soria" fails; row 2 matches and becomes current.
    while (!fin && !coincide(fila))
        siguiente();
    if (filas > 0)
        grid->SetFilaActual(fila);
    // With no match, the cursor ends on the last row and the message quotes the text as typed. The
    // search does not wrap to the top, and an empty text never matches.
    if (filas == 0 || !coincide(fila))
        ShowMessage(QStringLiteral("Cadena \"%1\" no encontrada").arg(CadenaBuscar));
}

void TfrPrincipal::aBuscarExecute()
{
    Comando([this] {
        TfrBuscar d(this);
        // A cancelled dialog keeps the previous text and place.
        if (d.exec() != QDialog::Accepted)
            return;
        SetCadenaBuscar(d.edcadena->text());
        DondeBuscar = d.rbPueblos->isChecked() ? QStringLiteral("pueblos") : QStringLiteral("provincias");
        BuscarSiguiente(true);
    });
}

void TfrPrincipal::aBuscarAhoraExecute()
{
    // F3 continues from the current row; with no text yet, it ends on the not-found message.
    Comando([this] { BuscarSiguiente(false); });
}

// ---------------------------------------------------------------- interchange

QString TfrPrincipal::ExportarPais(const QString &fichero, int *provincias)
{
    // The window is hidden while the country is written out. The :: call reaches the free function
    // of the same name, not this member, and passes the count pointer on.
    hide();
    const auto mostrar = qScopeGuard([this] { show(); });
    return ::ExportarPais(FPais, fichero, provincias, Conexion());
}

void TfrPrincipal::ImportarClick()
{
    Comando([this] {
        // A cancelled picker returns empty and nothing changes. The chosen folder becomes the next
        // starting folder even if the import then fails.
        const QString fichero = ElegirFicheroImportar(this, PathImport);
        if (fichero.isEmpty())
            return;
        PathImport = QFileInfo(fichero).absolutePath();
        hide();
        const auto mostrar = qScopeGuard([this] { show(); });
        ImportarFichero(fichero, Conexion());
        // After the import, the country list is read again, keeping the shown country when it
        // still exists.
        CargarPaises();
    });
}

void TfrPrincipal::ExportarClick()
{
    Comando([this] {
        if (FPais.isEmpty())
            return;
        // Only the shown country is exported, to a file chosen from the last export folder.
        const QString fichero = ElegirFicheroExportar(this, PathExport);
        if (fichero.isEmpty())
            return;
        int provincias = 0;
        ExportarPais(fichero, &provincias);
    });
}

void TfrPrincipal::GenerarFicheroMaestroClick()
{
    Comando([this] {
        // FAdmin is checked again, so a trigger of the hidden action does nothing outside admin
        // mode.
        if (!FAdmin)
            return;
        const QString carpeta = ElegirCarpeta(this, PathExport);
        if (carpeta.isEmpty())
            return;
        {
            hide();
            const auto mostrar = qScopeGuard([this] { show(); });
            GenerarFicheroMaestro(carpeta, Conexion());
        }
        PathExport = carpeta;
        EscribirIni(QStringLiteral("paises"), QStringLiteral("path_export"), PathExport);
    });
}

void TfrPrincipal::BorrarBaseDatosClick()
{
    Comando([this] {
        if (!FAdmin)
            return;
        {
            // All three tables are emptied inside one transaction, committed only after the last
            // delete has run.
            TTransaction transaccion(Conexion());
            ExecSQL(QStringLiteral("delete from fmpais"), {}, Conexion());
            ExecSQL(QStringLiteral("delete from Provincias"), {}, Conexion());
            ExecSQL(QStringLiteral("delete from Pueblos"), {}, Conexion());
            transaccion.commit();
        }
        // The reread finds no countries and leaves both grids empty.
        CargarPaises();
    });
}

// Returns null and builds no window when the general module's connection is not open, so the
// caller must check the result.
std::unique_ptr<TfrPrincipal> ArrancarPaises(const Tdmgeneral &dm, const QStringList &argumentos)
{
    // Without its tables the window could do nothing but fail at each command.
    if (!ConexionAbierta(dm))
        return nullptr;
    // The window is made without a parent; the returned pointer owns it.
    return std::make_unique<TfrPrincipal>(argumentos);
}
