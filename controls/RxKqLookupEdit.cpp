#include "RxKqLookupEdit.h"

#include "ctllog.h"
#include "kqcomando.h"

#include <QCollator>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "kqdataset.h"
#include "kqdialogs.h"

namespace {

// Places belong to the country in use, the first one of FMPAIS; with no
// country recorded every row qualifies. Written as a list of codes so the
// engine finds a province's rows by the tables' keys instead of reading
// every town.
QString PaisEnUso(const QString &columna, const QString &tabla)
{
    return QStringLiteral("%1 in (select cod from (select cod from FMPAIS order by cod limit 1) "
                          "union all select distinct pais from %2 where not exists (select 1 from FMPAIS))")
        .arg(columna, tabla);
}

// The province key of a source picker, ready to bind: digits as a number,
// nothing as NULL (so no town matches).
QVariant ClaveProvincia(TRxKqLookupEdit *origen)
{
    const QString valor = origen ? origen->GetValor() : QString();
    bool ok = false;
    const qlonglong n = valor.toLongLong(&ok);
    if (ok)
        return n;
    return valor.isEmpty() ? QVariant() : QVariant(valor);
}

class ActualizandoGuard
{
public:
    explicit ActualizandoGuard(bool &f) : m_f(f), m_old(f) { m_f = true; }
    ~ActualizandoGuard() { m_f = m_old; }
private:
    bool &m_f;
    bool m_old;
};

} // namespace

TRxKqLookupEdit::TRxKqLookupEdit(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);   // typing locates rows through textoEditado
    connect(lineEdit(), &QLineEdit::textChanged, this, &TRxKqLookupEdit::textoCambiado);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TRxKqLookupEdit::textoEditado);
    connect(this, &QComboBox::currentIndexChanged, this, &TRxKqLookupEdit::indiceCambiado);
    connect(this, &QComboBox::activated, this, &TRxKqLookupEdit::comprobarDesdeEvento);
}

TRxKqLookupEdit::~TRxKqLookupEdit() = default;

QString TRxKqLookupEdit::GetValor() const
{
    if (!FActiva)
        return {};
    if (FMuestraClave) {
        const QString texto = currentText();
        if (FCursor >= 0 && FCursor < int(FFilas.size()) && FFilas[size_t(FCursor)].nombre == texto)
            return FFilas[size_t(FCursor)].clave;
        return texto == FValorGuardado ? FValorGuardado : QString();
    }
    if (FCursor >= 0 && FCursor < int(FFilas.size()))
        return FFilas[size_t(FCursor)].clave;
    return FValorGuardado;
}

void TRxKqLookupEdit::SetValor(const QString &valor)
{
    if (!FActiva)
        Abrir();
    int fila = -1;
    if (!valor.isEmpty()) {
        for (int i = 0; i < int(FFilas.size()); ++i) {
            if (FFilas[size_t(i)].clave == valor) {
                fila = i;
                break;
            }
        }
    }
    mostrarFila(fila);
    // A key that no row has is kept, so saving stores it unchanged.
    FValorGuardado = fila < 0 ? valor : QString();
    if (FMuestraClave && fila < 0) {
        ActualizandoGuard g(FActualizando);
        setEditText(valor);
        FTextoAnterior = valor;
    }
    ComprobarCambio();
}

void TRxKqLookupEdit::Recargar(const QString &valor)
{
    if (!FActiva)
        return;
    Abrir();
    SetValor(valor);
}

void TRxKqLookupEdit::SetDatabasename(const QString &name)
{
    FDatabasename = name;
}

void TRxKqLookupEdit::CambioEnlace(TRxKqLookupEdit *)
{
}

void TRxKqLookupEdit::SetSQL(const QString &sql, const QVariantList &valores)
{
    const bool abierta = FActiva;
    Cerrar();
    FSQL = sql;
    FValores = valores;
    if (abierta)
        Abrir();
}

