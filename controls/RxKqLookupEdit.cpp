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

#include "kqcontroles.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqsqlite.h"
#include "umarca.h"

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

// A name as typed and as listed compare without accents and case:
// "malaga" names "Málaga". A typographic apostrophe is the plain one.
QString Plegar(const QString &texto)
{
    const QString d = texto.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c == QChar(0x2019) ? QChar(u'\'') : c;
    return out.toCaseFolded();
}

// The articles that place names carry before them ("A Coruña", "La Rioja")
// or, in the official lists, after a comma ("Roda, La", "Hospitalet de
// Llobregat, L'"): Spanish, Catalan and Galician.
bool EsArticulo(const QString &plegado)
{
    static const QStringList articulos = {
        QStringLiteral("el"), QStringLiteral("la"), QStringLiteral("lo"), QStringLiteral("los"),
        QStringLiteral("las"), QStringLiteral("l'"), QStringLiteral("els"), QStringLiteral("les"),
        QStringLiteral("es"), QStringLiteral("sa"), QStringLiteral("ses"), QStringLiteral("s'"),
        QStringLiteral("a"), QStringLiteral("o"), QStringLiteral("as"), QStringLiteral("os")};
    return articulos.contains(plegado);
}

// The other ways people write a name with an article: "Roda, La" as
// "La Roda" or "Roda", "A Coruña" as "Coruña".
QStringList OtrasFormas(const QString &nombre)
{
    const qsizetype coma = nombre.lastIndexOf(QLatin1String(", "));
    if (coma > 0) {
        const QString articulo = nombre.mid(coma + 2).trimmed();
        const QString resto = nombre.left(coma).trimmed();
        if (!resto.isEmpty() && EsArticulo(Plegar(articulo))) {
            const bool apostrofo = articulo.endsWith(u'\'') || articulo.endsWith(QChar(0x2019));
            return {apostrofo ? articulo + resto : articulo + u' ' + resto, resto};
        }
        return {};
    }
    const QString plegado = Plegar(nombre);
    for (const QLatin1String apostrofo : {QLatin1String("l'"), QLatin1String("s'")})
        if (plegado.startsWith(apostrofo) && nombre.size() > 2)
            return {nombre.mid(2).trimmed()};
    const qsizetype blanco = nombre.indexOf(u' ');
    if (blanco > 0 && blanco + 1 < nombre.size() && EsArticulo(Plegar(nombre.left(blanco))))
        return {nombre.mid(blanco + 1).trimmed()};
    return {};
}

// How many characters of `forma` the first `plegados` folded characters
// cover, with the accents of the last one; -1 when they end inside one.
qsizetype LargoSinPlegar(const QString &forma, qsizetype plegados)
{
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < forma.size() && n < plegados) {
        const qsizetype paso = forma.at(i).isHighSurrogate() && i + 1 < forma.size() ? 2 : 1;
        n += Plegar(forma.mid(i, paso)).size();
        i += paso;
    }
    if (n != plegados)
        return -1;
    while (i < forma.size() && Plegar(forma.mid(i, 1)).isEmpty())
        ++i;
    return i;
}

// The error of a list that could not be read; a database held by another
// program is said so in the suite's words.
EDatabaseError ErrorLista(const QSqlError &e)
{
    if (BaseOcupada(e))
        return EDatabaseError(TextoBaseOcupada(QStringLiteral("No se puede leer la lista de lugares")));
    return EDatabaseError(e.text());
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
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (FMarcado)
            actualizarMarca();
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, &TRxKqLookupEdit::textoEditado);
    connect(this, &QComboBox::currentIndexChanged, this, &TRxKqLookupEdit::indiceCambiado);
    connect(this, &QComboBox::activated, this, &TRxKqLookupEdit::comprobarDesdeEvento);
}

TRxKqLookupEdit::~TRxKqLookupEdit() = default;

QString TRxKqLookupEdit::GetValor() const
{
    if (!FActiva)
        return {};
    const QString texto = currentText();
    if (FMuestraClave && !FValorGuardado.isEmpty() && texto == FTextoGuardado)
        return FValorGuardado;
    const int fila = filaDelTexto(texto);
    if (fila >= 0)
        return FFilas[size_t(fila)].clave;
    if (FMuestraClave)
        return {};
    if (FCursor >= 0 && FCursor < int(FFilas.size()))
        return FFilas[size_t(FCursor)].clave;
    return {};   // a key that names no place is not given back unseen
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
    // A key that no row has is remembered, so a save can refuse the empty
    // box that stands for it; only a filter picker shows it and gives it.
    FValorGuardado = fila < 0 ? valor : QString();
    FTextoGuardado.clear();
    if (FMuestraClave && fila < 0) {
        FTextoGuardado = valor.isEmpty() ? QString() : NombreClave(valor);
        if (FTextoGuardado.isEmpty())
            FTextoGuardado = valor;
        ActualizandoGuard g(FActualizando);
        setEditText(FTextoGuardado);
        FTextoAnterior = FTextoGuardado;
    }
    ComprobarCambio();
}

