#pragma once

#include <QHashFunctions>
#include <QString>

namespace velmora {

// A public key the Config tab's deploy sheet offers; identified by its path.
struct DeployableSSHPublicKeyOption {
    QString keyName;
    QString publicKeyPath; // absolute
    QString type;

    [[nodiscard]] const QString &id() const { return publicKeyPath; }

    friend bool operator==(const DeployableSSHPublicKeyOption &, const DeployableSSHPublicKeyOption &) = default;
};

[[nodiscard]] inline size_t qHash(const DeployableSSHPublicKeyOption &option, size_t seed = 0) noexcept
{
    return qHashMulti(seed, option.keyName, option.publicKeyPath, option.type);
}

} // namespace velmora
