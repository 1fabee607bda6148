#include "AppModel.h"

#include "common/AppError.h"
#include "common/Paths.h"
#include "common/TemporaryScript.h"
#include "common/TextRules.h"
#include "config/SSHConfigMutation.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace velmora {

namespace {

const QString terminalSuffix = QStringLiteral(" in a terminal window");

SSHConfigHostPropertyValue hostProperty(const QString &name, const QString &value)
{
    return { QUuid::createUuid(), name, value };
}

// The host as one shell word that, pasted into a terminal, runs nothing but ssh.
QString commandLineHost(const QString &host)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._@%+=:,/-]+$"));
    static const QRegularExpression specialInDoubleQuotes(QStringLiteral("[$`\\\\\"!\\p{Cc}]"));
    if (plain.match(host).hasMatch())
        return host;
    if (!specialInDoubleQuotes.match(host).hasMatch())
        return QLatin1Char('"') + host + QLatin1Char('"');
    return shellQuoted(host);
}

} // namespace

QCoro::Task<void> AppModel::connectWithSelectedKey(QString target, int port, bool saveToConfig, QString hostAlias)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key || !key->privateKeyPath)
        co_return;
    co_await saveKeyTargetToConfigIfNeeded(*key, target, port, saveToConfig, hostAlias);
    remoteActuator_->connectWithKeyInTerminal(*key->privateKeyPath, target, port);
    showNotification(QStringLiteral("Opened SSH session for ") + target + terminalSuffix, AppNotificationKind::success);
}

QCoro::Task<void> AppModel::deploySelectedKeyInApp(QString target, int port, QString password, bool saveToConfig,
                                                   QString hostAlias)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key || !key->publicKeyPath)
        throw SSHHostRemoteActionError::missingPublicKey();
    co_await remoteActuator_->deployPublicKeyDirect(*key->publicKeyPath, target, port, password);
    // Saved only once the key is installed; a failed save still fails the operation.
    co_await saveKeyTargetToConfigIfNeeded(*key, target, port, saveToConfig, hostAlias);
    // A public key alone is named after its ".pub" file already; name that file once.
    showNotification(QStringLiteral("Deployed ") + key->defaultRenameName() + QStringLiteral(".pub to ") + target,
                     AppNotificationKind::success);
}

QCoro::Task<void> AppModel::runSelectedKeySSHCopyIDInTerminal(QString target, int port, bool saveToConfig,
                                                              QString hostAlias)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key || !key->publicKeyPath)
        throw SSHHostRemoteActionError::missingPublicKey();
    co_await saveKeyTargetToConfigIfNeeded(*key, target, port, saveToConfig, hostAlias);
    remoteActuator_->runDirectSSHCopyIDInTerminal(*key->publicKeyPath, target, port);
    showNotification(QStringLiteral("Launched ssh-copy-id for ") + target + terminalSuffix, AppNotificationKind::success);
}

