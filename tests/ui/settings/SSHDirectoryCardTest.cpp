/*
 * Tests the SSH directory card through SettingsTest's FakeFileChooser, which records each request
 * and holds its callback until the test answers or cancels. A cancel must leave the model and the
 * log untouched. An answer must switch the workspace once and show the new path. The choose button
 * stays disabled, with a busy indicator, until the pending work ends.
 */
#include "SettingsTest.h"

#include "kit/controls/AppButton.h"
#include "kit/controls/BusyIndicator.h"
#include "settings/PathLabel.h"

using namespace velmora;
using namespace velmora::test;

class SSHDirectoryCardTest : public SettingsTest { };

TEST_F(SSHDirectoryCardTest, ACancelledChoiceAsksTheModelNothing)
{
    fakes.settings->values = { { "sshDirectoryPath", "/srv/keys" } };
    showSettings();

    click(find("chooseFolderButton"));
    // One click makes exactly one request, whose fields carry the title, message, accept label and
    // the current path as the start folder.
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(chooser->requests[0],
              (FileChoice { FileChoice::Kind::directory, "Choose SSH Directory",
                            "Select the directory that contains SSH keys and the SSH config file.", "Use Directory",
                            "/srv/keys" }));
    chooser->cancel();
    // Lets queued events run, so a late reaction to the cancel would be caught below.
    QCoreApplication::processEvents();

    EXPECT_EQ(fakes.log.calls(), QStringList());
    EXPECT_EQ(model().sshDirectoryPath(), "/srv/keys");
}

TEST_F(SSHDirectoryCardTest, AChosenFolderSwitchesTheWorkspaceOnceAndTheButtonWaitsForIt)
{
    fakes.settings->values = { { "sshDirectoryPath", "/srv/keys" } };
    showSettings();
    auto *choose = find<AppButton>("chooseFolderButton");
    auto *busy = find<BusyIndicator>("sshDirectoryBusy");
    EXPECT_TRUE(busy->isHidden());

    click(choose);
    // The trailing slash is dropped: the label below shows /srv/other.
    chooser->answer("/srv/other/");
    // The switch holds until the three lists of the new folder are loaded.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return fakes.keyStorage->calls.loadKeys.count() == 1u; }));

    // Keys and config entries each loaded once, so one answer started a single switch.
    EXPECT_EQ(fakes.configStorage->calls.loadEntries.count(), 1u);
    EXPECT_EQ(find<PathLabel>("sshDirectoryPath")->path(), "/srv/other");
    EXPECT_FALSE(choose->isEnabled());
    EXPECT_TRUE(busy->isVisible());
    click(choose);
    EXPECT_EQ(chooser->requests.size(), 1) << "a disabled button opens nothing";

    // Failing the pending log call ends the switch; the button comes back even then, and the new
    // path stays stored.
    fakes.log.failPending();
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return choose->isEnabled(); }));
    EXPECT_TRUE(busy->isHidden());
    EXPECT_EQ(fakes.settings->values.value("sshDirectoryPath"), "/srv/other");
}
