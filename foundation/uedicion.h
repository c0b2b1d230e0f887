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
};

// TomarEdicion of the editor that has the focus in `forma`: the focused
// widget itself or the one that holds it (a picture panel holds its
// description's edit). Nothing when the focus is elsewhere.
void TomarEdicionPendiente(QWidget *forma);
