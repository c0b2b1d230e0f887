#include "kqedit.h"

#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>

#include "kqdialogs.h"
#include "kqfichero.h"
#include "umsg.h"
#include "upath.h"

namespace {
const quint32 ColorFoco = 0xFFFFEE;
const quint32 ColorDeshabilitado = 0xEEEEEE;
const quint32 ColorBlanco = 0xFFFFFF;
}

TkqEditCustom::TkqEditCustom(QWidget *parent)
    : QLineEdit(parent),
      FFichero(QDir(DirectorioPrograma()).filePath(QStringLiteral("comandos.ini"))),
      FColor(ColorDesdeEntero(ColorBlanco))
{
    Pintar();
}

void TkqEditCustom::SetColor(const QColor &c)
{
    FColor = c;
    Pintar();
}

QColor TkqEditCustom::ColorActual() const
{
    return palette().color(QPalette::Base);
}

void TkqEditCustom::Pintar()
{
    QColor c = FColor;
    if (!isEnabled())
        c = ColorDesdeEntero(ColorDeshabilitado);
    else if (hasFocus())
        c = ColorDesdeEntero(ColorFoco);
    if (palette().color(QPalette::Base) == c)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

bool TkqEditCustom::ConHistorial() const
{
    // Passwords never go into a history file, nor come out of one.
    return echoMode() == QLineEdit::Normal && !objectName().isEmpty();
}

void TkqEditCustom::CargarHistorial()
{
    FHistorial.clear();
    if (!ConHistorial())
        return;
    // Entries are com0..com(N-1), N being the number of keys whatever their names.
    const int n = FFichero.sectionKeys(objectName()).size();
    for (int i = 0; i < n; ++i)
        FHistorial << FFichero.readString(objectName(), QStringLiteral("com%1").arg(i));
}

void TkqEditCustom::GrabarHistorial()
{
    // The file keeps no blanks around a value, so the entries read back
    // have none: a text is compared, and stored, the same way.
    const QString entrada = text().trimmed();
    // An empty text is no history: it completes nothing.
    if (entrada.isEmpty() || !ConHistorial() || FHistorial.contains(entrada))
        return;
    try {
        FFichero.writeString(objectName(), QStringLiteral("com%1").arg(FHistorial.size()), entrada);
    } catch (const std::exception &e) {
        // On a full disk the history waits for the next time quietly: the
        // save the user is making says the disk is full, in one box.
        const QString motivo = QString::fromStdString(e.what());
        if (!FaltaEspacio(motivo))
            ShowMessage(motivo);
    }
}

void TkqEditCustom::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (e->reason() != Qt::PopupFocusReason)
        CargarHistorial();
    Pintar();
}

void TkqEditCustom::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Pintar();
    if (e->reason() != Qt::PopupFocusReason)
        GrabarHistorial();
}

void TkqEditCustom::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        Pintar();
}

void TkqEditCustom::keyPressEvent(QKeyEvent *e)
{
    const QString tecla = e->text();
    if (isReadOnly() || tecla.size() != 1 || tecla.at(0).unicode() < 32 || tecla.at(0).unicode() == 127) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar c = tecla.at(0);
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const QString actual = text();

    if (FOptions.testFlag(eoAutoMayuscula) && c >= u'a' && c <= u'z'
        && (caret == 0 || actual.at(caret - 1) == u' '))
        c = c.toUpper();

    if (FOptions.testFlag(eoRecordatorio) && ConHistorial()) {
        const QString prefijo = actual.left(caret) + c;
        for (const QString &entrada : std::as_const(FHistorial)) {
            if (!entrada.startsWith(prefijo))
                continue;
            // Replace from the caret on, so the change counts as typed (undo, textEdited).
            setSelection(caret, actual.size() - caret);
            insert(entrada.mid(caret));
            const int largo = text().size();
            if (largo > caret + 1)
                setSelection(largo, -(largo - caret - 1));
            e->accept();
            return;
        }
    }

    if (c == tecla.at(0)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QKeyEvent cambiada(e->type(), e->key(), e->modifiers(), QString(c), e->isAutoRepeat(), e->count());
    QLineEdit::keyPressEvent(&cambiada);
    e->setAccepted(cambiada.isAccepted());
}
