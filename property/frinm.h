#pragma once
// The property record form: one row of "fminm" with its pictures, messages
// and expenses, edited through the record controller `Control`.
//
// Opening (what the main window does):
//   TfrInmueble f(parent);
//   f.CodigoActual = codigo; f.Control->Cargar();   // an existing property, or
//   f.Control->Nuevo();                             // a new one
//   if (f.Encontrado()) f.exec();                   // false: the code is gone (said in a message)
// or simply TfrInmueble::Editar(codigo or -1, parent).
//
// Saving is one transaction (the row, its code and its picture rows); the
// picture files are written under temporary names and put in place only
// after the commit.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "rep_base.h"

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class QToolBar;
class TDataSet;
class TQuery;
class TTable;
class TTransaction;
class TkqComboOPs;
class TkqComboTipos;
class TkqCtrlTable;
class TkqDBGRID;
class TfrSubregistro;
class TkqLinkLabel;
class TkqPrecioCalc;
class TkqVisorImages;
class Tkqxmlprinter;
class TRxKqLookupEdit_Provincias;
class TRxKqLookupEdit_Pueblos;

class TfrInmueble : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrInmueble(QWidget *parent = nullptr);
    ~TfrInmueble() override;

    // Code of the property shown; -1 while it is new and not stored yet.
    int CodigoActual = -1;

    // Opens the form for property `codigo` (a new property when < 0),
    // modally, and frees it. False when it was not shown: the property no
    // longer exists or could not be loaded (both said in a message).
    static bool Editar(int codigo, QWidget *parent = nullptr);

    // False after a load that found no row for CodigoActual (the form then
    // holds a new property).
    bool Encontrado() const { return FEncontrado; }

    // The code a new property gets: the greatest stored code plus one,
    // moved on past every code recorded in FDDEL; 0 for an empty table.
    int SiguienteCodigo();

    // The picture-open dialog; tests replace it to supply file names.
    // Returns the chosen files (empty: cancelled).
    static std::function<QStringList(QWidget *parent, const QString &titulo, const QString &carpeta,
                                     const QString &filtro)>
        DialogoImagenes;

    void FormCreate() override;

    // Data.
    TkqCtrlTable *Control;
    TTable *tbInmueble;
    TTable *tbImagenes;
    TTable *tbBorrar;
    TQuery *consulta;
    TQuery *borraimgs;
    TQuery *consultaimg;
    QSqlQueryModel *qrMensajes;
    QSqlQueryModel *qrGastos;
    Tkqxmlprinter *kqxmlprinter;

    // Commands.
    QToolBar *barra;
    QAction *aGrabar;
    QAction *aIrAnterior;
    QAction *aIrSiguiente;
    QAction *aBorrar;
    QAction *aCancelar;
    QMenu *listados;           // the "Imprimir" submenu
    QPushButton *TBXButton1;   // "Grabar cambios" and close
    QPushButton *btcancelar;

    QTabWidget *TabControl;

    // General tab (the other editors are found by their column name).
    QDateTimeEdit *FECHA;
    QDateTimeEdit *F_RENUEVA;
    QCheckBox *EXPORTADO;
    TRxKqLookupEdit_Provincias *COD_PROV;
    TRxKqLookupEdit_Pueblos *COD_POB;
    QPlainTextEdit *DESCRIP;
    TkqComboTipos *TIPO;
    TkqComboOPs *OP;
    TkqPrecioCalc *PRECIOVENTA;
    TkqPrecioCalc *PRECIOALQUILER;
    TkqLinkLabel *TBXLink1;

    // Fotos tab.
    QLineEdit *fileimg;
    QAction *fileimgBoton;     // the edit's button: opens the picture dialog
    TkqVisorImages *visorFotos;

    // Mensajes and Gastos tabs.
    TkqDBGRID *gmensajes;
    QPushButton *btNuevoMensaje;
    QPushButton *btModificaMensaje;
    QPushButton *TBXButton5;
    TkqDBGRID *ggastos;
    QPushButton *btGastoNuevo;
    QPushButton *btGastoModificar;
    QPushButton *btGastoBorrar;

    // Privado tab.
    TRxKqLookupEdit_Provincias *CON_COD_PROV;
    TRxKqLookupEdit_Pueblos *CON_COD_POB;
    QPushButton *TBXButton3;   // "Copiar datos del inmueble"

    // Controller handlers.
    void ControlAbreDatos();
    void ControlCerrarDatos();
    void ControlLocalizar(bool &ok);
    void ControlCargarDatos();
    void ControlDatosDefault();
    void ControlModoNuevoRecord();
    void ControlModoEditarRecord();
    void ControlGrabarDatos();
    void ControlPost();
    void ControlCancel();
    void ControlAnterior(bool marca);
    void ControlSiguiente(bool marca);
    void ControlModificaciones(bool valor);
    void ControlDelete();

    // Commands of the form. None lets an exception out: failures are shown.
    void aGrabarExecute();
    void aIrAnteriorExecute();
    void aIrSiguienteExecute();
    void aBorrarExecute();
    void TBXButton1Click();
    void btcancelarClick();
    void TBXLink1Click();
    void TBXButton3Click();
    void fileimgButtonClick();
    void OPChange();
    void btNuevoMensajeClick();
    void btModificaMensajeClick();
    void TBXButton5Click();
    void btGastoNuevoClick();
    void btGastoModificarClick();
    void btGastoBorrarClick();

    // Adds the chosen picture files to the gallery, as the dialog does.
    void fileimgAfterDialog(const QStringList &ficheros);

    // Every closing passes here: offers to save; a chosen save that fails
    // keeps the form open.
    void done(int r) override;

