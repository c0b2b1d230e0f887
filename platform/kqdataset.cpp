/*
 * Gives record-at-a-time access to data through Qt SQL on SQLite. TField holds one column's value,
 * converts it on read and checks it on write; it accepts writes only while its owning TDataSet is
 * editing or inserting. TDataSet keeps the fields, the state (inactive, browse, edit, insert) and
 * the begin and end flags. TTable reads one row at a time from a table, in key and rowid order,
 * and writes changes with update or insert. TQuery runs a statement and keeps all its rows in
 * memory, while TTransaction and the free functions wrap a write transaction and single
 * statements.
 */
#include "kqdataset.h"
#include "kqsqlite.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlField>
#include <QSqlError>
#include <QRegularExpression>
#include <QLocale>

namespace {

// Doubles inner quotes and wraps the name in quotes: my"col becomes "my""col".
QString quoteId(const QString &name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// The tests run in order and the first match wins. "BIGINT" is an integer, "DATETIME" a date and
// "VARCHAR(60)" a string of size 60. "TEXT" or an empty type is a memo.
TFieldType typeFromDecl(const QString &decl, int *size)
{
    const QString d = decl.toUpper();
    *size = 0;
    if (d.contains(QLatin1String("INT")))
        return TFieldType::ftInteger;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB"))
        || d.contains(QLatin1String("NUMBER")) || d.contains(QLatin1String("NUMERIC")))
        return TFieldType::ftFloat;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return TFieldType::ftDateTime;
    // Only a single number in parentheses sets the size. "CHAR" alone is a string of size 0, which
    // means no length check.
    static const QRegularExpression sized(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"));
    const auto m = sized.match(d);
    if (m.hasMatch()) {
        *size = m.captured(1).toInt();
        return TFieldType::ftString;
    }
    if (d.contains(QLatin1String("CHAR")))
        return TFieldType::ftString;
    return TFieldType::ftMemo;
}

bool parseNumber(QString s, double *out)
{
    s = s.trimmed();
    if (s.isEmpty())
        return false;
    // Spanish "1.234,5" and plain "1234.5" both read.
    if (s.contains(u',')) {
        s.remove(u'.');
        s.replace(u',', u'.');
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

QString sqlError(const QSqlQuery &q)
{
    // A busy database, a full disk and a damaged file each get their own fixed message before the
    // driver's text is used.
    if (BaseOcupada(q.lastError()))
        return TextoBaseOcupada(QStringLiteral("No se puede acceder a los datos"));
    if (DiscoLlenoBD(q.lastError()))
        return QStringLiteral("No se han podido grabar los datos: ") + TextoDiscoLleno();
    if (BaseDanada(q.lastError()))
        return TextoBaseDanada();
    const QString t = q.lastError().text().trimmed();
    return t.isEmpty() ? QStringLiteral("Error de base de datos") : t;
}

} // namespace

// ---------------------------------------------------------------- TField

TField::TField(TDataSet *owner, QString name, TFieldType type, int size)
    : DisplayLabel(name), m_owner(owner), m_name(std::move(name)), m_type(type), m_size(size)
{
}

bool TField::IsNull() const
{
    // An empty string counts as null too, so "" in a text column is null.
    return m_value.isNull() || (m_value.typeId() == QMetaType::QString && m_value.toString().isEmpty());
}

QString TField::AsString() const
{
    if (m_value.isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::Double: {
        const double d = m_value.toDouble();
        // Fifteen significant digits, so 0.1 prints "0.1" and not a long expansion.
        return QString::number(d, 'g', 15);
    }
    default:
        return m_value.toString();
    }
}

int TField::AsInteger() const
{
    if (IsNull())
        return 0;
    bool ok = false;
    // Numbers and integer text convert directly. Other text is parsed as a number and truncated,
    // so "12,9" gives 12.
    const qlonglong v = m_value.toLongLong(&ok);
    if (ok)
        return int(v);
    double d = 0;
    if (parseNumber(m_value.toString(), &d))
        return int(d);
    return 0;
}

double TField::AsFloat() const
{
    if (IsNull())
        return 0.0;
    bool ok = false;
    const double v = m_value.toDouble(&ok);
    if (ok)
        return v;
    double d = 0;
    return parseNumber(m_value.toString(), &d) ? d : 0.0;
}

QDateTime TField::AsDateTime() const
{
    if (IsNull())
        return {};
    // Dates are stored as text; a QDateTime value is used directly.
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime();
    return parseDateTime(m_value.toString());
}

QString TField::formatDateTime(const QDateTime &dt)
{
    // The one text form written for dates, which parseStoredDateTime reads back without a format
    // parser.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool TField::parseStoredDateTime(QStringView text, QDate *date, QTime *time)
{
    // Digits at fixed places, the separators between them.
    static constexpr char16_t kForma[] = u"dddd-dd-dd dd:dd:dd";
    // Ten characters are the date alone, and the time then stays 00:00:00.
    if (text.size() != 10 && text.size() != 19)
        return false;
    int valores[6] = {};
    int campo = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Each separator must match and moves on to the next slot. The six slots are year, month,
        // day, hour, minute and second.
        if (kForma[i] != u'd') {
            if (c != kForma[i])
                return false;
            ++campo;
        } else if (c >= u'0' && c <= u'9') {
            valores[campo] = valores[campo] * 10 + (c - u'0');
        } else {
            return false;
        }
    }
    const QDate d(valores[0], valores[1], valores[2]);
    const QTime t(valores[3], valores[4], valores[5]);
    // QDate and QTime reject impossible values such as month 13 or minute 60.
    if (!d.isValid() || !t.isValid())
        return false;
    *date = d;
    *time = t;
    return true;
}

QDateTime TField::parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    QDate fecha;
    QTime hora;
    if (parseStoredDateTime(t, &fecha, &hora)) {
        QDateTime dt(fecha, hora);
        // A local time that does not exist (a DST gap) is left to the parser.
        if (dt.isValid() && dt.date() == fecha && dt.time() == hora)
            return dt;
    }
    // Other forms are tried in order, and the first valid result wins. The first form repeats the
    // stored one, for text the fast path turned away.
    for (const char *f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm",
                          "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

void TField::assign(const QVariant &v)
{
    // Writes are refused outside edit or insert, Clear included.
    if (m_owner->m_state != TDataSetState::dsEdit && m_owner->m_state != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("El conjunto de datos no está en modo de edición o inserción (campo %1)").arg(m_name));
    m_value = v;
    // The changed flag decides which columns doPost writes.
    m_changed = true;
}

void TField::SetValue(const QVariant &v)
{
    // A null value clears the field instead of being converted.
    if (v.isNull()) {
        Clear();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: SetAsString(v.toString()); return;
    case QMetaType::QDateTime: SetAsDateTime(v.toDateTime()); return;
    // A date alone becomes midnight of that day.
    case QMetaType::QDate: SetAsDateTime(v.toDate().startOfDay()); return;
    case QMetaType::Double:
    case QMetaType::Float: SetAsFloat(v.toDouble()); return;
    // Booleans are stored as 1 or 0.
    case QMetaType::Bool: SetAsInteger(v.toBool() ? 1 : 0); return;
    default:
        // Other values that convert to an integer follow the field's type; anything else is stored
        // as its text.
        if (v.canConvert<qlonglong>()) {
            if (m_type == TFieldType::ftFloat)
                SetAsFloat(v.toDouble());
            else if (m_type == TFieldType::ftInteger)
                SetAsInteger(int(v.toLongLong()));
            else
                SetAsString(v.toString());
            return;
        }
        SetAsString(v.toString());
    }
}

void TField::SetAsString(const QString &s)
{
    switch (m_type) {
    case TFieldType::ftInteger: {
        const QString t = s.trimmed();
        // Blank text clears an integer field.
        if (t.isEmpty()) { Clear(); return; }
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // Text such as "12.5" fails toLongLong and is refused, as is a number beyond the range of
        // int.
        if (!ok || v < INT_MIN || v > INT_MAX)
            throw Rechazo([s](const QString &n) {
                return QStringLiteral("'%1' no es un valor entero válido para el campo %2").arg(s, n);
            });
        assign(v);
        return;
    }
    case TFieldType::ftFloat: {
        if (s.trimmed().isEmpty()) { Clear(); return; }
        double d = 0;
        if (!parseNumber(s, &d))
            throw Rechazo([s](const QString &n) {
                return QStringLiteral("'%1' no es un valor numérico válido para el campo %2").arg(s, n);
            });
        assign(d);
        return;
    }
    case TFieldType::ftDateTime: {
        if (s.trimmed().isEmpty()) { Clear(); return; }
        const QDateTime dt = parseDateTime(s);
        if (!dt.isValid())
            throw Rechazo([s](const QString &n) {
                return QStringLiteral("'%1' no es una fecha válida para el campo %2").arg(s, n);
            });
        // The date is stored in the one written form, whatever form it was typed in; dd/MM/yyyy
        // text is stored as yyyy-MM-dd HH:mm:ss.
        assign(formatDateTime(dt));
        return;
    }
    case TFieldType::ftString:
        // Never cut: the caller hears which text does not fit.
        if (m_size > 0 && s.size() > m_size)
            throw Rechazo([largo = s.size(), maximo = m_size](const QString &n) {
                return QStringLiteral("El texto de %1 tiene %2 caracteres y el campo admite %3.")
                    .arg(n, QString::number(largo), QString::number(maximo));
            });
        assign(s);
        return;
    // Memo fields and any other type take the text as given.
    default:
        assign(s);
    }
}

void TField::SetAsInteger(int v)
{
    switch (m_type) {
    case TFieldType::ftFloat: assign(double(v)); return;
    case TFieldType::ftString:
    // Goes through SetAsString, so a sized string field still checks the length.
    case TFieldType::ftMemo: SetAsString(QString::number(v)); return;
    case TFieldType::ftDateTime:
        throw Rechazo([](const QString &n) { return QStringLiteral("El campo %1 no admite un número entero").arg(n); });
    default: assign(qlonglong(v));
    }
}

void TField::SetAsFloat(double v)
{
    switch (m_type) {
    // Rounded to the nearest integer, so 2.5 gives 3.
    case TFieldType::ftInteger: assign(qlonglong(qRound64(v))); return;
    case TFieldType::ftString:
    case TFieldType::ftMemo: SetAsString(QString::number(v, 'g', 15)); return;
    case TFieldType::ftDateTime:
        throw Rechazo([](const QString &n) { return QStringLiteral("El campo %1 no admite un número").arg(n); });
    default: assign(v);
    }
}

void TField::SetAsDateTime(const QDateTime &v)
{
    // An invalid date clears the field.
    if (!v.isValid()) { Clear(); return; }
    switch (m_type) {
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
        throw Rechazo([](const QString &n) { return QStringLiteral("El campo %1 no admite una fecha").arg(n); });
    // String and memo fields get the stored text form.
    default: assign(formatDateTime(v));
    }
}

void TField::Clear()
{
    // Goes through assign, so Clear also needs edit or insert state and marks the field changed.
    assign(QVariant());
}

void TField::ReponerTexto(const QString &s)
{
    // Non-string fields are parsed as usual. A string field takes the text without the length
    // check SetAsString makes.
    if (m_type != TFieldType::ftString) {
        SetAsString(s);
        return;
    }
    assign(s);
}

EValorCampo TField::Rechazo(EValorCampo::TTexto texto) const
{
    // The exception carries the field name twice, plus a function that builds the message from a
    // name.
    return EValorCampo(m_name, m_name, std::move(texto));
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(QObject *parent) : QObject(parent) {}
TDataSet::~TDataSet() = default;

QSqlDatabase TDataSet::database() const
{
    // false: looks up the named connection without opening it.
    return QSqlDatabase::database(DatabaseName, false);
}

void TDataSet::Open()
{
    // Opening a set that is already open does nothing.
    if (Active())
        return;
    const QSqlDatabase db = database();
    if (!db.isValid() || !db.isOpen())
        throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta").arg(DatabaseName));
    doOpen();
    // Left in browse state when doOpen set no state.
    if (m_state == TDataSetState::dsInactive)
        m_state = TDataSetState::dsBrowse;
}

void TDataSet::Close()
{
    if (!Active())
        return;
    doClose();
    m_state = TDataSetState::dsInactive;
    // Fields are owned by the set and rebuilt by the next Open, so pointers from FieldByName do
    // not outlive Close.
    m_fields.clear();
    m_porNombre.clear();
    m_eof = m_bof = m_empty = true;
}

void TDataSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Operación no permitida en un conjunto de datos cerrado"));
}

TField *TDataSet::FindField(const QString &name) const
{
    // The lookup ignores case; setFields stores the keys in lower case.
    const auto it = m_porNombre.constFind(name.toLower());
    return it == m_porNombre.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Campo '%1' no encontrado").arg(name));
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out << f->FieldName();
    return out;
}

void TDataSet::setFields(std::vector<std::unique_ptr<TField>> fields)
{
    m_fields = std::move(fields);
    m_porNombre.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // Each field learns its position.
        m_fields[i]->m_index = int(i);
        const QString clave = m_fields[i]->FieldName().toLower();
        if (!m_porNombre.contains(clave))   // the first of equal names wins
            m_porNombre.insert(clave, int(i));
    }
}

void TDataSet::loadRow(const QVariantList &values)
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // Missing values at the end become null, and extra values are ignored.
        m_fields[i]->m_value = int(i) < values.size() ? values[int(i)] : QVariant();
        // Loaded values are not changes, so a following Post does not write them.
        m_fields[i]->m_changed = false;
    }
}

void TDataSet::loadValue(int field, QVariant &&value)
{
    TField *f = m_fields[size_t(field)].get();
    f->m_value = std::move(value);
    f->m_changed = false;
}

void TDataSet::clearRow()
{
    for (auto &f : m_fields) {
        f->m_value = QVariant();
        f->m_changed = false;
    }
}

QVariantList TDataSet::rowValues() const
{
    QVariantList v;
    for (const auto &f : m_fields)
        v << f->m_value;
    return v;
}

void TDataSet::Edit()
{
    checkActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    if (!canModify())
        throw EDatabaseError(QStringLiteral("El conjunto de datos es de solo lectura"));
    // Edit on an empty set starts an insert instead.
    if (m_empty) {
        Append();
        return;
    }
    // The row is saved so that Cancel can put it back.
    m_savedRow = rowValues();
    m_state = TDataSetState::dsEdit;
}

void TDataSet::Append()
{
    checkActive();
    // A pending edit or insert is posted first.
    CheckBrowseMode();
    if (!canModify())
        throw EDatabaseError(QStringLiteral("El conjunto de datos es de solo lectura"));
    // Saved here too, so cancelling the insert returns to the row shown before it.
    m_savedRow = rowValues();
    clearRow();
    m_state = TDataSetState::dsInsert;
}

void TDataSet::Post()
{
    checkActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    doPost();   // raises and keeps the state on failure
    m_state = TDataSetState::dsBrowse;
    // Flags are cleared only after doPost succeeded.
    for (auto &f : m_fields)
        f->m_changed = false;
}

void TDataSet::Cancel()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    // The values come back from the copy taken by Edit or Append; nothing is read from the
    // database.
    loadRow(m_savedRow);
    m_state = TDataSetState::dsBrowse;
}

