#pragma once

#include "common/TextRules.h"

#include <QString>

#include <optional>
#include <utility>

namespace velmora {

// Whether an assignment of an observed property changes it: texts are equal under canonical
// equivalence, everything else by its own equality.
[[nodiscard]] inline bool isSameValue(const QString &a, const QString &b) { return text::canonicallyEqual(a, b); }

[[nodiscard]] inline bool isSameValue(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || text::canonicallyEqual(*a, *b));
}

template<typename T>
[[nodiscard]] bool isSameValue(const T &a, const T &b)
{
    return a == b;
}

// Stores the value, also an equal one; true when it differs.
template<typename T>
bool storeObserved(T &field, T value)
{
    const bool changes = !isSameValue(field, value);
    field = std::move(value);
    return changes;
}

} // namespace velmora
