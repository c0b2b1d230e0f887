#pragma once
// The property record form: one row of "fminm" with its pictures, messages
// and expenses, edited through the record controller `Control`. The tabs are
// widgets of their own (frinmtab.h); the form keeps the controller, its
// handlers and the commands.
//
// Opening (what the main window does):
//   TfrInmueble f(parent);
//   f.CodigoActual = codigo;                  // a stored property; -1 for a new one
//   AbrirRegistro(f, codigo < 0);             // false when the code is gone (said in a message)
//
// Saving is one write transaction (the row, its code and its picture rows);
// the picture files are copied beside their places and put there after the
// commit (TAlmacenFotos), so rows and files agree even after a crash.
#include <QString>
#include <functional>
#include <memory>

#include "rep_reg.h"
#include "ufotos.h"

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class TDataSet;
class TQuery;
class TRegistroMemoria;
class QPrinter;
class TTable;
class TkqClientWeb;
class TTransaction;
class TfrSubregistro;
class TkqCtrlTable;
class Tkqxmlprinter;
class TpagAnuncio;
class TpagEstadisticas;
class TpagFotos;
class TpagGastos;
class TpagGeneral;
class TpagLista;
class TpagMensajes;
class TpagPrivado;
class TpagRegistro;

class TfrInmueble : public TfrRegistro {
    Q_OBJECT
public:
    explicit TfrInmueble(QWidget *parent = nullptr);
    ~TfrInmueble() override;

    // Code of the property shown; -1 while it is new and not stored yet.
    int CodigoActual = -1;
    // Run once before the form says that the property asked for does not
    // exist (the opener closes its waiting window).
    std::function<void()> AntesDeAviso;

    TkqCtrlTable *Controlador() const override { return Control; }

    // The code a new property gets: the greatest stored code plus one,
    // moved on past every code recorded in FDDEL; 0 for an empty table.
    int SiguienteCodigo();

    // Price per m2 of the other properties with a sale price that meet
    // `condiciones` (" and <column>=?" ..., values bound); 0 when none.
    double PrecioMedioM2(const QString &condiciones, const QVariantList &valores);
    // The rate a valuation uses: the first above 0 of town and type,
    // province and type, province; else the type rate.
    static double ElegirPrecioM2(double tipoPueblo, double tipoProvincia, double provincia, double tipo);
    // The statistics tab's figures, from the editors.
    void Valorar();

    // The printer dialog of a template print; tests replace it. False: cancelled.
    static std::function<bool(QWidget *parent, QPrinter &impresora)> DialogoImpresora;

    void FormCreate() override;

    // Data.
    TkqCtrlTable *Control;
    TTable *tbInmueble;
    TTable *tbBorrar;
    TQuery *consulta;
    Tkqxmlprinter *kqxmlprinter;
    TkqClientWeb *clienteweb;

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

    // Tabs, in order.
    QTabWidget *TabControl;
    TpagGeneral *General;
    TpagFotos *Fotos;
    TpagMensajes *Mensajes;
    TpagRegistro *Registro;
    TpagGastos *Gastos;
    TpagPrivado *Privado;
    TpagEstadisticas *Estadisticas;
    TpagAnuncio *Anuncio;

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

    // Commands of the form. None lets an error out: it is shown.
    void aGrabarExecute();
    void aIrAnteriorExecute();
    void aIrSiguienteExecute();
    void aBorrarExecute();
    void TBXButton1Click();
    void btcancelarClick();
    void TBXLink1Click();
    void TBXButton3Click();
    void btNuevoMensajeClick();
    void btModificaMensajeClick();
    void TBXButton5Click();
    void btGastoNuevoClick();
    void btGastoModificarClick();
    void btGastoBorrarClick();
    void TabControlActiveTabChange();
    void CON_HONO_PCTExit();
    void TBXButton4Click();    // "Traspasar precio"
    void TBXButton6Click();    // "Generar ahora"
    void btTRaducirClick();
    void listadosClick(const QString &titulo);
    void ImprimirConPlantilla(const QString &fichero);
    void kqxmlprinterCampoData(Tkqxmlprinter *sender, const QString &campo, QString &data);

    // Every closing passes here: offers to save; a chosen save that fails,
    // or any error, keeps the form open with its edits.
    void done(int r) override;

signals:
    // F1: help is the main window's.
    void onAyuda();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *event) override;

private:
    void ConectarCambios();
    void LlenarListados();
    void TomarValoresNuevos();
    void PonerValoresNuevos();

    void Marcar();
    void ComprobarGaleria();
    void MostrarFotos();
    void AbrirListas();
    bool Guardado(const QString &accion);
    void Comando(const std::function<void()> &orden);

    // Opens a message or expense dialog of this property (a new one, or the
    // one selected in `lista`); a saved change reloads the list and marks
    // the record.
    void Subregistro(const std::function<std::unique_ptr<TfrSubregistro>()> &crear, TpagLista *lista, bool modificar,
                     const QString &aviso);
    void BorrarDeLista(TpagLista *lista);

    // Opens tbInmueble on the property shown, after saving it; false (said)
    // when the save failed or the row is gone.
    bool GrabarYLocalizar();

    // While a translation waits for the web, the commands that save,
    // reload, delete, move to another property or change the record are
    // off, and refused should one still be reached.
    void BloquearComandos(bool bloquear);
    bool EsperandoTraduccion() const;

    bool FCargando = false;      // editors being filled by the program
    bool FTraduciendo = false;   // a translation is waiting for the web
    int FCargas = 0;             // records put into the editors so far
    QList<TFoto> FFotosImpresion;   // the pictures of the property being printed
    bool FFilaValida = false;    // tbInmueble stands on the row to show
    bool FBorrado = false;       // the row was just deleted

    // What the editors show for a new record, taken when the form is made.
    TRegistroMemoria *FValoresNuevos;

    // Save in progress.
    std::unique_ptr<TTransaction> FTransaccion;
    TAlmacenFotos FAlmacen;
    bool FConfirmado = false;    // committed: the code is the row's now
    bool FCodigoNuevo = false;
    int FCodigoPrevio = -1;
};
