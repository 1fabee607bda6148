#include "KeyringPassphraseVault.h"
#include "keys/SSHAgentService.h"
#include "keys/SSHKeyActionsView.h"
#include "keys/SSHKeyDetailView.h"
#include "keys/SSHKeyMetadataCard.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/sheets/AppSheetDialog.h"
#include "kit/panes/DetailField.h"

#include "ModelTest.h"
#include "PrivateSessionBus.h"
#include "SheetTesting.h"
#include "SshAgentHarness.h"
#include "TempWorkspace.h"
#include "WidgetHarness.h"

#include <QLabel>

using namespace velmora;
using test::noticeOf;

namespace {

// The Keys pane over a model whose agent service is the real one: ssh-add talks to a private
// ssh-agent, and the keyring is reached over a bus of the test's own on which no keyring runs.
class AgentSheetWithRealTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.unavailableReason().isEmpty())
            GTEST_SKIP() << bus.unavailableReason().toStdString();
        bus.becomeProcessSessionBus();
        ASSERT_TRUE(agent.isRunning());
    }

    void TearDown() override
    {
        delete pane;
        model.reset();
        do
            test::settleBackgroundChecks();
        while (fakes.log.failPending() > 0);
    }

    // A key made by ssh-keygen, shown selected in the pane.
    void showKey(const QString &name, const QString &passphrase)
    {
        const QString path = workspace.makeKey(name, { .passphrase = passphrase });
        SSHKeyItem key = test::keyItem(name, "2024-03-01T10:00:00Z", SSHKeyKind::completePair, workspace.path());
        key.fingerprint = test::sshKeygenFingerprint(path + ".pub");
        key.isPassphraseProtected = !passphrase.isEmpty();

        const test::FakeServices &f = fakes;
        model = std::make_unique<AppModel>(
            QList<SSHKeyItem> { key }, QList<SSHConfigEntry> {}, std::nullopt,
            AppModelDependencies(f.keyStorage, f.configStorage, f.knownHostsStorage,
                                 std::make_shared<SSHAgentService>(SSHAgentService::defaultSSHAddPath(),
                                                                   std::make_shared<KeyringPassphraseVault>(),
                                                                   agent.environment()),
                                 f.hostReachabilityChecker, f.keyActions, f.preferences, f.workspaceValidator,
                                 f.externalToolValidator, f.remoteActuator, f.confirmer));
        test::settleBackgroundChecks();
        model->setSelectedKeyID(key.id);
        pane = new SSHKeyDetailView(*model);
        pane->setFixedSize(900, 760);
        harness.show(pane);
    }

    [[nodiscard]] QString agentRow() const { return pane->metadataCard()->field("SSH Agent")->value(); }

    test::PrivateSessionBus bus;
    test::SshAgentHarness agent;
    test::TempWorkspace workspace;
    test::FakeServices fakes;
    std::unique_ptr<AppModel> model;
    WidgetHarness harness;
    SSHKeyDetailView *pane = nullptr;
};

} // namespace

// With no keyring to keep the passphrase, the key still goes into the agent: the sheet closes, the
// pane shows it loaded, and a warning says in words why the passphrase was not kept. A wrong
// passphrase is named as such and the sheet stays.
TEST_F(AgentSheetWithRealTools, TheAgentStepDecidesAndTheKeyringOnlyWarns)
{
    showKey("id_work", "right passphrase");
    harness.click(pane->actionsView()->button("addToAgent"));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return pane->activeSheet() == SSHKeyDetailSheet::addToAgent; }))
        << noticeOf(*model).toStdString();
    auto *sheet = qobject_cast<AppSheetDialog *>(pane->activeSheetDialog());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(activate(sheet));
    const QPointer<AppSheetDialog> guard = sheet;

    struct Case {
        QString typed;
        bool loaded;
        QString errorLine;
        QString notice;
    };
    const Case cases[] = {
        { "wrong passphrase", false, "The passphrase is incorrect.", "" },
        { "right passphrase", true, "",
          "warning: Added id_work to ssh-agent, but its passphrase was not stored in the keyring: No keyring "
          "service (Secret Service) is running in this desktop session." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(harness, sheet->findChild<AppFormTextField *>("passphraseField"), c.typed, true);
        pressKey(sheet, Qt::Key_Return);
        if (c.loaded) {
            EXPECT_TRUE(waitUntilGone(guard));
        } else {
            ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
            EXPECT_EQ(sheet->errorLine()->text(), c.errorLine);
        }
        EXPECT_EQ(noticeOf(*model), c.notice);
        EXPECT_EQ(agentRow(), c.loaded ? "loaded" : "not loaded");
    }
}

// A key without a passphrase is added at the first click, and nothing claims the keyring kept anything.
TEST_F(AgentSheetWithRealTools, AKeyWithoutPassphraseIsAddedWithoutNamingTheKeyring)
{
    showKey("id_open", QString());
    harness.click(pane->actionsView()->button("addToAgent"));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return !noticeOf(*model).isEmpty(); }));
    EXPECT_EQ(noticeOf(*model), "success: Added id_open to ssh-agent");
    EXPECT_EQ(pane->activeSheet(), std::nullopt);
    EXPECT_EQ(agentRow(), "loaded");
}
