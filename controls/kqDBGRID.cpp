/*
 * Shows the rows of any item model as a grid whose columns are configured apart from the model's
 * own columns. Each TkqColumn is linked in FEnlaces to a field of camposDataset() and to a source
 * column by case-insensitive name, and the internal TkqGridModel, header and delegate read and
 * paint everything through the grid, while changes of the source model reach the view as resets or
 * row notices. The expected order is SetDataSource, then Loaded, which picks query or edit
 * behaviour and loads the column layout from "<objectName>.grid". The destructor writes that
 * layout back as a component stream for a wrapper class, read and written by TLector, LeerColumnas
 * and EscribirColumnas.
 */
#include "kqDBGRID.h"

#include "ctllog.h"
#include "kqcomando.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTimer>
#include <QtEndian>
#include <exception>

#include "kqdialogs.h"
#include "kqfichero.h"
#include "umsg.h"
#include "upath.h"

// ---------------------------------------------------------------------------
// Layout file: the component stream of a wrapper whose only property is the
// column collection.
// ---------------------------------------------------------------------------
namespace {

// Every value in the stream begins with one of these tag bytes; the numbers are the ones stored in
// layout files, so changing any would make old files unreadable.
enum : quint8 {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
    vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13,
    vaCollection = 14, vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19,
    vaUTF8String = 20
};

// The first four bytes of every layout; LeerColumnas rejects a file that starts otherwise.
const char kFirma[] = "TPF0";
const QByteArray kClaseEnvoltorio = QByteArrayLiteral("TColumnsWrapper");
// Larger files are not read at all, and Loaded then rebuilds the columns from the fields.
constexpr qint64 kMaxFichero = 1 << 20;   // far beyond any real layout
// Caps how deeply lists and collections may nest, so a file of endlessly nested lists ends in
// EDisenoDanado instead of exhausting the stack.
constexpr int kMaxProfundidad = 32;

// Thrown on truncated or malformed input anywhere in reading; LeerColumnas catches it and returns
// false.
struct EDisenoDanado {};

struct TValor
{
    quint8 tipo = vaNull;
    // Kept so that a property the grid does not understand can be written back byte for byte
    // through TkqColumn::Otras.
    QByteArray bruto;     // tag and value bytes, as in the stream
    QVariant valor;       // integers, booleans and strings
};

struct TPropiedad
{
    QByteArray nombre;
    TValor valor;
};

// Decodes Windows-1252 bytes, falling back to Latin-1 when Qt offers no such codec.
QString desde1252(const QByteArray &b)
{
    QStringDecoder dec("windows-1252");
    if (!dec.isValid())
        return QString::fromLatin1(b);
    return dec.decode(b);
}

// Cursor over a byte array in which every read checks the bounds and throws EDisenoDanado instead
// of running past the end. It holds a reference, so the array must outlive the reader.
class TLector
{
public:
    explicit TLector(const QByteArray &d) : FDatos(d) {}

    bool alFinal() const { return FPos >= FDatos.size(); }
    int pos() const { return FPos; }

    quint8 byte()
    {
        if (FPos >= FDatos.size())
            throw EDisenoDanado{};
        return quint8(FDatos.at(FPos++));
    }
    // Reads the next byte without advancing.
    quint8 mirar() const
    {
        if (FPos >= FDatos.size())
            throw EDisenoDanado{};
        return quint8(FDatos.at(FPos));
    }
    QByteArray bytes(qint64 n)
    {
        // Comparing n with the bytes left, not FPos + n with the size, cannot overflow; a negative
        // or oversized length counts as damage.
        if (n < 0 || n > FDatos.size() - FPos)
            throw EDisenoDanado{};
        QByteArray r = FDatos.mid(FPos, int(n));
        FPos += int(n);
        return r;
    }
    // Four-byte little-endian length, as used before long strings and binary data.
    quint32 largo()
    {
        const QByteArray b = bytes(4);
        return qFromLittleEndian<quint32>(b.constData());
    }
    // One length byte, then up to 255 bytes; an empty result is how names and sets end.
    QByteArray cadenaCorta() { return bytes(byte()); }

    // Reads one tagged value and advances past it; kinds the grid never uses (floats, dates,
    // binary, sets, nested lists) are still consumed so reading can continue after them, but only
    // integers, booleans and strings get a valor.
    TValor valor(int profundidad)
    {
        if (profundidad > kMaxProfundidad)
            throw EDisenoDanado{};
        // Remembered so that bruto can hold the tag together with its payload.
        const int inicio = FPos;
        TValor v;
        v.tipo = byte();
        switch (v.tipo) {
        case vaNull:
        case vaNil:
            break;
        case vaList:
            // A list's items run until a zero byte; they are skipped, not kept.
            while (mirar() != 0)
                valor(profundidad + 1);
            byte();
            break;
        case vaInt8:
            // The byte is taken as signed, so 0xFF reads as -1.
            v.valor = int(qint8(byte()));
            break;
        case vaInt16:
            v.valor = int(qFromLittleEndian<qint16>(bytes(2).constData()));
            break;
        case vaInt32:
            v.valor = int(qFromLittleEndian<qint32>(bytes(4).constData()));
            break;
        case vaExtended:
            bytes(10);
            break;
        case vaString:
            v.valor = desde1252(cadenaCorta());
            break;
        case vaIdent:
            v.valor = QString::fromLatin1(cadenaCorta());
            break;
        case vaFalse:
            v.valor = false;
            break;
        case vaTrue:
            v.valor = true;
            break;
        case vaBinary:
            // The length is unsigned, up to four billion, but bytes() throws long before that
            // unless the data really holds it.
            bytes(largo());
            break;
        case vaSet:
            // A set is a run of names ended by an empty one.
            while (!cadenaCorta().isEmpty()) {}
            break;
        case vaLString:
            v.valor = desde1252(bytes(largo()));
            break;
        case vaCollection:
            coleccion(profundidad + 1);
            break;
        case vaSingle:
            bytes(4);
            break;
        case vaCurrency:
        case vaDate:
        case vaInt64:
            bytes(8);
            break;
        case vaWString: {
            const qint64 n = largo();
            // The count is of UTF-16 units, two bytes each; with a 32-bit count the product fits
            // in qint64.
            const QByteArray b = bytes(n * 2);
            QString s(int(n), Qt::Uninitialized);
            for (qint64 i = 0; i < n; ++i)
                s[int(i)] = QChar(qFromLittleEndian<quint16>(b.constData() + 2 * i));
            v.valor = s;
            break;
        }
        case vaUTF8String:
            v.valor = QString::fromUtf8(bytes(largo()));
            break;
        // An unknown tag gives no way to know its size, so the rest cannot be read.
        default:
            throw EDisenoDanado{};
        }
        v.bruto = FDatos.mid(inicio, FPos - inicio);
        return v;
    }

