#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace velmora {

// The file-system calls of the key and config services. Failures throw FileSystemError.
// Methods are virtual so that tests can make one step fail; the product uses this class as is.
// The key scan calls one instance from several threads at once.
class FileSystem {
public:
    struct Entry {
        QString name;
        QString path;
        bool isRegularFile = false; // after following links; false for directories, FIFOs, devices
        bool isDirectory = false;   // after following links
        bool isHidden = false;      // the name begins with a dot
    };

    virtual ~FileSystem() = default;

    // One level, in the file system's order, without "." and "..".
    [[nodiscard]] virtual std::vector<Entry> contentsOfDirectory(const QString &path) const;

    // These follow symbolic links; a broken link does not exist.
    [[nodiscard]] virtual bool exists(const QString &path) const;
    [[nodiscard]] virtual bool isDirectory(const QString &path) const;
    [[nodiscard]] virtual bool isRegularFile(const QString &path) const;
    [[nodiscard]] virtual bool isExecutableByUser(const QString &path) const;
    [[nodiscard]] virtual bool isReadableByUser(const QString &path) const;

    // Creation date, else modification date, else nothing.
    [[nodiscard]] virtual std::optional<QDateTime> creationDate(const QString &path) const;

    // Reads at most maxBytes; fails on anything that is not a regular file, so a FIFO or a
    // device node cannot block the caller.
    [[nodiscard]] virtual QByteArray readRegularFile(const QString &path, qint64 maxBytes) const;
    // The whole file; one larger than sizeLimit fails with EFBIG by its size, before it is read.
    [[nodiscard]] virtual QByteArray readWholeRegularFile(const QString &path, qint64 sizeLimit) const;

    // Replaces the file atomically, keeping its mode and writing through a symbolic link.
    virtual void writeFileAtomically(const QString &path, const QByteArray &contents) const;

    // Creates an empty file with exactly this mode, the umask aside. Returns false, changing
    // nothing, when something is already at the path (a dangling link included).
    virtual bool createFile(const QString &path, mode_t mode) const;

    // Never replace an existing target.
    virtual void moveItem(const QString &from, const QString &to) const;
    virtual void copyItem(const QString &from, const QString &to) const;

    virtual void removeItem(const QString &path) const;
    virtual void createDirectory(const QString &path, mode_t mode, bool withIntermediates) const;
    virtual void setPermissions(const QString &path, mode_t mode) const;
};

} // namespace velmora
