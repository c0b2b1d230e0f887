#pragma once
// The suggestion form: the user writes a short message (at most 150
// characters, one carriage return per line counted) and a reply address;
// "Enviar" opens the portal's message script in the default browser with
// both in the query, and the browser makes the request (a browser that
// cannot be started is reported). The form stays open until "Cancelar" or
// the close box.
//
//   MostrarSugerencia();      // modal, for one use
#include <QUrl>

#include "rep_base.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TkqEditCustom;
class TkqwwwLabel;
class tkqlabelInfo;

class TfrSugerencia : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrSugerencia(QWidget *parent = nullptr);
    void FormCreate() override;

    static constexpr int MaxMensaje = 150;
    // From this many counted characters on, the counter turns red.
    static constexpr int AvisoMensaje = 136;

    // Every line of the memo preceded by a carriage return; "" when empty.
    QString TextoMensaje() const;
    // The message script's address; each text is one query value,
    // percent-encoded whole, so it cannot add or cut parameters.
    QUrl DireccionMensaje() const;

    QLabel *Panel1;
    tkqlabelInfo *tkqlabelInfo1;
    tkqlabelInfo *tkqlabelInfo2;
    TkqwwwLabel *wwwLink;
    QLabel *Label1;
    TkqEditCustom *REPLYTO;
    QPlainTextEdit *body;
    QLabel *Label2;
    QLabel *pnLen;
    QPushButton *TBXButton1;
    QPushButton *TBXButton2;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // Shows the characters left, red near the end.
    void Contar();
    // Whether a key typed into the memo may reach it.
    bool bodyKeyPress(const QString &tecla) const;
    void TBXButton1Click();
};
