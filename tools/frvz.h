#pragma once
// The form "Datos propios": the agency's own data, kept in section
// "Agencia" of main.ini (one key per editor, each editor named after its
// key), and the agency logo "logo.jpg" in the pictures folder. Opened for
// one use by the main window:
//
//   TfrDatosPropios f(parent);
//   AbrirRegistro(f, /*nuevo=*/false);   // loads main.ini, shows modally
//
// A save writes every key. It needs a user code ("COD"): without one it is
// refused and the edits stay marked modified. A logo chosen with "Cambiar
// Logo" replaces the file only at the save; "Borrar imagen" deletes the
// file at once. "Cargar datos de web" runs the portal import wizard
// (wzreg.h) and then shows the imported values.
//
// The password "PWD" is only kept and shown back: it is read in clear from
// main.ini (owner-only), edited hidden unless "Mostrar" is ticked, and never
// enters an edit history.
#include <QString>
#include <functional>
#include <memory>

#include "rep_reg.h"

class QAction;
class QPushButton;
class QTabWidget;
class TkqCtrlTable;
class TkqLinkLabel;
class TkqwwwLabel;
class TpanelImagen;
class TpagAgenciaPublicar;
class TpagAgenciaGeneral;
class TpagAgenciaFacturacion;
class TpagAgenciaSeguridad;
struct TEditoresAgencia;

class TfrDatosPropios : public TfrRegistro {
    Q_OBJECT
public:
    explicit TfrDatosPropios(QWidget *parent = nullptr);
    ~TfrDatosPropios() override;

    TkqCtrlTable *Controlador() const override { return ControlDatos; }
    void FormCreate() override;

    // The logo: "logo.jpg" in the pictures folder.
    static QString FicheroLogo();
    // Asks for a picture file, starting in `carpeta`; "" when cancelled.
    // Tests replace it.
    static std::function<QString(QWidget *parent, const QString &carpeta)> DialogoLogo;

    TkqCtrlTable *ControlDatos;
    // Tabs in this order: "Publicar en Internet", "General", "Facturación", "Seguridad".
    QTabWidget *TabControl;
    QPushButton *btGrabar;
    QPushButton *btCancelar;
    QPushButton *TBXButton1;        // "Cargar datos de web"
    TkqwwwLabel *wwwlogin;
    TkqLinkLabel *TBXLink1;         // "Cargar imagen"
    TkqLinkLabel *TBXLink2;         // "Borrar imagen"
    TpanelImagen *visorLogo;
    QAction *agrabar;
    QAction *acancelar;
    QAction *aLogo;
    QAction *asalir;

    // Commands, each run through the command guard by its button or action.
    void btGrabarClick();
    void agrabarExecute();
    void acancelarExecute();
    void aLogoExecute();
    void asalirExecute();
    void TBXLink1Click();
    void TBXLink2Click();
    void TBXButton1Click();

protected:
    // The form previews key presses: a character typed anywhere on it is an edit.
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    TpagAgenciaPublicar *Publicar;
    TpagAgenciaGeneral *General;
    TpagAgenciaFacturacion *Facturacion;
    TpagAgenciaSeguridad *Seguridad;

    void ControlDatosCargarDatos();
    void ControlDatosGrabarDatos();
    void ControlDatosModificaciones(bool valor);
    // Marks the record modified unless the program is filling the editors.
    void Modificado();
    // The editors of these keys from main.ini, places after their province.
    void CargarClaves(const QStringList &claves);
    void CargarLogo();
    void Comando(const std::function<void()> &orden);

    // The editors named after keys, as the tabs made them.
    std::unique_ptr<TEditoresAgencia> FEditores;
    bool FCargando = false;
    // The picture chosen with "Cambiar Logo" since the last load or save.
    QString FLogoNuevo;
};
