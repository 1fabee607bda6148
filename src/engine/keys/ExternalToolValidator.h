#pragma once

#include "common/FileSystem.h"
#include "keys/ExternalTool.h"

#include <QString>

#include <chrono>
#include <memory>

namespace velmora {

struct ExternalToolProbeLimits {
    std::chrono::milliseconds runLimit { std::chrono::seconds(5) };
    // How long a run past its limit may take to end after the terminate request before it is
    // killed.
    std::chrono::milliseconds terminationGrace { std::chrono::seconds(1) };
};

// The check of a configured tool path, as the application model asks for it; model tests
// answer it without running anything.
class ExternalToolValidating {
public:
    virtual ~ExternalToolValidating() = default;

    // Never fails: every problem is one of the statuses that are not available.
    [[nodiscard]] virtual ExternalToolStatus status(ExternalTool tool, const QString &path) const = 0;
};

// Decides whether a configured tool path is usable: file checks first, then two harmless runs
// of the file that must answer the way ssh-keygen does. Blocks the caller for up to two runs.
class ExternalToolValidator final : public ExternalToolValidating {
public:
    explicit ExternalToolValidator(
        std::shared_ptr<const FileSystem> fileSystem = std::make_shared<const FileSystem>(),
        ExternalToolProbeLimits limits = {});

    [[nodiscard]] const std::shared_ptr<const FileSystem> &fileSystem() const { return fileSystem_; }

    [[nodiscard]] ExternalToolStatus status(ExternalTool tool, const QString &path) const override;

private:
    std::shared_ptr<const FileSystem> fileSystem_;
    ExternalToolProbeLimits limits_;
};

} // namespace velmora
