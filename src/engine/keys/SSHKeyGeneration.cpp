/*
 * Implements the SSHKeyStore operations that run ssh-keygen: generating a pair and changing a
 * passphrase. Both go through runSSHKeygen. It rejects answers that cannot be typed, validates the
 * ssh-keygen path, runs the tool on a pseudo-terminal with the answers, and turns any failure into
 * the error made by the caller's factory. generateKey first prepares the directory and refuses
 * names already taken. After generation it sets the file modes, and it removes what it created
 * when any step fails.
 */
#include "SSHKeyStore.h"

#include "common/AppError.h"
#include "common/FileSystem.h"
#include "keys/ExternalToolValidator.h"
#include "keys/ProcessRunner.h"

#include <algorithm>
#include <chrono>

namespace velmora {

namespace {

// The runner's time-out; a run past it is stopped and reported through the caller's failure
// factory.
constexpr std::chrono::seconds sshKeygenTimeLimit(60);
// The directory and private key are owner-only; the public key is readable by all.
constexpr mode_t createdDirectoryMode = 0700;
constexpr mode_t privateKeyMode = 0600;
constexpr mode_t publicKeyMode = 0644;

// The terminal ends an answer at a line break and acts on control characters (erase, kill
// line, flow control…), so such a passphrase would silently become another one.
bool canBeTyped(const QString &answer)
{
    // Example: "pass\tword" is refused because tab is 0x09, and DEL (0x7f) is refused too;
    // characters from 0x80 up pass.
    return std::none_of(answer.begin(), answer.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QString failureText(const std::exception &error)
{
    // AppError carries a worded description; any other exception falls back to what().
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return appError->description();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

QString SSHKeyStore::generateKey(const SSHKeyGenerationRequest &request, const QString &directoryPath) const
{
    const QString name = normalizedGeneratedKeyName(request.fileName);
    const QString directory = preparedSSHDirectory(directoryPath);
    const QString privateKeyPath = directory + QLatin1Char('/') + name;
    const QString publicKeyPath = privateKeyPath + publicKeySuffix;
    // Either file existing stops generation before ssh-keygen runs, so the clean-up below never
    // removes a file that was already there.
    for (const QString &path : { privateKeyPath, publicKeyPath }) {
        if (fileSystem_->exists(path))
            throw SSHKeyStoreError::keyNameAlreadyExists(fileName(path));
    }

    // -b is added only for types whose bitCount is present; otherwise ssh-keygen picks its own
    // size.
    QStringList arguments { QStringLiteral("-q"), QStringLiteral("-t"), sshKeygenType(request.keyType) };
    if (const auto bits = bitCount(request.keyType))
        arguments << QStringLiteral("-b") << QString::number(*bits);
    arguments << QStringLiteral("-f") << privateKeyPath << QStringLiteral("-C") << normalizedKeyComment(request.comment);
    // An absent passphrase is typed as an empty line twice, once for the prompt and once for the
    // confirmation, which ssh-keygen takes as no passphrase.
    const QString passphrase = request.passphrase.value_or(QString());

    try {
        runSSHKeygen(arguments, { passphrase, passphrase }, &SSHKeyStoreError::keyGenerationFailed);
        // The modes are set explicitly after generation, so the files end up with them whatever
        // mode ssh-keygen left.
        fileSystem_->setPermissions(privateKeyPath, privateKeyMode);
        fileSystem_->setPermissions(publicKeyPath, publicKeyMode);
    } catch (...) {
        // Any failure, setPermissions included, removes whichever of the two files exists, then
        // rethrows the original error. A removal that fails is ignored, so it cannot replace that
        // error.
        for (const QString &path : { privateKeyPath, publicKeyPath }) {
            if (!fileSystem_->exists(path))
                continue;
            try {
                fileSystem_->removeItem(path);
            } catch (const FileSystemError &) {
            }
        }
        throw;
    }
    return privateKeyPath;
}

void SSHKeyStore::changePassphrase(const SSHKeyItem &item, const QString &oldPassphrase,
                                   const QString &newPassphrase) const
{
    if (!item.privateKeyPath)
        throw SSHKeyStoreError::passphraseChangeRequiresPrivateKey();
    const QString &privateKeyPath = *item.privateKeyPath;
    if (!fileSystem_->exists(privateKeyPath))
        throw SSHKeyStoreError::keyFileMissing(privateKeyPath);

    // ssh-keygen asks for the old passphrase only when the key has one.
    QStringList responses;
    // Example: old "a", new "b" sends a, b, b; an empty old passphrase sends only b, b.
    if (!oldPassphrase.isEmpty())
        responses << oldPassphrase;
    responses << newPassphrase << newPassphrase;
    runSSHKeygen({ QStringLiteral("-p"), QStringLiteral("-f"), privateKeyPath }, responses,
                 &SSHKeyStoreError::passphraseChangeFailure);
}

QString SSHKeyStore::preparedSSHDirectory(const QString &directoryPath) const
{
    const QString directory = expandedDirectoryPath(directoryPath);
    // A missing directory is created with mode 0700; an existing path that is not a directory is
    // refused.
    if (!fileSystem_->exists(directory))
        fileSystem_->createDirectory(directory, createdDirectoryMode, true);
    else if (!fileSystem_->isDirectory(directory))
        throw SSHKeyStoreError::sshDirectoryIsNotDirectory(directory);
    return directory;
}

QString SSHKeyStore::validatedSSHKeygenPath() const
{
    // The path returned is the one the status reports, not sshKeygenPath_ itself.
    const ExternalToolStatus status = ExternalToolValidator(fileSystem_).status(ExternalTool::sshKeygen, sshKeygenPath_);
    if (!status.isAvailable())
        throw SSHKeyStoreError::sshKeygenUnavailable(status);
    return status.path();
}

void SSHKeyStore::runSSHKeygen(const QStringList &arguments, const QStringList &responses, FailureOfRun failure) const
{
    // Checked before ssh-keygen is looked up, so a passphrase that cannot be typed fails without
    // touching the tool.
    if (!std::all_of(responses.begin(), responses.end(), canBeTyped))
        throw failure(QStringLiteral("The passphrase cannot contain line breaks or control characters."));
    const QString executable = validatedSSHKeygenPath();
    ProcessRunner::Result result;
    try {
        result = ProcessRunner::runWithPseudoTerminal(executable, arguments, responses, sshKeygenTimeLimit);
    } catch (const std::exception &error) {
        // Time-outs, terminal failures and start failures all become the caller's error type,
        // worded by failureText.
        throw failure(failureText(error));
    }
    // The transcript holds no answers: the runner's terminal does not echo them.
    if (result.exitStatus != 0)
        throw failure(result.errorOutput.isEmpty() ? result.output : result.errorOutput);
}

} // namespace velmora
