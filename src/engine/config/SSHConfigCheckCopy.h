#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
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

    // The line of a copied file that one of ssh's messages names.
    struct Location {
        std::optional<QString> includedFile; // its original path; absent for the config itself
        int line = 0;                        // the same in the copy and in the original
        // The patterns of the Host line the line stands under, as ssh reads them (without a
        // trailing comment); absent before the first Host line and under a Match line.
        std::optional<QString> hostPatterns;
        QString reason; // ssh's words after the place, with original paths

        friend bool operator==(const Location &, const Location &) = default;
    };
    // For "<copy> line N: reason" and "<copy>: line N: reason"; absent for any other message.
    [[nodiscard]] std::optional<Location> locationOf(const QString &message) const;

private:
    // Also notes the file's Host and Match lines as the next entry of sections_.
    [[nodiscard]] QByteArray readableCopyOf(const QByteArray &contents);
    [[nodiscard]] QByteArray rewrittenInclude(QByteArrayView indentation, const QByteArray &arguments);
    // Absent for a file that is gone: ssh passes over it.
    [[nodiscard]] std::optional<QString> copyPathFor(const QByteArray &originalPath);
    [[nodiscard]] QString copyPath(int number) const;

    QTemporaryDir folder_;
    QHash<QByteArray, int> numbers_; // original path → number of its copy
    QList<QByteArray> originals_;    // by number of the copy, from 1
    QList<QByteArray> pending_;      // their contents as read until copied, by the same number

    // A Host or Match line; its patterns for a Host line.
    struct Section {
        int line;
        std::optional<QByteArray> hostPatterns;
    };
    QList<QList<Section>> sections_; // of each copied file in file order: the config, then by number
};

} // namespace velmora
