/*
 * Checks the strict decoders. UTF-8 decoding returns nothing on invalid or truncated bytes, and
 * Base64 decoding accepts only the standard alphabet with full padding.
 */
#include "common/StrictDecoding.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(StrictDecoding, Utf8FailsOnInvalidBytesInsteadOfSubstituting)
{
    EXPECT_EQ(decodeUtf8Strict(QByteArray("caf\xc3\xa9")), QString::fromUtf8("caf\u00e9"));
    EXPECT_FALSE(decodeUtf8Strict(QByteArray("caf\xe9")).has_value());
    EXPECT_FALSE(decodeUtf8Strict(QByteArray("\xc3")).has_value());
    // A leading byte order mark is decoded as U+FEFF and kept rather than stripped.
    EXPECT_EQ(decodeUtf8Strict(QByteArray("\xef\xbb\xbfx")), QString(QChar(0xFEFF)) + "x");
}

TEST(StrictDecoding, Base64RequiresTheStandardAlphabetAndPadding)
{
    struct Case {
        const char *input;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        { "aGk=", QByteArray("hi") },
        { "aGkh", QByteArray("hi!") },
        { "", QByteArray() },
        { "aGk", std::nullopt },      // padding missing
        { "aG k=", std::nullopt },    // white space
        { "aGk=\n", std::nullopt },
        { "a-k_", std::nullopt },     // URL alphabet
        { "a=k=", std::nullopt },     // padding inside
        { "a===", std::nullopt },
        { "aGk=aGk=", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeBase64Strict(QString::fromLatin1(c.input)), c.expected) << c.input;
    // A non-ASCII character in the input is refused as well.
    EXPECT_FALSE(decodeBase64Strict(QString::fromUtf8("aGk\u00e9")).has_value());
}
