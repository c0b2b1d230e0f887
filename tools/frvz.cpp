/*
 * Edits the agency's own data, stored as keys of [Agencia] in main.ini, on four tab pages. Each
 * page is a small QWidget that registers its editors in a shared TEditoresAgencia. The form's
 * TkqCtrlTable drives loading and saving through onCargarDatos and onGrabarDatos. Each key read or
 * written is an editor's object name, with FECHA and F_PAGO handled separately. Changes are
 * detected by an application-wide key filter plus signals for the edits the filter misses, and all
 * of this is gated by FCargando so that loading does not count. A new logo is staged by TCopiaLogo
 * and renamed over logo.jpg only after every setting has been written.
 */
#include "frvz.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QValidator>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <tuple>

#include "RxKqLookupEdit.h"
#include "ctllog.h"
#include "kqCtrlTb.h"
#include "kqcontroles.h"
#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqedit.h"
#include "kqfecha.h"
#include "kqfichero.h"
#include "kqidm.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "kqpi.h"
#include "uexe.h"
#include "umsg.h"
#include "upath.h"
#include "wzreg.h"

// The editors named after keys of section "Agencia", in creation order.
struct TEditoresAgencia {
    // Every QLineEdit whose object name is an [Agencia] key; saving writes each one's text under
    // that name.
    QList<QLineEdit *> textos;
    QList<TRxKqLookupEdit *> lugares;   // each province before its town
    // The date editor, stored separately as FECHA in dd/MM/yyyy.
    TkqSoloFechaEdit *fecha = nullptr;
};

namespace {

const QString kAgencia = QStringLiteral("Agencia");
// Dates are written in this format and read in it, with ISO as a fallback.
const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

QLabel *Etiqueta(QWidget *padre, const QString &texto, int tag, QWidget *editor)
{
    auto *l = new QLabel(texto, padre);
    // A zero tag leaves the label without a Tag.
    if (tag)
        SetTag(l, tag);
    l->setBuddy(editor);
    return l;
}

// Creates a TkqEditCustom named after its [Agencia] key and registers it, so that loading, saving
// and the textEdited hook all reach it. By default it capitalises its text and keeps a history.
TkqEditCustom *Texto(QWidget *padre, const QString &nombre, TEditoresAgencia &editores,
                     TkqEditOptions opciones = TkqEditOptions(eoAutoMayuscula | eoRecordatorio))
{
    auto *e = CrearControl<TkqEditCustom>(padre, nombre);
    e->SetOptions(opciones);
    editores.textos << e;
    return e;
}

// The user code is shown and stored in lower case, however it was typed or imported.
class TMinusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &texto, int &) const override
    {
        // Rewrites the text in place and returns Acceptable for every input, so "AbC" shows as
        // "abc" and nothing is refused.
        texto = texto.toLower();
        return Acceptable;
    }
};

// A short date of main.ini; invalid when the text is none.
QDate LeerFecha(const QString &texto)
{
    // dd/MM/yyyy is tried first, then ISO, both on the trimmed text; an empty text fails both and
    // gives an invalid date.
    const QDate d = QDate::fromString(texto.trimmed(), kFormatoFecha);
    return d.isValid() ? d : QDate::fromString(texto.trimmed(), Qt::ISODate);
}

// The portal's control panel for the user `codigo`: the code is one value
// of the query, encoded whole, so no character of it can end the value,
// add another or start a fragment.
QString EnlacePanel(const QString &codigo)
{
    QUrl url(QStringLiteral("http://") + PortalWeb() + QStringLiteral("/cgibin/login"));
    QUrlQuery consulta;
    consulta.addQueryItem(QStringLiteral("LOGIN"), QString::fromLatin1(QUrl::toPercentEncoding(codigo)));
    url.setQuery(consulta);
    // FullyEncoded keeps the already-encoded value as it is in the returned text.
    return url.toString(QUrl::FullyEncoded);
}

[[noreturn]] void Rechazar(const QString &motivo)
{
    // Raised as std::runtime_error. btGrabarClick checks the same condition first, so only the
    // other save paths reach this.
    throw std::runtime_error(motivo.toStdString());
}

// A new logo put in place in two steps: a checked copy beside the logo
// under a temporary name, then a rename, which replaces the old file in one
// step. Until then the old logo stays as it was; a copy not put in place is
// removed. The name is not one of a picture save's copies: a program that
// starts meanwhile would take it for the rest of a dead save and remove it.
// Copies that a crash left are removed by a later logo save.
class TCopiaLogo {
public:
    TCopiaLogo() = default;
    TCopiaLogo(const TCopiaLogo &) = delete;
    TCopiaLogo &operator=(const TCopiaLogo &) = delete;
    ~TCopiaLogo()
    {
        // A name still held here belongs to a copy that was never confirmed. It is removed, and a
        // failed removal only logs a warning.
        if (!FTemporal.isEmpty() && !QFile::remove(FTemporal))
            qCWarning(lcControls).noquote() << "temporary logo copy left behind:" << FTemporal;
    }

