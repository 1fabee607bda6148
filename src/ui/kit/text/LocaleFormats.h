#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace velmora {

// Numbers and dates as the desktop's locale writes them. QLocale() is the system's locale unless
// a program (a test) set another default.

// A count with the locale's digit grouping: "100,004" in English, "100.004" in German.
[[nodiscard]] QString formattedCount(qsizetype count, const QLocale &locale = QLocale());
// A count and its noun: "0 keys", "1 key", "12,345 keys".
[[nodiscard]] QString countTitle(qsizetype count, const QString &singular, const QString &plural,
                                 const QLocale &locale = QLocale());

// The locale's medium date: the month by its short name, without weekday or time ("MMM d, yyyy"
// in American English, "d MMM yyyy" in British English, "d. MMM yyyy" in German). Qt offers a
// numeric short format and a long one with the weekday; this is the long one without the weekday
// and with the short month name.
[[nodiscard]] QString mediumDateFormat(const QLocale &locale = QLocale());
[[nodiscard]] QString formattedMediumDate(const QDate &date, const QLocale &locale = QLocale());

} // namespace velmora
