#pragma once

#include "common/FileDescriptor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <initializer_list>
#include <span>
#include <sys/types.h>

namespace velmora {

// One child process started from an argument list, never through a shell. It leads a process
// group of its own, so that stopping it also reaches whatever it started, and it is always
// reaped: a child still running when this object goes away is waited for on a background
// thread instead of being left a zombie.
class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    struct Launch {
        QString executable;
        QStringList arguments;
        QStringList environment; // "NAME=value" entries, the whole environment
        int standardInput = -1;  // a descriptor of this process, or -1 for the null device
        int standardOutput = -1;
        int standardError = -1;
        // A session of its own without a controlling terminal, instead of only a process group.
        bool newSession = false;
    };

    // A non-blocking descriptor read into `data` until its end.
    struct OutputStream {
        int fd = -1;
        QByteArray data;
        bool atEnd = false;
    };

    // Bytes still to be written to a non-blocking descriptor.
    struct InputStream {
        int fd = -1;
        QByteArray pending;
    };

    // Throws FileSystemError when the executable cannot be started.
    explicit ChildProcess(const Launch &launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // This process's environment, to hand on with or without changes.
    [[nodiscard]] static QStringList currentEnvironment();

    // Reads the outputs and writes the input as the child takes it, until the child exits (true)
    // or the deadline passes or the interrupt descriptor becomes readable (false). An input whose
    // other end has gone is dropped; any other write failure throws FileSystemError.
    bool communicate(std::span<OutputStream> outputs, InputStream *input, Clock::time_point deadline,
                     int interruptDescriptor = -1);

    // After the exit: takes what is still on its way, but does not wait for the end of a stream
    // that something the child started keeps open.
    void drain(std::span<OutputStream> outputs);

    // Sends the signals in turn to the child's process group, giving it `step` to exit after
    // each; once it has exited the later signals are skipped. True when it exited.
    bool stop(std::initializer_list<int> signalSequence, std::chrono::milliseconds step);

    // Kills whatever is left in the child's process group. Only until the child is reaped: the
    // group's number is not reused while the child is a zombie.
    void killGroup();

    // Reaps the exited child: its exit code, or the number of the signal that ended it.
    [[nodiscard]] int terminationStatus();

    // Without waiting; true also once reaped.
    [[nodiscard]] bool hasExited() const;
    // Readable once the child has exited, for an event loop to watch; -1 on kernels before 5.3.
    [[nodiscard]] int exitDescriptor() const { return exitNotifier_.get(); }

private:
    bool waitForExit(Clock::time_point deadline) const;

    pid_t pid_ = -1;
    FileDescriptor exitNotifier_; // readable once the child has exited; absent on old kernels
    bool reaped_ = false;
    int waitStatus_ = 0;
};

} // namespace velmora
