#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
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

    [[nodiscard]] const QString &path() const { return scriptPath_; }

    // Whether the tool has asked the script for anything (answered or declined).
    [[nodiscard]] bool wasAsked() const;

private:
    std::unique_ptr<QTemporaryDir> fallbackFolder_;
    QString scriptPath_;
    QString markerPath_;
};

// The text as one single-quoted shell word.
[[nodiscard]] QString shellQuoted(const QString &text);

} // namespace velmora
