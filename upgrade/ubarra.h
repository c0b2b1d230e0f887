#pragma once
// The progress window of long single-threaded work (the data upgrade, the
// interchange files): a caption, one line of text, a thin bar and the
// remaining time. Free functions drive one window at a time:
//   IniciarBarra("Migrasta", "Actualizando...", pasos);
//   auto cierre = qScopeGuard([] { CerrarBarra(); });   // every path closes it
//   AvanzarBarra(1, "Tabla fminm");   // ... as the work goes
// Updates never run the event loop, so nothing else of the program can
// start in the middle of the caller's work; the window repaints itself at
// most every 40 ms, and always at position 0 and at the last step.
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;

class TfrBarra : public QWidget {
public:
    TfrBarra(const QString &titulo, const QString &texto, int maximo);

    QProgressBar *Barra;
    QLabel *lbTiempo;
    QLabel *lbTexto;
    QDateTime Inicio;
    QDateTime UltimoPintado;   // invalid until the first repaint
};

// The window shown, or null.
extern TfrBarra *frBarra;

// A second call closes the window of the first.
void IniciarBarra(const QString &titulo, const QString &texto, int maximo);
// An empty text keeps the line shown. Without a window these do nothing.
void PosicionBarra(int posicion, const QString &texto = QString());
void AvanzarBarra(int incremento, const QString &texto = QString());
void TextoBarra(const QString &texto);
// The start time is kept: later estimates still count from IniciarBarra.
void ReiniciarBarra(int maximo, const QString &texto);
// Safe to call twice, or with no window.
void CerrarBarra();

// Milliseconds since IniciarBarra.
qint64 TiempoTranscurrido(const TfrBarra *ventana);
// Milliseconds still to go at the pace so far, as a time of day (whole
// days dropped); -1 while the bar is at position 0.
qint64 TiempoRestante(const TfrBarra *ventana);
// "Tiempo restante 00:04:07"; "??:??:??" for -1.
QString TextoTiempoRestante(qint64 restante);

// 7 gives "07"; 12 and 123 stay as they are.
QString DosDigitos(int n);

// The clock of the estimates and of the repaint pace: the local clock
// unless tests set their own; an empty function restores it.
void EstablecerRelojBarra(std::function<QDateTime()> reloj);
