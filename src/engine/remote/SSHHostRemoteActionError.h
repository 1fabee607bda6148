#pragma once

#include "common/AppError.h"

#include <QString>

namespace velmora {

// Why a terminal session or a key deployment could not be started or did not succeed.
class SSHHostRemoteActionError : public AppError {
public:
    // Cases in declaration order.
    enum class Kind { deployFailed, invalidHostAlias, missingPublicKey, terminalLaunchFailed };

    // What keeps a host from being handed to ssh.
    enum class HostProblem {
        wildcard,        // "*", "?" or "!": a pattern, no single host
        severalPatterns, // a Host line naming more than one host
        empty,
        whitespace,
        optionLike,      // a leading "-", which ssh would read as an option
        controlCharacter,
    };
    // Whose text it is: a Host block's, the target server typed in a sheet, or the Host alias a
    // sheet would save the target under.
    enum class HostSubject { hostEntry, target, hostAlias };

    // What ssh-copy-id reported; may be empty.
    static SSHHostRemoteActionError deployFailed(QString detail) { return { Kind::deployFailed, std::move(detail) }; }
    static SSHHostRemoteActionError invalidHostAlias(HostProblem problem = HostProblem::wildcard,
                                                     HostSubject subject = HostSubject::hostEntry)
    {
        SSHHostRemoteActionError error(Kind::invalidHostAlias, {});
        error.hostProblem_ = problem;
        error.hostSubject_ = subject;
        return error;
    }
    static SSHHostRemoteActionError missingPublicKey() { return { Kind::missingPublicKey, {} }; }
    // What was tried and how each try ended; may be empty.
    static SSHHostRemoteActionError terminalLaunchFailed(QString tried = {})
    {
        return { Kind::terminalLaunchFailed, std::move(tried) };
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &detail() const { return detail_; }
    // Of invalidHostAlias.
    [[nodiscard]] HostProblem hostProblem() const { return hostProblem_; }
    [[nodiscard]] HostSubject hostSubject() const { return hostSubject_; }
    [[nodiscard]] QString description() const override;

private:
    SSHHostRemoteActionError(Kind kind, QString detail)
        : kind_(kind)
        , detail_(std::move(detail))
    {
    }

    Kind kind_;
    QString detail_;
    HostProblem hostProblem_ = HostProblem::wildcard;
    HostSubject hostSubject_ = HostSubject::hostEntry;
};

} // namespace velmora
