/*
 * Tests the Config tab's sheet for deploying a public key to a Host block, over fake services. The
 * fixture builds a model with the given keys and one block, shows an SSHConfigView, presents the
 * deploy sheet for that block and returns it activated. Tests drive the sheet through keys and
 * harness clicks, then resolve or fail the fake actuator's gated call to end the deployment. Each
 * open makes a new model and view, so each loop case deletes its view before the next one opens.
 */
#include "ConfigScreenTest.h"
#include "SheetTesting.h"

#include "config/DeploySSHPublicKeyView.h"
#include "config/SSHConfigView.h"
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/panes/DetailTitle.h"
#include "remote/DeploymentCancellation.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QLabel>

using namespace velmora;
using test::block;
using test::keyItem;

namespace {

class DeploySheet : public test::ConfigScreenTest {
protected:
    // The Config tab over these keys and one Host block, with the deploy sheet open for it.
    DeploySSHPublicKeyView *openDeploySheet(QList<SSHKeyItem> keys, const SSHConfigEntry &entry)
    {
        // Config loads answer at once with just this block, so the sheet's block stays in the
        // list.
        fakes.configStorage->calls.loadEntries.answerWith(QList<SSHConfigEntry> { entry });
        AppModel &model = createModel(std::move(keys), { entry });
        model.setLoadedConfigDirectoryPath(model.sshDirectoryPath());
        model.setSelectedConfigEntryID(entry.id());
        // Kept so that a test can read the model's notice after the sheet has gone.
        model_ = &model;
        view = new SSHConfigView(model);
        view->setFixedSize(960, 620);
        harness.show(view);
        // The result can be null; callers assert on it, so this only records whether the sheet was
        // found and activated.
        view->present(SSHConfigSheet::deployKey(entry));
        auto *sheet = view->findChild<DeploySSHPublicKeyView *>();
        EXPECT_TRUE(sheet && activate(sheet));
        return sheet;
    }
    // The titles in the picker's own order. The model lists keys newest first, so the case tables
    // expect that order.
    static QStringList pickerTitles(DeploySSHPublicKeyView *sheet)
    {
        QStringList titles;
        for (const AppFormMenuItem &item : sheet->keyPicker()->items())
            titles.append(item.title);
        return titles;
    }

    AppModel *model_ = nullptr;
    SSHConfigView *view = nullptr;
};

// IdentityFile /w/deploy matches the key at /w/deploy.pub, which the sheet preselects.
const SSHConfigEntry web = block("web", { { "HostName", "10.0.0.5" }, { "IdentityFile", "/w/deploy" } });

} // namespace

TEST_F(DeploySheet, OffersTheWorkspacesPublicKeysPreselectingTheBlocksIdentityFile)
{
    struct Case {
        const char *name;
        QList<SSHKeyItem> keys;
        SSHConfigEntry entry;
        QStringList titles; // empty: no key to offer
        QString selected;
    };
    // The model lists the newest key first.
    SSHKeyItem rsa = keyItem("work", "2024-01-01T00:00:00Z", SSHKeyKind::completePair, "/w/rsa");
    rsa.type = "RSA";
    // In the first case, alpha is newer and comes first, yet deploy is selected through
    // IdentityFile. In the second, nothing matches, so the first key, /w/alpha.pub, is selected.
    const Case cases[] = {
        { "the IdentityFile's key", { keyItem("alpha", "2024-02-01T00:00:00Z"), keyItem("deploy", "2024-01-01T00:00:00Z") },
          web, { "alpha (ED25519)", "deploy (ED25519)" }, "/w/deploy.pub" },
        { "no match: the first key", { keyItem("alpha", "2024-02-01T00:00:00Z"), keyItem("beta", "2024-01-01T00:00:00Z") },
          web, { "alpha (ED25519)", "beta (ED25519)" }, "/w/alpha.pub" },
        { "two keys of one name, told apart by type",
          { keyItem("work", "2024-02-01T00:00:00Z"), rsa }, block("db", { { "HostName", "db" } }),
          { "work (ED25519)", "work (RSA)" }, "/w/work.pub" },
        { "a private key alone is no option", { keyItem("lonely", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey) }, web,
          {}, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<DeploySSHPublicKeyView> sheet = openDeploySheet(c.keys, c.entry);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->width(), 520);
        EXPECT_EQ(sheet->titleBlock()->title(), "Deploy Public Key (ssh-copy-id)");
        EXPECT_EQ(sheet->titleBlock()->subtitle(), "Host: " + c.entry.host() + " (" + c.entry.hostName() + ")");
        EXPECT_EQ(sheet->selectedPublicKeyPath(), c.selected);
        // With no public key there is no picker and no terminal button, the default button is
        // hidden, and a label stands in. Return then starts no deploy and shows no error.
        if (c.titles.isEmpty()) {
            EXPECT_FALSE(sheet->keyPicker());
            EXPECT_FALSE(sheet->runInTerminalButton());
            EXPECT_FALSE(sheet->defaultButton()->isVisible());
            EXPECT_TRUE(sheet->cancelButton()->isVisible());
            EXPECT_TRUE(sheet->findChild<QLabel *>() != nullptr);
            pressKey(sheet, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(fakes.remoteActuator->calls.deployInApp.count(), 0u);
            EXPECT_TRUE(sheet->errorLine()->isHidden());
        } else {
            EXPECT_EQ(pickerTitles(sheet), c.titles);
            EXPECT_TRUE(sheet->defaultButton()->isEnabled());
            EXPECT_TRUE(sheet->runInTerminalButton()->isEnabled());
            EXPECT_EQ(sheet->runInTerminalButton()->toolTip(), "Open an interactive terminal window to complete ssh-copy-id");
        }
        // Rejecting closes the sheet. The view goes too, because the next case builds its own.
        sheet->reject();
        EXPECT_TRUE(waitUntilGone(sheet));
        delete view;
    }
}

TEST_F(DeploySheet, DeploysTheChosenKeyWithThePasswordAsTyped)
{
    // An empty password and one with outer spaces: the deploy must get it untrimmed.
    const QString passwords[] = { "", "  secret with spaces  " };
    for (const QString &password : passwords) {
        SCOPED_TRACE(password.toStdString());
        QPointer<DeploySSHPublicKeyView> sheet = openDeploySheet(
            { keyItem("alpha", "2024-01-01T00:00:00Z"), keyItem("deploy", "2024-02-01T00:00:00Z") }, web);
        ASSERT_TRUE(sheet);
        // This overrides the preselected deploy key, so the path sent shows that the picker's
        // choice is what counts.
        sheet->keyPicker()->setSelection(QStringLiteral("/w/alpha.pub"));
        typeInto(harness, sheet->passwordField(), password);
        auto &deploys = fakes.remoteActuator->calls.deployInApp;
        // The fakes live across loop cases, so the count is taken relative to the calls made
        // earlier.
        const std::size_t before = deploys.count();
        pressKey(sheet, Qt::Key_Return);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return deploys.count() == before + 1; }));
        EXPECT_EQ(std::get<0>(deploys.last().arguments), SSHRemoteDestination::hostBlock(web));
        EXPECT_EQ(std::get<1>(deploys.last().arguments), "/w/alpha.pub");
        EXPECT_EQ(std::get<2>(deploys.last().arguments), password);
        EXPECT_FALSE(sheet->passwordField()->isEnabled()) << "inert while deploying";
        // Resolving the gate lets the deploy finish; the sheet then closes and a success notice
        // follows.
        deploys.last().gate.resolve();
        EXPECT_TRUE(waitUntilGone(sheet));
        EXPECT_EQ(test::noticeOf(*model_), "success: Deployed public key to web");
        delete view;
    }
}

