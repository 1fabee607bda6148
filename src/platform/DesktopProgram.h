#pragma once

#include "common/ChildProcess.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

class QSocketNotifier;
class QTimer;

namespace velmora {

// Lets a coroutine on the main thread wait until something it watches changes. The coroutine is
// resumed from the event loop, never inside the signal that woke it, so it may destroy what it
// watched; a wake that comes while it is not waiting is kept for its next wait.
class Wakeup final : public QObject {
public:
    void wake();

    struct Awaiter {
        Wakeup &wakeup;
        [[nodiscard]] bool await_ready() const noexcept { return std::exchange(wakeup.woken_, false); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { wakeup.waiting_ = waiting; }
        void await_resume() const noexcept { }
    };
    [[nodiscard]] Awaiter next() { return Awaiter { *this }; }

private:
    std::coroutine_handle<> waiting_;
    bool woken_ = false;
};

// A program started for the desktop: a terminal window, the opener of a folder. It runs in a
// session of its own and may outlive this program, so nothing stops it unless asked to; it is
// reaped whenever it ends. Its exit wakes the given Wakeup. Main thread.
class DesktopProgram final {
public:
    // Standard input is the null device; the outputs are this program's unless a descriptor is
    // given for standard error. Throws FileSystemError when it cannot be started.
    DesktopProgram(const QString &executable, const QStringList &arguments, const QProcessEnvironment &environment,
                   Wakeup &exitWakes, int standardError = STDERR_FILENO);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram &) = delete;
    DesktopProgram &operator=(const DesktopProgram &) = delete;

    // Its exit code (or the signal that ended it) once it has exited.
    [[nodiscard]] std::optional<int> exitStatus();
    // Asks what runs in its session's process group to end, without waiting.
    void terminate();

    // The executable a program name stands for, found on the environment's PATH as a shell would
    // find it; a name with a "/" is taken as a path. Absent when there is none.
    [[nodiscard]] static std::optional<QString> findExecutable(const QString &program,
                                                               const QProcessEnvironment &environment);

private:
    ChildProcess child_;
    std::optional<int> status_;
    // Whichever watches the exit: the child's exit descriptor, or a poll on kernels without one.
    std::unique_ptr<QSocketNotifier> exitNotifier_;
    std::unique_ptr<QTimer> exitPoll_;
};

} // namespace velmora
