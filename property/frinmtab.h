#pragma once
// The tabs of the property form, each a widget of its own that builds and
// keeps its editors. Every editor that stands for a column of "fminm" bears
// the column's name, so the transfer finds it from the form; the form asks
// the tabs for the few values its commands need.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ufotos.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class TCurrencyEdit;
class TRxCalcEdit;
class TkqComboOPs;
class TkqComboTipos;
class TkqDBGRID;
class TkqPrecioCalc;
class TkqVisorImages;
class TRxKqLookupEdit_Provincias;
class TRxKqLookupEdit_Pueblos;

// Puts a tab's page into a vertical scroll area of its own, the page
// itself staying the tab's widget: on a small screen the page scrolls up and
// down under the tab bar, never sideways, following the editor that has the
// focus. The editors keep their names, parents' order and tab order.
void PaginaDesplazable(QWidget *pagina);

// "General": place, address, type, operation, prices, sizes and the
// feature flags.
class TpagGeneral : public QWidget {
    Q_OBJECT
public:
    explicit TpagGeneral(QWidget *parent = nullptr);

    // The prices follow the operation: the sale price for 2 ("Venta") and
    // 0, the rent for every other code and for 0.
    void ReglaOperacion();
    void PonerLugar(const QString &provincia, const QString &pueblo);
    // A new property is always stored as not exported.
    void Desexportar();

    // What "Copiar datos del inmueble" copies.
    QString Provincia() const;
    QString Pueblo() const;
    QString Direccion() const;
    QString CodigoPostal() const;
    double PrecioVenta() const;
    void PonerPrecioVenta(double valor);

    // What the valuation reads from the editors (not from the stored row):
    // the names shown and the keys (0 when not a number; the type -1 when none).
    double Superficie() const;
    QString TextoProvincia() const;
    int ClaveProvincia() const;
    QString TextoPueblo() const;
    int ClavePueblo() const;
    QString TextoTipo() const;
    int CodigoTipo() const;

signals:
    void calcularCuota();   // "Calcular cuota/mes"

private:
    QCheckBox *EXPORTADO;
    TRxKqLookupEdit_Provincias *COD_PROV;
    TRxKqLookupEdit_Pueblos *COD_POB;
    QLineEdit *DIR;
    QLineEdit *C_POSTAL;
    TkqComboOPs *OP;
    TkqComboTipos *TIPO;
    TRxCalcEdit *SUP;
    TkqPrecioCalc *PRECIOVENTA;
    TkqPrecioCalc *PRECIOALQUILER;
};

// "Fotos": the picture-open edit and the gallery.
class TpagFotos : public QWidget {
    Q_OBJECT
public:
    explicit TpagFotos(QWidget *parent = nullptr);

    // The picture-open dialog; tests replace it. The chosen files, empty
    // when cancelled.
    static std::function<QStringList(QWidget *parent, const QString &titulo, const QString &carpeta,
                                     const QString &filtro)>
        DialogoImagenes;

    // The pictures as the gallery holds them, in order.
    QList<TFoto> Fotos() const;
    int Numero() const;
    // Shows `fotos` (one whose file cannot be shown is left out) as the
    // unchanged state of the gallery.
    void Mostrar(const QList<TFoto> &fotos);
    // True when pictures were added, removed, rotated or described
    // differently since the last Mostrar.
    bool Cambiada() const;

    // The dialog's button: choose files and add them.
    void ElegirFicheros();
    // Adds the files as the dialog does: the file name is the description;
    // the folder is remembered for the next time.
    void Anadir(const QStringList &ficheros);

signals:
    // A panel came or went (removal, drop): the gallery may have changed.
    void cambiada();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QStringList Firma() const;

    QLineEdit *fileimg;
    QAction *fileimgBoton;
    TkqVisorImages *visorFotos;
    QStringList FFirma;
    QString FCarpetaDialogo;
    bool FMostrando = false;
};

// A property's messages or expenses: a list and its three buttons.
class TpagLista : public QWidget {
    Q_OBJECT
public:
    // Reads the rows of property `cod` again.
    void Abrir(int cod);
    // The key of the selected row; false when there is none.
    bool Seleccion(int *cod, int *orden) const;
    // The table the rows live in ("fmmsg", "fmgst").
    QString Tabla() const { return FTabla; }

signals:
    void nuevo();
    void modificar();
    void borrar();

protected:
    TpagLista(QWidget *parent, const QString &tabla, const QString &sql);
    // The grid named `nombre` and the three buttons (names and captions).
    void Construir(const QString &nombre, const QStringList &botones, const QStringList &textos);

