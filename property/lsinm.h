#pragma once
// The portfolio listing "Cartera de inmuebles", and the form the three
// listings share. A listing form reads its rows when it is created (an
// error of the statement raises, for the caller's command guard), lays
// them out in a report, and previews or prints it.
//
//   TfrlstCarteraInmuebles f(this);   // reads every property
//   f.Previsualizar();                // modal preview; the user prints from there
//
//   f.Imprimir(&impresora);           // straight to a printer (a PDF in tests)
//   f.Registros();                    // rows listed
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "kqinforme.h"

class QPrinter;

// The rows of a listing: every row of `tabla` (a name from the code, with
// COD_PROV and COD_POB) whose province and town are places of the country in
// use (the first of FMPAIS), as [province name, town name, `columnas`...].
// A town is looked up within its own province: town numbers repeat across
// provinces. The names are read once and joined in memory, which costs the
// table's own read and little more. Raises EDatabaseError.
std::vector<QVariantList> FilasListado(const QString &tabla, const QStringList &columnas);

class TfrListado : public QWidget {
    Q_OBJECT
public:
    ~TfrListado() override;

    void Previsualizar();
    bool Imprimir(QPrinter *impresora, QString *error = nullptr);
    int Registros() const;
    TInforme &Informe() { return *informe; }

    // How the listings show a value of the statement.
    static QString TextoPlano(const QVariant &v);
    static QString TextoFechaHora(const QVariant &v);
    static QString TextoFecha(const QVariant &v);
    static QString TextoSuperficie(const QVariant &v);   // ",0.0"
    static QString TextoPrecio(const QVariant &v);       // ",0.00 €"
    static QString TextoTipo(const QVariant &v);
    static QString TextoOperacion(const QVariant &v);
    static QString TextoNumero(const QVariant &v);
    // Row shading: white, $FFDDDD, white ... through the whole listing.
    static QColor ColorFila(int fila);

protected:
    // Reads the rows of `tabla` (see FilasListado); raises EDatabaseError.
    TfrListado(const QString &tabla, const QStringList &columnas, QWidget *parent);

    // The statement's value at `columna` for the report's row `fila`.
    QVariant Valor(int fila, int columna) const;
    // Puts the rows in Spanish order of the names in `columnas` (first
    // column first), keeping the statement's order among equal names.
    void OrdenarPorNombres(const QList<int> &columnas);

    using Formato = QString (*)(const QVariant &);
    TColumnaInforme Columna(const QString &titulo, double izquierda, double ancho, int campo, Formato formato,
                            Qt::Alignment alineacion = Qt::AlignLeft) const;
    // Date, type, operation, size and price (teal), where the three
    // listings print them.
    QList<TColumnaInforme> ColumnasDesdeFecha(Formato fecha, const QString &tituloSuperficie,
                                              const QString &tituloPrecio) const;
    // Makes the report of the rows read, with the listing's shading.
    void Disenar(TDisenoInforme diseno);

    std::unique_ptr<TInforme> informe;

private:
    std::vector<QVariantList> FFilas;
    std::vector<int> FOrden;   // report row -> read row; empty: the same
};

// Columns of the rows, in order (the demands' TM_DESDE, HASTA
// and ID stand where size, price and code do).
enum TCampoListado { clProvincia, clPueblo, clFecha, clTipo, clOp, clSup, clPrecio, clCod };

// The columns the two property listings read after the place.
extern const QStringList ColumnasListadoCartera;

class TfrlstCarteraInmuebles : public TfrListado {
    Q_OBJECT
public:
    explicit TfrlstCarteraInmuebles(QWidget *parent = nullptr);
};