void TDataSet::Delete()
{
    checkActive();
    // Deleting a row that is still being inserted just drops it.
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    // An edit is dropped before the stored row is deleted.
    if (m_state == TDataSetState::dsEdit)
        Cancel();
    if (m_empty)
        throw EDatabaseError(QStringLiteral("No se puede borrar en un conjunto de datos vacío"));
    doDelete();
}

void TDataSet::CheckBrowseMode()
{
    // Posting may raise, which stops the navigation or insert that called this.
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        Post();
}

// ---------------------------------------------------------------- TTable

TTable::TTable(QObject *parent) : TDataSet(parent) {}
TTable::TTable(const QString &tableName, QObject *parent) : TDataSet(parent), TableName(tableName) {}

bool TTable::tableExists(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    // Names are compared without case, as SQLite compares identifiers.
    q.prepare(QStringLiteral("select name from sqlite_master where type='table' and lower(name)=lower(?)"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

void TTable::doOpen()
{
    const QSqlDatabase db = database();
    QSqlQuery q(db);
    // A statement the engine could not prepare (a busy or damaged file)
    // would fail later as "Parameter count mismatch", hiding the cause.
    if (!q.prepare(QStringLiteral("select name from sqlite_master where type='table' and lower(name)=lower(?)")))
        throw EDatabaseError(sqlError(q));
    q.addBindValue(TableName);
    if (!q.exec())
        throw EDatabaseError(sqlError(q));
    if (!q.next())
        throw EDatabaseError(QStringLiteral("No se encuentra la tabla %1.").arg(TableName));
    // The name as stored is used in every statement, so the case of TableName does not matter.
    m_realName = q.value(0).toString();

    QSqlQuery info(db);
    // table_info gives one row per column: the name in column 1, the declared type in 2 and the
    // key position in 5 (0 when the column is not in the key).
    if (!info.exec(QStringLiteral("pragma table_info(%1)").arg(quoteId(m_realName))))
        throw EDatabaseError(sqlError(info));
    std::vector<std::unique_ptr<TField>> fields;
    // Keyed by position, so a composite key keeps its declared order.
    QMap<int, QString> pk;
    while (info.next()) {
        int size = 0;
        const QString name = info.value(1).toString();
        const TFieldType t = typeFromDecl(info.value(2).toString(), &size);
        fields.push_back(std::make_unique<TField>(this, name, t, size));
        if (info.value(5).toInt() > 0)
            pk.insert(info.value(5).toInt(), name);
    }
    setFields(std::move(fields));

    m_keys.clear();
    if (!IndexFieldNames.trimmed().isEmpty()) {
        // IndexFieldNames, split at ';', replaces the primary key as the order. Each name must be
        // a column, and the column's stored spelling is kept.
        for (const QString &k : IndexFieldNames.split(u';', Qt::SkipEmptyParts)) {
            TField *f = FindField(k.trimmed());
            if (!f)
                throw EDatabaseError(QStringLiteral("Campo de índice '%1' no encontrado en %2").arg(k, TableName));
            m_keys << f->FieldName();
        }
    } else {
        // With no primary key, the order falls to rowid alone.
        m_keys = pk.values();
    }
    // Set before First, which checks that the set is active.
    m_state = TDataSetState::dsBrowse;
    First();
}

QString TTable::selectList() const
{
    // rowid comes first, so field i is column i+1 of every row read.
    QStringList cols{QStringLiteral("rowid")};
    for (const auto &f : m_fields)
        cols << quoteId(f->FieldName());
    return cols.join(u',');
}

QString TTable::orderBy(bool descending) const
{
    QStringList parts;
    for (const QString &k : m_keys)
        parts << quoteId(k) + (descending ? QStringLiteral(" desc") : QString());
    // rowid breaks ties, so the order is total even when keys repeat.
    parts << (descending ? QStringLiteral("rowid desc") : QStringLiteral("rowid"));
    return parts.join(u',');
}

QString TTable::keyTuple() const
{
    QStringList parts;
    for (const QString &k : m_keys)
        parts << quoteId(k);
    parts << QStringLiteral("rowid");
    // A row-value comparison over the same columns as orderBy: ("COD",rowid) > (?,?) finds the
    // rows after the current one in that order.
    return u'(' + parts.join(u',') + u')';
}

QVariantList TTable::currentKeyTuple() const
{
    QVariantList v;
    for (const QString &k : m_keys)
        v << FieldByName(k)->Value();
    v << m_rowid;
    return v;
}

bool TTable::fetchOne(const QString &where, const QVariantList &binds, bool descending)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    QString sql = QStringLiteral("select %1 from %2").arg(selectList(), quoteId(m_realName));
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    // Only the first row of the order is read.
    sql += QStringLiteral(" order by ") + orderBy(descending) + QStringLiteral(" limit 1");
    if (!q.prepare(sql))
        throw EDatabaseError(sqlError(q));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw EDatabaseError(sqlError(q));
    // With no row found, the current row and the flags stay as they were.
    if (!q.next())
        return false;
    m_rowid = q.value(0).toLongLong();
    QVariantList values;
    for (int i = 0; i < FieldCount(); ++i)
        values << q.value(i + 1);
    loadRow(values);
    m_empty = false;
    return true;
}

bool TTable::fetchByRowId(qint64 rowid)
{
    return fetchOne(QStringLiteral("rowid=?"), {rowid}, false);
}

void TTable::irExtremo(bool ultimo)
{
    checkActive();
    CheckBrowseMode();
    // Descending order makes the last row come first, which gives Last its row.
    const bool any = fetchOne({}, {}, ultimo);
    if (!any) {
        clearRow();
        m_rowid = -1;
        m_empty = true;
    }
    // First sets bof, Last sets eof, and an empty table sets both.
    m_bof = !ultimo || !any;
    m_eof = ultimo || !any;
}

void TTable::mover(bool atras)
{
    checkActive();
    CheckBrowseMode();
    // The flag for the direction of travel: bof going back, eof going forward.
    bool &limite = atras ? m_bof : m_eof;
    if (m_empty) {
        limite = true;
        return;
    }
    // One marker for each key column plus one for rowid.
    const QString marcas = QStringList(QList<QString>(m_keys.size() + 1, QStringLiteral("?"))).join(u',');
    // The current key and rowid are bound. Going back uses descending order, so the nearest
    // earlier row comes first. With no row in that direction, only the flag is set and the current
    // row stays.
    if (fetchOne(keyTuple() + (atras ? QStringLiteral(" < (") : QStringLiteral(" > (")) + marcas + u')', currentKeyTuple(), atras))
        m_bof = m_eof = false;
    else
        limite = true;
}

void TTable::First() { irExtremo(false); }
void TTable::Last() { irExtremo(true); }
void TTable::Next() { mover(false); }
void TTable::Prior() { mover(true); }

int TTable::RecordCount()
{
    checkActive();
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select count(*) from %1").arg(quoteId(m_realName))) || !q.next())
        throw EDatabaseError(sqlError(q));
    return q.value(0).toInt();
}

bool TTable::FindKey(const QVariantList &values)
{
    checkActive();
    CheckBrowseMode();
    // A prefix of the key is allowed: one value for a two-column key matches on the first column
    // and takes the first row in key order.
    if (values.size() > m_keys.size() || values.isEmpty())
        throw EDatabaseError(QStringLiteral("Número de valores de clave incorrecto para %1").arg(TableName));
    QStringList conds;
    for (int i = 0; i < values.size(); ++i)
        conds << quoteId(m_keys[i]) + QStringLiteral("=?");
    if (!fetchOne(conds.join(QStringLiteral(" and ")), values, false))
        return false;
    m_eof = m_bof = false;
    return true;
}

bool TTable::Locate(const QString &fieldNames, const QVariantList &values, bool caseInsensitive)
{
    checkActive();
    CheckBrowseMode();
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw EDatabaseError(QStringLiteral("Número de valores incorrecto en la búsqueda"));
    QStringList conds;
    for (const QString &n : names) {
        const TField *f = FieldByName(n.trimmed());   // only real columns reach the SQL
        // A case-insensitive search compares both sides in lower case.
        conds << (caseInsensitive ? QStringLiteral("lower(%1)=lower(?)") : QStringLiteral("%1=?")).arg(quoteId(f->FieldName()));
    }
    if (!fetchOne(conds.join(QStringLiteral(" and ")), values, false))
        return false;
    m_eof = m_bof = false;
    return true;
}

void TTable::doPost()
{
    QStringList cols;
    QVariantList vals;
    for (const auto &f : m_fields) {
        // Only fields changed since the row was loaded are written.
        if (!f->Changed())
            continue;
        cols << quoteId(f->FieldName());
        vals << f->Value();
    }
    QSqlQuery q(database());
    if (m_state == TDataSetState::dsEdit) {
        // An edit with no changes writes nothing.
        if (cols.isEmpty())
            return;
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral("=?");
        // The row is addressed by rowid and not by the key, so an edit may change key columns.
        if (!q.prepare(QStringLiteral("update %1 set %2 where rowid=?").arg(quoteId(m_realName), sets.join(u','))))
            throw EDatabaseError(sqlError(q));
        for (const QVariant &v : vals)
            q.addBindValue(v);
        q.addBindValue(m_rowid);
        if (!q.exec())
            throw EDatabaseError(sqlError(q));
        // Read back, so the fields show what the database stored.
        fetchByRowId(m_rowid);
    } else {
        QString sql;
        // With nothing set, every column takes its default.
        if (cols.isEmpty())
            sql = QStringLiteral("insert into %1 default values").arg(quoteId(m_realName));
        else
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(quoteId(m_realName), cols.join(u','), QStringList(QList<QString>(cols.size(), QStringLiteral("?"))).join(u','));
        if (!q.prepare(sql))
            throw EDatabaseError(sqlError(q));
        for (const QVariant &v : vals)
            q.addBindValue(v);
        if (!q.exec())
            throw EDatabaseError(sqlError(q));
        // For SQLite the last insert id is the new row's rowid.
        const qint64 id = q.lastInsertId().toLongLong();
        m_state = TDataSetState::dsBrowse;
        fetchByRowId(id);
        m_eof = m_bof = false;
    }
}

void TTable::doDelete()
{
    // The key is taken before the delete, so the neighbouring rows can still be found once the row
    // is gone.
    const QVariantList key = currentKeyTuple();
    QSqlQuery q(database());
    q.prepare(QStringLiteral("delete from %1 where rowid=?").arg(quoteId(m_realName)));
    q.addBindValue(m_rowid);
    if (!q.exec())
        throw EDatabaseError(sqlError(q));
    // Stand on the following row, else the one before, else nothing.
    const QString cmp = QStringList(QList<QString>(m_keys.size() + 1, QStringLiteral("?"))).join(u',');
    if (fetchOne(keyTuple() + QStringLiteral(" > (") + cmp + u')', key, false)) {
        m_eof = m_bof = false;
    } else if (fetchOne(keyTuple() + QStringLiteral(" < (") + cmp + u')', key, true)) {
        // Only an earlier row is left, so the set is at its end.
        m_eof = true;
        m_bof = false;
    } else {
        clearRow();
        m_rowid = -1;
        m_empty = true;
        m_eof = m_bof = true;
    }
}

// ---------------------------------------------------------------- TQuery

TQuery::TQuery(QObject *parent) : TDataSet(parent) {}

void TQuery::setParams(const QVariantList &valores)
{
    m_posicionales = valores;
}

void TQuery::setParam(const QString &name, const QVariant &value)
{
    // Stored with its leading colon, so "id" and ":id" name the same parameter.
    m_params.insert(name.startsWith(u':') ? name : u':' + name, value);
}

static void bindAll(QSqlQuery &q, const QString &sql, const QMap<QString, QVariant> &params,
                    const QVariantList &posicionales)
{
    // Only names that occur in the statement text, compared without case, are bound.
    for (auto it = params.begin(); it != params.end(); ++it)
        if (sql.contains(it.key(), Qt::CaseInsensitive))
            q.bindValue(it.key(), it.value());
    // Positional values follow, in order, after the named ones.
    for (const QVariant &v : posicionales)
        q.addBindValue(v);
}

void TQuery::doOpen()
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(SQL))
        throw EDatabaseError(sqlError(q));
    bindAll(q, SQL, m_params, m_posicionales);
    if (!q.exec())
        throw EDatabaseError(sqlError(q));
    const QSqlRecord rec = q.record();
    std::vector<std::unique_ptr<TField>> fields;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        TFieldType t = TFieldType::ftString;
        // Only integer and double columns get a numeric type; everything else, dates included,
        // becomes a string field.
        switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong: t = TFieldType::ftInteger; break;
        case QMetaType::Double: t = TFieldType::ftFloat; break;
        default: break;
        }
        fields.push_back(std::make_unique<TField>(this, f.name(), t, 0));
    }
    setFields(std::move(fields));
    m_rows.clear();
    const int n = rec.count();
    // All rows are read at open, so later changes to the database do not show until the next Open.
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        m_rows.push_back(std::move(row));
    }
    m_state = TDataSetState::dsBrowse;
    First();
}

