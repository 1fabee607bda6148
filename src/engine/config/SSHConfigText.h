#pragma once

#include "SSHConfigEntry.h"
#include "common/StrictDecoding.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace velmora::detail {

// A keyword as written and lower-cased. A file repeats a few dozen keywords on every line, so
// each spelling is stored once and its lines name it by index.
struct SSHConfigKeyword {
    QString name;
    QString key;
};

// One line of a Host block, the Host line first: where its value lies in the text.
struct SSHConfigFieldRecord {
    quint32 lineStart; // where the line starts, before its indentation
    quint32 valueStart;
    quint32 valueLength;
    quint32 keyword; // in SSHConfigText::keywords; the Host line's is always hostKeyword
};

struct SSHConfigBlockRecord {
    quint32 start; // the block's bytes in the text, from its Host line to its last line's ending
    quint32 end;
    int lineNumber;
    quint32 firstField; // in SSHConfigText::fields
    quint32 fieldCount;
};

// An entry made by hand rather than read (previews, tests): every part as given.
struct SSHConfigAssembledEntry {
    QString id;
    QString host;
    QList<SSHConfigField> fields;
    QString sourceFingerprint;
};

// A parsed configuration text, shared read-only by its document and every entry taken from it.
// Entries and fields are made from these records when asked for, so that a file of many
// blocks costs little more than its own bytes.
struct SSHConfigText {
    static constexpr quint32 hostKeyword = 0;

    QByteArray bytes; // valid UTF-8, without a byte-order mark
    QString configPath;
    std::vector<SSHConfigKeyword> keywords;
    std::vector<SSHConfigFieldRecord> fields;
    std::vector<SSHConfigBlockRecord> blocks;
    std::unique_ptr<const SSHConfigAssembledEntry> assembled; // then the only block has no text

    [[nodiscard]] QByteArrayView view(quint32 start, quint32 length) const
    {
        return QByteArrayView(bytes).sliced(start, length);
    }
    [[nodiscard]] QByteArrayView blockBytes(const SSHConfigBlockRecord &block) const
    {
        return view(block.start, block.end - block.start);
    }
    [[nodiscard]] QString value(const SSHConfigFieldRecord &field) const
    {
        return utf8Text(view(field.valueStart, field.valueLength));
    }
};

} // namespace velmora::detail
