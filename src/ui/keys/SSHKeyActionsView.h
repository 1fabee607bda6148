#pragma once

#include <QWidget>

namespace velmora {

class AppButton;
struct SSHKeyItem;

// The four cards of key actions: connect and deploy; copy and ssh-agent; rename, comment and
// passphrase; duplicate, show in the file manager and delete. A button that cannot act on the
// key is disabled and its tool-tip says why; the ssh-agent and passphrase buttons are absent for
// a key without a private key file. The buttons of a card fill its width together.
class SSHKeyActionsView : public QWidget {
    Q_OBJECT

public:
    // What the buttons depend on.
    struct Flags {
        bool canCopyPublicKey = false;
        bool canCopyPrivateKey = false;
        bool canEditComment = false;
        bool hasPrivateKey = false;
        bool isPassphraseProtected = false;
        bool isLoadedInAgent = false;

        [[nodiscard]] static Flags of(const SSHKeyItem &key, bool isLoadedInAgent);
        friend bool operator==(const Flags &, const Flags &) = default;
    };

    SSHKeyActionsView(int cardSpacing, int itemSpacing, QWidget *parent = nullptr);

    void setFlags(const Flags &flags);

    // The buttons, by object name: connectWithKey, deployPublicKey, copyPublicKey, copyPrivateKey,
    // removeFromAgent, addToAgent, renameKey, editComment, changePassphrase, duplicateKey,
    // showInFileManager, deleteKey.
    [[nodiscard]] AppButton *button(const QString &objectName) const;

signals:
    void reveal();
    void copyPublicKey();
    void copyPrivateKey();
    void connectWithKey();
    void deployPublicKey();
    void addToAgent();
    void removeFromAgent();
    void rename();
    void duplicate();
    void editComment();
    void changePassphrase();
    void deleteRequest();

private:
    AppButton *connect_;
    AppButton *deploy_;
    AppButton *copyPublic_;
    AppButton *copyPrivate_;
    AppButton *removeFromAgent_;
    AppButton *addToAgent_;
    AppButton *rename_;
    AppButton *editComment_;
    AppButton *passphrase_;
    AppButton *duplicate_;
    AppButton *reveal_;
    AppButton *delete_;
};

} // namespace velmora
