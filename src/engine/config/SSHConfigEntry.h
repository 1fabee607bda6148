#pragma once

#include "common/Enumeration.h"
#include "common/SortKeys.h"
#include "common/TextRules.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// One line of a Host block: the Host line itself or a directive.
struct SSHConfigField {
    QString id;
    QString name;           // as written in the file
    QString value;
    QString normalizedName; // lower case; every lookup by keyword compares this

    // The value as ssh reads it: quotes removed, a trailing comment dropped, except for the
    // commands (ProxyCommand, LocalCommand, RemoteCommand, KnownHostsCommand), which ssh takes as
    // written. `value` keeps the text as written, which the Host block editor shows and writes back.
    [[nodiscard]] QString effectiveValue() const;

    friend bool operator==(const SSHConfigField &, const SSHConfigField &) = default;
};

[[nodiscard]] size_t qHash(const SSHConfigField &field, size_t seed = 0) noexcept;

namespace detail {
struct SSHConfigText;
struct SSHConfigBlockRecord;
} // namespace detail

// One Host block of the client configuration, as the parser read it: a handle on the parsed
// text, which every copy shares. Ids, strings and fields are made from that text when asked for.
class SSHConfigEntry {
public:
    SSHConfigEntry() = default;
    SSHConfigEntry(std::shared_ptr<const detail::SSHConfigText> text, quint32 block);
    // An entry made by hand, for previews and tests: its parts as given, without a text.
    [[nodiscard]] static SSHConfigEntry assembled(QString id, QString host, int lineNumber, QList<SSHConfigField> fields,
                                                  QString sourceFingerprint = {});

    [[nodiscard]] bool isNull() const { return !text_; }
    // "<config path>:<line>:<host>"
    [[nodiscard]] QString id() const;
    // The absolute path of the file the block was read from; for an assembled entry the part of
    // its id before ":<line>:<host>", empty when the id has no such part.
    [[nodiscard]] QString configPath() const;
    // The pattern list as written.
    [[nodiscard]] QString host() const;
    [[nodiscard]] int lineNumber() const;
    // The Host line first, then the directives in file order.
    [[nodiscard]] QList<SSHConfigField> fields() const;
    // The block's exact text, from its Host line to the line ending of its last directive or
    // other non-comment line; empty for an assembled entry.
    [[nodiscard]] QString rawText() const;
    [[nodiscard]] QByteArrayView rawUtf8() const;
    // The block's text with each directive after the Host line indented by propertyIndent
    // instead of its own spaces and tabs; every other line as it is.
    void appendIndentedUtf8(QByteArray &target, QByteArrayView propertyIndent) const;
    // SHA-256 of the block's text, in hexadecimal: finds the block again in the file before a change.
    [[nodiscard]] QString sourceFingerprint() const;

    // The Host line's patterns as ssh reads them (a trailing comment is none).
    [[nodiscard]] QStringList patterns() const;
    // Those patterns joined by one space: how screens and notices name the block.
    [[nodiscard]] QString effectiveHost() const;
    // The first User line's value as ssh reads it; later ones are ignored, as ssh does.
    [[nodiscard]] std::optional<QString> user() const;
    // The value of the first line with this lower-case keyword, as written; none without such a line.
    [[nodiscard]] std::optional<QString> firstWrittenValue(QLatin1String key) const;
    // The first HostName line's value as ssh reads it, else the pattern list.
    [[nodiscard]] QString hostName() const;

    // The Config list's search: HostName, Host, every IdentityFile value, then User.
    [[nodiscard]] static bool fuzzyMatches(const QString &query, const SSHConfigEntry &entry);
    [[nodiscard]] static bool fuzzyMatches(const text::FuzzyQuery &query, const SSHConfigEntry &entry);

    // Equal ids, text and fields: the same block read from the same path.
    friend bool operator==(const SSHConfigEntry &a, const SSHConfigEntry &b);

private:
    [[nodiscard]] const detail::SSHConfigBlockRecord *block() const;
    // visit(key, value) for each line in order, until it returns false; value() makes the value.
    template<typename Visit>
    void forEachField(Visit visit) const;
    // The value of the first line with this lower-case keyword, as ssh reads it; none when empty.
    [[nodiscard]] std::optional<QString> firstValue(QLatin1String key) const;

    std::shared_ptr<const detail::SSHConfigText> text_;
    quint32 block_ = 0;
};

[[nodiscard]] size_t qHash(const SSHConfigEntry &entry, size_t seed = 0) noexcept;

enum class SSHConfigSortOrder { original, hostAscending, hostDescending, hostNameAscending, hostNameDescending };

template<>
inline constexpr auto allCases<SSHConfigSortOrder> = std::array {
    SSHConfigSortOrder::original,          SSHConfigSortOrder::hostAscending,
    SSHConfigSortOrder::hostDescending,    SSHConfigSortOrder::hostNameAscending,
    SSHConfigSortOrder::hostNameDescending,
};

[[nodiscard]] QString rawValue(SSHConfigSortOrder order);
[[nodiscard]] QString title(SSHConfigSortOrder order);

static_assert(SortOrderOption<SSHConfigSortOrder>);

// A stable sort; `original` keeps the given (file) order.
[[nodiscard]] QList<SSHConfigEntry> sortedBy(const QList<SSHConfigEntry> &entries, SSHConfigSortOrder order);
// The positions of the entries in sortedBy's order. The keys are taken from `cache`, which belongs
// to these entries, or made and kept there.
[[nodiscard]] std::vector<qsizetype> sortedPositions(const QList<SSHConfigEntry> &entries, SSHConfigSortOrder order,
                                                     SortKeyCache &cache);

} // namespace velmora
