/*
 * Drives ssh-add for the agent: `-l -E sha256` lists the loaded keys, a bare key path loads one,
 * and `-d` removes one. Each run happens on a background thread through runInBackground, using
 * copies of the service's path, environment and limit, so the lambdas do not need this. Loading
 * goes through loadKey. It points SSH_ASKPASS at a throw-away script that answers from an
 * environment variable. Whether the script was asked, or asked again, tells addKey which error to
 * throw. addKey reads a remembered passphrase from the vault before the run, and stores a given
 * one after a successful load.
 */
#include "SSHAgentService.h"

#include "common/AppError.h"
#include "common/AskPassScript.h"
#include "common/CapturedRun.h"
#include "common/Paths.h"
#include "common/SerialExecutor.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"
#include "keys/SSHAgentError.h"

namespace velmora {

namespace {

// The variable through which loadKey hands the secret to the askpass script; it is removed when
// there is no secret, so a value from the service's environment never reaches the child.
const QString secretVariable = QStringLiteral("VELMORA_SECRET");

struct ProcessOutput {
    int exitStatus = -1;
    QString output;
    QString errorOutput;

    // What a failure shows: ssh-add writes its complaints to standard error, some to standard output.
    [[nodiscard]] SSHAgentError failure() const
    {
        return SSHAgentError::commandFailed(errorOutput.isEmpty() ? output : errorOutput);
    }
};

// Blocks the calling (background) thread until ssh-add ends or the limit passes.
ProcessOutput runProcess(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment, std::chrono::milliseconds limit)
{
    // An absent run means the limit passed; it becomes commandFailed with a fixed sentence, so
    // callers see the same error type as for ssh-add's own failures.
    const std::optional<CapturedRun> run =
        runCapturingOutput(program, arguments, environment.toStringList(), limit, std::chrono::seconds(2));
    if (!run)
        throw SSHAgentError::commandFailed(QStringLiteral("ssh-add did not finish in time and was stopped."));
    return { run->exitStatus, decodeUtf8TrimmedOrEmpty(run->output), decodeUtf8TrimmedOrEmpty(run->errorOutput) };
}

struct LoadRun {
    ProcessOutput output;
    bool askPassWasAsked = false;
    // ssh-add asked again after the passphrase was given: it did not open the key.
    bool askPassWasAskedAgain = false;
};

// The environment is taken by value, so these additions belong to this one run only. With a
// secret, the script is built with answers read from secretVariable. Without one, it has no
// answers, and wasAsked only records that ssh-add prompted.
LoadRun loadKey(const QString &program, const QString &keyPath, const std::optional<QString> &secret,
                QProcessEnvironment environment, std::chrono::milliseconds limit)
{
    const AskPassScript script(QStringLiteral("ssh-askpass"),
                               secret ? std::optional(AskPassScript::Answers { .secretVariable = secretVariable }) : std::nullopt);
    environment.insert(QStringLiteral("SSH_ASKPASS"), script.path());
    // force makes ssh-add use the script even when a terminal is at hand.
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    if (secret)
        environment.insert(secretVariable, *secret);
    else
        environment.remove(secretVariable);
    LoadRun run;
    // The run and both queries happen while script is still in scope, before it is destroyed at
    // the end of this function.
    run.output = runProcess(program, { keyPath }, environment, limit);
    run.askPassWasAsked = script.wasAsked();
    // Only a run with a secret can count as asked again; without one this stays false whatever the
    // script recorded.
    run.askPassWasAskedAgain = secret && script.wasDeclined();
    return run;
}

// Keeps every whitespace-separated token that starts with SHA256:. For example, the line "256
// SHA256:abc user@host (ED25519)" contributes "SHA256:abc". The set drops a fingerprint that
// appears twice.
QSet<QString> fingerprintsIn(const QString &listing)
{
    QSet<QString> fingerprints;
    for (const QString &line : text::nonEmptyLines(listing)) {
        for (const QString &token : text::splitAtWhitespace(line)) {
            if (token.startsWith(QLatin1String("SHA256:")))
                fingerprints.insert(token);
        }
    }
    return fingerprints;
}

} // namespace

SSHAgentService::SSHAgentService(QString sshAddPath, std::shared_ptr<PassphraseVault> vault,
                                 QProcessEnvironment environment, std::chrono::milliseconds runLimit)
    : sshAddPath_(std::move(sshAddPath))
    , vault_(std::move(vault))
    , environment_(std::move(environment))
    , runLimit_(runLimit)
{
    // The vault must be non-null; addKey calls it without checking.
    Q_ASSERT(vault_);
}

QCoro::Task<QSet<QString>> SSHAgentService::loadedFingerprints()
{
    // Any exception, a time-out included, gives an empty set, as the interface promises.
    auto listing = [program = sshAddPath_, environment = environment_, limit = runLimit_] {
        try {
            const ProcessOutput run = runProcess(
                program, { QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256") }, environment, limit);
            // Also non-zero for an agent without keys.
            return run.exitStatus == 0 ? fingerprintsIn(run.output) : QSet<QString>();
        } catch (const std::exception &) {
            return QSet<QString>();
        }
    };
    co_return co_await runInBackground(std::move(listing));
}

QCoro::Task<SSHAgentAddResult> SSHAgentService::addKey(QString privateKeyPath, std::optional<QString> passphrase,
                                                       bool storeInKeychain)
{
    // The expanded path is also the vault's account, matching PassphraseVault's rule.
    const QString keyPath = paths::expandTilde(privateKeyPath);
    if (keyPath.isEmpty())
        throw SSHAgentError::missingKeyPath();
    // A local copy of the shared pointer keeps the vault alive across the suspensions below.
    const std::shared_ptr<PassphraseVault> vault = vault_;

    std::optional<QString> secret = passphrase;
    // A passphrase the caller gave always wins; the vault is asked only when storing is wanted and
    // none was given, and may return nothing.
    if (storeInKeychain && !secret)
        secret = co_await vault->findPassphrase(keyPath);

    // Only secret goes into the lambda; passphrase stays here and tells below whether the secret
    // came from the caller or from the vault.
    const LoadRun run = co_await runInBackground(
        [program = sshAddPath_, keyPath, secret, environment = environment_, limit = runLimit_] {
            return loadKey(program, keyPath, secret, environment, limit);
        });

    // The two passphrase cases are checked before the generic failure, so ssh-add's own text is
    // used only when neither applies. Example: a stale vault passphrase leaves passphrase absent,
    // so a prompt during the run gives passphraseRequired.
    if (run.output.exitStatus != 0) {
        // Only a prompt the user did not answer means that the user must type the passphrase; a
        // passphrase from the vault that no longer fits counts as no answer.
        if (!passphrase && run.askPassWasAsked)
            throw SSHAgentError::passphraseRequired();
        // ssh-add says nothing about a wrong passphrase: it only asks again, which is declined.
        if (passphrase && run.askPassWasAskedAgain)
            throw SSHAgentError::incorrectPassphrase();
        throw run.output.failure();
    }

    // An unencrypted key never asks, and then there is no passphrase worth keeping.
    SSHAgentAddResult result;
    // A passphrase that came from the vault is not stored again, because passphrase is absent
    // then.
    if (storeInKeychain && passphrase && run.askPassWasAsked) {
        try {
            co_await vault->storePassphrase(keyPath, *passphrase);
            result.passphraseStored = true;
        } catch (const AppError &error) {
            // A keyring failure does not undo the load; only AppError is turned into text here,
            // and any other exception still leaves the coroutine.
            result.keyringFailure = error.description();
        }
    }
    co_return result;
}

QCoro::Task<void> SSHAgentService::removeKey(std::optional<QString> privateKeyPath,
                                             std::optional<QString> publicKeyPath)
{
    // A present private path wins even when empty, so an empty private path together with a public
    // one still fails with missingKeyPath.
    const std::optional<QString> chosen = privateKeyPath ? privateKeyPath : publicKeyPath;
    if (!chosen || chosen->isEmpty())
        throw SSHAgentError::missingKeyPath();
    // Expansion happens after the emptiness check, so the check sees the caller's own text.
    const QString keyPath = paths::expandTilde(*chosen);

    // A non-zero exit from ssh-add -d becomes the failure text: standard error, or standard output
    // when that is empty.
    const ProcessOutput run = co_await runInBackground(
        [program = sshAddPath_, keyPath, environment = environment_, limit = runLimit_] {
            return runProcess(program, { QStringLiteral("-d"), keyPath }, environment, limit);
        });
    if (run.exitStatus != 0)
        throw run.failure();
}

} // namespace velmora
