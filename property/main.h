#pragma once
// Main window of `vz`: the portfolio grid, its filter bar, the word search
// and the commands that open properties.
#include <QAbstractTableModel>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "kqDBGRID.h"
#include "ucartera.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class TkqComboOPs;
class TkqComboTipos;
class TkqEditCustom;
class TRxKqLookupEdit_FiltroProvincias;
class TRxKqLookupEdit_FiltroPueblos;
class tkqidioma;

#include "rep_deg.h"

// The portfolio as the grid shows it. Loading fixes the number of rows; the
// grid's columns are read a block at a time when shown, and only the blocks
// last shown are kept. Unfiltered and unsorted, the rows are in code order:
// loading counts them and reads the first block, and a block is read after
// the last code of the one before. A jump further on, a sorted grid or a
// filtered one reads the codes of every row once, which fixes their
// positions (a filter's rows in the same pass as its first block). A
// property deleted since the load shows empty until the next refresh.
class TkqModeloCartera : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TkqModeloCartera(QObject *parent = nullptr);
    ~TkqModeloCartera() override;

    QString Conexion = QStringLiteral("beta");
    // Counts the filter's rows; on failure the model is left empty and
    // EDatabaseError is raised.
    void Cargar(const TFiltroCartera &filtro);
    void Vaciar();
    bool Activo() const { return FActivo; }
    const TFiltroCartera &Filtro() const { return FFiltro; }
    QVariant Valor(int fila, int columna) const;
    QVariant Codigo(int fila) const;
    // The codes of rows `desde` .. `desde + n - 1` (fewer at the end).
    QVariantList Codigos(int desde, int n) const;
    // Row of the property `cod` in the filter's order, -1 when not shown.
    int FilaDeCodigo(const QVariant &cod) const;
    // Reads the code of every row now, for a pass over all of them.
    void LeerCodigos() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    struct Bloque {
        std::vector<QVariant> celdas;   // rows x columns
        int filas = 0;
        quint64 uso = 0;
    };
    void limpiar();
    int leerFiltradas();
    const Bloque &bloque(int numero) const;
    Bloque leerBloque(int numero) const;
    void guardarBloque(int numero, Bloque b) const;
    QSqlDatabase baseDatos() const;
    bool enOrdenDeCodigo() const;

    TFiltroCartera FFiltro;
    mutable std::vector<qint64> FCodigos;   // every row's code, once read
    mutable bool FCodigosLeidos = false;
    mutable QHash<int, qint64> FUltimos;    // last code of each block read in code order
    mutable QHash<qint64, int> FPosiciones; // built when first asked
    int FFilas = 0;
    bool FActivo = false;
    mutable QHash<int, Bloque> FBloques;
    mutable quint64 FReloj = 0;
};

// Shown while a property form is being prepared.
class Tfresperando : public TfrRep_degradado {
    Q_OBJECT
public:
    explicit Tfresperando(QWidget *parent = nullptr);
    QProgressBar *barra;

private:
    void Avanzar();
    QTimer *timer;
    bool FBajando = false;
};

class TfrBusquedaavanzada : public TfrRep_degradado {
    Q_OBJECT
public:
    explicit TfrBusquedaavanzada(QWidget *parent = nullptr);
    TkqEditCustom *edBuscar;
};

class Tfrmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmain(QWidget *parent = nullptr);
    ~Tfrmain() override;

    void RefrescarRejilla();
    // Reads the filter pickers' lists again (the places the portfolio uses)
    // and keeps what they show; run when the portfolio may have changed.
    void RecargarFiltro();
    void AbrirInmueble(int codigo);
    void SetTextoBusqueda(const QString &texto);
    QString TextoBusqueda() const { return FTextoBusqueda; }
    bool ContienePalabras(const QString &descripcion) const;
    static void CargarCombo(QComboBox *combo, const QStringList &valores);

    // The filter bar and the grid's sort as they stand now.
    TFiltroCartera FiltroActual() const;
    // The statement the grid runs, one line per entry, with "?" for the
    // bound values returned in `valores`.
    QStringList SentenciaRejilla(QVariantList *valores) const;
    QStringList UltimaSentencia() const { return FUltimaSentencia; }

    // Commands, in the order of the menus.
    void aDatosvzExecute();
    void aInm_NuevoExecute();
    void aInm_ModificarExecute();
    void aInm_BorrarExecute();
    void TBXItem13Click();     // demands
    void TBXItem14Click();     // portfolio listing
    void TBXItem23Click();     // listing by province
    void TBXItem24Click();     // demands listing
    void aPublicarExecute();
    void TBXItem8Click();      // export as...
    void TBXItem26Click();     // "Cargar SQL..."
    void aActualizaDatosExecute();
    void acalculadoraExecute();
    void TBXItem11Click();     // backup now
    void aBuscarInmuebleExecute();
    void aBusquedaExecute();
    void TBXItem17Click();     // detect programs
    void TBXItem19Click();     // configure programs
    void mrulistClick(const QString &titulo);
    void cambioTema(const QString &tema);
    void TBXItem4Click();      // preferences
    void Actualizaraplicacion1Click();
    void AvisoDiaExecute();
    void TBXItem10Click();     // suggestions
    void TBXItem16Click();     // forum
    void TBXItem30Click();     // bug tracker
    void aIrwebExecute();
    void TBXItem18Click();     // donation
    void aAcercadeExecute();
    // The shop-window template editor; as designed, no menu entry or
    // button runs it.
    void BXItem17Click();

    // The program links submenu from [programas] of main.ini, at most 15.
    void CargarMenuProgramas();

    // The file chooser of "Cargar SQL..."; tests replace it. Empty: cancelled.
    std::function<QString(QWidget *parent)> DialogoScript;

    // Opens the property form; replaced by tests and until the form exists.
    std::function<void(int codigo)> AbridorInmueble;

    TkqModeloCartera *modelo;
    TkqDBGRID *gridmain;
    QDockWidget *pnFiltro;
    TRxKqLookupEdit_FiltroProvincias *edCOD_PROV;
    TRxKqLookupEdit_FiltroPueblos *edCOD_POB;
    TkqComboOPs *edOP;
    TkqComboTipos *edTIPO;
    QComboBox *edPRECIO;
    QCheckBox *aFiltro;
    QLabel *status[3];
    QToolBar *pnPrincipal;
    tkqidioma *kqidioma;

    QAction *aInm_Modificar;
    QAction *aDatosvz;
    QAction *aInm_Nuevo;
    QAction *aInm_Borrar;
    QAction *aSalir;
    QAction *aPublicar;
    QAction *aIrweb;
    QAction *aBuscarInmueble;
    QAction *acalculadora;
    QAction *aAcercade;
    QAction *aAyuda;
    QAction *AvisoDia;
    QAction *aActualizaDatos;
    QAction *aBusqueda;
    QMenu *mrulist;            // the program links
    QMenu *mTemas;             // "Temas y aspecto"

    QString CampoOrden;
    TkqModoOrden ModoOrden = moNada;

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    void FormCreate();
    void FormActivate();
    bool FormCloseQuery();
    void FormHelp();
    void CrearAcciones();
    void CrearMenus();
    void CrearBarra();
    void AbrirWeb(const QString &host);
    void CrearFiltro();
    void AjustarFiltro();
    void CrearRejilla();
    void TraducirRejilla();
    void gridmainSetOrder(const TkqColumn &column, TkqModoOrden &modo, bool &ok);
    void gridmainDataPaint(TkqDBGRID *sender, QPainter *canvas, const TkqColumn &column, int fila, const QRect &rect,
                           bool &pintado);
    void gridmainClick(const QModelIndex &index);
    void gridmainDblClick(const QModelIndex &index);
    void Buscar(bool nueva);
    void Comando(const std::function<void()> &f);

    QString FTextoBusqueda;
    bool TipsMostrados = false;
    QPixmap Image1;
    QStringList FUltimaSentencia;
};

extern Tfrmain *frmain;
