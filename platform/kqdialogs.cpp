/*
 * Shows the suite's modal messages and questions through a replaceable DialogService. Each public
 * method picks an icon and the application name as title, then runBox builds a QMessageBox over
 * parentWindow() and maps the clicked button back to a suite code. DialogParent sets a
 * process-wide parent for the boxes opened while it lives and restores the previous one when
 * destroyed, so nested scopes stack. ScriptedDialogs answers from its queue and records each call
 * instead of showing anything.
 */
#include "kqdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
// Set by DialogParent; a window deleted meanwhile leaves it null.
QPointer<QWidget> &explicitParent()
{
    static QPointer<QWidget> p;
    return p;
}

std::shared_ptr<DialogService> &current()
{
    // Created at first use; setInstance swaps it, and callers of instance() keep a reference only
    // as long as that service stays installed.
    static std::shared_ptr<DialogService> s = std::make_shared<DialogService>();
    return s;
}

QString buttonText(int code)
{
    switch (code) {
    case mbYes: return QStringLiteral("&Sí");
    case mbNo: return QStringLiteral("&No");
    default: return QStringLiteral("Aceptar");
    }
}

int runBox(const QString &text, QMessageBox::Icon icon, const QList<int> &buttons, const QString &title)
{
    QMessageBox box(icon, title, DialogService::displayText(text), QMessageBox::NoButton,
                    DialogService::parentWindow());
    QList<QPair<QAbstractButton *, int>> map;
    for (int code : buttons) {
        // Yes and No get their own roles, and every other code is an accept button labelled
        // "Aceptar".
        auto role = code == mbNo ? QMessageBox::NoRole : (code == mbYes ? QMessageBox::YesRole : QMessageBox::AcceptRole);
        map << qMakePair(static_cast<QAbstractButton *>(box.addButton(buttonText(code), role)), code);
    }
    // With no codes the box gets a standard OK, which is not in `map`, so its click falls through
    // to the mbOK return below; otherwise the first listed code is the default button.
    if (buttons.isEmpty())
        box.addButton(QMessageBox::Ok);
    else
        box.setDefaultButton(static_cast<QPushButton *>(map.first().first));
    box.exec();
    for (const auto &p : map)
        if (p.first == box.clickedButton())
            return p.second;
    // Closed without a button: the last one (No where there is one) counts.
    return buttons.contains(mbNo) ? mbNo : (buttons.isEmpty() ? mbOK : buttons.last());
}
} // namespace

QString DialogService::displayText(const QString &text)
{
    QString t = text;
    // CRLF goes first so it becomes one break: "a\r\nb" gives "a\nb" rather than "a\n\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

int DialogService::mensajeDlg(const QString &text, int type, const QList<int> &buttons, int)
{
    // Type 0 always warns; any other type is a Question when Yes is offered, else Information.
    QMessageBox::Icon icon = type == 0 ? QMessageBox::Warning
                           : (buttons.contains(mbYes) ? QMessageBox::Question : QMessageBox::Information);
    return runBox(text, icon, buttons, QApplication::applicationName());
}

void DialogService::showMessage(const QString &text)
{
    runBox(text, QMessageBox::NoIcon, {mbOK}, QApplication::applicationName());
}

int DialogService::question(const QString &text, MsgIcon icon, const QList<int> &buttons)
{
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::Information: i = QMessageBox::Information; break;
    case MsgIcon::Warning: i = QMessageBox::Warning; break;
    case MsgIcon::Error: i = QMessageBox::Critical; break;
    case MsgIcon::Question: i = QMessageBox::Question; break;
    case MsgIcon::None: break;
    }
    return runBox(text, i, buttons, QApplication::applicationName());
}

QWidget *DialogService::parentWindow()
{
    // A box without a parent is placed by the window manager, often in a
    // corner of the screen far from the dialog it speaks of.
    if (QWidget *w = explicitParent())
        return w->window();
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

// The outer parent is saved, so nested DialogParents, destroyed in reverse order, hand it back.
DialogParent::DialogParent(QWidget *parent) : m_previous(explicitParent())
{
    explicitParent() = parent;
}

DialogParent::~DialogParent()
{
    explicitParent() = m_previous;
}

DialogService &DialogService::instance()
{
    return *current();
}

void DialogService::setInstance(std::shared_ptr<DialogService> service)
{
    // A null service installs a fresh interactive one.
    current() = service ? std::move(service) : std::make_shared<DialogService>();
}

int ScriptedDialogs::next(const QList<int> &buttons)
{
    // A queued answer is returned even when it is not among `buttons`.
    if (!answers.isEmpty())
        return answers.takeFirst();
    return buttons.isEmpty() ? mbOK : buttons.first();
}

int ScriptedDialogs::mensajeDlg(const QString &text, int type, const QList<int> &buttons, int number)
{
    Shown s{QStringLiteral("mensajeDlg"), text, type, buttons, number, next(buttons)};
    shown << s;
    return s.answer;
}

void ScriptedDialogs::showMessage(const QString &text)
{
    // Consumes no queued answer; the recorded answer is always mbOK.
    shown << Shown{QStringLiteral("message"), text, -1, {mbOK}, 0, mbOK};
}

int ScriptedDialogs::question(const QString &text, MsgIcon, const QList<int> &buttons)
{
    Shown s{QStringLiteral("question"), text, -1, buttons, 0, next(buttons)};
    shown << s;
    return s.answer;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}