    // Items of a collection (the tag already read), each a list of properties.
    QList<QList<TPropiedad>> coleccion(int profundidad)
    {
        if (profundidad > kMaxProfundidad)
            throw EDisenoDanado{};
        QList<QList<TPropiedad>> items;
        for (;;) {
            quint8 b = byte();
            if (b == 0)
                break;
            // Items may carry an integer index before their property list; it is read and ignored.
            if (b == vaInt8 || b == vaInt16 || b == vaInt32) {   // item index
                bytes(b == vaInt8 ? 1 : b == vaInt16 ? 2 : 4);
                b = byte();
            }
            if (b != vaList)
                throw EDisenoDanado{};
            QList<TPropiedad> props;
            for (;;) {
                const QByteArray nombre = cadenaCorta();
                if (nombre.isEmpty())
                    break;
                // Property names come as short strings and the list ends at an empty name, the
                // zero byte that closes the item.
                props.append({nombre, valor(profundidad + 1)});
            }
            items.append(props);
        }
        return items;
    }

private:
    const QByteArray &FDatos;
    int FPos = 0;
};

// These three throw when a known property holds a value of another kind, so the whole layout is
// treated as damaged instead of half applied.
QString comoCadena(const TValor &v)
{
    if (v.tipo != vaString && v.tipo != vaLString && v.tipo != vaWString && v.tipo != vaUTF8String)
        throw EDisenoDanado{};
    return v.valor.toString();
}

bool comoLogico(const TValor &v)
{
    if (v.tipo != vaFalse && v.tipo != vaTrue)
        throw EDisenoDanado{};
    return v.tipo == vaTrue;
}

int comoEntero(const TValor &v)
{
    if (v.tipo != vaInt8 && v.tipo != vaInt16 && v.tipo != vaInt32)
        throw EDisenoDanado{};
    return v.valor.toInt();
}

// Known properties fill the column; a negative Width is damage. Anything else is kept raw with its
// name in Otras, so EscribirColumnas reproduces it unchanged.
TkqColumn columnaDesde(const QList<TPropiedad> &props)
{
    TkqColumn c;
    for (const TPropiedad &p : props) {
        if (p.nombre == "FieldName") {
            c.FieldName = comoCadena(p.valor);
        } else if (p.nombre == "Width") {
            const int w = comoEntero(p.valor);
            if (w < 0)
                throw EDisenoDanado{};
            c.Width = w;
        } else if (p.nombre == "Visible") {
            c.Visible = comoLogico(p.valor);
        } else if (p.nombre == "Title.Caption") {
            c.Titulo = comoCadena(p.valor);
        } else if (p.nombre == "ReadOnly") {
            c.ReadOnly = comoLogico(p.valor);
        } else if (p.nombre == "Expanded") {
            // always written again as False: no field here has sub-fields
        } else {
            c.Otras.append({p.nombre, p.valor.bruto});
        }
    }
    return c;
}

// --- writing -----------------------------------------------------------------

QByteArray cadenaCortaBytes(const QByteArray &s)
{
    // The length goes in a single byte, so names over 255 bytes are cut to 255.
    QByteArray r;
    r.append(char(quint8(qMin<qsizetype>(s.size(), 255))));
    r.append(s.left(255));
    return r;
}

// Writes Windows-1252 when the text survives the round trip exactly: as a short string up to 255
// bytes, otherwise with a four-byte length. Text with characters outside that code page becomes a
// wide string of UTF-16 units. "Año" is three 1252 bytes and becomes a short string.
QByteArray valorCadena(const QString &s)
{
    QStringEncoder enc("windows-1252");
    QByteArray b;
    bool representable = false;
    if (enc.isValid()) {
        b = enc.encode(s);
        // Decoding back and comparing catches characters the encoder replaced without reporting an
        // error.
        representable = !enc.hasError() && desde1252(b) == s;
    }
    QByteArray r;
    if (representable) {
        if (b.size() <= 255) {
            r.append(char(vaString));
            r.append(char(quint8(b.size())));
        } else {
            r.append(char(vaLString));
            char n[4];
            qToLittleEndian<quint32>(quint32(b.size()), n);
            r.append(n, 4);
        }
        r.append(b);
    } else {
        r.append(char(vaWString));
        char n[4];
        qToLittleEndian<quint32>(quint32(s.size()), n);
        r.append(n, 4);
        for (QChar ch : s) {
            char u[2];
            qToLittleEndian<quint16>(ch.unicode(), u);
            r.append(u, 2);
        }
    }
    return r;
}

// Uses the smallest integer tag that holds the value: 100 takes one byte, 300 two, 40000 four.
QByteArray valorEntero(int v)
{
    QByteArray r;
    if (v >= -128 && v <= 127) {
        r.append(char(vaInt8));
        r.append(char(qint8(v)));
    } else if (v >= -32768 && v <= 32767) {
        r.append(char(vaInt16));
        char b[2];
        qToLittleEndian<qint16>(qint16(v), b);
        r.append(b, 2);
    } else {
        r.append(char(vaInt32));
        char b[4];
        qToLittleEndian<qint32>(qint32(v), b);
        r.append(b, 4);
    }
    return r;
}

QByteArray valorLogico(bool v) { return QByteArray(1, char(v ? vaTrue : vaFalse)); }

// Position of a stored property in the order the columns write them.
int rangoPropiedad(const QByteArray &nombre)
{
    static const QList<QByteArray> orden = {"Alignment", "ButtonStyle", "Color", "DropDownRows", "Expanded",
                                            "FieldName", "Font", "ImeMode", "ImeName", "PickList",
                                            "PopupMenu", "ReadOnly", "Title", "Width", "Visible"};
    static const QList<QByteArray> titulo = {"Alignment", "Caption", "Color", "Font"};
    const int punto = nombre.indexOf('.');
    const QByteArray cabeza = punto < 0 ? nombre : nombre.left(punto);
    int r = orden.indexOf(cabeza);
    if (r < 0)
        return 10000;
    int sub = 0;
    if (cabeza == "Title" && punto >= 0) {
        QByteArray miembro = nombre.mid(punto + 1);
        const int p2 = miembro.indexOf('.');
        if (p2 >= 0)
            miembro = miembro.left(p2);
        sub = titulo.indexOf(miembro) + 1;
    }
    return r * 100 + sub;
}

// Invalid or null values show as empty text. Floating values get up to 15 significant digits and a
// decimal comma, so 1234.5 shows as "1234,5"; a date-time at exactly midnight shows only its date.
QString textoPorDefecto(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                          : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

// Decides right alignment of derived fields in resolverCampos and whether DrawCell shrinks a value
// instead of clipping it.
bool esNumerico(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Only the low 24 bits reach ColorDesdeEntero; any higher byte is dropped.
QColor colorDe(quint32 bgr) { return ColorDesdeEntero(bgr & 0xFFFFFF); }

// Below half its size a number shrunk to fit its column can no longer be read.
constexpr qreal kEscalaMinima = 0.5;

} // namespace

// ---------------------------------------------------------------------------
// The model the view shows: one column per grid column, rows of the owner's
// model.
// ---------------------------------------------------------------------------
class TkqGridModel : public QAbstractTableModel
{
public:
    // Holds no data: row count, texts, flags and titles are all read through the grid, which calls
    // the begin and end methods below when its source changes.
    explicit TkqGridModel(TkqDBGRID *grid) : QAbstractTableModel(grid), FGrid(grid) {}

    void iniciarCambio() { beginResetModel(); }
    void terminarCambio() { endResetModel(); }
    // Called once before a source insertion (antes true) and once after, so every beginInsertRows
    // is paired with its endInsertRows; filasQuitadas works the same for removals.
    void filasInsertadas(int desde, int hasta, bool antes)
    {
        if (antes)
            beginInsertRows(QModelIndex(), desde, hasta);
        else
            endInsertRows();
    }
    void filasQuitadas(int desde, int hasta, bool antes)
    {
        if (antes)
            beginRemoveRows(QModelIndex(), desde, hasta);
        else
            endRemoveRows();
    }
    void datosCambiados(int desde, int hasta)
    {
        // Marks every grid column of the rows, since grid columns do not correspond one to one
        // with source columns.
        if (columnCount() > 0)
            emit dataChanged(index(desde, 0), index(hasta, columnCount() - 1));
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // No source means no rows, not an error.
        return parent.isValid() || !FGrid->FFuente ? 0 : FGrid->FFuente->rowCount();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(FGrid->FColumnas.size());
    }
    QVariant data(const QModelIndex &idx, int role) const override
    {
        if (!idx.isValid() || idx.column() >= FGrid->FEnlaces.size())
            return QVariant();
        // The display text goes through TextoCelda, so OnGetText and default formatting apply;
        // editors get the raw source value instead.
        if (role == Qt::DisplayRole)
            return FGrid->TextoCelda(idx.row(), idx.column());
        if (role == Qt::EditRole)
            return FGrid->valorFuente(idx.row(), FGrid->FEnlaces.at(idx.column()).fuente);
        return QVariant();
    }
    bool setData(const QModelIndex &idx, const QVariant &value, int role) override
    {
        if (!idx.isValid() || role != Qt::EditRole || !FGrid->FFuente || idx.column() >= FGrid->FEnlaces.size())
            return false;
        // A grid column with no source column refuses the edit.
        const int fuente = FGrid->FEnlaces.at(idx.column()).fuente;
        if (fuente < 0)
            return false;
        return FGrid->FFuente->setData(FGrid->FFuente->index(idx.row(), fuente), value, Qt::EditRole);
    }
    Qt::ItemFlags flags(const QModelIndex &idx) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Editable only for table models (not FEsConsulta), for a linked column not marked
        // ReadOnly, and only where the source cell itself is editable.
        if (!idx.isValid() || FGrid->FEsConsulta || !FGrid->FFuente || idx.column() >= FGrid->FEnlaces.size())
            return f;
        const TkqDBGRID::TEnlace &e = FGrid->FEnlaces.at(idx.column());
        if (e.fuente < 0 || e.campo < 0 || FGrid->FColumnas.at(idx.column()).ReadOnly.value_or(false))
            return f;
        if (FGrid->FFuente->flags(FGrid->FFuente->index(idx.row(), e.fuente)) & Qt::ItemIsEditable)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FGrid->FEnlaces.size())
            return QVariant();
        const int campo = FGrid->FEnlaces.at(section).campo;
        // An unlinked column shows an empty title rather than its field name.
        if (campo < 0 || FGrid->FEnlaces.at(section).fuente < 0)
            return QString();
        const TkqGridField f = FGrid->camposDataset().at(campo);
        return f.DisplayLabel.isEmpty() ? f.FieldName : f.DisplayLabel;
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        // Fetching is passed through, so the view asks the source for more rows as the user
        // scrolls.
        return !parent.isValid() && FGrid->FFuente && FGrid->FFuente->canFetchMore(QModelIndex());
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!parent.isValid() && FGrid->FFuente)
            FGrid->FFuente->fetchMore(QModelIndex());
    }