    void Preparar(const QString &origen, const QString &destino)
    {
        const QString carpeta = QFileInfo(destino).absolutePath();
        // A missing folder that cannot be made shows in the copy's reason.
        QDir().mkpath(carpeta);
        const QDir dir(carpeta);
        // Only leftover copies last modified more than a day ago are removed; younger ones are
        // kept.
        const QDateTime ayer = QDateTime::currentDateTime().addDays(-1);
        for (const QFileInfo &resto : dir.entryInfoList({kPrefijo + u'*'}, QDir::Files | QDir::Hidden))
            if (resto.lastModified() < ayer)
                QFile::remove(resto.absoluteFilePath());
        // A random UUID in the name keeps each save's copy apart, inside the logo's own folder, so
        // the rename stays on the same file system.
        const QString temporal =
            dir.filePath(kPrefijo + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
        QString error;
        // On failure, CopiarFichero's error text is added to the message, and this object keeps no
        // state.
        if (!CopiarFichero(origen, temporal, &error, carpeta))
            throw EInOutError(QStringLiteral("No se ha podido guardar el logo.\r") + error);
        // Set only after a successful copy, so the destructor removes only a file that this object
        // made.
        FTemporal = temporal;
        FDestino = destino;
    }

    void Confirmar()
    {
        // std::rename works on the locally encoded names, and errno gives the reason shown in the
        // message.
        if (std::rename(QFile::encodeName(FTemporal).constData(), QFile::encodeName(FDestino).constData()) != 0)
            throw EInOutError(QStringLiteral("No se ha podido guardar el logo.\rNo se puede reemplazar el fichero %1: %2")
                                  .arg(FDestino, MotivoSistema(errno)));
        // Cleared after the rename, so the destructor leaves the placed logo alone.
        FTemporal.clear();
    }

    // The leading dot hides these files on Unix-like systems; the QDir::Hidden filter above still
    // finds them.
    static inline const QString kPrefijo = QStringLiteral(".logo-nuevo-");

private:
    QString FTemporal;
    QString FDestino;
};

} // namespace

// ---------------------------------------------------------------- tabs

// "Publicar en Internet": the user code on the portal and the import.
class TpagAgenciaPublicar : public QWidget {
public:
    TpagAgenciaPublicar(TEditoresAgencia &editores, QWidget *parent) : QWidget(parent)
    {
        // No options are given, so the code is neither capitalised nor kept in history; the
        // validator lowers its case instead.
        COD = Texto(this, QStringLiteral("COD"), editores, TkqEditOptions());
        COD->setValidator(new TMinusculas(COD));
        const QString portal = PortalWeb();
        auto *info1 = new tkqlabelInfo(QStringLiteral("El código de usuario es neceasrio para publicar en internet sus "
                                                      "inmuebles. Debe tener una cuenta validada en ")
                                           + portal,
                                       this);
        info1->setWordWrap(true);
        wwwlogin = CrearControl<TkqwwwLabel>(this, QStringLiteral("wwwlogin"));
        wwwlogin->setText(QStringLiteral("Acceder al panel de control de ") + portal);
        auto *info2 = new tkqlabelInfo(QStringLiteral("Si ya es usuario registrado de ") + portal
                                           + QStringLiteral(" puede obtener los datos personales directamente sin "
                                                            "necesidad de volver a introducirlos en esta sección"),
                                       this);
        info2->setWordWrap(true);
        TBXButton1 = CrearControl<QPushButton>(this, QStringLiteral("TBXButton1"));
        TBXButton1->setText(QStringLiteral("Cargar datos de web"));

        auto *fila = new QHBoxLayout;
        fila->addWidget(Etiqueta(this, QStringLiteral("Cod usuario web"), 214, COD));
        fila->addWidget(COD, 1);
        auto *l = new QVBoxLayout(this);
        l->addLayout(fila);
        l->addWidget(info1);
        l->addWidget(wwwlogin);
        l->addSpacing(12);
        l->addWidget(info2);
        l->addWidget(TBXButton1, 0, Qt::AlignLeft);
        l->addStretch();
    }

    TkqEditCustom *COD;
    TkqwwwLabel *wwwlogin;
    QPushButton *TBXButton1;
};