void TRxKqLookupEdit::Abrir()
{
    if (FSQL.isEmpty())
        throw EDatabaseError(QStringLiteral("La consulta no tiene SQL"));
    QSqlDatabase db = QSqlDatabase::database(FDatabasename, false);
    if (!db.isValid() || !db.isOpen())
        throw EDatabaseError(QStringLiteral("La base de datos \"%1\" no está abierta").arg(FDatabasename));

    std::vector<TFila> filas;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(FSQL))
            throw EDatabaseError(q.lastError().text());
        for (const QVariant &v : FValores)
            q.addBindValue(v);
        if (!q.exec())
            throw EDatabaseError(q.lastError().text());
        const QSqlRecord rec = q.record();
        const int iNombre = rec.indexOf(FLookupDisplay);
        const int iClave = rec.indexOf(FLookupField);
        if (iNombre < 0)
            throw EDatabaseError(QStringLiteral("Campo no encontrado: %1").arg(FLookupDisplay));
        if (iClave < 0)
            throw EDatabaseError(QStringLiteral("Campo no encontrado: %1").arg(FLookupField));
        while (q.next())
            filas.push_back({q.value(iClave).toString(), q.value(iNombre).toString()});
    }

    // Names in Spanish order ("Álava" with the A's, "ñ" after "n"), which
    // SQLite's own ordering does not give. Every picker of the window opens
    // on start-up: the collator is made once.
    static const QCollator orden{QLocale(QLocale::Spanish, QLocale::Spain)};
    std::stable_sort(filas.begin(), filas.end(), [](const TFila &a, const TFila &b) {
        return orden.compare(a.nombre, b.nombre) < 0;
    });

    FFilas = std::move(filas);
    FActiva = true;
    FValorGuardado.clear();
    llenarLista();
    mostrarFila(FFilas.empty() ? -1 : 0);
}

void TRxKqLookupEdit::Cerrar()
{
    FActiva = false;
    FFilas.clear();
    FValorGuardado.clear();
    llenarLista();
    mostrarFila(-1);
}

void TRxKqLookupEdit::ComprobarCambio()
{
    const QString texto = currentText();
    if (FComboEnlace && texto != FUltimoTexto)
        FComboEnlace->CambioEnlace(this);
    FUltimoTexto = texto;
}

void TRxKqLookupEdit::showPopup()
{
    if (!FActiva && !FSQL.isEmpty() && !EjecutarComando([this] { Abrir(); }, lcControls()))
        return;
    if (FCursor >= 0 && FCursor != currentIndex()) {
        ActualizandoGuard g(FActualizando);
        setCurrentIndex(FCursor);
    }
    QComboBox::showPopup();
}

void TRxKqLookupEdit::hidePopup()
{
    QComboBox::hidePopup();
    comprobarDesdeEvento();
}

void TRxKqLookupEdit::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    // Opening the list or a message box is not leaving the picker.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        comprobarDesdeEvento();
}

void TRxKqLookupEdit::comprobarDesdeEvento()
{
    EjecutarComando([this] { ComprobarCambio(); }, lcControls());
}

void TRxKqLookupEdit::llenarLista()
{
    ActualizandoGuard g(FActualizando);
    QStringList nombres;
    nombres.reserve(qsizetype(FFilas.size()));
    for (const TFila &f : FFilas)
        nombres << f.nombre;
    clear();
    addItems(nombres);
}

void TRxKqLookupEdit::mostrarFila(int fila)
{
    ActualizandoGuard g(FActualizando);
    FCursor = fila;
    setCurrentIndex(fila);
    setEditText(fila >= 0 ? FFilas[size_t(fila)].nombre : QString());
    FTextoAnterior = currentText();
}

