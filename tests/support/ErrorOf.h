#pragma once

#include <optional>

namespace velmora::test {

// Runs the operation and returns the error of this type it threw, or nothing when it threw none.
template<typename Error, typename F>
std::optional<Error> errorOf(F &&operation)
{
    try {
        operation();
    } catch (const Error &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace velmora::test