// "General": the agency, its place and the logo.
class TpagAgenciaGeneral : public QWidget {
public:
    TpagAgenciaGeneral(TEditoresAgencia &editores, QWidget *parent) : QWidget(parent)
    {
        auto *datos = new QGridLayout;
        int fila = 0;
        // Each call puts a label and its editor on the next row; fila advances after the editor is
        // placed.
        const auto linea = [&](const QString &etiqueta, int tag, QWidget *editor) {
            datos->addWidget(Etiqueta(this, etiqueta, tag, editor), fila, 0);
            datos->addWidget(editor, fila++, 1);
        };
        linea(QStringLiteral("Agencia"), 213, Texto(this, QStringLiteral("NOMBRE"), editores));
        linea(QStringLiteral("Responsable"), 212, Texto(this, QStringLiteral("APELLIDOS"), editores));
        linea(QStringLiteral("Direccion"), 18, Texto(this, QStringLiteral("DIR"), editores));
        // Web and mail addresses keep their case: they get a history only.
        linea(QStringLiteral("www"), 218, Texto(this, QStringLiteral("WWW"), editores, eoRecordatorio));
        linea(QStringLiteral("E-Mail"), 217, Texto(this, QStringLiteral("EMAIL"), editores, eoRecordatorio));
        linea(QStringLiteral("TFNO"), 216, Texto(this, QStringLiteral("TFNO"), editores));
        COD_PROV = CrearControl<TRxKqLookupEdit_Provincias>(this, QStringLiteral("COD_PROV"));
        COD_POB = CrearControl<TRxKqLookupEdit_Pueblos>(this, QStringLiteral("COD_POB"));
        // Linked so that the town list follows the chosen province.
        COD_PROV->SetComboEnlace(COD_POB);
        // Province first, the order that AplicarCambio relies on when saving.
        editores.lugares << COD_PROV << COD_POB;
        linea(QStringLiteral("Provincia"), 16, COD_PROV);
        linea(QStringLiteral("Población"), 17, COD_POB);
        FECHA = CrearControl<TkqSoloFechaEdit>(this, QStringLiteral("FECHA"));
        // Shows today's date until loading finds a valid one in main.ini.
        FECHA->setDate(QDate::currentDate());
        editores.fecha = FECHA;
        linea(QStringLiteral("Fecha de alta"), 215, FECHA);
        datos->setColumnMinimumWidth(1, 260);

        visorLogo = CrearControl<TpanelImagen>(this, QStringLiteral("visorLogo"));
        visorLogo->setOptions(Tpaneloptions());
        // Fixed at its current size, so a loaded picture cannot grow the page.
        visorLogo->setFixedSize(visorLogo->size());
        TBXLink1 = CrearControl<TkqLinkLabel>(this, QStringLiteral("TBXLink1"));
        TBXLink1->setText(QStringLiteral("Cargar imagen"));
        TBXLink2 = CrearControl<TkqLinkLabel>(this, QStringLiteral("TBXLink2"));
        TBXLink2->setText(QStringLiteral("Borrar imagen"));
        auto *logo = new QVBoxLayout;
        logo->addWidget(visorLogo);
        logo->addWidget(TBXLink1);
        logo->addWidget(TBXLink2);
        logo->addStretch();

        auto *l = new QHBoxLayout(this);
        l->addLayout(datos, 1);
        l->addLayout(logo);
    }

    TRxKqLookupEdit *COD_PROV;
    TRxKqLookupEdit *COD_POB;
    TkqSoloFechaEdit *FECHA;
    TpanelImagen *visorLogo;
    TkqLinkLabel *TBXLink1;
    TkqLinkLabel *TBXLink2;
};

