#pragma once
// The wizard "Asistente de configuración": the user types the user code (or
// e-mail) and the password of the agency's account on the portal; one
// request to the portal's login page brings the registered record, and nine
// of its META values go straight into section "Agencia" of main.ini.
//
//   TfrAsis_configuracion asistente(this);
//   if (asistente.exec() == QDialog::Accepted)
//       ...   // the keys of ClavesImportadas() hold the portal's values
//
// Every outcome closes the wizard: accepted only after the nine keys were
// written. A page without a META "COD" (also no answer at all) means the
// account is not registered: nothing is written and the user is offered
// the sign-up page. A page whose values do not fit (a province or town that
// is not digits, a value over 255 characters) is refused whole.
#include <QMap>
#include <QStringList>

#include "rep_deg.h"

class QLineEdit;
class QPushButton;
class TkqClientMetatag;

class TfrAsis_configuracion : public TfrRep_degradado {
    Q_OBJECT
public:
    explicit TfrAsis_configuracion(QWidget *parent = nullptr);

    // The keys of section "Agencia" an import writes, in writing order.
    static const QStringList &ClavesImportadas();
    // The request for that account: both texts percent-encoded.
    static QString DireccionLogin(const QString &id, const QString &clave);

    QLineEdit *ID;
    QLineEdit *PASSWD;
    QPushButton *btok;
    QPushButton *btcancel;
    // The page client; its deadlines (PlazoConexion, PlazoRespuesta) bound the wait.
    TkqClientMetatag *meta;

    void btokClick();
    void btcancelClick();

public slots:
    // Refused while the request is pending: the wizard closes when it ends.
    void reject() override;

private:
    // Empty, or holding a line break: said to the user, focus on the edit.
    bool CampoRellenado(QLineEdit *edit, const QString &nombre);
    void Importar();
    void NoRegistrado();
    // The first key whose value the settings must not take; empty when all fit.
    static QString ValorNoValido(const QMap<QString, QString> &valores);
};
