#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace velmora::test {

// A small tmpfs mounted on a fresh folder for one test, so that a test can fill a real file
// system. Mounting needs root; unmounted (lazily, so an open file cannot keep it) and removed
// with this object.
class SmallTmpfs {
public:
    // Absent, with the reason in whyNot, when this process may not mount.
    [[nodiscard]] static std::unique_ptr<SmallTmpfs> mount(qint64 sizeBytes, QString &whyNot);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    [[nodiscard]] QString path() const { return folder_.path(); }
    [[nodiscard]] QString filePath(const QString &name) const { return folder_.filePath(name); }

    // Fills the file system with the file `fillerName` so that exactly `freePages` pages stay free.
    void fillLeavingPages(qint64 freePages, const QString &fillerName = QStringLiteral(".filler")) const;

private:
    SmallTmpfs() = default;

    QTemporaryDir folder_;
    bool mounted_ = false;
};

} // namespace velmora::test
