#pragma once
// Info label (an information sign before a wrapped caption) and the
// typewriter text that types itself the first time it is painted.
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QStringList>

class QTimer;

class tkqlabelInfo : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Autosize READ Autosize WRITE SetAutosize)
public:
    explicit tkqlabelInfo(QWidget *parent = nullptr);
    explicit tkqlabelInfo(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }
    bool Autosize() const { return m_autosize; }
    void SetAutosize(bool value);

    // The 16 x 16 information sign; the caption starts 3 pixels after it.
    const QPixmap &Glyph() const { return m_glyph; }
    static constexpr int Separacion = 3;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ajustar();
    QPixmap m_glyph;
    bool m_autosize = true;
};

// Typewriter text: the first paint types the lines one character per timer
// tick; later paints draw the whole text. Strings stand one blank line
// apart and wrap word by word inside the control's width.
class TkqLabelfx : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QStringList lines READ lines WRITE SetLines)
public:
    explicit TkqLabelfx(QWidget *parent = nullptr);

    QStringList lines() const { return m_lines; }
    void SetLines(const QStringList &lines);

    // Where every character goes, in typing order (top-left of each).
    struct Trazo {
        QPoint pos;
        QChar caracter;
    };
    QList<Trazo> Disposicion() const;

    // True until the first drawing has typed the whole text.
    bool PrimeraVez() const { return m_primeraVez; }
    static constexpr int PausaMs = 10;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void teclear();
    QStringList m_lines;
    bool m_primeraVez = true;
    int m_mostrados = 0;
    QTimer *m_timer;
};
