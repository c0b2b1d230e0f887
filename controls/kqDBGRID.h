#pragma once
// The suite's list grid: a table view on a model supplied by its owner, with
// a column layout kept in "<name>.grid" in the program folder, striped rows,
// banded titles, three-state sort by title clicks and an owner paint hook.
#include <QHash>
#include <QByteArray>
#include <QHeaderView>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <optional>

class QAbstractItemModel;
class TkqGridModel;
class TkqGridHeader;

enum TkqModoOrden : quint8 { moNada, moAscendente, moDescendente };

struct Torden
{
    TkqModoOrden Modo = moNada;
    QString Campo;              // field name of the sorted column
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// How one field of the owner's data shows. When the owner gives no fields,
// every column of the model is a field.
struct TkqGridField
{
    QString FieldName;
    QString DisplayLabel;       // title text; the field name when empty
    TAlignment Alignment = taLeftJustify;
    int DisplayWidth = 10;      // characters, for the default column width
    bool Visible = true;        // for columns built from the fields
    int Tag = 0;                // language key of the display label
    // Text of a cell; empty: the value in the default form.
    std::function<QString(const QVariant &valor, int fila)> OnGetText;
};

// One column of the grid, as kept in the layout file.
struct TkqColumn
{
    QString FieldName;
    std::optional<int> Width;       // pixels; unset: the field's default width
    bool Visible = true;
    std::optional<QString> Titulo;  // "Title.Caption"
    std::optional<bool> ReadOnly;
    // Further stored properties (name, tagged value) written back as read.
    QList<QPair<QByteArray, QByteArray>> Otras;

    // Filled by the grid: the model's name of the column's field; empty when
    // the column has no field.
    QString Campo;
};

class TkqDBGRID : public QTableView
{
    Q_OBJECT
public:
    // Paints the cell `rect` of `column` for row `fila`; set `pintado` when the
    // grid must not draw the text.
    using TonDataPaint = std::function<void(TkqDBGRID *sender, QPainter *canvas, const TkqColumn &column,
                                            int fila, const QRect &rect, bool &pintado)>;
    // Re-queries the owner's data in `modoOrder`; sets `ok` when it did.
    using TonSetOrderBy = std::function<void(const TkqColumn &column, TkqModoOrden &modoOrder, bool &ok)>;

    explicit TkqDBGRID(QWidget *parent = nullptr);
    ~TkqDBGRID() override;   // writes the layout file

    // --- data -------------------------------------------------------------
    // The owner's fields, like persistent fields of a dataset.
    void SetFields(const QList<TkqGridField> &campos);
    QList<TkqGridField> Fields() const;
    void SetDisplayLabel(const QString &campo, const QString &texto);
    // The rows to show; the grid does not own the model. A QSqlTableModel is
    // shown as an editable table, any other model as a read-only query.
    void SetDataSource(QAbstractItemModel *modelo);
    QAbstractItemModel *DataSource() const;
    bool EsConsulta() const { return FEsConsulta; }

    // After the data source and fields are set: grid options by the kind of
    // data, then the layout file (or columns built from the fields).
    void Loaded();

    // --- columns ------------------------------------------------------------
    QList<TkqColumn> Columns() const;                 // display order
    void SetColumns(const QList<TkqColumn> &columnas); // columns the form defines
    void RebuildColumns();                            // one column per field
    int ColumnaDeCampo(const QString &campo) const;   // -1 when absent

    // --- sorting ----------------------------------------------------------
    Torden Orden() const { return FOrden; }
    virtual void TitleClick(int columna);
    TonSetOrderBy onSetOrder;
    TonDataPaint onDataPaint;

    // --- painting -----------------------------------------------------------
    quint32 Color() const { return FColor; }            // $00BBGGRR
    void SetColor(quint32 color);
    quint32 FixedColor() const { return FFixedColor; }
    void SetFixedColor(quint32 color);
    bool TieneFondo() const { return !FFondo.isNull(); }
    // Strikes a cell through with a red line; for onDataPaint handlers.
    void TacharLinea(const QRect &rect);

    // --- rows ---------------------------------------------------------------
    void FetchAll();
    int RecordCount();                    // every row, fetched when needed
    int FilaActual() const;               // -1 when none
    void SetFilaActual(int fila);
    QVariant Valor(int fila, const QString &campo) const;
    QString TextoCelda(int fila, int columna) const;

    // --- layout file --------------------------------------------------------
    QString FicheroDiseno() const;        // program folder + name + ".grid"
    bool GuardarDiseno() const;           // false when it could not be written
    static QByteArray EscribirColumnas(const QList<TkqColumn> &columnas);
    // False (and no columns) when the data are not a whole layout.
    static bool LeerColumnas(const QByteArray &datos, QList<TkqColumn> *columnas);

    // Arrow glyph of the sorted column's title (10 x 7, transparent around).
    static QImage FlechaOrden(TkqModoOrden modo);

protected:
    void paintEvent(QPaintEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend class TkqGridModel;
    friend class TkqGridHeader;
    friend class TkqGridDelegate;

    struct TEnlace
    {
        int fuente = -1;   // model column
        int campo = -1;    // index into the fields
    };

    QList<TkqGridField> camposDataset() const;
    void resolverCampos();
    void ponerColumnas(const QList<TkqColumn> &columnas);
    void aplicarColumnas();
    void reordenarDesdeCabecera();
    void seccionRedimensionada(int logico, int antes, int ahora);
    void tituloPulsado(int logico);
    int anchoPorDefecto(int columna) const;
    bool celdaSeleccionada(int fila, int columna) const;
    QRect areaCliente() const;
    void pintarFondo(QPainter *p, const QRect &destino, const QPoint &origenCliente, bool mezclar) const;
    void pintarTitulo(QPainter *p, const QRect &rect, int columna) const;
    void pintarBandas(QPainter *p, const QRect &rect) const;
    void DrawCell(QPainter *p, const QRect &rect, int fila, int columna);
    QVariant valorFuente(int fila, int fuente) const;

    TkqGridModel *FModelo = nullptr;
    TkqGridHeader *FCabecera = nullptr;
    TkqGridHeader *FIndicador = nullptr;
    QPointer<QAbstractItemModel> FFuente;
    QList<TkqGridField> FCampos;
    bool FCamposPropios = false;
    QList<TkqGridField> FCamposDerivados;
    QStringList FNombresFuente;    // column names of the model
    QList<TkqColumn> FColumnas;
    QList<TEnlace> FEnlaces;
    bool FEsConsulta = true;
    bool FSiempreSeleccion = false;
    bool FAplicando = false;
    bool FReordenPendiente = false;
    Torden FOrden;
    quint32 FColor = 0xF0FBFF;
    quint32 FFixedColor = 0xFFEEEE;
    QImage FFondo;
    QPainter *FCanvas = nullptr;   // painter of the cell being painted
    mutable QHash<QString, int> FAnchos;   // default widths by title and digits, for the fonts in use
};
