#pragma once
// Editors whose typed text becomes their value only when it is taken: on
// leaving the editor (a date box, a picture's description). A save reached
// without moving the focus (a tool-bar button, a key, a question answered)
// would store the value from before the typing, so such an editor
// implements TEdicionPendiente, and the record controller takes the
// pending text of the editor that has the focus before every save.
class QWidget;

class TEdicionPendiente {
public:
    virtual ~TEdicionPendiente() = default;
    // Makes the typed text the editor's value. Raises, naming the field,
    // when the text cannot be read; the editor then keeps it as typed.
    virtual void TomarEdicion() = 0;
    // The editor was left showing typed text it could not take (kept so,
    // marked, for the user to correct): a save must not go through on the
    // value it still holds.
    virtual bool EdicionRetenida() const { return false; }
};

// TomarEdicion of the editor that has the focus in `forma` (the focused
// widget itself or the one that holds it: a picture panel holds its
// description's edit), then of every editor of `forma` left with text it
// could not take.
void TomarEdicionPendiente(QWidget *forma);
