/*
 * A plain-text editor limited to FMaxLength characters. Sitio works out the room left, counting
 * the selection as freed because typing replaces it. Key presses that would exceed it are refused.
 * Input-method commits and pasted or dropped text are cut to fit, without splitting a surrogate
 * pair. Text set from code is not checked here.
 */
#include "kqmemo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

QString PrimerosCaracteres(const QString &texto, int n)
{
    // A room of zero or less gives empty text; this happens when a text longer than the limit was
    // set from code.
    if (texto.size() <= n)
        return texto;
    if (n <= 0)
        return {};
    // Cutting after a high surrogate would split a pair. With "a" and an emoji (3 code units), n =
    // 2 leaves only "a".
    if (texto.at(n - 1).isHighSurrogate())
        --n;
    return texto.left(n);
}

std::unique_ptr<QInputMethodEvent> EntradaQueCabe(const QInputMethodEvent &e, int sitio)
{
    const QString cabe = PrimerosCaracteres(e.commitString(), sitio);
    // Null tells the caller to pass the original event on unchanged.
    if (cabe == e.commitString())
        return nullptr;
    // Preedit text and attributes are kept; only the commit string is cut, with the same
    // replacement range.
    auto recortado = std::make_unique<QInputMethodEvent>(e.preeditString(), e.attributes());
    recortado->setCommitString(cabe, e.replacementStart(), e.replacementLength());
    return recortado;
}

namespace {

// Characters a key adds to the text, as the editor handles it.
int Anade(QKeyEvent *e)
{
    if (e == QKeySequence::InsertParagraphSeparator || e == QKeySequence::InsertLineSeparator)
        return 1;
    const QString t = e->text();
    // Keys with no printable text (arrows, shortcuts, Backspace) add nothing, so they pass even
    // when the text is full.
    if (t.isEmpty() || !(t.at(0).isPrint() || t.at(0) == u'\t'))
        return 0;
    return int(t.size());
}

} // namespace

TkqMemo::TkqMemo(QWidget *parent) : QPlainTextEdit(parent) {}

int TkqMemo::Sitio() const
{
    const QTextCursor c = textCursor();
    // For "abc", characterCount is 4 and largo is 3.
    const int largo = document()->characterCount() - 1;   // the last paragraph's end is no character
    // With a limit of 10, a 10-character text and 3 characters selected, the room is 10 − (10 − 3)
    // = 3.
    return FMaxLength - (largo - (c.selectionEnd() - c.selectionStart()));
}

void TkqMemo::keyPressEvent(QKeyEvent *e)
{
    if (FMaxLength > 0 && !isReadOnly()) {
        const int n = Anade(e);
        if (n > 0 && n > Sitio()) {
            e->accept();   // refused, as a full one-line edit refuses it
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TkqMemo::inputMethodEvent(QInputMethodEvent *e)
{
    std::unique_ptr<QInputMethodEvent> recortado;
    // A commit of nothing (preedit only) adds no text, so it is passed on as it came.
    if (FMaxLength > 0 && !e->commitString().isEmpty())
        recortado = EntradaQueCabe(*e, Sitio());
    QPlainTextEdit::inputMethodEvent(recortado ? recortado.get() : e);
}

void TkqMemo::insertFromMimeData(const QMimeData *source)
{
    if (FMaxLength <= 0 || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // A pasted CRLF becomes one break, so count it as one.
    QString texto = source->text();
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString cabe = PrimerosCaracteres(texto, Sitio());
    if (cabe.isEmpty())
        return;   // nothing fits: the selection stays as it is
    QMimeData recortado;
    recortado.setText(cabe);
    QPlainTextEdit::insertFromMimeData(&recortado);
}
