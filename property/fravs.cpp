/*
 * Shows every FMAVS demand in a grid fed by a query model, and opens the single-demand dialog to
 * create or modify one, or deletes the current one. Every command runs through EjecutarComando
 * with the same logger. Each command that can change rows ends by running the query again through
 * Reabrir, which puts the cursor on the edited demand or back on the former line. Double clicks on
 * the grid's viewport pass through this dialog's event filter, so an empty list still answers them
 * by creating a demand.
 */
#include "fravs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QVBoxLayout>
#include <cmath>

#include "dmgen.h"
#include "dmprv.h"
#include "frfav.h"
#include "kqComboBox.h"
#include "kqDBGRID.h"
#include "kqcomando.h"
#include "kqdataset.h"
#include "rep_reg.h"
#include "umsg.h"
#include "vzlog.h"

namespace {

// Neither default nor auto-default, so Return pressed in the grid presses none of these buttons.
QPushButton *Boton(QWidget *padre, const char *nombre, const QString &texto, int tag)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    SetTag(b, tag);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// A visible grid column. A nonzero tag is the text number FormCreate uses to translate the title.
// `texto`, when given, formats each cell from its value and row.
TkqGridField Columna(const char *nombre, const QString &titulo, int tag, int ancho, TAlignment alineacion,
                     std::function<QString(const QVariant &, int)> texto = {})
{
    TkqGridField c;
    c.FieldName = QLatin1String(nombre);
    c.DisplayLabel = titulo;
    c.Tag = tag;
    c.DisplayWidth = ancho;
    c.Alignment = alineacion;
    c.OnGetText = std::move(texto);
    return c;
}

// A column kept in the row data but not shown; Seleccion and Reabrir read ID by name.
TkqGridField Oculta(const char *nombre)
{
    TkqGridField c;
    c.FieldName = QLatin1String(nombre);
    c.Visible = false;
    return c;
}

// FECHA is a date; a save stores the time with it, which the list leaves out.
QString TextoFecha(const QVariant &v, int)
{
    // A value that does not parse as a date and time is shown as stored, not blank.
    const QDateTime d = TField::parseDateTime(v.toString());
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

QString TextoImporte(const QVariant &v, int)
{
    // A null amount shows blank rather than as zero.
    if (v.isNull())
        return QString();
    const double d = v.toDouble();
    // Whole amounts get no decimals and the rest get two: 1500.0 is written with 0 decimals,
    // 1500.25 with 2.
    return FormatoNumero(d, d == std::floor(d) ? 0 : 2);
}

} // namespace

TfrAvisadores::TfrAvisadores(QWidget *parent)
    : Tfrdep_base(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frAvisadores"));
    setWindowTitle(QStringLiteral("Avisadores / demandas"));
    SetTag(this, 128);

    qrAvisadores = new QSqlQueryModel(this);
    qrAvisadores->setObjectName(QStringLiteral("qrAvisadores"));

    kqDBGRID1 = new TkqDBGRID(this);
    kqDBGRID1->setObjectName(QStringLiteral("kqDBGRID1"));
    kqDBGRID1->SetColor(15793151);
    // Without dmprovincias, or for a null code, the cell is blank.
    auto provincia = [](const QVariant &v, int) {
        return dmprovincias && !v.isNull() ? dmprovincias->NombreProvincia(v.toInt()) : QString();
    };
    // The town is named from the pair of this row's COD_PROV and the town code, so the lookup
    // reads the province from the same row.
    auto pueblo = [this](const QVariant &v, int fila) {
        if (!dmprovincias || v.isNull())
            return QString();
        return dmprovincias->NombrePueblo(kqDBGRID1->Valor(fila, QStringLiteral("COD_PROV")).toInt(), v.toInt());
    };
    kqDBGRID1->SetFields({
        Columna("FECHA", QStringLiteral("Fecha"), 113, 17, taLeftJustify, TextoFecha),
        Columna("COD_PROV", QStringLiteral("Provincia"), 16, 14, taLeftJustify, provincia),
        Columna("COD_POB", QStringLiteral("Población"), 17, 18, taLeftJustify, pueblo),
        Columna("OP", QStringLiteral("Operacion"), 129, 12, taLeftJustify,
                [](const QVariant &v, int) { return NombreOperacion(v.toInt()); }),
        Columna("HB_DESDE", QStringLiteral("Hb.Min"), 130, 6, taRightJustify),
        Columna("HB_HASTA", QStringLiteral("Hb.Max"), 131, 6, taRightJustify),
        Columna("TM_DESDE", QStringLiteral("Tm.Min"), 132, 6, taRightJustify),
        Columna("TM_HASTA", QStringLiteral("Tm.Max"), 133, 6, taRightJustify),
        Columna("TIPO", QStringLiteral("Tipo"), 134, 12, taLeftJustify,
                [](const QVariant &v, int) { return NombreTipo(v.toInt()); }),
        Columna("DESDE", QStringLiteral("€. min"), 135, 10, taRightJustify, TextoImporte),
        Columna("HASTA", QStringLiteral("€. Max"), 136, 10, taRightJustify, TextoImporte),
        Oculta("ID"),
        Oculta("COD"),
        Oculta("DIVISA"),
    });
    // The grid reads its rows from qrAvisadores, which Reabrir fills.
    kqDBGRID1->SetDataSource(qrAvisadores);
    // Any double click on the rows' area, an empty list's included (the
    // view itself reports only those on a cell).
    kqDBGRID1->viewport()->installEventFilter(this);

    btNuevo = Boton(this, "btNuevo", QStringLiteral("Crear mensaje"), 56);
    btModificar = Boton(this, "btModificar", QStringLiteral("Modificar"), 54);
    btBorrar = Boton(this, "btBorrar", QStringLiteral("Borrar"), 55);
    btCerrar = Boton(this, "btCerrar", QStringLiteral("Cerrar"), 119);
    connect(btNuevo, &QPushButton::clicked, this, &TfrAvisadores::btNuevoClick);
    connect(btModificar, &QPushButton::clicked, this, &TfrAvisadores::btModificarClick);
    connect(btBorrar, &QPushButton::clicked, this, &TfrAvisadores::btBorrarClick);
    connect(btCerrar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QVBoxLayout;
    for (QPushButton *b : {btNuevo, btModificar, btBorrar})
        botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(btCerrar);
    auto *principal = new QHBoxLayout(this);
    principal->addWidget(kqDBGRID1, 1);
    principal->addLayout(botones);
    resize(1010, 400);

    // Called only once every widget exists, because it translates the grid titles and runs the
    // first query.
    FormCreate();
}

void TfrAvisadores::FormCreate()
{
    Tfrdep_base::FormCreate();
    // Only tagged columns get a translated title; the hidden ones have no tag.
    for (const TkqGridField &f : kqDBGRID1->Fields())
        if (f.Tag)
            kqDBGRID1->SetDisplayLabel(f.FieldName, kqidioma->Traduccion(f.Tag, f.DisplayLabel));
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorAplicacion());
    setPalette(p);
    setAutoFillBackground(true);
    kqDBGRID1->Loaded();
    // The first read goes through EjecutarComando like every button command, so a failing query
    // (Reabrir throws EDatabaseError) is handled in the same way.
    EjecutarComando([this] { Reabrir(); }, lcVz());
}

void TfrAvisadores::Reabrir(int id)
{
    const int antes = kqDBGRID1->FilaActual();
    // Uses the connection named by dmgeneral, or "beta" without it. The false argument means the
    // connection is not opened here.
    QSqlQuery q(QSqlDatabase::database(dmgeneral ? dmgeneral->GetDatabaseName() : QStringLiteral("beta"), false));
    if (!q.exec(QStringLiteral("select * from fmavs")))
        throw EDatabaseError(q.lastError().text());
    qrAvisadores->setQuery(std::move(q));
    // Read to the end, so no statement stays open on the connection.
    const int filas = kqDBGRID1->RecordCount();
    // Clamps the former line to the new row count. With antes 7 and 5 rows left the cursor goes to
    // 4, with antes -1 it goes to 0, and on an empty list it gets -1.
    int fila = qMin(qMax(antes, 0), filas - 1);
    // A positive id overrides the clamped line with the row holding that ID. With id 0 the loop
    // does not run.
    for (int i = 0; id > 0 && i < filas; ++i)
        if (kqDBGRID1->Valor(i, QStringLiteral("ID")).toInt() == id)
            fila = i;
    kqDBGRID1->SetFilaActual(fila);
}

bool TfrAvisadores::Seleccion(int *id) const
{
    const int fila = kqDBGRID1->FilaActual();
    // A negative current row means none, which is what Reabrir leaves on an empty list.
    if (fila < 0)
        return false;
    *id = kqDBGRID1->Valor(fila, QStringLiteral("ID")).toInt();
    return true;
}

void TfrAvisadores::Editar(bool nuevo)
{
    // The lambda captures by reference, and the dialog lives only for this command. With `nuevo`
    // false and no current row, nothing opens. The list is read again however the dialog closed,
    // and the cursor goes to f.id. For a new demand, that is the number the dialog gave it when it
    // started the record.
    EjecutarComando(
        [&] {
            TfrAvisador f(this);
            if (!nuevo && !Seleccion(&f.id))
                return;
            AbrirRegistro(f, nuevo);
            Reabrir(f.id);
        },
        lcVz());
}

void TfrAvisadores::btNuevoClick()
{
    Editar(true);
}

void TfrAvisadores::btModificarClick()
{
    Editar(false);
}

void TfrAvisadores::kqDBGRID1DblClick()
{
    // An empty list creates a demand; otherwise the current one is modified.
    Editar(kqDBGRID1->RecordCount() == 0);
}

void TfrAvisadores::btBorrarClick()
{
    EjecutarComando(
        [this] {
            int id = 0;
            // Without dmgeneral or a current row there is nothing to delete. The list is read
            // again only when BorrarRegistro returns true.
            if (!dmgeneral || !Seleccion(&id))
                return;
            // The ID alone names the row: COD is written by nobody, so a
            // condition on it would miss the rows made here.
            if (dmgeneral->BorrarRegistro(QStringLiteral("fmavs"), QStringLiteral("ID=?"), {id}))
                Reabrir();
        },
        lcVz());
}

bool TfrAvisadores::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only double clicks on the viewport are taken, and they are consumed. Every other event goes
    // to the base class's filter.
    if (objeto == kqDBGRID1->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        kqDBGRID1DblClick();
        return true;
    }
    return Tfrdep_base::eventFilter(objeto, evento);
}
