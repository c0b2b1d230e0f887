#pragma once

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QString>
#include <memory>

// The first `n` characters of `texto` (all of it when it is shorter),
// without splitting a surrogate pair.
QString PrimerosCaracteres(const QString &texto, int n);

// The input-method event with its committed text cut to `sitio`
// characters; null when it fits as it is.
std::unique_ptr<QInputMethodEvent> EntradaQueCabe(const QInputMethodEvent &e, int sitio);

// Multi-line edit for a column of limited size: typing, pasting, dropping
// and input methods stop at MaxLength characters, as a one-line edit's
// maxLength does (a line break counts as one). Text set from code is shown
// whole, so a longer stored text is never cut by being shown.
class TkqMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TkqMemo(QWidget *parent = nullptr);

    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int largo) { FMaxLength = qMax(0, largo); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Characters that may still replace the selection (negative when a
    // longer text was set from code).
    int Sitio() const;

    int FMaxLength = 0;
};
