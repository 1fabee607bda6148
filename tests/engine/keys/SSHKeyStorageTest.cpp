#include "keys/SSHKeyStorage.h"

#include "common/AppError.h"
#include "common/FileSystem.h"
#include "keys/SSHKeyFileActionError.h"

#include "AwaitTask.h"
#include "FakeSSHKeygen.h"
#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace velmora;
using test::awaitTask;

namespace {

std::unique_ptr<SSHKeyStorage> makeStorage(std::shared_ptr<const FileSystem> files = std::make_shared<FileSystem>(),
                                           const QString &sshKeygenPath = QStringLiteral("/usr/bin/ssh-keygen"))
{
    return std::make_unique<SSHKeyStorage>(SSHKeyStore(std::move(files), sshKeygenPath));
}

template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        (void)awaitTask(std::move(task));
    } catch (const AppError &error) {
        return error.description();
    }
    return QStringLiteral("(no failure)");
}

// Notes which folder listings run, and holds the first one until a second one starts or a
// second has passed: listings that overlap are then seen, whatever the thread timing.
class ListingRecorder : public FileSystem {
public:
    std::vector<Entry> contentsOfDirectory(const QString &path) const override
    {
        {
            std::unique_lock lock(mutex_);
            log_ << "enter " + path.section('/', -1);
            overlapped_ = overlapped_ || ++inside_ > 1;
            changed_.notify_all();
            if (std::exchange(isFirst_, false))
                changed_.wait_for(lock, std::chrono::seconds(1), [this] { return overlapped_; });
        }
        std::vector<Entry> entries = FileSystem::contentsOfDirectory(path);
        std::lock_guard lock(mutex_);
        --inside_;
        log_ << "leave " + path.section('/', -1);
        return entries;
    }

    QStringList log() const
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
    bool overlapped() const
    {
        std::lock_guard lock(mutex_);
        return overlapped_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable QStringList log_;
    mutable int inside_ = 0;
    mutable bool overlapped_ = false;
    mutable bool isFirst_ = true;
};

QCoro::Task<void> startThreeListingsAtOnce(SSHKeyStorage &storage, QString directory)
{
    auto first = storage.loadKeys(directory + "/a");
    auto second = storage.availableKeyName("id", directory + "/b");
    auto third = storage.existingKeyFileNames(directory + "/c");
    co_await std::move(third);
    co_await std::move(second);
    co_await std::move(first);
}

} // namespace

TEST(SSHKeyStorage, RunsOperationsOneAtATimeInCallOrder)
{
    test::TempWorkspace workspace;
    for (const char *folder : { "a", "b", "c" })
        QDir(workspace.path()).mkdir(folder);
    const auto recorder = std::make_shared<ListingRecorder>();
    const auto storage = makeStorage(recorder);

    awaitTask(startThreeListingsAtOnce(*storage, workspace.path()));

    EXPECT_FALSE(recorder->overlapped());
    EXPECT_EQ(recorder->log(), (QStringList { "enter a", "leave a", "enter b", "leave b", "enter c", "leave c" }));
}

TEST(SSHKeyStorage, ReadsKeyTextsExactlyAsStored)
{
    test::TempWorkspace workspace;
    const QByteArray publicText = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl "
                                  "d\xc3\xa9j\xc3\xa0 vu\r\n\n";
    SSHKeyItem pair;
    pair.kind = SSHKeyKind::completePair;
    pair.privateKeyPath = workspace.makeKey("id_ed25519");
    pair.publicKeyPath = workspace.write("id_ed25519.pub", publicText);
    const auto storage = makeStorage();

    EXPECT_EQ(awaitTask(storage->publicKeyContents(pair)).toUtf8(), publicText);
    EXPECT_EQ(awaitTask(storage->privateKeyContents(pair)).toUtf8(), workspace.read("id_ed25519"));

    SSHKeyItem privateOnly = pair;
    privateOnly.publicKeyPath.reset();
    SSHKeyItem publicOnly = pair;
    publicOnly.privateKeyPath.reset();
    EXPECT_EQ(failureOf(storage->publicKeyContents(privateOnly)), "This key has no public key file.");
    EXPECT_EQ(failureOf(storage->privateKeyContents(publicOnly)), "This key has no private key file.");
    EXPECT_THROW(awaitTask(storage->publicKeyContents(privateOnly)), SSHKeyFileActionError);
}

