/*
 * Drives the key detail pane's Connect and Deploy target sheets over a test model whose remote
 * actuator is faked. The tests check which target, port and alias values let the sheets submit,
 * what each sheet sends, and how a deployment is cancelled. The KeyTargetSheets fixture builds the
 * pane with showPane, opens a sheet from the pane's action buttons with open, and types through
 * the widget harness, so showPane must come before open. submitsEnabled folds the deploy sheet's
 * two submit buttons into one state. The fake actuator's gates let a test hold, fail or inspect
 * each deploy call.
 */
#include "config/SSHWorkspacePath.h"
#include "keys/ConnectWithSSHKeyView.h"
#include "keys/DeployKeyFromKeysTabView.h"
#include "keys/SSHKeyActionsView.h"
#include "keys/SSHKeyDetailView.h"
#include "kit/controls/AppButton.h"
#include "kit/forms/AppFormTextField.h"
#include "remote/DeploymentCancellation.h"
#include "remote/SSHHostRemoteActionError.h"

#include "ModelTest.h"
#include "SheetTesting.h"
#include "WidgetHarness.h"

#include <QCheckBox>
#include <QLabel>

using namespace velmora;
using test::keyItem;
using test::noticeOf;

namespace {

// One model serves all of a test's panes: showPane creates it on the first call, and later calls
// only replace its keys and the pane.
class KeyTargetSheets : public test::ModelTest {
public:
    // The pane was built over the model, so it is deleted before the base class tears the test
    // down; deleting a null pane does nothing.
    void TearDown() override
    {
        delete pane;
        test::ModelTest::TearDown();
    }

    // The detail pane over a model that has this key selected.
    void showPane(const SSHKeyItem &key)
    {
        if (!model)
            model = &createModel();
        model->setKeys({ key });
        model->setSelectedKeyID(key.id);
        // A second call, as in the alias test's loop, replaces the old pane so only one is shown
        // and TearDown deletes only the last.
        delete pane;
        pane = new SSHKeyDetailView(*model);
        pane->setFixedSize(900, 760);
        harness.show(pane);
    }

    // Opens the sheet with the pane's button ("connectWithKey" or "deployPublicKey").
    SSHKeyTargetSheet *open(const QString &button)
    {
        harness.click(pane->actionsView()->button(button));
        // A null cast means the pane opened no target sheet; the expectation names the button, and
        // the caller's ASSERT_NE stops the test.
        auto *sheet = qobject_cast<SSHKeyTargetSheet *>(pane->activeSheetDialog());
        EXPECT_NE(sheet, nullptr) << button.toStdString();
        if (sheet)
            EXPECT_TRUE(activate(sheet));
        return sheet;
    }

    void type(AppFormTextField *field, const QString &text) { typeInto(harness, field, text, true); }

    // The buttons that submit, all enabled or all disabled.
    static std::optional<bool> submitsEnabled(SSHKeyTargetSheet *sheet)
    {
        // The Connect sheet has only its default button, and the deploy sheet adds Run in
        // Terminal. When the two disagree the result is nullopt, which equals neither true nor
        // false, so a case expecting either value fails.
        QList<AppButton *> buttons { sheet->defaultButton() };
        if (auto *deploy = qobject_cast<DeployKeyFromKeysTabView *>(sheet))
            buttons.append(deploy->runInTerminalButton());
        for (AppButton *button : buttons) {
            if (button->isEnabled() != buttons.first()->isEnabled())
                return std::nullopt;
        }
        return buttons.first()->isEnabled();
    }

    AppModel *model = nullptr;
    WidgetHarness harness;
    SSHKeyDetailView *pane = nullptr;
};

} // namespace

