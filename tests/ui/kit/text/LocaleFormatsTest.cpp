/*
 * Tests the locale-aware text helpers: countTitle, which joins a grouped number with its singular
 * or plural noun, and formattedMediumDate, which shows a short month name and no weekday or time.
 */
#include "kit/text/LocaleFormats.h"

#include <gtest/gtest.h>

using namespace velmora;

// The singular is used only for 1; both 0 and 999 take the plural. The same count 100004 reads
// 100,004 in US English and 100.004 in German.
TEST(LocaleFormats, CountsUseTheLocalesDigitGroupingAndTheirNoun)
{
    struct Case {
        QLocale locale;
        qsizetype count;
        QString title;
    };
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        { american, 0, "0 entries" },
        { american, 1, "1 entry" },
        { american, 999, "999 entries" },
        { american, 100004, "100,004 entries" },
        { german, 100004, "100.004 entries" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(countTitle(c.count, QStringLiteral("entry"), QStringLiteral("entries"), c.locale), c.title)
            << c.locale.name().toStdString();
    }
}

TEST(LocaleFormats, AMediumDateNamesTheMonthShortWithoutWeekdayOrTime)
{
    struct Case {
        QLocale locale;
        QString shown;
    };
    const Case cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), "Dec 16, 2026" },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), "16 Dec 2026" },
        { QLocale(QLocale::German, QLocale::Germany), "16. Dez. 2026" },
        { QLocale(QLocale::French, QLocale::France), "16 déc. 2026" },
        { QLocale(QLocale::Japanese, QLocale::Japan), "2026年12月16日" },
    };
    // One fixed date across five locales, so only the locale changes the expected text.
    const QDate date(2026, 12, 16);
    for (const Case &c : cases)
        EXPECT_EQ(formattedMediumDate(date, c.locale), c.shown) << c.locale.name().toStdString();
}
