/*
 * Builds a fixed-size progress window, a message label over a thin bar, centred on the primary
 * screen. Each setter repaints at once.
 */
#include "frpro.h"
#include "kqdialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <cmath>

TfrProceso::TfrProceso(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frProceso"));
    setWindowTitle(QStringLiteral("Procesando..."));
    setFixedSize(168, 73);

    lbinfo = new QLabel(QStringLiteral("Cargando imagen..."), this);
    lbinfo->setObjectName(QStringLiteral("lbinfo"));
    lbinfo->setGeometry(8, 8, 153, 41);
    lbinfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setGeometry(8, 56, 150, 8);
    barra->setRange(0, 100);
    barra->setTextVisible(false);

    // Centring reads rect(), so the fixed size must be set before this. With no primary screen the
    // window keeps its default position.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrProceso::SetProgreso(double valor)
{
    // NaN or infinity counts as 0. The rounded value is then clamped to the bar's range, so 99.6
    // shows 100 and -3 shows 0.
    if (!std::isfinite(valor))
        valor = 0;
    barra->setValue(qBound(0, static_cast<int>(std::lround(valor)), 100));
    barra->repaint();
}

void TfrProceso::SetMensaje(const QString &texto)
{
    lbinfo->setText(DialogService::displayText(texto));
    lbinfo->repaint();
}