// The cases run in order inside one sheet, each typed over the last. The save box is clicked only
// when its state differs from the case, because a click toggles it.
TEST_F(KeyTargetSheets, TheySubmitOnlyATargetWithAPortAndAnAliasWhenTheServerIsSavedAndSayWhyAPortIsNot)
{
    struct Case {
        QString target;
        QString port;
        bool save;
        QString alias;
        bool enabled;
        QString portReason = {}; // shown under the port field
    };
    // Out-of-range numbers such as 0, 65536 and -22 get the range message. Text with a letter or
    // an inner space, such as 22a or 2 2, gets the number message. Spaces around the port, a
    // leading plus and an empty port are all accepted.
    const QString range = "The port must be from 1 to 65535.";
    const QString number = "The port must be a number from 1 to 65535.";
    const Case cases[] = {
        { "", "22", true, "id_work", false },          { "   ", "22", true, "id_work", false },
        { "me@host", "22", true, "id_work", true },    { " me@host ", "", true, "id_work", true },
        { "me@host", " 2222 ", true, "a", true },      { "me@host", "+22", true, "a", true },
        { "me@host", "0", true, "a", false, range },   { "me@host", "65536", true, "a", false, range },
        { "me@host", "-22", true, "a", false, range }, { "me@host", "22a", true, "a", false, number },
        { "me@host", "2 2", true, "a", false, number }, { "me@host", "22", true, "", false },
        { "me@host", "22", true, "  ", false },        { "me@host", "22", false, "", true },
    };
    showPane(keyItem("id_work", "2024-01-01T00:00:00Z"));
    // The box's title carries the display form of the config path inside the model's SSH
    // directory.
    const QString boxTitle =
        "Also save this server to SSH Config (" + SSHWorkspacePath::configDisplayPath(model->sshDirectoryPath()) + ")";
    for (const QString button : { "connectWithKey", "deployPublicKey" }) {
        SCOPED_TRACE(button.toStdString());
        SSHKeyTargetSheet *sheet = open(button);
        ASSERT_NE(sheet, nullptr);
        // A fresh sheet has an empty target, port 22, the box ticked and the alias set to the key
        // name, so submit starts disabled. Only the deploy sheet has a password field.
        EXPECT_EQ(sheet->targetField()->text(), "");
        EXPECT_EQ(sheet->targetField()->lineEdit()->placeholderText(), "e.g. root@192.0.2.10");
        EXPECT_EQ(sheet->portField()->text(), "22");
        EXPECT_TRUE(sheet->saveToConfigBox()->isChecked());
        EXPECT_EQ(sheet->saveToConfigBox()->text(), boxTitle);
        EXPECT_EQ(sheet->hostAliasField()->text(), "id_work");
        EXPECT_TRUE(sheet->hostAliasField()->isVisible());
        EXPECT_EQ(sheet->passwordField() != nullptr, button == "deployPublicKey");
        EXPECT_EQ(submitsEnabled(sheet), false);

        for (const Case &c : cases) {
            SCOPED_TRACE(c.target.toStdString() + "|" + c.port.toStdString() + "|" + c.alias.toStdString());
            type(sheet->targetField(), c.target);
            type(sheet->portField(), c.port);
            if (sheet->saveToConfigBox()->isChecked() != c.save)
                harness.click(sheet->saveToConfigBox());
            // The alias is typed only while saving, since the field is hidden otherwise; an empty
            // alias with the box unticked still submits.
            if (c.save)
                type(sheet->hostAliasField(), c.alias);
            EXPECT_EQ(sheet->hostAliasField()->isVisible(), c.save);
            EXPECT_EQ(submitsEnabled(sheet), c.enabled);
            const auto *reason = sheet->findChild<QLabel *>("portFieldReason");
            EXPECT_EQ(reason->isVisible(), !c.portReason.isEmpty());
            if (!c.portReason.isEmpty())
                EXPECT_EQ(reason->text(), c.portReason);
            // Return on a disabled sheet must not start a run.
            if (!c.enabled) {
                pressKey(sheet, Qt::Key_Return);
                EXPECT_FALSE(sheet->isPerforming());
            }
        }
        // The QPointer goes null once the rejected sheet is deleted, which is what waitUntilGone
        // waits for.
        const QPointer<SSHKeyTargetSheet> guard = sheet;
        sheet->reject();
        ASSERT_TRUE(waitUntilGone(guard));
    }
    // No case reached the actuator: disabled sheets refused Return, and enabled ones were never
    // submitted.
    EXPECT_TRUE(fakes.remoteActuator->launches.isEmpty());
    EXPECT_EQ(fakes.remoteActuator->calls.deployInApp.count(), 0u);
}

// Each lowercase .pub is dropped wherever it stands, so a.pub.b.pub gives a.b, while KEY.PUB keeps
// its uppercase suffix. The placeholder shows the full name in each case.
TEST_F(KeyTargetSheets, TheAliasStartsAsTheKeyNameWithoutAnyDotPub)
{
    struct Case {
        QString name;
        SSHKeyKind kind;
        QString alias;
    };
    const Case cases[] = {
        { "deploy.pub", SSHKeyKind::publicKey, "deploy" },
        { "a.pub.b.pub", SSHKeyKind::publicKey, "a.b" },
        { "id_ed25519", SSHKeyKind::completePair, "id_ed25519" },
        { "KEY.PUB", SSHKeyKind::publicKey, "KEY.PUB" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        showPane(keyItem(c.name, "2024-01-01T00:00:00Z", c.kind));
        SSHKeyTargetSheet *sheet = open("deployPublicKey");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->hostAliasField()->text(), c.alias);
        EXPECT_EQ(sheet->hostAliasField()->lineEdit()->placeholderText(), "e.g. " + c.name);
    }
}

