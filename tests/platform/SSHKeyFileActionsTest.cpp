#include "SSHKeyFileActions.h"

#include "common/Paths.h"

#include "AwaitTask.h"
#include "ErrorOf.h"
#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

// A desktop session's clipboard: it knows whether it holds this program's copy and, as Qt's does,
// deletes the data that a newer copy replaces.
class SessionClipboard final : public Clipboard {
public:
    void setMimeData(QMimeData *data) override
    {
        data_.reset(data);
        ours_ = data != nullptr;
    }
    [[nodiscard]] const QMimeData *mimeData() const override { return data_.get(); }
    [[nodiscard]] bool ownsClipboard() const override { return ours_; }
    void clear() override
    {
        if (!ignoresClear)
            setMimeData(nullptr);
    }

    void copyAsAnotherProgram(const QString &text)
    {
        auto *data = new QMimeData;
        data->setText(text);
        setMimeData(data);
        ours_ = false;
    }
    [[nodiscard]] QString text() const { return data_ ? data_->text() : QString(); }

    bool ignoresClear = false;

private:
    std::unique_ptr<QMimeData> data_;
    bool ours_ = false;
};

const QString couldNotConfirm = QStringLiteral("Private key not cleared from clipboard");

class ClipboardTest : public testing::Test {
protected:
    std::shared_ptr<SessionClipboard> clipboard = std::make_shared<SessionClipboard>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList notices;
    SSHKeyFileActions actions { clipboard, std::make_shared<DesktopFileManager>(QDBusConnection(QString())), clock };

    void SetUp() override
    {
        actions.setFailureReporter([this](const QString &message) { notices << message; });
    }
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
    EXPECT_EQ(clipboard->mimeData(), nullptr);
    EXPECT_TRUE(notices.isEmpty());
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

TEST_F(ClipboardTest, AClearHappensOnlyWhileTheClipboardStillHoldsTheSecretAsThisProgramsCopy)
{
    struct Case {
        const char *name;
        std::function<void(SSHKeyFileActions &, ManualClock &, SessionClipboard &)> steps;
        QString expectedText;
        QStringList expectedNotices;
    };
    const Case cases[] = {
        { "a delay of 0 never clears",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("secret", 0);
              clock.advance(24h);
          },
          "secret", {} },
        { "a negative delay never clears",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("secret", -30);
              clock.advance(24h);
          },
          "secret", {} },
        { "another program's copy is left alone",
          [](auto &actions, auto &clock, auto &clipboard) {
              actions.copySensitiveToPasteboard("secret", 30);
              clipboard.copyAsAnotherProgram("copied elsewhere");
              clock.advance(30s);
          },
          "copied elsewhere", {} },
        { "a later plain copy is left alone",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("secret", 30);
              actions.copyToPasteboard("public key");
              clock.advance(30s);
          },
          "public key", {} },
        { "a later secret replaces the earlier clear",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("first", 30);
              clock.advance(10s);
              actions.copySensitiveToPasteboard("second", 60);
              EXPECT_EQ(clock.waiting(), 1);
              clock.advance(50s);
          },
          "second", {} },
        { "the later secret is cleared on its own time",
          [](auto &actions, auto &clock, auto &) {
              actions.copySensitiveToPasteboard("first", 30);
              clock.advance(10s);
              actions.copySensitiveToPasteboard("second", 60);
              clock.advance(60s);
          },
          "", {} },
        { "a clear the clipboard does not take is told",
          [](auto &actions, auto &clock, auto &clipboard) {
              clipboard.ignoresClear = true;
              actions.copySensitiveToPasteboard("secret", 30);
              clock.advance(30s);
          },
          "secret", { couldNotConfirm } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clipboard->ignoresClear = false;
        clipboard->setMimeData(nullptr);
        notices.clear();
        c.steps(actions, *clock, *clipboard);
        EXPECT_EQ(clipboard->text(), c.expectedText);
        EXPECT_EQ(notices, c.expectedNotices);
        EXPECT_LE(clock->waiting(), 1);
    }
}

