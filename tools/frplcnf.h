#pragma once
// Page set-up of the shop-window template and its printing. The template
// prints on one page inside four margins, with room kept on one side for a
// photograph of the property; a "ghost" photo (a frame with both diagonals)
// can mark that place. Lengths are tenths of a millimetre (254 to the inch);
// the dialog shows centimetres. The set-up lives in [pagina] of main.ini.
//
//   TfrConfiguraPagina f(this);          // "Configurar página"
//   f.exec();
//
//   TkqImprimirPlantilla imprimir(this); // "Imprimir"
//   CargarConfigPagina(imprimir.Config);
//   imprimir.CargarFichero(FicheroPlantillaRtf());
//   imprimir.Imprimir(QStringLiteral("demo de impresión"));
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

#include "rep_base.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPainter;
class QPrinter;
class QPushButton;
class QTextDocument;
class TRxSpinEdit;
class tkqlabelInfo;

// Where the photograph goes: the index of the dialog's list. Any other
// value (5, the list's empty last entry, or -1) keeps no place.
enum : int { piSinImagen = 0, piSuperior = 1, piInferior = 2, piIzquierda = 3, piDerecha = 4 };

struct ConfigPagina {
    qint32 msuperior = 300;
    qint32 minferior = 300;
    qint32 mizquierdo = 250;
    qint32 mderecho = 250;
    qint32 posimagen = piSuperior;
    bool imgFantasma = false;
};

// Margins are kept to 0-30 cm, what the dialog can show.
constexpr qint32 MaxMargen = 3000;

// The photo box in tenths of mm: landscape at the top or bottom, portrait
// at a side.
constexpr int AnchoFoto(bool vertical) { return vertical ? 1000 : 1500; }
constexpr int AltoFoto(bool vertical) { return vertical ? 1500 : 1000; }

// `texto` as a whole number, or `defecto` when it is none.
int EnteroDef(const QString &texto, int defecto);

// Reads [pagina]; a missing or unreadable key takes its default, and a
// margin is held to 0-MaxMargen.
void CargarConfigPagina(ConfigPagina &config);

// The small page drawing of the dialog: `tamano` is the picture's size,
// margins in centimetres, `simbolo` the photo symbol, `fondo` the form's
// colour.
QImage DibujarVistaPagina(QSize tamano, const QImage &simbolo, const QColor &fondo, int posicion, double superior,
                          double inferior, double izquierdo, double derecho);

class TfrConfiguraPagina : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrConfiguraPagina(QWidget *parent = nullptr);
    void FormCreate() override;

    TRxSpinEdit *msuperior;
    TRxSpinEdit *minferior;
    TRxSpinEdit *mizquierdo;
    TRxSpinEdit *mderecho;
    tkqlabelInfo *tkqlabelInfo1;
    QListWidget *posimagen;
    QCheckBox *imgfantasma;
    QLabel *papel;
    QLabel *sim_img;
    QPushButton *TBXButton1;   // "Grabar cambios"
    QPushButton *TBXButton2;   // "Cancelar"

private:
    void ActualizarVistaPagina();
    void TBXButton1Click();
};

// Prints a rich text once, on one page, inside the margins of its
// set-up, with the photo's place kept free and, when asked, the ghost
// photo drawn there. What does not fit on the page is not printed.
class TkqImprimirPlantilla : public QObject {
    Q_OBJECT
public:
    explicit TkqImprimirPlantilla(QWidget *parent = nullptr);

    ConfigPagina Config;
    QTextDocument *Texto;

    // Loads the rich text from an RTF file; raises EInOutError when it
    // cannot be read.
    void CargarFichero(const QString &fichero);

    // Shows the print dialog and prints with what was chosen there. False
    // when the dialog was cancelled; a failed print raises, and a file it
    // was printing to stays as it was.
    bool Imprimir(const QString &titulo);

    // Where things go on a page of `pagina` pixels at these resolutions.
    struct Disposicion {
        bool hayFoto = false;
        QRect foto;     // the photo box
        QRect texto;    // the text, inside the margins
    };
    Disposicion Calcular(QSize pagina, int dpiX, int dpiY) const;

    // Paints the page on the painter's device, whose size is the
    // printable area.
    void Dibujar(QPainter &painter) const;

    // The print dialog; tests replace it to print into a PDF.
    static std::function<bool(QWidget *parent, QPrinter &impresora)> DialogoImpresora;

private:
    void DibujarFotoFantasma(QPainter &painter, const QRect &caja) const;
};
