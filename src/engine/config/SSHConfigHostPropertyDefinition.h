#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace velmora {

// A keyword the Host editor offers, with its one-line help text.
struct SSHConfigHostPropertyDefinition {
    QString name;
    QString comment;

    // The catalogue in the editor's menu order. "Host" is not in it: the alias is edited apart.
    [[nodiscard]] static const QList<SSHConfigHostPropertyDefinition> &all();

    // The catalogue entry spelled exactly so, else a custom entry with that name.
    [[nodiscard]] static SSHConfigHostPropertyDefinition definition(const QString &name);

    // Trimmed of white space and line breaks, then lower case: the form keywords are compared in.
    [[nodiscard]] static QString normalizedPropertyName(const QString &name);
    [[nodiscard]] static bool isIdentityFilePropertyName(const QString &name);
    // Host, HostName, User and IdentityFile lines get a copy button.
    [[nodiscard]] static bool supportsCopy(const QString &name);

    friend bool operator==(const SSHConfigHostPropertyDefinition &, const SSHConfigHostPropertyDefinition &) = default;
};

[[nodiscard]] size_t qHash(const SSHConfigHostPropertyDefinition &definition, size_t seed = 0) noexcept;

} // namespace velmora
