#include "SnapshotScene.h"

#include "keys/GenerateSSHKeyView.h"
#include "keys/SSHKeyStoreError.h"
#include "kit/AppFormTextField.h"


using namespace velmora;
using namespace velmora::snapshot;

namespace {

const QString workspace = QStringLiteral("/home/alex/.ssh");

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
    auto *sheet = new GenerateSSHKeyView(workspace, freeName, [error](SSHKeyGenerationRequest) { return failing(error); });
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

const SceneRegistration registration {
    { "keys", "sheet-generate", [] { return generateSheet(GenerateScene::idle); } },
    { "keys", "sheet-generate-name-taken", [] { return generateSheet(GenerateScene::taken); } },
    { "keys", "sheet-generate-invalid-name", [] { return generateSheet(GenerateScene::invalidName); } },
    { "keys", "sheet-generate-error", [] { return generateSheet(GenerateScene::fails); } },
    { "keys", "sheet-generate-key-type", [] { return generateSheet(GenerateScene::idle); }, Pose::openPopup,
      "popup" },
};

} // namespace