    TkqDBGRID *FRejilla = nullptr;

private:
    QString FTabla;
    QString FSql;
    QSqlQueryModel *FModelo;
};

// "Mensajes": the property's messages; attended ones are struck through.
class TpagMensajes : public TpagLista {
    Q_OBJECT
public:
    explicit TpagMensajes(QWidget *parent = nullptr);
};

// "Gastos": the property's expenses.
class TpagGastos : public TpagLista {
    Q_OBJECT
public:
    explicit TpagGastos(QWidget *parent = nullptr);
};

// "Registro": land-registry data.
class TpagRegistro : public QWidget {
    Q_OBJECT
public:
    explicit TpagRegistro(QWidget *parent = nullptr);
};

// "Privado": the owner's data and the fee group, never published.
class TpagPrivado : public QWidget {
    Q_OBJECT
public:
    explicit TpagPrivado(QWidget *parent = nullptr);
    // The owner's place and address take these texts.
    void CopiarDatos(const QString &provincia, const QString &pueblo, const QString &direccion,
                     const QString &codigoPostal);
    // Fees := commission % of the owner's price + the fixed amount; final
    // price := owner's price + fees. True when either shown value changed.
    bool CalcularHonorarios();
    // Leaving a fee field works the fees out once the field has taken its
    // value, after the event that moved the focus; a command run by that
    // event (a click on a button) calls this first, so it sees them.
    void TomarHonorarios();
    double PrecioFinal() const;

signals:
    void copiarDatos();         // "Copiar datos del inmueble"
    void honorariosEditados();  // the focus left one of the three fee fields
    void traspasarPrecio();     // "Traspasar precio"

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    TRxKqLookupEdit_Provincias *CON_COD_PROV;
    TRxKqLookupEdit_Pueblos *CON_COD_POB;
    QLineEdit *CON_DIR;
    QLineEdit *CON_C_POSTAL;
    TCurrencyEdit *CON_PRECIO_MINIMO;
    TCurrencyEdit *CON_HONO_PCT;
    TCurrencyEdit *CON_HONO_FIJA;
    TCurrencyEdit *CON_HONO_TOTAL;
    TCurrencyEdit *CON_HONO_PRECIO;
    bool FHonorariosPendientes = false;
};

// A valuation: the property's own figures, the four rates (price per m2 of
// the other properties of its province, its type, both, and town and type)
// with their captions, and the value it gives.
struct TValoracion {
    double superficie = 0;
    double precio = 0;
    QString provincia, pueblo, tipo;   // names shown in the captions
    double provinciaM2 = 0, tipoM2 = 0, tipoProvinciaM2 = 0, tipoPuebloM2 = 0;
    double valor = 0;
};

// "Estadisticas": the valuation of the property.
class TpagEstadisticas : public QWidget {
    Q_OBJECT
public:
    explicit TpagEstadisticas(QWidget *parent = nullptr);
    void Mostrar(const TValoracion &v);

private:
    QLabel *lbsup, *lbePrecioVENTA, *lbem2, *lbeTasacion;
    QLabel *lbPROV, *lbePROV, *lbTIPO, *lbeTIPO, *lbTIPO_PROV, *lbeTIPO_PROV, *lbTIPO_PROV_POB, *lbeTIPO_PROV_POB;
};

// "Ver anuncio": the advert and its translation.
class TpagAnuncio : public QWidget {
    Q_OBJECT
public:
    explicit TpagAnuncio(QWidget *parent = nullptr);

    int MaxPalabras() const;
    // The advert text takes `texto` as its only paragraph. The count label
    // follows whatever the memo shows (generated, loaded or typed), counted
    // on the lines as the memo shows them.
    void PonerAnuncio(const QString &texto);
    // The advert as the memo shows it, line by line (wrapped lines apart).
    QStringList LineasAnuncio() const;
    void AnadirTraduccion(const QString &linea);
    // Page code of the chosen language: "en", "fr", "de".
    QString IdiomaDestino() const;
    // While a translation runs the button is off and says so.
    void Traduciendo(bool si);

signals:
    void generar();    // "Generar ahora"
    void traducir();   // "Traducir"

private:
    void ContarAnuncio();

    QPlainTextEdit *PUB_BODY;
    QPlainTextEdit *PUB_TR_BODY;
    QLabel *lbPalabras;
    QComboBox *cbIdioma;
    QPushButton *btTRaducir;
};
