#pragma once

#include <QString>

namespace velmora {

// The id by which a list selects an item. Keys and Host blocks hold theirs; a known_hosts entry
// makes its own on demand.
template<typename T>
[[nodiscard]] QString itemID(const T &item)
{
    if constexpr (requires { item.id(); })
        return item.id();
    else
        return item.id;
}

} // namespace velmora
