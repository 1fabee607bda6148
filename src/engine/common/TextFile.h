#pragma once

#include "AppError.h"

#include <QString>

#include <cerrno>

namespace velmora {

class FileSystem;

// A file whose bytes are not UTF-8 (EILSEQ), said in plain words. Such a file is reported, never
// rewritten: decoding it with replacement characters and writing that back would destroy it.
class TextEncodingError : public FileSystemError {
public:
    explicit TextEncodingError(QString path)
        : FileSystemError(EILSEQ, QStringLiteral("Cannot read"), std::move(path))
    {
    }

    [[nodiscard]] QString description() const override
    {
        return QStringLiteral("Cannot read ") + path() + QStringLiteral(": the file is not valid UTF-8 text.");
    }
};

namespace TextFile {

// config and known_hosts are far smaller; a larger file is refused rather than read in part.
inline constexpr qint64 defaultSizeLimit = 256 * 1024 * 1024;

// The whole regular file (after links) as strict UTF-8, a byte-order mark kept as U+FEFF.
// Throws FileSystemError (EFBIG past the limit, told by the file's size before it is read) or
// TextEncodingError.
[[nodiscard]] QString readUtf8(const FileSystem &files, const QString &path, qint64 sizeLimit = defaultSizeLimit);

// The same file's bytes, checked to be strict UTF-8 but not decoded, for readers that work on
// the bytes themselves.
[[nodiscard]] QByteArray readUtf8Bytes(const FileSystem &files, const QString &path,
                                       qint64 sizeLimit = defaultSizeLimit);

} // namespace TextFile

} // namespace velmora
