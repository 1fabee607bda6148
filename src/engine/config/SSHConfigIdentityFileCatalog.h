#pragma once

#include "keys/KeyTypes.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace velmora {

// One IdentityFile choice of the Host editor.
struct SSHConfigIdentityFileOption {
    QString keyName;
    QString value; // the private key's path, under home written with "~"

    friend bool operator==(const SSHConfigIdentityFileOption &, const SSHConfigIdentityFileOption &) = default;
};

[[nodiscard]] size_t qHash(const SSHConfigIdentityFileOption &option, size_t seed = 0) noexcept;

namespace SSHConfigIdentityFileCatalog {

// Every key with a private key file, sorted by key name and then path, one option per path.
// An empty homeDirectoryPath keeps the paths whole.
[[nodiscard]] QList<SSHConfigIdentityFileOption> options(const QList<SSHKeyItem> &keys, const QList<SSHKeyItem> &otherKeys,
                                                         const QString &homeDirectoryPath);

} // namespace SSHConfigIdentityFileCatalog

} // namespace velmora