QCoro::Task<void> AppModel::saveKeyTargetToConfigIfNeeded(SSHKeyItem key, QString target, int port, bool saveToConfig,
                                                          QString hostAlias)
{
    const QString alias = text::trimmedWhitespaceAndNewlines(hostAlias);
    if (!saveToConfig || isReadOnlyModeEnabled_ || alias.isEmpty())
        co_return;
    // A target that ssh would refuse, or read as an option, must not become a Host block first.
    const QString trimmedTarget = SSHHostRemoteActuator::checkedTarget(target);

    std::optional<QString> user;
    QString hostName = trimmedTarget;
    const QStringList characters = text::graphemeClusters(trimmedTarget);
    const qsizetype at = characters.indexOf(QStringLiteral("@"));
    if (at >= 0) {
        const QString before = characters.mid(0, at).join(QString());
        const QString after = characters.mid(at + 1).join(QString());
        if (!before.isEmpty())
            user = before;
        if (!after.isEmpty())
            hostName = after;
    }

    SSHConfigHostSaveRequest request { alias, { hostProperty(QStringLiteral("HostName"), hostName) } };
    if (user)
        request.properties.append(hostProperty(QStringLiteral("User"), *user));
    if (port > 0 && port != 22)
        request.properties.append(hostProperty(QStringLiteral("Port"), QString::number(port)));
    if (key.privateKeyPath) {
        request.properties.append(
            hostProperty(QStringLiteral("IdentityFile"), paths::abbreviatingHome(*key.privateKeyPath, paths::homeDirectory())));
        request.properties.append(hostProperty(QStringLiteral("IdentitiesOnly"), QStringLiteral("yes")));
    }

    co_await configStorage_->apply(SSHConfigMutation::Add { request }, sshDirectoryPath_, hostPropertyIndentation_,
                                   int(configBackupLimit_));
    co_await reloadConfigEntries(sshDirectoryPath_);
    setConfigFileMissing(false);
    setLoadedConfigDirectoryPath(sshDirectoryPath_);
    if (!selectedConfigEntryID_)
        setSelectedConfigEntryID(configEntries_.isEmpty() ? std::nullopt : std::optional<QString>(configEntries_.last().id));
}

QList<DeployableSSHPublicKeyOption> AppModel::deployablePublicKeyOptions() const
{
    QList<DeployableSSHPublicKeyOption> options;
    for (const SSHKeyItem &key : keys_ + otherKeys_) {
        if (key.publicKeyPath)
            options.append({ key.name, *key.publicKeyPath, key.type });
    }
    return options;
}

std::optional<QString> AppModel::defaultDeployPublicKeyPath(const SSHConfigEntry &entry) const
{
    const QList<DeployableSSHPublicKeyOption> options = deployablePublicKeyOptions();
    const auto identityFile = std::find_if(entry.fields.begin(), entry.fields.end(), [](const SSHConfigField &field) {
        return field.normalizedName == QLatin1String("identityfile");
    });
    if (identityFile != entry.fields.end()) {
        const QString path = paths::expandTilde(identityFile->value);
        for (const DeployableSSHPublicKeyOption &option : options) {
            if (option.publicKeyPath == path + QLatin1String(".pub") || option.publicKeyPath == path)
                return option.publicKeyPath;
        }
    }
    return options.isEmpty() ? std::nullopt : std::optional<QString>(options.first().publicKeyPath);
}

void AppModel::connectToConfigHost(const SSHConfigEntry &entry)
{
    try {
        remoteActuator_->connectInTerminal(entry, sshDirectoryPath_);
    } catch (...) {
        showNotification(errorDescription(std::current_exception()), AppNotificationKind::danger);
        return;
    }
    showNotification(QStringLiteral("Opened SSH session for ") + entry.host + terminalSuffix,
                     AppNotificationKind::success);
}

void AppModel::copySSHCommand(const SSHConfigEntry &entry)
{
    const QString command = QStringLiteral("ssh ") + commandLineHost(entry.host);
    keyActions_->copyToPasteboard(command);
    showNotification(QStringLiteral("Copied '") + command + QStringLiteral("' to the clipboard"),
                     AppNotificationKind::success);
}

QCoro::Task<void> AppModel::deployPublicKey(SSHConfigEntry entry, QString publicKeyPath, QString password)
{
    co_await remoteActuator_->deployPublicKey(entry, publicKeyPath, password, sshDirectoryPath_);
    showNotification(QStringLiteral("Deployed public key to ") + entry.host, AppNotificationKind::success);
}

void AppModel::runSSHCopyIDInTerminal(const SSHConfigEntry &entry, const QString &publicKeyPath)
{
    remoteActuator_->runSSHCopyIDInTerminal(entry, publicKeyPath, sshDirectoryPath_);
    showNotification(QStringLiteral("Launched ssh-copy-id for ") + entry.host + terminalSuffix,
                     AppNotificationKind::success);
}

} // namespace velmora
