#pragma once
// A repeating timer for intervals of any length, up to many days. The due
// time is kept as a date-time and a single-shot timer is armed in stretches
// of at most an hour, so no interval overflows a 32-bit millisecond count
// and each stretch looks at the clock again.
//
//   TTemporizador t;
//   connect(&t, &TTemporizador::Vencido, ...);
//   t.SetInterval(600LL * 86400000);   // 600 days
//   t.SetEnabled(true);                // the first tick one whole interval from now
//
// Tests set the clock (SetReloj) and run a stretch's end at once (Comprobar).
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

namespace renovix {

class TTemporizador : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 TramoMaximo = 3600000;   // ms: one hour

    explicit TTemporizador(QObject *parent = nullptr);

    // The time source; the system's UTC time unless replaced.
    void SetReloj(std::function<QDateTime()> reloj);

    qint64 Interval() const { return FInterval; }
    // Counting starts again from now when the timer runs.
    void SetInterval(qint64 ms);
    bool Enabled() const { return FEnabled; }
    // Enabling starts counting from now; an interval of 0 never ticks.
    void SetEnabled(bool activo);

    QDateTime Vencimiento() const { return FVencimiento; }   // invalid while stopped
    int Tramo() const;          // ms of the stretch now armed; -1 when none

    // The end of a stretch: ticks when the due time has come (the next due
    // time one interval from now), else arms the next stretch.
    void Comprobar();

Q_SIGNALS:
    void Vencido();

private:
    void Arrancar();
    void Armar();

    std::function<QDateTime()> FReloj;
    QTimer FTramo;
    QDateTime FVencimiento;
    qint64 FInterval = 1000;
    bool FEnabled = false;
};

} // namespace renovix
