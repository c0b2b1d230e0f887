#pragma once
// Main window of `vz`: the portfolio grid, its filter bar, the word search
// and the commands that open properties.
#include <QAbstractTableModel>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "kqDBGRID.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class TQuery;
class TkqComboOPs;
class TkqComboTipos;
class TkqEditCustom;
class TRxKqLookupEdit_FiltroProvincias;
class TRxKqLookupEdit_FiltroPueblos;
class tkqidioma;

#include "rep_deg.h"

// The rows of a query as a read-only table for the grid; the query keeps
// every row in memory, so counts and searches need no further reads.
class TkqModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TkqModeloConsulta(TQuery *consulta, QObject *parent = nullptr);
    void Reiniciar();   // after the query was reopened
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    TQuery *FConsulta;
    QStringList FCampos;
    int FFilas = 0;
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

// Limits of the price filter; index i of the price combo is entry i.
extern const QStringList TablaPrecios;

class Tfrmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmain(QWidget *parent = nullptr);
    ~Tfrmain() override;

    void RefrescarRejilla();
    void AbrirInmueble(int codigo);
    void SetTextoBusqueda(const QString &texto);
    QString TextoBusqueda() const { return FTextoBusqueda; }
    bool ContienePalabras(const QString &descripcion) const;
    static void CargarCombo(QComboBox *combo, const QStringList &valores);

    // The statement the grid runs, one line per entry, with "?" for the
    // bound values returned in `valores`.
    QStringList SentenciaRejilla(QVariantList *valores) const;
    QStringList UltimaSentencia() const { return FUltimaSentencia; }

    // Commands.
    void aBuscarInmuebleExecute();
    void aBusquedaExecute();
    void aInm_NuevoExecute();
    void aInm_ModificarExecute();

    // Opens the property form; replaced by tests and until the form exists.
    std::function<void(int codigo)> AbridorInmueble;

    TQuery *consulta;
    TkqModeloConsulta *modelo;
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

    QAction *aInm_Nuevo;
    QAction *aInm_Modificar;
    QAction *aSalir;
    QAction *aBuscarInmueble;
    QAction *aBusqueda;
    QAction *aActualizaDatos;
    QAction *aAyuda;
    QAction *AvisoDia;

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
    void CrearFiltro();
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