QString TRxKqLookupEdit::NombreClave(const QString &) const
{
    return {};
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

void TRxKqLookupEdit::SetComboEnlace(TRxKqLookupEdit *enlace)
{
    FComboEnlace = enlace;
    FEnlaceAvisado = false;
    if (enlace)
        enlace->FOrigenEnlace = this;
}

void TRxKqLookupEdit::CambioEnlace(TRxKqLookupEdit *)
{
}

void TRxKqLookupEdit::SetSQL(const QString &sql, const QVariantList &valores)
{
    if (!FActiva) {
        Cerrar();
        FSQL = sql;
        FValores = valores;
        return;
    }
    // The rows shown stay until the new ones are read: a query that fails
    // (a busy database) leaves the picker as it was.
    const QString antes = FSQL;
    const QVariantList valoresAntes = FValores;
    FSQL = sql;
    FValores = valores;
    try {
        Abrir();
    } catch (...) {
        FSQL = antes;
        FValores = valoresAntes;
        throw;
    }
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
            throw ErrorLista(q.lastError());
        for (const QVariant &v : FValores)
            q.addBindValue(v);
        if (!q.exec())
            throw ErrorLista(q.lastError());
        const QSqlRecord rec = q.record();
        const int iNombre = rec.indexOf(FLookupDisplay);
        const int iClave = rec.indexOf(FLookupField);
        if (iNombre < 0)
            throw EDatabaseError(QStringLiteral("Campo no encontrado: %1").arg(FLookupDisplay));
        if (iClave < 0)
            throw EDatabaseError(QStringLiteral("Campo no encontrado: %1").arg(FLookupField));
        while (q.next())
            filas.push_back({q.value(iClave).toString(), q.value(iNombre).toString()});
        if (q.lastError().isValid())
            throw ErrorLista(q.lastError());
    }

    // Names in Spanish order ("Álava" with the A's, "ñ" after "n"), which
    // SQLite's own ordering does not give. Every picker of the window opens
    // on start-up: the collator is made once.
    static const QCollator orden{QLocale(QLocale::Spanish, QLocale::Spain)};
    std::stable_sort(filas.begin(), filas.end(), [](const TFila &a, const TFila &b) {
        return orden.compare(a.nombre, b.nombre) < 0;
    });

    FFilas = std::move(filas);
    FFormas.clear();
    FActiva = true;
    FValorGuardado.clear();
    FTextoGuardado.clear();
    llenarLista();
    mostrarFila(FFilas.empty() ? -1 : 0);
}

void TRxKqLookupEdit::Cerrar()
{
    FActiva = false;
    FFilas.clear();
    FFormas.clear();
    FValorGuardado.clear();
    FTextoGuardado.clear();
    llenarLista();
    mostrarFila(-1);
}

void TRxKqLookupEdit::ComprobarCambio()
{
    const QString texto = currentText();
    // A record picker's towns follow it from the first check on, an empty
    // province included: a town key alone names a town of any province.
    // The portfolio filter lists every used town until a province is shown.
    const bool primera = !FEnlaceAvisado && !FMuestraClave;
    if (FComboEnlace && (texto != FUltimoTexto || primera)) {
        FComboEnlace->CambioEnlace(this);
        FEnlaceAvisado = true;
    }
    FUltimoTexto = texto;
}

// Whether the box shows the place held: its row's name, or for a key no
// row has, what a filter picker shows for it. No other picker shows such a
// key, so its empty box shows only the lack of a place.
bool TRxKqLookupEdit::muestraLoRetenido(const QString &texto) const
{
    if (FCursor >= 0 && FCursor < int(FFilas.size()))
        return FFilas[size_t(FCursor)].nombre == texto;
    if (FMuestraClave)
        return texto == FTextoGuardado;
    return texto.isEmpty() && FValorGuardado.isEmpty();
}

