/*
 * Runs a child with both outputs on pipes and collects them until it exits, a deadline passes or
 * an interrupt descriptor becomes readable. The three public overloads all go through run(). With
 * bounds, a late or interrupted child is stopped and no result is returned. Without bounds the
 * wait has no end and a result is always produced.
 */
#include "CapturedRun.h"

#include "common/AppError.h"
#include "common/ChildProcess.h"
#include "common/FileDescriptor.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

Pipe makePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create a pipe"), QString());
    Pipe pipe { FileDescriptor(fds[0]), FileDescriptor(fds[1]) };
    // Only this side is non-blocking: the child writes as usual.
    if (::fcntl(pipe.readEnd.get(), F_SETFL, O_NONBLOCK) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot set up a pipe"), QString());
    return pipe;
}

// Without bounds the run waits for the exit however long it takes.
std::optional<CapturedRun> run(const QString &executable, const QStringList &arguments, const QStringList &environment,
                               const std::optional<RunBounds> &bounds)
{
    Pipe output = makePipe();
    Pipe errorOutput = makePipe();
    ChildProcess child({
        .executable = executable,
        .arguments = arguments,
        .environment = environment,
        .standardOutput = output.writeEnd.get(),
        .standardError = errorOutput.writeEnd.get(),
    });
    // The parent drops its copies of the write ends so that each read end can reach end of file
    // once the writers the child holds are closed.
    output.writeEnd.reset();
    errorOutput.writeEnd.reset();

    std::array<ChildProcess::OutputStream, 2> streams { { { .fd = output.readEnd.get() },
                                                          { .fd = errorOutput.readEnd.get() } } };
    const ChildProcess::Clock::time_point deadline =
        bounds ? ChildProcess::Clock::now() + bounds->limit : ChildProcess::Clock::time_point::max();
    const bool exited = child.communicate(streams, nullptr, deadline, bounds ? bounds->interruptDescriptor : -1);
    // A false result means the deadline passed or the interrupt fired. bounds is then present,
    // since an unbounded run can only end in an exit.
    if (!exited)
        child.stop({ SIGTERM, SIGKILL }, bounds->stopStep);
    if (bounds && bounds->leavesNothingRunning)
        child.killGroup();
    if (!exited)
        return std::nullopt;
    // After the exit, whatever is still in the pipes is read under drain's own time limits, before
    // the status is taken.
    child.drain(streams);
    return CapturedRun { child.terminationStatus(), std::move(streams[0].data), std::move(streams[1].data) };
}

} // namespace

std::optional<CapturedRun> runCapturingOutput(const QString &executable, const QStringList &arguments,
                                              const QStringList &environment, const RunBounds &bounds)
{
    return run(executable, arguments, environment, bounds);
}

std::optional<CapturedRun> runCapturingOutput(const QString &executable, const QStringList &arguments,
                                              const QStringList &environment, std::chrono::milliseconds limit,
                                              std::chrono::milliseconds stopStep)
{
    return run(executable, arguments, environment, RunBounds { .limit = limit, .stopStep = stopStep });
}

CapturedRun runCapturingOutput(const QString &executable, const QStringList &arguments, const QStringList &environment)
{
    return *run(executable, arguments, environment, std::nullopt);
}

} // namespace velmora
