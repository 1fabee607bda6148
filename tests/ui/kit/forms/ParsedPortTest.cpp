/*
 * Runs parsedPort over a table of strings. Surrounding whitespace, a leading plus and leading
 * zeros are accepted, and empty or blank text reads as 22. Zero, values above 65535, signed
 * negatives, non-decimal forms, inner blanks, non-ASCII digits and values too large to fit give no
 * port.
 */
#include "kit/forms/ParsedPort.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(ParsedPort, TakesATrimmedDecimalPortFrom1To65535AndReadsEmptyAs22)
{
    struct Case {
        const char16_t *text;
        std::optional<int> port;
    };
    const Case cases[] = {
        { u"", 22 },
        { u"   ", 22 },
        { u" 2222 ", 2222 },
        { u"\t443\n", 443 },
        { u"+22", 22 },
        { u"1", 1 },
        { u"65535", 65535 },
        { u"0022", 22 },
        { u"0", std::nullopt },
        { u"65536", std::nullopt },
        { u"-1", std::nullopt },
        { u"-0", std::nullopt },
        { u"+", std::nullopt },
        { u"22a", std::nullopt },
        { u"2 2", std::nullopt },
        { u"0x16", std::nullopt },
        { u"\u0662\u0662", std::nullopt }, // Arabic-Indic digits
        { u"\uFF12\uFF12", std::nullopt }, // full-width digits
        { u"99999999999", std::nullopt },
        { u"99999999999999999999999999", std::nullopt },
    };
    for (const auto &c : cases) {
        // fromUtf16 carries the non-ASCII digit cases through unchanged, and the quotes in the
        // failure message make leading and trailing blanks visible.
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(parsedPort(text), c.port) << '"' << qPrintable(text) << '"';
    }
}
