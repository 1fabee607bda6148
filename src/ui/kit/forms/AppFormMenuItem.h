#pragma once

#include "common/Enumeration.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <type_traits>

namespace velmora {

// One entry of a form menu: the title shown and the value chosen with it. The values of one list
// are distinct.
struct AppFormMenuItem {
    QString title;
    QVariant value;

    friend bool operator==(const AppFormMenuItem &, const AppFormMenuItem &) = default;
};

// How a typed value travels through the untyped form controls. An enumeration travels as its raw
// value, which is also the text a selection outside the menu's items shows; any other type as
// itself.
template<typename T>
struct FormValue {
    [[nodiscard]] static QVariant toVariant(const T &value) { return QVariant::fromValue(value); }
    [[nodiscard]] static std::optional<T> fromVariant(const QVariant &variant)
    {
        if (!variant.isValid() || !variant.canConvert<T>())
            return std::nullopt;
        return variant.value<T>();
    }
};

// Integers of any width travel as one type, so that items made from an int match a qint64 value.
template<typename I>
    requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
struct FormValue<I> {
    [[nodiscard]] static QVariant toVariant(I value) { return QVariant(qlonglong(value)); }
    [[nodiscard]] static std::optional<I> fromVariant(const QVariant &variant)
    {
        bool ok = false;
        const qlonglong value = variant.toLongLong(&ok);
        if (!ok || !std::in_range<I>(value))
            return std::nullopt;
        return I(value);
    }
};

template<typename E>
    requires std::is_enum_v<E> && requires(E value) { rawValue(value); }
struct FormValue<E> {
    [[nodiscard]] static QVariant toVariant(E value) { return QVariant(rawValue(value)); }
    [[nodiscard]] static std::optional<E> fromVariant(const QVariant &variant)
    {
        using Raw = decltype(rawValue(E {}));
        if constexpr (std::is_same_v<Raw, int>)
            return fromRaw<E>(variant.toInt());
        else
            return fromRaw<E>(variant.toString());
    }
};

template<typename T>
[[nodiscard]] QVariant formVariant(const T &value)
{
    return FormValue<T>::toVariant(value);
}

template<typename T>
[[nodiscard]] std::optional<T> formValue(const QVariant &variant)
{
    return FormValue<T>::fromVariant(variant);
}

template<typename T>
[[nodiscard]] AppFormMenuItem formMenuItem(const QString &title, const T &value)
{
    return { title, formVariant(value) };
}

// One entry per case, in declaration order, titled with the case's title.
template<typename E>
    requires std::is_enum_v<E> && requires(E value) { title(value); }
[[nodiscard]] QList<AppFormMenuItem> formMenuItems()
{
    QList<AppFormMenuItem> items;
    for (const E value : allCases<E>)
        items.append(formMenuItem(title(value), value));
    return items;
}

} // namespace velmora
