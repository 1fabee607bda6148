#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

// The host and port checked for one Host block.
struct SSHHostReachabilityTarget {
    QString host; // no white space, no "%"
    std::uint16_t port = 22;

    friend bool operator==(const SSHHostReachabilityTarget &, const SSHHostReachabilityTarget &) = default;
};

// Whether a Host block can be checked, and where.
class SSHHostReachabilityResolution {
public:
    // Cases in declaration order.
    enum class Kind { invalidConfiguration, target, unsupported };

    // The block names one host, but its settings are unusable; the message names why and the alias.
    static SSHHostReachabilityResolution invalidConfiguration(QString message)
    {
        return { Kind::invalidConfiguration, std::move(message), std::nullopt };
    }
    static SSHHostReachabilityResolution target(SSHHostReachabilityTarget target)
    {
        return { Kind::target, {}, std::move(target) };
    }
    // Patterns, several aliases or tokens: the block gets no status.
    static SSHHostReachabilityResolution unsupported() { return { Kind::unsupported, {}, std::nullopt }; }

    [[nodiscard]] Kind kind() const { return kind_; }
    // Empty unless invalidConfiguration.
    [[nodiscard]] const QString &message() const { return message_; }
    // Present for target only.
    [[nodiscard]] const std::optional<SSHHostReachabilityTarget> &checkTarget() const { return target_; }

    friend bool operator==(const SSHHostReachabilityResolution &, const SSHHostReachabilityResolution &) = default;

private:
    SSHHostReachabilityResolution(Kind kind, QString message, std::optional<SSHHostReachabilityTarget> target)
        : kind_(kind)
        , message_(std::move(message))
        , target_(std::move(target))
    {
    }

    Kind kind_;
    QString message_;
    std::optional<SSHHostReachabilityTarget> target_;
};

// The outcome of one TCP check.
class SSHHostReachabilityCheckResult {
public:
    // Cases in declaration order.
    enum class Kind { error, reachable, unreachable };

    // The attempt failed for another reason than the host being out of reach; the text says why.
    static SSHHostReachabilityCheckResult error(QString description) { return { Kind::error, std::move(description) }; }
    static SSHHostReachabilityCheckResult reachable() { return { Kind::reachable, {} }; }
    // Refused, out of reach, not resolvable, or silent until the time-out.
    static SSHHostReachabilityCheckResult unreachable() { return { Kind::unreachable, {} }; }

    [[nodiscard]] Kind kind() const { return kind_; }
    // Empty unless error.
    [[nodiscard]] const QString &errorDescription() const { return description_; }

    friend bool operator==(const SSHHostReachabilityCheckResult &, const SSHHostReachabilityCheckResult &) = default;

private:
    SSHHostReachabilityCheckResult(Kind kind, QString description)
        : kind_(kind)
        , description_(std::move(description))
    {
    }

    Kind kind_;
    QString description_;
};

// What the Config list draws for one Host block.
enum class SSHConfigHostReachabilityStatus { checking, reachable, unreachable, error };

[[nodiscard]] inline size_t qHash(SSHConfigHostReachabilityStatus status, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(status), seed);
}

} // namespace velmora
