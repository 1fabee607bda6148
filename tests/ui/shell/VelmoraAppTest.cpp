/*
 * Starts the whole program on an empty temporary home folder with no agent socket, and checks what
 * a first-time user sees. The window must open on the keys tab and report the missing ~/.ssh
 * folder without creating it. The status menu must say that no keys were found.
 */
#include "ScopedEnvironment.h"

#include "AppModel.h"
#include "kit/look/StateAnimation.h"
#include "shell/MainWindow.h"
#include "shell/StatusMenuController.h"
#include "shell/VelmoraApp.h"

#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::ScopedEnvironmentVariable;

// The program as it starts for a user, on the real services, in a home folder of its own.
TEST(VelmoraAppTest, WithoutAnSSHFolderItOpensOnKeysCreatesNothingAndSaysSo)
{
    QTemporaryDir home;
    const ScopedEnvironmentVariable homeVariable("HOME", home.path().toLocal8Bit());
    // Cleared alongside HOME so that no config folder outside the temporary home is pointed to.
    const ScopedEnvironmentVariable configVariable("XDG_CONFIG_HOME", std::nullopt);
    // No agent of the user's is asked.
    const ScopedEnvironmentVariable agentVariable("SSH_AUTH_SOCK", std::nullopt);
    int quitRequests = 0;

    VelmoraApp velmora(std::make_unique<AppModel>(), TabRoots::standard(),
                       AppController::Desktop { [] { return true; }, [&quitRequests] { ++quitRequests; }, {}, {} });
    AppModel &model = velmora.model();
    MainWindow *window = velmora.controller().window();
    QSignalSpy loaded(window, &MainWindow::workspaceLoaded);
    velmora.controller().showAppWindow();
    // Loading runs on the real services, so the test waits up to 30 seconds for exactly one
    // workspaceLoaded before checking anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 30000));

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(model.selectedTab(), AppTab::keys);
    EXPECT_EQ(model.keyErrorMessage().value_or(""),
              "Unable to load SSH keys: The SSH workspace directory does not exist: ~/.ssh");
    EXPECT_FALSE(QFileInfo::exists(home.filePath(".ssh")));
    QMenu *menu = velmora.controller().statusMenu()->menu();
    // The menu is popped up before its actions are read, so the first action is the one a user
    // sees on opening it.
    menu->popup(QPoint(0, 0));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->text(), "No SSH keys found");
    menu->hide();
    EXPECT_EQ(quitRequests, 0);
}
