/*
 * Tests SSHAgentService against a real ssh-agent that SshAgentHarness starts per test, driving the
 * service's coroutine tasks to completion with awaitTask. Keys are made in a TempWorkspace and
 * identified by the ssh-keygen fingerprints of their .pub files. A MemoryVault stands in for the
 * passphrase keyring and counts lookups. A recording wrapper around ssh-add writes down the
 * askpass script, its mode, the askpass environment and the arguments, then runs the real tool.
 * Together they cover listing, adding and removing keys, passphrase errors, ssh-add failures, time
 * limits, and when the vault is read or written.
 */
#include "common/AppError.h"
#include "common/Paths.h"
#include "keys/SSHAgentError.h"
#include "keys/SSHAgentService.h"

#include "AwaitTask.h"
#include "QtPrinters.h"
#include "SshAgentHarness.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Remembers passphrases in memory; can be told to refuse storing.
class MemoryVault final : public PassphraseVault {
public:
    // Keyed by private key path; tests seed it before a run and inspect it afterwards.
    QMap<QString, QString> entries;
    // Counts every findPassphrase call, whether it finds an entry or not, so a test can tell
    // whether the service consulted the vault.
    int lookups = 0;
    bool refuseStoring = false;

    QCoro::Task<std::optional<QString>> findPassphrase(QString privateKeyPath) override
    {
        ++lookups;
        if (!entries.contains(privateKeyPath))
            co_return std::nullopt;
        co_return entries.value(privateKeyPath);
    }

    QCoro::Task<void> storePassphrase(QString privateKeyPath, QString passphrase) override
    {
        // Throws the way a failing keyring would, with "Cannot store" as its text, so the
        // service's handling of a storage failure can be checked.
        if (refuseStoring)
            throw FileSystemError(EACCES, QStringLiteral("Cannot store"), QStringLiteral("keyring"));
        entries.insert(privateKeyPath, passphrase);
        co_return;
    }
};

