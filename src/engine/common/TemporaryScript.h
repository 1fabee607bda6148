#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>

namespace velmora {

// A throw-away shell script for one run of a tool or one terminal session, or a private file one
// run of a tool reads: it lives in the per-user runtime folder as "<prefix>-<UUID><extension>", is
// created exclusively (mode 0700 for a script), and is removed with this object unless it was
// kept for a script that removes itself.
class TemporaryScript {
public:
    // Picks the folder and the name; nothing is written yet. Throws FileSystemError when no
    // private folder is available.
    TemporaryScript(const QString &namePrefix, const QString &extension);
    ~TemporaryScript();
    TemporaryScript(const TemporaryScript &) = delete;
    TemporaryScript &operator=(const TemporaryScript &) = delete;

    [[nodiscard]] const QString &path() const { return path_; }

    // Creates the file with the contents; an existing file is never replaced, and a file that
    // could not be written whole is removed. Throws FileSystemError.
    void write(const QByteArray &contents, mode_t mode = 0700);

    // Leaves the written file (and its folder) in place after this object.
    void keep();

private:
    std::unique_ptr<QTemporaryDir> fallbackFolder_;
    QString path_;
    bool written_ = false;
    bool kept_ = false;
};

// Creates the file at `path` with the contents and the mode, never replacing or following what is
// there; a file that could not be written whole is removed. Throws FileSystemError.
void writeExclusively(const QString &path, const QByteArray &contents, mode_t mode);

// The text as one single-quoted shell word; an embedded quote becomes '\''.
[[nodiscard]] QString shellQuoted(const QString &text);

} // namespace velmora
