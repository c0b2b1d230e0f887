/*
 * Runs the configuration wizard's import of an agency record from the portal. The constructor lays
 * out the two edits and two buttons and sets up a GET page client on port 80. A click on the
 * import button checks both fields, builds the login address, and has the client fetch it while
 * the buttons stay disabled. Importar then reads the nine META values from that one page and
 * either writes them all to section "Agencia" and accepts, or says why and rejects. While the
 * client is busy, reject() does nothing, so the wizard closes only after the request ends.
 */
#include "wzreg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "cnet.h"
#include "ctllog.h"
#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqlauncher.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "udialog.h"
#include "upath.h"
#include "uttrad.h"

namespace {

const QString kAgencia = QStringLiteral("Agencia");
// The field names as the messages quote them between quotes.
const QString kCampoID = QStringLiteral("Codigo de Usuario ó correo electrónico");
const QString kCampoClave = QStringLiteral("Clave");

// What the client sends after "http://" (host, path and query) is cut there.
constexpr int LargoDireccion = 255;
// The longest value accepted for any imported key; one longer makes ValorNoValido refuse the whole
// record.
constexpr int LargoValor = 255;

// True for an empty text as well, since all_of holds over no characters, so an empty COD_PROV or
// COD_POB passes.
bool SoloCifras(const QString &texto)
{
    return std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

TfrAsis_configuracion::TfrAsis_configuracion(QWidget *parent)
    : TfrRep_degradado(parent)
{
    setObjectName(QStringLiteral("frAsis_configuracion"));
    setWindowTitle(QStringLiteral("Asistente de configuración"));

    auto *info = new tkqlabelInfo(QStringLiteral("Introduzca el nombre o correo electrónico y su contraseña de acceso al ")
                                      + PortalWeb()
                                      + QStringLiteral(" para traer los datos de su registro. Esto le permitirá "
                                                       "configurar fácilmente la aplicación y publicar rápidamente sus "
                                                       "inmuebles en internet."),
                                  this);
    info->setObjectName(QStringLiteral("lbInfo"));
    info->setWordWrap(true);
    info->setFixedWidth(380);

    auto *lbID = new QLabel(QStringLiteral("Codigo de usuario ó correo electrónico"), this);
    ID = new QLineEdit(this);
    ID->setObjectName(QStringLiteral("ID"));
    lbID->setBuddy(ID);
    auto *lbClave = new QLabel(kCampoClave, this);
    PASSWD = new QLineEdit(this);
    PASSWD->setObjectName(QStringLiteral("PASSWD"));
    lbClave->setBuddy(PASSWD);

    btok = new QPushButton(QStringLiteral("Impotar datos"), this);
    btok->setObjectName(QStringLiteral("btok"));
    btcancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btcancel->setObjectName(QStringLiteral("btcancel"));
    // Return in an edit must not start an import half typed.
    for (QPushButton *b : {btok, btcancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    meta = new TkqClientMetatag(this);
    meta->setObjectName(QStringLiteral("meta"));
    meta->Puerto = 80;
    meta->Metodo = kqGet;

    auto *campos = new QGridLayout;
    campos->addWidget(lbID, 0, 0);
    campos->addWidget(ID, 1, 0);
    campos->addWidget(lbClave, 2, 0);
    campos->addWidget(PASSWD, 3, 0);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btok);
    botones->addWidget(btcancel);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(20, 20, 20, 20);
    principal->addWidget(info);
    principal->addLayout(campos);
    principal->addLayout(botones);
    // The dialog takes the size its layout asks for and cannot be resized.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    connect(btok, &QPushButton::clicked, this, [this] {
        // Watched because the blocking request inside btokClick may delete the dialog; reject() is
        // only called on one still alive.
        QPointer<TfrAsis_configuracion> vivo(this);
        // A failure half-way (settings that cannot be written) has been
        // shown; the wizard closes as in every other outcome.
        if (!EjecutarComando([this] { btokClick(); }, lcControls()) && vivo)
            reject();
    });
    connect(btcancel, &QPushButton::clicked, this, [this] { btcancelClick(); });

    FormCreate();
}

const QStringList &TfrAsis_configuracion::ClavesImportadas()
{
    static const QStringList claves{QStringLiteral("COD"),  QStringLiteral("NOMBRE"),   QStringLiteral("APELLIDOS"),
                                    QStringLiteral("DIR"),  QStringLiteral("WWW"),      QStringLiteral("TFNO"),
                                    QStringLiteral("EMAIL"), QStringLiteral("COD_PROV"), QStringLiteral("COD_POB")};
    return claves;
}

QString TfrAsis_configuracion::DireccionLogin(const QString &id, const QString &clave)
{
    // Encoded, so that "&", "#" or a blank in a password cannot end the
    // value or start another parameter.
    return QStringLiteral("http://") + PortalWeb() + QStringLiteral("/cgibin/login/getlogin.php?ID=") + CodificarUrl(id)
           + QStringLiteral("&PASSWD=") + CodificarUrl(clave);
}

void TfrAsis_configuracion::reject()
{
    // While a request is pending, closing (Escape, the window's close, Cancel) does nothing;
    // Importar closes the wizard once the client is done.
    if (meta->Ocupado())
        return;
    TfrRep_degradado::reject();
}

bool TfrAsis_configuracion::CampoRellenado(QLineEdit *edit, const QString &nombre)
{
    QString problema;
    // Empty is tested before line breaks, so only the first problem found is shown.
    if (edit->text().isEmpty())
        problema = QStringLiteral("El campo \"%1\" debe rellenarse").arg(nombre);
    else if (edit->text().contains(u'\r') || edit->text().contains(u'\n'))
        problema = QStringLiteral("El campo \"%1\" no puede contener saltos de línea").arg(nombre);
    if (problema.isEmpty())
        return true;
    ShowMessage(problema);
    edit->setFocus();
    return false;
}

void TfrAsis_configuracion::btokClick()
{
    // The ID is checked first, so with both edits empty the message and the focus go to the ID.
    if (!CampoRellenado(ID, kCampoID) || !CampoRellenado(PASSWD, kCampoClave))
        return;
    const QString direccion = DireccionLogin(ID->text(), PASSWD->text());
    // A request cut short would ask for another account, or none.
    if (direccion.size() - 7 > LargoDireccion) {
        ShowMessage(QStringLiteral("El código de usuario y la clave son demasiado largos para enviarlos al portal"));
        ID->setFocus();
        return;
    }
    // Not enabled again here: every outcome of Importar closes the wizard.
    btok->setEnabled(false);
    btcancel->setEnabled(false);
    meta->SetWww(direccion);
    QPointer<TfrAsis_configuracion> vivo(this);
    meta->Consultar();
    // Consultar waits in a local event loop in which the dialog may be deleted; after that, no
    // member may be touched.
    if (!vivo)
        return;
    Importar();
}

void TfrAsis_configuracion::btcancelClick()
{
    reject();
}

QString TfrAsis_configuracion::ValorNoValido(const QMap<QString, QString> &valores)
{
    // Keys are tested in ClavesImportadas order, so the message names the first bad one.
    for (const QString &clave : ClavesImportadas()) {
        const QString valor = valores.value(clave);
        const bool lugar = clave == QLatin1String("COD_PROV") || clave == QLatin1String("COD_POB");
        // COD_PROV "28" passes, "28a" is refused; the other keys are limited only by length.
        if (valor.size() > LargoValor || (lugar && !SoloCifras(valor)))
            return clave;
    }
    return QString();
}

void TfrAsis_configuracion::Importar()
{
    // Every value from the one page: a second request could bring another
    // version of the record, or none.
    QMap<QString, QString> valores;
    for (const QString &clave : ClavesImportadas())
        valores.insert(clave, meta->LeerContenidoMeta(clave));

    // Only a whole page from the portal can say that the user is not
    // registered, or give the record: a cut one would store blanks.
    if (!meta->PaginaEntera()) {
        ShowMessage(QStringLiteral("No se ha podido acceder a %1 para traer los datos: %2").arg(PortalWeb(), meta->Fallo()));
        reject();
        return;
    }
    // An empty COD counts as not registered, whatever the other values hold.
    if (valores.value(QStringLiteral("COD")).isEmpty()) {
        NoRegistrado();
        reject();
        return;
    }
    const QString mala = ValorNoValido(valores);
    if (!mala.isEmpty()) {
        qCWarning(lcControls).noquote() << "portal record refused: value of" << mala << "does not fit";
        ShowMessage(QStringLiteral("El portal ha enviado un valor no válido en \"%1\". No se ha importado ningún dato.")
                        .arg(mala));
        reject();
        return;
    }
    // Reached only when every value passed ValorNoValido; the keys are written in ClavesImportadas
    // order.
    for (const QString &clave : ClavesImportadas())
        EscribirIni(kAgencia, clave, valores.value(clave));
    ShowMessage(this, QStringLiteral("Los datos fueron importados correctamente. :)"));
    accept();
}

void TfrAsis_configuracion::NoRegistrado()
{
    // Whatever the answer, Importar rejects the wizard afterwards; Yes only opens the portal's
    // login page in the browser.
    const int r = MensajeDlg(QStringLiteral("No está registrado como usuario dentro de ") + PortalWeb()
                                 + QStringLiteral(". ¿Desea darse de alta ahora?"),
                             2, {mbYes, mbNo}, 10);
    if (r == mbYes)
        AbrirDireccion(TkqwwwLabel::UrlWeb(QStringLiteral("http://") + PortalWeb() + QStringLiteral("/cgibin/login")));
}
