// The Config tab's delete and deploy sheets: idle, failed and at work; the delete sheet also
// refused because its block had changed on disk, the deploy sheet without any public key and with
// its key menu open.

#include "SheetScenes.h"
#include "SnapshotScene.h"

#include "config/DeleteSSHConfigHostView.h"
#include "config/DeploySSHPublicKeyView.h"
#include "config/PreferenceValues.h"
#include "config/SSHConfigChangedOnDiskError.h"
#include "kit/forms/AppFormTextField.h"
#include "remote/SSHHostRemoteActionError.h"

namespace velmora::snapshot {

namespace {

// The keyword fills the field's first two places and its lower case the last.
SSHConfigEntry buildHost()
{
    const auto field = [](const char *name, const char *value) {
        const QString keyword = QString::fromLatin1(name);
        return SSHConfigField { keyword, keyword, QString::fromLatin1(value), keyword.toLower() };
    };
    return SSHConfigEntry::assembled(QStringLiteral("/home/alex/.ssh/config:4:build build.internal"),
             QStringLiteral("build build.internal"),
             4,
             { field("Host", "build build.internal"), field("HostName", "build.example.com"), field("User", "ci"),
               field("IdentityFile", "~/.ssh/deploy") });
}

// Two options share the name "work" but have different paths and types.
QList<DeployableSSHPublicKeyOption> publicKeys()
{
    return { { QStringLiteral("deploy"), QStringLiteral("/home/alex/.ssh/deploy.pub"), QStringLiteral("ED25519") },
             { QStringLiteral("work"), QStringLiteral("/home/alex/.ssh/work.pub"), QStringLiteral("ED25519") },
             { QStringLiteral("work"), QStringLiteral("/home/alex/keys/work.pub"), QStringLiteral("RSA") } };
}

// The default error type lets idle and performing sheets pass no error; sceneRun stores one only
// when the outcome is fails.
template<typename Error = ReadOnlyModeRestrictionError>
QWidget *deleteSheet(Outcome outcome, Error error = Error())
{
    auto run = sceneRun(outcome, std::move(error));
    // The same run gives the sheet's answer and decides, in shown(), whether the sheet is
    // submitted.
    return shown(new DeleteSSHConfigHostView(buildHost(), answering(run)), run);
}

// Each call builds its own run and deploy error, and the error is used only when the outcome is
// fails.
QWidget *deploySheet(QList<DeployableSSHPublicKeyOption> options, Outcome outcome)
{
    auto run = sceneRun(outcome, SSHHostRemoteActionError::deployFailed(
                                     QStringLiteral("ci@build.example.com: Permission denied (publickey,password).")));
    // The first option's path is preselected; with no options nothing is, and both callbacks
    // answer from the one run.
    auto *sheet = new DeploySSHPublicKeyView(buildHost(), options,
                                             options.isEmpty() ? std::nullopt : std::optional(options.first().publicKeyPath),
                                             answering(run), answering(run));
    // Only the submitted sheets show a typed password.
    if (outcome != Outcome::idle)
        sheet->passwordField()->setText(QStringLiteral("not the password"));
    return shown(sheet, run);
}

// Idle sheets are never submitted, failing ones show their error at once, and performing ones wait
// until the sheet is deleted.
const SceneRegistration registration {
    { "config", "sheet-delete", [] { return deleteSheet(Outcome::idle); } },
    { "config", "sheet-delete-error", [] { return deleteSheet(Outcome::fails); } },
    { "config", "sheet-delete-changed-on-disk",
      [] {
          // Error is deduced as the changed-on-disk error, with no writer error, in place of the
          // default one.
          return deleteSheet(Outcome::fails,
                             SSHConfigChangedOnDiskError(SSHConfigChangedOnDiskError::Press::deleteEntry,
                                                         QStringLiteral("build build.internal"), std::nullopt));
      } },
    { "config", "sheet-delete-performing", [] { return deleteSheet(Outcome::performs); } },
    { "config", "sheet-deploy", [] { return deploySheet(publicKeys(), Outcome::idle); } },
    { "config", "sheet-deploy-key-menu", [] { return deploySheet(publicKeys(), Outcome::idle); }, Pose::openPopup,
      "deployKeyPicker" },
    { "config", "sheet-deploy-error", [] { return deploySheet(publicKeys(), Outcome::fails); } },
    { "config", "sheet-deploy-performing", [] { return deploySheet(publicKeys(), Outcome::performs); } },
    { "config", "sheet-deploy-no-keys", [] { return deploySheet({}, Outcome::idle); } },
};

} // namespace

} // namespace velmora::snapshot
