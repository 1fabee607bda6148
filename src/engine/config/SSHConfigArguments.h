#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velmora {

// The arguments ssh reads from the value of a config line: spaces and tabs part them, single and
// double quotes group text and are dropped, a backslash escapes a quote, a backslash or (outside
// quotes) a space, and an argument that begins with "#" starts a comment that ends the line.
// So 'alice # mine' is "alice", '"a b" # x' is "a b" and 'a#b' stays "a#b". Absent when a quote
// is not closed: ssh refuses such a line.
[[nodiscard]] std::optional<QStringList> sshConfigArguments(QStringView value);

// The value as ssh reads it: its arguments joined by one space, empty when only a comment is
// left. A value with an unclosed quote stays as written.
[[nodiscard]] QString sshConfigEffectiveValue(const QString &value);

} // namespace velmora
