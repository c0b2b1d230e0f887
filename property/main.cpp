/*
 * Main window of the property portfolio: a grid fed by a table model that reads the fminm table in
 * cached blocks of 64 rows, a filter dock whose boxes build the statement, a word search over the
 * rows' descriptions, a loading window and a search dialog. The model reads rows one of two ways:
 * after the last code of the block before, while the statement has no "order by" and the full list
 * of codes has not been read; otherwise by codes, from a sorted list read once per load. Cargar
 * must run before any row is asked for. Until then Valor, Codigo and FilaDeCodigo return nothing,
 * and a failed load leaves the model empty. Tfrmain sets the global frmain, creates its widgets,
 * then calls FormCreate, which fills the filter and loads the grid.
 */
#include "main.h"

#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqsqlite.h"
#include "rep_reg.h"
#include "kqidm.h"
#include "kqlauncher.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "RxKqLookupEdit.h"
#include "udialog.h"
#include "ukqver.h"
#include "umsg.h"
#include "upath.h"
#include "utinm.h"
#include "vzlog.h"

#include <algorithm>
#include <map>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlField>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

// Set by the Tfrmain constructor; the destructor clears it only while it still points to that
// window.
Tfrmain *frmain = nullptr;

namespace {
// A read of the portfolio that failed; a database held by another program
// is said so in the suite's words.
EDatabaseError ErrorLectura(const QSqlError &e)
{
    if (BaseOcupada(e))
        return EDatabaseError(TextoBaseOcupada(QStringLiteral("No se pueden leer los inmuebles")));
    return EDatabaseError(e.text());
}

// A 26 by 16 transparent pixmap: a rounded body, a small rectangle on top and a round light
// centre. The half-pixel coordinates put the one-pixel pen strokes on pixel centres under
// antialiasing. The constructor keeps it in Image1, and gridmainDataPaint draws it in FOTO cells.
QPixmap iconoFoto()
{
    QPixmap p(26, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(40, 40, 40));
    g.setBrush(QColor(90, 110, 140));
    g.drawRoundedRect(QRectF(3.5, 3.5, 19, 11), 2, 2);
    g.drawRect(QRectF(7.5, 1.5, 5, 2));
    g.setBrush(QColor(200, 220, 255));
    g.drawEllipse(QRectF(9.5, 5.5, 7, 7));
    return p;
}

// The rows of a statement one at a time, forward only: only the current row
// is held, so a pass over many rows keeps memory flat. "?" take `valores` in
// order.
class TCursorAdelante : public TDataSet {
public:
    TCursorAdelante(const QString &sql, const QVariantList &valores) : FSQL(sql), FValores(valores) {}
    ~TCursorAdelante() override { Close(); }

