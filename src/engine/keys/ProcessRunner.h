#pragma once

#include "common/AppError.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace velmora {

class ProcessRunnerError : public AppError {
public:
    enum class Kind { timedOut, pseudoTerminalUnavailable };

    [[nodiscard]] static ProcessRunnerError timedOut(QString executablePath, double seconds);
    [[nodiscard]] static ProcessRunnerError pseudoTerminalUnavailable(int errorNumber);

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] QString description() const override;

private:
    ProcessRunnerError(Kind kind, QString executablePath, double seconds, int errorNumber);

    Kind kind_;
    QString executablePath_;
    double seconds_ = 0;
    int errorNumber_ = 0;
};

// Runs ssh-keygen for the key store with a pseudo-terminal as its standard streams, so that it
// asks for passphrases, and types the answers into it.
namespace ProcessRunner {

struct Result {
    std::int32_t exitStatus = 0; // the exit code, or the number of the signal that ended the child
    QString output;              // the whole transcript, standard error included, trimmed
    QString errorOutput;         // always empty: standard error is part of the transcript

    friend bool operator==(const Result &, const Result &) = default;
};

// Blocks until the child has ended or, past the time-out, has been stopped: terminate, then
// interrupt, then kill, `stopStep` apart. The answers are written at once, each followed by a
// line feed; the terminal does not echo them, so they never reach the transcript.
// Throws ProcessRunnerError, or FileSystemError when the child cannot be started or the answers
// cannot be written. A non-zero exit status is a result, not a failure.
[[nodiscard]] Result runWithPseudoTerminal(const QString &executablePath, const QStringList &arguments,
                                           const QStringList &responses, std::chrono::duration<double> timeout,
                                           std::chrono::milliseconds stopStep = std::chrono::seconds(2));

} // namespace ProcessRunner

} // namespace velmora
