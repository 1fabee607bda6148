#pragma once

#include "common/AppError.h"

#include <QString>

namespace velmora {

// Why a terminal session or a key deployment could not be started or did not succeed.
class SSHHostRemoteActionError : public AppError {
public:
    // Cases in declaration order.
    enum class Kind { deployFailed, invalidHostAlias, missingPublicKey, terminalLaunchFailed };

    // What ssh-copy-id reported; may be empty.
    static SSHHostRemoteActionError deployFailed(QString detail) { return { Kind::deployFailed, std::move(detail) }; }
    // Also a free target that is empty, holds white space or could be read as an option.
    static SSHHostRemoteActionError invalidHostAlias() { return { Kind::invalidHostAlias, {} }; }
    static SSHHostRemoteActionError missingPublicKey() { return { Kind::missingPublicKey, {} }; }
    static SSHHostRemoteActionError terminalLaunchFailed() { return { Kind::terminalLaunchFailed, {} }; }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &detail() const { return detail_; }
    [[nodiscard]] QString description() const override;

private:
    SSHHostRemoteActionError(Kind kind, QString detail)
        : kind_(kind)
        , detail_(std::move(detail))
    {
    }

    Kind kind_;
    QString detail_;
};

} // namespace velmora
