#include "kqCtrlTb.h"

#include <QWidget>
#include <exception>

#include "kqcomando.h"
#include "kqdialogs.h"
#include "uedicion.h"
#include "ulog.h"

namespace {

QString textoError(std::exception_ptr e)
{
    const QString t = TextoExcepcion(e);
    qCWarning(lcFoundation).noquote() << t;
    return t;
}

// Runs a clean-up step while another error is already on its way: that
// first error is the one worth reporting.
template <class F>
void sinErrores(F &&paso)
{
    try {
        paso();
    } catch (...) {
        qCWarning(lcFoundation).noquote() << "clean-up after an error failed too:"
                                          << TextoExcepcion(std::current_exception());
    }
}

} // namespace

TkqCtrlTable::TkqCtrlTable(QObject *parent)
    : QObject(parent)
{
}

void TkqCtrlTable::SetModificado(bool valor)
{
    if (onModificaciones)
        onModificaciones(valor);
    m_modificado = valor;
}

void TkqCtrlTable::AbreDatos()
{
    if (onAbreDatos)
        onAbreDatos();
}

void TkqCtrlTable::CerrarDatos()
{
    if (onCerrarDatos)
        onCerrarDatos();
}

bool TkqCtrlTable::Localizar()
{
    bool ok = false;
    if (onLocalizar)
        onLocalizar(ok);
    return ok;
}

void TkqCtrlTable::CargarDatos()
{
    if (onCargarDatos)
        onCargarDatos();
    SetModificado(false);
}

void TkqCtrlTable::GrabarDatos()
{
    if (onGrabarDatos)
        onGrabarDatos();
    SetModificado(false);
}

void TkqCtrlTable::DatosDefault()
{
    if (onDatosDefault)
        onDatosDefault();
    SetModificado(false);
}

void TkqCtrlTable::ModoEditarRecord()
{
    if (onModoEditarRecord)
        onModoEditarRecord();
}

void TkqCtrlTable::ModoNuevoRecord()
{
    if (onModoNuevoRecord)
        onModoNuevoRecord();
}

void TkqCtrlTable::Post()
{
    if (onPost)
        onPost();
}

void TkqCtrlTable::Cancel()
{
    if (onCancel)
        onCancel();
}

void TkqCtrlTable::conDatos(const std::function<void()> &cuerpo)
{
    AbreDatos();
    try {
        cuerpo();
    } catch (...) {
        sinErrores([this] { CerrarDatos(); });
        throw;
    }
    CerrarDatos();
}

void TkqCtrlTable::Cargar()
{
    conDatos([this] {
        Localizar();
        CargarDatos();
    });
}

void TkqCtrlTable::TomarEdicion()
{
    try {
        TomarEdicionPendiente(qobject_cast<QWidget *>(parent()));
    } catch (...) {
        // Text the form cannot store is an edit not saved.
        SetModificado(true);
        throw;
    }
}

bool TkqCtrlTable::Grabar()
{
    bool abierto = false;
    bool enEdicion = false;
    try {
        TomarEdicion();
        AbreDatos();
        abierto = true;
        const bool encontrado = Localizar();
        enEdicion = true;   // a half-done edit or append is cancelled too
        if (encontrado)
            ModoEditarRecord();
        else
            ModoNuevoRecord();
        // The flag is cleared only once the row is stored, so a failed save
        // leaves the record marked modified.
        if (onGrabarDatos)
            onGrabarDatos();
        Post();
        enEdicion = false;
        SetModificado(false);
        abierto = false;
        CerrarDatos();
        return true;
    } catch (...) {
        const QString texto = textoError(std::current_exception());
        if (enEdicion)
            sinErrores([this] { Cancel(); });
        if (abierto)
            sinErrores([this] { CerrarDatos(); });
        ShowMessage(qobject_cast<QWidget *>(parent()), texto);
        return false;
    }
}

bool TkqCtrlTable::PreguntarGrabar()
{
    // Typed text nothing has marked yet counts; one that cannot be read is
    // reported by the save the answer Yes runs.
    try {
        TomarEdicion();
    } catch (...) {
        qCInfo(lcFoundation).noquote() << "pending edit not taken:" << TextoExcepcion(std::current_exception());
    }
    if (!m_modificado)
        return true;
    const int r = DialogService::instance().question(QStringLiteral("¿El registro se ha modificado, ¿Grabar?"),
                                                     MsgIcon::Information, {mbYes, mbNo});
    if (r == mbYes)
        return Grabar();
    return true;
}

void TkqCtrlTable::Nuevo()
{
    if (!PreguntarGrabar())
        return;
    DatosDefault();
}

void TkqCtrlTable::Mover(const TkqMoveEvent &evento, bool marca)
{
    if (!PreguntarGrabar())
        return;
    conDatos([&] {
        Localizar();
        if (evento)
            evento(marca);
        CargarDatos();
    });
}

void TkqCtrlTable::Anterior()
{
    Mover(onAnterior, m_marcaAnterior);
}

void TkqCtrlTable::Siguiente()
{
    Mover(onSiguiente, m_marcaSiguiente);
}

void TkqCtrlTable::Borrar()
{
    const int r = DialogService::instance().question(QStringLiteral("¿Desea borrar el registro actual?"),
                                                     MsgIcon::Warning, {mbYes, mbNo});
    if (r != mbYes)
        return;
    conDatos([this] {
        // A record that is not stored has nothing to delete; the cursor
        // then stands on some other row, which must survive.
        if (Localizar() && onDelete)
            onDelete();
        CargarDatos();
    });
}