private:
    TkqDBGRID *FGrid;
};

// ---------------------------------------------------------------------------
// Titles (horizontal) and the indicator column (vertical).
// ---------------------------------------------------------------------------
class TkqGridHeader : public QHeaderView
{
public:
    TkqGridHeader(Qt::Orientation o, TkqDBGRID *grid) : QHeaderView(o, grid), FGrid(grid) {}

    bool enDobleClic() const { return FDobleClic; }

    // The grid fixes the titles' height and the indicator's width, so the
    // view's layout takes those whatever the hint says; the header's own hint
    // measures every title and up to 200 row labels with the style at each
    // layout.
    QSize sizeHint() const override
    {
        if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
            return QSize(maximumWidth(), defaultSectionSize());
        if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
            return QSize(defaultSectionSize(), maximumHeight());
        return QHeaderView::sizeHint();
    }

protected:
    // Titles are painted by the grid and indicator cells here; save and restore keep pen, font and
    // clip changes from reaching the next section.
    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        if (!rect.isValid())
            return;
        p->save();
        if (orientation() == Qt::Horizontal)
            FGrid->pintarTitulo(p, rect, logical);
        else
            pintarIndicador(p, rect, logical);
        p->restore();
    }

    // A double click on the titles is swallowed: no second title click and
    // no double-click event of the grid.
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (orientation() == Qt::Horizontal) {
            FDobleClic = true;
            e->accept();
            return;
        }
        QHeaderView::mouseDoubleClickEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QHeaderView::mouseReleaseEvent(e);
        // Cleared only after the base handling, so a title click signalled during this release
        // still sees the double click.
        FDobleClic = false;
    }

private:
    // A raised cell: white top and left edges, grey bottom and right, with a black triangle
    // pointing right on the current row.
    void pintarIndicador(QPainter *p, const QRect &rect, int logical) const
    {
        p->fillRect(rect, colorDe(FGrid->FFixedColor));
        p->setPen(Qt::white);
        p->drawLine(rect.topLeft(), rect.topRight());
        p->drawLine(rect.topLeft(), rect.bottomLeft());
        p->setPen(QColor(0x80, 0x80, 0x80));
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        p->drawLine(rect.topRight(), rect.bottomRight());
        if (logical == FGrid->FilaActual()) {
            const int cy = rect.top() + rect.height() / 2;
            const int x = rect.left() + 3;
            const QPoint punta[3] = {QPoint(x, cy - 4), QPoint(x, cy + 4), QPoint(x + 4, cy)};
            p->setPen(Qt::black);
            p->setBrush(Qt::black);
            p->drawPolygon(punta, 3);
        }
    }

    TkqDBGRID *FGrid;
    bool FDobleClic = false;
};

class TkqGridDelegate : public QStyledItemDelegate
{
public:
    explicit TkqGridDelegate(TkqDBGRID *grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &idx) const override
    {
        // Only painting is replaced; editors still come from QStyledItemDelegate.
        FGrid->DrawCell(p, option.rect, idx.row(), idx.column());
    }

private:
    TkqDBGRID *FGrid;
};

