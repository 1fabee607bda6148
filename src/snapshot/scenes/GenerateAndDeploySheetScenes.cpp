/*
 * Builds snapshot scenes of the generate-key, connect and deploy sheets, each in a chosen state. A
 * scene picks a Run, sceneAnswer turns it into a shared SceneAnswer, answering wraps that into the
 * operation handed to the sheet, and shown attaches the hold, refreshes the sheet and submits it
 * unless idle. A performing scene's operation waits on the hold until the sheet is destroyed, and
 * a failing scene's operation throws the stored error. Each builder fills its fields before
 * calling shown, so they are in place when submit runs.
 */
#include "HeldWaits.h"
#include "SnapshotScene.h"

#include "keys/ConnectWithSSHKeyView.h"
#include "keys/DeployKeyFromKeysTabView.h"
#include "keys/GenerateSSHKeyView.h"
#include "keys/SSHKeyStoreError.h"
#include "kit/forms/AppFormTextField.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QCheckBox>
#include <QPointer>

#include <memory>

using namespace velmora;
using namespace velmora::snapshot;

namespace {

// Directory given to the generate sheet and the parent of every sample pair's files; pair joins a
// name onto it with a slash.
const QString workspace = QStringLiteral("/home/alex/.ssh");
const QString configPath = QStringLiteral("~/.ssh/config");

// Holds a scene's run until its sheet goes (after the sheet's controller), for the pictures of a
// sheet at work.
class HeldRun : public QObject {
public:
    using QObject::QObject;
    // Releasing here ends any wait still pending; shown parents the HeldRun to the sheet, so Qt
    // deletes it, and runs this, along with the sheet.
    ~HeldRun() override { waits_.release(); }
    [[nodiscard]] HeldWaits::Awaiter wait() { return waits_.wait(); }

private:
    HeldWaits waits_;
};

// What a scene shows of its sheet's run: none, its failure, or the run at work.
enum class Run { idle, fails, performs };

// How the sheet's operation answers.
struct SceneAnswer {
    std::exception_ptr error;
    // Guarded pointer, so it reads null once the HeldRun is deleted with its sheet, and answer
    // then skips the wait.
    QPointer<HeldRun> hold;
};

// Holds the answer by shared pointer so it stays alive across the await. The error is checked
// first, so a scene with an error throws even if a hold were set, and one with neither finishes at
// once.
QCoro::Task<void> answer(std::shared_ptr<const SceneAnswer> scene)
{
    if (scene->error)
        std::rethrow_exception(scene->error);
    if (scene->hold)
        co_await scene->hold->wait();
}

// An operation of any signature that answers as the scene says.
auto answering(const std::shared_ptr<SceneAnswer> &scene)
{
    // Arguments are accepted and ignored, so one lambda fits each sheet's operation signature;
    // every copy shares the same SceneAnswer, which lets shown add the hold after the sheet is
    // built.
    return [scene](auto &&...) { return answer(scene); };
}

// The error is taken for every run but kept only for Run::fails; idle and performing scenes drop
// it.
template<typename Error>
std::shared_ptr<SceneAnswer> sceneAnswer(Run run, Error error)
{
    auto scene = std::make_shared<SceneAnswer>();
    if (run == Run::fails)
        scene->error = std::make_exception_ptr(std::move(error));
    return scene;
}

// The sheet as a plain widget of the scene, submitted unless the scene is idle.
QWidget *shown(AppSheetDialog *sheet, Run run, const std::shared_ptr<SceneAnswer> &scene)
{
    // Attached before the submit below, so an operation started from submit already finds the
    // hold.
    if (run == Run::performs)
        scene->hold = new HeldRun(sheet);
    // Qt::Widget clears the dialog's window flags so the sheet is drawn inside the scene, not as a
    // window of its own.
    sheet->setWindowFlags(Qt::Widget);
    sheet->refresh();
    if (run != Run::idle)
        sheet->submit();
    return sheet;
}

// Every name in the workspace is free, except "id_ed25519".
QCoro::Task<std::optional<QString>> freeName(QString name)
{
    // Never answers nullopt: the taken name maps to "id_ed25519_1", and any other name, an empty
    // one included, comes back unchanged.
    co_return name == QLatin1String("id_ed25519") ? QStringLiteral("id_ed25519_1") : name;
}

enum class GenerateScene { idle, opened, taken, emptyName, invalidName, fails, performs };

QWidget *generateSheet(GenerateScene scene)
{
    // Only fails and performs submit the sheet; the five other scenes stay idle.
    const Run run = scene == GenerateScene::fails ? Run::fails
        : scene == GenerateScene::performs        ? Run::performs
                                                  : Run::idle;
    auto answers = sceneAnswer(run, SSHKeyStoreError::keyGenerationFailed(QStringLiteral(
                                       "Saving key \"/home/alex/.ssh/id_work\" failed: Permission denied")));
    auto *sheet = new GenerateSSHKeyView(workspace, freeName, answering(answers));
    // setText is followed by an explicit textEdited, so whatever the view ties to user edits
    // reacts as if the text had been typed.
    const auto type = [](AppFormTextField *field, const QString &text) {
        field->setText(text);
        emit field->textEdited(text);
    };
    switch (scene) {
    case GenerateScene::idle:
        type(sheet->fileNameField(), QStringLiteral("id_work"));
        break;
    case GenerateScene::opened:
        break;
    case GenerateScene::taken:
        type(sheet->fileNameField(), QStringLiteral("id_ed25519"));
        break;
    case GenerateScene::emptyName:
        type(sheet->fileNameField(), QString());
        break;
    case GenerateScene::invalidName:
        type(sheet->fileNameField(), QStringLiteral("id_work.pub"));
        break;
    case GenerateScene::fails:
    case GenerateScene::performs:
        type(sheet->fileNameField(), QStringLiteral("id_work"));
        type(sheet->commentField(), QStringLiteral("alex@workstation"));
        type(sheet->passphraseField(), QStringLiteral("secret"));
        type(sheet->confirmPassphraseField(), QStringLiteral("secret"));
        break;
    }
    return shown(sheet, run, answers);
}

SSHKeyItem pair(const QString &name)
{
    SSHKeyItem key;
    key.name = name;
    // Every path derives from the name: "id_work" gives workspace + "/id_work" as id and private
    // path, and that plus ".pub" as public path.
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
    // Set with setText only, unlike the generate sheet's typing, so no textEdited is emitted here.
    sheet->targetField()->setText(QStringLiteral("deploy@192.0.2.10"));
    sheet->portField()->setText(QStringLiteral("2222"));
    if (!savesToConfig)
        sheet->saveToConfigBox()->setChecked(false);
}

QWidget *connectSheet(Run run)
{
    auto answers = sceneAnswer(run, SSHHostRemoteActionError::terminalLaunchFailed());
    auto *sheet = new ConnectWithSSHKeyView(pair(QStringLiteral("id_work")), configPath, answering(answers));
    if (run != Run::idle)
        fillTarget(sheet, true);
    return shown(sheet, run, answers);
}

// A port out of range, typed: the button is disabled and the field says why.
QWidget *connectSheetWithBadPort()
{
    auto answers = sceneAnswer(Run::idle, SSHHostRemoteActionError::terminalLaunchFailed());
    auto *sheet = new ConnectWithSSHKeyView(pair(QStringLiteral("id_work")), configPath, answering(answers));
    fillTarget(sheet, true);
    // 99999 lies above 65535, the highest TCP port; the explicit textEdited makes the field react
    // as to typing.
    sheet->portField()->setText(QStringLiteral("99999"));
    emit sheet->portField()->textEdited(sheet->portField()->text());
    return shown(sheet, Run::idle, answers);
}

QWidget *deploySheet(Run run, const SSHKeyItem &key = pair(QStringLiteral("id_work")))
{
    // ssh-copy-id's own lines, each on its own.
    auto answers = sceneAnswer(
        run, SSHHostRemoteActionError::deployFailed(QStringLiteral(
                 "/usr/bin/ssh-copy-id: INFO: attempting to log in with the new key(s), to filter out any that "
                 "are already installed\n"
                 "/usr/bin/ssh-copy-id: INFO: 1 key(s) remain to be installed -- if you are prompted now it is "
                 "to install the new keys\n"
                 "deploy@192.0.2.10: Permission denied (publickey,password).")));
    // One answers object serves both operations, so the failing scene fails whichever is called
    // and the performing one holds either.
    auto *sheet = new DeployKeyFromKeysTabView(key, configPath, answering(answers), answering(answers));
    if (run != Run::idle) {
        fillTarget(sheet, true);
        sheet->passwordField()->setText(QStringLiteral("secret"));
    }
    return shown(sheet, run, answers);
}

QWidget *deployLonePublicKeySheet()
{
    SSHKeyItem key = pair(QStringLiteral("deploy.pub"));
    key.kind = SSHKeyKind::publicKey;
    auto *sheet = static_cast<DeployKeyFromKeysTabView *>(deploySheet(Run::idle, key));
    // Done here because an idle deploySheet never calls fillTarget, which is where the other
    // scenes set this box.
    sheet->saveToConfigBox()->setChecked(false);
    return sheet;
}

// Each entry gives area, scene name and factory; the key-type entry reuses the idle generate sheet
// with the openPopup pose aimed at the widget named "popup".
const SceneRegistration registration {
    { "keys", "sheet-generate", [] { return generateSheet(GenerateScene::idle); } },
    { "keys", "sheet-generate-opened", [] { return generateSheet(GenerateScene::opened); } },
    { "keys", "sheet-generate-name-taken", [] { return generateSheet(GenerateScene::taken); } },
    { "keys", "sheet-generate-empty-name", [] { return generateSheet(GenerateScene::emptyName); } },
    { "keys", "sheet-generate-invalid-name", [] { return generateSheet(GenerateScene::invalidName); } },
    { "keys", "sheet-generate-error", [] { return generateSheet(GenerateScene::fails); } },
    { "keys", "sheet-generate-performing", [] { return generateSheet(GenerateScene::performs); } },
    { "keys", "sheet-generate-key-type", [] { return generateSheet(GenerateScene::idle); }, Pose::openPopup,
      "popup" },
    { "keys", "sheet-connect", [] { return connectSheet(Run::idle); } },
    { "keys", "sheet-connect-error", [] { return connectSheet(Run::fails); } },
    { "keys", "sheet-connect-port-reason", connectSheetWithBadPort },
    { "keys", "sheet-deploy", [] { return deploySheet(Run::idle); } },
    { "keys", "sheet-deploy-error", [] { return deploySheet(Run::fails); } },
    { "keys", "sheet-deploy-performing", [] { return deploySheet(Run::performs); } },
    { "keys", "sheet-deploy-without-saving", deployLonePublicKeySheet },
};

} // namespace
