/*
 * Provides a frameless dialog that edits one row of a reference table located by its key columns,
 * with subclasses for countries, provinces and towns. Each subclass constructor adds its edits
 * through Editor and then calls Terminar. The TkqCtrlTable control drives the row through
 * callbacks set in the base constructor: open, locate, load or clear, append or edit, write back,
 * post and cancel. Posting checks that the key is complete and unused and, when a stored key
 * changes, passes old and new keys to CambiarClave before Post.
 */
#include "frpais.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "dmgen.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "kqedit.h"
#include "kqidm.h"
#include "rep_deg.h"
#include "ucodigos.h"
#include "utoolsv.h"

#include <algorithm>

// The table takes the general data module's database when that module exists. FEdits is created
// here, but only Terminar places it in a layout.
TfrRegistroReferencia::TfrRegistroReferencia(const QString &nombreTabla, QWidget *parent)
    : TfrRegistro(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    tabla = new TTable(nombreTabla, this);
    tabla->setObjectName(QStringLiteral("tabla"));
    if (dmgeneral)
        tabla->DatabaseName = dmgeneral->GetDatabaseName();
    control = new TkqCtrlTable(this);
    control->setObjectName(QStringLiteral("control"));
    FEdits = new QFormLayout;

    control->onAbreDatos = [this] { tabla->Open(); };
    control->onCerrarDatos = [this] { tabla->Close(); };
    control->onLocalizar = [this](bool &ok) {
        const QVariantList clave = Clave();
        // A key not given yet (a new province) finds nothing.
        FLocalizado = std::none_of(clave.begin(), clave.end(),
                                   [](const QVariant &v) { return v.isNull() || v.toString().isEmpty(); })
                      && tabla->FindKey(clave);
        // FLocalizado carries the result to onCargarDatos, which reads it instead of searching
        // again.
        ok = FLocalizado;
    };
    control->onCargarDatos = [this] {
        // The table stands on some other row after a miss: that one must not show.
        SetEncontrado(FLocalizado);
        if (!FLocalizado) {
            for (TkqEditCustom *e : findChildren<TkqEditCustom *>())
                e->clear();
            return;
        }
        // AntesDeCargar runs only for a found row, before its values fill the edits.
        AntesDeCargar();
        CargarControles(this, tabla);
        // A stored row is opened to change its name: typing at once replaces it.
        EditorNombre()->setFocus();
        EditorNombre()->selectAll();
    };
    control->onDatosDefault = [this] {
        for (TkqEditCustom *e : findChildren<TkqEditCustom *>())
            e->clear();
    };
    control->onModoNuevoRecord = [this] { tabla->Append(); };
    control->onModoEditarRecord = [this] { tabla->Edit(); };
    control->onGrabarDatos = [this] { GrabarControles(this, tabla); };
    control->onPost = [this] {
        // The check of what uses a code and the change stand or fall together.
        TTransaction transaccion(tabla->DatabaseName);
        // Completeness is checked first, so a blank key is reported by its label; otherwise it
        // would reach the count query, where a null matches nothing.
        ComprobarClaveCompleta();
        ComprobarClaveLibre();
        // The stored key is read from the database before Post writes the new one over it. For an
        // appended row it is empty, and no code is changed.
        const QVariantList antes = ClaveGuardada();
        const QVariantList despues = ClaveNueva();
        // Values compare as text, so 28 and "28" are the same key. std::equal with both ends also
        // treats lists of different lengths as different.
        const auto igual = [](const QVariant &a, const QVariant &b) { return a.toString() == b.toString(); };
        if (!antes.isEmpty() && !std::equal(antes.begin(), antes.end(), despues.begin(), despues.end(), igual))
            CambiarClave(antes, despues);
        tabla->Post();
        transaccion.commit();
    };
    control->onCancel = [this] { tabla->Cancel(); };
}

