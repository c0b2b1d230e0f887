#include "kqedit.h"

#include <QDir>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <climits>

#include "kqdialogs.h"
#include "kqfichero.h"
#include "kqmemo.h"
#include "umsg.h"
#include "upath.h"

namespace {
const quint32 ColorFoco = 0xFFFFEE;
const quint32 ColorDeshabilitado = 0xEEEEEE;
const quint32 ColorBlanco = 0xFFFFFF;

// A key held with Ctrl is a command, never text, as QLineEdit reads it.
bool Atajo(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    return m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier);
}
} // namespace

// ---------------------------------------------------------------- TkqEditLimitado

TkqEditLimitado::TkqEditLimitado(QWidget *parent) : QLineEdit(parent) {}

int TkqEditLimitado::Sitio() const
{
    if (FMaxLength <= 0)
        return INT_MAX;
    return FMaxLength - int(text().size() - selectedText().size());
}

void TkqEditLimitado::Pegar(QClipboard::Mode modo)
{
    const QString texto = QGuiApplication::clipboard()->text(modo);
    // An empty clipboard pasted over a selection deletes it, as in any edit.
    const QString cabe = texto.isEmpty() ? texto : PrimerosCaracteres(texto, Sitio());
    if (cabe.isEmpty() && (!texto.isEmpty() || !hasSelectedText()))
        return;   // nothing fits: the selection stays as it is
    insert(cabe);
}

void TkqEditLimitado::keyPressEvent(QKeyEvent *e)
{
    if (FMaxLength > 0 && !isReadOnly()) {
        if (e->matches(QKeySequence::Paste)) {
            Pegar(QClipboard::Clipboard);
            e->accept();
            return;
        }
        const QString t = e->text();
        if (!Atajo(e) && !t.isEmpty() && t.at(0).isPrint() && t.size() > Sitio()) {
            e->accept();   // refused, as a full QLineEdit refuses it
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TkqEditLimitado::inputMethodEvent(QInputMethodEvent *e)
{
    std::unique_ptr<QInputMethodEvent> recortado;
    if (FMaxLength > 0 && !e->commitString().isEmpty())
        recortado = EntradaQueCabe(*e, Sitio());
    QLineEdit::inputMethodEvent(recortado ? recortado.get() : e);
}

void TkqEditLimitado::dropEvent(QDropEvent *e)
{
    // Text moved within the box makes it no longer.
    if (FMaxLength <= 0 || isReadOnly() || e->source() == this || !e->mimeData()->hasText()) {
        QLineEdit::dropEvent(e);
        return;
    }
    const QString cabe = PrimerosCaracteres(e->mimeData()->text(), FMaxLength - int(text().size()));
    if (cabe.isEmpty()) {
        e->ignore();
        return;
    }
    QMimeData recortado;
    recortado.setText(cabe);
    QDropEvent otro(e->position(), e->possibleActions(), &recortado, e->buttons(), e->modifiers(), e->type());
    otro.setDropAction(e->dropAction());
    QLineEdit::dropEvent(&otro);
    e->setDropAction(otro.dropAction());
    e->setAccepted(otro.isAccepted());
}

void TkqEditLimitado::mouseReleaseEvent(QMouseEvent *e)
{
    // The middle button pastes the X11 selection.
    if (FMaxLength > 0 && !isReadOnly() && e->button() == Qt::MiddleButton
        && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        Pegar(QClipboard::Selection);
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TkqEditLimitado::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu's paste is the action wired to paste() (by name in this Qt).
    if (FMaxLength > 0)
        for (QAction *a : menu->actions())
            if (disconnect(a, SIGNAL(triggered()), this, SLOT(paste()))
                || disconnect(a, &QAction::triggered, this, &QLineEdit::paste))
                connect(a, &QAction::triggered, this, [this] { Pegar(QClipboard::Clipboard); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// ---------------------------------------------------------------- TkqEditCustom

TkqEditCustom::TkqEditCustom(QWidget *parent)
    : TkqEditLimitado(parent),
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
    TkqEditLimitado::focusInEvent(e);
    if (e->reason() != Qt::PopupFocusReason)
        CargarHistorial();
    Pintar();
}

void TkqEditCustom::focusOutEvent(QFocusEvent *e)
{
    TkqEditLimitado::focusOutEvent(e);
    Pintar();
    if (e->reason() != Qt::PopupFocusReason)
        GrabarHistorial();
}

void TkqEditCustom::changeEvent(QEvent *e)
{
    TkqEditLimitado::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        Pintar();
}

void TkqEditCustom::keyPressEvent(QKeyEvent *e)
{
    const QString tecla = e->text();
    if (isReadOnly() || Atajo(e) || tecla.size() != 1 || tecla.at(0).unicode() < 32 || tecla.at(0).unicode() == 127) {
        TkqEditLimitado::keyPressEvent(e);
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
            // The completed text is the entry: one longer than the box holds is no completion.
            if (!entrada.startsWith(prefijo) || (MaxLength() > 0 && entrada.size() > MaxLength()))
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
        TkqEditLimitado::keyPressEvent(e);
        return;
    }
    QKeyEvent cambiada(e->type(), e->key(), e->modifiers(), QString(c), e->isAutoRepeat(), e->count());
    TkqEditLimitado::keyPressEvent(&cambiada);
    e->setAccepted(cambiada.isAccepted());
}
