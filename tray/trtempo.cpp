#include "trtempo.h"

#include <algorithm>

namespace renovix {

TTemporizador::TTemporizador(QObject *parent)
    : QObject(parent)
    , FReloj([] { return QDateTime::currentDateTimeUtc(); })
{
    FTramo.setSingleShot(true);
    // A coarse timer may end a stretch early; the clock check would then
    // only arm one more short stretch.
    FTramo.setTimerType(Qt::PreciseTimer);
    connect(&FTramo, &QTimer::timeout, this, &TTemporizador::Comprobar);
}

void TTemporizador::SetReloj(std::function<QDateTime()> reloj)
{
    FReloj = std::move(reloj);
}

void TTemporizador::SetInterval(qint64 ms)
{
    FInterval = ms;
    if (FEnabled)
        Arrancar();
}

void TTemporizador::SetEnabled(bool activo)
{
    FEnabled = activo;
    if (activo) {
        Arrancar();
    } else {
        FTramo.stop();
        FVencimiento = QDateTime();
    }
}

int TTemporizador::Tramo() const
{
    return FTramo.isActive() ? FTramo.interval() : -1;
}

void TTemporizador::Arrancar()
{
    FTramo.stop();
    FVencimiento = QDateTime();
    if (FInterval <= 0)
        return;
    FVencimiento = FReloj().addMSecs(FInterval);
    Armar();
}

void TTemporizador::Armar()
{
    const qint64 falta = FReloj().msecsTo(FVencimiento);
    FTramo.start(int(std::clamp<qint64>(falta, 0, TramoMaximo)));
}

void TTemporizador::Comprobar()
{
    if (!FEnabled || !FVencimiento.isValid())
        return;
    if (FReloj() < FVencimiento) {
        Armar();
        return;
    }
    // Re-armed before the tick: its handler may wait on the network, and
    // counting goes on meanwhile.
    FVencimiento = FReloj().addMSecs(FInterval);
    Armar();
    emit Vencido();
}

} // namespace renovix
