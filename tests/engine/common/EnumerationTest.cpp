/*
 * Checks the enumeration helpers on a two-case enum. fromRaw accepts only an exact raw value, and
 * id gives the raw value, as the last two checks show.
 */
#include "common/Enumeration.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {
enum class Fruit { apple, pear };
QString rawValue(Fruit f) { return f == Fruit::apple ? QStringLiteral("apple") : QStringLiteral("pear"); }
QString title(Fruit f) { return f == Fruit::apple ? QStringLiteral("Apple") : QStringLiteral("Pear"); }
} // namespace
template<>
inline constexpr auto allCases<Fruit> = std::array { Fruit::apple, Fruit::pear };

static_assert(SortOrderOption<Fruit>);

TEST(Enumeration, FromRawAcceptsOnlyTheExactRawValues)
{
    EXPECT_EQ(fromRaw<Fruit>("pear"), Fruit::pear);
    // Matching is case-sensitive: "Pear" differs from the raw "pear" and is refused, as is the
    // empty text.
    EXPECT_EQ(fromRaw<Fruit>("Pear"), std::nullopt);
    EXPECT_EQ(fromRaw<Fruit>(""), std::nullopt);
    EXPECT_EQ(id(Fruit::apple), "apple");
    EXPECT_EQ(title(Fruit::pear), "Pear");
}
} // namespace velmora
