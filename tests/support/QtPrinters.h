/*
 * Prints Qt text types readably in GoogleTest failure messages. QString and QStringList items go
 * out as UTF-8 in double quotes without escaping, while QByteArray is escaped byte by byte.
 */
#pragma once

// Lets GoogleTest print Qt texts readably in failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Bytes as C-escaped text, so that line endings and invalid UTF-8 show.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"';
    for (const char c : bytes) {
        switch (c) {
        case '\n': *out << "\\n"; break;
        case '\r': *out << "\\r"; break;
        case '\t': *out << "\\t"; break;
        case '"': *out << "\\\""; break;
        case '\\': *out << "\\\\"; break;
        default:
            // Bytes below 0x20 and from 0x7f up become two hex digits; the unsigned cast makes
            // high bytes count, so 0xC3 prints as \xc3 from the nibbles 0xC and 0x3.
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
                static const char digits[] = "0123456789abcdef";
                *out << "\\x" << digits[(c >> 4) & 0xf] << digits[c & 0xf];
            } else {
                *out << c;
            }
        }
    }
    *out << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{';
    // Items are comma-separated inside braces, e.g. { "a", "b" }; an empty list prints { }.
    for (qsizetype i = 0; i < texts.size(); ++i)
        *out << (i ? ", \"" : " \"") << texts.at(i).toStdString() << '"';
    *out << " }";
}
