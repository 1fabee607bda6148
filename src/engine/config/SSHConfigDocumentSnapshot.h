#pragma once

#include "SSHConfigEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

namespace velmora {

// One Host block: its entry and its exact source text, from the Host line to the line ending of
// its last line that is neither blank nor a comment.
struct SSHConfigHostBlockSnapshot {
    SSHConfigEntry entry;

    [[nodiscard]] QString rawText() const { return entry.rawText(); }
    // The Host line as it is; directive lines other than Host and Match start with propertyIndent.
    [[nodiscard]] QString normalizedRawText(const QString &propertyIndent) const;
    void appendNormalizedRawText(QByteArray &target, QByteArrayView propertyIndent) const;

    friend bool operator==(const SSHConfigHostBlockSnapshot &, const SSHConfigHostBlockSnapshot &) = default;
};

// Verbatim text or one Host block.
class SSHConfigDocumentSegment {
public:
    [[nodiscard]] static SSHConfigDocumentSegment text(QString verbatim) { return SSHConfigDocumentSegment(std::move(verbatim)); }
    [[nodiscard]] static SSHConfigDocumentSegment host(SSHConfigHostBlockSnapshot block)
    {
        return SSHConfigDocumentSegment(std::move(block));
    }

    // Null when the segment is of the other kind.
    [[nodiscard]] const QString *verbatimText() const { return std::get_if<QString>(&content_); }
    [[nodiscard]] const SSHConfigHostBlockSnapshot *hostBlock() const
    {
        return std::get_if<SSHConfigHostBlockSnapshot>(&content_);
    }
    [[nodiscard]] SSHConfigHostBlockSnapshot *hostBlock() { return std::get_if<SSHConfigHostBlockSnapshot>(&content_); }

    [[nodiscard]] QString rawText() const;
    [[nodiscard]] QString renderedRawText(bool normalizingHostIndentation, const QString &propertyIndent) const;
    // The same in UTF-8 without a temporary: a document is rendered segment after segment into
    // the bytes it is written as.
    void appendRenderedRawText(QByteArray &target, bool normalizingHostIndentation, QByteArrayView propertyIndent) const;

    friend bool operator==(const SSHConfigDocumentSegment &, const SSHConfigDocumentSegment &) = default;

private:
    explicit SSHConfigDocumentSegment(std::variant<QString, SSHConfigHostBlockSnapshot> content)
        : content_(std::move(content))
    {
    }

    std::variant<QString, SSHConfigHostBlockSnapshot> content_;
};

// A configuration file as ordered segments; rendering it without re-indentation gives the parsed
// text back exactly. Changes return a new snapshot and leave this one as it is.
struct SSHConfigDocumentSnapshot {
    QList<SSHConfigDocumentSegment> segments;
    // A UTF-8 byte-order mark is kept apart from the lines and written back in front of them.
    bool hasByteOrderMark = false;

    [[nodiscard]] QList<SSHConfigEntry> entries() const;

    [[nodiscard]] QString renderedContents(bool normalizingHostIndentation = false, const QString &propertyIndent = {}) const;
    // The same as the UTF-8 bytes of the file, the byte-order mark included.
    [[nodiscard]] QByteArray renderedUtf8(bool normalizingHostIndentation = false, const QString &propertyIndent = {}) const;

    // renderedBlock is the text of one Host block (SSHConfigWriter::renderedEntry). These throw
    // SSHConfigWriterError::hostBlockNotFound when it is not exactly one block, or when the entry
    // no longer matches exactly one block of this document.
    [[nodiscard]] SSHConfigDocumentSnapshot appendingHost(const QString &renderedBlock, const QString &configPath,
                                                          const QString &lineEnding) const;
    // Comment lines inside the old block follow the new Host line, in their order.
    [[nodiscard]] SSHConfigDocumentSnapshot replacingHost(const SSHConfigEntry &entry, const QString &renderedBlock,
                                                          const QString &configPath) const;
    // The line the entry's Host block begins on, as ssh counts lines (a new one at each LF).
    // Throws SSHConfigWriterError::hostBlockNotFound as replacingHost does.
    [[nodiscard]] int firstLineOf(const SSHConfigEntry &entry) const;
    // Also tidies blank lines beside Host blocks throughout the file.
    [[nodiscard]] SSHConfigDocumentSnapshot removingHost(const SSHConfigEntry &entry) const;

    friend bool operator==(const SSHConfigDocumentSnapshot &, const SSHConfigDocumentSnapshot &) = default;
};

} // namespace velmora
