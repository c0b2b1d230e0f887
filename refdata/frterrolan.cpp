/*
 * Shows the wizard's fixed layout and, while it is being built, downloads the catalogue and fills
 * the combo from it, so that item i is Entradas[i]. "Importar" hides the dialog and runs Importar
 * inside the command guard, then either accepts the dialog or shows it again. Importar checks the
 * package name, downloads the package into a temporary file, checks and installs it, and confirms
 * the file into its final place only after that. ArrancarTerrolan checks the database before any
 * dialog or download exists.
 */
#include "frterrolan.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <cmath>

#include "frdescarga.h"
#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqlbinf.h"
#include "uconexion.h"
#include "uexp_int.h"
#include "upath.h"
#include "uzip.h"

namespace {

// The side picture: a globe on a pale band.
QPixmap Globo(int ancho, int alto)
{
    QPixmap p(ancho, alto);
    p.fill(QColor(0xE8, 0xF0, 0xF8));
    QPainter c(&p);
    c.setRenderHint(QPainter::Antialiasing);
    // The sphere is square, with 15 px on each side across; for 169×209, lado is 139 and the
    // rectangle starts at (15, 35).
    const int lado = ancho - 30;
    const QRectF esfera((ancho - lado) / 2.0, (alto - lado) / 2.0, lado, lado);
    c.setPen(QPen(QColor(0x20, 0x50, 0x80), 2));
    c.setBrush(QColor(0x9C, 0xC4, 0xE4));
    c.drawEllipse(esfera);
    c.setBrush(Qt::NoBrush);
    c.setPen(QPen(QColor(0x20, 0x50, 0x80), 1));
    // Meridians: f trims f/2 of the width from each side, so 0.25 keeps 75% of the width and 0.6
    // keeps 40%.
    for (const double f : {0.25, 0.6})
        c.drawEllipse(esfera.adjusted(esfera.width() * f / 2, 0, -esfera.width() * f / 2, 0));
    c.drawLine(QPointF(esfera.center().x(), esfera.top()), QPointF(esfera.center().x(), esfera.bottom()));
    for (const double f : {0.25, 0.5, 0.75}) {
        const double y = esfera.top() + esfera.height() * f;
        // Half the chord of the circle at height fraction f. At f = 0.25 it is sqrt(0.1875) ≈
        // 0.433 of the width, about 60 px for 139; at f = 0.5 it is the radius. This holds only
        // because width and height are equal.
        const double medio = std::sqrt(0.25 - (f - 0.5) * (f - 0.5)) * esfera.width();
        c.drawLine(QPointF(esfera.center().x() - medio, y), QPointF(esfera.center().x() + medio, y));
    }
    return p;
}

// The label belongs to `padre` and can be found by its object name.
QLabel *Etiqueta(QWidget *padre, const char *nombre, const QString &texto, const QRect &sitio)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QLatin1String(nombre));
    l->setGeometry(sitio);
    return l;
}

void Subrayar(QLabel *l, bool negrita = false)
{
    QFont f = l->font();
    f.setUnderline(true);
    // Bold is always set, so the default false also clears any bold the font had.
    f.setBold(negrita);
    l->setFont(f);
}

} // namespace

