#pragma once
// A thin dataset layer over QtSql: table and query objects with a current
// row, fields by name, and edit/append/post/cancel/delete. Post writes only
// the columns that changed, so columns a form does not show survive.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <stdexcept>
#include <vector>
#include <memory>

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString &msg) : std::runtime_error(msg.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A value a field refuses. The message names the field by its column; a
// caller that knows where the user typed the value names it as the user
// sees it instead (Nombrado), since the column means nothing to the user.
class EValorCampo : public EDatabaseError {
public:
    // The message, given how to name the field.
    using TTexto = std::function<QString(const QString &nombre)>;
    EValorCampo(const QString &campo, const QString &nombre, TTexto texto)
        : EDatabaseError(texto(nombre)), FCampo(campo), FNombre(nombre), FTexto(std::move(texto)) {}

    const QString &Campo() const { return FCampo; }
    const QString &Nombre() const { return FNombre; }
    // The same refusal, naming the field `nombre`.
    EValorCampo Nombrado(const QString &nombre) const { return EValorCampo(FCampo, nombre, FTexto); }

private:
    QString FCampo;
    QString FNombre;
    TTexto FTexto;
};

enum class TFieldType { ftUnknown, ftInteger, ftFloat, ftString, ftMemo, ftDateTime };
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDataSet;

class TField {
public:
    TField(TDataSet *owner, QString name, TFieldType type, int size);

    const QString &FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    int Index() const { return m_index; }
    bool IsNull() const;           // NULL and '' alike
    bool Changed() const { return m_changed; }

    QVariant Value() const { return m_value; }
    const QVariant &Valor() const { return m_value; }   // no copy, for passes over many rows
    QString AsString() const;
    int AsInteger() const;         // NULL or unreadable text gives 0
    double AsFloat() const;
    QDateTime AsDateTime() const;  // NULL gives an invalid date-time

    // Setters need the dataset in edit or insert state; a value that the
    // field cannot take (a text longer than its size included) raises
    // EValorCampo naming the field, and the field keeps its value.
    void SetValue(const QVariant &v);
    void SetAsString(const QString &s);
    void SetAsInteger(int v);
    void SetAsFloat(double v);
    void SetAsDateTime(const QDateTime &v);
    void Clear();
    // A text this column already held put back as it was, unchecked: it
    // may be longer than the size (stored by another program), and only
    // new texts must fit.
    void ReponerTexto(const QString &s);

    QString DisplayLabel;
    int Tag = 0;

    static QString formatDateTime(const QDateTime &dt);
    static QDateTime parseDateTime(const QString &text);
    // The stored form, "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd" alone, read
    // straight into a date and a time (no time zone involved); false for
    // any other text, which parseDateTime still reads.
    static bool parseStoredDateTime(QStringView text, QDate *date, QTime *time);

private:
    friend class TDataSet;
    void assign(const QVariant &v);
    // The refusal of a value, the field named by its column.
    EValorCampo Rechazo(EValorCampo::TTexto texto) const;
    TDataSet *m_owner;
    QString m_name;
    TFieldType m_type;
    int m_size;
    int m_index = 0;
    QVariant m_value;
    bool m_changed = false;
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    QString DatabaseName = QStringLiteral("beta");   // connection name

    void Open();
    void Close();
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    TDataSetState State() const { return m_state; }

    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int i) const { return m_fields.at(size_t(i)).get(); }
    TField *FindField(const QString &name) const;    // case-insensitive, null when absent
    TField *FieldByName(const QString &name) const;  // raises when absent
    QStringList FieldNames() const;

    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_empty; }
    virtual int RecordCount() = 0;

    virtual void Edit();
    virtual void Append();
    void Insert() { Append(); }
    virtual void Post();
    virtual void Cancel();
    virtual void Delete();
    // Posts pending edits, as any move does.
    void CheckBrowseMode();

    QSqlDatabase database() const;

protected:
    friend class TField;
    virtual void doOpen() = 0;
    virtual void doClose() {}
    virtual void doPost() { throw EDatabaseError(QStringLiteral("El conjunto de datos es de solo lectura")); }
    virtual void doDelete() { throw EDatabaseError(QStringLiteral("El conjunto de datos es de solo lectura")); }
    virtual bool canModify() const { return false; }

    void setFields(std::vector<std::unique_ptr<TField>> fields);
    void loadRow(const QVariantList &values);     // fields := values, unchanged
    void loadValue(int field, QVariant &&value);  // one field, unchanged
    void clearRow();
    void checkActive() const;
    QVariantList rowValues() const;

    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_porNombre;   // lower-case name -> index
    TDataSetState m_state = TDataSetState::dsInactive;
    bool m_eof = true;
    bool m_bof = true;
    bool m_empty = true;
    QVariantList m_savedRow;
};