TEST_F(DeploySheet, CancelStopsTheDeploymentInTheProgram)
{
    QPointer<DeploySSHPublicKeyView> sheet = openDeploySheet({ keyItem("deploy", "2024-02-01T00:00:00Z") }, web);
    ASSERT_TRUE(sheet);
    auto &deploys = fakes.remoteActuator->calls.deployInApp;
    // The key picker has focus when the sheet opens, so Return there reaches the default action.
    ASSERT_TRUE(sheet->keyPicker()->hasFocus());
    pressKey(sheet, Qt::Key_Return);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return deploys.count() == 1; })) << "Return on the key menu deploys";
    // This is the cancellation token the fake received for this deploy. Cancel stays enabled while
    // deploying and closes the sheet without waiting.
    const std::shared_ptr<DeploymentCancellation> cancellation = fakes.remoteActuator->lastCancellation;
    ASSERT_TRUE(cancellation);
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    harness.click(sheet->cancelButton());
    EXPECT_TRUE(cancellation->isCancelled());
    EXPECT_TRUE(waitUntilGone(sheet));
    // The pending call is failed only after the sheet has gone, as a cancelled run would end.
    deploys[0].gate.fail(SSHHostRemoteActionError::deployFailed(QStringLiteral("The key deployment was cancelled.")));
}

TEST_F(DeploySheet, RunInTerminalLaunchesOnceAndAFailureStaysUntilTheNextDeploy)
{
    QPointer<DeploySSHPublicKeyView> sheet = openDeploySheet({ keyItem("deploy", "2024-02-01T00:00:00Z") }, web);
    ASSERT_TRUE(sheet);
    auto &launches = fakes.remoteActuator->launches;
    // The terminal launch throws, so the error line shows, and the button stays enabled for
    // another try.
    fakes.remoteActuator->terminalFailure = [] { throw SSHHostRemoteActionError::terminalLaunchFailed(); };
    harness.click(sheet->runInTerminalButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
    EXPECT_EQ(sheet->errorLine()->text(), "Unable to open a terminal window for this SSH command.");
    EXPECT_TRUE(sheet->runInTerminalButton()->isEnabled());

    // A later Deploy Key starts with the error line cleared.
    auto &deploys = fakes.remoteActuator->calls.deployInApp;
    // Starting a deploy clears the error line before its own result is known.
    harness.click(sheet->defaultButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return deploys.count() == 1; }));
    EXPECT_FALSE(sheet->errorLine()->isVisible());
    deploys[0].gate.fail(SSHHostRemoteActionError::deployFailed(QStringLiteral("Permission denied (publickey).")));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));

    // Now the launch succeeds. Of two quick clicks only the first launches, because the sheet
    // closes after it.
    fakes.remoteActuator->terminalFailure = nullptr;
    sheet->runInTerminalButton()->click();
    sheet->runInTerminalButton()->click();
    EXPECT_TRUE(waitUntilGone(sheet));
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].destination, SSHRemoteDestination::hostBlock(web));
    // The launch uses the key preselected from IdentityFile /w/deploy.
    EXPECT_EQ(launches[0].keyPath, "/w/deploy.pub");
    EXPECT_EQ(test::noticeOf(*model_), "success: Launched ssh-copy-id for web in a terminal window");
}
