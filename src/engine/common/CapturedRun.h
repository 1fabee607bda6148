#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velmora {

// What a child wrote while it ran to its end.
struct CapturedRun {
    int exitStatus = 0; // the exit code, or the number of the signal that ended the child
    QByteArray output;
    QByteArray errorOutput;
};

// When a run is stopped before its child exits.
struct RunBounds {
    std::chrono::milliseconds limit;
    std::chrono::milliseconds stopStep; // from terminate to kill
    int interruptDescriptor = -1;       // once readable, the run is stopped at once
    // Kills what the child left running in its process group when the run ends, however it ends.
    bool leavesNothingRunning = false;
};

// Runs the executable from an argument list with the given whole environment ("NAME=value"
// entries) and standard input from the null device. Both outputs are read while it runs, so a full
// pipe cannot stall it. Absent when it outlived the limit or was interrupted: it was then stopped,
// terminate first and kill `stopStep` later. Throws FileSystemError when it cannot be started.
[[nodiscard]] std::optional<CapturedRun> runCapturingOutput(const QString &executable, const QStringList &arguments,
                                                            const QStringList &environment, const RunBounds &bounds);
[[nodiscard]] std::optional<CapturedRun> runCapturingOutput(const QString &executable, const QStringList &arguments,
                                                            const QStringList &environment,
                                                            std::chrono::milliseconds limit,
                                                            std::chrono::milliseconds stopStep);

// The same without a limit: waits for the exit however long it takes.
[[nodiscard]] CapturedRun runCapturingOutput(const QString &executable, const QStringList &arguments,
                                             const QStringList &environment);

} // namespace velmora