void TQuery::doClose()
{
    m_rows.clear();
    // -1 means there is no current row.
    m_pos = -1;
}

void TQuery::goTo(int pos)
{
    m_pos = pos;
    // A position outside the rows empties the current row but keeps m_pos.
    if (pos >= 0 && pos < int(m_rows.size())) {
        loadRow(m_rows[size_t(pos)]);
        m_empty = false;
    } else {
        clearRow();
        m_empty = true;
    }
}

void TQuery::MoveTo(int row)
{
    checkActive();
    if (row < 0 || row >= int(m_rows.size()))
        throw EDatabaseError(QStringLiteral("Registro %1 fuera del conjunto de datos").arg(row));
    goTo(row);
    m_bof = m_eof = false;
}

QVariant TQuery::ValueAt(int row, int column) const
{
    // A row or column out of range gives a null value instead of raising.
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_rows[size_t(row)].size())
        return {};
    return m_rows[size_t(row)][column];
}

void TQuery::First()
{
    checkActive();
    goTo(m_rows.empty() ? -1 : 0);
    m_bof = true;
    // An empty result sets both flags.
    m_eof = m_rows.empty();
}

void TQuery::Last()
{
    checkActive();
    goTo(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void TQuery::Next()
{
    checkActive();
    // At the last row, Next only sets eof and the row stays.
    if (m_pos + 1 < int(m_rows.size())) {
        goTo(m_pos + 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void TQuery::Prior()
{
    checkActive();
    if (m_pos > 0) {
        goTo(m_pos - 1);
        m_eof = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

// Runs SQL without reading rows, with the same binds as Open, and gives the number of rows
// changed.
int TQuery::ExecSQL()
{
    QSqlDatabase db = database();
    if (!db.isValid() || !db.isOpen())
        throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta").arg(DatabaseName));
    QSqlQuery q(db);
    if (!q.prepare(SQL))
        throw EDatabaseError(sqlError(q));
    bindAll(q, SQL, m_params, m_posicionales);
    if (!q.exec())
        throw EDatabaseError(sqlError(q));
    return q.numRowsAffected();
}

// ---------------------------------------------------------------- TRegistroMemoria

TRegistroMemoria::TRegistroMemoria(QObject *parent) : TDataSet(parent) {}

// Copies the model's names, types and sizes but not its values. The set then stands in edit state
// on one empty row, so fields can be assigned at once.
void TRegistroMemoria::Definir(const TDataSet &modelo)
{
    std::vector<std::unique_ptr<TField>> fields;
    for (int i = 0; i < modelo.FieldCount(); ++i) {
        const TField *f = modelo.Fields(i);
        fields.push_back(std::make_unique<TField>(this, f->FieldName(), f->DataType(), f->Size()));
    }
    setFields(std::move(fields));
    m_empty = false;
    m_eof = m_bof = false;
    m_state = TDataSetState::dsEdit;
}

// ---------------------------------------------------------------- helpers

TTransaction::TTransaction(const QString &connection) : m_db(QSqlDatabase::database(connection, false))
{
    // The write transaction starts at construction. If it raises, the object never exists, so no
    // rollback runs.
    IniciarTransaccionEscritura(m_db);
}

TTransaction::~TTransaction()
{
    // Not committed, as when an exception passes: rolled back.
    if (!m_done)
        DeshacerTransaccion(m_db);
}

void TTransaction::commit()
{
    ConfirmarTransaccion(m_db);
    // Set only after a successful commit; if the commit raises, the destructor still rolls back.
    m_done = true;
}

QSqlQuery AbrirConsulta(const QString &sql, const QVariantList &binds, const QString &connection, bool soloAvance)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(soloAvance);
    if (!q.prepare(sql))
        throw EDatabaseError(sqlError(q));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw EDatabaseError(sqlError(q));
    return q;
}

int ExecSQL(const QString &sql, const QVariantList &binds, const QString &connection)
{
    // numRowsAffected counts the rows changed by an insert, update or delete.
    return AbrirConsulta(sql, binds, connection, false).numRowsAffected();
}

QVariant SelectValue(const QString &sql, const QVariantList &binds, const QString &connection)
{
    QSqlQuery q = AbrirConsulta(sql, binds, connection);
    // Only the first column of the first row is read, and no row gives a null value.
    return q.next() ? q.value(0) : QVariant();
}