TForm1::TForm1(QWidget *parent) : TfrRep_degradado(parent)
{
    // The gradient form is borderless; the wizard has a dialog border.
    // Terrolan's windows keep their Spanish texts: no FormCreate, so no
    // language file is loaded.
    setWindowFlags(Qt::Dialog);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Asistente para la importación de nuevos paises"));
    setFixedSize(433, 254);

    Image1 = Etiqueta(this, "Image1", QString(), QRect(0, 0, 169, 209));
    Image1->setPixmap(Globo(169, 209));

    tkqlabelInfo1 = new tkqlabelInfo(QStringLiteral("Selecciones el país que quiere importar dentro de la lista. "
                                                    "Puede trabajar con una base de datos de varios paises."),
                                     this);
    tkqlabelInfo1->setObjectName(QStringLiteral("tkqlabelInfo1"));
    tkqlabelInfo1->SetAutosize(false);
    tkqlabelInfo1->setWordWrap(true);
    tkqlabelInfo1->setGeometry(178, 8, 248, 48);

    Label1 = Etiqueta(this, "Label1", QStringLiteral("Países disponibles"), QRect(178, 62, 150, 16));
    Subrayar(Label1);
    lbpaises = Etiqueta(this, "lbpaises", QStringLiteral("0"), QRect(330, 62, 96, 16));
    lbpaises->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Label3 = Etiqueta(this, "Label3", QStringLiteral("Versión del fichero"), QRect(178, 82, 150, 16));
    Subrayar(Label3);
    lbversion = Etiqueta(this, "lbversion", QStringLiteral("0.0"), QRect(330, 82, 96, 16));
    lbversion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Label2 = Etiqueta(this, "Label2", QStringLiteral("Seleccionar pais"), QRect(178, 106, 248, 16));
    Subrayar(Label2, true);
    edPaises = new QComboBox(this);
    edPaises->setObjectName(QStringLiteral("edPaises"));
    edPaises->setGeometry(178, 124, 248, 22);

    Label5 = Etiqueta(this, "Label5",
                      QStringLiteral("Estos ficheros son generados con el programas \"paises\" incluido en esta "
                                     "version. Puede alterar o correguir las definiciones"),
                      QRect(178, 152, 248, 52));
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BitBtn1 = new QPushButton(QStringLiteral("Importar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(262, 220, 80, 26);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(346, 220, 80, 26);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);

    // Building the dialog therefore already downloads and lists the catalogue.
    CargarCatalogo();
}

TForm1::~TForm1() = default;

std::unique_ptr<TFicheroDescargado> TForm1::DescargarPlugin(TfrDescarga &descarga, const QString &fichero,
                                                            qint64 maximo)
{
    // The name is appended to the server address as it is, so it must be a bare file name.
    const QString direccion = DireccionDescargas() + fichero;
    try {
        // The download goes into Temporal(); Destino() is the place in the program folder that
        // Confirmar later fills. A false answer from Descargar gives null with no message here.
        auto destino = std::make_unique<TFicheroDescargado>(QDir(DirectorioPrograma()).filePath(fichero));
        if (!descarga.Descargar(direccion, destino->Temporal(), maximo, QFileInfo(destino->Destino()).absolutePath()))
            return nullptr;
        return destino;
    } catch (const std::exception &e) {
        // A raised error is logged and shown, and it also gives null.
        qCWarning(lcTerrolan).noquote() << "download of" << direccion << "not written:" << e.what();
        // Always on top, the window would cover the message.
        descarga.hide();
        ShowMessage(QStringLiteral("No se puede descargar el fichero %1\r%2")
                        .arg(direccion, QString::fromUtf8(e.what())));
        return nullptr;
    }
}

void TForm1::CargarCatalogo()
{
    {
        // Scoped so that the download window is gone before the combo is filled.
        TfrDescarga descarga;
        if (const auto catalogo = DescargarPlugin(descarga, FicheroCatalogo, MaxCatalogo))
            EjecutarComando(
                [&catalogo] {
                    // Any 200 answer is not a catalogue: a page of the server must not replace a good one.
                    ComprobarCatalogo(catalogo->Temporal(), DireccionDescargas() + FicheroCatalogo);
                    // Reached only when ComprobarCatalogo returns without raising; otherwise the
                    // guard shows the error and the file in the folder is left as it was.
                    catalogo->Confirmar();
                },
                lcTerrolan());
    }
    // A failed download lists the catalogue an earlier run left, if any.
    const TCatalogo catalogo = LeerCatalogo(QDir(DirectorioPrograma()).filePath(FicheroCatalogo));
    // An empty version keeps the label's "0.0".
    if (!catalogo.Version.isEmpty())
        lbversion->setText(catalogo.Version);
    Entradas = catalogo.Entradas;
    edPaises->clear();
    for (const TEntradaCatalogo &e : Entradas)
        edPaises->addItem(e.Texto());
    lbpaises->setText(QString::number(Entradas.size()));
    if (edPaises->count() > 0)
        edPaises->setCurrentIndex(0);
}

void TForm1::BitBtn1Click()
{
    // currentIndex is -1 when the combo is empty.
    const int i = edPaises->currentIndex();
    if (i < 0 || i >= Entradas.size())
        return;
    const TEntradaCatalogo entrada = Entradas.at(i);
    // If the dialog is destroyed while the command runs, vivo turns null and the dialog is not
    // touched again.
    QPointer<TForm1> vivo(this);
    hide();
    bool instalado = false;
    // instalado stays false when Importar raises; the guard shows the reason.
    EjecutarComando([&] { instalado = Importar(entrada); }, lcTerrolan());
    if (!vivo)
        return;
    // Hidden, close() would not end the dialog.
    if (instalado)
        accept();
    else
        show();
}

bool TForm1::Importar(const TEntradaCatalogo &entrada)
{
    // The name becomes a path in the program folder and an address on the server.
    if (!NombrePaqueteValido(entrada.Fichero))
        throw EInOutError(QStringLiteral("El catálogo no da un nombre de paquete válido para %1: \"%2\"")
                              .arg(entrada.Nombre, entrada.Fichero));
    // The download window is destroyed before the package is checked and installed.
    std::unique_ptr<TFicheroDescargado> paquete;
    {
        TfrDescarga descarga;
        descarga.show();
        paquete = DescargarPlugin(descarga, entrada.Fichero, MaxPaquete);
    }
    if (!paquete)
        return false;
    // An error raised by the check or the install reaches the guard in BitBtn1Click before
    // Confirmar runs.
    const TFicheroInt datos = ComprobarPaquete(paquete->Temporal(), entrada);
    InstalarPaquete(datos, paquete->Destino());
    // Only now: an install that failed leaves the earlier package in the folder.
    const QString exito = QStringLiteral("La base de datos se instalo correctamente");
    // A failed Confirmar still returns true: the install is done, and the message says the file
    // was not kept.
    try {
        paquete->Confirmar();
    } catch (const std::exception &e) {
        qCWarning(lcTerrolan).noquote() << "package not kept:" << e.what();
        ShowMessage(exito + QStringLiteral(", pero el paquete descargado no se ha podido guardar:\r")
                    + QString::fromUtf8(e.what()));
        return true;
    }
    ShowMessage(exito);
    return true;
}

std::unique_ptr<TForm1> ArrancarTerrolan(const Tdmgeneral &dm)
{
    // Before the catalogue is asked for: the package could never go in.
    if (!ConexionAbierta(dm) || !TablasDeReferencia(dm))
        return nullptr;
    // Runs before the dialog exists, because building the dialog downloads.
    TFicheroDescargado::LimpiarRestos(DirectorioPrograma());
    return std::make_unique<TForm1>();
}
