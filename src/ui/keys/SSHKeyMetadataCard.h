#pragma once

#include "kit/panes/InfoCard.h"

#include <functional>

namespace velmora {

class DetailField;
struct SSHKeyItem;

// The facts of a key, one row each: type, passphrase, ssh-agent, fingerprint, the private and
// public key paths, and the creation date. The fingerprint and the paths a key has can be copied
// with a click; a path the key lacks reads "Unavailable".
class SSHKeyMetadataCard : public InfoCard {
    Q_OBJECT

public:
    SSHKeyMetadataCard(int labelWidth, std::function<void()> onCopyFingerprint, QWidget *parent = nullptr);

    void setKey(const SSHKeyItem &key, bool isLoadedInAgent);

    // The row with this title.
    [[nodiscard]] DetailField *field(const QString &title) const;

private:
    DetailField *addField(const QString &title);

    int labelWidth_;
    DetailField *type_;
    DetailField *passphrase_;
    DetailField *agent_;
    DetailField *fingerprint_;
    DetailField *privateKey_;
    DetailField *publicKey_;
    DetailField *created_;
};

} // namespace velmora
