#include "SSHKeyFileActions.h"

#include "common/Paths.h"

#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

SSHKeyItem pairItem(const QString &privatePath)
{
    SSHKeyItem item;
    item.id = item.filePath = privatePath;
    item.name = privatePath.section('/', -1);
    item.privateKeyPath = privatePath;
    item.publicKeyPath = privatePath + ".pub";
    item.kind = SSHKeyKind::completePair;
    item.fingerprint = QStringLiteral("SHA256:abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG");
    return item;
}

class ClipboardTest : public testing::Test {
protected:
    QClipboard *clipboard = QGuiApplication::clipboard();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<QUrl> openedFolders;
    SSHKeyFileActions actions { clipboard,
                                std::make_shared<DesktopFileManager>(QDBusConnection(QString()),
                                                                     [this](const QUrl &url) { openedFolders.push_back(url); }),
                                clock };

    void SetUp() override { clipboard->clear(); }
};

TEST_F(ClipboardTest, ASensitiveCopyIsMarkedSecretAndClearedWhenItsDelayPasses)
{
    actions.copySensitiveToPasteboard(QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n"), 60);

    const QMimeData *data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    EXPECT_EQ(data->data("x-kde-passwordManagerHint"), "secret");

    clock->advance(59999ms);
    EXPECT_EQ(clipboard->text(), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    clock->advance(1ms);
    EXPECT_TRUE(clipboard->text().isEmpty());
}

TEST_F(ClipboardTest, PlainCopiesCarryTheTextAloneAndAreNeverCleared)
{
    actions.copyFingerprint(pairItem(QStringLiteral("/keys/id_ed25519")));
    EXPECT_EQ(clipboard->text(), "SHA256:abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG");
    EXPECT_FALSE(clipboard->mimeData()->hasFormat("x-kde-passwordManagerHint"));

    actions.copyToPasteboard(QStringLiteral("ssh-ed25519 AAAA me@host\n"));
    EXPECT_EQ(clipboard->text(), "ssh-ed25519 AAAA me@host\n");
    EXPECT_EQ(clock->waiting(), 0);
}

TEST_F(ClipboardTest, AClearHappensOnlyWhileTheClipboardStillHoldsTheSecret)
{
    struct Case {
        const char *name;
        std::function<void(SSHKeyFileActions &, ManualClock &, QClipboard &)> steps;
        QString expectedText;
    };
    const Case cases[] = {
        { "a delay of 0 never clears",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("secret", 0);
              clock.advance(24h);
          },
          "secret" },
        { "a negative delay never clears",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("secret", -30);
              clock.advance(24h);
          },
          "secret" },
        { "another program's copy is left alone",
          [](auto &actions, auto &clock, auto &clipboard) {
              actions.copySensitiveToPasteboard("secret", 30);
              clipboard.setText("copied elsewhere");
              clock.advance(30s);
          },
          "copied elsewhere" },
        { "a later plain copy is left alone",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("secret", 30);
              actions.copyToPasteboard("public key");
              clock.advance(30s);
          },
          "public key" },
        { "a later secret replaces the earlier clear",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("first", 30);
              clock.advance(10s);
              actions.copySensitiveToPasteboard("second", 60);
              EXPECT_EQ(clock.waiting(), 1);
              clock.advance(50s);
          },
          "second" },
        { "the later secret is cleared on its own time",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("first", 30);
              clock.advance(10s);
              actions.copySensitiveToPasteboard("second", 60);
              clock.advance(60s);
          },
          "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clipboard->clear();
        c.steps(actions, *clock, *clipboard);
        EXPECT_EQ(clipboard->text(), c.expectedText);
        EXPECT_LE(clock->waiting(), 1);
    }
}

TEST_F(ClipboardTest, NoClearIsLeftWaitingWhenTheActionsAreGone)
{
    {
        SSHKeyFileActions shortLived(clipboard, std::make_shared<DesktopFileManager>(QDBusConnection(QString())), clock);
        shortLived.copySensitiveToPasteboard("secret", 30);
        EXPECT_EQ(clock->waiting(), 1);
    }
    EXPECT_EQ(clock->waiting(), 0);
}

TEST(CallScheduler, RunsACallOnceUnlessItsHandleIsGoneFirst)
{
    const CallScheduler scheduler;
    int kept = 0;
    int dropped = 0;
    auto handle = scheduler.callAfter(1ms, [&kept] { ++kept; });
    scheduler.callAfter(1ms, [&dropped] { ++dropped; }).reset();
    auto later = scheduler.callAfter(5ms, [] {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept > 0; }, 10000));
    later.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
}

// The file manager stands in for the desktop's: it writes down what it was asked to show.
class FakeFileManager1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &) { shown << uris; }
};

class RevealTest : public testing::Test {
protected:
    test::PrivateSessionBus bus;
    FakeFileManager1 fileManager;
    std::vector<QUrl> openedFolders;
    std::unique_ptr<SSHKeyFileActions> actions;

    void SetUp() override
    {
        if (!bus.unavailableReason().isEmpty())
            GTEST_SKIP() << bus.unavailableReason().toStdString();
        actions = std::make_unique<SSHKeyFileActions>(
            QGuiApplication::clipboard(),
            std::make_shared<DesktopFileManager>(bus.connect(), [this](const QUrl &url) { openedFolders.push_back(url); }));
    }

    void offerFileManager()
    {
        QDBusConnection service = bus.connect();
        ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    }
};

TEST_F(RevealTest, TheFileManagerIsAskedForThePrivateKeyFirst)
{
    offerFileManager();
    actions->reveal(pairItem(QStringLiteral("/keys/my key")));
    SSHKeyItem publicOnly = pairItem(QStringLiteral("/keys/lone.pub"));
    publicOnly.privateKeyPath.reset();
    publicOnly.publicKeyPath = QStringLiteral("/keys/lone.pub");
    actions->reveal(publicOnly);
    actions->revealFile(QStringLiteral("~/.ssh/config"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return fileManager.shown.size() == 3; }, 30000));
    EXPECT_EQ(fileManager.shown.at(0), (QStringList { "file:///keys/my%20key", "file:///keys/my%20key.pub" }));
    EXPECT_EQ(fileManager.shown.at(1), QStringList { "file:///keys/lone.pub" });
    EXPECT_EQ(fileManager.shown.at(2), QStringList { QUrl::fromLocalFile(paths::homeDirectory() + "/.ssh/config").toString() });
}

TEST_F(RevealTest, WithoutAFileManagerServiceTheFolderIsOpened)
{
    actions->reveal(pairItem(QStringLiteral("/keys/id_rsa")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openedFolders.empty(); }, 30000));
    EXPECT_EQ(openedFolders, std::vector { QUrl::fromLocalFile("/keys") });

    actions->openDirectory(QStringLiteral("~/.ssh"));
    EXPECT_EQ(openedFolders.back(), QUrl::fromLocalFile(paths::homeDirectory() + "/.ssh"));
}

} // namespace

#include "SSHKeyFileActionsTest.moc"