// "Facturación": billing identity, payment method and bank account.
class TpagAgenciaFacturacion : public QWidget {
public:
    TpagAgenciaFacturacion(TEditoresAgencia &editores, QWidget *parent) : QWidget(parent)
    {
        auto *datos = new QGridLayout;
        int fila = 0;
        const auto linea = [&](const QString &etiqueta, int tag, QWidget *editor) {
            datos->addWidget(Etiqueta(this, etiqueta, tag, editor), fila, 0);
            datos->addWidget(editor, fila++, 1);
        };
        linea(QStringLiteral("Razon Social"), 205, Texto(this, QStringLiteral("ER_SOCIAL"), editores));
        linea(QStringLiteral("Direccion"), 18, Texto(this, QStringLiteral("EDIR"), editores));
        linea(QStringLiteral("Cód.Postal"), 19, Texto(this, QStringLiteral("EC_POSTAL"), editores));
        linea(QStringLiteral("DNI/CIF"), 207, Texto(this, QStringLiteral("DNI_CIF"), editores));
        EPROV = CrearControl<TRxKqLookupEdit_Provincias>(this, QStringLiteral("EPROV"));
        EPOB = CrearControl<TRxKqLookupEdit_Pueblos>(this, QStringLiteral("EPOB"));
        EPROV->SetComboEnlace(EPOB);
        // The billing place is optional: emptied, it is stored empty.
        EPROV->SetCasillaVacia(TCasillaVacia::Admitir);
        EPOB->SetCasillaVacia(TCasillaVacia::Admitir);
        editores.lugares << EPROV << EPOB;
        linea(QStringLiteral("Provincia"), 16, EPROV);
        linea(QStringLiteral("Poblacion"), 206, EPOB);
        datos->setColumnMinimumWidth(1, 260);

        auto *pagos = new QHBoxLayout;
        // Position gives the stored code, from 1 for Contado to 4 for Domiciliación. FAC_DOMChange
        // watches the last one.
        const std::pair<const char *, QString> formas[] = {{"FAC_CONTADO", QStringLiteral("Contado")},
                                                           {"FAC_GIRO", QStringLiteral("Giro")},
                                                           {"FAC_TALON", QStringLiteral("Talón")},
                                                           {"FAC_DOM", QStringLiteral("Domiciliación")}};
        for (const auto &[nombre, texto] : formas) {
            auto *r = CrearControl<QRadioButton>(this, QString::fromLatin1(nombre));
            r->setText(texto);
            FPagos << r;
            pagos->addWidget(r);
        }
        pagos->addStretch();

        auto *banco = new QGridLayout;
        FBanco << new QLabel(QStringLiteral("Datos Bancarios"), this);
        QFont negrita = FBanco.first()->font();
        negrita.setBold(true);
        FBanco.first()->setFont(negrita);
        banco->addWidget(FBanco.first(), 0, 0, 1, 4);
        // Name, caption, Tag and maximum length of each account part: 4, 4, 2 and 10 characters.
        const std::tuple<const char *, QString, int, int> cuenta[] = {
            {"F_PAGO_ENTIDAD", QStringLiteral("Entidad"), 208, 4},
            {"F_PAGO_OFICINA", QStringLiteral("Oficina"), 209, 4},
            {"F_PAGO_DC", QStringLiteral("DC"), 210, 2},
            {"F_PAGO_CC", QStringLiteral("Nº Cuenta"), 211, 10}};
        int columna = 0;
        for (const auto &[nombre, texto, tag, largo] : cuenta) {
            TkqEditCustom *e = Texto(this, QString::fromLatin1(nombre), editores);
            e->SetMaxLength(largo);
            // The page filters its own account edits, so eventFilter lets only digits and editing
            // keys through.
            e->installEventFilter(this);
            QLabel *l = Etiqueta(this, texto, tag, e);
            banco->addWidget(l, 1, columna);
            banco->addWidget(e, 2, columna++);
            FBanco << l << e;
        }

        auto *titulo = new QLabel(QStringLiteral("Formas de pago"), this);
        titulo->setFont(negrita);
        auto *l = new QVBoxLayout(this);
        l->addLayout(datos);
        l->addWidget(titulo);
        l->addLayout(pagos);
        l->addLayout(banco);
        l->addStretch();

        // Hidden, the account keeps its room: the form keeps its size.
        for (QWidget *w : std::as_const(FBanco)) {
            QSizePolicy p = w->sizePolicy();
            p.setRetainSizeWhenHidden(true);
            w->setSizePolicy(p);
        }
        // toggled fires both on and off, so the account also hides when another payment method is
        // chosen.
        connect(FPagos.last(), &QRadioButton::toggled, this, [this] { FAC_DOMChange(); });
        // Runs once so the account starts hidden, since no button is checked yet.
        FAC_DOMChange();
    }

    // "1" Contado to "4" Domiciliación: the first one selected; "" for none.
    QString FormaPago() const
    {
        // Example: with Giro checked, the result is "2".
        for (int i = 0; i < FPagos.size(); ++i)
            if (FPagos[i]->isChecked())
                return QString::number(i + 1);
        return QString();
    }

    // Any other text leaves all four off.
    void PonerFormaPago(const QString &codigo)
    {
        for (int i = 0; i < FPagos.size(); ++i) {
            // A selected radio button of a group cannot be switched off while it is exclusive.
            FPagos[i]->setAutoExclusive(false);
            // Example: "4" checks Domiciliación; "" or "7" checks none.
            FPagos[i]->setChecked(codigo == QString::number(i + 1));
            FPagos[i]->setAutoExclusive(true);
        }
        // Called explicitly so that the account's visibility matches the loaded code.
        FAC_DOMChange();
    }

    const QList<QRadioButton *> &Pagos() const { return FPagos; }

