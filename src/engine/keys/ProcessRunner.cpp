#include "ProcessRunner.h"

#include "common/ChildProcess.h"
#include "common/FileDescriptor.h"
#include "common/StrictDecoding.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>

namespace velmora {

ProcessRunnerError::ProcessRunnerError(Kind kind, QString executablePath, double seconds, int errorNumber)
    : kind_(kind)
    , executablePath_(std::move(executablePath))
    , seconds_(seconds)
    , errorNumber_(errorNumber)
{
}

ProcessRunnerError ProcessRunnerError::timedOut(QString executablePath, double seconds)
{
    return { Kind::timedOut, std::move(executablePath), seconds, 0 };
}

ProcessRunnerError ProcessRunnerError::pseudoTerminalUnavailable(int errorNumber)
{
    return { Kind::pseudoTerminalUnavailable, QString(), 0, errorNumber };
}

QString ProcessRunnerError::description() const
{
    switch (kind_) {
    case Kind::timedOut:
        return executablePath_ + QStringLiteral(" did not finish within ")
            + QString::number(static_cast<qlonglong>(std::trunc(seconds_))) + QStringLiteral(" seconds.");
    case Kind::pseudoTerminalUnavailable:
        return QStringLiteral("Unable to allocate a pseudo-terminal: ") + systemErrorText(errorNumber_);
    }
    Q_UNREACHABLE();
}

namespace ProcessRunner {

namespace {

struct PseudoTerminal {
    FileDescriptor master;
    FileDescriptor slave;
};

PseudoTerminal openPseudoTerminal()
{
    const auto unavailable = [] { return ProcessRunnerError::pseudoTerminalUnavailable(errno); };
    // Close-on-exec from the start, so that no child started meanwhile by another thread
    // inherits either side and keeps the terminal open.
    PseudoTerminal terminal;
    terminal.master = FileDescriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!terminal.master.isValid() || ::grantpt(terminal.master.get()) != 0 || ::unlockpt(terminal.master.get()) != 0)
        throw unavailable();
    char name[128];
    if (const int error = ::ptsname_r(terminal.master.get(), name, sizeof name); error != 0)
        throw ProcessRunnerError::pseudoTerminalUnavailable(error);
    terminal.slave = FileDescriptor(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!terminal.slave.isValid())
        throw unavailable();

    // The answers may be passphrases; an echoing terminal would copy them into the transcript,
    // which callers show as an error text.
    termios settings {};
    if (::tcgetattr(terminal.slave.get(), &settings) != 0)
        throw unavailable();
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (::tcsetattr(terminal.slave.get(), TCSANOW, &settings) != 0)
        throw unavailable();

    const int flags = ::fcntl(terminal.master.get(), F_GETFL);
    if (flags < 0 || ::fcntl(terminal.master.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        throw unavailable();
    return terminal;
}

QStringList environmentWithoutAskpass()
{
    QStringList environment = ChildProcess::currentEnvironment();
    // Either would make ssh-keygen ask a helper program instead of reading the terminal.
    environment.removeIf([](const QString &entry) {
        return entry.startsWith(QLatin1String("SSH_ASKPASS="))
            || entry.startsWith(QLatin1String("SSH_ASKPASS_REQUIRE="));
    });
    return environment;
}

QByteArray pseudoTerminalResponses(const QStringList &responses)
{
    QString text;
    for (const QString &response : responses)
        text += response + QLatin1Char('\n');
    return text.toUtf8();
}

} // namespace

Result runWithPseudoTerminal(const QString &executablePath, const QStringList &arguments, const QStringList &responses,
                             std::chrono::duration<double> timeout, std::chrono::milliseconds stopStep)
{
    PseudoTerminal terminal = openPseudoTerminal();

    // A new session without a controlling terminal: ssh-keygen then cannot open /dev/tty (which
    // would be the user's own terminal, or would flush the answers written ahead) and reads
    // its standard input, the terminal below, instead.
    ChildProcess child({
        .executable = executablePath,
        .arguments = arguments,
        .environment = environmentWithoutAskpass(),
        .standardInput = terminal.slave.get(),
        .standardOutput = terminal.slave.get(),
        .standardError = terminal.slave.get(),
        .newSession = true,
    });
    // Only the child holds the terminal now, so its exit ends the transcript.
    terminal.slave.reset();

    ChildProcess::OutputStream output { .fd = terminal.master.get() };
    ChildProcess::InputStream input { .fd = terminal.master.get(), .pending = pseudoTerminalResponses(responses) };
    const auto deadline
        = ChildProcess::Clock::now() + std::chrono::duration_cast<ChildProcess::Clock::duration>(timeout);
    if (!child.communicate({ &output, 1 }, &input, deadline)) {
        child.stop({ SIGTERM, SIGINT, SIGKILL }, stopStep);
        throw ProcessRunnerError::timedOut(executablePath, timeout.count());
    }
    child.drain({ &output, 1 });
    return { child.terminationStatus(), decodeUtf8TrimmedOrEmpty(output.data), QString() };
}

} // namespace ProcessRunner

} // namespace velmora
