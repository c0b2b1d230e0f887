/*
 * Starts other programs and opens addresses. Launcher::instance hands out one process-wide
 * launcher, held in a shared pointer that setInstance can replace, so tests can put a
 * RecordedLauncher in its place. start detaches the program. startWatched and AbrirDireccion
 * instead keep a QProcess alive through ProcesoVigilado, which frees it and runs the caller's
 * callback when it ends. Failures of xdg-open therefore arrive after AbrirDireccion has returned,
 * and AvisarFallo reports them as a log warning and a message passed to EjecutarComando.
 */
#include "kqlauncher.h"
#include "kqcomando.h"
#include "kqdialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Why xdg-open gave up, from its documented exit codes.
QString CausaXdgOpen(int codigo)
{
    switch (codigo) {
    case 1: return QStringLiteral("xdg-open no ha aceptado la dirección");
    case 2: return QStringLiteral("la dirección no existe");
    case 3: return QStringLiteral("no hay ningún programa configurado para abrirla");
    case 4: return QStringLiteral("el programa configurado no ha podido abrirla");
    default: return QStringLiteral("xdg-open ha terminado con el código %1").arg(codigo);
    }
}

void AvisarFallo(const QString &aviso, const QString &causa)
{
    qCWarning(lcPlatform).noquote() << "address not opened:" << aviso << causa;
    // The message reads "aviso (causa)", e.g. "No se ha podido abrir el navegador en host/ruta (la
    // dirección no existe)".
    EjecutarComando([&] { ShowMessage(QStringLiteral("%1 (%2)").arg(aviso, causa)); });
}

// A started program that is watched, not detached, so that its end is
// heard; never deleted while it runs, since that would end it (or the
// browser a plain xdg-open waits for). `fin` runs once when it ends;
// `noInicia`, when given, when it could not be started (it is then let go).
QProcess *ProcesoVigilado(const QString &program, const QStringList &args, const QString &workDir,
                          std::function<void(int codigo, QProcess::ExitStatus estado)> fin,
                          std::function<void()> noInicia = {})
{
    auto *proceso = new QProcess;
    proceso->setProgram(program);
    proceso->setArguments(args);
    if (!workDir.isEmpty())
        proceso->setWorkingDirectory(workDir);
    // Standard input comes from the null device, so the child reads end of input instead of this
    // program's input.
    proceso->setStandardInputFile(QProcess::nullDevice());
    // The child's output goes straight to this program's own stdout and stderr, so no unread
    // buffer builds up in the QProcess.
    proceso->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(proceso, &QProcess::finished, proceso,
                     [proceso, fin = std::move(fin)](int codigo, QProcess::ExitStatus estado) {
                         // deleteLater, not delete, because the object is still emitting this
                         // signal.
                         proceso->deleteLater();
                         fin(codigo, estado);
                     });
    if (noInicia)
        QObject::connect(proceso, &QProcess::errorOccurred, proceso,
                         [proceso, noInicia = std::move(noInicia)](QProcess::ProcessError error) {
                             // Other errors such as a crash also end in finished, which already
                             // frees the object; only a failed start never emits finished.
                             if (error != QProcess::FailedToStart)
                                 return;
                             proceso->deleteLater();
                             noInicia();
                         });
    // start returns at once; what happens next arrives only through the two signals.
    proceso->start();
    return proceso;
}

std::shared_ptr<Launcher> &current()
{
    static std::shared_ptr<Launcher> s = std::make_shared<Launcher>();
    return s;
}
}

bool Launcher::start(const QString &program, const QStringList &args, const QString &workDir)
{
    // An empty workDir means the program's own folder, e.g. /opt/kq/bin/app runs in /opt/kq/bin.
    return QProcess::startDetached(program, args, workDir.isEmpty() ? QFileInfo(program).absolutePath() : workDir);
}

bool Launcher::startWatched(const QString &program, const QStringList &args,
                            std::function<void(const QString &causa)> fallo)
{
    QProcess *proceso = ProcesoVigilado(program, args, QFileInfo(program).absolutePath(),
                                        [fallo = std::move(fallo)](int codigo, QProcess::ExitStatus estado) {
                                            // Only a normal exit with 126 or 127 calls fallo; a
                                            // crash or any other code is left silent.
                                            if (estado == QProcess::NormalExit && (codigo == 126 || codigo == 127) && fallo)
                                                fallo(QStringLiteral("el sistema no ha podido ejecutarlo (código %1)").arg(codigo));
                                        });
    // Known at once: exec either ran the program or failed.
    if (!proceso->waitForStarted()) {
        // No noInicia was given, so nothing else frees the object after a failed start.
        delete proceso;
        return false;
    }
    return true;
}

Launcher &Launcher::instance() { return *current(); }

void Launcher::setInstance(std::shared_ptr<Launcher> launcher)
{
    // A null launcher brings back a fresh default Launcher.
    current() = launcher ? std::move(launcher) : std::make_shared<Launcher>();
}

bool RecordedLauncher::start(const QString &program, const QStringList &args, const QString &)
{
    started << Start{program, args};
    return succeed;
}

bool RecordedLauncher::startWatched(const QString &program, const QStringList &args,
                                    std::function<void(const QString &)>)
{
    // workDir and fallo are dropped: the call is recorded like a plain start, and fallo is never
    // called.
    return start(program, args);
}

bool LanzarPrograma(const QString &program, const QStringList &args, const QString &workDir)
{
    if (Launcher::instance().start(program, args, workDir))
        return true;
    ShowMessage(QStringLiteral("No se ha podido iniciar el programa %1").arg(program));
    return false;
}

QString NombreDireccion(const QUrl &url)
{
    if (url.isLocalFile())
        return QDir::toNativeSeparators(url.toLocalFile());
    if (url.scheme() == QLatin1String("mailto"))
        return url.path();
    const QString puerto = url.port() < 0 ? QString() : u':' + QString::number(url.port());
    return url.host() + puerto + url.path();
}

bool AbrirDireccion(const QUrl &url, const QString &aviso)
{
    const QString texto = aviso.isEmpty() ? QStringLiteral("No se ha podido abrir el navegador en ") + NombreDireccion(url)
                                          : aviso;
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        // Without xdg-open Qt still knows a few browsers by name.
        if (QDesktopServices::openUrl(url))
            return true;
        ShowMessage(texto);
        return false;
    }
    // Watched, to hear its exit code without waiting for it.
    ProcesoVigilado(
        xdgOpen, {url.toString(QUrl::FullyEncoded)}, QString(),
        [texto](int codigo, QProcess::ExitStatus estado) {
            if (estado == QProcess::CrashExit)
                AvisarFallo(texto, QStringLiteral("xdg-open se ha interrumpido"));
            else if (codigo != 0)
                AvisarFallo(texto, CausaXdgOpen(codigo));
        },
        [texto] { AvisarFallo(texto, QStringLiteral("no se ha podido iniciar xdg-open")); });
    // True once xdg-open has been launched, even though it may still fail later.
    return true;
}
