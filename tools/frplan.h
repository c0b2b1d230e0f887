#pragma once
// The shop-window template editor: a small rich-text editor for the one
// template "default.pln" of the folder "plantillas", kept as RTF. It sets
// font name and size, bold, italic, underline and strike-out and the
// paragraph's alignment, saves, opens the page set-up and prints the saved
// template on one page.
//
// No menu or button of the main window leads here; the main window would
// open it with
//   MostrarPlantillaEscaparate(this);    // hides the window meanwhile
//
// "Imprimir" prints the template as last saved: the editor's own text only
// gets its "<#macro>" replaced, unsaved. Closing with unsaved text asks
// whether to save it.
#include "rep_base.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QTextEdit;
class QToolBar;

// The template's path; creates the folder "plantillas" when it is missing
// and raises EInOutError when it cannot.
QString FicheroPlantillaRtf();

class TfrPlantilla : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrPlantilla(QWidget *parent = nullptr);
    void FormCreate() override;
    // Every way of closing (buttons, Esc, the title bar) ends here: unsaved
    // text is not dropped without asking whether to save it first.
    void done(int r) override;

    QMenuBar *menu;
    QMenu *mnArchivo;
    QMenu *mnFormato;
    QToolBar *barra;
    QFontComboBox *fontname;
    QComboBox *fontsize;
    QTextEdit *memo;
    QPushButton *TBXButton2;   // "Guardar plantilla"
    QPushButton *TBXButton1;   // "Cerrar"

    QAction *aGrabar;
    QAction *aImprimir;
    QAction *aNegrita;
    QAction *aItalica;
    QAction *aSubrayado;
    QAction *aTachado;
    QAction *aJusIzq;
    QAction *aJusCen;
    QAction *aJusDer;
    QAction *aSalir;
    QAction *TBXItem2;         // "Configurar página"
    QActionGroup *alineacion;

    // What replaces "<#macro>" when printing.
    static const QString Macro;
    static const QString CambioMacro;

private:
    // `imagen`: the glyph's place in the image list; -1 for none.
    QAction *Accion(const char *nombre, const QString &texto, int tag, int imagen, const QKeySequence &atajo = {});
    void Comando(QAction *accion, void (TfrPlantilla::*orden)());
    void Caja(QComboBox *caja, void (TfrPlantilla::*cambio)(const QString &));
    void CrearMenus();

    void fontnameChange(const QString &texto);
    void fontsizeChange(const QString &texto);
    void aGrabarExecute();
    void TBXButton2Click();
    void aSalirExecute();
    void TBXItem2Click();
    void aImprimirExecute();
    void aNegritaExecute();
    void aItalicaExecute();
    void aSubrayadoExecute();
    void aTachadoExecute();
    void aJusIzqExecute();
    void aJusCenExecute();
    void aJusDerExecute();
    void memoSelectionChange();
    void SoloPuntos();
    void ReemplazarMacros();
};

// What the main window's handler does: hides `principal` while the editor
// is shown modally, then shows it again.
void MostrarPlantillaEscaparate(QWidget *principal);
