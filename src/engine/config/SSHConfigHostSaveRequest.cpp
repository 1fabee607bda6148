/*
 * Hashes the editor's rows and save requests, and picks the rows that a save writes out.
 */
#include "SSHConfigHostSaveRequest.h"

#include "common/TextRules.h"

namespace velmora {

size_t qHash(const SSHConfigHostPropertyValue &property, size_t seed) noexcept
{
    return qHashMulti(seed, property.id, property.name, property.value);
}

size_t qHash(const SSHConfigHostSaveRequest &request, size_t seed) noexcept
{
    // The rows are hashed as a sequence, matching == on the list in order: the same rows reordered
    // usually hash differently.
    return qHashMulti(seed, request.host, qHashRange(request.properties.begin(), request.properties.end()));
}

QString SSHConfigHostSaveRequest::trimmedHost() const { return text::trimmedWhitespaceAndNewlines(host); }

QList<SSHConfigHostPropertyValue> SSHConfigHostSaveRequest::writableProperties() const
{
    QList<SSHConfigHostPropertyValue> writable;
    for (const SSHConfigHostPropertyValue &property : properties) {
        // A row is dropped when its keyword or its value is blank; kept rows are the untrimmed
        // originals.
        if (!text::trimmedWhitespaceAndNewlines(property.name).isEmpty()
            && !text::trimmedWhitespaceAndNewlines(property.value).isEmpty())
            writable.append(property);
    }
    return writable;
}

} // namespace velmora
