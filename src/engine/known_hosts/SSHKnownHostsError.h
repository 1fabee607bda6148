/*
 * Represents the known_hosts storage's failures as a kind plus an optional message. An error can
 * only be built through the named factories, and description() picks the text shown for each kind.
 */
#pragma once

#include "common/AppError.h"

#include <QString>

namespace velmora {

// The known_hosts storage's own failures; file and process failures are passed on as they are.
class SSHKnownHostsError : public AppError {
public:
    enum class Kind { keyscanFailed, fileMissing, entryNotFound, invalidHostToScan, invalidPortToScan };

    // What ssh-keyscan reported on its error output; may be empty.
    [[nodiscard]] static SSHKnownHostsError keyscanFailed(QString message)
    {
        return SSHKnownHostsError(Kind::keyscanFailed, std::move(message));
    }
    [[nodiscard]] static SSHKnownHostsError fileMissing() { return SSHKnownHostsError(Kind::fileMissing); }
    [[nodiscard]] static SSHKnownHostsError entryNotFound() { return SSHKnownHostsError(Kind::entryNotFound); }
    [[nodiscard]] static SSHKnownHostsError invalidHostToScan() { return SSHKnownHostsError(Kind::invalidHostToScan); }
    [[nodiscard]] static SSHKnownHostsError invalidPortToScan() { return SSHKnownHostsError(Kind::invalidPortToScan); }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &message() const { return message_; }

    [[nodiscard]] QString description() const override
    {
        switch (kind_) {
        case Kind::keyscanFailed:
            // An empty report falls back to a fixed sentence; otherwise ssh-keyscan's own words
            // are shown unchanged.
            return message_.isEmpty() ? QStringLiteral("No SSH host keys were returned by ssh-keyscan.") : message_;
        case Kind::fileMissing:
            return QStringLiteral("known_hosts file does not exist.");
        case Kind::entryNotFound:
            return QStringLiteral("The selected known_hosts entry could not be found.");
        case Kind::invalidHostToScan:
            return QStringLiteral("Enter a valid hostname or IP address to scan.");
        case Kind::invalidPortToScan:
            return QStringLiteral("Enter a port from 1 to 65535 to scan.");
        }
        Q_UNREACHABLE();
    }

    // Only keyscanFailed carries a message, so errors of the other kinds are equal whenever their
    // kinds match.
    friend bool operator==(const SSHKnownHostsError &a, const SSHKnownHostsError &b)
    {
        return a.kind_ == b.kind_ && a.message_ == b.message_;
    }

private:
    // Being private, this constructor is reachable only through the factories; the message
    // defaults to empty.
    explicit SSHKnownHostsError(Kind kind, QString message = {})
        : kind_(kind)
        , message_(std::move(message))
    {
    }

    Kind kind_;
    QString message_;
};

} // namespace velmora