TEST_F(KeyTargetSheets, TheSheetsSendTrimmedValuesAndThePasswordAsTypedAndCancelStopsADeployment)
{
    const SSHKeyItem key = keyItem("id_work", "2024-01-01T00:00:00Z");
    showPane(key);
    // Pads the target and port with spaces and unticks the box, which starts ticked. The deploy
    // sheet also gets a password with spaces inside and around it.
    const auto fillIn = [&](SSHKeyTargetSheet *sheet) {
        type(sheet->targetField(), " me@host ");
        type(sheet->portField(), " 2222 ");
        harness.click(sheet->saveToConfigBox());
        if (sheet->passwordField())
            type(sheet->passwordField(), " p w ");
    };

    // Connect: a terminal opens with the private key.
    SSHKeyTargetSheet *sheet = open("connectWithKey");
    ASSERT_NE(sheet, nullptr);
    QPointer<SSHKeyTargetSheet> guard = sheet;
    fillIn(sheet);
    pressKey(sheet, Qt::Key_Return);
    ASSERT_TRUE(waitUntilGone(guard));
    // The box was unticked: nothing to save.
    const SSHRemoteDestination meAtHost = SSHRemoteDestination::typedTarget("me@host", 2222);
    // The destination holds the trimmed target and port 2222. Connect launches with the private
    // key path, without .pub, and with the model's SSH directory.
    EXPECT_EQ(fakes.remoteActuator->launches,
              QList<test::FakeRemoteActuator::Launch>({ { meAtHost, "/w/id_work", model->sshDirectoryPath() } }));
    EXPECT_EQ(noticeOf(*model), "success: Opened SSH session for me@host in a terminal window");

    // Deploy in the program: the password goes as typed; a failure keeps every value.
    auto &deploy = fakes.remoteActuator->calls.deployInApp;
    sheet = open("deployPublicKey");
    ASSERT_NE(sheet, nullptr);
    guard = sheet;
    fillIn(sheet);
    harness.click(sheet->defaultButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return deploy.count() == 1; }));
    // Deploy sends the public key path and the password untrimmed, while the target and port
    // arrive trimmed.
    EXPECT_EQ(deploy[0].arguments, std::make_tuple(meAtHost, QString("/w/id_work.pub"), QString(" p w "), model->sshDirectoryPath()));
    EXPECT_TRUE(sheet->isPerforming());
    EXPECT_FALSE(sheet->targetField()->isEnabled());
    // Failing the fake's gate ends the run; the sheet shows the message and keeps the padded
    // values as typed.
    deploy[0].gate.fail(SSHHostRemoteActionError::deployFailed("Permission denied (publickey,password)."));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
    EXPECT_EQ(sheet->errorLine()->text(), "Permission denied (publickey,password).");
    EXPECT_EQ(sheet->targetField()->text(), " me@host ");
    EXPECT_EQ(sheet->passwordField()->text(), " p w ");

    // Tried again against a server that never answers: Cancel stops the deployment and closes.
    harness.click(sheet->defaultButton());
    // Submitting again hides the old error at once, before the new call is made.
    EXPECT_FALSE(sheet->errorLine()->isVisible());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return deploy.count() == 2; }));
    const std::shared_ptr<DeploymentCancellation> cancellation = fakes.remoteActuator->lastCancellation;
    ASSERT_NE(cancellation, nullptr);
    EXPECT_FALSE(cancellation->isCancelled());
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    // Cancel marks the shared cancellation token and closes the sheet without waiting for the
    // pending call.
    harness.click(sheet->cancelButton());
    EXPECT_TRUE(cancellation->isCancelled());
    ASSERT_TRUE(waitUntilGone(guard));
    // The second call is settled only after the sheet is gone, so its failure reaches no sheet.
    deploy[1].gate.fail(SSHHostRemoteActionError::deployFailed("The key deployment was cancelled."));

    // Run in Terminal: no password.
    sheet = open("deployPublicKey");
    ASSERT_NE(sheet, nullptr);
    guard = sheet;
    fillIn(sheet);
    auto *deploySheet = qobject_cast<DeployKeyFromKeysTabView *>(sheet);
    harness.click(deploySheet->runInTerminalButton());
    ASSERT_TRUE(waitUntilGone(guard));
    EXPECT_EQ(fakes.remoteActuator->launches.last(), (test::FakeRemoteActuator::Launch { meAtHost, "/w/id_work.pub", model->sshDirectoryPath() }));
    // Run in Terminal launches with the public key path and makes no third in-app call.
    EXPECT_EQ(deploy.count(), 2u);
    EXPECT_EQ(noticeOf(*model), "success: Launched ssh-copy-id for me@host in a terminal window");
}