// ---------------------------------------------------------------------------
// TkqDBGRID
// ---------------------------------------------------------------------------
TkqDBGRID::TkqDBGRID(QWidget *parent) : QTableView(parent)
{
    FModelo = new TkqGridModel(this);
    FCabecera = new TkqGridHeader(Qt::Horizontal, this);
    FIndicador = new TkqGridHeader(Qt::Vertical, this);
    setHorizontalHeader(FCabecera);
    setVerticalHeader(FIndicador);
    setModel(FModelo);
    setItemDelegate(new TkqGridDelegate(this));
    setSortingEnabled(false);

    // The platform grid's own options until the data source says otherwise.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);

    // Rows are the font's height plus 4 pixels; the titles get one pixel more.
    const int alto = fontMetrics().height() + 4;
    FIndicador->setSectionResizeMode(QHeaderView::Fixed);
    FIndicador->setDefaultSectionSize(alto);
    FIndicador->setMinimumSectionSize(alto);
    // Eleven pixels leave room for the four-pixel triangle drawn three pixels in.
    FIndicador->setFixedWidth(11);
    FCabecera->setFixedHeight(alto + 1);
    FCabecera->setSectionsClickable(true);
    FCabecera->setSectionsMovable(true);
    FCabecera->setHighlightSections(false);
    FCabecera->setSortIndicatorShown(false);
    FCabecera->setStretchLastSection(false);
    FCabecera->setMinimumSectionSize(4);
    FCabecera->setDefaultSectionSize(64);

    connect(FCabecera, &QHeaderView::sectionClicked, this, &TkqDBGRID::tituloPulsado);
    connect(FCabecera, &QHeaderView::sectionResized, this, &TkqDBGRID::seccionRedimensionada);
    // Moves made while the grid applies its own columns are ignored, and several moves before the
    // timer fires lead to one reorder.
    connect(FCabecera, &QHeaderView::sectionMoved, this, [this] {
        // Settled after the header has finished with the mouse.
        if (!FAplicando && !FReordenPendiente) {
            FReordenPendiente = true;
            QTimer::singleShot(0, this, &TkqDBGRID::reordenarDesdeCabecera);
        }
    });
    // While the model resets, the view resizes sections; with FAplicando set those sizes are not
    // stored as column widths, and aplicarColumnas clears it at the end of the reset.
    connect(FModelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] { FAplicando = true; });
    connect(FModelo, &QAbstractItemModel::modelReset, this, &TkqDBGRID::aplicarColumnas);

    // The first direct child button is the view's corner button, painted with the title bands
    // through eventFilter.
    if (auto *esquina = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        esquina->installEventFilter(this);

    // Applies the default colour to the palette.
    SetColor(FColor);

    // Read once; a relative path, as the program has always looked for it.
    const QString fondo = QDir::current().filePath(QStringLiteral("images/fondo.bmp"));
    // Without the file the grid simply has no background picture.
    if (QFileInfo::exists(fondo))
        FFondo = QImage(fondo);
}

TkqDBGRID::~TkqDBGRID()
{
    // Closing must complete even when the layout cannot be written.
    try {
        // Only a named grid has a layout file.
        if (!objectName().isEmpty())
            GuardarDiseno();
    } catch (...) {
        qCWarning(lcControls).noquote() << "layout not saved:" << TextoExcepcion(std::current_exception());
    }
    // Disconnecting stops a source outliving the grid from calling into its handlers.
    if (FFuente)
        FFuente->disconnect(this);
    setModel(nullptr);
}

// --- data --------------------------------------------------------------------

void TkqDBGRID::SetFields(const QList<TkqGridField> &campos)
{
    // The whole replacement is one reset, so the view never sees fields and links out of step.
    FModelo->iniciarCambio();
    FCampos = campos;
    // Once set, own fields stay in use; later source changes no longer derive fields.
    FCamposPropios = true;
    resolverCampos();
    FModelo->terminarCambio();
}

QList<TkqGridField> TkqDBGRID::Fields() const { return camposDataset(); }

// Renames every field of that name, compared ignoring case; only the titles need repainting.
void TkqDBGRID::SetDisplayLabel(const QString &campo, const QString &texto)
{
    QList<TkqGridField> &lista = FCamposPropios ? FCampos : FCamposDerivados;
    for (TkqGridField &f : lista)
        if (f.FieldName.compare(campo, Qt::CaseInsensitive) == 0)
            f.DisplayLabel = texto;
    FCabecera->viewport()->update();
}

// Returns a copy, so callers cannot change the fields through it.
QList<TkqGridField> TkqDBGRID::camposDataset() const { return FCamposPropios ? FCampos : FCamposDerivados; }

void TkqDBGRID::SetDataSource(QAbstractItemModel *modelo)
{
    // Disconnecting, swapping and relinking happen inside one reset of the grid model.
    FModelo->iniciarCambio();
    if (FFuente)
        FFuente->disconnect(this);
    FFuente = modelo;
    // Anything but a QSqlTableModel, a plain QSqlQueryModel included, is shown as a read-only
    // query once Loaded runs.
    FEsConsulta = !qobject_cast<QSqlTableModel *>(modelo);
    if (modelo) {
        auto *m = FModelo;
        // Structural changes of the source become full resets of the grid model; the handlers
        // below that call resolverCampos do so because column names or positions may have changed.
        connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, [m] { m->iniciarCambio(); });
        connect(modelo, &QAbstractItemModel::modelReset, this, [this, m] {
            resolverCampos();
            m->terminarCambio();
            if (FColumnas.isEmpty())   // fields known only now: one column per field
                RebuildColumns();
        });
        connect(modelo, &QAbstractItemModel::layoutAboutToBeChanged, this, [m] { m->iniciarCambio(); });
        connect(modelo, &QAbstractItemModel::layoutChanged, this, [this, m] {
            resolverCampos();
            m->terminarCambio();
        });
        connect(modelo, &QAbstractItemModel::rowsAboutToBeMoved, this, [m] { m->iniciarCambio(); });
        connect(modelo, &QAbstractItemModel::rowsMoved, this, [m] { m->terminarCambio(); });
        for (auto antes : {&QAbstractItemModel::columnsAboutToBeInserted, &QAbstractItemModel::columnsAboutToBeRemoved})
            connect(modelo, antes, this, [m] { m->iniciarCambio(); });
        for (auto despues : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            connect(modelo, despues, this, [this, m] {
                resolverCampos();
                m->terminarCambio();
            });
        connect(modelo, &QAbstractItemModel::columnsAboutToBeMoved, this, [m] { m->iniciarCambio(); });
        connect(modelo, &QAbstractItemModel::columnsMoved, this, [this, m] {
            resolverCampos();
            m->terminarCambio();
        });
        connect(modelo, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [m](const QModelIndex &p, int a, int b) { if (!p.isValid()) m->filasInsertadas(a, b, true); });
        connect(modelo, &QAbstractItemModel::rowsInserted, this,
                [m](const QModelIndex &p, int a, int b) { if (!p.isValid()) m->filasInsertadas(a, b, false); });
        connect(modelo, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [m](const QModelIndex &p, int a, int b) { if (!p.isValid()) m->filasQuitadas(a, b, true); });
        connect(modelo, &QAbstractItemModel::rowsRemoved, this,
                [m](const QModelIndex &p, int a, int b) { if (!p.isValid()) m->filasQuitadas(a, b, false); });
        connect(modelo, &QAbstractItemModel::dataChanged, this,
                [m](const QModelIndex &a, const QModelIndex &b) {
                    if (a.isValid() && b.isValid() && !a.parent().isValid())
                        m->datosCambiados(a.row(), b.row());
                });
        connect(modelo, &QAbstractItemModel::headerDataChanged, this, [this, m](Qt::Orientation o) {
            if (o != Qt::Horizontal)
                return;
            m->iniciarCambio();
            resolverCampos();
            m->terminarCambio();
        });
        // The source going away leaves an empty grid with unlinked columns instead of dangling
        // links.
        connect(modelo, &QObject::destroyed, this, [this, m] {
            m->iniciarCambio();
            FFuente = nullptr;
            resolverCampos();
            m->terminarCambio();
        });
    }
    resolverCampos();
    FModelo->terminarCambio();
    // A grid without columns gets one per field as soon as fields are known.
    if (FColumnas.isEmpty() && modelo)
        RebuildColumns();
}

