#pragma once

#include <QList>
#include <QString>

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
    [[nodiscard]] bool isBlank() const;
    [[nodiscard]] bool isComment() const;
    [[nodiscard]] bool isTrivia() const { return isBlank() || isComment(); }

    // Splits at CR, LF and CR LF by UTF-16 code unit, so each line keeps the ending it had.
    [[nodiscard]] static QList<SSHConfigLineRecord> split(const QString &text);

    friend bool operator==(const SSHConfigLineRecord &, const SSHConfigLineRecord &) = default;
};

// A keyword line. The keyword ends at the first white space or "="; as OpenSSH reads it, one "="
// with white space around it may separate keyword and value.
struct SSHConfigDirective {
    QString key;   // lower case
    QString name;  // as written
    QString value; // trimmed, never empty; quotes and trailing "#" text are kept

    // None for blank lines, comments and lines without a value.
    [[nodiscard]] static std::optional<SSHConfigDirective> fromLine(const QString &content);

    friend bool operator==(const SSHConfigDirective &, const SSHConfigDirective &) = default;
};

} // namespace velmora