int TRxKqLookupEdit::buscarTexto(const QString &texto, bool *exacto) const
{
    *exacto = false;
    for (int i = 0; i < int(FFilas.size()); ++i) {
        if (FFilas[size_t(i)].nombre.compare(texto, Qt::CaseInsensitive) == 0) {
            *exacto = true;
            return i;
        }
    }
    for (int i = 0; i < int(FFilas.size()); ++i)
        if (FFilas[size_t(i)].nombre.startsWith(texto, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Any change of the text (typed or set by the program) locates the row
// with that name; an empty or unknown text leaves the cursor where it is.
void TRxKqLookupEdit::textoCambiado(const QString &texto)
{
    if (FActualizando || texto.isEmpty())
        return;
    const int actual = currentIndex();
    if (actual >= 0 && actual < int(FFilas.size()) && FFilas[size_t(actual)].nombre == texto) {
        FCursor = actual;
        FValorGuardado.clear();
        return;
    }
    bool exacto = false;
    const int fila = buscarTexto(texto, &exacto);
    if (fila < 0)
        return;
    FCursor = fila;
    FValorGuardado.clear();
    if (exacto && FFilas[size_t(fila)].nombre == texto) {
        ActualizandoGuard g(FActualizando);
        setCurrentIndex(fila);
    }
}

// Typing completes the name of the located row; deleting does not.
void TRxKqLookupEdit::textoEditado(const QString &texto)
{
    if (FActualizando)
        return;
    const bool crece = texto.size() > FTextoAnterior.size();
    FTextoAnterior = texto;
    if (!crece || texto.isEmpty())
        return;
    bool exacto = false;
    const int fila = buscarTexto(texto, &exacto);
    if (fila < 0)
        return;
    const QString nombre = FFilas[size_t(fila)].nombre;
    ActualizandoGuard g(FActualizando);
    FCursor = fila;
    FValorGuardado.clear();
    setCurrentIndex(fila);
    lineEdit()->setText(nombre);
    if (nombre.size() > texto.size())
        lineEdit()->setSelection(int(texto.size()), int(nombre.size() - texto.size()));
}

void TRxKqLookupEdit::indiceCambiado(int indice)
{
    if (FActualizando || indice < 0 || indice >= int(FFilas.size()))
        return;
    FCursor = indice;
    FValorGuardado.clear();
    FTextoAnterior = currentText();
}

// --- Pickers with a fixed query --------------------------------------------

TRxKqLookupEdit_Provincias::TRxKqLookupEdit_Provincias(QWidget *parent) : TRxKqLookupEdit(parent)
{
    SetDatabasename(QStringLiteral("beta"));
}

void TRxKqLookupEdit_Provincias::SetDatabasename(const QString &name)
{
    TRxKqLookupEdit::SetDatabasename(name);
    SetLookupDisplay(QStringLiteral("Provincia"));
    SetLookupField(QStringLiteral("IdProvincia"));
    SetSQL(QStringLiteral("select * from provincias where ") + PaisEnUso(QStringLiteral("pais"), QStringLiteral("provincias")));
}

TRxKqLookupEdit_FiltroProvincias::TRxKqLookupEdit_FiltroProvincias(QWidget *parent) : TRxKqLookupEdit(parent)
{
    SetMuestraClave(true);
    SetDatabasename(QStringLiteral("beta"));
}

void TRxKqLookupEdit_FiltroProvincias::SetDatabasename(const QString &name)
{
    TRxKqLookupEdit::SetDatabasename(name);
    SetLookupDisplay(QStringLiteral("Provincia"));
    SetLookupField(QStringLiteral("IdProvincia"));
    // Looked up per province in the portfolio's place index: a join would
    // read the whole portfolio.
    SetSQL(QStringLiteral("select distinct provincias.Provincia as Provincia,provincias.IdProvincia as IdProvincia "
                          "from provincias where ")
           + PaisEnUso(QStringLiteral("provincias.pais"), QStringLiteral("provincias"))
           + QStringLiteral(" and exists (select 1 from fminm where fminm.cod_prov=provincias.idprovincia)"));
}

namespace {
const char *const kFiltroPueblos =
    "select distinct pueblos.pueblo as Pueblo,pueblos.IdPueblo as IdPueblo from pueblos "
    "where exists (select 1 from fminm where fminm.cod_prov=pueblos.RefProvincia and fminm.cod_pob=pueblos.idpueblo) "
    "and ";
}

TRxKqLookupEdit_Pueblos::TRxKqLookupEdit_Pueblos(QWidget *parent) : TRxKqLookupEdit(parent)
{
    SetDatabasename(QStringLiteral("beta"));
}

void TRxKqLookupEdit_Pueblos::SetDatabasename(const QString &name)
{
    TRxKqLookupEdit::SetDatabasename(name);
    SetLookupDisplay(QStringLiteral("Pueblo"));
    SetLookupField(QStringLiteral("IdPueblo"));
    SetSQL(QStringLiteral("select * from pueblos where ") + PaisEnUso(QStringLiteral("pais"), QStringLiteral("pueblos")));
}

void TRxKqLookupEdit_Pueblos::CambioEnlace(TRxKqLookupEdit *origen)
{
    SetSQL(QStringLiteral("select * from pueblos where ") + PaisEnUso(QStringLiteral("pais"), QStringLiteral("pueblos"))
               + QStringLiteral(" and RefProvincia=?"),
           {ClaveProvincia(origen)});
}

TRxKqLookupEdit_FiltroPueblos::TRxKqLookupEdit_FiltroPueblos(QWidget *parent) : TRxKqLookupEdit(parent)
{
    SetMuestraClave(true);
    SetDatabasename(QStringLiteral("beta"));
}

void TRxKqLookupEdit_FiltroPueblos::SetDatabasename(const QString &name)
{
    TRxKqLookupEdit::SetDatabasename(name);
    SetLookupDisplay(QStringLiteral("Pueblo"));
    SetLookupField(QStringLiteral("IdPueblo"));
    SetSQL(QLatin1String(kFiltroPueblos) + PaisEnUso(QStringLiteral("pueblos.pais"), QStringLiteral("pueblos")));
}

void TRxKqLookupEdit_FiltroPueblos::CambioEnlace(TRxKqLookupEdit *origen)
{
    SetSQL(QLatin1String(kFiltroPueblos) + PaisEnUso(QStringLiteral("pueblos.pais"), QStringLiteral("pueblos"))
               + QStringLiteral(" and pueblos.RefProvincia=?"),
           {ClaveProvincia(origen)});
}
