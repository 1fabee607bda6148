#pragma once

#include <QString>

#include <array>
#include <concepts>
#include <optional>
#include <type_traits>

namespace velmora {

// Every enumeration with raw values specialises allCases (declaration order) and offers a free
// `QString rawValue(E)`; fromRaw then builds a case back from its raw value.
template<typename E>
inline constexpr auto allCases = std::array<E, 0> {};

template<typename E>
concept RawRepresentable = std::is_enum_v<E> && requires(E value) {
    { rawValue(value) } -> std::convertible_to<QString>;
};

template<RawRepresentable E>
[[nodiscard]] std::optional<E> fromRaw(const QString &raw)
{
    for (const E value : allCases<E>) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

// Enumerations stored as numbers (a setting kept as an integer) have integer raw values.
template<typename E>
    requires std::is_enum_v<E> && requires(E value) {
        { rawValue(value) } -> std::same_as<int>;
    }
[[nodiscard]] std::optional<E> fromRaw(int raw)
{
    for (const E value : allCases<E>) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

// What a sort-order enumeration offers the sort menu: its cases in declaration order, equality,
// an identity (its raw value) and a title per case.
template<typename E>
concept SortOrderOption = RawRepresentable<E> && std::equality_comparable<E> && requires(E value) {
    { title(value) } -> std::convertible_to<QString>;
    { allCases<E>.size() } -> std::convertible_to<std::size_t>;
};

template<SortOrderOption E>
[[nodiscard]] QString id(E value)
{
    return rawValue(value);
}

} // namespace velmora