signals:
    // F1: help is the main window's.
    void onAyuda();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *event) override;

private:
    struct TPendiente {
        QString temporal;
        QString destino;
    };

    void CrearGeneral(QWidget *pagina);
    void CrearFotos(QWidget *pagina);
    void CrearMensajes(QWidget *pagina);
    void CrearRegistro(QWidget *pagina);
    void CrearGastos(QWidget *pagina);
    void CrearPrivado(QWidget *pagina);
    void CrearAnuncio(QWidget *pagina);
    void ConectarCambios();
    void LlenarListados();

    void Marcar();
    void ComprobarGaleria();
    QStringList FirmaGaleria() const;
    void CargarGaleria();
    void AbrirListas();
    void AbrirLista(QSqlQueryModel *modelo, TkqDBGRID *grid, const QString &sql);
    bool Guardado(const QString &accion);

    void GrabarImagenes();
    QString CopiaTemporal(const QString &origen, const QString &destino);
    void PonerImagenesEnSuSitio();
    void DescartarPendientes();
    static void BorrarFicheros(const QString &carpeta, int codigo, const QStringList &conservar);

    void Subregistro(TfrSubregistro &f, TkqDBGRID *grid, QSqlQueryModel *modelo, const QString &sql, bool modificar);
    void Mensaje(bool modificar);
    void Gasto(bool modificar);
    void BorrarDeLista(TkqDBGRID *grid, QSqlQueryModel *modelo, const QString &tabla, const QString &sql);
    void Ejecutar(const std::function<void()> &orden);

    bool FCargando = false;      // editors being filled by the program
    bool FEncontrado = true;     // the last load found its row
    bool FFilaValida = false;    // tbInmueble stands on the row to show
    bool FBorrado = false;       // the row was just deleted
    QStringList FFirma;          // gallery as last loaded or saved

    // Save in progress.
    std::unique_ptr<TTransaction> FTransaccion;
    QList<TPendiente> FPendientes;
    QString FCarpeta;            // picture folder of this save ("" when missing)
    QString FCarpetaF;           // full-size folder of this save ("" when none)
    QStringList FConservar;      // names kept in the picture folder
    QStringList FConservarF;     // names kept in the full-size folder
    bool FImagenesGrabadas = false;
    bool FConfirmado = false;    // committed: the code is the row's now
    bool FCodigoNuevo = false;
    int FCodigoPrevio = -1;

    QString FCarpetaDialogo;     // initial folder of the picture dialog
};