    // doOpen has already read the first row, so going to the first row is allowed, and does
    // nothing, only while no second row has been read.
    void First() override
    {
        if (FLeidas > 1)
            throw EDatabaseError(QStringLiteral("El cursor solo avanza"));
    }
    void Last() override { throw EDatabaseError(QStringLiteral("El cursor solo avanza")); }
    void Prior() override { throw EDatabaseError(QStringLiteral("El cursor solo avanza")); }
    // Each call copies the current query row into the fields. When no row comes, lastError tells a
    // failed read (thrown) from the end of the rows (Eof).
    void Next() override
    {
        checkActive();
        if (FConsulta.next()) {
            for (int i = 0; i < FieldCount(); ++i)
                loadValue(i, FConsulta.value(i));
            ++FLeidas;
            m_eof = false;
        } else {
            if (FConsulta.lastError().isValid())
                throw ErrorLectura(FConsulta.lastError());
            m_eof = true;
        }
        // FLeidas counts the rows read since opening. With three rows: after Open it is 1 and Bof
        // is true; two calls later it is 3; the next call finds no row, sets Eof and leaves the
        // count at 3. Empty is true only when no row ever came.
        m_empty = FLeidas == 0;
        m_bof = FLeidas <= 1;
    }
    // A forward-only query cannot know its row count without reading every row, so asking for it
    // is an error.
    int RecordCount() override { throw EDatabaseError(QStringLiteral("El cursor no conoce el número de filas")); }

protected:
    // Placeholders are bound by position in FValores order. The field types come from the result's
    // column types: Int and LongLong become integer, Double becomes float, and every other type,
    // dates included, is kept as a string.
    void doOpen() override
    {
        FConsulta = QSqlQuery(database());
        FConsulta.setForwardOnly(true);
        if (!FConsulta.prepare(FSQL))
            throw ErrorLectura(FConsulta.lastError());
        for (const QVariant &v : FValores)
            FConsulta.addBindValue(v);
        if (!FConsulta.exec())
            throw ErrorLectura(FConsulta.lastError());
        const QSqlRecord rec = FConsulta.record();
        std::vector<std::unique_ptr<TField>> campos;
        for (int i = 0; i < rec.count(); ++i) {
            TFieldType t = TFieldType::ftString;
            switch (rec.field(i).metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong: t = TFieldType::ftInteger; break;
            case QMetaType::Double: t = TFieldType::ftFloat; break;
            default: break;
            }
            campos.push_back(std::make_unique<TField>(this, rec.fieldName(i), t, 0));
        }
        setFields(std::move(campos));
        // Reset so that a reopened cursor counts from zero; the Next call that follows loads the
        // first row, so Eof is already true after opening an empty result.
        FLeidas = 0;
        m_state = TDataSetState::dsBrowse;
        Next();
    }
    void doClose() override
    {
        // Releases the result set; the destructor reaches this through Close.
        FConsulta.finish();
        FConsulta = QSqlQuery();
    }

private:
    QString FSQL;
    QVariantList FValores;
    QSqlQuery FConsulta;
    int FLeidas = 0;
};

// Lower-cases only A to Z: accented capitals stay as they are.
QChar minusculaAscii(QChar c)
{
    // 'a' lies 32 code points after 'A' in Unicode, as in ASCII.
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

QString minusculasAscii(QString s)
{
    for (QChar &c : s)
        c = minusculaAscii(c);
    return s;
}

// The words of a search, lower-cased as descriptions are.
QStringList palabrasBuscadas(const QString &texto)
{
    // SkipEmptyParts drops the empty pieces left by repeated or trailing spaces; an empty text
    // gives no words, and contieneTodas then accepts every description.
    QStringList palabras = texto.split(u' ', Qt::SkipEmptyParts);
    for (QString &p : palabras)
        p = minusculasAscii(p);
    return palabras;
}

// Whether `texto`, lower-cased, holds `palabra`; compared in place, as a
// search compares every row's description.
bool contieneMinusculas(QStringView texto, QStringView palabra)
{
    // Only the text side is lowered here, so the word must already be lower-case, as
    // palabrasBuscadas makes it. Example: "Piso Centro" holds "centro", matched at i = 5. An empty
    // word matches at i = 0.
    for (qsizetype i = 0; i + palabra.size() <= texto.size(); ++i) {
        qsizetype j = 0;
        while (j < palabra.size() && minusculaAscii(texto[i + j]) == palabra[j])
            ++j;
        if (j == palabra.size())
            return true;
    }
    return false;
}

// Every word must be in the description.
bool contieneTodas(const QString &descripcion, const QStringList &palabras)
{
    // An empty word list passes every description.
    for (const QString &p : palabras)
        if (!contieneMinusculas(descripcion, p))
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------- model

namespace {
// Rows read at a time, and blocks kept: a few screens either way.
constexpr int kFilasBloque = 64;
// 64 blocks of 64 rows is at most 4096 rows kept; guardarBloque drops the least recently used
// block beyond that.
constexpr int kBloquesGuardados = 64;

// Joins the statement lines with newlines and binds the values in placeholder order. A failure to
// prepare or to run it is thrown as ErrorLectura. The query returned stands before its first row,
// forward only.
QSqlQuery ejecutar(const QSqlDatabase &db, const QStringList &lineas, const QVariantList &valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(lineas.join(u'\n')))
        throw ErrorLectura(q.lastError());
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw ErrorLectura(q.lastError());
    return q;
}

// "select COD, <columnas> from fminm where COD in (?, ...)" for n codes; COD
// comes first (it is also the grid's first column).
QString LecturaPorCodigos(const QStringList &columnas, int n)
{
    // Prepending only when COD is not already first keeps it from appearing twice, so value(0) of
    // every row read is always COD.
    QStringList lista = columnas;
    if (lista.value(0) != QLatin1String("COD"))
        lista.prepend(QStringLiteral("COD"));
    return QStringLiteral("select %1 from fminm where COD in (%2)")
        .arg(lista.join(u','), QStringList(QList<QString>(qMax(n, 1), QStringLiteral("?"))).join(u','));
}
} // namespace

TkqModeloCartera::TkqModeloCartera(QObject *parent) : QAbstractTableModel(parent) {}
TkqModeloCartera::~TkqModeloCartera() = default;

QSqlDatabase TkqModeloCartera::baseDatos() const
{
    // Looks up the named connection without opening it; a missing or closed connection is an error
    // rather than an empty result.
    const QSqlDatabase db = QSqlDatabase::database(Conexion, false);
    if (!db.isValid() || !db.isOpen())
        throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta").arg(Conexion));
    return db;
}

bool TkqModeloCartera::enOrdenDeCodigo() const
{
    QVariantList valores;
    // The statement is built only to look at its last line; the bound values are thrown away.
    const QStringList l = SentenciaCartera(FFiltro, {QStringLiteral("COD")}, &valores);
    return !l.last().startsWith(QLatin1String("order by"));
}

// Clears the blocks, codes, last codes and positions, leaving FFiltro and FReloj as they are. It
// sends no reset signals; Vaciar and Cargar wrap it in a model reset.
void TkqModeloCartera::limpiar()
{
    FBloques.clear();
    FCodigos.clear();
    FCodigosLeidos = false;
    FUltimos.clear();
    FPosiciones.clear();
    FFilas = 0;
    FActivo = false;
}

void TkqModeloCartera::Vaciar()
{
    beginResetModel();
    limpiar();
    endResetModel();
}

void TkqModeloCartera::Cargar(const TFiltroCartera &filtro)
{
    // One reset for the grid, also when reading fails (then it shows nothing).
    beginResetModel();
    // The guard ends the reset whether the body returns or throws.
    auto fin = qScopeGuard([this] { endResetModel(); });
    limpiar();
    FFiltro = filtro;
    int filas = 0;
    try {
        // Three ways to load. A filter in code order reads all its rows once; no filter in code
        // order reads only the first block, plus a count when that block is full; any "order by"
        // reads the sorted list of codes. Example: 40 rows fill block 0 with 40 rows, so the count
        // is skipped; 64 rows read count(*), which may say 1000.
        if (enOrdenDeCodigo() && filtro.Activo)
            filas = leerFiltradas();
        else if (enOrdenDeCodigo()) {
            // The first block is read anyway; when it is not full it is all.
            Bloque primero = leerBloque(0);
            filas = primero.filas;
            if (filas == kFilasBloque) {
                QVariantList valores;
                QSqlQuery q =
                    ejecutar(baseDatos(), SentenciaCartera(filtro, {QStringLiteral("count(*)")}, &valores), valores);
                if (!q.next())
                    throw ErrorLectura(q.lastError());
                filas = q.value(0).toInt();
            }
            guardarBloque(0, std::move(primero));
        } else {
            LeerCodigos();
            filas = int(FCodigos.size());
        }
    } catch (...) {
        // On failure the model is left with no rows and inactive, so the grid shows nothing, and
        // the error goes on to the caller.
        limpiar();
        throw;
    }
    // FFilas and FActivo are set only after every read has succeeded; until then rowCount stays 0.
    FFilas = filas;
    FActivo = true;
}

// A filter's rows are found by reading them: one pass over the statement
// (in the engine's order) keeps every code and the columns of the first
// block in code order, so the rows are not read a second time to count them.
int TkqModeloCartera::leerFiltradas()
{
    // The loop reads every column of each row but keeps the full columns of only the 64 smallest
    // codes; all other rows leave just their code.
    const int columnas = int(CamposRejilla.size());
    QVariantList valores;
    QSqlQuery q = ejecutar(baseDatos(), SentenciaCartera(FFiltro, CamposRejilla, &valores), valores);
    std::vector<qint64> codigos;
    std::map<qint64, std::vector<QVariant>> primeras;
    while (q.next()) {
        const qint64 cod = q.value(0).toLongLong();
        codigos.push_back(cod);
        // The map is ordered by code, so rbegin is the largest code kept. Once 64 rows are kept, a
        // smaller code goes in and the largest drops out. Example: with 900 as the largest kept,
        // code 500 replaces it, while code 950 is skipped.
        if (int(primeras.size()) < kFilasBloque || cod < primeras.rbegin()->first) {
            std::vector<QVariant> fila(static_cast<size_t>(columnas));
            for (int c = 0; c < columnas; ++c)
                fila[size_t(c)] = q.value(c);
            primeras.emplace(cod, std::move(fila));
            if (int(primeras.size()) > kFilasBloque)
                primeras.erase(std::prev(primeras.end()));
        }
    }
    if (q.lastError().isValid())
        throw ErrorLectura(q.lastError());
    // After sorting, grid row i holds the i-th smallest code, which is the order in which block 0
    // is built from the map below.
    std::sort(codigos.begin(), codigos.end());
    FCodigos = std::move(codigos);
    // From now on leerBloque reads every later block by code.
    FCodigosLeidos = true;
    Bloque b;
    for (auto &[cod, fila] : primeras) {
        for (QVariant &v : fila)
            b.celdas.push_back(std::move(v));
        ++b.filas;
    }
    guardarBloque(0, std::move(b));
    return int(FCodigos.size());
}

void TkqModeloCartera::LeerCodigos() const
{
    // The codes are read at most once per load; limpiar clears the flag.
    if (FCodigosLeidos)
        return;
    QVariantList valores;
    const QStringList lineas = SentenciaCartera(FFiltro, {QStringLiteral("COD")}, &valores);
    QSqlQuery q = ejecutar(baseDatos(), lineas, valores);
    std::vector<qint64> codigos;
    // Before a load has finished, FFilas is 0 and nothing is reserved.
    codigos.reserve(size_t(qMax(FFilas, 0)));
    while (q.next())
        codigos.push_back(q.value(0).toLongLong());
    if (q.lastError().isValid())
        throw ErrorLectura(q.lastError());
    // Unsorted, the rows come in code order. The engine may read the codes
    // through an index in another order, and an "order by COD" would make it
    // read the whole table: sorted here.
    if (!lineas.last().startsWith(QLatin1String("order by")))
        std::sort(codigos.begin(), codigos.end());
    FCodigos = std::move(codigos);
    FCodigosLeidos = true;
    // Positions built from the old list would be wrong; FilaDeCodigo rebuilds them from the new
    // codes.
    FPosiciones.clear();
    // Blocks read in code order before a change by someone else may no
    // longer sit where the codes put them: read again from the codes.
    const int columnas = int(CamposRejilla.size());
    for (auto it = FBloques.constBegin(); it != FBloques.constEnd(); ++it)
        for (int f = 0; f < it->filas; ++f) {
            // Row f of block k is grid row k*64 + f. Example: row 3 of block 1 is row 67, which
            // must still hold FCodigos[67]. One mismatch, or a row past the end of the new list,
            // drops every cached block.
            const size_t fila = size_t(it.key()) * kFilasBloque + size_t(f);
            if (fila >= FCodigos.size() || it->celdas[size_t(f) * size_t(columnas)].toLongLong() != FCodigos[fila]) {
                FBloques.clear();
                return;
            }
        }
}

QVariantList TkqModeloCartera::Codigos(int desde, int n) const
{
    QVariantList out;
    if (!FActivo)
        return out;
    // Before the codes are read, the grid rows are in code order and column 0 is COD, so the codes
    // come from the blocks, which are read as needed.
    if (!FCodigosLeidos) {
        // Code order: the blocks read hold them.
        for (int i = qMax(desde, 0); i < FFilas && i < desde + n; ++i)
            out << Valor(i, 0);
        return out;
    }
    // The range is clamped to the loaded rows. Example: desde 128, n 64, FFilas 150 gives rows 128
    // to 149, that is 22 codes.
    for (int i = qMax(desde, 0); i < FFilas && i < desde + n && i < int(FCodigos.size()); ++i)
        out << FCodigos[size_t(i)];
    return out;
}

QVariant TkqModeloCartera::Codigo(int fila) const
{
    // Gives a null value for a row outside the load, or before any load.
    if (!FActivo || fila < 0 || fila >= FFilas)
        return {};
    if (!FCodigosLeidos)
        return Valor(fila, 0);
    return fila < int(FCodigos.size()) ? QVariant(FCodigos[size_t(fila)]) : QVariant();
}

TkqModeloCartera::Bloque TkqModeloCartera::leerBloque(int numero) const
{
    const int columnas = int(CamposRejilla.size());
    Bloque b;
    QVariantList codigos;
    QStringList lineas;
    QVariantList valores;
    // Reading after the previous block's last code works only while the rows are in code order and
    // the code list has not been read.
    if (!FCodigosLeidos && enOrdenDeCodigo()) {
        // In code order, after the last code of the block before.
        const auto anterior = FUltimos.constFind(numero - 1);
        // A block reached without the one before it, as on a jump down the scroll bar, has no
        // starting code. All codes are then read, and the retry takes the by-code path, because
        // LeerCodigos either sets FCodigosLeidos or throws.
        if (numero > 0 && anterior == FUltimos.constEnd()) {
            LeerCodigos();
            return leerBloque(numero);
        }
        // Given the previous block's last code (null for block 0) and a limit of kFilasBloque
        // rows.
        lineas = SentenciaTramoCartera(FFiltro, CamposRejilla, numero > 0 ? QVariant(*anterior) : QVariant(),
                                       kFilasBloque, &valores);
        QSqlQuery q = ejecutar(baseDatos(), lineas, valores);
        while (q.next() && b.filas < kFilasBloque) {
            for (int c = 0; c < columnas; ++c)
                b.celdas.push_back(q.value(c));
            ++b.filas;
        }
        if (q.lastError().isValid())
            throw ErrorLectura(q.lastError());
        // The last code of this block is where the next block starts; an empty block records none.
        if (b.filas > 0)
            FUltimos.insert(numero, b.celdas[size_t(b.filas - 1) * size_t(columnas)].toLongLong());
        return b;
    }
    LeerCodigos();
    // Block n covers rows n*64 to n*64+63. Example: block 2 covers rows 128 to 191.
    codigos = Codigos(numero * kFilasBloque, kFilasBloque);
    b.filas = int(codigos.size());
    // Cells are sized in advance, and rows are placed by their code's position, because "in (...)"
    // returns rows in no fixed order. A code no longer in the table leaves its row's cells null.
    b.celdas.resize(size_t(b.filas) * size_t(columnas));
    QHash<qint64, int> posicion;
    for (int f = 0; f < b.filas; ++f)
        posicion.insert(codigos[f].toLongLong(), f);
    QSqlQuery q = ejecutar(baseDatos(), {LecturaPorCodigos(CamposRejilla, int(codigos.size()))}, codigos);
    while (q.next()) {
        const auto p = posicion.constFind(q.value(0).toLongLong());
        if (p == posicion.constEnd())
            continue;
        for (int c = 0; c < columnas; ++c)
            b.celdas[size_t(*p) * size_t(columnas) + size_t(c)] = q.value(c);
    }
    return b;
}

void TkqModeloCartera::guardarBloque(int numero, Bloque b) const
{
    // The block with the smallest use stamp is the least recently stored or read, and is dropped;
    // at most 64 blocks are scanned.
    if (FBloques.size() >= kBloquesGuardados) {
        auto viejo = FBloques.begin();
        for (auto it = FBloques.begin(); it != FBloques.end(); ++it)
            if (it->uso < viejo->uso)
                viejo = it;
        FBloques.erase(viejo);
    }
    // FReloj rises with every store and every access, so the stamps order the blocks by last use.
    b.uso = ++FReloj;
    FBloques.insert(numero, std::move(b));
}

const TkqModeloCartera::Bloque &TkqModeloCartera::bloque(int numero) const
{
    auto it = FBloques.find(numero);
    if (it == FBloques.end()) {
        // Painting cannot take an error: a block that cannot be read shows
        // empty, and the next refresh reads it again.
        Bloque b;
        try {
            b = leerBloque(numero);
        } catch (const std::exception &e) {
            qCWarning(lcVz) << "portfolio block" << numero << "not read:" << e.what();
            b = Bloque();
        }
        guardarBloque(numero, std::move(b));
        it = FBloques.find(numero);
    }
    // Marks the block as just used, so that it is evicted last.
    it->uso = ++FReloj;
    return *it;
}

QVariant TkqModeloCartera::Valor(int fila, int columna) const
{
    if (!FActivo || fila < 0 || fila >= FFilas || columna < 0 || columna >= CamposRejilla.size())
        return {};
    // Example: row 130 and column 2, with 13 grid columns, is block 2, row 2, cell 2*13+2 = 28.
    const Bloque &b = bloque(fila / kFilasBloque);
    const int f = fila % kFilasBloque;
    // A block shorter than its place in the grid, such as one whose read failed or one from a
    // table that shrank, gives null cells.
    if (f >= b.filas)
        return {};
    return b.celdas[size_t(f) * size_t(CamposRejilla.size()) + size_t(columna)];
}

int TkqModeloCartera::FilaDeCodigo(const QVariant &cod) const
{
    if (!FActivo || cod.isNull())
        return -1;
    const qint64 codigo = cod.toLongLong();
    if (!FCodigosLeidos) {
        const int columnas = int(CamposRejilla.size());
        for (auto it = FBloques.constBegin(); it != FBloques.constEnd(); ++it)
            for (int f = 0; f < it->filas; ++f)
                if (it->celdas[size_t(f) * size_t(columnas)].toLongLong() == codigo
                    && !it->celdas[size_t(f) * size_t(columnas)].isNull())
                    return it.key() * kFilasBloque + f;
        // Not among the rows read: whether the filter shows it, and how many
        // of its rows come before it in code order.
        QVariantList valores;
        QStringList lineas = SentenciaCartera(FFiltro, {QStringLiteral("count(*)")}, &valores);
        // With a filter the statement already has a condition to extend; without one it needs its
        // own "where".
        lineas << (FFiltro.Activo ? QStringLiteral("and COD=?") : QStringLiteral("where COD=?"));
        valores << codigo;
        QSqlQuery q = ejecutar(baseDatos(), lineas, valores);
        // A count of 0 means the filter does not show this code.
        if (!q.next() || q.value(0).toInt() == 0)
            return -1;
        // Unfiltered, the rows before it are counted in the place index, far
        // smaller than the table: "+COD" keeps the engine from walking the
        // table by code.
        lineas.last() = FFiltro.Activo ? QStringLiteral("and COD<?") : QStringLiteral("where +COD<?");
        // In code order, the rows before a code are those with smaller codes. Example: with codes
        // 3, 7 and 9, code 9 has 2 smaller, so it is row 2.
        q = ejecutar(baseDatos(), lineas, valores);
        const int fila = q.next() ? q.value(0).toInt() : -1;
        // A row past the loaded count belongs to rows added since the load, and is not in the
        // grid.
        return fila < FFilas ? fila : -1;
    }
    // The map from code to row is built once per code list; LeerCodigos clears it when the list
    // changes.
    if (FPosiciones.isEmpty())
        for (int f = 0; f < int(FCodigos.size()) && f < FFilas; ++f)
            FPosiciones.insert(FCodigos[size_t(f)], f);
    return FPosiciones.value(codigo, -1);
}

// A flat table: only the invisible root has rows.
int TkqModeloCartera::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FFilas; }
int TkqModeloCartera::columnCount(const QModelIndex &parent) const
{
    // No columns until a load succeeds.
    return parent.isValid() || !FActivo ? 0 : int(CamposRejilla.size());
}

QVariant TkqModeloCartera::data(const QModelIndex &index, int role) const
{
    // Raw values only; the grid's column functions format them for display.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Valor(index.row(), index.column());
}

QVariant TkqModeloCartera::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return CamposRejilla[section];
    return QAbstractTableModel::headerData(section, o, role);
}

