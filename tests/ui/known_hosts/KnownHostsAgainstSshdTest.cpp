/*
 * Runs the known-hosts tab end to end against a local sshd, with the real SSHKnownHostsStorage and
 * every other service faked. The fixture points the settings at a temporary workspace and then
 * builds the model and the widget harness. The test scans the server through the scan sheet and
 * checks the fingerprint shown before confirming against ssh-keygen's. It then checks that
 * confirming appends the key, and that the delete sheet removes exactly one other line from the
 * file.
 */
#include "known_hosts/DeleteSSHKnownHostView.h"
#include "known_hosts/SSHKnownHostDetailView.h"
#include "known_hosts/SSHKnownHostsSidebar.h"
#include "known_hosts/SSHKnownHostsView.h"
#include "known_hosts/ScanSSHKnownHostView.h"
#include "kit/text/SelectableTextBlock.h"

#include "KnownHostsTest.h"
#include "SheetTesting.h"
#include "SshdHarness.h"
#include "TempWorkspace.h"

#include <QLabel>
#include <QTest>

using namespace velmora;

namespace {

// The tab over the real known_hosts storage, the other services faked.
class KnownHostsAgainstSshd : public ::testing::Test {
protected:
    // Destroys the widgets first, then releases what the fakes still hold pending and settles
    // background checks, so no work outlives the fixture.
    void TearDown() override
    {
        harness.reset();
        fakes.externalToolValidator->release();
        test::settleBackgroundChecks();
        fakes.log.failPending();
    }

    AppModel &modelOver(const QString &workspacePath)
    {
        // The workspace path is set before the model is built, so the model loads known_hosts from
        // that folder.
        fakes.settings->values.insert("sshDirectoryPath", workspacePath);
        model = std::make_unique<AppModel>(
            QList<SSHKeyItem> {}, QList<SSHConfigEntry> {}, std::nullopt,
            AppModelDependencies(fakes.keyStorage, fakes.configStorage, std::make_shared<SSHKnownHostsStorage>(),
                                 fakes.agentService, fakes.hostReachabilityChecker, fakes.keyActions, fakes.preferences,
                                 fakes.workspaceValidator, fakes.externalToolValidator, fakes.remoteActuator,
                                 fakes.confirmer));
        // A new harness for each model. The reference returned stays valid while the fixture owns
        // the model.
        harness = std::make_unique<WidgetHarness>();
        return *model;
    }

    test::FakeServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<WidgetHarness> harness;
};

} // namespace

// The scan sheet against a private sshd on 127.0.0.1, its key shown before it is added, then the
// delete sheet, each checked in the file itself.
TEST_F(KnownHostsAgainstSshd, AScanAddsTheServersKeyAndARemovalDropsExactlyItsLine)
{
    // Skipped rather than failed where no sshd can be started.
    if (const std::optional<QString> reason = test::SshdHarness::unavailableReason())
        GTEST_SKIP() << reason->toStdString();
    const test::SshdHarness sshd;
    ASSERT_TRUE(sshd.isRunning());
    const test::TempWorkspace workspace;
    // alpha is the line the test later removes. The comment, the blank line and the hashed line
    // around it must survive byte for byte. Of the four lines only alpha and the hashed line are
    // entries, hence the count of 2 below.
    const QByteArray alpha = "alpha.example ssh-ed25519 " + test::ed25519Key.toUtf8() + " laptop\n";
    const QByteArray original = "# kept as written\n" + alpha + "\n|1|a2V5|aGFzaA== ssh-ed25519 "
                                + test::ed25519Key.toUtf8() + "\n";
    workspace.write("known_hosts", original, 0644);

    AppModel &model = modelOver(workspace.path());
    WidgetHarness &harness = *this->harness;
    {
        auto *view = new SSHKnownHostsView(model);
        view->setMinimumSize(960, 620);
        harness.show(view);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return model.knownHostEntries().size() == 2; }));

        harness.click(view->sidebar()->scanButton());
        QPointer<ScanSSHKnownHostView> scan = qobject_cast<ScanSSHKnownHostView *>(view->activeSheetDialog());
        ASSERT_TRUE(scan);
        ASSERT_TRUE(activate(scan));
        typeInto(harness, scan->hostField(), "127.0.0.1");
        typeInto(harness, scan->portField(), QString::number(sshd.port()), true);
        pressKey(scan, Qt::Key_Return);
        // A network scan can be slow, so the wait allows 30 seconds. On failure the sheet's error
        // line is printed.
        ASSERT_TRUE(
            WidgetHarness::waitUntil([&] { return scan->foundKeysBlock()->isVisible(); }, std::chrono::seconds(30)))
            << scan->errorLine()->text().toStdString();
        const QString fingerprint = test::sshKeygenFingerprint(sshd.hostPublicKeyPath());
        // The fingerprint shown must match what ssh-keygen reports for the server's host public
        // key.
        EXPECT_EQ(scan->foundKeysBlock()->text(), "ED25519  " + fingerprint);
        EXPECT_EQ(workspace.read("known_hosts"), original) << "nothing is added before the user confirms";

        // A second Return confirms the found key. The QPointer becomes null once the sheet closes
        // after a successful add.
        pressKey(scan, Qt::Key_Return);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return scan.isNull(); }, std::chrono::seconds(30)))
            << (scan ? scan->errorLine()->text().toStdString() : "");
        ASSERT_EQ(model.knownHostEntries().size(), 3);
        const SSHKnownHostEntry added = model.knownHostEntries().last();
        // On a nonstandard port the host is written in bracketed host:port form.
        EXPECT_EQ(added.hosts(), "[127.0.0.1]:" + QString::number(sshd.port()));
        EXPECT_EQ(added.fingerprint(), fingerprint);
        EXPECT_EQ(view->detail()->entry(), added) << "the new entry is selected";
        EXPECT_EQ(test::noticeOf(model), "success: Added 1 host key for 127.0.0.1: " + fingerprint);
        const QByteArray scanned = workspace.read("known_hosts");
        // Adding only appends: every byte of the original file is still at its start.
        ASSERT_TRUE(scanned.startsWith(original));

        // Selects alpha, the first entry, so the remove button acts on it.
        model.setSelectedKnownHostEntryID(model.knownHostEntries().first().id());
        harness.click(view->detail()->removeButton());
        QPointer<DeleteSSHKnownHostView> remove = qobject_cast<DeleteSSHKnownHostView *>(view->activeSheetDialog());
        ASSERT_TRUE(remove);
        ASSERT_TRUE(activate(remove));
        pressKey(remove, Qt::Key_Return);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return remove.isNull(); }))
            << (remove ? remove->errorLine()->text().toStdString() : "");
        // The file must equal the post-scan contents with only alpha's line, newline included,
        // taken out.
        EXPECT_EQ(workspace.read("known_hosts"), QByteArray(scanned).replace(alpha, ""));
        EXPECT_EQ(model.knownHostEntries().size(), 2);
        EXPECT_EQ(test::noticeOf(model), "success: Removed alpha.example from known_hosts");
    }
}