QAbstractItemModel *TkqDBGRID::DataSource() const { return FFuente.data(); }

// Relinks columns to the source. SQL models give names, types and lengths from their record; other
// models give header texts with no type.
void TkqDBGRID::resolverCampos()
{
    FNombresFuente.clear();
    QList<QMetaType> tipos;
    QList<int> largos;
    if (auto *q = qobject_cast<QSqlQueryModel *>(FFuente.data())) {
        const QSqlRecord rec = q->record();
        for (int i = 0; i < rec.count(); ++i) {
            FNombresFuente << rec.fieldName(i);
            tipos << rec.field(i).metaType();
            largos << rec.field(i).length();
        }
    } else if (FFuente) {
        for (int i = 0; i < FFuente->columnCount(); ++i) {
            FNombresFuente << FFuente->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            tipos << QMetaType();
            largos << -1;
        }
    }
    // Derived fields exist only without own ones: numeric types are right aligned and width is the
    // length capped at 40, or 10 when unknown, so a length of 100 gives 40.
    if (!FCamposPropios) {
        FCamposDerivados.clear();
        for (int i = 0; i < FNombresFuente.size(); ++i) {
            TkqGridField f;
            f.FieldName = FNombresFuente.at(i);
            f.Alignment = esNumerico(tipos.at(i)) ? taRightJustify : taLeftJustify;
            f.DisplayWidth = largos.at(i) > 0 ? qMin(largos.at(i), 40) : 10;
            FCamposDerivados << f;
        }
    }
    const QList<TkqGridField> campos = camposDataset();
    FEnlaces.clear();
    for (TkqColumn &c : FColumnas) {
        TEnlace e;
        // Each column starts unlinked; it takes the first field of its name ignoring case, then
        // the first source column with that field's name.
        for (int i = 0; i < campos.size() && e.campo < 0; ++i)
            if (!c.FieldName.isEmpty() && campos.at(i).FieldName.compare(c.FieldName, Qt::CaseInsensitive) == 0)
                e.campo = i;
        if (e.campo >= 0)
            for (int i = 0; i < FNombresFuente.size() && e.fuente < 0; ++i)
                if (FNombresFuente.at(i).compare(campos.at(e.campo).FieldName, Qt::CaseInsensitive) == 0)
                    e.fuente = i;
        // Campo holds the source's spelling of the name only when both links exist.
        c.Campo = (e.campo >= 0 && e.fuente >= 0) ? FNombresFuente.at(e.fuente) : QString();
        FEnlaces << e;
    }
}

void TkqDBGRID::Loaded()
{
    // Without a source neither options nor layout change, and a later call is needed.
    if (!FFuente)
        return;   // no data: default options, no layout read

    // Queries select whole rows, cannot be edited and show their selection even without focus.
    if (FEsConsulta) {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        FSiempreSeleccion = true;
    } else {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
        FSiempreSeleccion = false;
    }

    const QString fichero = FicheroDiseno();
    if (!objectName().isEmpty() && QFileInfo::exists(fichero)) {
        // A damaged layout is replaced by the fields' columns, silently.
        QList<TkqColumn> leidas;
        QFile f(fichero);
        // Reads at most kMaxFichero bytes, so a file growing after the size check still cannot
        // pass the limit.
        if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxFichero && LeerColumnas(f.read(kMaxFichero), &leidas)
            && leidas.size() >= 2)
            ponerColumnas(leidas);
        else
            RebuildColumns();
    } else if (FColumnas.size() < 2) {
        RebuildColumns();
    }
}

// --- columns -----------------------------------------------------------------

QList<TkqColumn> TkqDBGRID::Columns() const
{
    // While the header and the columns differ in count, the stored order is the only one
    // available.
    if (FCabecera->count() != FColumnas.size())
        return FColumnas;
    QList<TkqColumn> r;
    // Visual order, so a column dragged by the user is listed where it is shown.
    for (int v = 0; v < FColumnas.size(); ++v)
        r << FColumnas.at(FCabecera->logicalIndex(v));
    return r;
}

void TkqDBGRID::SetColumns(const QList<TkqColumn> &columnas) { ponerColumnas(columnas); }

// No width is set, so aplicarColumnas measures each column with anchoPorDefecto.
void TkqDBGRID::RebuildColumns()
{
    QList<TkqColumn> cols;
    for (const TkqGridField &f : camposDataset()) {
        TkqColumn c;
        c.FieldName = f.FieldName;
        c.Visible = f.Visible;
        cols << c;
    }
    ponerColumnas(cols);
}

