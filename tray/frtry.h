#pragma once
// The only form of Renovix: at once its settings window (refresh interval
// and unit, start with the computer) and the owner of the tray menu
// (refresh now, settings, the main application, stopwatch, calculator,
// about box, exit). Created once as the main form; it enters the tray at
// once and arms the timer from "main.ini":
//
//   renovix::TfrConfig form;
//   return app.exec();          // until "Salir"
//
// Each tick and "Actualiza ahora!!!" fetch the portal's rate and write
// [Preferencias] "EURIBOR" when a plausible value differs from the stored
// one, always with a decimal comma (the suite's form, whatever the
// machine's locale). A write that fails is shown in one box at a time:
// while it is open, further failures (a disk that stays full, tick after
// tick) are only logged. "Configuracion" stops the timer and shows the
// stored settings; "Grabar cambios" writes them, arms the timer anew and
// goes back to the tray. Editors bear their components' names, so tests
// find them.
#include <QPointer>
#include <QString>

#include "trmain.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class TkqAutoRunCheckBox;

namespace renovix {

class TTemporizador;
class TkqcmEuribor;

class TfrConfig : public TfrMainForm {
    Q_OBJECT
public:
    explicit TfrConfig(QWidget *parent = nullptr);

    void LoadSettings();
    void ApplyTimer();
    // Silent: a refused, failed or implausible answer writes nothing, and a
    // refresh asked for while one waits on the network does not start. A
    // write of "main.ini" that fails raises (the timer and the menu show
    // it, one box at a time).
    void RefreshEuribor();
    // The unit the timer counts in: the entry of edIntervalUnid, minutes
    // (0) should none be selected. A stored unit it cannot read is loaded
    // as minutes, so the list shows what the timer uses and a save stores.
    int UnidadIntervalo() const;
    // The timer's interval for the editors' values.
    qint64 IntervaloMs() const;

    // Milliseconds of each entry of edIntervalUnid.
    static constexpr qint64 MsUnidad[] = {60000, 3600000, 86400000};

    TkqAutoRunCheckBox *kqAutoRunCheckBox1;
    QCheckBox *ckinterval;
    QSpinBox *edInterval;
    QComboBox *edIntervalUnid;
    QPushButton *BitBtn1;
    TTemporizador *Timer;
    QPointer<TkqcmEuribor> wwwEuribor;

    QAction *Actualizaahora1;
    QAction *aEjecutar;
    QAction *acrono;
    QAction *acalc;

protected:
    // A request still waiting is abandoned, so the program ends now.
    void FormClose() override;

private:
    void CrearControles();
    void CrearMenu();
    void FormCreate();
    void ckintervalClick();
    void BitBtn1Click();
    void aConfiguracionExecute();
    void acronoExecute();
    void acalcExecute();
    // RefreshEuribor for the timer and the menu, with its failure shown.
    void Refrescar();

    bool FAvisoAbierto = false;   // a failed refresh is being shown
};

// The desktop's calculator: the first of a short list of programs found on
// the PATH; "" when none is there.
QString BuscarCalculadora();
// The stopwatches to try in turn: "crono" of the program folder when it is
// there and executable, then the desktop's own of a short list found on
// the PATH; empty when there is none.
QStringList Cronometros();

} // namespace renovix
