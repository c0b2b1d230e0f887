#pragma once
// Main window of paises, "Base de datos de pueblos": one country at a time,
// chosen in the combo, with its provinces on the left and the towns of the
// chosen province on the right, and the commands that create, edit and
// delete them, search a province or town by part of its name, and write and
// read interchange packages. The program makes one:
//
//   Tdmgeneral dm;
//   auto w = ArrancarPaises(dm, app.arguments().mid(1));   // "admin" first: administrator items
//   if (!w) return 1;                                       // no database: already said
//   w->show();
//
// Every command runs through the command guard: an error is shown and the
// window goes on. The dialogs that choose files are members, so tests can
// answer them.
#include <QMainWindow>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDockWidget;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QSqlQueryModel;
class Tdmgeneral;
class TkqDBGRID;

class TfrPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrPrincipal(const QStringList &argumentos, QWidget *parent = nullptr);
    ~TfrPrincipal() override;   // writes [paises] "path_import"

    bool Admin() const { return FAdmin; }

    // Refills the combo and Codigos from FMPAIS; the country shown stays
    // when it is still there, else the first one is shown.
    void CargarPaises();
    QString PaisActual() const { return FPais; }
    void MostrarPais(const QString &codigo);

    // Stores the search text and enables "Buscar siguiente" when it is not empty.
    void SetCadenaBuscar(const QString &texto);
    // Moves to the next province (or town) whose name holds the search text,
    // from the first row or past the current one; says so when none does.
    void BuscarSiguiente(bool desdeInicio);

    // The shown country's package, `fichero` + ".zlib"; gives its path.
    QString ExportarPais(const QString &fichero, int *provincias);

    // --- commands ------------------------------------------------------------
    void aNuevoPaisExecute();
    void aEditarPaisExecute();
    void aBorrarPaisExecute();
    void aNuevaProvinciaExecute();
    void aEditarProvinciaExecute();
    void aBorrarProvinciaExecute();
    void aNuevaPoblacionExecute();
    void aEditarPoblacionExecute();
    void aBorrarPoblacionExecute();
    void aBuscarExecute();
    void aBuscarAhoraExecute();
    void ImportarClick();
    void ExportarClick();
    void GenerarFicheroMaestroClick();
    void BorrarBaseDatosClick();

    // --- file dialogs (tests replace them) ----------------------------------
    std::function<QString(QWidget *padre, const QString &carpeta)> ElegirFicheroImportar;
    std::function<QString(QWidget *padre, const QString &carpeta)> ElegirFicheroExportar;
    std::function<QString(QWidget *padre, const QString &carpeta)> ElegirCarpeta;

    QComboBox *edPaises;
    QPushButton *btNuevoPais;
    QDockWidget *dockFiltro;
    QSplitter *splitter;
    TkqDBGRID *gridProvincias;
    TkqDBGRID *gridPoblacion;
    QSqlQueryModel *qrProvincias;
    QSqlQueryModel *qrPueblos;
    QMenu *popup;

    QAction *aNuevoPais;
    QAction *aEditarPais;
    QAction *aBorrarPais;
    QAction *aNuevaProvincia;
    QAction *aEditarProvincia;
    QAction *aBorrarProvincia;
    QAction *aNuevaPoblacion;
    QAction *aEditarPoblacion;
    QAction *aBorrarPoblacion;
    QAction *aBuscar;
    QAction *aBuscarAhora;
    QAction *miImportar;
    QAction *miExportar;
    QAction *miGenerarMaestro;
    QAction *miBorrarBaseDatos;
    QAction *sepAdmin1;
    QAction *sepAdmin2;
    QAction *miSalir;
    QAction *miBuscarSiguiente;
    QAction *miAcercaDe;

    QStringList Codigos;       // country codes, one per combo item
    QString CadenaBuscar;
    QString DondeBuscar;       // "provincias", else the towns are searched

    QString PathImport;
    QString PathExport;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CrearMenus();
    void CrearRejillas();
    QAction *Accion(const char *nombre, const QString &texto, void (TfrPrincipal::*orden)());
    void Comando(const std::function<void()> &orden);
    QString Conexion() const;

    // Runs the provinces' query for the shown country; the current row goes
    // to the province `provincia`, else the first one.
    void AbrirProvincias(const QVariant &provincia = QVariant());
    // Runs the towns' query for the current province; the current row goes
    // to the town `pueblo`, else the first one.
    void AbrirPueblos(const QVariant &pueblo = QVariant());
    QVariant ProvinciaActual() const;
    QVariant PuebloActual() const;
    QString Valor(TkqDBGRID *grid, const QString &campo) const;
    void PopupNuevo();
    void PopupEditar();
    void PopupBorrar();

    // The grids show the queries through these: names sort in Spanish order.
    QSortFilterProxyModel *orProvincias;
    QSortFilterProxyModel *orPueblos;
    QString FPais;
    QString FOrdenProvincias;
    QString FOrdenPueblos;
    bool FAdmin = false;
    bool FCentrado = false;
    bool FRellenando = false;   // the combo is being refilled
};

// The main window on the data module's database, or null when that did not
// open: the reason has been shown, and the program ends.
std::unique_ptr<TfrPrincipal> ArrancarPaises(const Tdmgeneral &dm, const QStringList &argumentos);
