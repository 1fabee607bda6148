#pragma once

#include "config/SSHConfigEntry.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QString>

#include <optional>
#include <variant>

namespace velmora {

// Where a remote action goes, handed unchanged from a sheet through the model to the actuator:
// a Host block of the workspace's config, which ssh reaches by its alias through that config, or
// a server the user typed, "[user@]host" and a port, which the model may also save as a Host
// block under an alias.
class SSHRemoteDestination {
public:
    struct TypedTarget {
        QString target; // trimmed and checked: what ssh is given
        std::optional<QString> user; // the text before the first "@", when not empty
        QString hostName; // the text after it; the whole target when there is none or nothing follows
        int port = 0; // 0 and 22 leave ssh's default
        std::optional<QString> hostAlias; // trimmed, not checked; none when the target is not to be saved

        friend bool operator==(const TypedTarget &, const TypedTarget &) = default;
    };

    // The block is checked when an action is asked of it (SSHHostRemoteActuator::directAlias).
    [[nodiscard]] static SSHRemoteDestination hostBlock(SSHConfigEntry entry);
    // Throws invalidHostAlias (subject target) as checkedName does. A blank alias saves nothing.
    [[nodiscard]] static SSHRemoteDestination typedTarget(const QString &target, int port,
                                                          const QString &hostAliasToSave = {});

    // A name that reaches ssh as its destination (a target, or the alias a target is saved
    // under), trimmed. Throws invalidHostAlias naming the subject when it is empty, holds white
    // space or control characters, or could be read as an option.
    [[nodiscard]] static QString checkedName(const QString &name, SSHHostRemoteActionError::HostSubject subject);

    // Exactly one of the two is present.
    [[nodiscard]] const SSHConfigEntry *hostBlockEntry() const { return std::get_if<SSHConfigEntry>(&value_); }
    [[nodiscard]] const TypedTarget *typed() const { return std::get_if<TypedTarget>(&value_); }
    // What a notice names: the block's host, or the target.
    [[nodiscard]] QString displayName() const;

    friend bool operator==(const SSHRemoteDestination &, const SSHRemoteDestination &) = default;

private:
    explicit SSHRemoteDestination(std::variant<SSHConfigEntry, TypedTarget> value)
        : value_(std::move(value))
    {
    }

    std::variant<SSHConfigEntry, TypedTarget> value_;
};

} // namespace velmora
