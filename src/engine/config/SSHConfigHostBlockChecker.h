#pragma once

#include "common/AppError.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velmora {

// A Host block that ssh would refuse, or whose check did not finish: nothing was written.
class SSHConfigCheckError : public AppError {
public:
    enum class Kind { refusedBySSH, unfinished };

    // ssh's own reason, without the file and line it names.
    [[nodiscard]] static SSHConfigCheckError refusedBySSH(QString reason)
    {
        return { Kind::refusedBySSH, std::move(reason), {} };
    }
    [[nodiscard]] static SSHConfigCheckError unfinished(std::chrono::milliseconds limit)
    {
        return { Kind::unfinished, {}, limit };
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &reason() const { return reason_; }
    [[nodiscard]] QString description() const override;

private:
    SSHConfigCheckError(Kind kind, QString reason, std::chrono::milliseconds limit)
        : kind_(kind)
        , reason_(std::move(reason))
        , limit_(limit)
    {
    }

    Kind kind_;
    QString reason_;
    std::chrono::milliseconds limit_;
};

// Checks a new or changed Host block the way ssh will read it, before the file is written: a value
// ssh refuses would stop ssh for every host of the file, not only this one.
class SSHConfigHostBlockChecking {
public:
    virtual ~SSHConfigHostBlockChecking() = default;

    // `config` is the whole file as it will be written; `block` is the new or changed Host block
    // in it, whose patterns give the host name ssh is asked about. Blocks the calling thread while
    // the check runs. Throws SSHConfigCheckError.
    virtual void check(const QByteArray &config, const QString &block) const = 0;
};

// Asks `ssh -G -F <file>` for a name the block matches, so that ssh reads the whole file, and every
// file it includes, as it will for that host: what an earlier line or an included file sets
// (IgnoreUnknown above all) counts, and every line is validated. ssh reads a private copy
// (SSHConfigCheckCopy) in which no Match exec command can run; its SHELL is /bin/false besides.
// `ssh -G` only prints the configuration: it connects nowhere and runs no ProxyCommand,
// LocalCommand or KnownHostsCommand; host name canonicalisation, its one look-up, is turned off.
//
// When ssh cannot be started at all the block passes unchecked: nothing on this machine would read
// the file with ssh then.
class SSHConfigHostBlockChecker final : public SSHConfigHostBlockChecking {
public:
    static constexpr std::chrono::milliseconds defaultLimit { std::chrono::seconds(5) };

    explicit SSHConfigHostBlockChecker(QString sshPath = QStringLiteral("/usr/bin/ssh"),
                                       std::chrono::milliseconds limit = defaultLimit);

    void check(const QByteArray &config, const QString &block) const override;

    // A host name that a Host line with these patterns (as ssh reads them) matches: a literal
    // pattern as it is, a wildcard pattern filled in, never one a negated pattern excludes. Absent
    // when no pattern gives one.
    [[nodiscard]] static std::optional<QString> matchingName(const QStringList &patterns);

private:
    QString ssh_;
    std::chrono::milliseconds limit_;
};

} // namespace velmora
