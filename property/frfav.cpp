/*
 * Builds the modal dialog for one FMAVS demand and plugs its loading, defaults and saving into the
 * record controller ControlDatos. The controller calls the handlers set in the constructor to
 * open, search, append, edit, post or cancel the TTable row. Editors bear the field names, so
 * CargarControles and GrabarControles move values by name. CargarDatos also snapshots what each
 * editor shows into FLeidos, and GrabarDatos puts back the stored value of any field whose editor
 * still shows that snapshot. Any editor change sets the controller's modified flag, which reject
 * consults through PreguntarGrabar before closing.
 */
#include "frfav.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "RxKqLookupEdit.h"
#include "dmgen.h"
#include "kqComboBox.h"
#include "kqCtrlTb.h"
#include "kqcontroles.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqidm.h"
#include "kqlbinf.h"
#include "rxedit.h"
#include "umsg.h"
#include "utoolsv.h"

namespace {

// A section heading, bold and underlined, which the layout spans across all five grid columns.
QLabel *Titulo(QWidget *padre, const QString &texto)
{
    QLabel *l = EtiquetaControl(padre, texto);
    QFont f = l->font();
    f.setBold(true);
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

// The three contact editors share their options and the tooltip background colour; only the length
// differs (60 or 30 characters).
TkqEditCustom *Interesado(QWidget *padre, const char *nombre, int ancho)
{
    auto *e = CrearControl<TkqEditCustom>(padre, nombre);
    e->SetOptions(TkqEditOptions(eoAutoMayuscula | eoRecordatorio));
    e->SetMaxLength(ancho);
    e->SetColor(QToolTip::palette().color(QPalette::ToolTipBase));
    return e;
}

// What an editor holds, in the form its transfer stores.
QVariant Mostrado(const QWidget *w)
{
    // The specific editors are tried before the plain line edit. An unknown widget gives an
    // invalid QVariant.
    if (auto *p = qobject_cast<const TRxKqLookupEdit *>(w))
        return p->GetValor();
    if (auto *c = qobject_cast<const TkqComboBox *>(w))
        return c->GetCodigo();
    if (auto *s = qobject_cast<const TRxSpinEdit *>(w))
        return s->Value();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    return {};
}

// "desde" and "hasta" with their spin edits, on one row of `g`.
void Rango(QGridLayout *g, int fila, QWidget *padre, const QString &texto, TRxSpinEdit *desde, TRxSpinEdit *hasta)
{
    // Label in column 0, "desde" and its editor in columns 1–2, "hasta" and its editor in 3–4. The
    // constructor stretches columns 2 and 4.
    g->addWidget(EtiquetaControl(padre, texto, desde), fila, 0);
    g->addWidget(EtiquetaControl(padre, QStringLiteral("desde")), fila, 1);
    g->addWidget(desde, fila, 2);
    g->addWidget(EtiquetaControl(padre, QStringLiteral("hasta")), fila, 3);
    g->addWidget(hasta, fila, 4);
}

} // namespace

TfrAvisador::TfrAvisador(QWidget *parent)
    : TfrRegistro(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frAvisador"));
    setWindowTitle(QStringLiteral("Avisador/Demanda."));
    SetTag(this, 173);

    // The FMAVS table that every controller handler below reads or writes.
    tbAvisador = new TTable(QStringLiteral("FMAVS"), this);
    tbAvisador->setObjectName(QStringLiteral("tbAvisador"));
    ControlDatos = new TkqCtrlTable(this);
    ControlDatos->setObjectName(QStringLiteral("ControlDatos"));

    lbInfo = new tkqlabelInfo(QStringLiteral("Los datos de este avisador serán traspasados cuando se realice la "
                                             "siguiente conexión al portal. Los avisos se realizaran mediante correo "
                                             "electrónico"),
                              this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    SetTag(lbInfo, 174);

    COD_PROV = CrearControl<TRxKqLookupEdit_Provincias>(this, "COD_PROV");
    COD_POB = CrearControl<TRxKqLookupEdit_Pueblos>(this, "COD_POB");
    // Links the town editor to the province. GrabarDatos relies on this when a province change
    // moves the town list.
    COD_PROV->SetComboEnlace(COD_POB);
    OP = CrearControl<TkqComboOPs>(this, "OP");
    HB_DESDE = CrearControl<TRxSpinEdit>(this, "HB_DESDE");
    HB_HASTA = CrearControl<TRxSpinEdit>(this, "HB_HASTA");
    TM_DESDE = CrearControl<TRxSpinEdit>(this, "TM_DESDE");
    TM_HASTA = CrearControl<TRxSpinEdit>(this, "TM_HASTA");
    TIPO = CrearControl<TkqComboTipos>(this, "TIPO");
    DESDE = CrearControl<TRxSpinEdit>(this, "DESDE");
    HASTA = CrearControl<TRxSpinEdit>(this, "HASTA");
    // Prices in euros and cents, of any size a demand may hold.
    for (TRxSpinEdit *s : {DESDE, HASTA}) {
        s->setDecimals(2);
        s->setRange(-1e12, 1e12);
    }

    gbInteresado = new QGroupBox(QStringLiteral("Interesado"), this);
    gbInteresado->setObjectName(QStringLiteral("gbInteresado"));
    NOMBRE = Interesado(gbInteresado, "NOMBRE", 60);
    TEL_MAIL = Interesado(gbInteresado, "TEL_MAIL", 60);
    HORARIO = Interesado(gbInteresado, "HORARIO", 30);
    auto *interesado = new QGridLayout(gbInteresado);
    interesado->addWidget(EtiquetaControl(gbInteresado, QStringLiteral("Nombre"), NOMBRE), 0, 0);
    interesado->addWidget(NOMBRE, 0, 1);
    interesado->addWidget(EtiquetaControl(gbInteresado, QStringLiteral("Telefono ó contacto"), TEL_MAIL), 1, 0);
    interesado->addWidget(TEL_MAIL, 1, 1);
    interesado->addWidget(EtiquetaControl(gbInteresado, QStringLiteral("Horario"), HORARIO), 2, 0);
    interesado->addWidget(HORARIO, 2, 1);

    btGrabar = new QPushButton(QStringLiteral("Grabar cambios"), this);
    btGrabar->setObjectName(QStringLiteral("btGrabar"));
    SetTag(btGrabar, 2);
    TBXButton2 = new QPushButton(QStringLiteral("Cancelar cambios"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    SetTag(TBXButton2, 5);
    // Return in an editor must not save and close the dialog.
    for (QPushButton *b : {btGrabar, TBXButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btGrabar, &QPushButton::clicked, this, &TfrAvisador::btGrabarClick);
    connect(TBXButton2, &QPushButton::clicked, this, &TfrAvisador::TBXButton2Click);

    auto *g = new QGridLayout;
    g->addWidget(EtiquetaControl(this, QStringLiteral("Provincia"), COD_PROV), 0, 0);
    g->addWidget(COD_PROV, 0, 1, 1, 4);
    g->addWidget(EtiquetaControl(this, QStringLiteral("Población"), COD_POB), 1, 0);
    g->addWidget(COD_POB, 1, 1, 1, 4);
    g->addWidget(EtiquetaControl(this, QStringLiteral("Gestión"), OP), 2, 0);
    g->addWidget(OP, 2, 1, 1, 4);
    g->addWidget(Titulo(this, QStringLiteral("Tamaño")), 3, 0, 1, 5);
    Rango(g, 4, this, QStringLiteral("Nº mínimo de habitaciones"), HB_DESDE, HB_HASTA);
    Rango(g, 5, this, QStringLiteral("Tamaño mínimo"), TM_DESDE, TM_HASTA);
    g->addWidget(Titulo(this, QStringLiteral("Precio y tipo")), 6, 0, 1, 5);
    g->addWidget(EtiquetaControl(this, QStringLiteral("Tipo de inmueble"), TIPO), 7, 0);
    g->addWidget(TIPO, 7, 1, 1, 4);
    Rango(g, 8, this, QStringLiteral("Precio Maximo"), DESDE, HASTA);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btGrabar);
    botones->addWidget(TBXButton2);

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(lbInfo);
    principal->addLayout(g);
    principal->addWidget(gbInteresado);
    principal->addLayout(botones);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Controller events.
    ControlDatos->onAbreDatos = [this] { tbAvisador->Open(); };
    ControlDatos->onCerrarDatos = [this] { tbAvisador->Close(); };
    ControlDatos->onLocalizar = [this](bool &ok) {
        // A new record never searches. FLocalizado tells CargarDatos whether the current row is
        // really demand `id`.
        FLocalizado = !FNuevo && tbAvisador->FindKey({id});
        ok = FLocalizado;
    };
    ControlDatos->onCargarDatos = [this] { CargarDatos(); };
    ControlDatos->onDatosDefault = [this] { DatosDefault(); };
    // The number is taken when the record starts, as the greatest stored ID plus one. With IDs 3
    // and 9 stored, the new demand gets 10, which is written into ID before any editor is saved.
    ControlDatos->onModoNuevoRecord = [this] {
        tbAvisador->Append();
        id = SiguienteIdAvisador();
        tbAvisador->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    };
    ControlDatos->onModoEditarRecord = [this] { tbAvisador->Edit(); };
    ControlDatos->onGrabarDatos = [this] { GrabarDatos(); };
    // Once posted the demand exists, so clearing FNuevo lets a later search find it by `id`.
    ControlDatos->onPost = [this] {
        tbAvisador->Post();
        FNuevo = false;
    };
    ControlDatos->onCancel = [this] { tbAvisador->Cancel(); };

    // Every change of an editor marks the record modified. Those the
    // program makes while loading or setting defaults are cleared by the
    // controller at the end of that step.
    const auto modificado = [this] { ControlDatos->SetModificado(true); };
    // Cast to the common base so the initializer list has a single element type; the same holds
    // for the combos below.
    for (TRxKqLookupEdit *p : {static_cast<TRxKqLookupEdit *>(COD_PROV), static_cast<TRxKqLookupEdit *>(COD_POB)})
        connect(p, &QComboBox::currentTextChanged, this, modificado);
    for (TkqComboBox *c : {static_cast<TkqComboBox *>(OP), static_cast<TkqComboBox *>(TIPO)})
        connect(c, &QComboBox::currentIndexChanged, this, modificado);
    for (TRxSpinEdit *s : {HB_DESDE, HB_HASTA, TM_DESDE, TM_HASTA, DESDE, HASTA})
        connect(s, &QDoubleSpinBox::valueChanged, this, modificado);
    for (TkqEditCustom *e : {NOMBRE, TEL_MAIL, HORARIO})
        connect(e, &QLineEdit::textChanged, this, modificado);

    // Runs after every editor and handler exists.
    FormCreate();
}

void TfrAvisador::FormCreate()
{
    TfrRegistro::FormCreate();
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorAplicacion());
    setPalette(p);
    setAutoFillBackground(true);
}

int TfrAvisador::SiguienteIdAvisador() const
{
    // On an empty table max(id) is NULL, which toInt turns into 0, giving 1.
    return SelectValue(QStringLiteral("select max(id) as maxID from fmavs"), {}, tbAvisador->DatabaseName).toInt() + 1;
}

void TfrAvisador::CargarDatos()
{
    // A demand that is gone leaves the table on some other row: that row
    // must not be shown, nor saved over.
    if (!FLocalizado) {
        // DatosDefault also sets FNuevo, so a later search no longer looks for `id`.
        DatosDefault();
        SetEncontrado(false);
        ShowMessage(QStringLiteral("El avisador nº %1 no existe.").arg(id));
        return;
    }
    SetEncontrado(true);
    CargarControles(this, tbAvisador);
    // The snapshot is rebuilt on each load, after the transfer, so it holds what the editors show.
    // That can differ from the row, for example a price clamped to the spin range.
    FLeidos.clear();
    for (QWidget *e : std::initializer_list<QWidget *>{COD_PROV, COD_POB, OP, HB_DESDE, HB_HASTA, TM_DESDE, TM_HASTA,
                                                      TIPO, DESDE, HASTA, NOMBRE, TEL_MAIL, HORARIO})
        FLeidos.append({e, Mostrado(e)});
}

void TfrAvisador::DatosDefault()
{
    // Every defaults step counts as a new record. Emptying FLeidos makes GrabarDatos restore
    // nothing and store every editor as shown.
    FNuevo = true;
    FLeidos.clear();
    // The province is set before the town, since the town editor follows the province it is linked
    // to.
    COD_PROV->SetValor(ProvinciaAgencia());
    COD_POB->SetValor(PuebloAgencia());
    OP->SetCodigo(0);
    TIPO->SetCodigo(0);
    for (TRxSpinEdit *s : {HB_DESDE, HB_HASTA, TM_DESDE, TM_HASTA, DESDE, HASTA})
        s->SetValue(0);
    for (TkqEditCustom *e : {NOMBRE, TEL_MAIL, HORARIO})
        e->clear();
}

void TfrAvisador::GrabarDatos()
{
    // The row's values before the transfer, in FLeidos order. An editor with no field of its name
    // gets a null field and is skipped below.
    QList<std::pair<TField *, QVariant>> leidos;
    for (const auto &leido : std::as_const(FLeidos)) {
        TField *f = tbAvisador->FindField(leido.first->objectName());
        leidos.append(std::make_pair(f, f ? f->Value() : QVariant()));
    }
    GrabarControles(this, tbAvisador);
    // Compared once the transfer has applied a province still being typed
    // (Esc or the title bar leave the cursor in its box): its town list has
    // moved by then, and the town shown is the one to store.
    for (qsizetype i = 0; i < FLeidos.size(); ++i)
        if (leidos[i].first && Mostrado(FLeidos[i].first) == FLeidos[i].second)
            leidos[i].first->SetValue(leidos[i].second);
    // Every save stamps the current date and time, so FECHA always records the last save.
    tbAvisador->FieldByName(QStringLiteral("FECHA"))->SetAsDateTime(QDateTime::currentDateTime());
}

void TfrAvisador::btGrabarClick()
{
    // A failed save has been shown; the dialog stays open with the edits.
    if (ControlDatos->Grabar())
        accept();
}

void TfrAvisador::TBXButton2Click()
{
    // Goes through reject, so Cancel asks first like Esc and the title bar do.
    reject();
}

void TfrAvisador::reject()
{
    // A chosen save that fails keeps the dialog open with the edits.
    if (ControlDatos->PreguntarGrabar())
        TfrRegistro::reject();
}
