/*
 * Checks which tokens ActivationToken accepts, using a table in which each row becomes its own
 * named test case. Also checks that takeFromEnvironment reads both startup variables, unsets them,
 * and drops a malformed value.
 */
#include "ActivationToken.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace velmora;
using test::ScopedEnvironmentVariable;

namespace {

struct TokenCase {
    const char *name;
    QByteArray value;
    bool wellFormed;
};

// The two length rows sit on either side of maximumLength, so an off-by-one error in the bound
// fails exactly one of them.
const TokenCase tokenCases[] = {
    { "StartupId", "launcher/velmora/1234-0-host_TIME5678", true },
    { "Uuid", "3f2c1d6e-8a4b-4c2d-9e1f-0a1b2c3d4e5f", true },
    { "LongestAccepted", QByteArray(ActivationToken::maximumLength, 'a'), true },
    { "TooLong", QByteArray(ActivationToken::maximumLength + 1, 'a'), false },
    { "Empty", "", false },
    { "Space", "a b", false },
    { "Quote", "a\"b", false },
    { "Backslash", "a\\b", false },
    { "LineEnd", "a\nb", false },
    { "ControlCharacter", "a\x01", false },
    { "NotAscii", "caf\xc3\xa9", false },
};

class WellFormedTest : public ::testing::TestWithParam<TokenCase> { };

TEST_P(WellFormedTest, OnlyPlainPrintableTokensOfBoundedLengthPass)
{
    EXPECT_EQ(ActivationToken::isWellFormed(GetParam().value), GetParam().wellFormed);
}

// Each row's name becomes the suffix of its test case's name.
INSTANTIATE_TEST_SUITE_P(Tokens, WellFormedTest, ::testing::ValuesIn(tokenCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST(ActivationToken, BothAreTakenOutOfTheEnvironmentAndAMalformedOneIsDropped)
{
    {
        const ScopedEnvironmentVariable wayland("XDG_ACTIVATION_TOKEN", QByteArray("wayland-token"));
        const ScopedEnvironmentVariable x11("DESKTOP_STARTUP_ID", QByteArray("x11-id_TIME42"));
        // Both values are returned, and both variables are gone from the environment afterwards.
        EXPECT_EQ(ActivationToken::takeFromEnvironment(), (ActivationToken { "wayland-token", "x11-id_TIME42" }));
        EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        EXPECT_FALSE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
    }
    {
        const ScopedEnvironmentVariable wayland("XDG_ACTIVATION_TOKEN", QByteArray("two words"));
        const ScopedEnvironmentVariable x11("DESKTOP_STARTUP_ID", std::nullopt);
        EXPECT_TRUE(ActivationToken::takeFromEnvironment().isEmpty());
        EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    }
}