// The first null key field raises. The message names it by the label of the edit whose object name
// matches it case-insensitively, so IDPUEBLO is reported as "Cód.Municipio". When no edit matches,
// the field name is used.
void TfrRegistroReferencia::ComprobarClaveCompleta() const
{
    // The engine would only say "NOT NULL constraint failed: pueblos.idpueblo";
    // the user is told which edit is missing, by its label.
    for (const QString &campo : tabla->KeyFields()) {
        if (!tabla->FieldByName(campo)->IsNull())
            continue;
        QString nombre = campo;
        for (TkqEditCustom *e : findChildren<TkqEditCustom *>())
            if (e->objectName().compare(campo, Qt::CaseInsensitive) == 0)
                if (auto *etiqueta = qobject_cast<QLabel *>(FEdits->labelForField(e)))
                    nombre = etiqueta->text();
        throw EDatabaseError(QStringLiteral("El campo \"%1\" no puede quedar vacío").arg(nombre));
    }
}

void TfrRegistroReferencia::ComprobarClaveLibre() const
{
    // The engine would refuse the row in its own words; say which row is there.
    QVariantList clave;
    QStringList condiciones;
    for (const QString &campo : tabla->KeyFields()) {
        clave << tabla->FieldByName(campo)->Value();
        condiciones << QStringLiteral("\"%1\" = ?").arg(campo);
    }
    QVariantList valores = clave;
    QString sql = QStringLiteral("select count(*) from \"%1\" where %2")
                      .arg(tabla->TableName, condiciones.join(QStringLiteral(" and ")));
    // When editing, the row itself is excluded by rowid, so saving a row under its own unchanged
    // key does not count as a duplicate.
    if (tabla->State() == TDataSetState::dsEdit) {
        sql += QStringLiteral(" and rowid <> ?");
        valores << tabla->RowId();
    }
    if (SelectValue(sql, valores, tabla->DatabaseName).toInt() > 0)
        throw EDatabaseError(ClaveRepetida(clave));
}

// The key as it now stands in the row buffer, in KeyFields order, which is the order ClaveRepetida
// indexes.
QVariantList TfrRegistroReferencia::ClaveNueva() const
{
    QVariantList clave;
    for (const QString &campo : tabla->KeyFields())
        clave << tabla->FieldByName(campo)->Value();
    return clave;
}

QVariantList TfrRegistroReferencia::ClaveGuardada() const
{
    // Empty when appending, and also when no row has the current rowid; in both cases onPost
    // changes no code.
    if (tabla->State() != TDataSetState::dsEdit)
        return {};
    QStringList campos;
    for (const QString &campo : tabla->KeyFields())
        campos << QStringLiteral("\"%1\"").arg(campo);
    QSqlQuery q = AbrirConsulta(QStringLiteral("select %1 from \"%2\" where rowid = ?").arg(campos.join(u','), tabla->TableName),
                                {tabla->RowId()}, tabla->DatabaseName);
    QVariantList clave;
    if (q.next())
        for (int i = 0; i < campos.size(); ++i)
            clave << q.value(i);
    return clave;
}

// The edit's object name is the field name that ComprobarClaveCompleta matches. An ancho of 0
// leaves the length unlimited, and any typing marks the control as modified.
TkqEditCustom *TfrRegistroReferencia::Editor(const char *nombre, const QString &etiqueta, int ancho)
{
    auto *e = new TkqEditCustom(this);
    e->setObjectName(QLatin1String(nombre));
    e->SetOptions(TkqEditOptions(eoAutoMayuscula | eoRecordatorio));
    if (ancho > 0)
        e->SetMaxLength(ancho);
    FEdits->addRow(etiqueta, e);
    connect(e, &QLineEdit::textChanged, this, [this] { control->SetModificado(true); });
    return e;
}

