#pragma once
// The request for a donation: the number of properties in the database,
// how many times the program has started ([Preferencias] "BackupDesde"), a
// link to the donation page and two ways to close it.
//
//   MostrarDonacion();     // uexe.h: modal, for one use
#include "rep_deg.h"

class QLabel;
class TkqLabelfx;
class TkqLinkLabel;
class TkqwwwLabel;
class TQuery;

class TfrDonacion : public TfrRep_degradado {
    Q_OBJECT
public:
    // Raises EDatabaseError when the properties cannot be counted.
    explicit TfrDonacion(QWidget *parent = nullptr);
    void FormCreate() override;

    // The label's text with its first "%s" replaced by the value as it is:
    // the text, which a language file may change, is never a format.
    static QString ConValor(const QString &texto, const QString &valor);

    QLabel *labelnumreg;
    QLabel *Label4;
    TkqLabelfx *kqLabelfx;
    TkqwwwLabel *wwwDonacion;
    TkqLinkLabel *kqLinkLabel1;   // closes
    TkqLinkLabel *kqLinkLabel2;   // thanks, then closes
    TQuery *consulta;

private:
    void kqLinkLabel2Click();
    // Sizes the dialog to its texts, once they are translated and filled.
    void Ajustar();
};
