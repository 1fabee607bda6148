/*
 * Wraps posix_spawn and the wait calls in a child-process handle whose standard input and outputs
 * are driven by poll. The child starts in its own process group or session, and a pidfd serves as
 * the exit notifier when the kernel gives one. communicate() runs until the exit or the deadline,
 * drain() then empties the outputs, stop() signals the group step by step and terminationStatus()
 * reaps. hasExited() only peeks, so the pid and group stay valid for signals until the child is
 * reaped.
 */
#include "ChildProcess.h"

#include "AppError.h"

#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora {

namespace {

using namespace std::chrono_literals;

// Without an exit descriptor (kernels before 5.3) the exit is looked for this often.
constexpr auto exitPollInterval = 10ms;
// After the exit, output still on its way arrives within this; a stream that stays quiet longer
// is held open by something else.
constexpr auto drainQuietTime = 50ms;
constexpr auto drainLimit = 1s;

// Owns what posix_spawn needs and releases it on every path.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// argv and envp for posix_spawn: the encoded texts and the null-terminated pointer array.
class CStringArray {
public:
    explicit CStringArray(const QStringList &texts)
    {
        // Pointers are taken only once storage_ is complete, so growing the vector cannot move the
        // buffers they point at.
        storage_.reserve(texts.size());
        for (const QString &text : texts)
            storage_.push_back(QFile::encodeName(text));
        for (QByteArray &bytes : storage_)
            pointers_.push_back(bytes.data());
        pointers_.push_back(nullptr);
    }
    [[nodiscard]] char *const *get() { return pointers_.data(); }

private:
    std::vector<QByteArray> storage_;
    std::vector<char *> pointers_;
};

int millisecondsUntil(ChildProcess::Clock::time_point deadline)
{
    // ceil rounds a remaining 0.3 ms up to 1, so a wait is never reported as 0 before the
    // deadline. The clamp keeps a far or maximum deadline within poll's int timeout, at most 24
    // hours, and turns a past deadline into 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ChildProcess::Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 24 * 3600 * 1000));
}

int pollRetrying(std::vector<pollfd> &fds, int timeoutMs)
{
    for (;;) {
        const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
        // Only an interrupted call is repeated, with the full timeout again. Any other failure
        // returns -1 with errno set for the caller.
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

// Reads what is available now. A pseudo-terminal reports its closed other side as EIO.
void readAvailable(ChildProcess::OutputStream &stream)
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(stream.fd, buffer, sizeof buffer);
        if (got > 0) {
            stream.data.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // A zero read is end of file. Any other error, EIO from a pseudo-terminal included, also
        // marks the stream ended so that it is not polled again.
        stream.atEnd = true;
        return;
    }
}

// The outputs not yet at their end, entered first in `fds`.
std::vector<ChildProcess::OutputStream *> pollOpenOutputs(std::span<ChildProcess::OutputStream> outputs,
                                                          std::vector<pollfd> &fds)
{
    // Each stream's pollfd has the same index as the stream in the returned list, which
    // readReadyOutputs relies on. The input, notifier and interrupt entries are appended after
    // them.
    fds.clear();
    std::vector<ChildProcess::OutputStream *> polled;
    for (ChildProcess::OutputStream &stream : outputs) {
        if (!stream.atEnd) {
            fds.push_back({ stream.fd, POLLIN, 0 });
            polled.push_back(&stream);
        }
    }
    return polled;
}

void readReadyOutputs(const std::vector<ChildProcess::OutputStream *> &polled, const std::vector<pollfd> &fds)
{
    for (std::size_t i = 0; i < polled.size(); ++i) {
        // Any event counts, so POLLHUP or POLLERR also leads to a read that finds the end.
        if (fds[i].revents != 0)
            readAvailable(*polled[i]);
    }
}

void writeAvailable(ChildProcess::InputStream &input)
{
    while (!input.pending.isEmpty()) {
        const ssize_t put = ::write(input.fd, input.pending.constData(), static_cast<size_t>(input.pending.size()));
        if (put >= 0) {
            input.pending.remove(0, put);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        if (errno == EIO || errno == EPIPE) {
            // The child no longer holds the other end: what it did not read is lost with it.
            input.pending.clear();
            return;
        }
        throw FileSystemError(errno, QStringLiteral("Cannot write to the child process"), QString());
    }
}

} // namespace

ChildProcess::ChildProcess(const Launch &launch)
{
    SpawnSetup setup;
    // A negative descriptor connects the stream to /dev/null, opened read-only for input and
    // write-only for the outputs.
    const auto attach = [&](int fd, int target, int nullDeviceFlags) {
        if (fd >= 0)
            posix_spawn_file_actions_adddup2(&setup.actions, fd, target);
        else
            posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", nullDeviceFlags, 0);
    };
    attach(launch.standardInput, STDIN_FILENO, O_RDONLY);
    attach(launch.standardOutput, STDOUT_FILENO, O_WRONLY);
    attach(launch.standardError, STDERR_FILENO, O_WRONLY);

    // Ignored signals and the signal mask survive exec; the child starts with neither.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A new session also gives the child a fresh group. Otherwise setpgroup 0 makes the child the
    // leader of its own group, which is what lets stop() and killGroup() signal -pid.
    if (launch.newSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&setup.attributes, 0);
    }
    posix_spawnattr_setflags(&setup.attributes, flags);

    const QByteArray executable = QFile::encodeName(launch.executable);
    CStringArray argv(QStringList { launch.executable } + launch.arguments);
    CStringArray envp(launch.environment);
    // posix_spawn returns its error number instead of setting errno, so that number goes straight
    // to FileSystemError.
    const int error = ::posix_spawn(&pid_, executable.constData(), &setup.actions, &setup.attributes, argv.get(),
                                    envp.get());
    if (error != 0)
        throw FileSystemError(error, QStringLiteral("Cannot run"), launch.executable);

    // When pidfd_open fails the syscall yields -1, and the waits below rely on timed polling
    // instead.
    exitNotifier_ = FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
}

ChildProcess::~ChildProcess()
{
    if (reaped_)
        return;
    // An exited child is reaped at once. A running one is reaped by a detached thread, so the
    // destructor does not block.
    if (hasExited()) {
        (void)terminationStatus();
        return;
    }
    try {
        std::thread([pid = pid_] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }).detach();
    } catch (...) {
        // Without a thread the child stays a zombie until this process ends; nothing else to do.
    }
}

