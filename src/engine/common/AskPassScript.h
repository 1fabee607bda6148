#pragma once

#include "common/TemporaryScript.h"

#include <QString>

#include <optional>

namespace velmora {

// A throw-away SSH_ASKPASS program for one run of an OpenSSH tool. It lives in the per-user
// runtime folder, is created exclusively with mode 0700 and is removed with this object, whatever
// the run's outcome. The secret itself never enters the file: the script prints an environment
// variable that only the tool's environment carries.
class AskPassScript {
public:
    // With a secret variable the script answers the first prompt with it and declines every later
    // one, so a wrong secret cannot make the tool ask forever; without one it declines every prompt.
    // It prints nothing but the answer. Throws FileSystemError when the script cannot be written.
    AskPassScript(const QString &namePrefix, std::optional<QString> secretVariable);
    ~AskPassScript();
    AskPassScript(const AskPassScript &) = delete;
    AskPassScript &operator=(const AskPassScript &) = delete;

    [[nodiscard]] const QString &path() const { return script_.path(); }

    // Whether the tool has asked the script for anything (answered or declined).
    [[nodiscard]] bool wasAsked() const;

private:
    TemporaryScript script_;
    QString markerPath_;
};

} // namespace velmora