// Must follow every Editor call, because this is where FEdits enters the layout. FormCreate runs
// last, once all widgets exist.
void TfrRegistroReferencia::Terminar()
{
    btGrabar = new QPushButton(QStringLiteral("Grabar..."), this);
    btGrabar->setObjectName(QStringLiteral("btGrabar"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Return in an edit must not save and close the dialog.
    for (QPushButton *b : {btGrabar, btCancelar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btGrabar, &QPushButton::clicked, this, &TfrRegistroReferencia::btGrabarClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btGrabar);
    botones->addWidget(btCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(16, 16, 16, 12);
    principal->addLayout(FEdits);
    principal->addLayout(botones);
    principal->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
}

void TfrRegistroReferencia::btGrabarClick()
{
    // A failed save has been shown; the dialog stays open with the edits.
    if (control->Grabar())
        accept();
}

void TfrRegistroReferencia::paintEvent(QPaintEvent *event)
{
    // The gradient is painted first, so the base class paints over it.
    QPainter p(this);
    TfrRep_degradado::PintarDegradado(p, width(), height());
    TfrRegistro::paintEvent(event);
}

TfrPais::TfrPais(QWidget *parent) : TfrRegistroReferencia(QStringLiteral("FMPAIS"), parent)
{
    setObjectName(QStringLiteral("frPais"));
    setWindowTitle(QStringLiteral("País"));
    COD = Editor("COD", QStringLiteral("Código"), 5);
    PAIS = Editor("PAIS", QStringLiteral("País"), 50);
    PAIS->setMinimumWidth(260);
    Terminar();
}

// A non-empty Codigo is used as the key in preference to whatever COD holds.
QVariantList TfrPais::Clave() const
{
    return {Codigo.isEmpty() ? COD->text() : Codigo};
}

// The country's name goes with the old and new key lists to CambiarCodigoPais, on the table's
// database.
void TfrPais::CambiarClave(const QVariantList &antes, const QVariantList &despues) const
{
    CambiarCodigoPais(PAIS->text(), antes, despues, tabla->DatabaseName);
}

QString TfrPais::ClaveRepetida(const QVariantList &clave) const
{
    return QStringLiteral("Ya existe el país %1").arg(clave.value(0).toString());
}

void TfrProvincia::CambiarClave(const QVariantList &antes, const QVariantList &despues) const
{
    CambiarCodigoProvincia(PROVINCIA->text(), antes, despues, tabla->DatabaseName);
}

QString TfrProvincia::ClaveRepetida(const QVariantList &clave) const
{
    // Keys run country, then province: {"ES", "28"} reads "Ya existe la provincia 28 de ES".
    return QStringLiteral("Ya existe la provincia %1 de %2").arg(clave.value(1).toString(), clave.value(0).toString());
}

void TfrPoblacion::CambiarClave(const QVariantList &antes, const QVariantList &despues) const
{
    CambiarCodigoPueblo(PUEBLO->text(), antes, despues, tabla->DatabaseName);
}

QString TfrPoblacion::ClaveRepetida(const QVariantList &clave) const
{
    // Keys run country, province, town, and the message names them in reverse; a missing index
    // gives an empty text.
    return QStringLiteral("Ya existe la población %1 de la provincia %2 de %3")
        .arg(clave.value(2).toString(), clave.value(1).toString(), clave.value(0).toString());
}

TfrProvincia::TfrProvincia(QWidget *parent) : TfrRegistroReferencia(QStringLiteral("provincias"), parent)
{
    setObjectName(QStringLiteral("frProvincia"));
    setWindowTitle(QStringLiteral("Definir Provincia"));
    PAIS = Editor("PAIS", QStringLiteral("Código país"), 5);
    NPAIS = Editor("NPAIS", QStringLiteral("País"), 50);
    IdProvincia = Editor("IdProvincia", QStringLiteral("Cód.Prov."), 0);
    PROVINCIA = Editor("PROVINCIA", QStringLiteral("Provincia"), 50);
    PROVINCIA->setMinimumWidth(260);
    Terminar();
}

TfrPoblacion::TfrPoblacion(QWidget *parent) : TfrRegistroReferencia(QStringLiteral("pueblos"), parent)
{
    setObjectName(QStringLiteral("frPoblacion"));
    setWindowTitle(QStringLiteral("Definición de la población"));
    PAIS = Editor("PAIS", QStringLiteral("Código país"), 5);
    NPAIS = Editor("NPAIS", QStringLiteral("País"), 50);
    REFPROVINCIA = Editor("REFPROVINCIA", QStringLiteral("Cód.Prov."), 0);
    PROVINCIA = Editor("PROVINCIA", QStringLiteral("Provincia"), 50);
    IDPUEBLO = Editor("IDPUEBLO", QStringLiteral("Cód.Municipio"), 0);
    PUEBLO = Editor("PUEBLO", QStringLiteral("Población"), 50);
    PUEBLO->setMinimumWidth(260);
    Terminar();
}

// Only for a found town: its country and province edits are disabled, leaving the town code and
// name to change.
void TfrPoblacion::AntesDeCargar()
{
    for (TkqEditCustom *e : {PAIS, NPAIS, REFPROVINCIA, PROVINCIA})
        e->setEnabled(false);
}