// ---------------------------------------------------------------- loading window

Tfresperando::Tfresperando(QWidget *parent) : TfrRep_degradado(parent)
{
    setObjectName(QStringLiteral("fresperando"));
    setFixedSize(240, 61);
    auto *l = new QLabel(QStringLiteral("Cargando datos... espere por favor."), this);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(13);
    l->setFont(f);
    l->setWordWrap(true);
    barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    // A value from 0 to 5, moved one step every 100 ms by Avanzar.
    barra->setRange(0, 5);
    barra->setTextVisible(false);
    barra->setFixedHeight(12);
    // The two lines of text and the bar fill the fixed window: the style's
    // default margins would cut the text at both ends.
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 6, 8, 6);
    lay->setSpacing(4);
    lay->addWidget(l);
    lay->addWidget(barra);
    timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &Tfresperando::Avanzar);
    timer->start();
    FormCreate();
}

void Tfresperando::Avanzar()
{
    // Turns around at either end. Example: 0, 1 up to 5, then 4 down to 0, then up again, so each
    // sweep there and back takes ten ticks.
    if (barra->value() == barra->maximum())
        FBajando = true;
    else if (barra->value() == barra->minimum())
        FBajando = false;
    barra->setValue(barra->value() + (FBajando ? -1 : 1));
}

