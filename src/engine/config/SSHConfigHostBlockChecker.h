#pragma once

#include "common/AppError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velmora {

// A Host block that ssh would refuse, or whose check did not finish: nothing was written.
class SSHConfigCheckError : public AppError {
public:
    enum class Kind { refusedBySSH, unfinished };

    // One of ssh's complaints as the user reads it.
    struct Complaint {
        // ssh's reason; for a line outside the new or changed block, led by the file, the line and
        // the Host block it stands in.
        QString text;
        // About the block itself, or naming no place: a line elsewhere or a file ssh will not
        // read is not the block's fault.
        bool aboutBlock = true;

        friend bool operator==(const Complaint &, const Complaint &) = default;
    };

    [[nodiscard]] static SSHConfigCheckError refusedBySSH(QList<Complaint> complaints)
    {
        return { Kind::refusedBySSH, std::move(complaints), {} };
    }
    [[nodiscard]] static SSHConfigCheckError unfinished(std::chrono::milliseconds limit)
    {
        return { Kind::unfinished, {}, limit };
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    // In ssh's order.
    [[nodiscard]] const QList<Complaint> &complaints() const { return complaints_; }
    [[nodiscard]] bool concernsBlock() const;
    // The complaints, one a line.
    [[nodiscard]] QString description() const override;

private:
    SSHConfigCheckError(Kind kind, QList<Complaint> complaints, std::chrono::milliseconds limit)
        : kind_(kind)
        , complaints_(std::move(complaints))
        , limit_(limit)
    {
    }

    Kind kind_;
    QList<Complaint> complaints_;
    std::chrono::milliseconds limit_;
};

// The new or changed Host block in the file as it will be written, with lines counted as ssh
// counts them (a new one at each LF), and what it replaces on disk.
struct SSHConfigChangedBlock {
    QString text;           // as rendered; its patterns give the host name ssh is asked about
    int firstLine = 1;      // in the file as written
    int lineCount = 0;      // in the file as written, comment lines it took over included
    int replacedLines = 0;  // of the block it replaces in the file on disk; none for an addition
    QString configDisplayPath; // the file as the user knows it ("~/.ssh/config")

    [[nodiscard]] bool contains(int writtenLine) const
    {
        return writtenLine >= firstLine && writtenLine < firstLine + lineCount;
    }
    // A line of the file as written, outside the block, numbered as it stands on disk: the lines
    // after the block moved by as many lines as the block grew.
    [[nodiscard]] int diskLine(int writtenLine) const
    {
        return writtenLine < firstLine ? writtenLine : writtenLine - (lineCount - replacedLines);
    }

    friend bool operator==(const SSHConfigChangedBlock &, const SSHConfigChangedBlock &) = default;
};

// Checks a new or changed Host block the way ssh will read it, before the file is written: a value
// ssh refuses would stop ssh for every host of the file, not only this one.
class SSHConfigHostBlockChecking {
public:
    virtual ~SSHConfigHostBlockChecking() = default;

    // `config` is the whole file as it will be written; `block` is the new or changed Host block
    // in it. Blocks the calling thread while the check runs. Throws SSHConfigCheckError.
    virtual void check(const QByteArray &config, const SSHConfigChangedBlock &block) const = 0;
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

    // A complaint about a line outside the block names where that line is: the config's display
    // path and the line's number on disk, or an included file's path and line, and the Host block
    // the line stands in.
    void check(const QByteArray &config, const SSHConfigChangedBlock &block) const override;

    // A host name that a Host line with these patterns (as ssh reads them) matches: a literal
    // pattern as it is, a wildcard pattern filled in, never one a negated pattern excludes. Absent
    // when no pattern gives one.
    [[nodiscard]] static std::optional<QString> matchingName(const QStringList &patterns);

private:
    QString ssh_;
    std::chrono::milliseconds limit_;
};

} // namespace velmora
