/*
 * Checks the host text rules: which strings may be passed to a command-line tool, and which count
 * as host patterns.
 */
#include "common/HostRules.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(HostRules, RefusesTextsAToolWouldReadAsAnOptionOrThatHoldAControlCharacter)
{
    struct Case {
        QString text;
        bool safe;
    };
    // A leading dash would be read as an option, so it is refused. Control characters such as
    // newline, tab and DEL are refused too, while non-ASCII letters are allowed.
    const Case cases[] = {
        { "web", true },
        { "me@web-01.example", true },
        { "a-b", true },
        { "-oProxyCommand=x", false },
        { "-", false },
        { "web\n", false },
        { "we\tb", false },
        { QString("web") + QChar(0x7f), false },
        { QString::fromUtf8("h\u00f6st"), true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(hosts::isSafeToolArgument(c.text), c.safe) << c.text.toStdString();
}

TEST(HostRules, PatternCharactersMakeAHostPattern)
{
    // Wildcards and a leading ! make a pattern, while dots, brackets and @ do not.
    for (const char *pattern : { "*", "web-*", "db?", "!bad", "a*b" })
        EXPECT_TRUE(hosts::isPattern(pattern)) << pattern;
    for (const char *alias : { "web", "10.0.0.1", "[::1]", "me@host" })
        EXPECT_FALSE(hosts::isPattern(alias)) << alias;
}