    TRxKqLookupEdit *EPROV;
    TRxKqLookupEdit *EPOB;

protected:
    // The bank-account edits take digits and the keys that move or delete in them.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return QWidget::eventFilter(objeto, evento);
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString t = tecla->text();
        // Both the key code and its text must be a single digit from 0 to 9.
        const bool cifra = tecla->key() >= Qt::Key_0 && tecla->key() <= Qt::Key_9 && t.size() == 1 && t.at(0) >= u'0'
                           && t.at(0) <= u'9';
        static const QList<int> pasan = {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_End,
                                         Qt::Key_Home,      Qt::Key_Left, Qt::Key_Right,  Qt::Key_Delete};
        // Returning true eats every other key, including Return, letters and Ctrl+V.
        return !(cifra || pasan.contains(tecla->key()));
    }

private:
    void FAC_DOMChange()
    {
        // The last button is Domiciliación; only that method shows the bank account.
        const bool domiciliacion = FPagos.last()->isChecked();
        for (QWidget *w : std::as_const(FBanco))
            w->setVisible(domiciliacion);
    }

    QList<QRadioButton *> FPagos;   // in code order
    QList<QWidget *> FBanco;        // heading, labels and edits of the account
};

// "Seguridad": a login and its password, kept only to be shown back.
class TpagAgenciaSeguridad : public QWidget {
public:
    TpagAgenciaSeguridad(TEditoresAgencia &editores, QWidget *parent) : QWidget(parent)
    {
        TkqEditCustom *login = Texto(this, QStringLiteral("LOGIN"), editores, eoRecordatorio);
        // A plain edit: an edit with history would write the password to
        // comandos.ini whenever it is shown in clear.
        PWD = CrearControl<QLineEdit>(this, QStringLiteral("PWD"));
        PWD->setEchoMode(QLineEdit::Password);
        // Registered as a text, so PWD is loaded and saved under its object name like the other
        // editors.
        editores.textos << PWD;
        VerPWD = CrearControl<QCheckBox>(this, QStringLiteral("VerPWD"));
        VerPWD->setText(QStringLiteral("Mostrar"));
        // With PWD as the context, the connection ends when the edit is destroyed.
        connect(VerPWD, &QCheckBox::toggled, PWD, [this](bool ver) {
            PWD->setEchoMode(ver ? QLineEdit::Normal : QLineEdit::Password);
        });
        auto *nota = new QLabel(QStringLiteral("Los datos de este panel no sera enviados."), this);
        SetTag(nota, 204);
        QFont f = nota->font();
        f.setUnderline(true);
        nota->setFont(f);
        QPalette p = nota->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        nota->setPalette(p);

        auto *datos = new QGridLayout;
        datos->addWidget(Etiqueta(this, QStringLiteral("Login"), 202, login), 0, 0);
        datos->addWidget(login, 0, 1);
        datos->addWidget(Etiqueta(this, QStringLiteral("Clave de accedo"), 203, PWD), 1, 0);
        datos->addWidget(PWD, 1, 1);
        datos->addWidget(VerPWD, 1, 2);
        datos->setColumnMinimumWidth(1, 200);
        auto *l = new QVBoxLayout(this);
        l->addLayout(datos);
        l->addWidget(nota);
        l->addStretch();
    }

    QLineEdit *PWD;
    QCheckBox *VerPWD;
};

// ---------------------------------------------------------------- form

std::function<QString(QWidget *, const QString &)> TfrDatosPropios::DialogoLogo =
    [](QWidget *parent, const QString &carpeta) {
        // A static, replaceable picker limited to JPEG files; aLogoExecute calls it.
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Cambiar Logo"), carpeta,
                                            QStringLiteral("Imágenes JPEG (*.jpg *.JPG)"));
    };

QString TfrDatosPropios::FicheroLogo()
{
    // logo.jpg inside PathImagenes(); loading, saving and deleting all use this path.
    return QDir(PathImagenes()).filePath(QStringLiteral("logo.jpg"));
}