QStringList ChildProcess::currentEnvironment()
{
    return QProcessEnvironment::systemEnvironment().toStringList();
}

bool ChildProcess::hasExited() const
{
    if (reaped_)
        return true;
    siginfo_t info {};
    // WNOWAIT leaves the child waitable, so this check can repeat and terminationStatus() still
    // gets the status. si_pid stays zero while the child runs.
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

bool ChildProcess::waitForExit(Clock::time_point deadline) const
{
    while (!hasExited()) {
        const int left = millisecondsUntil(deadline);
        if (left == 0)
            return false;
        if (exitNotifier_.isValid()) {
            std::vector<pollfd> fds { { exitNotifier_.get(), POLLIN, 0 } };
            // The pidfd becomes readable at exit. The poll result is not checked because the loop
            // asks hasExited() again.
            pollRetrying(fds, left);
        } else {
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(exitPollInterval,
                                                                            std::chrono::milliseconds(left)));
        }
    }
    return true;
}

bool ChildProcess::communicate(std::span<OutputStream> outputs, InputStream *input, Clock::time_point deadline,
                               int interruptDescriptor)
{
    std::vector<pollfd> fds;
    for (;;) {
        if (hasExited())
            return true;
        const int left = millisecondsUntil(deadline);
        if (left == 0)
            return false;

        const auto polled = pollOpenOutputs(outputs, fds);
        const bool writing = input && !input->pending.isEmpty();
        if (writing)
            fds.push_back({ input->fd, POLLOUT, 0 });
        if (exitNotifier_.isValid())
            fds.push_back({ exitNotifier_.get(), POLLIN, 0 });
        if (interruptDescriptor >= 0)
            fds.push_back({ interruptDescriptor, POLLIN, 0 });
        // Without a notifier, the poll wakes at least every 10 ms to check for the exit again.
        const int timeout = exitNotifier_.isValid() ? left : std::min<int>(left, exitPollInterval.count());
        if (pollRetrying(fds, timeout) < 0)
            throw FileSystemError(errno, QStringLiteral("Cannot wait for the child process"), QString());
        readReadyOutputs(polled, fds);
        // The input entry, when there is one, sits right after the polled outputs.
        if (writing && fds[polled.size()].revents != 0)
            writeAvailable(*input);
        // The interrupt entry is always last. The return value tells a caller whether the child
        // had already exited when the interrupt came.
        if (interruptDescriptor >= 0 && fds.back().revents != 0)
            return hasExited();
    }
}

void ChildProcess::drain(std::span<OutputStream> outputs)
{
    const Clock::time_point limit = Clock::now() + drainLimit;
    std::vector<pollfd> fds;
    for (;;) {
        const auto polled = pollOpenOutputs(outputs, fds);
        // Each round waits at most 50 ms for more output, and less as the 1 s limit nears. A quiet
        // round, a poll error or every stream at its end finishes the drain.
        const int quiet = std::min<int>(drainQuietTime.count(), millisecondsUntil(limit));
        if (fds.empty() || pollRetrying(fds, quiet) <= 0)
            return;
        readReadyOutputs(polled, fds);
    }
}

bool ChildProcess::stop(std::initializer_list<int> signalSequence, std::chrono::milliseconds step)
{
    for (const int signal : signalSequence) {
        if (hasExited())
            return true;
        // The group is still the child's while it is unreaped, even after it exited.
        if (::kill(-pid_, signal) != 0)
            ::kill(pid_, signal);
        // With { SIGTERM, SIGKILL } and a 2 s step, the child gets SIGTERM and up to 2 s to exit,
        // then SIGKILL and another 2 s.
        if (waitForExit(Clock::now() + step))
            return true;
    }
    return hasExited();
}

void ChildProcess::killGroup()
{
    if (!reaped_)
        ::kill(-pid_, SIGKILL);
}

int ChildProcess::terminationStatus()
{
    if (!reaped_) {
        // Blocks until the exit, retrying on EINTR, and keeps the status so that later calls
        // return the same value.
        while (::waitpid(pid_, &waitStatus_, 0) < 0 && errno == EINTR) { }
        reaped_ = true;
    }
    if (WIFEXITED(waitStatus_))
        return WEXITSTATUS(waitStatus_);
    if (WIFSIGNALED(waitStatus_))
        return WTERMSIG(waitStatus_);
    return waitStatus_;
}

} // namespace velmora