void TRxKqLookupEdit::ConfirmarTexto()
{
    // The portfolio's filter gives what it shows, whatever that is.
    if (!FMuestraClave && FActiva) {
        const QString texto = currentText();
        const int fila = filaDelTexto(texto);
        if (fila >= 0) {
            if (fila != FCursor || FFilas[size_t(fila)].nombre != texto)
                mostrarFila(fila);
            FValorGuardado.clear();
        } else if (texto.isEmpty() && FCasillaVacia == TCasillaVacia::Admitir) {
            // Emptied on purpose: no place from now on; the change check
            // empties the linked towns.
            if (FCursor >= 0)
                mostrarFila(-1);
            FValorGuardado.clear();
            actualizarMarca();
        } else if (TextoSinLugar()) {
            // Kept as typed and marked, for the user to correct: putting
            // back the place held here would let the click on a save button
            // (which takes the focus first) store it unseen. The towns stay
            // those of the place held, so no change check.
            actualizarMarca();
            return;
        }
    }
    ComprobarCambio();
}

void TRxKqLookupEdit::AplicarCambio()
{
    if (TextoSinLugar()) {
        actualizarMarca();
        const QString texto = currentText();
        const QString campo = NombreCampo() == objectName() ? objectName()
                                                            : QStringLiteral("%1 (%2)").arg(NombreCampo(), objectName());
        if (texto.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: la casilla está vacía; elija un lugar de la lista.").arg(campo));
        // A town list with no province to follow holds no town.
        if (FOrigenEnlace && FOrigenEnlace->Activa() && FOrigenEnlace->currentText().isEmpty())
            throw EDatabaseError(QStringLiteral("%1: '%2' no está en la lista; elija antes la provincia.").arg(campo, texto));
        throw EDatabaseError(QStringLiteral("%1: '%2' no está en la lista.").arg(campo, texto));
    }
    ConfirmarTexto();
}

bool TRxKqLookupEdit::TextoSinLugar() const
{
    if (FMuestraClave || !FActiva)
        return false;
    const QString texto = currentText();
    if (texto.isEmpty() && FCasillaVacia == TCasillaVacia::Admitir)
        return false;
    return filaDelTexto(texto) < 0 && !muestraLoRetenido(texto);
}

// A box whose text names no place is marked until the text names one again.
void TRxKqLookupEdit::actualizarMarca()
{
    const bool marcar = TextoSinLugar();
    if (marcar == FMarcado)
        return;
    FMarcado = marcar;
    MarcarTextoRechazado(lineEdit(), marcar);
}

QString TRxKqLookupEdit::NombreCampo() const
{
    return NombreCaja(this);
}

void TRxKqLookupEdit::showPopup()
{
    if (!FActiva && !FSQL.isEmpty() && !EjecutarComando([this] { Abrir(); }, lcControls()))
        return;
    // The list opens on the row the box names, else on the place held.
    const int nombrada = filaDelTexto(currentText());
    const int fila = nombrada >= 0 ? nombrada : FCursor;
    if (fila >= 0 && fila != currentIndex()) {
        ActualizandoGuard g(FActualizando);
        setCurrentIndex(fila);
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
    EjecutarComando([this] { ConfirmarTexto(); }, lcControls());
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

// The row the text names (TFormas), else the first whose name begins with
// it, else the first with another form that does; accents and case aside.
// `forma` is the form found, for the rest of the name.
int TRxKqLookupEdit::buscarTexto(const QString &texto, QString *forma) const
{
    const QString buscado = Plegar(texto);
    const int fila = filaDelTexto(texto);
    if (fila >= 0) {
        const TFormas &f = formas(fila);
        *forma = f.nombre.texto;
        if (f.nombre.plegado != buscado)
            for (const TForma &o : f.otras)
                if (o.plegado == buscado)
                    *forma = o.texto;
        return fila;
    }
    for (int i = 0; i < int(FFilas.size()); ++i)
        if (formas(i).nombre.plegado.startsWith(buscado)) {
            *forma = formas(i).nombre.texto;
            return i;
        }
    for (int i = 0; i < int(FFilas.size()); ++i)
        for (const TForma &o : formas(i).otras)
            if (o.plegado.startsWith(buscado)) {
                *forma = o.texto;
                return i;
            }
    return -1;
}

const TRxKqLookupEdit::TFormas &TRxKqLookupEdit::formas(int fila) const
{
    if (FFormas.size() != FFilas.size()) {
        FFormas.clear();
        FFormas.reserve(FFilas.size());
        for (const TFila &f : FFilas) {
            TFormas formas{{f.nombre, Plegar(f.nombre)}, {}};
            for (const QString &otra : OtrasFormas(f.nombre))
                formas.otras.push_back({otra, Plegar(otra)});
            FFormas.push_back(std::move(formas));
        }
    }
    return FFormas[size_t(fila)];
}

// The row the text names, accents and case aside: the row shown in the
// list or the place held when their name is the text, else the first;
// failing the names, the same by the other ways they are written.
int TRxKqLookupEdit::filaDelTexto(const QString &texto) const
{
    if (texto.isEmpty())
        return -1;
    const QString buscado = Plegar(texto);
    const auto nombra = [&](int i, bool otras) {
        if (!otras)
            return formas(i).nombre.plegado == buscado;
        for (const TForma &o : formas(i).otras)
            if (o.plegado == buscado)
                return true;
        return false;
    };
    for (const bool otras : {false, true}) {
        for (const int i : {currentIndex(), FCursor})
            if (i >= 0 && i < int(FFilas.size()) && nombra(i, otras))
                return i;
        for (int i = 0; i < int(FFilas.size()); ++i)
            if (nombra(i, otras))
                return i;
    }
    return -1;
}

// A text set by the program that names a row chooses it; typing chooses
// nothing until the picker is left (ConfirmarTexto). An empty or unknown
// text leaves the place held as it is.
void TRxKqLookupEdit::textoCambiado(const QString &texto)
{
    if (FActualizando)
        return;
    const bool tecleado = FTecleado;
    FTecleado = false;
    if (tecleado || texto.isEmpty())
        return;
    const int fila = filaDelTexto(texto);
    if (fila < 0)
        return;
    FCursor = fila;
    FValorGuardado.clear();
    if (currentIndex() != fila && FFilas[size_t(fila)].nombre == texto) {
        ActualizandoGuard g(FActualizando);
        setCurrentIndex(fila);
    }
}

// Typing at the end completes the name of the located row after the
// letters typed, which stay as typed; deleting does not complete.
void TRxKqLookupEdit::textoEditado(const QString &texto)
{
    if (FActualizando)
        return;
    FTecleado = true;   // the text change that follows is this one
    const bool crece = texto.size() > FTextoAnterior.size();
    FTextoAnterior = texto;
    if (!crece || texto.isEmpty() || lineEdit()->cursorPosition() != texto.size())
        return;
    QString forma;
    const int fila = buscarTexto(texto, &forma);
    if (fila < 0)
        return;
    const qsizetype tecleado = LargoSinPlegar(forma, Plegar(texto).size());
    if (tecleado < 0)
        return;
    const QString completo = texto + forma.mid(tecleado);
    ActualizandoGuard g(FActualizando);
    setCurrentIndex(fila);
    lineEdit()->setText(completo);
    if (completo.size() > texto.size())
        lineEdit()->setSelection(int(texto.size()), int(completo.size() - texto.size()));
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
// The name of one key of a reference table, of the country in use; empty
// when there is none or it cannot be read (the key is shown instead).
QString NombreDe(const QString &conexion, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(QSqlDatabase::database(conexion, false));
    if (!q.prepare(sql))
        return {};
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qCWarning(lcControls).noquote() << "name not read:" << q.lastError().text();
        return {};
    }
    return q.next() ? q.value(0).toString() : QString();
}
} // namespace

QString TRxKqLookupEdit_FiltroProvincias::NombreClave(const QString &clave) const
{
    return NombreDe(Databasename(),
                    QStringLiteral("select Provincia from provincias where IdProvincia=? and ")
                        + PaisEnUso(QStringLiteral("pais"), QStringLiteral("provincias")),
                    {clave});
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

// A town is named only within the province its list follows: town keys
// repeat from one province to another.
QString TRxKqLookupEdit_FiltroPueblos::NombreClave(const QString &clave) const
{
    const QVariantList valores = ValoresSQL();
    if (valores.isEmpty() || valores.first().isNull())
        return {};
    return NombreDe(Databasename(),
                    QStringLiteral("select Pueblo from pueblos where IdPueblo=? and RefProvincia=? and ")
                        + PaisEnUso(QStringLiteral("pais"), QStringLiteral("pueblos")),
                    {clave, valores.first()});
}

void TRxKqLookupEdit_FiltroPueblos::CambioEnlace(TRxKqLookupEdit *origen)
{
    SetSQL(QLatin1String(kFiltroPueblos) + PaisEnUso(QStringLiteral("pueblos.pais"), QStringLiteral("pueblos"))
               + QStringLiteral(" and pueblos.RefProvincia=?"),
           {ClaveProvincia(origen)});
}
