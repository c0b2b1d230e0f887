/*
 * Turns pictures by quarter and half turns and offers them in a small tool dialog.
 * MostrarRotaciones must run first: it keeps the path and shows three thumbnails decoded only at
 * thumbnail size. A left click on a thumbnail reaches eventFilter, which calls AplicarRotacion
 * with that thumbnail's turn. RotarFichero then reads the picture at full size, turns it, and
 * writes a JPEG copy in the private folder. The dialog keeps the copy's path and turn and closes
 * with OK.
 */
#include "utrot.h"
#include "kqdialogs.h"
#include "udialog.h"
#include "uimagen.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTransform>

QImage Rotar(int modo, const QImage &origen)
{
    // Qt turns by exact multiples of 90 degrees pixel for pixel: clockwise is positive.
    QTransform t;
    // Mode 0 is -90 degrees (counter-clockwise) and 1 is 180; every other value turns 90 degrees
    // clockwise.
    t.rotate(modo == 0 ? -90 : (modo == 1 ? 180 : 90));
    return origen.transformed(t);
}

bool RotarFichero(int modo, const QString &path, QString *copia, QString *error)
{
    QImage img;
    if (!LeerImagenCompleta(path, img, error))
        return false;
    const QString destino = NuevaCopiaTemporal(QFileInfo(path).completeBaseName() + QStringLiteral(".jpg"));
    if (destino.isEmpty()) {
        if (error)
            *error = QStringLiteral("No se puede crear la carpeta temporal de imagenes");
        return false;
    }
    // A phone's photo takes hundreds of megabytes: the picture read is let go
    // as soon as it is turned (a half turn is made in place).
    const QImage girada = modo == 1 ? std::move(img).mirrored(true, true) : Rotar(modo, img);
    // The source is released before encoding, so only the turned picture stays in memory while the
    // JPEG is written.
    img = QImage();
    if (!GrabarJpeg(girada, destino, error))
        return false;
    *copia = destino;
    return true;
}

bool ConfirmarRotacion(int modo, const QString &path, const QString &nombre)
{
    QSize original;
    QSize girada = MedidasLecturaCompleta(path, &original);
    // A read size equal to the real size means the picture is turned whole, so there is nothing to
    // ask.
    if (!girada.isValid() || girada == original)
        return true;
    // A quarter turn swaps the sides: a read size of 4000 × 3000 is reported as 3000 × 4000.
    if (modo != 1)
        girada.transpose();
    const QString texto = QStringLiteral("La imagen %1 mide %2 × %3 pixels, demasiado para girarla a su tamaño.\r"
                                         "Girada se guardará a %4 × %5 pixels.\r¿Desea girarla?")
                              .arg(nombre)
                              .arg(original.width())
                              .arg(original.height())
                              .arg(girada.width())
                              .arg(girada.height());
    // Only a Yes answer lets the rotation go on.
    return MensajeDlg(texto, 2, {mbYes, mbNo}, 10) == mbYes;
}

Tfrrotacion::Tfrrotacion(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frrotacion"));
    setWindowTitle(QStringLiteral("Rotar foto"));
    setFixedSize(268, 159);

    Label1 = new QLabel(QStringLiteral("Seleccione una rotación:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 12, 250, 17);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);

    // Three 73-pixel square thumbnails at x 8, 96 and 184; the dialog filters their events to
    // catch clicks.
    const struct { QLabel **img; const char *nombre; int x; } imagenes[] = {
        {&Image1, "Image1", 8}, {&Image2, "Image2", 96}, {&Image3, "Image3", 184}};
    for (const auto &i : imagenes) {
        *i.img = new QLabel(this);
        (*i.img)->setObjectName(QLatin1String(i.nombre));
        (*i.img)->setGeometry(i.x, 40, 73, 73);
        (*i.img)->setCursor(Qt::PointingHandCursor);
        (*i.img)->installEventFilter(this);
    }

    TBXButton1 = new QPushButton(QStringLiteral("Cancelar"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    TBXButton1->setGeometry(184, 122, 75, 25);
    connect(TBXButton1, &QPushButton::clicked, this, &QDialog::reject);

    barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    // The bar is a 7-pixel strip along the bottom edge of the fixed-size dialog.
    barra->setGeometry(0, height() - 7, width(), 7);
    barra->setTextVisible(false);
    barra->hide();
}

bool Tfrrotacion::MostrarRotaciones(const QString &path, QString *error)
{
    FPath = path;
    QImage img;
    // FPath is kept even when the read fails.
    if (!LeerImagenParaMedidas(path, Image1->size(), img, error))
        return false;
    // The picture is stretched to fill the square, ignoring its proportions.
    const QImage mini = img.scaled(Image1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Image1 shows mode 0, Image2 mode 2 and Image3 mode 1, matching the modes eventFilter passes
    // on a click.
    Image1->setPixmap(QPixmap::fromImage(RotarConBarra(0, mini)));
    Image2->setPixmap(QPixmap::fromImage(RotarConBarra(2, mini)));
    Image3->setPixmap(QPixmap::fromImage(RotarConBarra(1, mini)));
    return true;
}

bool Tfrrotacion::AplicarRotacion(int modo)
{
    QString error, copia;
    // A range of 0 to 0 turns the bar into a busy indicator while the full-size picture is read
    // and written.
    barra->setRange(0, 0);
    barra->show();
    const bool ok = RotarFichero(modo, FPath, &copia, &error);
    barra->hide();
    if (!ok) {
        ShowMessage(error);
        return false;
    }
    // The copy and turn are recorded only on success, just before closing with OK.
    FRotado = copia;
    FModo = modo;
    accept();
    return true;
}

QImage Tfrrotacion::RotarConBarra(int modo, const QImage &origen)
{
    // Turned in one step, so the bar only marks the start and the end.
    barra->setRange(0, std::max(0, origen.height() - 1));
    barra->setValue(0);
    barra->show();
    QImage r = Rotar(modo, origen);
    barra->setValue(barra->maximum());
    barra->hide();
    return r;
}

bool Tfrrotacion::eventFilter(QObject *obj, QEvent *ev)
{
    if (ev->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton) {
        // A left-button release on a thumbnail is consumed; every other event goes to the base
        // filter.
        if (obj == Image1) { AplicarRotacion(0); return true; }
        if (obj == Image2) { AplicarRotacion(2); return true; }
        if (obj == Image3) { AplicarRotacion(1); return true; }
    }
    return QDialog::eventFilter(obj, ev);
}