// First match ignoring case, -1 when none.
int TkqDBGRID::ColumnaDeCampo(const QString &campo) const
{
    for (int i = 0; i < FColumnas.size(); ++i)
        if (FColumnas.at(i).FieldName.compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TkqDBGRID::ponerColumnas(const QList<TkqColumn> &columnas)
{
    // Set before the reset so that its section resizes are not stored as widths.
    FAplicando = true;
    FModelo->iniciarCambio();
    FColumnas = columnas;
    resolverCampos();
    FModelo->terminarCambio();
    // The header keeps moved sections across a reset: back to model order.
    FAplicando = true;
    for (int i = 0; i < FCabecera->count(); ++i) {
        // Brings logical section i to visual position i, so the header order matches FColumnas
        // again.
        const int v = FCabecera->visualIndex(i);
        if (v != i)
            FCabecera->moveSection(v, i);
    }
    aplicarColumnas();
}

void TkqDBGRID::aplicarColumnas()
{
    FAplicando = true;
    for (int i = 0; i < FColumnas.size() && i < FCabecera->count(); ++i) {
        const TkqColumn &c = FColumnas.at(i);
        // Hidden columns keep their stored width for when they are shown again.
        setColumnHidden(i, !c.Visible);
        if (c.Visible)
            FCabecera->resizeSection(i, qMin(c.Width ? *c.Width : anchoPorDefecto(i), 32767));
    }
    FAplicando = false;
}

// The header's visual order becomes the column list's own order and the header returns to model
// order; the reset loses the current index, so the row is set again afterwards.
void TkqDBGRID::reordenarDesdeCabecera()
{
    if (!FReordenPendiente)
        return;
    FReordenPendiente = false;
    const int actual = FilaActual();
    ponerColumnas(Columns());
    if (actual >= 0)
        SetFilaActual(actual);
}

void TkqDBGRID::seccionRedimensionada(int logico, int, int ahora)
{
    // Zero widths, hidden columns and resizes made while applying are not stored.
    if (FAplicando || ahora <= 0 || logico < 0 || logico >= FColumnas.size() || FCabecera->isSectionHidden(logico))
        return;
    FColumnas[logico].Width = ahora;
}

// Width is DisplayWidth digit zeros plus 4, at least the title's width plus 4: DisplayWidth 10
// with a 7-pixel zero gives 74, and a 90-pixel title raises it to 94. Unlinked columns get 64.
int TkqDBGRID::anchoPorDefecto(int columna) const
{
    const int campo = columna < FEnlaces.size() ? FEnlaces.at(columna).campo : -1;
    const QList<TkqGridField> campos = camposDataset();
    if (campo < 0 || campo >= campos.size())
        return 64;
    const TkqGridField &f = campos.at(campo);
    const QString titulo = f.DisplayLabel.isEmpty() ? f.FieldName : f.DisplayLabel;
    // Every reset of the data applies the columns again: measured once.
    const QString clave = titulo + u'\x1f' + QString::number(f.DisplayWidth);
    const auto it = FAnchos.constFind(clave);
    if (it != FAnchos.constEnd())
        return *it;
    const int ancho = qMax(1, f.DisplayWidth) * fontMetrics().horizontalAdvance(u'0') + 4;
    const int total = qMax(ancho, FCabecera->fontMetrics().horizontalAdvance(titulo) + 4);
    FAnchos.insert(clave, total);
    return total;
}

void TkqDBGRID::changeEvent(QEvent *e)
{
    // Measurements depend on font and style, so the cache is dropped when either changes.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        FAnchos.clear();
    QTableView::changeEvent(e);
}

// --- sorting -------------------------------------------------------------------

void TkqDBGRID::tituloPulsado(int logico)
{
    // A click that belongs to a double click does not change the sorting.
    if (FCabecera->enDobleClic())
        return;
    TitleClick(logico);
}

void TkqDBGRID::TitleClick(int columna)
{
    if (columna < 0 || columna >= FColumnas.size())
        return;
    const TkqColumn col = FColumnas.at(columna);
    TkqModoOrden modo = moAscendente;
    // Clicking the sorted field cycles ascending, descending, none and back to ascending; any
    // other column starts ascending. Field names compare with case here.
    if (col.FieldName == FOrden.Campo)
        modo = FOrden.Modo == moNada ? moAscendente : FOrden.Modo == moAscendente ? moDescendente : moNada;
    bool ok = false;
    // The order is recorded only when the handler reports success; a handler that throws counts as
    // failure.
    if (onSetOrder && !EjecutarComando([&] { onSetOrder(col, modo, ok); }, lcControls()))
        ok = false;
    if (ok) {
        FOrden.Campo = col.FieldName;
        FOrden.Modo = modo;
    }
    FCabecera->viewport()->update();
}

// --- painting -------------------------------------------------------------------

void TkqDBGRID::SetColor(quint32 color)
{
    // Only the low 24 bits are kept; the cells' base colour follows at once.
    FColor = color & 0xFFFFFF;
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, colorDe(FColor));
    viewport()->setPalette(pal);
    viewport()->update();
}

void TkqDBGRID::SetFixedColor(quint32 color)
{
    FFixedColor = color & 0xFFFFFF;
    FCabecera->viewport()->update();
    FIndicador->viewport()->update();
    viewport()->update();
}

// A 10 by 7 transparent arrow with a grey left side and white right side widening by round(y * 4 /
// 6) per row: one pixel pair at the tip, 0 and 9 at the base. moNada gives the empty image, same
// size.
QImage TkqDBGRID::FlechaOrden(TkqModoOrden modo)
{
    QImage img(10, 7, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    if (modo == moNada)
        return img;
    const QRgb gris = qRgb(0x80, 0x80, 0x80);
    const QRgb blanco = qRgb(0xFF, 0xFF, 0xFF);
    const bool arriba = modo == moAscendente;
    for (int y = 0; y < 7; ++y) {
        const int paso = qRound(y * 4 / 6.0);   // y: distance from the apex
        const int yy = arriba ? y : 6 - y;
        img.setPixel(4 - paso, yy, gris);
        img.setPixel(5 + paso, yy, blanco);
    }
    // The base: lit from below when pointing up, in shadow when pointing down.
    for (int x = 1; x < 9; ++x)
        img.setPixel(x, arriba ? 6 : 0, arriba ? blanco : gris);
    return img;
}

void TkqDBGRID::pintarBandas(QPainter *p, const QRect &rect) const
{
    // Five two-pixel bands, each 0x0A per channel darker than the one above, then the rest as dark
    // as the last band: fixed colour 0xC0C0C0 gives base 0xCFCFCF, bands 0xC5C5C5 down to
    // 0x9D9D9D.
    const quint32 base = FFixedColor | 0x0F0F0F;
    for (int k = 1; k <= 5; ++k) {
        const QRect banda(rect.left(), rect.top() + 2 * (k - 1), rect.width(), 2);
        p->fillRect(banda.intersected(rect), colorDe(base - quint32(k) * 0x0A0A0A));
    }
    if (rect.height() > 10)
        p->fillRect(QRect(rect.left(), rect.top() + 10, rect.width(), rect.height() - 10),
                    colorDe(base - 0x323232));
}

void TkqDBGRID::pintarTitulo(QPainter *p, const QRect &rect, int columna) const
{
    // Bands are painted even for columns with no title.
    pintarBandas(p, rect);
    if (columna < 0 || columna >= FColumnas.size() || columna >= FEnlaces.size())
        return;
    const TEnlace &e = FEnlaces.at(columna);
    if (FFuente && e.campo >= 0 && e.fuente >= 0) {
        const TkqGridField f = camposDataset().at(e.campo);
        const QString texto = f.DisplayLabel.isEmpty() ? f.FieldName : f.DisplayLabel;
        p->setClipRect(rect);
        p->setFont(FCabecera->font());
        p->setPen(palette().color(QPalette::WindowText));
        p->drawText(QRect(rect.left() + 3, rect.top() + 3, rect.width() - 3, rect.height() - 3),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texto);
        p->setClipping(false);
    }
    // The arrow sits 12 pixels from the right edge, centred vertically.
    if (FOrden.Modo != moNada && FColumnas.at(columna).FieldName == FOrden.Campo)
        p->drawImage(QPoint(rect.left() + rect.width() - 12, rect.top() + (rect.height() - 7) / 2),
                     FlechaOrden(FOrden.Modo));
}

// Spans from the frame's inner top-left to the viewport's bottom-right, so headers are included
// and the picture stretches under them.
QRect TkqDBGRID::areaCliente() const
{
    const QRect c = contentsRect();
    const QRect v = viewport()->geometry();
    return QRect(c.topLeft(), v.bottomRight());
}

// Stretches the picture over the client area and draws the part under destino. destino is moved
// into client coordinates by origenCliente and divided by the scale: client width 200 over a
// 100-pixel picture gives sx 2, so client x 51 reads picture x 25.5.
void TkqDBGRID::pintarFondo(QPainter *p, const QRect &destino, const QPoint &origenCliente, bool mezclar) const
{
    if (FFondo.isNull() || destino.isEmpty())
        return;
    const QRect cliente = areaCliente();
    const double sx = double(cliente.width()) / FFondo.width();
    const double sy = double(cliente.height()) / FFondo.height();
    if (sx <= 0 || sy <= 0)
        return;
    const QRectF c = QRectF(destino.translated(origenCliente));
    const QRectF origen(c.left() / sx, c.top() / sy, c.width() / sx, c.height() / sy);
    const QPainter::CompositionMode antes = p->compositionMode();
    if (mezclar)   // the cell's colour AND the picture
        p->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p->drawImage(QRectF(destino), FFondo, origen);
    p->setCompositionMode(antes);
}

bool TkqDBGRID::celdaSeleccionada(int fila, int columna) const
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || cur.row() != fila)
        return false;
    // Editable grids show the selection only while focused.
    if (!FSiempreSeleccion && !hasFocus())
        return false;
    return selectionBehavior() == QAbstractItemView::SelectRows || cur.column() == columna;
}

