#pragma once
// Link labels: blue, hand cursor, underlined while the pointer is over them.
#include <QLabel>
#include <QPointer>
#include <QUrl>

class QAction;

class TkqLinkLabelCustom : public QLabel {
    Q_OBJECT
public:
    explicit TkqLinkLabelCustom(QWidget *parent = nullptr);
    explicit TkqLinkLabelCustom(const QString &text, QWidget *parent = nullptr);

    bool Hover() const { return m_hover; }
    // Runs the click handling as a click of the mouse does.
    void Click() { doClick(); }

signals:
    void onBeforeClick(QObject *sender);

protected:
    virtual void doClick();
    void setHover(bool hover);

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_hover = false;
    bool m_pulsado = false;
};

// Runs its action, or its onClick handler, once per click.
class TkqLinkLabel : public TkqLinkLabelCustom {
    Q_OBJECT
public:
    using TkqLinkLabelCustom::TkqLinkLabelCustom;

    QAction *Action() const { return m_action; }
    void SetAction(QAction *action) { m_action = action; }

signals:
    void onClick(QObject *sender);

protected:
    void doClick() override;

private:
    QPointer<QAction> m_action;
};

// Opens its link in the web browser, or starts an e-mail message when the
// link holds "@". A browser or mail program that cannot be started is
// reported through the dialog service. A label without a link does nothing.
class TkqwwwLabel : public TkqLinkLabelCustom {
    Q_OBJECT
    Q_PROPERTY(QString link READ link WRITE SetLink)
public:
    using TkqLinkLabelCustom::TkqLinkLabelCustom;

    QString link() const { return m_link; }
    // An empty caption shows the link.
    void SetLink(const QString &value);
    // Opens the address in the default web browser; a browser that cannot
    // be started is reported (false when that is known at once). No
    // address: nothing is opened or said, and false.
    bool AbrirEnlace(const QString &url);

    // The address a link opens: "mailto:" for e-mail addresses (the
    // address is the URL's path, so it cannot add headers), otherwise the
    // link as written, with "http://" when it names no scheme.
    static QUrl UrlEnlace(const QString &link);
    static QUrl UrlWeb(const QString &url);
    static QUrl UrlCorreo(const QString &direccion);

protected:
    void doClick() override;

private:
    QString m_link;
};
