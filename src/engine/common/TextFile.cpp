#include "TextFile.h"

#include "FileSystem.h"
#include "StrictDecoding.h"

#include <cerrno>

namespace velmora {

QString TextFile::readUtf8(const FileSystem &files, const QString &path, qint64 sizeLimit)
{
    const QByteArray bytes = files.readRegularFile(path, sizeLimit + 1);
    if (bytes.size() > sizeLimit)
        throw FileSystemError(EFBIG, QStringLiteral("Cannot read"), path);
    std::optional<QString> text = decodeUtf8Strict(bytes);
    if (!text)
        throw TextEncodingError(path);
    return std::move(*text);
}

} // namespace velmora
