#pragma once

#include "common/AppError.h"

#include <QString>

namespace velmora {

// The agent service's failures. Equal when the same kind carries the same text.
class SSHAgentError : public AppError {
public:
    enum class Kind { commandFailed, missingKeyPath, passphraseRequired, incorrectPassphrase };

    // ssh-add's own text; a generic sentence when it printed nothing.
    [[nodiscard]] static SSHAgentError commandFailed(QString text) { return { Kind::commandFailed, std::move(text) }; }
    [[nodiscard]] static SSHAgentError missingKeyPath() { return { Kind::missingKeyPath, {} }; }
    [[nodiscard]] static SSHAgentError passphraseRequired() { return { Kind::passphraseRequired, {} }; }
    [[nodiscard]] static SSHAgentError incorrectPassphrase() { return { Kind::incorrectPassphrase, {} }; }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] QString description() const override;

    friend bool operator==(const SSHAgentError &a, const SSHAgentError &b)
    {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

private:
    SSHAgentError(Kind kind, QString text)
        : kind_(kind)
        , text_(std::move(text))
    {
    }

    Kind kind_;
    QString text_;
};

} // namespace velmora
