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
    // Which prompts get the secret; every other prompt is declined.
    struct Answers {
        QString secretVariable;
        // Only a prompt equal to this text, when given: a tool may ask other questions (a key's
        // passphrase, a jump host's password, a host key) that must not receive the secret.
        std::optional<QString> onlyPrompt;
        // Answers in all, so a wrong secret cannot make the tool ask forever.
        int times = 1;
    };

    // Without answers the script declines every prompt. It prints nothing but the answer.
    // Throws FileSystemError when the script cannot be written.
    AskPassScript(const QString &namePrefix, std::optional<Answers> answers);
    ~AskPassScript();
    AskPassScript(const AskPassScript &) = delete;
    AskPassScript &operator=(const AskPassScript &) = delete;

    [[nodiscard]] const QString &path() const { return script_.path(); }

    // Whether the tool has asked the script for anything (answered or declined).
    [[nodiscard]] bool wasAsked() const;
    // Whether the tool asked once the answers were spent (or with none to give), and was declined.
    // A prompt other than the one answered is declined without counting here.
    [[nodiscard]] bool wasDeclined() const;

private:
    // "<base>.1", "<base>.2", … mark the answers given.
    [[nodiscard]] QString answerMarkerBase() const;

    TemporaryScript script_;
    QString askedMarkerPath_;
    QString declinedMarkerPath_;
    int times_ = 0;
};

} // namespace velmora