// ---------------------------------------------------------------- search dialog

TfrBusquedaavanzada::TfrBusquedaavanzada(QWidget *parent) : TfrRep_degradado(parent)
{
    setObjectName(QStringLiteral("frBusquedaavanzada"));
    setWindowTitle(QStringLiteral("Busqueda avanzada"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->addWidget(new QLabel(QStringLiteral("Palabras de búsqueda"), this));
    edBuscar = new TkqEditCustom(this);
    edBuscar->setObjectName(QStringLiteral("edBuscar"));
    edBuscar->SetOptions(TkqEditOptions(eoAutoMayuscula) | eoRecordatorio);
    lay->addWidget(edBuscar);
    auto *info = new tkqlabelInfo(
        QStringLiteral("Utilice palabras separadas por espacios. El sistema le colocara en la primera coincidencia puede "
                       "pulsar F3 para repetir las búsquedas."),
        this);
    info->setWordWrap(true);
    lay->addWidget(info);
    auto *botones = new QHBoxLayout;
    auto *web = new TkqwwwLabel(QStringLiteral("Buscar en Internet"), this);
    web->SetLink(PortalWeb());
    botones->addWidget(web);
    botones->addStretch();
    auto *btok = new QPushButton(QStringLiteral("Buscar ahora"), this);
    btok->setObjectName(QStringLiteral("btok"));
    btok->setDefault(true);
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("btcerrar"));
    botones->addWidget(btok);
    botones->addWidget(cerrar);
    lay->addLayout(botones);
    // Result 1 is the only result aBuscarInmuebleExecute accepts; Cerrar and closing the window
    // reject the dialog.
    connect(btok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 170);
    FormCreate();
    edBuscar->setFocus();
}

// ---------------------------------------------------------------- main window

Tfrmain::Tfrmain(QWidget *parent) : QMainWindow(parent)
{
    frmain = this;
    setObjectName(QStringLiteral("frmain"));
    setWindowTitle(QStringLiteral("Menú principal"));
    SetTag(this, 239);
    resize(700, 525);
    Image1 = iconoFoto();
    kqidioma = new tkqidioma(this);
    kqidioma->setObjectName(QStringLiteral("kqidioma"));

    modelo = new TkqModeloCartera(this);
    modelo->setObjectName(QStringLiteral("consulta"));

    // The waiting window is owned by espera, and removed by whichever callback runs first.
    // Resetting an empty pointer does nothing, so both callbacks may run. They hold espera by
    // reference, so they must not outlive this call.
    AbridorInmueble = [this](int codigo) {
        auto espera = std::make_unique<Tfresperando>(this);
        espera->show();
        // Paints the waiting window now, before the record form is built.
        espera->repaint();
        TfrInmueble f(this);
        connect(&f, &TfrInmueble::onAyuda, this, [this] { FormHelp(); });
        f.CodigoActual = codigo;
        f.AntesDeAviso = [&espera] { espera.reset(); };
        AbrirRegistro(f, codigo < 0, [&espera] { espera.reset(); });
    };

    // FormCreate, called last, uses the grid, the filter boxes, the status panels and kqidioma, so
    // all of them must exist first.
    CrearAcciones();
    CrearBarra();
    CrearRejilla();
    CrearFiltro();
    CrearMenus();

    // Panel 0 shows the web site, panel 1 the version and panel 2 the record count, which
    // RefrescarRejilla writes.
    for (int i = 0; i < 3; ++i) {
        status[i] = new QLabel(this);
        status[i]->setObjectName(QStringLiteral("status%1").arg(i));
        statusBar()->addWidget(status[i]);
    }
    statusBar()->setObjectName(QStringLiteral("status"));
    status[0]->setMinimumWidth(140);
    status[1]->setMinimumWidth(100);
    status[2]->setMinimumWidth(200);
    QFont subrayado = status[0]->font();
    subrayado.setUnderline(true);
    status[0]->setFont(subrayado);
    status[0]->setStyleSheet(QStringLiteral("color: #0000ee"));

    FormCreate();
}

// A newer main window that has already taken frmain keeps it.
Tfrmain::~Tfrmain()
{
    if (frmain == this)
        frmain = nullptr;
}

void Tfrmain::Comando(const std::function<void()> &f)
{
    EjecutarComando(f, lcVz());
}

void Tfrmain::CrearRejilla()
{
    gridmain = new TkqDBGRID(this);
    gridmain->setObjectName(QStringLiteral("gridmain"));
    gridmain->SetColor(0xFFEEEE);
    auto nombreProvincia = [](const QVariant &v, int) {
        return dmprovincias && !v.isNull() ? dmprovincias->NombreProvincia(v.toInt()) : QString();
    };
    // Town codes depend on their province, so the town name also needs the same row's COD_PROV.
    auto nombrePueblo = [this](const QVariant &v, int fila) {
        if (!dmprovincias || v.isNull())
            return QString();
        return dmprovincias->NombrePueblo(gridmain->Valor(fila, QStringLiteral("COD_PROV")).toInt(), v.toInt());
    };
    auto precio = [](const QVariant &v, int) { return v.isNull() ? QString() : FormatoMoneda(v.toDouble()); };
    auto fecha = [](const QVariant &v, int) {
        // A date that does not parse is shown as its stored text.
        const QDateTime d = TField::parseDateTime(v.toString());
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : v.toString();
    };
    auto numero = [](const QVariant &v, int) {
        if (v.isNull())
            return QString();
        const double d = v.toDouble();
        // Whole numbers are shown without decimals, others with two decimals and a decimal comma.
        // Example: 85.0 shows "85", 85.5 shows "85,50".
        return d == qRound64(d) ? QString::number(qRound64(d)) : QString::number(d, 'f', 2).replace(u'.', u',');
    };
    QList<TkqGridField> campos;
    auto add = [&](const char *campo, const QString &titulo, int tag, int ancho, TAlignment al,
                   std::function<QString(const QVariant &, int)> f = {}) {
        TkqGridField c;
        c.FieldName = QString::fromLatin1(campo);
        c.DisplayLabel = titulo;
        c.Tag = tag;
        c.DisplayWidth = ancho;
        c.Alignment = al;
        c.OnGetText = std::move(f);
        campos << c;
    };
    // Each Tag is the key TraducirRejilla uses to look up the header in the chosen language.
    add("COD", QStringLiteral("Cód."), 270, 5, taLeftJustify);
    // FOTO cells are drawn by gridmainDataPaint, not as text.
    add("FOTO", QStringLiteral("Foto"), 271, 1, taRightJustify);
    add("COD_PROV", QStringLiteral("Provincia"), 16, 30, taLeftJustify, nombreProvincia);
    add("COD_POB", QStringLiteral("Población"), 17, 50, taLeftJustify, nombrePueblo);
    add("FECHA", QStringLiteral("Fecha"), 113, 22, taLeftJustify, fecha);
    add("TIPO", QStringLiteral("Tipo"), 134, 12, taLeftJustify, [](const QVariant &v, int) { return NombreTipo(v.toInt()); });
    add("DIR", QStringLiteral("Dirección"), 272, 48, taLeftJustify);
    add("OP", QStringLiteral("Régimen"), 273, 12, taLeftJustify, [](const QVariant &v, int) { return NombreOperacion(v.toInt()); });
    add("PRECIOVENTA", QStringLiteral("P/Venta"), 274, 12, taRightJustify, precio);
    add("PRECIOALQUILER", QStringLiteral("P/Alquiler"), 275, 12, taRightJustify, precio);
    add("SUP", QStringLiteral("Sup."), 276, 12, taRightJustify, numero);
    add("G_NHAB", QStringLiteral("NºHab."), 277, 12, taRightJustify, numero);
    add("G_NBAN", QStringLiteral("NºBaños"), 278, 12, taRightJustify, numero);
    gridmain->SetFields(campos);
    gridmain->SetDataSource(modelo);
    gridmain->onSetOrder = [this](const TkqColumn &c, TkqModoOrden &m, bool &ok) { gridmainSetOrder(c, m, ok); };
    gridmain->onDataPaint = [this](TkqDBGRID *g, QPainter *p, const TkqColumn &c, int fila, const QRect &r, bool &pintado) {
        gridmainDataPaint(g, p, c, fila, r, pintado);
    };
    connect(gridmain, &QAbstractItemView::clicked, this, &Tfrmain::gridmainClick);
    connect(gridmain, &QAbstractItemView::doubleClicked, this, &Tfrmain::gridmainDblClick);
    setCentralWidget(gridmain);
}

void Tfrmain::CrearFiltro()
{
    pnFiltro = new QDockWidget(QStringLiteral("Filtro"), this);
    pnFiltro->setObjectName(QStringLiteral("pnFiltro"));
    pnFiltro->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    pnFiltro->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    auto *panel = new QWidget(pnFiltro);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(6, 2, 6, 4);
    auto etiqueta = [&](const QString &t, int tag, int col) {
        auto *l = new QLabel(t, panel);
        SetTag(l, tag);
        g->addWidget(l, 0, col);
    };
    edCOD_PROV = new TRxKqLookupEdit_FiltroProvincias(panel);
    edCOD_PROV->setObjectName(QStringLiteral("edCOD_PROV"));
    edCOD_POB = new TRxKqLookupEdit_FiltroPueblos(panel);
    edCOD_POB->setObjectName(QStringLiteral("edCOD_POB"));
    // Links the town box to the province box, so the towns offered follow the province chosen.
    edCOD_PROV->SetComboEnlace(edCOD_POB);
    edOP = new TkqComboOPs(panel);
    edOP->setObjectName(QStringLiteral("edOP"));
    edTIPO = new TkqComboTipos(panel);
    edTIPO->setObjectName(QStringLiteral("edTIPO"));
    edPRECIO = new QComboBox(panel);
    edPRECIO->setObjectName(QStringLiteral("edPRECIO"));
    aFiltro = new QCheckBox(QStringLiteral("Activar filtro"), panel);
    aFiltro->setObjectName(QStringLiteral("aFiltro"));
    SetTag(aFiltro, 269);
    etiqueta(QStringLiteral("Provincia"), 16, 0);
    etiqueta(QStringLiteral("Población"), 17, 1);
    etiqueta(QStringLiteral("Regimen"), 68, 2);
    etiqueta(QStringLiteral("Tipo"), 134, 3);
    etiqueta(QStringLiteral("Precio <="), 279, 4);
    g->addWidget(edCOD_PROV, 1, 0);
    g->addWidget(edCOD_POB, 1, 1);
    g->addWidget(edOP, 1, 2);
    g->addWidget(edTIPO, 1, 3);
    g->addWidget(edPRECIO, 1, 4);
    g->addWidget(aFiltro, 1, 5);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(4, 1);
    pnFiltro->setWidget(panel);
    addDockWidget(Qt::TopDockWidgetArea, pnFiltro);
    // Ticking or unticking the box reloads the grid, through Comando.
    connect(aFiltro, &QCheckBox::clicked, this, [this] { Comando([this] { RefrescarRejilla(); }); });
}

// A list box no narrower than its longest entry needs, measured with the
// style's own edit area (the size hint of some styles falls a few pixels short).
void Tfrmain::AjustarFiltro()
{
    for (QComboBox *c : {static_cast<QComboBox *>(edOP), static_cast<QComboBox *>(edTIPO), edPRECIO}) {
        int texto = 0;
        for (int i = 0; i < c->count(); ++i)
            texto = qMax(texto, c->fontMetrics().horizontalAdvance(c->itemText(i)));
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        opt.rect = QRect(0, 0, 400, c->sizeHint().height());
        const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        // Width is the widest entry, plus what the box needs beyond its edit field (frame and
        // arrow), plus 4. Example: text 120, box 400, field 370 gives 120 + 30 + 4 = 154.
        c->setMinimumWidth(texto + opt.rect.width() - campo.width() + 4);
    }
}

void Tfrmain::FormCreate()
{
    // The language is loaded before anything shows a translated text.
    kqidioma->CargarIdioma(LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Idioma")));
    TraducirRejilla();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorAplicacion());
    setPalette(pal);
    status[0]->setText(SitioWeb());
    status[1]->setText(VersionAplicacion());
    if (LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Maximizar")) == QLatin1String("S"))
        setWindowState(windowState() | Qt::WindowMaximized);
    Comando([this] {
        // Starts the filter on the agency's own province and town; the province is set first,
        // since the town box follows it.
        edCOD_PROV->SetValor(ProvinciaAgencia());
        edCOD_POB->SetValor(PuebloAgencia());
    });
    CargarCombo(edPRECIO, TablaPrecios);
    gridmain->Loaded();
    // The first load of the grid, with the filter as the boxes now stand.
    Comando([this] { RefrescarRejilla(); });
    Comando([this] { CargarMenuProgramas(); });
    edOP->setCurrentIndex(0);
    edTIPO->setCurrentIndex(0);
    // Selects the last entry of TablaPrecios; FiltroActual passes the index, not the text, as the
    // price.
    edPRECIO->setCurrentIndex(edPRECIO->count() - 1);
    // Measured last, once every list holds its entries.
    AjustarFiltro();
}

void Tfrmain::TraducirRejilla()
{
    for (const TkqGridField &f : gridmain->Fields())
        gridmain->SetDisplayLabel(f.FieldName, kqidioma->Traduccion(f.Tag, f.DisplayLabel));
}

void Tfrmain::CargarCombo(QComboBox *combo, const QStringList &valores)
{
    combo->clear();
    combo->addItems(valores);
}

TFiltroCartera Tfrmain::FiltroActual() const
{
    TFiltroCartera f;
    // A snapshot of the boxes; the model keeps it until the next load, so later edits do not
    // change the grid until a refresh.
    f.Activo = aFiltro->isChecked();
    f.Provincia = edCOD_PROV->GetValor();
    f.Pueblo = edCOD_POB->GetValor();
    f.Tipo = edTIPO->GetCodigo();
    f.Operacion = edOP->GetCodigo();
    f.Precio = edPRECIO->currentIndex();
    f.CampoOrden = CampoOrden;
    f.ModoOrden = ModoOrden;
    f.CamposOrden = CamposRejilla;
    return f;
}

QStringList Tfrmain::SentenciaRejilla(QVariantList *valores) const
{
    return SentenciaCartera(FiltroActual(), CamposRejilla, valores);
}

void Tfrmain::RefrescarRejilla()
{
    // A province still being typed counts as chosen, with its towns; a tool
    // button takes no focus from the box.
    edCOD_PROV->AplicarCambio();
    // The current row's code, read from the old load, lets the same property be selected again
    // after the reload.
    const int fila = gridmain->FilaActual();
    const QVariant marca = fila >= 0 ? gridmain->Valor(fila, QStringLiteral("COD")) : QVariant();
    const TFiltroCartera filtro = FiltroActual();
    QVariantList valores;
    FUltimaSentencia = SentenciaCartera(filtro, CamposRejilla, &valores);
    gridmain->setUpdatesEnabled(false);
    // Runs on every exit, including when Cargar throws, so the grid is never left frozen and the
    // count always reflects the model, 0 after a failed load.
    struct Reactivar {
        Tfrmain *w;
        ~Reactivar()
        {
            w->gridmain->setUpdatesEnabled(true);
            w->status[2]->setText(QStringLiteral("Número de registro: %1").arg(w->modelo->rowCount()));
        }
    } reactivar{this};

    modelo->Cargar(filtro);
    if (modelo->rowCount() > 0)
        gridmain->SetFilaActual(qMax(modelo->FilaDeCodigo(marca), 0));
}

void Tfrmain::RecargarFiltro()
{
    edCOD_PROV->AplicarCambio();   // the town read next is one of the province shown
    // The town is read before the province list is reloaded, then restored into the reloaded town
    // list.
    const QString pueblo = edCOD_POB->GetValor();
    edCOD_PROV->Recargar(edCOD_PROV->GetValor());
    edCOD_POB->Recargar(pueblo);
}

void Tfrmain::gridmainSetOrder(const TkqColumn &column, TkqModoOrden &modo, bool &ok)
{
    // A column with no field cannot be sorted; ok stays as the grid passed it.
    if (column.Campo.isEmpty())
        return;
    CampoOrden = column.Campo;
    ModoOrden = modo;
    RefrescarRejilla();
    // Set only after the reload has succeeded; if RefrescarRejilla throws, ok is left untouched.
    ok = true;
}

void Tfrmain::gridmainDataPaint(TkqDBGRID *sender, QPainter *canvas, const TkqColumn &column, int fila, const QRect &rect,
                                bool &pintado)
{
    if (column.FieldName != QLatin1String("FOTO"))
        return;
    // Marked as drawn for every FOTO cell, so the grid never paints the raw value; the icon
    // appears only when the value is 1.
    pintado = true;
    if (sender->Valor(fila, QStringLiteral("FOTO")).toInt() == 1 && !sender->Valor(fila, QStringLiteral("FOTO")).isNull())
        canvas->drawPixmap(rect.adjusted(2, 2, -2, -2), Image1);
}

void Tfrmain::gridmainClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int fila = index.row();
    // Copies the row's province, town, regime and type into the filter boxes, without ticking the
    // filter or reloading the grid.
    Comando([&] {
        edCOD_PROV->SetValor(gridmain->Valor(fila, QStringLiteral("COD_PROV")).toString());
        edCOD_POB->SetValor(gridmain->Valor(fila, QStringLiteral("COD_POB")).toString());
        edOP->SetCodigo(gridmain->Valor(fila, QStringLiteral("OP")).toInt());
        edTIPO->SetCodigo(gridmain->Valor(fila, QStringLiteral("TIPO")).toInt());
    });
}

void Tfrmain::gridmainDblClick(const QModelIndex &index)
{
    if (index.isValid())
        Comando([this] { aInm_ModificarExecute(); });
}

void Tfrmain::AbrirInmueble(int codigo)
{
    // The destructor reloads the filter lists and the grid once the record form is gone, and also
    // during unwinding when opening it throws.
    struct Refrescar {
        Tfrmain *w;
        ~Refrescar()
        {
            w->Comando([this] { w->RecargarFiltro(); });
            w->Comando([this] { w->RefrescarRejilla(); });
        }
    };
    Refrescar r{this};
    if (AbridorInmueble)
        AbridorInmueble(codigo < 0 ? -1 : codigo);
}

void Tfrmain::SetTextoBusqueda(const QString &texto)
{
    FTextoBusqueda = texto.trimmed();
    // An empty text disables the repeat-search action, and Buscar then returns at once.
    aBusqueda->setEnabled(!FTextoBusqueda.isEmpty());
}

bool Tfrmain::ContienePalabras(const QString &descripcion) const
{
    return contieneTodas(descripcion, palabrasBuscadas(FTextoBusqueda));
}

void Tfrmain::aBusquedaExecute()
{
    Buscar(false);
}

void Tfrmain::Buscar(bool nueva)
{
    if (!aBusqueda->isEnabled() || FTextoBusqueda.isEmpty() || !modelo->Activo())
        return;
    // The trailing space changes no word, since palabrasBuscadas skips empty parts.
    if (!FTextoBusqueda.endsWith(u' '))
        FTextoBusqueda += u' ';
    const int total = modelo->rowCount();
    // A new search starts at row 0; a repeat starts just after the current row.
    const int inicio = qMax(nueva ? 0 : gridmain->FilaActual() + 1, 0);
    const QStringList palabras = palabrasBuscadas(FTextoBusqueda);

    // One forward pass over the grid's rows (its filter, in table order)
    // finds the codes whose description holds every word; the first of them
    // at or after `inicio` in the grid's own order is the match.
    TFiltroCartera sinOrden = modelo->Filtro();
    // Dropping the sort spares the engine an ordering, since the matches only go into a set; the
    // grid's order is applied afterwards, by row.
    sinOrden.ModoOrden = moNada;
    QVariantList valores;
    const QStringList lineas =
        SentenciaCartera(sinOrden, QStringList(QStringLiteral("COD")) + CamposDescripcion(), &valores);
    QSet<qint64> coinciden;
    {
        // The cursor is scoped, so it is closed before the model reads the codes.
        TCursorAdelante filas(lineas.join(u'\n'), valores);
        filas.Open();
        const TField *cod = filas.FieldByName(QStringLiteral("COD"));
        const TDescriptorInmueble descriptor(&filas);
        Tdmprovincias::MemoriaNombres memoria;
        for (; !filas.Eof(); filas.Next())
            if (contieneTodas(descriptor.Describir(0), palabras))
                coinciden.insert(cod->Value().toLongLong());
    }
    int encontrada = -1;
    if (!coinciden.isEmpty())
        modelo->LeerCodigos();   // one read of the codes, not a walk block by block
    // Stops at the first match at or after inicio. Example: with inicio 10 and matches at rows 4
    // and 25, row 25 is chosen; row 4 is found only by a new search.
    for (int fila = inicio; fila < total && !coinciden.isEmpty(); ++fila)
        if (coinciden.contains(modelo->Codigo(fila).toLongLong())) {
            encontrada = fila;
            break;
        }
    QString descripcion;
    if (encontrada >= 0) {
        TQuery fila;
        // Reads the description columns of the matched row alone, by its code.
        fila.SQL = LecturaPorCodigos(CamposDescripcion(), 1);
        fila.setParams({modelo->Codigo(encontrada)});
        fila.Open();
        descripcion = DescripcionInmueble(&fila, 0);
    }
    if (encontrada >= 0) {
        gridmain->SetFilaActual(encontrada);
        gridmain->setFocus();
        ShowMessage(descripcion);
    } else {
        if (total > 0)
            gridmain->SetFilaActual(total - 1);
        SetTextoBusqueda(QString());
    }
    gridmain->setFocus();
}

void Tfrmain::aBuscarInmuebleExecute()
{
    TfrBusquedaavanzada dlg(this);
    // Only "Buscar ahora" ends the dialog with 1.
    if (dlg.exec() != 1)
        return;
    if (modelo->rowCount() > 0)
        gridmain->SetFilaActual(0);
    SetTextoBusqueda(dlg.edBuscar->text());
    Buscar(true);
}

void Tfrmain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
}

