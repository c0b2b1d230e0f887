/*
 * Keeps one progress window in the global frBarra and drives it through free functions.
 * IniciarBarra creates it and records its start time. PosicionBarra clamps the position, updates
 * the remaining-time label and repaints, and the other setters go through it. CerrarBarra deletes
 * the window. The estimate and the repaint pace read Ahora, which uses the clock set by
 * EstablecerRelojBarra when there is one. Repaints call repaint() directly, so the screen changes
 * without any return to the event loop.
 */
#include "ubarra.h"

#include <QCoreApplication>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TfrBarra *frBarra = nullptr;

namespace {

// One day in ms; TiempoRestante keeps only the remainder, so the HH:MM:SS text wraps after 24
// hours.
constexpr qint64 kMsDia = 24LL * 60 * 60 * 1000;
constexpr qint64 kPausaPintado = 40;

// A function-local static shared by Ahora and EstablecerRelojBarra; while it is empty, the local
// clock is used.
std::function<QDateTime()> &reloj()
{
    static std::function<QDateTime()> r;
    return r;
}

QDateTime Ahora()
{
    return reloj() ? reloj()() : QDateTime::currentDateTime();
}

void Repintar(TfrBarra *v, bool siempre)
{
    const QDateTime ahora = Ahora();
    // A repaint is skipped when less than kPausaPintado (40) ms have passed since the last one,
    // say 25 ms; `siempre` and the very first repaint are never skipped.
    if (!siempre && v->UltimoPintado.isValid() && v->UltimoPintado.msecsTo(ahora) < kPausaPintado)
        return;
    v->UltimoPintado = ahora;
    // repaint() paints at once rather than posting an update that only the event loop would carry
    // out.
    v->repaint();
}

} // namespace

TfrBarra::TfrBarra(const QString &titulo, const QString &texto, int maximo)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frBarra"));
    setWindowTitle(titulo);
    setFixedSize(221, 110);

    lbTexto = new QLabel(texto, this);
    lbTexto->setObjectName(QStringLiteral("lbTexto"));
    lbTexto->setGeometry(8, 8, 205, 40);
    lbTexto->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lbTiempo = new QLabel(this);
    lbTiempo->setObjectName(QStringLiteral("lbTiempo"));

    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setTextVisible(false);
    Barra->setRange(0, qMax(0, maximo));
    Barra->setValue(0);
    Barra->setGeometry(8, 72, 201, 8);
    // The time label sits just above the bar: 72 - 8 - 6 puts it at y 58.
    lbTiempo->setGeometry(8, Barra->y() - Barra->height() - 6, 205, 14);

    // Centred on the primary screen's free area; with no primary screen, the window keeps the
    // position the system gives it.
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
}

void IniciarBarra(const QString &titulo, const QString &texto, int maximo)
{
    CerrarBarra();
    frBarra = new TfrBarra(titulo, texto, maximo);
    // Inicio is taken before the window is shown and the event pass runs, so elapsed time includes
    // both.
    frBarra->Inicio = Ahora();
    frBarra->show();
    // A window is mapped and exposed only through the event loop, which the
    // work after this never returns to: it is let through once, here, before
    // any data are touched (user input stays queued), so the later repaints
    // reach the screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 100);
    PosicionBarra(0, QString());
}

void PosicionBarra(int posicion, const QString &texto)
{
    if (!frBarra)
        return;
    if (!texto.isEmpty())
        frBarra->lbTexto->setText(texto);
    QProgressBar *barra = frBarra->Barra;
    // QProgressBar ignores a value out of its range; the bar stops at its ends instead.
    barra->setValue(qBound(barra->minimum(), posicion, barra->maximum()));
    frBarra->lbTiempo->setText(TextoTiempoRestante(TiempoRestante(frBarra)));
    // Either end forces a repaint, so position 0 and the full bar always reach the screen.
    Repintar(frBarra, barra->value() == barra->minimum() || barra->value() == barra->maximum());
}

void AvanzarBarra(int incremento, const QString &texto)
{
    // PosicionBarra clamps the sum, so an overshoot leaves the bar full.
    if (frBarra)
        PosicionBarra(frBarra->Barra->value() + incremento, texto);
}

void TextoBarra(const QString &texto)
{
    if (frBarra)
        PosicionBarra(frBarra->Barra->value(), texto);
}

void ReiniciarBarra(int maximo, const QString &texto)
{
    if (!frBarra)
        return;
    // A negative maximum becomes 0; the bar starts again from 0.
    frBarra->Barra->setRange(0, qMax(0, maximo));
    PosicionBarra(0, texto);
}

void CerrarBarra()
{
    delete frBarra;
    frBarra = nullptr;
}

qint64 TiempoTranscurrido(const TfrBarra *ventana)
{
    return ventana ? ventana->Inicio.msecsTo(Ahora()) : 0;
}

qint64 TiempoRestante(const TfrBarra *ventana)
{
    if (!ventana)
        return -1;
    const int p = ventana->Barra->value();
    if (p <= 0)
        return -1;
    const int m = ventana->Barra->maximum();
    // Time per step so far, times the steps left: 30000 ms at step 10 of 40 gives 3000 * 30 =
    // 90000 ms.
    const double r = double(m - p) * (double(TiempoTranscurrido(ventana)) / p);
    // Whole days are dropped: 90000000 ms (25 hours) becomes 3600000, shown as 01:00:00.
    return qint64(r) % kMsDia;
}

QString TextoTiempoRestante(qint64 restante)
{
    if (restante < 0)
        return QStringLiteral("??:??:??");
    // 247000 ms gives 247 s, shown as 00:04:07.
    const qint64 s = restante / 1000;
    return QStringLiteral("Tiempo restante %1:%2:%3")
        .arg(DosDigitos(int(s / 3600)), DosDigitos(int(s / 60 % 60)), DosDigitos(int(s % 60)));
}

QString DosDigitos(int n)
{
    const QString t = QString::number(n);
    return t.size() < 2 ? QStringLiteral("0") + t : t;
}

void EstablecerRelojBarra(std::function<QDateTime()> reloj_)
{
    // Replaces the clock Ahora reads; an empty function sends Ahora back to
    // QDateTime::currentDateTime.
    reloj() = std::move(reloj_);
}
