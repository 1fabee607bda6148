#pragma once

#include "common/FileManager.h"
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

// Decides whether a configured tool path is usable: file checks first, then two harmless runs
// of the file that must answer the way ssh-keygen does. Blocks the caller for up to two runs.
class ExternalToolValidator {
public:
    explicit ExternalToolValidator(
        std::shared_ptr<const FileManager> fileManager = std::make_shared<const FileManager>(),
        ExternalToolProbeLimits limits = {});

    [[nodiscard]] const std::shared_ptr<const FileManager> &fileManager() const { return fileManager_; }

    // Never fails: every problem is one of the statuses that are not available.
    [[nodiscard]] ExternalToolStatus status(ExternalTool tool, const QString &path) const;

private:
    std::shared_ptr<const FileManager> fileManager_;
    ExternalToolProbeLimits limits_;
};

} // namespace velmora
