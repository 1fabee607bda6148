// The private key's clipboard clear on a real X display, where the clipboard has an owner and
// other programs can take it.
#include "E2EEnvironment.h"
#include "ManualClock.h"

#include "SSHKeyFileActions.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

TEST(PrivateKeyClipboardOnX, TheSecretIsClearedWhileItIsOursAndLeftAloneOnceAnotherProgramCopied)
{
    XDisplayHarness *display = E2EEnvironment::display();
    if (!display)
        GTEST_SKIP() << "no X display: " << E2EEnvironment::unavailableReason().value_or(QString()).toStdString();
    QClipboard *clipboard = QGuiApplication::clipboard();
    const auto clock = std::make_shared<ManualClock>();
    SSHKeyFileActions actions(std::make_shared<SystemClipboard>(clipboard),
                              std::make_shared<DesktopFileManager>(QDBusConnection(QString())), clock);
    QStringList notices;
    actions.setFailureReporter([&notices](const QString &message) { notices << message; });

    actions.copySensitiveToPasteboard("secret", 30);
    ASSERT_TRUE(clipboard->ownsClipboard());
    // What Qt reports when a Wayland compositor hands the focused window its own copy back.
    emit clipboard->changed(QClipboard::Clipboard);
    clock->advance(30s);
    EXPECT_FALSE(clipboard->ownsClipboard());
    EXPECT_EQ(clipboard->text(), "");

    actions.copySensitiveToPasteboard("secret", 30);
    display->copyAsAnotherProgram();
    EXPECT_FALSE(clipboard->ownsClipboard());
    clock->advance(30s);
    EXPECT_TRUE(display->anotherProgramHoldsTheClipboard());
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}
