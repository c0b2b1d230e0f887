#pragma once
// One service for every modal message and question of the suite. Tests
// replace it with scripted answers, so nothing waits for a person.
#include <QString>
#include <QList>
#include <QStringList>
#include <QPointer>
#include <memory>

class QWidget;

// Button codes of the suite's message dialog.
enum : int { mbYes = 0, mbNo = 1, mbOK = 2 };

// Icons of the standard message box.
enum class MsgIcon { None, Information, Warning, Error, Question };

class DialogService {
public:
    virtual ~DialogService() = default;

    // The suite's own dialog: returns the code of the pressed button.
    // type 0: confirmation of a deletion; 2: other questions and errors.
    virtual int mensajeDlg(const QString &text, int type, const QList<int> &buttons, int number);
    // The standard message box with a single OK.
    virtual void showMessage(const QString &text);
    // The standard box with Yes/No (or other codes); returns a button code.
    virtual int question(const QString &text, MsgIcon icon, const QList<int> &buttons);

    static DialogService &instance();
    // Installs a replacement (tests); null restores the interactive one.
    static void setInstance(std::shared_ptr<DialogService> service);

    // Texts of the suite use "\r" as line break.
    static QString displayText(const QString &text);

    // The window a box opens over: the one given by the innermost
    // DialogParent, else the modal dialog on top (a borderless one the
    // window manager has not activated included), else the active window.
    static QWidget *parentWindow();
};

// While it lives, the service's boxes open over `parent`'s window:
//   { DialogParent over(this); ShowMessage(text); }
class DialogParent {
public:
    explicit DialogParent(QWidget *parent);
    ~DialogParent();
    DialogParent(const DialogParent &) = delete;
    DialogParent &operator=(const DialogParent &) = delete;

private:
    QPointer<QWidget> m_previous;
};

// Answers questions from a queue and records everything shown.
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        QString kind;   // "mensajeDlg", "message", "question"
        QString text;
        int type = -1;
        QList<int> buttons;
        int number = 0;
        int answer = -1;
    };
    QList<int> answers;       // consumed in order; when empty the first button is pressed
    QList<Shown> shown;

    int mensajeDlg(const QString &text, int type, const QList<int> &buttons, int number) override;
    void showMessage(const QString &text) override;
    int question(const QString &text, MsgIcon icon, const QList<int> &buttons) override;

    QStringList texts() const;

private:
    int next(const QList<int> &buttons);
};

// Shorthands used everywhere.
inline void ShowMessage(const QString &text) { DialogService::instance().showMessage(text); }
inline void ShowMessage(QWidget *parent, const QString &text)
{
    const DialogParent over(parent);
    ShowMessage(text);
}
