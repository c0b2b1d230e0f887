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
#include "utoolsv.h"
#include "uusos.h"

#include <algorithm>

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
        ComprobarClaveCompleta();
        ComprobarClaveLibre();
        const QVariantList antes = ClaveGuardada();
        const QVariantList despues = ClaveNueva();
        const auto igual = [](const QVariant &a, const QVariant &b) { return a.toString() == b.toString(); };
        if (!antes.isEmpty() && !std::equal(antes.begin(), antes.end(), despues.begin(), despues.end(), igual))
            CambiarClave(antes, despues);
        tabla->Post();
        transaccion.commit();
    };
    control->onCancel = [this] { tabla->Cancel(); };
}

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
    if (tabla->State() == TDataSetState::dsEdit) {
        sql += QStringLiteral(" and rowid <> ?");
        valores << tabla->RowId();
    }
    if (SelectValue(sql, valores, tabla->DatabaseName).toInt() > 0)
        throw EDatabaseError(ClaveRepetida(clave));
}

QVariantList TfrRegistroReferencia::ClaveNueva() const
{
    QVariantList clave;
    for (const QString &campo : tabla->KeyFields())
        clave << tabla->FieldByName(campo)->Value();
    return clave;
}

QVariantList TfrRegistroReferencia::ClaveGuardada() const
{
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

namespace {

// The code as the user knows it: the last part of the key, or the whole
// key when an earlier part changes too.
QString TextoClave(const QVariantList &clave, const QVariantList &otra)
{
    QStringList partes;
    for (const QVariant &v : clave)
        partes << v.toString();
    QStringList otras;
    for (const QVariant &v : otra)
        otras << v.toString();
    if (partes.mid(0, partes.size() - 1) == otras.mid(0, otras.size() - 1))
        return partes.value(partes.size() - 1);
    return partes.join(u' ');
}

QString CambioRechazado(const QString &que, const QString &nombre, const QVariantList &antes,
                        const QVariantList &despues, const QString &motivo)
{
    return QStringLiteral("No se puede cambiar el código %1 \"%2\" de %3 a %4: %5.")
        .arg(que, nombre, TextoClave(antes, despues), TextoClave(despues, antes), motivo);
}

} // namespace

TkqEditCustom *TfrRegistroReferencia::Editor(const char *nombre, const QString &etiqueta, int ancho)
{
    auto *e = new TkqEditCustom(this);
    e->setObjectName(QLatin1String(nombre));
    e->SetOptions(TkqEditOptions(eoAutoMayuscula | eoRecordatorio));
    if (ancho > 0)
        e->setMaxLength(ancho);
    FEdits->addRow(etiqueta, e);
    connect(e, &QLineEdit::textChanged, this, [this] { control->SetModificado(true); });
    return e;
}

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

QVariantList TfrPais::Clave() const
{
    return {Codigo.isEmpty() ? COD->text() : Codigo};
}

void TfrPais::CambiarClave(const QVariantList &antes, const QVariantList &despues) const
{
    const QString conexion = tabla->DatabaseName;
    const QString viejo = antes.value(0).toString();
    const QString nuevo = despues.value(0).toString();
    // vz reads every place in the first country by code: that country must
    // stay the same one, under its old code or the new.
    const QString primero = PaisDeLosRegistros(conexion);
    QString primeroDespues =
        SelectValue(QStringLiteral("select min(c) from (select cod as c from FMPAIS where cod <> ? union all select ?)"),
                    {viejo, nuevo}, conexion)
            .toString();
    if (primeroDespues == nuevo)
        primeroDespues = viejo;
    if (primeroDespues != primero) {
        const TUsosLugar usos = UsosPais(primero, conexion);
        if (!usos.Vacio())
            throw EDatabaseError(CambioRechazado(
                QStringLiteral("del país"), PAIS->text(), antes, despues,
                primero == viejo
                    ? QStringLiteral("sus lugares los usan %1, que solo se leen en el primer país por código")
                          .arg(usos.Texto())
                    : QStringLiteral("pasaría a ser el primer país por código, en el que se leen los lugares de %1")
                          .arg(usos.Texto())));
    }
    // Rows left by a deleted country would clash with the ones that move.
    if (SelectValue(QStringLiteral("select count(*) from provincias where pais = ?"), {nuevo}, conexion).toInt() > 0
        || SelectValue(QStringLiteral("select count(*) from pueblos where pais = ?"), {nuevo}, conexion).toInt() > 0)
        throw EDatabaseError(
            QStringLiteral("Ya hay provincias o poblaciones con el código de país %1, que quedaron de un país borrado: "
                           "elija otro código.")
                .arg(nuevo));
    ExecSQL(QStringLiteral("update provincias set pais = ? where pais = ?"), {nuevo, viejo}, conexion);
    ExecSQL(QStringLiteral("update pueblos set pais = ? where pais = ?"), {nuevo, viejo}, conexion);
}

QString TfrPais::ClaveRepetida(const QVariantList &clave) const
{
    return QStringLiteral("Ya existe el país %1").arg(clave.value(0).toString());
}

void TfrProvincia::CambiarClave(const QVariantList &antes, const QVariantList &despues) const
{
    const QString conexion = tabla->DatabaseName;
    const TUsosLugar usos = UsosProvincia(antes.value(0).toString(), antes.value(1).toInt(), conexion);
    if (!usos.Vacio())
        throw EDatabaseError(CambioRechazado(QStringLiteral("de la provincia"), PROVINCIA->text(), antes, despues,
                                             QStringLiteral("la usan %1").arg(usos.Texto())));
    // Towns left by a deleted province would mix with the ones that move.
    if (SelectValue(QStringLiteral("select count(*) from pueblos where pais = ? and RefProvincia = ?"),
                    {despues.value(0), despues.value(1)}, conexion)
            .toInt()
        > 0)
        throw EDatabaseError(QStringLiteral("Ya hay poblaciones con el código de provincia %1, que quedaron de una "
                                            "provincia borrada: elija otro código.")
                                 .arg(TextoClave(despues, antes)));
    ExecSQL(QStringLiteral("update pueblos set pais = ?, RefProvincia = ? where pais = ? and RefProvincia = ?"),
            {despues.value(0), despues.value(1), antes.value(0), antes.value(1)}, conexion);
}

QString TfrProvincia::ClaveRepetida(const QVariantList &clave) const
{
    return QStringLiteral("Ya existe la provincia %1 de %2").arg(clave.value(1).toString(), clave.value(0).toString());
}

void TfrPoblacion::CambiarClave(const QVariantList &antes, const QVariantList &despues) const
{
    const TUsosLugar usos = UsosPueblo(antes.value(0).toString(), antes.value(1).toInt(), antes.value(2).toInt(),
                                       tabla->DatabaseName);
    if (!usos.Vacio())
        throw EDatabaseError(CambioRechazado(QStringLiteral("de la población"), PUEBLO->text(), antes, despues,
                                             QStringLiteral("la usan %1").arg(usos.Texto())));
}

QString TfrPoblacion::ClaveRepetida(const QVariantList &clave) const
{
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

void TfrPoblacion::AntesDeCargar()
{
    for (TkqEditCustom *e : {PAIS, NPAIS, REFPROVINCIA, PROVINCIA})
        e->setEnabled(false);
}
