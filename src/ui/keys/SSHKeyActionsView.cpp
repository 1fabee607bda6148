/*
 * Builds a column of four InfoCards, each with a ButtonRowLayout of AppButtons, and turns each
 * button's click into one of this view's own signals. The constructor creates the twelve buttons
 * in card order and keeps them in members. It ends by applying default Flags, so every flag-driven
 * button starts disabled or hidden. setFlags then sets the enabled state, tool-tips, visibility
 * and the passphrase button's title from a Flags value, which Flags::of derives from a key's file
 * paths, its passphrase flag and the agent state. button finds a button by the object name given
 * at construction.
 */
#include "SSHKeyActionsView.h"

#include "keys/KeyTypes.h"
#include "kit/controls/AppButton.h"
#include "kit/panes/ButtonRowLayout.h"
#include "kit/panes/InfoCard.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

// Inner spacing and padding given to every card, so that all four cards look the same.
constexpr int cardInnerSpacing = 12;
constexpr int cardPadding = 16;

// The enabled state and the tool-tip that goes with it.
void enableWithHelp(AppButton *button, bool enabled, const QString &help, const QString &helpWhenDisabled)
{
    button->setEnabled(enabled);
    // A disabled button shows the reason it cannot act, instead of the text that describes the
    // action.
    button->setToolTip(enabled ? help : helpWhenDisabled);
}

} // namespace

// The public key path gates public-key copy, deploy and comment editing; the private key path
// gates private-key copy, connect, the agent buttons and the passphrase button. For example, a key
// with only a .pub file gives canCopyPublicKey and canEditComment true and the other file-based
// flags false, so connect and copy private are disabled.
SSHKeyActionsView::Flags SSHKeyActionsView::Flags::of(const SSHKeyItem &key, bool isLoadedInAgent)
{
    return {
        .canCopyPublicKey = key.publicKeyPath.has_value(),
        .canCopyPrivateKey = key.privateKeyPath.has_value(),
        .canEditComment = key.publicKeyPath.has_value(),
        .hasPrivateKey = key.privateKeyPath.has_value(),
        .isPassphraseProtected = key.isPassphraseProtected,
        .isLoadedInAgent = isLoadedInAgent,
    };
}

SSHKeyActionsView::SSHKeyActionsView(int cardSpacing, int itemSpacing, QWidget *parent)
    : QWidget(parent)
{
    auto *cards = new QVBoxLayout(this);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(cardSpacing);
    // Shared by both lambdas: addButton appends to the row of the card that addCard made last, so
    // each card's addCard must run before its buttons are added; the first addButton would
    // otherwise dereference nullptr.
    ButtonRowLayout *row = nullptr;
    const auto addCard = [&] {
        auto *card = new InfoCard(cardInnerSpacing, cardPadding);
        auto *buttons = new QWidget;
        // The row layout is installed on a plain holder widget, and the card takes that widget as
        // one item.
        row = new ButtonRowLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(itemSpacing);
        card->addWidget(buttons);
        cards->addWidget(card);
    };
    const auto addButton = [&](const char *name, const QString &title, const QString &symbol, AppButtonTone tone,
                               void (SSHKeyActionsView::*action)()) {
        auto *button = new AppButton(title, symbol, tone, true);
        // The object name is the key that button() later searches by.
        button->setObjectName(QLatin1String(name));
        // The click is connected straight to the view's signal through a member pointer, so a
        // click emits that signal with no slot in between.
        connect(button, &QAbstractButton::clicked, this, action);
        row->addWidget(button);
        return button;
    };
    // Every button except connect and delete uses this tone.
    const auto secondary = AppButtonTone::secondary;

    addCard();
    connect_ = addButton("connectWithKey", QStringLiteral("Connect in Terminal"), QStringLiteral("terminal"),
                         AppButtonTone::primary, &SSHKeyActionsView::connectWithKey);
    deploy_ = addButton("deployPublicKey", QStringLiteral("Deploy Public Key (ssh-copy-id)"), QStringLiteral("paperplane"),
                        secondary, &SSHKeyActionsView::deployPublicKey);
    addCard();
    copyPublic_ = addButton("copyPublicKey", QStringLiteral("Copy Public Key"), QStringLiteral("doc.on.doc"), secondary,
                            &SSHKeyActionsView::copyPublicKey);
    copyPrivate_ = addButton("copyPrivateKey", QStringLiteral("Copy Private Key"), QStringLiteral("lock.doc"), secondary,
                             &SSHKeyActionsView::copyPrivateKey);
    removeFromAgent_ = addButton("removeFromAgent", QStringLiteral("Remove from Agent"), QStringLiteral("minus.circle"),
                                 secondary, &SSHKeyActionsView::removeFromAgent);
    addToAgent_ = addButton("addToAgent", QStringLiteral("Add to Agent & Keyring"),
                            QStringLiteral("key.radiowaves.forward"), secondary, &SSHKeyActionsView::addToAgent);
    addCard();
    rename_ = addButton("renameKey", QStringLiteral("Rename Key"), QStringLiteral("pencil"), secondary,
                        &SSHKeyActionsView::rename);
    editComment_ = addButton("editComment", QStringLiteral("Edit Comment"), QStringLiteral("text.cursor"), secondary,
                             &SSHKeyActionsView::editComment);
    passphrase_ = addButton("changePassphrase", QStringLiteral("Change Passphrase"), QStringLiteral("key.horizontal"),
                            secondary, &SSHKeyActionsView::changePassphrase);
    addCard();
    duplicate_ = addButton("duplicateKey", QStringLiteral("Duplicate Key"), QStringLiteral("plus.square.on.square"),
                           secondary, &SSHKeyActionsView::duplicate);
    reveal_ = addButton("showInFileManager", QStringLiteral("Show in File Manager"), QStringLiteral("folder"), secondary,
                        &SSHKeyActionsView::reveal);
    delete_ = addButton("deleteKey", QStringLiteral("Delete Key"), QStringLiteral("trash"), AppButtonTone::destructive,
                        &SSHKeyActionsView::deleteRequest);

    // Only the four buttons that setFlags never touches get a fixed tool-tip here; the others get
    // theirs, and the passphrase title, from setFlags.
    removeFromAgent_->setToolTip(QStringLiteral("Unload this key from ssh-agent (ssh-add -d)."));
    addToAgent_->setToolTip(QStringLiteral("Load this key into ssh-agent and remember its passphrase in the keyring."));
    rename_->setToolTip(QStringLiteral("Rename key files and update matching SSH config references."));
    duplicate_->setToolTip(QStringLiteral("Duplicate key files with a new name."));
    // Default Flags are all false, so connect, deploy, copy and comment start disabled, and the
    // agent and passphrase buttons start hidden until a key is applied.
    setFlags({});
}

