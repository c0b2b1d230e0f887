#include "frtry.h"

#include "kqAutoRunCheckBox.h"
#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqlauncher.h"
#include "treuribor.h"
#include "trlog.h"
#include "trtempo.h"
#include "udll.h"
#include "upath.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>

namespace renovix {

namespace {
const QString kPref = QStringLiteral("Preferencias");

// Starts the first of `cronometros` from `desde` on that runs. One that
// cannot be started, or that the system cannot run once started (a library
// or the program behind it missing), gives way to the next; with none
// left, the user hears of it.
void IniciarCronometro(const QStringList &cronometros, qsizetype desde)
{
    for (qsizetype i = desde; i < cronometros.size(); ++i) {
        const bool iniciado = Launcher::instance().startWatched(cronometros.at(i), {}, [cronometros, i](const QString &causa) {
            qCWarning(lcRenovix).noquote() << "stopwatch did not run:" << cronometros.at(i) << causa;
            EjecutarComando([&] { IniciarCronometro(cronometros, i + 1); }, lcRenovix());
        });
        if (iniciado)
            return;
        qCWarning(lcRenovix).noquote() << "stopwatch did not start:" << cronometros.at(i);
    }
    ShowMessage(QStringLiteral("No se ha podido iniciar el programa %1").arg(cronometros.join(QStringLiteral(", "))));
}
}

TfrConfig::TfrConfig(QWidget *parent)
    : TfrMainForm(parent)
{
    CrearControles();
    CrearMenu();
    FormCreate();
}

void TfrConfig::CrearControles()
{
    setObjectName(QStringLiteral("frConfig"));
    setWindowTitle(QStringLiteral("Configuración"));
    // On top only where it is shown on demand and then goes back to the
    // tray: without one it stays on the desktop, and must not cover other
    // programs' messages.
    if (HayBandeja())
        setWindowFlag(Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, fondo.color(QPalette::Light));
    setPalette(fondo);

    kqAutoRunCheckBox1 = new TkqAutoRunCheckBox(QStringLiteral("Iniciar con el ordenador"), this);
    kqAutoRunCheckBox1->setObjectName(QStringLiteral("kqAutoRunCheckBox1"));
    kqAutoRunCheckBox1->setId(QStringLiteral("duzizo"));
    ckinterval = new QCheckBox(QStringLiteral("Intervalo de actualización"), this);
    ckinterval->setObjectName(QStringLiteral("ckinterval"));
    edInterval = new QSpinBox(this);
    edInterval->setObjectName(QStringLiteral("edInterval"));
    edInterval->setRange(1, 600);
    edInterval->setAutoFillBackground(true);
    edIntervalUnid = new QComboBox(this);
    edIntervalUnid->setObjectName(QStringLiteral("edIntervalUnid"));
    edIntervalUnid->addItems({QStringLiteral("minutos"), QStringLiteral("horas"), QStringLiteral("dias")});
    BitBtn1 = new QPushButton(QStringLiteral("Grabar cambios"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    Timer = new TTemporizador(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    wwwEuribor = new TkqcmEuribor(this);
    wwwEuribor->setObjectName(QStringLiteral("wwwEuribor"));
    wwwEuribor->Puerto = 80;
    wwwEuribor->Metodo = kqGet;

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(kqAutoRunCheckBox1, 0, 0, 1, 2);
    rejilla->addWidget(ckinterval, 1, 0, 1, 2);
    rejilla->addWidget(edInterval, 2, 0);
    rejilla->addWidget(edIntervalUnid, 2, 1);
    rejilla->addWidget(BitBtn1, 3, 0, 1, 2, Qt::AlignRight);
    Marco->addLayout(rejilla);
    Marco->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen *pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());

    connect(ckinterval, &QCheckBox::toggled, this, [this] { ckintervalClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { EjecutarComando([this] { BitBtn1Click(); }, lcRenovix()); });
    connect(Timer, &TTemporizador::Vencido, this, &TfrConfig::Refrescar);
}

void TfrConfig::CrearMenu()
{
    Actualizaahora1 = new QAction(QStringLiteral("Actualiza ahora!!!"), this);
    Actualizaahora1->setObjectName(QStringLiteral("Actualizaahora1"));
    aEjecutar = new QAction(Imagen(4), QStringLiteral("Ejecutar Duvodivuz"), this);
    aEjecutar->setObjectName(QStringLiteral("aEjecutar"));
    acrono = new QAction(Imagen(5), QStringLiteral("Cronometro"), this);
    acrono->setObjectName(QStringLiteral("acrono"));
    acalc = new QAction(QStringLiteral("Calculadora"), this);
    acalc->setObjectName(QStringLiteral("acalc"));
    Acciones << aEjecutar << acrono << acalc;

    auto separador = [this](QAction *antes, const char *nombre) {
        PopupMenu1->insertSeparator(antes)->setObjectName(QLatin1String(nombre));
    };
    PopupMenu1->insertAction(aConfiguracion, Actualizaahora1);
    separador(aConfiguracion, "N2");
    separador(N1, "N3");
    PopupMenu1->insertAction(N1, aEjecutar);
    PopupMenu1->insertAction(aAcercade, acrono);
    PopupMenu1->insertAction(aAcercade, acalc);
    separador(aAcercade, "N4");
    PopupMenu1->setDefaultAction(aEjecutar);

    connect(Actualizaahora1, &QAction::triggered, this, &TfrConfig::Refrescar);
    AlEjecutar(aConfiguracion, [this] { aConfiguracionExecute(); });
    AlEjecutar(aEjecutar, [] { LanzarPrograma(ProgramaSuite(QStringLiteral("vz"))); });
    AlEjecutar(acrono, [this] { acronoExecute(); });
    AlEjecutar(acalc, [this] { acalcExecute(); });
    AlEjecutar(aAcercade, [] { AcercaDe(); });
}

void TfrConfig::FormCreate()
{
    SetTrayMode(true);
    LoadSettings();
    ApplyTimer();
}

void TfrConfig::LoadSettings()
{
    ckintervalClick();
    // A text that is no whole number is the spin edit's least value.
    bool ok = false;
    const int cantidad = LeerIni(kPref, QStringLiteral("Interval")).toInt(&ok);
    edInterval->setValue(ok ? cantidad : edInterval->minimum());
    // A unit it cannot read is minutes, shown as what will be saved.
    const int unidad = LeerIni(kPref, QStringLiteral("IntervalUnid")).toInt(&ok);
    edIntervalUnid->setCurrentIndex(ok && unidad >= 0 && unidad < edIntervalUnid->count() ? unidad : 0);
    ckinterval->setChecked(LeerIni(kPref, QStringLiteral("actInterval")) == QLatin1String("S"));
}

int TfrConfig::UnidadIntervalo() const
{
    const int unidad = edIntervalUnid->currentIndex();
    return unidad >= 0 && unidad < int(std::size(MsUnidad)) ? unidad : 0;
}

qint64 TfrConfig::IntervaloMs() const
{
    return MsUnidad[UnidadIntervalo()] * edInterval->value();
}

void TfrConfig::ApplyTimer()
{
    // Stopped first, so that counting always starts from now.
    Timer->SetEnabled(false);
    Timer->SetInterval(IntervaloMs());
    Timer->SetEnabled(ckinterval->isChecked());
}

void TfrConfig::ckintervalClick()
{
    const bool activo = ckinterval->isChecked();
    edInterval->setEnabled(activo);
    edIntervalUnid->setEnabled(activo);
    QPalette p = edInterval->palette();
    p.setColor(QPalette::Base, activo ? QColor(Qt::white) : palette().color(QPalette::Window));
    edInterval->setPalette(p);
    edIntervalUnid->setPalette(p);
}

void TfrConfig::BitBtn1Click()
{
    EscribirIni(kPref, QStringLiteral("Interval"), QString::number(edInterval->value()));
    EscribirIni(kPref, QStringLiteral("ActInterval"), ckinterval->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    // What the timer counts in, also when the list shows no unit.
    EscribirIni(kPref, QStringLiteral("Intervalunid"), QString::number(UnidadIntervalo()));
    ApplyTimer();
    close();
}

void TfrConfig::aConfiguracionExecute()
{
    Timer->SetEnabled(false);
    LoadSettings();
    SetTrayMode(false);
}

void TfrConfig::acronoExecute()
{
    const QStringList cronometros = Cronometros();
    if (cronometros.isEmpty()) {
        ShowMessage(QStringLiteral("No se ha encontrado ningún cronómetro en este ordenador."));
        return;
    }
    // A "crono" that does not run (not a program, its interpreter or a
    // library missing) gives way to the desktop's.
    IniciarCronometro(cronometros, 0);
}

void TfrConfig::acalcExecute()
{
    const QString calculadora = BuscarCalculadora();
    if (calculadora.isEmpty()) {
        ShowMessage(QStringLiteral("No se ha encontrado ninguna calculadora en este ordenador."));
        return;
    }
    LanzarPrograma(calculadora);
}

void TfrConfig::RefreshEuribor()
{
    if (!wwwEuribor || wwwEuribor->Ocupado()) {
        qCInfo(lcRenovix) << "rate refresh skipped: one is still waiting for the portal";
        return;
    }
    QPointer<TfrConfig> vivo(this);
    const QString leido = wwwEuribor->LeerEuribor();
    if (!vivo || !wwwEuribor)
        return;
    const QString tipo = TipoEuribor(leido);
    if (tipo.isEmpty()) {
        qCInfo(lcRenovix).noquote() << "rate from the portal not kept:" << (leido.isEmpty() ? QStringLiteral("(nothing)") : leido.left(40));
        return;
    }
    if (LeerIni(kPref, QStringLiteral("EURIBOR")) != tipo)
        EscribirIni(kPref, QStringLiteral("EURIBOR"), tipo);
}

void TfrConfig::Refrescar()
{
    QString texto;
    try {
        RefreshEuribor();
        return;
    } catch (...) {
        texto = TextoExcepcion(std::current_exception());
    }
    qCWarning(lcRenovix).noquote() << "rate refresh failed:" << texto;
    // The box waits for the user while the timer goes on: a disk that
    // stays full must not pile up one box per tick.
    if (FAvisoAbierto)
        return;
    FAvisoAbierto = true;
    QPointer<TfrConfig> vivo(this);
    ShowMessage(texto);
    if (vivo)
        FAvisoAbierto = false;
}

void TfrConfig::FormClose()
{
    // Deleting the client ends its wait: the exit below would otherwise
    // leave that wait unable to finish.
    if (wwwEuribor && wwwEuribor->Ocupado())
        delete wwwEuribor.data();
    TfrMainForm::FormClose();
}

namespace {
// The first of `programas` found on the PATH; "" when none is.
QString PrimeroEnPath(std::initializer_list<const char *> programas)
{
    for (const char *nombre : programas) {
        const QString ruta = QStandardPaths::findExecutable(QLatin1String(nombre));
        if (!ruta.isEmpty())
            return ruta;
    }
    return QString();
}
} // namespace

QString BuscarCalculadora()
{
    return PrimeroEnPath({"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc", "qalculate-gtk"});
}

QStringList Cronometros()
{
    QStringList lista;
    const QFileInfo propio(ProgramaSuite(QStringLiteral("crono")));
    if (propio.isFile() && propio.isExecutable())
        lista << propio.filePath();
    for (const char *nombre : {"gnome-clocks", "kclock", "kronometer"}) {
        const QString ruta = QStandardPaths::findExecutable(QLatin1String(nombre));
        if (!ruta.isEmpty())
            lista << ruta;
    }
    return lista;
}

} // namespace renovix
