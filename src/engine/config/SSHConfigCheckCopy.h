#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace velmora {

// A config file and every file its Include lines reach, copied into one private folder (0700, in
// the runtime folder) so that `ssh -F <configPath()>` reads what ssh would read, but nothing runs.
//
// Each file is copied as it is, except two kinds of line:
// - An Include line names the copies of the files ssh would read for it, resolved as ssh
//   resolves them (a relative path under ~/.ssh, "~" from $HOME as ssh's glob takes it, glob
//   matches in byte order), so that ssh's own handling of Include (conditional inside a Host or
//   Match block, depth limit, Match state kept apart) is unchanged.
// - A Match line with an exec criterion never matches, so its command is never run.
// Line numbers stay as they are, so ssh's messages point at the same lines.
class SSHConfigCheckCopy {
public:
    // `config` is the whole file as it will be written. Throws FileSystemError when the private
    // folder or a copy cannot be written, and SSHConfigCheckError::refusedBySSH for an included
    // file ssh would refuse before reading it (not the user's or root's, writable by others, or
    // unreadable).
    explicit SSHConfigCheckCopy(const QByteArray &config);

    [[nodiscard]] QString configPath() const;

    // ssh's messages with the path of each included file's copy replaced by the original path.
    [[nodiscard]] QString withOriginalPaths(QString messages) const;

private:
    [[nodiscard]] QByteArray readableCopyOf(const QByteArray &contents);
    [[nodiscard]] QByteArray rewrittenInclude(QByteArrayView indentation, const QByteArray &arguments);
    // Absent for a file that is gone: ssh passes over it.
    [[nodiscard]] std::optional<QString> copyPathFor(const QByteArray &originalPath);
    [[nodiscard]] QString copyPath(int number) const;

    QTemporaryDir folder_;
    QHash<QByteArray, int> numbers_; // original path → number of its copy
    QList<QByteArray> originals_;    // by number of the copy, from 1
    QList<QByteArray> pending_;      // their contents as read until copied, by the same number
};

} // namespace velmora
