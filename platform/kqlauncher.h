#pragma once
// Starts other programs with an argument list (never a shell string).
#include <QString>
#include <QUrl>
#include <QStringList>
#include <QList>
#include <functional>
#include <memory>

class Launcher {
public:
    virtual ~Launcher() = default;
    // True when the program was started.
    virtual bool start(const QString &program, const QStringList &args = {}, const QString &workDir = {});
    // Starts the program and keeps watching it, without waiting for it:
    // when it ends with the code the system gives a program it cannot run
    // (126, 127: not executable, a library or a program behind it missing),
    // `fallo` is called with the cause. False when it could not be started
    // at all (`fallo` is not called then).
    virtual bool startWatched(const QString &program, const QStringList &args,
                              std::function<void(const QString &causa)> fallo);

    static Launcher &instance();
    static void setInstance(std::shared_ptr<Launcher> launcher);
};

// Records what would have been started (tests).
class RecordedLauncher : public Launcher {
public:
    struct Start { QString program; QStringList args; };
    QList<Start> started;
    bool succeed = true;
    bool start(const QString &program, const QStringList &args = {}, const QString &workDir = {}) override;
    bool startWatched(const QString &program, const QStringList &args,
                      std::function<void(const QString &causa)> fallo) override;
};

// Starts the program and reports a failure in a message box.
bool LanzarPrograma(const QString &program, const QStringList &args = {}, const QString &workDir = {});

// Opens an address (a web page, a "mailto:" link, a local file) with the
// desktop's handler, xdg-open, without waiting for it: xdg-open returns
// once it has handed the address over, or ends with an error when it
// cannot (no browser configured ...). A failure, also one that comes later,
// is shown through the dialog service as `aviso` (by default "No se ha
// podido abrir el navegador en" and the address) followed by its cause.
// False when nothing could be started at once.
bool AbrirDireccion(const QUrl &url, const QString &aviso = {});

// How messages name an address: host, port and path of a web address
// (the query may carry a whole message), the path of a file, the address
// of a mail link.
QString NombreDireccion(const QUrl &url);
