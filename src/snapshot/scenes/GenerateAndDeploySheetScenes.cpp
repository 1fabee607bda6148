#include "SnapshotScene.h"

#include "keys/ConnectWithSSHKeyView.h"
#include "keys/DeployKeyFromKeysTabView.h"
#include "keys/GenerateSSHKeyView.h"
#include "keys/SSHKeyStoreError.h"
#include "kit/AppFormTextField.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QCheckBox>

using namespace velmora;
using namespace velmora::snapshot;

namespace {

const QString workspace = QStringLiteral("/home/alex/.ssh");
const QString configPath = QStringLiteral("~/.ssh/config");

// A sheet's run that fails at once with `error`, or none when the scene is idle.
QCoro::Task<void> failing(std::exception_ptr error)
{
    if (error)
        std::rethrow_exception(error);
    co_return;
}

// The sheet as a plain widget of the scene; submitted when it is to show a failure.
QWidget *shown(AppSheetDialog *sheet, bool submitted)
{
    sheet->setWindowFlags(Qt::Widget);
    sheet->refresh();
    if (submitted)
        sheet->submit();
    return sheet;
}

// Every name in the workspace is free, except "id_ed25519".
QCoro::Task<std::optional<QString>> freeName(QString name)
{
    co_return name == QLatin1String("id_ed25519") ? QStringLiteral("id_ed25519_1") : name;
}

enum class GenerateScene { idle, taken, invalidName, fails };

QWidget *generateSheet(GenerateScene scene)
{
    const std::exception_ptr error = scene == GenerateScene::fails
        ? std::make_exception_ptr(SSHKeyStoreError::keyGenerationFailed(
              QStringLiteral("Saving key \"/home/alex/.ssh/id_work\" failed: Permission denied")))
        : nullptr;
    auto *sheet =
        new GenerateSSHKeyView(workspace, freeName, [error](SSHKeyGenerationRequest) { return failing(error); });
    const auto type = [sheet](AppFormTextField *field, const QString &text) {
        field->setText(text);
        emit field->textEdited(text);
    };
    switch (scene) {
    case GenerateScene::idle:
        type(sheet->fileNameField(), QStringLiteral("id_work"));
        break;
    case GenerateScene::taken:
        break;
    case GenerateScene::invalidName:
        type(sheet->fileNameField(), QStringLiteral("id_work.pub"));
        break;
    case GenerateScene::fails:
        type(sheet->fileNameField(), QStringLiteral("id_work"));
        type(sheet->commentField(), QStringLiteral("alex@workstation"));
        type(sheet->passphraseField(), QStringLiteral("secret"));
        type(sheet->confirmPassphraseField(), QStringLiteral("secret"));
        break;
    }
    return shown(sheet, scene == GenerateScene::fails);
}

SSHKeyItem pair(const QString &name)
{
    SSHKeyItem key;
    key.name = name;
    key.filePath = workspace + QLatin1Char('/') + name;
    key.id = key.filePath;
    key.privateKeyPath = key.filePath;
    key.publicKeyPath = key.filePath + QStringLiteral(".pub");
    key.kind = SSHKeyKind::completePair;
    return key;
}

// The target typed in, and the alias box left as it starts unless the scene turns it off.
void fillTarget(SSHKeyTargetSheet *sheet, bool savesToConfig)
{
    sheet->targetField()->setText(QStringLiteral("deploy@192.0.2.10"));
    sheet->portField()->setText(QStringLiteral("2222"));
    if (!savesToConfig)
        sheet->saveToConfigBox()->setChecked(false);
}

QWidget *connectSheet(bool fails)
{
    const std::exception_ptr error =
        fails ? std::make_exception_ptr(SSHHostRemoteActionError::terminalLaunchFailed()) : nullptr;
    auto *sheet = new ConnectWithSSHKeyView(pair(QStringLiteral("id_work")), configPath,
                                            [error](QString, int, bool, QString) { return failing(error); });
    if (fails)
        fillTarget(sheet, true);
    return shown(sheet, fails);
}

QWidget *deploySheet(bool fails, const SSHKeyItem &key = pair(QStringLiteral("id_work")))
{
    const std::exception_ptr error = fails
        ? std::make_exception_ptr(SSHHostRemoteActionError::deployFailed(
              QStringLiteral("deploy@192.0.2.10: Permission denied (publickey,password).")))
        : nullptr;
    auto *sheet = new DeployKeyFromKeysTabView(
        key, configPath,
        [error](QString, int, QString, bool, QString, std::shared_ptr<DeploymentCancellation>) {
            return failing(error);
        },
        [](QString, int, bool, QString) { return failing(nullptr); });
    if (fails) {
        fillTarget(sheet, true);
        sheet->passwordField()->setText(QStringLiteral("secret"));
    }
    return shown(sheet, fails);
}

QWidget *deployLonePublicKeySheet()
{
    SSHKeyItem key = pair(QStringLiteral("deploy.pub"));
    key.kind = SSHKeyKind::publicKey;
    auto *sheet = static_cast<DeployKeyFromKeysTabView *>(deploySheet(false, key));
    sheet->saveToConfigBox()->setChecked(false);
    return sheet;
}

const SceneRegistration registration {
    { "keys", "sheet-generate", [] { return generateSheet(GenerateScene::idle); } },
    { "keys", "sheet-generate-name-taken", [] { return generateSheet(GenerateScene::taken); } },
    { "keys", "sheet-generate-invalid-name", [] { return generateSheet(GenerateScene::invalidName); } },
    { "keys", "sheet-generate-error", [] { return generateSheet(GenerateScene::fails); } },
    { "keys", "sheet-generate-key-type", [] { return generateSheet(GenerateScene::idle); }, Pose::openPopup,
      "popup" },
    { "keys", "sheet-connect", [] { return connectSheet(false); } },
    { "keys", "sheet-connect-error", [] { return connectSheet(true); } },
    { "keys", "sheet-deploy", [] { return deploySheet(false); } },
    { "keys", "sheet-deploy-error", [] { return deploySheet(true); } },
    { "keys", "sheet-deploy-without-saving", deployLonePublicKeySheet },
};

} // namespace
