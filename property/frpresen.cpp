/*
 * Builds the splash window: a picture label fills the whole window, with the download link, the
 * portal link and the program version placed over it, and the window is centred on the primary
 * screen. The picture comes from the program's directory and is shown only when that file exists
 * and decodes.
 */
#include "frpresen.h"

#include "upath.h"
#include "ukqver.h"
#include "kqlb.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

TfrPresentacion::TfrPresentacion(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frPresentacion"));
    setFixedSize(399, 301);
    QPalette pal = palette();
    // The background takes the palette's highlighted-text colour, which shows wherever no picture
    // is drawn.
    pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
    setPalette(pal);
    setAutoFillBackground(true);

    presen = new QLabel(this);
    presen->setObjectName(QStringLiteral("presen"));
    presen->setGeometry(0, 0, 399, 301);

    wwwDownload = new TkqwwwLabel(QStringLiteral("Pulse aqui para descargar pantallas de presentación"), this);
    wwwDownload->setObjectName(QStringLiteral("wwwDownload"));
    wwwDownload->move(32, 144);

    kqwwwLabel1 = new TkqwwwLabel(PortalWeb(), this);
    kqwwwLabel1->setObjectName(QStringLiteral("kqwwwLabel1"));
    kqwwwLabel1->move(8, 272);

    version = new QLabel(QStringLiteral("0.0"), this);
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignRight | Qt::AlignTop);
    version->setGeometry(272, 8, 120, 16);

    FormCreate();
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

QString TfrPresentacion::FicheroPresentacion()
{
    return QDir(DirectorioPrograma()).filePath(QStringLiteral("images/spash_3.jpg"));
}

void TfrPresentacion::FormCreate()
{
    wwwDownload->SetLink(SitioWeb() + QStringLiteral("/download"));
    wwwDownload->adjustSize();
    kqwwwLabel1->adjustSize();
    version->setText(VersionAplicacion());
    const QString f = FicheroPresentacion();
    if (QFileInfo::exists(f)) {
        QPixmap p(f);
        if (!p.isNull())
            presen->setPixmap(p);
    }
    // Lowering the picture keeps the links and the version above it, so they stay visible and
    // clickable.
    presen->lower();
}