// Each call rewrites every flag-driven property, so calling it again with new flags leaves nothing
// behind from an earlier key.
void SSHKeyActionsView::setFlags(const Flags &flags)
{
    enableWithHelp(connect_, flags.hasPrivateKey,
                   QStringLiteral("Connect to a server in a terminal window using this private key (ssh -i)"),
                   QStringLiteral("A private key is required to open an SSH connection."));
    enableWithHelp(deploy_, flags.canCopyPublicKey,
                   QStringLiteral("Install this public key onto a remote server using ssh-copy-id"),
                   QStringLiteral("A public key (.pub) is required to deploy to a server."));
    enableWithHelp(copyPublic_, flags.canCopyPublicKey, QStringLiteral("Copy public key to clipboard"),
                   QStringLiteral("This key has no public key file."));
    enableWithHelp(copyPrivate_, flags.canCopyPrivateKey, QStringLiteral("Copy private key to clipboard"),
                   QStringLiteral("This key has no private key file."));
    // With a private key, exactly one of remove and add is shown, depending on the agent state;
    // without a private key, both are hidden.
    removeFromAgent_->setVisible(flags.hasPrivateKey && flags.isLoadedInAgent);
    addToAgent_->setVisible(flags.hasPrivateKey && !flags.isLoadedInAgent);
    enableWithHelp(editComment_, flags.canEditComment, QStringLiteral("Edit public key comment"),
                   QStringLiteral("A public key is required to edit the comment."));
    // The passphrase button is hidden for a key without a private key file.
    passphrase_->setVisible(flags.hasPrivateKey);
    // The title and tip follow the current flag. The detail pane picks its change or add sheet
    // from the same key flag when the button is clicked.
    passphrase_->setTitle(flags.isPassphraseProtected ? QStringLiteral("Change Passphrase")
                                                      : QStringLiteral("Add Passphrase"));
    passphrase_->setToolTip(flags.isPassphraseProtected ? QStringLiteral("Change the private key passphrase.")
                                                        : QStringLiteral("Add a passphrase to the private key."));
}

// findChild searches all descendants, including those inside the cards, and returns nullptr for a
// name that no button has.
AppButton *SSHKeyActionsView::button(const QString &objectName) const
{
    return findChild<AppButton *>(objectName);
}

} // namespace velmora
