/*
 * Decodes UTF-8 and base64 strictly, failing instead of repairing. UTF-8 goes through a stateless
 * QStringDecoder whose error flag decides success. Base64 is checked character by character and
 * for its padding before libcrypto decodes it into a buffer the caller can reuse. The optional,
 * empty-text and QString forms all wrap these two.
 */
#include "StrictDecoding.h"

#include "TextRules.h"

#include <QStringDecoder>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace velmora {

std::optional<QString> decodeUtf8Strict(const QByteArray &bytes)
{
    // Stateless makes an incomplete sequence at the end an error instead of state kept for a next
    // call, so a truncated last character fails.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString utf8Text(QByteArrayView utf8)
{
    // The decoder's error flag is not checked here: the input is taken to be valid already.
    if (utf8.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(utf8);
    }
    return QString::fromUtf8(utf8);
}

QString decodeUtf8OrEmpty(const QByteArray &bytes) { return decodeUtf8Strict(bytes).value_or(QString()); }

QString decodeUtf8TrimmedOrEmpty(const QByteArray &bytes)
{
    return text::trimmedWhitespaceAndNewlines(decodeUtf8OrEmpty(bytes));
}

bool decodeBase64Strict(QByteArrayView ascii, QByteArray &decoded)
{
    const qsizetype size = ascii.size();
    // Padding is required, so the length is a multiple of 4, e.g. "QUJD" of 4 characters.
    // EVP_DecodeBlock takes an int length, so anything longer is refused.
    if (size % 4 != 0 || size > std::numeric_limits<int>::max())
        return false;
    static constexpr auto alphabet = [] {
        std::array<bool, 256> table {};
        for (const char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    // The table accepts "=" anywhere; where it may stand is checked next.
    if (!std::all_of(ascii.begin(), ascii.end(), [](char c) { return alphabet[static_cast<unsigned char>(c)]; }))
        return false;
    // Padding may only close the text: at most two "=" and nothing else after the first.
    qsizetype padding = 0;
    if (const qsizetype firstPad = ascii.indexOf('='); firstPad >= 0) {
        // Examples: "QUI=" gives padding 1. "QQ==" gives 2. "QQ=A" fails on its last character,
        // "Q===" has 3, and "QQ==QUJD" has 6.
        padding = size - firstPad;
        if (padding > 2 || (padding == 2 && ascii.at(size - 1) != '='))
            return false;
    }
    // Every 4 characters give 3 bytes, the most libcrypto writes: 8 characters, 6 bytes.
    decoded.resize(size / 4 * 3);
    // Every character was checked above, so libcrypto finds no white space to skip and no error.
    const int written = ::EVP_DecodeBlock(reinterpret_cast<unsigned char *>(decoded.data()),
                                          reinterpret_cast<const unsigned char *>(ascii.data()), int(size));
    if (written < 0)
        return false;
    // "QQ==" writes 3 bytes; less 2 for padding leaves 1.
    decoded.truncate(written - padding); // libcrypto counts each "=" as a zero byte
    return true;
}

std::optional<QByteArray> decodeBase64Strict(const QByteArray &ascii)
{
    QByteArray decoded;
    if (!decodeBase64Strict(QByteArrayView(ascii), decoded))
        return std::nullopt;
    return decoded;
}

std::optional<QByteArray> decodeBase64Strict(const QString &text)
{
    // Non-ASCII text is refused outright, before toLatin1 narrows each character to one byte.
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    return decodeBase64Strict(text.toLatin1());
}

} // namespace velmora
