/*
 * Shows one picture scaled so its longer side fills a square frame, centred inside the frame's
 * border, with a text line and a button that accepts the dialog. The picture label starts with no
 * size and gets one only once a readable file is shown.
 */
#include "frprv.h"
#include "uimagen.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <cmath>

TfrPreview::TfrPreview(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frPreview"));
    setWindowTitle(QStringLiteral("Ver imagen"));
    setFixedSize(361, 391);

    marco = new QFrame(this);
    marco->setObjectName(QStringLiteral("marco"));
    marco->setGeometry(8, 8, 345, 345);
    marco->setFrameShape(QFrame::Box);
    marco->setAutoFillBackground(true);
    marco->setBackgroundRole(QPalette::Midlight);

    imagen = new QLabel(this);
    imagen->setObjectName(QStringLiteral("imagen"));
    imagen->setScaledContents(true);
    imagen->setGeometry(9, 9, 0, 0);

    lbinfo = new QLabel(this);
    lbinfo->setObjectName(QStringLiteral("lbinfo"));
    lbinfo->setGeometry(8, 368, 225, 16);
    QFont f = lbinfo->font();
    f.setPixelSize(13);
    f.setUnderline(true);
    lbinfo->setFont(f);
    QPalette pal = lbinfo->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    lbinfo->setPalette(pal);

    Button1 = new QPushButton(QStringLiteral("Cerrar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(278, 362, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrPreview::MostrarImagen(const QString &path, QString *error)
{
    // A path that is not a regular file, whether missing or a folder, is not an error: the picture
    // label is left as it was.
    if (!QFileInfo(path).isFile())
        return true;
    QImage img;
    if (!LeerImagen(path, img, error))
        return false;
    const int w = img.width();
    const int h = img.height();
    // Minus 2 keeps the picture inside the frame's one-pixel border on each side.
    const int maxW = marco->width() - 2;
    const int maxH = marco->height() - 2;
    int ancho, alto;
    // Larger or smaller, the picture touches two opposite sides of the frame.
    if (w > h) {
        // For example, an 800x400 picture in the 343x343 inner area becomes 343 wide and
        // lround(400*343/800) = 172 high. A square picture takes the else branch and fills both
        // sides.
        ancho = maxW;
        alto = static_cast<int>(std::lround(h * (double(maxW) / w)));
    } else {
        alto = maxH;
        ancho = static_cast<int>(std::lround(w * (double(maxH) / h)));
    }
    imagen->setPixmap(QPixmap::fromImage(img));
    // Integer halves of the spare room centre the picture. With 343-172 = 171 spare, 85 goes above
    // and 86 below.
    imagen->setGeometry(marco->x() + 1 + (maxW - ancho) / 2, marco->y() + 1 + (maxH - alto) / 2, ancho, alto);
    // Keeps the picture above the frame, which shares the dialog as parent.
    imagen->raise();
    return true;
}

void TfrPreview::PonerInfo(const QString &texto)
{
    lbinfo->setText(texto);
}