bool Tfrmain::event(QEvent *e)
{
    // Menu and tool-bar hints never reach the status bar: a message there
    // would hide its panels, whose texts must stay in view.
    if (e->type() == QEvent::StatusTip)
        return true;
    // Every activation reaches FormActivate, which acts only on the first.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void Tfrmain::FormActivate()
{
    // Only the first activation, the start-up, may show the tip: a box
    // ticked later (from the menu) is for the next start.
    if (TipsMostrados)
        return;
    TipsMostrados = true;
    if (LeerIni(QStringLiteral("Preferencias"), QStringLiteral("InicioTips")) == QLatin1String("S"))
        AvisoDia->trigger();
}

bool Tfrmain::FormCloseQuery()
{
    // Asks only when the "askOut" preference is "S" and the database test passes; in every other
    // case the window closes without asking.
    if (LeerIni(QStringLiteral("Preferencias"), QStringLiteral("askOut")) != QLatin1String("S"))
        return true;
    if (!dmgeneral || !dmgeneral->ProbarBD())
        return true;
    return MensajeDlg(QStringLiteral("Desea salir de la aplicacion"), 2, {mbYes, mbNo}, 10) == mbYes;
}

void Tfrmain::closeEvent(QCloseEvent *e)
{
    bool salir = true;
    // salir stays true unless FormCloseQuery returns false.
    Comando([&] { salir = FormCloseQuery(); });
    if (salir)
        e->accept();
    else
        e->ignore();
}

void Tfrmain::FormHelp()
{
    const QDir ayuda(DirectorioAyuda());
    // The first of the three names found in the help folder is opened; when none exists, the
    // folder is named in a message.
    for (const char *f : {"index.html", "index.htm", "ayuda.html"}) {
        if (QFileInfo::exists(ayuda.filePath(QLatin1String(f)))) {
            AbrirDireccion(QUrl::fromLocalFile(ayuda.filePath(QLatin1String(f))));
            return;
        }
    }
    ShowMessage(QStringLiteral("No se encuentra la ayuda de la aplicación en %1").arg(ayuda.path()));
}
