/*
 * Builds the donation dialog: a header with an icon and two small bold labels, a rule, a block of
 * text, a link to the donation page and two link labels that close it. The constructor creates and
 * lays out every widget, then calls FormCreate. FormCreate sets the link, fills the start count
 * into Label4 through ConValor, counts the rows of fminm with the query, and finally calls Ajustar
 * to fix the dialog's size around the finished texts. MostrarDonacion creates one instance on the
 * stack and runs it modally inside EjecutarComando.
 */
#include "frdona.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ctllog.h"
#include "kqcomando.h"
#include "kqdataset.h"
#include "kqdialogs.h"
#include "kqidm.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "uexe.h"
#include "upath.h"

namespace {

// Small, bold, 11-pixel, word-wrapped label. It uses plain-text format, so any markup in a text is
// shown as it is written.
QLabel *Pequena(const QString &texto, const char *nombre, int tag, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QLatin1String(nombre));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    SetTag(l, tag);
    QFont f = l->font();
    f.setPixelSize(11);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Shared set-up for both kinds of link label. Enlace must be constructible from (text, parent) and
// must offer setWordWrap.
template <class Enlace>
Enlace *CrearEnlace(const QString &texto, const char *nombre, int tag, QWidget *padre)
{
    auto *e = new Enlace(texto, padre);
    e->setObjectName(QLatin1String(nombre));
    e->setWordWrap(true);
    SetTag(e, tag);
    return e;
}

} // namespace

TfrDonacion::TfrDonacion(QWidget *parent) : TfrRep_degradado(parent)
{
    setObjectName(QStringLiteral("frDonacion"));
    setWindowTitle(QStringLiteral("Haz una donación"));
    SetTag(this, 167);
    {
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
    }

    auto *imagen = new QLabel(this);
    imagen->setObjectName(QStringLiteral("Image1"));
    imagen->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    imagen->setFixedSize(48, 48);

    labelnumreg = Pequena(QStringLiteral("Numero de registros"), "labelnumreg", 168, this);
    // The "%s" stays in the text as written until FormCreate fills it through ConValor.
    Label4 = Pequena(QStringLiteral("Casmira ejecutado %s veces"), "Label4", 169, this);

    auto *linea = new QFrame(this);
    linea->setObjectName(QStringLiteral("Bevel1"));
    linea->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    kqLabelfx = new TkqLabelfx(this);
    kqLabelfx->setObjectName(QStringLiteral("kqLabelfx"));
    kqLabelfx->SetLines({QStringLiteral("A pesar de que casmira es un programa gratuito, trabajar en él ocupa un montón de "
                                        "horas de duro trabajo para poder desarrollarlo y mantenerlo."),
                         QString(),
                         QStringLiteral("Una donación de 6 € nos vendrían bien (ni que decir tiene que aceptaríamos algo "
                                        "mayor ;))")});

    wwwDonacion = CrearEnlace<TkqwwwLabel>(QStringLiteral("Quiero apoyar este proyecto, vamos a la página a donar."),
                                           "wwwDonacion", 170, this);
    kqLinkLabel1 = CrearEnlace<TkqLinkLabel>(QStringLiteral("Lo siento pero no quiero soltar ni un duro."),
                                             "kqLinkLabel1", 171, this);
    kqLinkLabel2 = CrearEnlace<TkqLinkLabel>(QStringLiteral("Ya lo he donado."), "kqLinkLabel2", 172, this);

    // The dialog owns the query, which is opened only in FormCreate.
    consulta = new TQuery(this);
    consulta->setObjectName(QStringLiteral("consulta"));

    auto *cabecera = new QGridLayout;
    cabecera->addWidget(imagen, 0, 0, 2, 1);
    cabecera->addWidget(labelnumreg, 0, 1);
    cabecera->addWidget(Label4, 1, 1);
    cabecera->setColumnStretch(1, 1);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(12, 12, 12, 12);
    principal->addLayout(cabecera);
    principal->addWidget(linea);
    principal->addWidget(kqLabelfx, 1);
    principal->addWidget(wwwDonacion);
    principal->addWidget(kqLinkLabel1);
    principal->addWidget(kqLinkLabel2);

    connect(kqLinkLabel1, &TkqLinkLabel::onClick, this, &QDialog::close);
    connect(kqLinkLabel2, &TkqLinkLabel::onClick, this, [this] { EjecutarComando([this] { kqLinkLabel2Click(); }, lcControls()); });

    // Runs last because it writes into the widgets created above. If the count fails, the
    // exception leaves the constructor.
    FormCreate();
}

QString TfrDonacion::ConValor(const QString &texto, const QString &valor)
{
    // Only the first "%s" is replaced, and a text without one is returned unchanged. For example,
    // "Ejecutado %s veces" with "12" gives i = 10, then "Ejecutado " + "12" + " veces".
    const qsizetype i = texto.indexOf(QLatin1String("%s"));
    return i < 0 ? texto : texto.left(i) + valor + texto.mid(i + 2);
}

void TfrDonacion::FormCreate()
{
    TfrRep_degradado::FormCreate();
    wwwDonacion->SetLink(QStringLiteral("http://") + SitioWeb() + QStringLiteral("/donacion.html"));
    // The value is substituted into whatever text the label holds at this point, after the base
    // FormCreate, rather than into a fixed format.
    Label4->setText(ConValor(Label4->text(), LeerIni(QStringLiteral("Preferencias"), QStringLiteral("BackupDesde"))));

    consulta->SQL = QStringLiteral("select count(*) as cnt from fminm");
    consulta->Open();
    // Declared after Open, so a failed Open leaves nothing to close. The query is still closed
    // when FieldByName or AsInteger throws.
    const auto cerrar = qScopeGuard([this] { consulta->Close(); });
    labelnumreg->setText(QString::number(consulta->FieldByName(QStringLiteral("cnt"))->AsInteger())
                         + QStringLiteral(" inmueble/s en la base de datos."));
    // Called last, once both labels hold their final texts.
    Ajustar();
}

void TfrDonacion::Ajustar()
{
    // The design's 401 x 252, taller when the texts need it: a language
    // file's texts and the counts are longer than the built-in ones.
    constexpr int kAncho = 401;
    constexpr int kAlto = 252;
    constexpr int kAltoTexto = 110;
    QLayout *l = layout();
    const QMargins m = l->contentsMargins();
    // The typed text wraps within its width, which it gets whole.
    kqLabelfx->resize(kAncho - m.left() - m.right(), kqLabelfx->height());
    int alto = 0;
    // The text needs its lowest line's top plus one line height. For example, a lowest y of 140
    // with 16-pixel lines gives 156, which beats the 110 minimum.
    for (const TkqLabelfx::Trazo &t : kqLabelfx->Disposicion())
        alto = std::max(alto, t.pos.y());
    kqLabelfx->setMinimumHeight(std::max(kAltoTexto, alto + kqLabelfx->fontMetrics().height()));
    // Discards the cached sizes so the queries below see the new minimum height.
    l->invalidate();
    // The largest of the design height, the height for this width and the minimum height wins. The
    // size is then fixed, so the user cannot resize the dialog.
    setFixedSize(kAncho, std::max({kAlto, l->totalHeightForWidth(kAncho), l->totalMinimumSize().height()}));
}

void TfrDonacion::kqLinkLabel2Click()
{
    ShowMessage(QStringLiteral("¡¡¡El equipo de casmira agradece su colaboración!!!"));
    close();
}

void MostrarDonacion()
{
    // The dialog lives inside the command and is destroyed when exec returns.
    EjecutarComando([] {
        TfrDonacion f;
        f.exec();
    }, lcControls());
}
