#pragma once
// Starts other programs with an argument list (never a shell string).
#include <QString>
#include <QStringList>
#include <QList>
#include <memory>

class Launcher {
public:
    virtual ~Launcher() = default;
    // True when the program was started.
    virtual bool start(const QString &program, const QStringList &args = {}, const QString &workDir = {});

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
};

// Starts the program and reports a failure in a message box.
bool LanzarPrograma(const QString &program, const QStringList &args = {}, const QString &workDir = {});