// A table in key order; moves are keyed SQL statements, so large tables are
// never read whole.
class TTable : public TDataSet {
    Q_OBJECT
public:
    explicit TTable(QObject *parent = nullptr);
    TTable(const QString &tableName, QObject *parent = nullptr);

    QString TableName;
    QString IndexFieldNames;   // "pais;RefProvincia"; empty: the primary key

    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    int RecordCount() override;

    // Exact match on the first key fields; the cursor stays put on a miss.
    bool FindKey(const QVariantList &values);
    // Match on any fields of the table ("a;b"); options: case-insensitive.
    bool Locate(const QString &fieldNames, const QVariantList &values, bool caseInsensitive = false);

    QStringList KeyFields() const { return m_keys; }
    qint64 RowId() const { return m_rowid; }

    static bool tableExists(const QSqlDatabase &db, const QString &table);

protected:
    void doOpen() override;
    void doPost() override;
    void doDelete() override;
    bool canModify() const override { return true; }

private:
    bool fetchOne(const QString &where, const QVariantList &binds, bool descending);
    void irExtremo(bool ultimo);
    void mover(bool atras);
    bool fetchByRowId(qint64 rowid);
    QString selectList() const;
    QString orderBy(bool descending) const;
    QString keyTuple() const;
    QVariantList currentKeyTuple() const;
    QString m_realName;
    QStringList m_keys;
    qint64 m_rowid = -1;
};

// A statement with bound :params. Open reads every row into memory.
class TQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TQuery(QObject *parent = nullptr);

    QString SQL;
    void setParam(const QString &name, const QVariant &value);   // name without ':'
    // Values for the "?" placeholders of the statement, in order.
    void setParams(const QVariantList &valores);
    void clearParams() { m_params.clear(); m_posicionales.clear(); }

    // Runs a statement that returns no rows; gives the number of rows affected.
    int ExecSQL();

    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    int RecordCount() override { return int(m_rows.size()); }
    int RecNo() const { return m_pos; }
    // Direct access to the rows read by Open (row and column from 0).
    void MoveTo(int row);
    QVariant ValueAt(int row, int column) const;

protected:
    void doOpen() override;
    void doClose() override;

private:
    void goTo(int pos);
    QMap<QString, QVariant> m_params;
    QVariantList m_posicionales;
    std::vector<QVariantList> m_rows;
    int m_pos = -1;
};

// One row held in memory with the fields of another dataset and no table
// behind it: a form keeps the values its editors show for a new record in
// one (through the transfer) and puts them back the same way.
class TRegistroMemoria : public TDataSet {
    Q_OBJECT
public:
    explicit TRegistroMemoria(QObject *parent = nullptr);
    // The fields of `modelo` (names, types, sizes), empty and editable.
    void Definir(const TDataSet &modelo);

    void First() override {}
    void Last() override {}
    void Next() override {}
    void Prior() override {}
    int RecordCount() override { return 1; }

protected:
    void doOpen() override {}
    void doPost() override {}
    bool canModify() const override { return true; }
};

// One write transaction on a connection (it takes the write lock at once,
// waiting up to the connection's busy timeout); rolls back unless committed.
class TTransaction {
public:
    explicit TTransaction(const QString &connection = QStringLiteral("beta"));
    ~TTransaction();
    void commit();
private:
    QSqlDatabase m_db;
    bool m_done = false;
};

// Prepares and runs `sql` with bound values; raises EDatabaseError on failure.
QSqlQuery AbrirConsulta(const QString &sql, const QVariantList &binds = {},
                        const QString &connection = QStringLiteral("beta"), bool soloAvance = true);
// Runs one statement with bound values; raises EDatabaseError on failure.
int ExecSQL(const QString &sql, const QVariantList &binds = {}, const QString &connection = QStringLiteral("beta"));
// First column of the first row, or an invalid QVariant.
QVariant SelectValue(const QString &sql, const QVariantList &binds = {}, const QString &connection = QStringLiteral("beta"));
