#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>

namespace velmora {

// One physical line of a configuration file with its own ending ("\r\n", "\n", "\r", or "" for a
// last line without one).
struct SSHConfigLineRecord {
    int number = 0;
    QString content;
    QString lineEnding;

    [[nodiscard]] QString rawText() const { return content + lineEnding; }
    // Blank and comment tests trim horizontal white space only (Zs and TAB).
    [[nodiscard]] bool isBlank() const { return isBlank(content); }
    [[nodiscard]] bool isComment() const { return isComment(content); }
    [[nodiscard]] bool isTrivia() const { return isBlank() || isComment(); }
    [[nodiscard]] static bool isBlank(QStringView content);
    [[nodiscard]] static bool isComment(QStringView content);

    // Splits at CR, LF and CR LF by UTF-16 code unit, so each line keeps the ending it had.
    [[nodiscard]] static QList<SSHConfigLineRecord> split(const QString &text);

    // The same lines as views into the text, which must outlive them: parsing a large file this
    // way copies no line.
    struct View {
        int number = 0;
        qsizetype start = 0; // of the line in the text
        QStringView content;
        QStringView lineEnding;

        [[nodiscard]] qsizetype end() const { return start + content.size() + lineEnding.size(); }
        [[nodiscard]] bool isTrivia() const { return isBlank(content) || isComment(content); }
    };
    template<typename Visit>
    static void forEachLine(QStringView text, Visit visit);

    // The same walk over UTF-8 text, which must be valid: a file is parsed from the bytes it was
    // read as, with positions in bytes and the same line breaks, blanks and comments.
    struct Utf8View {
        int number = 0;
        qsizetype start = 0;
        QByteArrayView content;
        QByteArrayView lineEnding;

        [[nodiscard]] qsizetype end() const { return start + content.size() + lineEnding.size(); }
        [[nodiscard]] bool isTrivia() const { return SSHConfigLineRecord::isTrivia(content); }
    };
    template<typename Visit>
    static void forEachUtf8Line(QByteArrayView text, Visit visit);
    [[nodiscard]] static bool isTrivia(QByteArrayView content);

    friend bool operator==(const SSHConfigLineRecord &, const SSHConfigLineRecord &) = default;
};

template<typename Visit>
void SSHConfigLineRecord::forEachLine(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    qsizetype start = 0;
    int number = 1;
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        qsizetype next = end;
        if (end < size)
            next = end + (text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n' ? 2 : 1);
        visit(View { number++, start, text.mid(start, end - start), text.mid(end, next - end) });
        start = next;
    }
}

template<typename Visit>
void SSHConfigLineRecord::forEachUtf8Line(QByteArrayView text, Visit visit)
{
    const qsizetype size = text.size();
    const char *const data = text.data();
    // Where the next CR and LF are, each found by a vectorised scan; most files have no CR at all.
    const auto find = [&](char c, qsizetype from) {
        const void *found = std::memchr(data + from, c, size_t(size - from));
        return found ? static_cast<const char *>(found) - data : size;
    };
    qsizetype nextCR = -1;
    qsizetype start = 0;
    int number = 1;
    while (start < size) {
        if (nextCR < start)
            nextCR = find('\r', start);
        const qsizetype end = std::min(find('\n', start), nextCR);
        qsizetype next = end;
        if (end < size)
            next = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
        visit(Utf8View { number++, start, text.sliced(start, end - start), text.sliced(end, next - end) });
        start = next;
    }
}

// A keyword line. The keyword ends at the first white space or "="; as OpenSSH reads it, one "="
// with white space around it may separate keyword and value.
struct SSHConfigDirective {
    QString key;   // lower case
    QString name;  // as written
    QString value; // trimmed, never empty; quotes and trailing "#" text are kept

    // None for blank lines, comments and lines without a value.
    [[nodiscard]] static std::optional<SSHConfigDirective> fromLine(QStringView content);

    // What fromLine reads, as views into the line: the keyword as written and the value.
    struct Views {
        QStringView name;
        QStringView value;
    };
    [[nodiscard]] static std::optional<Views> viewsOfLine(QStringView content);

    // The same over a line of valid UTF-8.
    struct Utf8Views {
        QByteArrayView name;
        QByteArrayView value;
    };
    [[nodiscard]] static std::optional<Utf8Views> viewsOfUtf8Line(QByteArrayView content);

    friend bool operator==(const SSHConfigDirective &, const SSHConfigDirective &) = default;
};

} // namespace velmora
