#pragma once
// Runs the life of one record on a form: load, save, new, delete, previous,
// next, and the question before edits are lost. It knows no tables or
// controls; each step fires an event that the form binds. An unbound event
// does nothing.
//
// Errors: Grabar never throws; it reports a failed save (message box, result
// false, record still marked modified). The other sequences close the data
// they opened and then let the exception go on to the caller's command,
// which shows it.
//
// Grabar and PreguntarGrabar first take the text typed into the focused
// editor of the form that owns the controller (uedicion.h): the save may
// come from a tool-bar button or a key, which leave the focus where it is.
#include <QObject>
#include <QString>
#include <functional>

class TkqCtrlTable : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Modificado READ Modificado)
public:
    using TkqControlevent = std::function<void()>;
    using TkqModificacionEvent = std::function<void(bool valor)>;
    using TkqMoveEvent = std::function<void(bool marca)>;
    using TkqOperacionEvent = std::function<void(bool &ok)>;

    explicit TkqCtrlTable(QObject *parent = nullptr);

    // True while the controls hold edits that are not saved.
    bool Modificado() const { return m_modificado; }
    // Fires onModificaciones (on every call), then stores the value.
    void SetModificado(bool valor);

    // Steps.
    void AbreDatos();
    void CerrarDatos();
    bool Localizar();          // false when unbound or the handler leaves ok alone
    void CargarDatos();        // event, then SetModificado(false)
    void GrabarDatos();        // event, then SetModificado(false)
    void DatosDefault();       // event, then SetModificado(false)
    void ModoEditarRecord();
    void ModoNuevoRecord();
    void Post();
    void Cancel();

    // Sequences.
    void Cargar();
    // True when the record was stored; on failure the message has been
    // shown and Modificado stays true.
    bool Grabar();
    // Asks to save when modified. False when the user chose to save and the
    // save failed: the caller must not discard the edits then.
    bool PreguntarGrabar();
    void Nuevo();
    void Anterior();
    void Siguiente();
    void Borrar();

    // Events, bound by the form.
    TkqControlevent onCargarDatos;
    TkqControlevent onGrabarDatos;
    TkqControlevent onAbreDatos;
    TkqControlevent onCerrarDatos;
    TkqControlevent onDatosDefault;
    TkqControlevent onModoNuevoRecord;
    TkqModificacionEvent onModificaciones;
    TkqControlevent onModoEditarRecord;
    TkqMoveEvent onAnterior;
    TkqMoveEvent onSiguiente;
    TkqControlevent onPost;
    TkqControlevent onCancel;
    TkqOperacionEvent onLocalizar;
    TkqControlevent onDelete;

private:
    // The pending text of the form's focused editor; an editor whose text
    // cannot be read marks the record modified and raises.
    void TomarEdicion();
    // AbreDatos, body, CerrarDatos; the data are closed also when the body
    // throws, and the exception goes on.
    void conDatos(const std::function<void()> &cuerpo);
    void Mover(const TkqMoveEvent &evento, bool marca);

    bool m_modificado = false;
    // Handed to onAnterior / onSiguiente; nothing sets them.
    bool m_marcaAnterior = false;
    bool m_marcaSiguiente = false;
};