TEST(SSHKeyStorage, AKeyTextThatCannotBeReadWhollyFails)
{
    test::TempWorkspace workspace;
    workspace.write("latin1.pub", "ssh-ed25519 AAAA caf\xe9\n");
    workspace.write("huge.pub", QByteArray(2 * 1024 * 1024, 'a'));
    const auto storage = makeStorage();
    for (const char *name : { "latin1.pub", "huge.pub", "missing.pub" }) {
        SCOPED_TRACE(name);
        SSHKeyItem item;
        item.publicKeyPath = workspace.filePath(name);
        try {
            (void)awaitTask(storage->publicKeyContents(item));
            ADD_FAILURE() << "the read succeeded";
        } catch (const FileSystemError &error) {
            EXPECT_EQ(error.path(), workspace.filePath(name));
        }
    }
}

TEST(SSHKeyStorage, OperationsAfterAPathChangeUseTheNewSshKeygen)
{
    test::TempWorkspace workspace;
    const QString log = workspace.filePath("runs.log");
    const QString fake = test::writeFakeSSHKeygen(
        workspace, "fake-keygen", "echo generated >> '" + QFile::encodeName(log) + "'\n" + test::fakeKeyFileWriter());
    const QString keys = workspace.filePath("keys");
    const auto storage = makeStorage(std::make_shared<FileSystem>(), workspace.filePath("missing-keygen"));
    const SSHKeyGenerationRequest request { "id_new", SSHKeyGenerationType::ed25519, "", std::nullopt };

    // Started before the change: the old path, which is missing.
    auto before = storage->generateKey(request, keys);
    auto change = storage->updateSSHKeygenPath(fake);
    auto after = storage->generateKey(request, keys);

    EXPECT_TRUE(failureOf(std::move(before)).startsWith("ssh-keygen was not found at "));
    awaitTask(std::move(change));
    EXPECT_EQ(awaitTask(std::move(after)), keys + "/id_new");
    EXPECT_EQ(workspace.read("runs.log"), "generated\n");
    EXPECT_EQ(workspace.read("keys/id_new"), "private\n");
}

TEST(SSHKeyStorage, KeyStoreResultsAndErrorsReachTheCallerUnchanged)
{
    test::TempWorkspace workspace;
    workspace.makeKey("id_ed25519");
    const auto storage = makeStorage();
    const SSHKeyInventory inventory = awaitTask(storage->loadKeys(workspace.path()));
    ASSERT_EQ(inventory.completePairs.size(), 1);
    const SSHKeyItem key = inventory.completePairs.first();

    EXPECT_EQ(awaitTask(storage->availableKeyName("id_ed25519", workspace.path())), "id_ed25519_1");
    EXPECT_EQ(awaitTask(storage->existingKeyFileNames(workspace.path())),
              (QSet<QString> { "id_ed25519", "id_ed25519.pub" }));
    EXPECT_EQ(awaitTask(storage->duplicate(key, "copy")), workspace.filePath("copy"));
    EXPECT_EQ(awaitTask(storage->rename(key, "work")).primaryPath, workspace.filePath("work"));
    try {
        (void)awaitTask(storage->rename(key, "a/b"));
        ADD_FAILURE() << "the rename succeeded";
    } catch (const SSHKeyStoreError &error) {
        EXPECT_EQ(error.kind(), SSHKeyStoreError::Kind::invalidKeyName);
    }
}
