/*
 * Reads whole regular files through FileSystem and refuses any that are not strict UTF-8 with
 * TextEncodingError. readUtf8 decodes them, while readUtf8Bytes only validates.
 */
#include "TextFile.h"

#include "FileSystem.h"
#include "StrictDecoding.h"

namespace velmora {

QString TextFile::readUtf8(const FileSystem &files, const QString &path, qint64 sizeLimit)
{
    const QByteArray bytes = files.readWholeRegularFile(path, sizeLimit);
    std::optional<QString> text = decodeUtf8Strict(bytes);
    if (!text)
        throw TextEncodingError(path);
    return std::move(*text);
}

QByteArray TextFile::readUtf8Bytes(const FileSystem &files, const QString &path, qint64 sizeLimit)
{
    QByteArray bytes = files.readWholeRegularFile(path, sizeLimit);
    // isValidUtf8 checks the bytes where they are, without building a QString.
    if (!QByteArrayView(bytes).isValidUtf8())
        throw TextEncodingError(path);
    return bytes;
}

} // namespace velmora