void TkqDBGRID::DrawCell(QPainter *p, const QRect &rect, int fila, int columna)
{
    p->save();
    const bool seleccionada = celdaSeleccionada(fila, columna);
    QFont fuente = font();
    QColor tinta = palette().color(QPalette::Text);
    QColor fondo;
    if (seleccionada) {
        // The selected cell is 0x10 per channel darker than the fixed colour, drawn in red and
        // underlined.
        fondo = colorDe(FFixedColor - 0x101010);
        tinta = QColor(0xFF, 0, 0);
        fuente.setUnderline(true);
    } else {
        // Grid rows count from 1 under the titles: even rows get the tint.
        fondo = (fila + 1) % 2 == 0 ? colorDe(0xF0F0FF) : colorDe(FColor);
    }
    p->fillRect(rect, fondo);
    if (!FFondo.isNull())
        pintarFondo(p, rect, viewport()->geometry().topLeft() - contentsRect().topLeft(), true);

    if (FFuente && columna >= 0 && columna < FColumnas.size() && columna < FEnlaces.size()
        && fila < FFuente->rowCount()) {
        bool pintado = false;
        if (onDataPaint) {
            p->save();
            // TacharLinea draws only while FCanvas is set, that is during this handler.
            FCanvas = p;
            // No message box may open while painting: the error is logged.
            try {
                onDataPaint(this, p, FColumnas.at(columna), fila, rect, pintado);
            } catch (...) {
                qCWarning(lcControls).noquote() << "onDataPaint:" << TextoExcepcion(std::current_exception());
            }
            FCanvas = nullptr;
            p->restore();
        }
        const TEnlace e = FEnlaces.at(columna);
        if (!pintado && e.campo >= 0 && e.fuente >= 0) {
            const QString texto = TextoCelda(fila, columna);
            const TkqGridField campo = camposDataset().at(e.campo);
            const TAlignment al = campo.Alignment;
            p->setFont(fuente);
            p->setPen(tinta);
            p->setClipRect(rect);
            const QFontMetrics fm(fuente);
            const int sitio = rect.width() - 4;
            const int base = rect.top() + 2 + fm.ascent();
            auto x = [&](const QString &t) {
                return al == taRightJustify ? rect.left() + rect.width() - fm.horizontalAdvance(t) - 2 : rect.left() + 2;
            };
            // A number cut at its column would read as another amount: one
            // too wide is drawn whole and smaller, on the row's baseline, or,
            // when that would be too small to read, marked as not fitting.
            const bool numero = al == taRightJustify || (!campo.OnGetText && esNumerico(valorFuente(fila, e.fuente).metaType()));
            const qreal ancho = QFontMetricsF(fuente).horizontalAdvance(texto);
            if (numero && ancho > sitio && !texto.isEmpty()) {
                // With 60 pixels of room, an 80-pixel number draws at 0.75 and a 150-pixel one
                // (0.4) becomes marks.
                const qreal escala = sitio / ancho;
                if (escala >= kEscalaMinima) {
                    p->save();
                    // Scaled to exactly the room, the text fills it from left plus 2 whatever the
                    // alignment.
                    p->translate(rect.left() + 2, base);
                    p->scale(escala, escala);
                    p->drawText(QPointF(0, 0), texto);
                    p->restore();
                } else {
                    QString marca;
                    // As many marks as fit in the room.
                    while (fm.horizontalAdvance(marca + u'#') <= sitio)
                        marca += u'#';
                    if (!marca.isEmpty()) {
                        p->drawText(QPoint(x(marca), base), marca);
                    } else {
                        // Not one mark fits: one drawn smaller, so that the
                        // cell never looks empty.
                        const qreal escalaMarca = qMax(1, rect.width() - 2) / QFontMetricsF(fuente).horizontalAdvance(u'#');
                        p->save();
                        p->translate(rect.left() + 1, base);
                        p->scale(escalaMarca, escalaMarca);
                        p->drawText(QPointF(0, 0), QStringLiteral("#"));
                        p->restore();
                    }
                }
            } else {
                p->drawText(QPoint(x(texto), base), texto);
            }
            p->setClipping(false);
        }
    }
    // Editable grids mark the focused cell with a dotted frame.
    if (!FSiempreSeleccion && hasFocus()) {
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && cur.row() == fila && cur.column() == columna) {
            p->setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    p->restore();
}

// Red line across the middle of rect; does nothing outside onDataPaint.
void TkqDBGRID::TacharLinea(const QRect &rect)
{
    if (!FCanvas)
        return;
    const int m = rect.top() + rect.height() / 2;
    FCanvas->save();
    FCanvas->setPen(QPen(QColor(0xFF, 0, 0), 1));
    FCanvas->drawLine(QPoint(rect.left() + rect.width() - 1, m), QPoint(rect.left(), m));
    FCanvas->restore();
}

void TkqDBGRID::paintEvent(QPaintEvent *e)
{
    if (!FFondo.isNull()) {
        // The area that no cell covers shows the picture too.
        QPainter p(viewport());
        // Painted first, with no blending, so cells later draw over it.
        pintarFondo(&p, viewport()->rect(), viewport()->geometry().topLeft() - contentsRect().topLeft(), false);
    }
    QTableView::paintEvent(e);
}

void TkqDBGRID::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Row-wide selection and the indicator arrow depend on the current row, so both repaint
    // completely.
    viewport()->update();
    FIndicador->viewport()->update();
}

bool TkqDBGRID::eventFilter(QObject *obj, QEvent *e)
{
    // Only the corner button is filtered, and its own painting is replaced.
    if (e->type() == QEvent::Paint && obj->parent() == this && qobject_cast<QAbstractButton *>(obj)) {
        auto *w = static_cast<QWidget *>(obj);
        QPainter p(w);
        pintarBandas(&p, w->rect());
        return true;
    }
    return QTableView::eventFilter(obj, e);
}

// --- rows ----------------------------------------------------------------------

void TkqDBGRID::FetchAll()
{
    while (FFuente && FFuente->canFetchMore(QModelIndex())) {
        const int antes = FFuente->rowCount();
        FFuente->fetchMore(QModelIndex());
        // A model that claims more rows but adds none would otherwise loop forever.
        if (FFuente->rowCount() == antes)
            break;
    }
}