// The offscreen platform keeps the clipboard inside the program and never says whose it is.
TEST_F(ClipboardTest, WhereThePlatformCannotTellWhoseTheClipboardIsTheSecretStaysAndTheUserIsTold)
{
    QClipboard *system = QGuiApplication::clipboard();
    SSHKeyFileActions onSystem(std::make_shared<SystemClipboard>(system),
                               std::make_shared<DesktopFileManager>(QDBusConnection(QString())), clock);
    onSystem.setFailureReporter([this](const QString &message) { notices << message; });

    onSystem.copySensitiveToPasteboard("secret", 30);
    ASSERT_FALSE(system->ownsClipboard());
    clock->advance(30s);
    EXPECT_EQ(system->text(), "secret");
    EXPECT_EQ(notices, QStringList { couldNotConfirm });

    notices.clear();
    onSystem.copySensitiveToPasteboard("secret", 30);
    system->setText("copied elsewhere");
    clock->advance(30s);
    EXPECT_EQ(system->text(), "copied elsewhere");
    EXPECT_TRUE(notices.isEmpty());
    system->clear();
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

// xdg-open is a stand-in on a PATH of its own: it writes the address it was given to a log and
// then acts as the test says.
class RevealTest : public testing::Test {
protected:
    test::PrivateSessionBus bus;
    FakeFileManager1 fileManager;
    test::TempWorkspace xdgOpenFolder;
    test::TempWorkspace records;
    QStringList notices;
    std::shared_ptr<DesktopFileManager> desktop;
    std::unique_ptr<SSHKeyFileActions> actions;

    void SetUp() override
    {
        if (!bus.unavailableReason().isEmpty())
            GTEST_SKIP() << bus.unavailableReason().toStdString();
        QProcessEnvironment environment;
        environment.insert("PATH", xdgOpenFolder.path());
        desktop = std::make_shared<DesktopFileManager>(bus.connect(), environment);
        actions = std::make_unique<SSHKeyFileActions>(std::make_shared<SystemClipboard>(QGuiApplication::clipboard()),
                                                      desktop);
        actions->setFailureReporter([this](const QString &message) { notices << message; });
    }

    void offerFileManager()
    {
        QDBusConnection service = bus.connect();
        ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    }

    void installXdgOpen(const QByteArray &then) const
    {
        xdgOpenFolder.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + records.filePath("opened").toUtf8()
                                            + "'\n" + then + "\n",
                            0755);
    }
    [[nodiscard]] QStringList opened() const
    {
        return records.exists("opened") ? QString::fromUtf8(records.read("opened")).split('\n', Qt::SkipEmptyParts)
                                        : QStringList();
    }
};

const QString homeSSH = paths::homeDirectory() + "/.ssh";

TEST_F(RevealTest, TheFileManagerIsAskedForThePrivateKeyFirst)
{
    offerFileManager();
    installXdgOpen("exit 0");
    actions->reveal(pairItem(QStringLiteral("/keys/my key")));
    SSHKeyItem publicOnly = pairItem(QStringLiteral("/keys/lone.pub"));
    publicOnly.privateKeyPath.reset();
    publicOnly.publicKeyPath = QStringLiteral("/keys/lone.pub");
    actions->reveal(publicOnly);
    actions->revealFile(QStringLiteral("~/.ssh/config"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return fileManager.shown.size() == 3; }, 30000));
    EXPECT_EQ(fileManager.shown.at(0), (QStringList { "file:///keys/my%20key", "file:///keys/my%20key.pub" }));
    EXPECT_EQ(fileManager.shown.at(1), QStringList { "file:///keys/lone.pub" });
    EXPECT_EQ(fileManager.shown.at(2), QStringList { QUrl::fromLocalFile(homeSSH + "/config").toString() });
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(RevealTest, WithoutAFileManagerServiceXdgOpenOpensTheFolder)
{
    installXdgOpen("exit 0");
    actions->reveal(pairItem(QStringLiteral("/keys/id_rsa")));
    actions->openDirectory(QStringLiteral("~/.ssh"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened().size() == 2; }, 30000));
    QStringList folders = opened();
    folders.sort();
    EXPECT_EQ(folders, (QStringList { "file:///keys", "file://" + homeSSH }));

    test::awaitTask(desktop->openFolder(QUrl::fromLocalFile("/keys/other folder")));
    EXPECT_EQ(opened().last(), "file:///keys/other%20folder");
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices.isEmpty()) << notices.join("\n").toStdString();
}

// As when no file manager exists at all: the notice says why nothing opened.
TEST_F(RevealTest, WhenXdgOpenFindsNothingToOpenTheFolderWithTheUserIsToldWhy)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> xdgOpen;
        QString reasonForKeys;
        QString reasonForHome;
    };
    const Case cases[] = {
        { "no handler", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3",
          "xdg-open: no method available for opening 'file:///keys'",
          "xdg-open: no method available for opening 'file://" + homeSSH + "'" },
        { "a failure without words", "exit 4", "xdg-open exited with status 4", "xdg-open exited with status 4" },
        { "not installed", std::nullopt, "xdg-open is not installed", "xdg-open is not installed" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        QFile::remove(xdgOpenFolder.filePath("xdg-open"));
        if (c.xdgOpen)
            installXdgOpen(*c.xdgOpen);
        actions->reveal(pairItem(QStringLiteral("/keys/id_rsa")));
        actions->revealFile(QStringLiteral("/keys/known_hosts"));
        actions->openDirectory(QStringLiteral("~/.ssh"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 3; }, 30000)) << notices.join("\n").toStdString();
        notices.sort();
        EXPECT_EQ(notices, (QStringList { "No file manager to open ~/.ssh (" + c.reasonForHome + ")",
                                          "No file manager to show id_rsa (" + c.reasonForKeys + ")",
                                          "No file manager to show known_hosts (" + c.reasonForKeys + ")" }));
        const auto error = test::errorOf<XdgOpenError>([&] { test::awaitTask(desktop->openFolder(QUrl::fromLocalFile("/keys"))); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->description(), c.reasonForKeys);
    }
}

} // namespace

#include "SSHKeyFileActionsTest.moc"
