#include "kqlauncher.h"
#include "kqdialogs.h"

#include <QProcess>
#include <QFileInfo>

namespace {
std::shared_ptr<Launcher> &current()
{
    static std::shared_ptr<Launcher> s = std::make_shared<Launcher>();
    return s;
}
}

bool Launcher::start(const QString &program, const QStringList &args, const QString &workDir)
{
    return QProcess::startDetached(program, args, workDir.isEmpty() ? QFileInfo(program).absolutePath() : workDir);
}

Launcher &Launcher::instance() { return *current(); }

void Launcher::setInstance(std::shared_ptr<Launcher> launcher)
{
    current() = launcher ? std::move(launcher) : std::make_shared<Launcher>();
}

bool RecordedLauncher::start(const QString &program, const QStringList &args, const QString &)
{
    started << Start{program, args};
    return succeed;
}

bool LanzarPrograma(const QString &program, const QStringList &args, const QString &workDir)
{
    if (Launcher::instance().start(program, args, workDir))
        return true;
    ShowMessage(QStringLiteral("No se ha podido iniciar el programa %1").arg(program));
    return false;
}