int TkqDBGRID::RecordCount()
{
    // Loads every row first, so the count is the whole result and not what is loaded so far.
    FetchAll();
    return FFuente ? FFuente->rowCount() : 0;
}

int TkqDBGRID::FilaActual() const
{
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

void TkqDBGRID::SetFilaActual(int fila)
{
    if (fila < 0 || !FFuente) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // Fetches until the row exists, stopping when fetching adds nothing.
    while (fila >= FFuente->rowCount() && FFuente->canFetchMore(QModelIndex())) {
        const int antes = FFuente->rowCount();
        FFuente->fetchMore(QModelIndex());
        if (FFuente->rowCount() == antes)
            break;
    }
    if (fila >= FModelo->rowCount())
        return;
    // Keeps the current column when visible, otherwise takes the first visible one in visual
    // order; with no visible column nothing changes.
    int columna = currentIndex().isValid() ? currentIndex().column() : -1;
    if (columna < 0 || isColumnHidden(columna)) {
        columna = -1;
        for (int v = 0; v < FCabecera->count() && columna < 0; ++v)
            if (!FCabecera->isSectionHidden(FCabecera->logicalIndex(v)))
                columna = FCabecera->logicalIndex(v);
    }
    if (columna < 0)
        return;
    // Rows are chosen whole: moving to one keeps the columns in view.
    const int horizontal = horizontalScrollBar()->value();
    const QModelIndex idx = FModelo->index(fila, columna);
    setCurrentIndex(idx);
    scrollTo(idx);
    if (horizontal > 0 && selectionBehavior() == QAbstractItemView::SelectRows) {
        updateGeometries();   // the range may still be the one before a reset
        horizontalScrollBar()->setValue(horizontal);
    }
}

QVariant TkqDBGRID::valorFuente(int fila, int fuente) const
{
    if (!FFuente || fuente < 0 || fila < 0)
        return QVariant();
    const QModelIndex idx = FFuente->index(fila, fuente);
    // Models with no edit data fall back to their display text.
    QVariant v = idx.data(Qt::EditRole);
    if (!v.isValid())
        v = idx.data(Qt::DisplayRole);
    return v;
}

// Looks up the source column by name ignoring case, so fields without a grid column can be read
// too.
QVariant TkqDBGRID::Valor(int fila, const QString &campo) const
{
    for (int i = 0; i < FNombresFuente.size(); ++i)
        if (FNombresFuente.at(i).compare(campo, Qt::CaseInsensitive) == 0)
            return valorFuente(fila, i);
    return QVariant();
}

QString TkqDBGRID::TextoCelda(int fila, int columna) const
{
    if (columna < 0 || columna >= FEnlaces.size())
        return QString();
    const TEnlace e = FEnlaces.at(columna);
    if (e.campo < 0 || e.fuente < 0)
        return QString();
    const QVariant v = valorFuente(fila, e.fuente);
    const TkqGridField f = camposDataset().at(e.campo);
    // A throwing OnGetText is logged and the cell shows empty text, since this runs during
    // painting.
    if (f.OnGetText) {
        try {
            return f.OnGetText(v, fila);
        } catch (...) {
            qCWarning(lcControls).noquote() << "OnGetText:" << TextoExcepcion(std::current_exception());
            return QString();
        }
    }
    return textoPorDefecto(v);
}

// --- layout file -------------------------------------------------------------------

QString TkqDBGRID::FicheroDiseno() const
{
    // The file sits in DirectorioPrograma and is named after the object.
    return QDir(DirectorioPrograma()).filePath(objectName() + QStringLiteral(".grid"));
}

bool TkqDBGRID::GuardarDiseno() const
{
    if (objectName().isEmpty())
        return false;
    QString error;
    // Saves in visual order, so a column dragged by the user keeps its place next time.
    const bool ok = GrabarFichero(FicheroDiseno(), EscribirColumnas(Columns()), &error);
    if (!ok)
        qWarning("TkqDBGRID: no se pudo guardar %s: %s", qPrintable(FicheroDiseno()), qPrintable(error));
    return ok;
}

QByteArray TkqDBGRID::EscribirColumnas(const QList<TkqColumn> &columnas)
{
    // Stream: signature, wrapper class name, empty component name, the Columns collection, then
    // zero bytes ending the properties and the children.
    QByteArray r(kFirma, 4);
    r += cadenaCortaBytes(kClaseEnvoltorio);
    r += char(0);   // no component name
    r += cadenaCortaBytes("Columns");
    r += char(vaCollection);
    for (const TkqColumn &c : columnas) {
        QList<QPair<QByteArray, QByteArray>> props = c.Otras;
        // Expanded is always written False, Visible always, and the others only when set.
        props.append({"Expanded", valorLogico(false)});
        if (!c.FieldName.isEmpty())
            props.append({"FieldName", valorCadena(c.FieldName)});
        if (c.ReadOnly)
            props.append({"ReadOnly", valorLogico(*c.ReadOnly)});
        if (c.Titulo)
            props.append({"Title.Caption", valorCadena(*c.Titulo)});
        if (c.Width)
            props.append({"Width", valorEntero(*c.Width)});
        props.append({"Visible", valorLogico(c.Visible)});
        // Stable sort, so unknown properties, all ranked 10000, keep their order.
        std::stable_sort(props.begin(), props.end(), [](const auto &a, const auto &b) {
            return rangoPropiedad(a.first) < rangoPropiedad(b.first);
        });
        r += char(vaList);
        for (const auto &p : props) {
            r += cadenaCortaBytes(p.first);
            r += p.second;
        }
        r += char(0);
    }
    r += char(0);   // end of the collection
    r += char(0);   // end of the wrapper's properties
    r += char(0);   // end of its (empty) children
    return r;
}

// Returns false and leaves columnas empty on any damage; on success every column of the collection
// is read.
bool TkqDBGRID::LeerColumnas(const QByteArray &datos, QList<TkqColumn> *columnas)
{
    columnas->clear();
    if (datos.size() > kMaxFichero)
        return false;
    try {
        TLector l(datos);
        if (l.bytes(4) != QByteArray(kFirma, 4))
            return false;
        // An optional prefix byte; when its 0x02 flag is set one integer value follows it and is
        // checked but not used.
        if ((l.mirar() & 0xF0) == 0xF0) {   // prefix of an inherited or positioned component
            const quint8 flags = l.byte() & 0x0F;
            if (flags & 0x02) {
                const TValor pos = l.valor(0);
                comoEntero(pos);
            }
        }
        if (l.cadenaCorta() != kClaseEnvoltorio)
            return false;
        l.cadenaCorta();   // component name
        QList<TkqColumn> leidas;
        for (;;) {
            const QByteArray nombre = l.cadenaCorta();
            if (nombre.isEmpty())
                break;
            if (nombre == "Columns") {
                if (l.byte() != vaCollection)
                    return false;
                for (const QList<TPropiedad> &item : l.coleccion(1))
                    leidas << columnaDesde(item);
            } else {
                // Other properties of the wrapper are read and skipped.
                l.valor(0);
            }
        }
        if (l.byte() != 0)   // children: the wrapper has none
            return false;
        *columnas = leidas;
        return true;
    } catch (const EDisenoDanado &) {
        return false;
    }
}
