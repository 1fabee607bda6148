#include "kit/text/LocaleFormats.h"

#include <QRegularExpression>

namespace velmora {

QString formattedCount(qsizetype count, const QLocale &locale) { return locale.toString(qint64(count)); }

QString countTitle(qsizetype count, const QString &singular, const QString &plural, const QLocale &locale)
{
    return formattedCount(count, locale) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

QString mediumDateFormat(const QLocale &locale)
{
    // The weekday ("ddd" or "dddd", never the day's "d" or "dd") goes with the separators that
    // tie it to the rest: "dddd, " in front, ", dddd" or " dddd" behind.
    static const QRegularExpression leadingWeekday(QStringLiteral("^(?<!d)d{3,4}(?!d)[\\s,.،、]*"));
    static const QRegularExpression weekday(QStringLiteral("[\\s,،、]*(?<!d)d{3,4}(?!d)"));
    static const QRegularExpression longMonth(QStringLiteral("(?<!M)MMMM(?!M)"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(leadingWeekday);
    format.remove(weekday);
    format.replace(longMonth, QStringLiteral("MMM"));
    format = format.trimmed();
    return format.isEmpty() ? locale.dateFormat(QLocale::ShortFormat) : format;
}

QString formattedMediumDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, mediumDateFormat(locale));
}

} // namespace velmora
