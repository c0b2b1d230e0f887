#pragma once
// "Start with the computer" check box: checked while the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<id>.desktop starts this program. Only a click
// writes or deletes the entry; a write that fails puts the box back and
// says so.
#include <QCheckBox>

class TkqAutoRunCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId)
public:
    explicit TkqAutoRunCheckBox(QWidget *parent = nullptr);
    explicit TkqAutoRunCheckBox(const QString &text, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    // Sets the entry's name and shows whether it is in place.
    void setId(const QString &id);
    // Checks the box exactly when the entry starts the running program.
    void Loaded();

    // Path of the running program, as the entry names it.
    static QString ProgramaActual();
    // "$XDG_CONFIG_HOME/autostart/<id>.desktop" (~/.config when unset).
    static QString FicheroEntrada(const QString &id);
    // The program an entry starts (its Exec's first argument), empty when
    // the entry is missing, unreadable, hidden or has no Exec.
    static QString ProgramaEntrada(const QString &fichero);
    // Exec value for a program path, quoted and escaped as Desktop Entry
    // files require; ExecPrograma reads it back.
    static QString EscaparExec(const QString &programa);
    static QString ExecPrograma(const QString &exec);

    static bool EscribirEntrada(const QString &id, const QString &programa, QString *error);
    static bool BorrarEntrada(const QString &id, QString *error);

protected:
    void nextCheckState() override;

private:
    QString m_id;
};