TfrDatosPropios::TfrDatosPropios(QWidget *parent)
    : TfrRegistro(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint),
      ControlDatos(new TkqCtrlTable(this)),
      FEditores(std::make_unique<TEditoresAgencia>())
{
    setObjectName(QStringLiteral("frDatosPropios"));
    setWindowTitle(QStringLiteral("Datos propios"));
    SetTag(this, 199);
    ControlDatos->setObjectName(QStringLiteral("ControlDatos"));

    TabControl = CrearControl<QTabWidget>(this, QStringLiteral("TabControl"));
    Publicar = new TpagAgenciaPublicar(*FEditores, TabControl);
    General = new TpagAgenciaGeneral(*FEditores, TabControl);
    Facturacion = new TpagAgenciaFacturacion(*FEditores, TabControl);
    Seguridad = new TpagAgenciaSeguridad(*FEditores, TabControl);
    TabControl->addTab(Publicar, QStringLiteral("Publicar en Internet"));
    TabControl->addTab(General, QStringLiteral("General"));
    TabControl->addTab(Facturacion, QStringLiteral("Facturación"));
    TabControl->addTab(Seguridad, QStringLiteral("Seguridad"));
    // Shortcuts to the pages' widgets, so the form's handlers reach them directly.
    wwwlogin = Publicar->wwwlogin;
    TBXButton1 = Publicar->TBXButton1;
    visorLogo = General->visorLogo;
    TBXLink1 = General->TBXLink1;
    TBXLink2 = General->TBXLink2;

    btGrabar = CrearControl<QPushButton>(this, QStringLiteral("btGrabar"));
    btGrabar->setText(QStringLiteral("Grabar cambios"));
    SetTag(btGrabar, 2);
    btCancelar = CrearControl<QPushButton>(this, QStringLiteral("btCancelar"));
    btCancelar->setText(QStringLiteral("Cancelar cambios"));
    SetTag(btCancelar, 5);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    // Return in an edit must not press a button.
    for (QPushButton *b : {btGrabar, btCancelar, TBXButton1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    botones->addWidget(btGrabar);
    botones->addWidget(btCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(TabControl);
    principal->addLayout(botones);
    // The dialog's size follows the layout's hint and cannot be changed by the user.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    agrabar = new QAction(QStringLiteral("Grabar cambios"), this);
    agrabar->setObjectName(QStringLiteral("agrabar"));
    acancelar = new QAction(QStringLiteral("Cancelar"), this);
    acancelar->setObjectName(QStringLiteral("acancelar"));
    aLogo = new QAction(QStringLiteral("Cambiar Logo"), this);
    aLogo->setObjectName(QStringLiteral("aLogo"));
    asalir = new QAction(QStringLiteral("Salir"), this);
    asalir->setObjectName(QStringLiteral("asalir"));
    const auto separador = [this] {
        auto *s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    // Shown as the form's context menu in this order, with separators.
    addActions({agrabar, acancelar, separador(), aLogo, separador(), asalir});
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Controller events.
    ControlDatos->onCargarDatos = [this] { ControlDatosCargarDatos(); };
    ControlDatos->onGrabarDatos = [this] { ControlDatosGrabarDatos(); };
    ControlDatos->onDatosDefault = [this] {
        // Set while the default places are applied, so any Modificado call they cause is ignored;
        // the old value returns when the lambda ends.
        QScopedValueRollback<bool> cargando(FCargando, true);
        General->COD_PROV->SetValor(ProvinciaAgencia());
        General->COD_POB->SetValor(PuebloAgencia());
        Facturacion->EPROV->SetValor(ProvinciaAgencia());
        Facturacion->EPOB->SetValor(PuebloAgencia());
    };
    ControlDatos->onModificaciones = [this](bool valor) { ControlDatosModificaciones(valor); };

    // Commands.
    connect(btGrabar, &QPushButton::clicked, this, [this] { Comando([this] { btGrabarClick(); }); });
    // Rejecting leaves main.ini as it was.
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(agrabar, &QAction::triggered, this, [this] { Comando([this] { agrabarExecute(); }); });
    connect(acancelar, &QAction::triggered, this, [this] { Comando([this] { acancelarExecute(); }); });
    connect(aLogo, &QAction::triggered, this, [this] { Comando([this] { aLogoExecute(); }); });
    connect(asalir, &QAction::triggered, this, [this] { Comando([this] { asalirExecute(); }); });
    connect(TBXLink1, &TkqLinkLabel::onClick, this, [this] { Comando([this] { TBXLink1Click(); }); });
    connect(TBXLink2, &TkqLinkLabel::onClick, this, [this] { Comando([this] { TBXLink2Click(); }); });
    // The panel's own menu: a rotated picture is a new logo, and its
    // "Borrar imagen" is the link's.
    connect(visorLogo, &TpanelImagen::onCambio, this, [this] {
        // A rotated picture's file becomes the new logo and marks the form modified.
        FLogoNuevo = visorLogo->Fichero();
        Modificado();
    });
    connect(visorLogo, &TpanelImagen::onBorrar, this, [this] { Comando([this] { TBXLink2Click(); }); });
    connect(TBXButton1, &QPushButton::clicked, this, [this] { Comando([this] { TBXButton1Click(); }); });
    // The link is rebuilt from the code as it stands when the label is clicked.
    connect(wwwlogin, &TkqwwwLabel::onBeforeClick, this, [this] { wwwlogin->SetLink(EnlacePanel(Publicar->COD->text())); });

    // Edits the key preview cannot see: pasting, the Delete key, a choice from a list.
    for (QLineEdit *e : std::as_const(FEditores->textos))
        connect(e, &QLineEdit::textEdited, this, &TfrDatosPropios::Modificado);
    for (TRxKqLookupEdit *l : std::as_const(FEditores->lugares))
        connect(l, &QComboBox::activated, this, &TfrDatosPropios::Modificado);
    connect(FEditores->fecha, &QLineEdit::textEdited, this, &TfrDatosPropios::Modificado);
    // Loading also changes the date, but FCargando is set then, so Modificado ignores it.
    connect(FEditores->fecha, &TkqSoloFechaEdit::dateChanged, this, &TfrDatosPropios::Modificado);
    for (QRadioButton *r : Facturacion->Pagos())
        connect(r, &QRadioButton::clicked, this, &TfrDatosPropios::Modificado);

    // Stays disabled until the controller reports modifications through
    // ControlDatosModificaciones.
    btGrabar->setEnabled(false);
    // The filter watches the whole application, so key presses in any child reach eventFilter; the
    // destructor removes it.
    qApp->installEventFilter(this);

    FormCreate();
}

TfrDatosPropios::~TfrDatosPropios()
{
    qApp->removeEventFilter(this);
}

void TfrDatosPropios::FormCreate()
{
    TfrRegistro::FormCreate();
    // The language component knows no tab captions: they follow their Tags here.
    const int tags[] = {0, 9, 200, 201};
    for (int i = 0; i < TabControl->count(); ++i)
        if (tags[i])
            TabControl->setTabText(i, kqidioma->Traduccion(tags[i], TabControl->tabText(i)));
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(TabControl)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, ColorAplicacion());
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    // The form always opens on "Publicar en Internet".
    TabControl->setCurrentIndex(0);
}

void TfrDatosPropios::Comando(const std::function<void()> &orden)
{
    EjecutarComando(orden, lcControls());
}

void TfrDatosPropios::Modificado()
{
    // Changes made while FCargando is set are not reported to the controller.
    if (!FCargando)
        ControlDatos->SetModificado(true);
}

void TfrDatosPropios::ControlDatosModificaciones(bool valor)
{
    // The controller reports its modified state, and the save button follows it.
    btGrabar->setEnabled(valor);
}

// Only editors whose object name is in the list are reloaded; the others keep what the user typed.
// After the wizard, for example, only its imported keys change.
void TfrDatosPropios::CargarClaves(const QStringList &claves)
{
    QScopedValueRollback<bool> cargando(FCargando, true);
    for (QLineEdit *e : std::as_const(FEditores->textos))
        if (claves.contains(e->objectName()))
            e->setText(LeerIni(kAgencia, e->objectName()));
    for (TRxKqLookupEdit *l : std::as_const(FEditores->lugares))
        if (claves.contains(l->objectName()))
            l->SetValor(LeerIni(kAgencia, l->objectName()));
}

void TfrDatosPropios::CargarLogo()
{
    FLogoNuevo.clear();
    visorLogo->BorrarImagen();
    if (ComprobarImagen(FicheroLogo()))
        visorLogo->CargarImagen(FicheroLogo());
}

void TfrDatosPropios::ControlDatosCargarDatos()
{
    QStringList claves;
    for (const QLineEdit *e : std::as_const(FEditores->textos))
        claves << e->objectName();
    for (const TRxKqLookupEdit *l : std::as_const(FEditores->lugares))
        claves << l->objectName();
    CargarClaves(claves);

    QScopedValueRollback<bool> cargando(FCargando, true);
    // An empty or unreadable date leaves the one held, shown again.
    const QDate fecha = LeerFecha(LeerIni(kAgencia, QStringLiteral("FECHA")));
    FEditores->fecha->setDate(fecha.isValid() ? fecha : FEditores->fecha->date());
    // Any text other than "1" to "4" leaves no payment method chosen.
    Facturacion->PonerFormaPago(LeerIni(kAgencia, QStringLiteral("F_PAGO")));
    // The logo is loaded last; CargarLogo drops any new logo that has not been saved.
    CargarLogo();
}

void TfrDatosPropios::ControlDatosGrabarDatos()
{
    // The places as their boxes show them, each town following its
    // province, before anything is written.
    for (TRxKqLookupEdit *l : std::as_const(FEditores->lugares))
        l->AplicarCambio();
    if (Publicar->COD->text().isEmpty()) {
        TabControl->setCurrentWidget(Publicar);
        Publicar->COD->setFocus();
        // Raised, so the controller keeps the edits marked modified.
        Rechazar(QStringLiteral("Debe tener un codigo de usuario"));
    }
    // The copy first: a logo that cannot be stored leaves the settings as they were.
    TCopiaLogo logo;
    if (!FLogoNuevo.isEmpty())
        logo.Preparar(FLogoNuevo, FicheroLogo());

    for (const QLineEdit *e : std::as_const(FEditores->textos))
        EscribirIni(kAgencia, e->objectName(), e->text());
    // The date is written in the same format that LeerFecha tries first.
    EscribirIni(kAgencia, QStringLiteral("FECHA"), FEditores->fecha->date().toString(kFormatoFecha));
    EscribirIni(kAgencia, QStringLiteral("F_PAGO"), Facturacion->FormaPago());
    // GetValor runs after AplicarCambio above, so each town matches its province.
    for (const TRxKqLookupEdit *l : std::as_const(FEditores->lugares))
        EscribirIni(kAgencia, l->objectName(), l->GetValor());

    if (!FLogoNuevo.isEmpty()) {
        // The rename comes last. If it throws, main.ini already holds the new keys, the old logo
        // stays, and the destructor removes the copy.
        logo.Confirmar();
        FLogoNuevo.clear();
    }
}

void TfrDatosPropios::btGrabarClick()
{
    // Checked before Grabar, so an empty code shows this message and never reaches
    // ControlDatosGrabarDatos.
    if (Publicar->COD->text().isEmpty()) {
        ShowMessage(QStringLiteral("Es necesario tener un codigo de usuario validado"));
        TabControl->setCurrentWidget(Publicar);
        Publicar->COD->setFocus();
        return;
    }
    // A failed save has been shown; the form stays open with the edits.
    if (ControlDatos->Grabar())
        accept();
}

void TfrDatosPropios::agrabarExecute()
{
    // Saves without closing the form; the result is not used.
    ControlDatos->Grabar();
}

void TfrDatosPropios::acancelarExecute()
{
    // Reloads from main.ini, dropping the unsaved edits.
    ControlDatos->Cargar();
}

void TfrDatosPropios::aLogoExecute()
{
    // The picker starts in the images folder; an empty answer means it was cancelled.
    const QString fichero = DialogoLogo(this, PathImagenes());
    if (fichero.isEmpty())
        return;
    // A file that is not a JPEG picture is refused by the panel.
    if (visorLogo->CargarImagen(fichero))
        FLogoNuevo = visorLogo->Fichero();
}

void TfrDatosPropios::asalirExecute()
{
    // PreguntarGrabar decides whether closing may go on.
    if (ControlDatos->PreguntarGrabar())
        close();
}

void TfrDatosPropios::TBXLink1Click()
{
    aLogoExecute();
    // Marks the form modified even when the picker was cancelled.
    ControlDatos->SetModificado(true);
}

void TfrDatosPropios::TBXLink2Click()
{
    const QString logo = FicheroLogo();
    // The file is deleted from disk at once, not at save time; a missing file is not an error.
    if (QFileInfo::exists(logo) && !QFile::remove(logo))
        throw EInOutError(QStringLiteral("No se puede borrar el fichero %1").arg(logo));
    FLogoNuevo.clear();
    visorLogo->BorrarImagen();
}

void TfrDatosPropios::TBXButton1Click()
{
    TfrAsis_configuracion asistente(this);
    if (asistente.exec() != QDialog::Accepted)
        return;
    // The wizard wrote main.ini: the editors show what it wrote, so a later
    // save does not put the old values back. Other edits stay.
    CargarClaves(TfrAsis_configuracion::ClavesImportadas());
    // Marked modified so that the imported values can be saved.
    ControlDatos->SetModificado(true);
}

bool TfrDatosPropios::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && objeto->isWidgetType()) {
        auto *w = static_cast<QWidget *>(objeto);
        // Only keys aimed at this form or its children count, because the filter sees the whole
        // application.
        if (w == this || isAncestorOf(w)) {
            const QString t = static_cast<QKeyEvent *>(evento)->text();
            // Backspace and every printable character mark the form. Arrows, Tab, Return and
            // Delete do not; textEdited catches the edits they make.
            if (t.size() == 1 && (t.at(0) == u'\b' || (t.at(0) >= u' ' && t.at(0) != QChar(127))))
                Modificado();
        }
    }
    // The key is never consumed here, so it still reaches its widget.
    return TfrRegistro::eventFilter(objeto, evento);
}

void MostrarDatosPropios()
{
    // The active window is the parent; nuevo false opens the existing record rather than a new
    // one.
    TfrDatosPropios f(QApplication::activeWindow());
    AbrirRegistro(f, /*nuevo=*/false);
}