// Runs the task and returns the kind of the SSHAgentError it throws; any other exception
// propagates. A task that finishes normally records a failure and returns a value-initialized
// kind.
template<typename T>
SSHAgentError::Kind agentErrorKind(QCoro::Task<T> task)
{
    try {
        (void)test::awaitTask(std::move(task));
    } catch (const SSHAgentError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "no SSHAgentError was thrown";
    return {};
}

// Like agentErrorKind, but returns the whole error so its text can be checked. The missingKeyPath
// error after a recorded failure only gives the function something to return.
template<typename T>
SSHAgentError agentError(QCoro::Task<T> task)
{
    try {
        (void)test::awaitTask(std::move(task));
    } catch (const SSHAgentError &error) {
        return error;
    }
    ADD_FAILURE() << "no SSHAgentError was thrown";
    return SSHAgentError::missingKeyPath();
}

class SSHAgentServiceTest : public testing::Test {
protected:
    test::TempWorkspace workspace;
    // Shared so the test can keep inspecting the vault the service was given. A test that replaces
    // it must do so before calling serviceFor.
    std::shared_ptr<MemoryVault> vault = std::make_shared<MemoryVault>();

    SSHAgentService serviceFor(const test::SshAgentHarness &agent) const
    {
        return SSHAgentService(SSHAgentService::defaultSSHAddPath(), vault, agent.environment());
    }

    QSet<QString> fingerprints(SSHAgentService &service) const
    {
        return test::awaitTask(service.loadedFingerprints());
    }

    // Stands in for ssh-add: writes down what the real one would be given, then runs it.
    QString recordingSSHAdd() const
    {
        // Each run writes the record next to the script as recording-ssh-add.record. Its lines are
        // the SSH_ASKPASS path, that file's octal mode, then SSH_ASKPASS_REQUIRE, DISPLAY and
        // VELMORA_SECRET joined by bars, and finally all arguments on one line.
        return workspace.write(QStringLiteral("recording-ssh-add"),
                               "#!/bin/sh\n"
                               "{ printf '%s\\n' \"$SSH_ASKPASS\"; stat -c %a \"$SSH_ASKPASS\";\n"
                               "  printf '%s|%s|%s\\n' \"$SSH_ASKPASS_REQUIRE\" \"$DISPLAY\" \"${VELMORA_SECRET-unset}\";\n"
                               "  printf '%s\\n' \"$*\"; } > \"$0.record\"\n"
                               "exec ssh-add \"$@\"\n",
                               0700);
    }

    QStringList record() const
    {
        // The trailing line feed leaves an empty last element, so a full record has at least four
        // entries, and index 3 holds the arguments.
        return QString::fromUtf8(workspace.read(QStringLiteral("recording-ssh-add.record"))).split(u'\n');
    }
};

// An empty agent, no agent and no ssh-add at all each give an empty set rather than an error.
TEST_F(SSHAgentServiceTest, AnEmptyAgentAndAMissingAgentBothListNothing)
{
    test::SshAgentHarness agent;
    ASSERT_TRUE(agent.isRunning());
    SSHAgentService withAgent = serviceFor(agent);
    EXPECT_TRUE(fingerprints(withAgent).isEmpty());

    SSHAgentService withoutAgent(SSHAgentService::defaultSSHAddPath(), vault, test::environmentWithoutAgent(workspace.path()));
    EXPECT_TRUE(fingerprints(withoutAgent).isEmpty());

    SSHAgentService withoutTool(workspace.filePath(QStringLiteral("no-such-ssh-add")), vault, agent.environment());
    EXPECT_TRUE(fingerprints(withoutTool).isEmpty());
}

TEST_F(SSHAgentServiceTest, AnUnencryptedKeyIsLoadedAndRemovedByItsPublicKeyPath)
{
    test::SshAgentHarness agent;
    ASSERT_TRUE(agent.isRunning());
    SSHAgentService service = serviceFor(agent);
    const QString key = workspace.makeKey(QStringLiteral("id_ed25519"));
    const QString other = workspace.makeKey(QStringLiteral("other"));

    // Keys are added by private key path, with no passphrase and no keyring storage.
    test::awaitTask(service.addKey(key, std::nullopt, false));
    test::awaitTask(service.addKey(other, std::nullopt, false));
    EXPECT_EQ(fingerprints(service), (QSet<QString> { test::sshKeygenFingerprint(key + ".pub"),
                                                      test::sshKeygenFingerprint(other + ".pub") }));

    // Passing only the public key path is enough to remove a key.
    test::awaitTask(service.removeKey(std::nullopt, key + ".pub"));
    EXPECT_EQ(fingerprints(service), QSet<QString> { test::sshKeygenFingerprint(other + ".pub") });

    // Removing a key that is no longer loaded fails as commandFailed and carries ssh-add's own
    // message.
    const SSHAgentError notLoaded = agentError(service.removeKey(key, key + ".pub"));
    EXPECT_EQ(notLoaded.kind(), SSHAgentError::Kind::commandFailed);
    EXPECT_TRUE(notLoaded.description().contains("Could not remove identity")) << notLoaded.what();
}

TEST_F(SSHAgentServiceTest, AnEncryptedKeyWithoutPassphraseNeedsOneAndLeavesNoScriptBehind)
{
    test::SshAgentHarness agent;
    ASSERT_TRUE(agent.isRunning());
    SSHAgentService service(recordingSSHAdd(), vault, agent.environment());
    const QString key = workspace.makeKey(QStringLiteral("locked"), { .passphrase = QStringLiteral("right") });

    // For an encrypted key with no passphrase, the service reports passphraseRequired instead of
    // leaving ssh-add waiting at a prompt.
    EXPECT_EQ(agentErrorKind(service.addKey(key, std::nullopt, false)), SSHAgentError::Kind::passphraseRequired);

    const QStringList seen = record();
    ASSERT_GE(seen.size(), 4);
    const QFileInfo script(seen.at(0));
    // The askpass script is a file named ssh-askpass-... with mode 700, SSH_ASKPASS_REQUIRE is
    // force and DISPLAY is :0. With no passphrase given, VELMORA_SECRET is not set at all.
    EXPECT_TRUE(script.fileName().startsWith("ssh-askpass-")) << seen.at(0).toStdString();
    EXPECT_EQ(seen.at(1), "700");
    EXPECT_EQ(seen.at(2), "force|:0|unset");
    // Lists every entry sharing the script's base name, hidden ones included, to show that the
    // script and any companion files were deleted after the run.
    const QStringList leftovers =
        script.dir().entryList({ script.completeBaseName() + "*" }, QDir::AllEntries | QDir::Hidden | QDir::System);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
    EXPECT_TRUE(fingerprints(service).isEmpty());
}

TEST_F(SSHAgentServiceTest, TheRightPassphraseLoadsAnEncryptedKeyWithoutReachingTheCommandLine)
{
    test::SshAgentHarness agent;
    ASSERT_TRUE(agent.isRunning());
    SSHAgentService service(recordingSSHAdd(), vault, agent.environment());
    const QString key = workspace.makeKey(QStringLiteral("locked"), { .passphrase = QStringLiteral("right pass'\"$") });

    // The passphrase holds a space, both quote marks and a dollar sign, all of which would be
    // mangled if it passed through a shell command line.
    test::awaitTask(service.addKey(key, QStringLiteral("right pass'\"$"), true));

    const QStringList seen = record();
    ASSERT_GE(seen.size(), 4);
    // The passphrase reaches ssh-add unchanged through VELMORA_SECRET, while the arguments line
    // holds only the key path.
    EXPECT_EQ(seen.at(2), "force|:0|right pass'\"$");
    EXPECT_EQ(seen.at(3), key) << "the key path is the only argument";
    EXPECT_FALSE(QFileInfo::exists(seen.at(0)));
    EXPECT_EQ(fingerprints(service), QSet<QString> { test::sshKeygenFingerprint(key + ".pub") });
}

TEST_F(SSHAgentServiceTest, AWrongPassphraseIsSaidToBeIncorrectInsteadOfBeingAskedForAgain)
{
    test::SshAgentHarness agent;
    ASSERT_TRUE(agent.isRunning());
    SSHAgentService service = serviceFor(agent);
    const QString key = workspace.makeKey(QStringLiteral("locked"), { .passphrase = QStringLiteral("right") });

    // ssh-add itself prints nothing for it; only its second question tells.
    const SSHAgentError error = agentError(service.addKey(key, QStringLiteral("wrong"), false));
    EXPECT_EQ(error.kind(), SSHAgentError::Kind::incorrectPassphrase);
    EXPECT_EQ(error.description(), "The passphrase is incorrect.");
    EXPECT_TRUE(fingerprints(service).isEmpty());
}

TEST_F(SSHAgentServiceTest, FailuresOtherThanADeclinedPromptCarrySshAddsOwnText)
{
    test::SshAgentHarness agent;
    ASSERT_TRUE(agent.isRunning());
    const QString locked = workspace.makeKey(QStringLiteral("locked"), { .passphrase = QStringLiteral("right") });
    const QString exposed = workspace.makeKey(QStringLiteral("exposed"));
    // Mode 0604 lets others read the private key, which ssh-add refuses.
    QFile::setPermissions(exposed, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    struct Case {
        const char *name;
        QProcessEnvironment environment;
        QString keyPath;
        const char *expectedText;
    };
    // Each row fails as commandFailed, and its description carries ssh-add's own text: the message
    // about the agent, the system error for a missing file, or the permissions warning.
    const Case cases[] = {
        { "no agent", test::environmentWithoutAgent(workspace.path()), locked, "agent" },
        { "missing file", agent.environment(), workspace.filePath("absent"), "No such file or directory" },
        { "key readable by others", agent.environment(), exposed, "UNPROTECTED PRIVATE KEY FILE" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SSHAgentService service(SSHAgentService::defaultSSHAddPath(), vault, c.environment);
        const SSHAgentError error = agentError(service.addKey(c.keyPath, std::nullopt, false));
        EXPECT_EQ(error.kind(), SSHAgentError::Kind::commandFailed);
        EXPECT_TRUE(error.description().contains(c.expectedText)) << error.what();
    }
}

TEST_F(SSHAgentServiceTest, KeyPathsAreExpandedAndAnEmptyOneRunsNothing)
{
    test::SshAgentHarness agent;
    ASSERT_TRUE(agent.isRunning());
    SSHAgentService service(recordingSSHAdd(), vault, agent.environment());

    // An empty private path, an empty public path, or neither path fails as missingKeyPath before
    // ssh-add runs, so no record file appears. Only removeKey(nullopt, public path), used earlier,
    // works without a private path.
    EXPECT_EQ(agentErrorKind(service.addKey(QString(), std::nullopt, false)), SSHAgentError::Kind::missingKeyPath);
    EXPECT_EQ(agentErrorKind(service.removeKey(QString(), QStringLiteral("/k.pub"))),
              SSHAgentError::Kind::missingKeyPath);
    EXPECT_EQ(agentErrorKind(service.removeKey(std::nullopt, QString())), SSHAgentError::Kind::missingKeyPath);
    EXPECT_EQ(agentErrorKind(service.removeKey(std::nullopt, std::nullopt)), SSHAgentError::Kind::missingKeyPath);
    EXPECT_FALSE(workspace.exists(QStringLiteral("recording-ssh-add.record")));

    // A leading ~ is expanded to the home directory before ssh-add sees the path. The key does not
    // exist, so the run fails as commandFailed after the arguments are recorded.
    EXPECT_EQ(agentErrorKind(service.addKey(QStringLiteral("~/velmora-no-such-key"), std::nullopt, true)),
              SSHAgentError::Kind::commandFailed);
    EXPECT_EQ(record().value(3), paths::homeDirectory() + "/velmora-no-such-key");
}

TEST_F(SSHAgentServiceTest, AMissingSshAddIsASystemError)
{
    // Unlike listing, adding a key with a missing ssh-add is not an agent error: it throws a
    // FileSystemError carrying ENOENT and the tool's path.
    SSHAgentService service(workspace.filePath(QStringLiteral("no-such-ssh-add")), vault,
                            test::environmentWithoutAgent(workspace.path()));
    try {
        test::awaitTask(service.addKey(workspace.filePath("key"), std::nullopt, false));
        ADD_FAILURE() << "no error";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
        EXPECT_EQ(error.path(), workspace.filePath(QStringLiteral("no-such-ssh-add")));
    }
}

TEST_F(SSHAgentServiceTest, ARunThatNeverEndsIsStoppedAtTheLimit)
{
    const QString stuck = workspace.write(QStringLiteral("stuck-ssh-add"), "#!/bin/sh\nexec sleep 600\n", 0700);
    // The script replaces itself with a long sleep, and the last argument gives the service a 200
    // ms limit.
    SSHAgentService service(stuck, vault, test::environmentWithoutAgent(workspace.path()), 200ms);

    const SSHAgentError error = agentError(service.removeKey(workspace.filePath("key"), std::nullopt));
    EXPECT_EQ(error.kind(), SSHAgentError::Kind::commandFailed);
    EXPECT_TRUE(error.description().contains("did not finish")) << error.what();
    // Listing through the same stuck tool also hits the limit, but it yields an empty set instead
    // of an error.
    EXPECT_TRUE(test::awaitTask(service.loadedFingerprints()).isEmpty());
}

// The keyring option: a passphrase kept earlier stands in for a missing one, and one that the
// user typed and that opened the key is kept.
TEST_F(SSHAgentServiceTest, TheVaultSuppliesAndKeepsPassphrasesOnlyWhenAsked)
{
    const QString locked = workspace.makeKey(QStringLiteral("locked"), { .passphrase = QStringLiteral("right") });
    const QString open = workspace.makeKey(QStringLiteral("open"));

    enum class Outcome { loaded, loadedAndStored, passphraseRequired, incorrectPassphrase };
    struct Case {
        const char *name;
        bool encrypted;
        bool storeInKeychain;
        std::optional<QString> given;
        std::optional<QString> stored;
        Outcome outcome;
        std::optional<QString> storedAfter;
        int lookups;
    };
    const QString right = QStringLiteral("right");
    const QString wrong = QStringLiteral("wrong");
    // The columns are: encrypted key, keyring option, passphrase given, passphrase kept before,
    // outcome, passphrase kept after, and vault lookups. The vault is read once, and only when the
    // option is on and no passphrase is given. It is written only when a given passphrase opened
    // an encrypted key, so a stale wrong entry stays after a failed load. Without the option, a
    // kept passphrase is ignored and never looked up.
    const Case cases[] = {
        { "no store, nothing given", true, false, {}, right, Outcome::passphraseRequired, right, 0 },
        { "no store, given", true, false, right, {}, Outcome::loaded, {}, 0 },
        { "store, nothing given, none kept", true, true, {}, {}, Outcome::passphraseRequired, {}, 1 },
        { "store, nothing given, kept one fits", true, true, {}, right, Outcome::loaded, right, 1 },
        { "store, nothing given, kept one stale", true, true, {}, wrong, Outcome::passphraseRequired, wrong, 1 },
        { "store, given, none kept", true, true, right, {}, Outcome::loadedAndStored, right, 0 },
        { "store, given, stale one kept", true, true, right, wrong, Outcome::loadedAndStored, right, 0 },
        { "store, wrong given", true, true, wrong, {}, Outcome::incorrectPassphrase, {}, 0 },
        { "unencrypted, no store", false, false, {}, {}, Outcome::loaded, {}, 0 },
        { "unencrypted, store, nothing given", false, true, {}, right, Outcome::loaded, right, 1 },
        // Nothing asked for it, so nothing is stored, and the result does not say so.
        { "unencrypted, store, given", false, true, right, {}, Outcome::loaded, {}, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::SshAgentHarness agent;
        ASSERT_TRUE(agent.isRunning());
        const QString key = c.encrypted ? locked : open;
        // A fresh vault per case starts lookups and entries at zero. It is replaced before
        // serviceFor so that the new service receives it.
        vault = std::make_shared<MemoryVault>();
        if (c.stored)
            vault->entries.insert(key, *c.stored);
        SSHAgentService service = serviceFor(agent);

        Outcome outcome = Outcome::loaded;
        try {
            const SSHAgentAddResult result = test::awaitTask(service.addKey(key, c.given, c.storeInKeychain));
            EXPECT_EQ(result.keyringFailure, std::nullopt);
            outcome = result.passphraseStored ? Outcome::loadedAndStored : Outcome::loaded;
        } catch (const SSHAgentError &error) {
            // Every failure in this table must be a passphrase outcome; a commandFailed would mean
            // ssh-add itself went wrong.
            EXPECT_NE(error.kind(), SSHAgentError::Kind::commandFailed) << error.what();
            outcome = error.kind() == SSHAgentError::Kind::passphraseRequired ? Outcome::passphraseRequired
                                                                                : Outcome::incorrectPassphrase;
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(fingerprints(service).contains(test::sshKeygenFingerprint(key + ".pub")),
                  c.outcome == Outcome::loaded || c.outcome == Outcome::loadedAndStored);
        EXPECT_EQ(vault->entries.contains(key) ? std::optional(vault->entries.value(key)) : std::nullopt, c.storedAfter);
        EXPECT_EQ(vault->lookups, c.lookups);
    }
}

TEST_F(SSHAgentServiceTest, APassphraseTheKeyringRefusesLeavesTheKeyLoadedAndSaysWhy)
{
    test::SshAgentHarness agent;
    ASSERT_TRUE(agent.isRunning());
    vault->refuseStoring = true;
    SSHAgentService service = serviceFor(agent);
    const QString key = workspace.makeKey(QStringLiteral("locked"), { .passphrase = QStringLiteral("s3cret-pass") });

    // The key loads even though the vault throws. The storage failure comes back in keyringFailure
    // with the vault's text and without the passphrase.
    const SSHAgentAddResult result = test::awaitTask(service.addKey(key, QStringLiteral("s3cret-pass"), true));
    EXPECT_FALSE(result.passphraseStored);
    ASSERT_TRUE(result.keyringFailure.has_value());
    EXPECT_TRUE(result.keyringFailure->startsWith("Cannot store")) << result.keyringFailure->toStdString();
    EXPECT_FALSE(result.keyringFailure->contains("s3cret"));
    EXPECT_EQ(fingerprints(service), QSet<QString> { test::sshKeygenFingerprint(key + ".pub") });
}

TEST(SSHAgentError, DescriptionsFallBackToAGenericSentence)
{
    // An empty ssh-add text falls back to a fixed sentence, and errors with different texts
    // compare unequal.
    EXPECT_EQ(SSHAgentError::commandFailed(QString()).description(), "The ssh-add command failed.");
    EXPECT_EQ(SSHAgentError::commandFailed("agent refused").description(), "agent refused");
    EXPECT_EQ(SSHAgentError::passphraseRequired().description(),
              "This key requires a passphrase to be loaded into ssh-agent.");
    EXPECT_EQ(SSHAgentError::missingKeyPath().description(), "A key file path is required for ssh-agent operations.");
    EXPECT_NE(SSHAgentError::commandFailed("a"), SSHAgentError::commandFailed("b"));
}

} // namespace
