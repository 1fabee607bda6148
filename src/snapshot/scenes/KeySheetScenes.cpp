/*
 * Builds snapshot scenes of the key sheets for rename and duplicate, comment, changing and adding
 * a passphrase, ssh-agent and deletion, each idle, failing or performing. Every builder gets a run
 * from sceneRun with an error fitting that sheet, hands answering(run) to the view as its
 * operation, fills fields only for outcomes other than idle, and passes sheet and run to shown.
 * The keys come from pair, or from lonePrivateKey for the long-path delete scene.
 */
#include "SceneWidgets.h"
#include "SheetScenes.h"
#include "SnapshotScene.h"

#include "config/PreferenceValues.h"
#include "keys/AddSSHKeyPassphraseView.h"
#include "keys/AddSSHKeyToAgentView.h"
#include "keys/ChangeSSHKeyPassphraseView.h"
#include "keys/DeleteSSHKeyConfirmationView.h"
#include "keys/EditSSHKeyCommentView.h"
#include "keys/SSHAgentError.h"
#include "keys/SSHKeyNameEditorView.h"
#include "keys/SSHKeyStoreError.h"
#include "kit/forms/AppFormTextField.h"

#include <QCheckBox>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>

using namespace velmora;
using namespace velmora::snapshot;

namespace {

// A complete ED25519 pair in the sample workspace: id and private path equal the file path, and
// the public path adds ".pub".
SSHKeyItem pair(const QString &name)
{
    SSHKeyItem key;
    key.name = name;
    key.filePath = QStringLiteral("/home/alex/.ssh/") + name;
    key.id = key.filePath;
    key.privateKeyPath = key.filePath;
    key.publicKeyPath = key.filePath + QStringLiteral(".pub");
    key.kind = SSHKeyKind::completePair;
    key.type = QStringLiteral("ED25519");
    key.comment = QStringLiteral("alex@workstation");
    return key;
}

SSHKeyItem lonePrivateKey()
{
    // Built from pair, so the file path and every field derived from it are set again below;
    // otherwise id and private path would still point into the workspace.
    SSHKeyItem key = pair(QStringLiteral("deploy_key_for_the_staging_cluster_in_the_eu_west_region"));
    key.filePath = QStringLiteral("/home/alex/projects/infrastructure/environments/staging/eu-west/credentials/"
                                  "ssh/deploy_key_for_the_staging_cluster_in_the_eu_west_region");
    key.id = key.filePath;
    key.privateKeyPath = key.filePath;
    // Cleared to leave only the private half, matching the privateKey kind set next.
    key.publicKeyPath.reset();
    key.kind = SSHKeyKind::privateKey;
    return key;
}

QWidget *nameSheet(SSHKeyNameEditMode mode, Outcome outcome)
{
    // The error names "id_personal", the same name typed below, so the failing scene pairs the
    // clash with the name that causes it.
    auto run = sceneRun(outcome, SSHKeyStoreError::keyNameAlreadyExists(QStringLiteral("id_personal")));
    // Rename and duplicate share this builder and differ only in the mode.
    auto *sheet = new SSHKeyNameEditorView(mode, pair(QStringLiteral("id_work")), answering(run));
    if (outcome != Outcome::idle)
        sheet->nameField()->setText(QStringLiteral("id_personal"));
    return shown(sheet, run);
}

QWidget *commentSheet(Outcome outcome)
{
    auto run = sceneRun(outcome, ReadOnlyModeRestrictionError());
    // No field is filled; the current comment comes in through the constructor.
    return shown(new EditSSHKeyCommentView(QStringLiteral("id_work"), QStringLiteral("alex@workstation"),
                                           answering(run)),
                 run);
}

QWidget *changePassphraseSheet(Outcome outcome, bool mismatched = false)
{
    auto run = sceneRun(outcome, SSHKeyStoreError::incorrectOldPassphrase());
    auto *sheet = new ChangeSSHKeyPassphraseView(QStringLiteral("id_work"), answering(run));
    // The mismatch scene fills the fields even though its outcome is idle.
    if (outcome != Outcome::idle || mismatched) {
        sheet->oldPassphraseField()->setText(QStringLiteral("old secret"));
        sheet->newPassphraseField()->setText(QStringLiteral("new secret"));
        // "new secre" drops the last letter of the new passphrase, which gives the mismatch.
        sheet->confirmPassphraseField()->setText(mismatched ? QStringLiteral("new secre") : QStringLiteral("new secret"));
    }
    return shown(sheet, run);
}

QWidget *addPassphraseSheet(Outcome outcome)
{
    auto run = sceneRun(outcome, ReadOnlyModeRestrictionError());
    auto *sheet = new AddSSHKeyPassphraseView(QStringLiteral("id_work"), answering(run));
    if (outcome != Outcome::idle) {
        sheet->passphraseField()->setText(QStringLiteral("secret"));
        sheet->confirmPassphraseField()->setText(QStringLiteral("secret"));
    }
    return shown(sheet, run);
}

QWidget *agentSheet(Outcome outcome)
{
    // An incorrect passphrase is the error given to the failing agent scene.
    auto run = sceneRun(outcome, SSHAgentError::incorrectPassphrase());
    auto *sheet = new AddSSHKeyToAgentView(QStringLiteral("id_work"), answering(run));
    if (outcome != Outcome::idle)
        sheet->passphraseField()->setText(QStringLiteral("secret"));
    return shown(sheet, run);
}

QWidget *deleteSheet(const SSHKeyItem &key, Outcome outcome)
{
    auto run = sceneRun(outcome, ReadOnlyModeRestrictionError());
    // The delete sheet takes the whole key rather than a name, so the long-path scene can pass
    // lonePrivateKey.
    return shown(new DeleteSSHKeyConfirmationView(key, answering(run)), run);
}

// Each entry gives area, scene name and factory; the idle, failing and performing variants of one
// sheet differ only in the Outcome passed.
const SceneRegistration registration {
    { "keys", "sheet-rename", [] { return nameSheet(SSHKeyNameEditMode::rename, Outcome::idle); } },
    { "keys", "sheet-rename-error", [] { return nameSheet(SSHKeyNameEditMode::rename, Outcome::fails); } },
    { "keys", "sheet-rename-performing", [] { return nameSheet(SSHKeyNameEditMode::rename, Outcome::performs); } },
    { "keys", "sheet-duplicate", [] { return nameSheet(SSHKeyNameEditMode::duplicate, Outcome::idle); } },
    { "keys", "sheet-comment", [] { return commentSheet(Outcome::idle); } },
    { "keys", "sheet-comment-error", [] { return commentSheet(Outcome::fails); } },
    { "keys", "sheet-comment-performing", [] { return commentSheet(Outcome::performs); } },
    { "keys", "sheet-change-passphrase", [] { return changePassphraseSheet(Outcome::idle); } },
    { "keys", "sheet-change-passphrase-mismatch", [] { return changePassphraseSheet(Outcome::idle, true); } },
    { "keys", "sheet-change-passphrase-error", [] { return changePassphraseSheet(Outcome::fails); } },
    { "keys", "sheet-change-passphrase-performing", [] { return changePassphraseSheet(Outcome::performs); } },
    { "keys", "sheet-add-passphrase", [] { return addPassphraseSheet(Outcome::idle); } },
    { "keys", "sheet-add-passphrase-error", [] { return addPassphraseSheet(Outcome::fails); } },
    { "keys", "sheet-add-passphrase-performing", [] { return addPassphraseSheet(Outcome::performs); } },
    { "keys", "sheet-add-to-agent", [] { return agentSheet(Outcome::idle); } },
    { "keys", "sheet-add-to-agent-error", [] { return agentSheet(Outcome::fails); } },
    { "keys", "sheet-add-to-agent-performing", [] { return agentSheet(Outcome::performs); } },
    { "keys", "sheet-delete-pair", [] { return deleteSheet(pair(QStringLiteral("id_work")), Outcome::idle); } },
    { "keys", "sheet-delete-pair-error", [] { return deleteSheet(pair(QStringLiteral("id_work")), Outcome::fails); } },
    { "keys", "sheet-delete-pair-performing",
      [] { return deleteSheet(pair(QStringLiteral("id_work")), Outcome::performs); } },
    { "keys", "sheet-delete-long-path", [] { return deleteSheet(lonePrivateKey(), Outcome::idle); } },
};

} // namespace
