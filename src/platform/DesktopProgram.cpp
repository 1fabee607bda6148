#include "DesktopProgram.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <fcntl.h>

namespace velmora {

namespace {

using namespace std::chrono_literals;

// How often the exit is looked for where the kernel gives no exit descriptor.
constexpr auto exitPollInterval = 50ms;

// One of this program's standard descriptors to hand on, or -1 (the null device) when it is closed.
int inherited(int fd) { return ::fcntl(fd, F_GETFD) == -1 ? -1 : fd; }

} // namespace

void Wakeup::wake()
{
    if (!waiting_) {
        woken_ = true;
        return;
    }
    // Queued on this object: when it is gone first, the waiting coroutine is not resumed at all.
    QMetaObject::invokeMethod(
        this, [waiting = std::exchange(waiting_, {})] { waiting.resume(); }, Qt::QueuedConnection);
}

DesktopProgram::DesktopProgram(const QString &executable, const QStringList &arguments,
                               const QProcessEnvironment &environment, Wakeup &exitWakes, int standardError)
    : child_({ .executable = executable,
               .arguments = arguments,
               .environment = environment.toStringList(),
               .standardInput = -1,
               .standardOutput = inherited(STDOUT_FILENO),
               .standardError = inherited(standardError),
               .newSession = true })
{
    if (child_.exitDescriptor() >= 0) {
        exitNotifier_ = std::make_unique<QSocketNotifier>(child_.exitDescriptor(), QSocketNotifier::Read);
        // The descriptor stays readable after the exit: one notice is enough.
        QObject::connect(exitNotifier_.get(), &QSocketNotifier::activated, &exitWakes,
                         [notifier = exitNotifier_.get(), &exitWakes] {
                             notifier->setEnabled(false);
                             exitWakes.wake();
                         });
        return;
    }
    exitPoll_ = std::make_unique<QTimer>();
    QObject::connect(exitPoll_.get(), &QTimer::timeout, &exitWakes, [this, &exitWakes] {
        if (!child_.hasExited())
            return;
        exitPoll_->stop();
        exitWakes.wake();
    });
    exitPoll_->start(exitPollInterval);
}

// A child still running is reaped by ChildProcess once it ends, on a thread of its own.
DesktopProgram::~DesktopProgram() = default;

std::optional<int> DesktopProgram::exitStatus()
{
    if (!status_ && child_.hasExited())
        status_ = child_.terminationStatus();
    return status_;
}

void DesktopProgram::terminate()
{
    if (!exitStatus())
        (void)child_.stop({ SIGTERM }, 0ms);
}

std::optional<QString> DesktopProgram::findExecutable(const QString &program, const QProcessEnvironment &environment)
{
    if (program.isEmpty())
        return std::nullopt;
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? std::optional(program) : std::nullopt;
    }
    const QString found = QStandardPaths::findExecutable(
        program, environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    return found.isEmpty() ? std::nullopt : std::optional(found);
}

} // namespace velmora
