#include "StrictDecoding.h"

#include "TextRules.h"

#include <QStringDecoder>

namespace velmora {

std::optional<QString> decodeUtf8Strict(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeUtf8OrEmpty(const QByteArray &bytes) { return decodeUtf8Strict(bytes).value_or(QString()); }

QString decodeUtf8TrimmedOrEmpty(const QByteArray &bytes)
{
    return text::trimmedWhitespaceAndNewlines(decodeUtf8OrEmpty(bytes));
}

std::optional<QByteArray> decodeBase64Strict(const QByteArray &ascii)
{
    if (ascii.size() % 4 != 0)
        return std::nullopt;
    for (const char c : ascii) {
        const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '+' || c == '/' || c == '=';
        if (!valid)
            return std::nullopt;
    }
    // Padding may only close the text: at most two "=" and nothing else after the first.
    if (const qsizetype firstPad = ascii.indexOf('='); firstPad >= 0) {
        if (ascii.size() - firstPad > 2)
            return std::nullopt;
        for (qsizetype i = firstPad; i < ascii.size(); ++i) {
            if (ascii.at(i) != '=')
                return std::nullopt;
        }
    }
    auto result = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

std::optional<QByteArray> decodeBase64Strict(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    return decodeBase64Strict(text.toLatin1());
}

} // namespace velmora
