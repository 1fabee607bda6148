#include "AppModel.h"

#include "common/AppError.h"
#include "common/Paths.h"
#include "common/TextRules.h"
#include "config/SSHConfigLoadError.h"
#include "config/SSHConfigMutation.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QUuid>

#include <algorithm>

namespace velmora {

namespace {

const QString terminalSuffix = QStringLiteral(" in a terminal window");

SSHConfigHostPropertyValue hostProperty(const QString &name, const QString &value)
{
    return { QUuid::createUuid(), name, value };
}

} // namespace

QCoro::Task<void> AppModel::connectWithSelectedKey(QString target, int port, bool saveToConfig, QString hostAlias)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key || !key->privateKeyPath)
        co_return;
    const QString noticeEnding = co_await saveKeyTargetToConfigIfNeeded(*key, target, port, saveToConfig, hostAlias);
    remoteActuator_->connectWithKeyInTerminal(*key->privateKeyPath, target, port);
    showNotification(QStringLiteral("Opened SSH session for ") + target + terminalSuffix + noticeEnding,
                     AppNotificationKind::success);
}

QCoro::Task<void> AppModel::deploySelectedKeyInApp(QString target, int port, QString password, bool saveToConfig,
                                                   QString hostAlias,
                                                   std::shared_ptr<DeploymentCancellation> cancellation)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key || !key->publicKeyPath)
        throw SSHHostRemoteActionError::missingPublicKey();
    // An alias that cannot be saved fails before the key is installed, not after.
    (void)hostAliasToSave(saveToConfig, hostAlias);
    co_await remoteActuator_->deployPublicKeyDirect(*key->publicKeyPath, target, port, password, std::move(cancellation));
    // Saved only once the key is installed; a failed save still fails the operation.
    const QString noticeEnding = co_await saveKeyTargetToConfigIfNeeded(*key, target, port, saveToConfig, hostAlias);
    // A public key alone is named after its ".pub" file already; name that file once.
    showNotification(QStringLiteral("Deployed ") + key->defaultRenameName() + QStringLiteral(".pub to ") + target
                         + noticeEnding,
                     AppNotificationKind::success);
}

QCoro::Task<void> AppModel::runSelectedKeySSHCopyIDInTerminal(QString target, int port, bool saveToConfig,
                                                              QString hostAlias)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key || !key->publicKeyPath)
        throw SSHHostRemoteActionError::missingPublicKey();
    const QString noticeEnding = co_await saveKeyTargetToConfigIfNeeded(*key, target, port, saveToConfig, hostAlias);
    remoteActuator_->runDirectSSHCopyIDInTerminal(*key->publicKeyPath, target, port);
    showNotification(QStringLiteral("Launched ssh-copy-id for ") + target + terminalSuffix + noticeEnding,
                     AppNotificationKind::success);
}

std::optional<QString> AppModel::hostAliasToSave(bool saveToConfig, const QString &hostAlias) const
{
    if (!saveToConfig || isReadOnlyModeEnabled_ || text::trimmedWhitespaceAndNewlines(hostAlias).isEmpty())
        return std::nullopt;
    // The alias lands on a Host line and is what ssh is later asked for, so it meets the target's
    // rule: an alias beginning with "-" would be read as an option.
    return SSHHostRemoteActuator::checkedTarget(hostAlias, SSHHostRemoteActionError::HostSubject::hostAlias);
}

QCoro::Task<QString> AppModel::saveKeyTargetToConfigIfNeeded(SSHKeyItem key, QString target, int port,
                                                             bool saveToConfig, QString hostAlias)
{
    const std::optional<QString> alias = hostAliasToSave(saveToConfig, hostAlias);
    if (!alias)
        co_return QString();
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

    SSHConfigHostSaveRequest request { *alias, { hostProperty(QStringLiteral("HostName"), hostName) } };
    if (user)
        request.properties.append(hostProperty(QStringLiteral("User"), *user));
    if (port > 0 && port != 22)
        request.properties.append(hostProperty(QStringLiteral("Port"), QString::number(port)));
    if (key.privateKeyPath) {
        request.properties.append(
            hostProperty(QStringLiteral("IdentityFile"), paths::abbreviatingHome(*key.privateKeyPath, paths::homeDirectory())));
        request.properties.append(hostProperty(QStringLiteral("IdentitiesOnly"), QStringLiteral("yes")));
    }

    const QString directoryPath = sshDirectoryPath_;
    const bool appended = co_await withConfigOperation({}, [this, request, alias, directoryPath] {
        return appendHostBlockUnlessNamed(request, *alias, directoryPath);
    });
    if (!appended)
        co_return QStringLiteral(" (Host ") + *alias + QStringLiteral(" is already in SSH config)");
    setConfigFileMissing(false);
    setLoadedConfigDirectoryPath(sshDirectoryPath_);
    if (!selectedConfigEntryID_)
        setSelectedConfigEntryID(configEntries_.isEmpty() ? std::nullopt : std::optional<QString>(configEntries_.last().id()));
    co_return QString();
}

QCoro::Task<bool> AppModel::appendHostBlockUnlessNamed(SSHConfigHostSaveRequest request, QString alias,
                                                       QString directoryPath)
{
    // The file as it is now, not the list loaded earlier: a second block for the alias would be
    // dead, since ssh takes the first value it finds.
    QList<SSHConfigEntry> entries;
    try {
        entries = co_await configStorage_->loadEntries(directoryPath);
    } catch (const SSHConfigLoadError &) {
        // No config yet: the append creates it.
    }
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const SSHConfigEntry &entry) { return entry.patterns().contains(alias); }))
        co_return false;
    co_await configStorage_->apply(SSHConfigMutation::Add { request }, directoryPath, hostPropertyIndentation_,
                                   int(configBackupLimit_));
    co_await reloadConfigEntries(sshDirectoryPath_);
    co_return true;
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
    const QList<SSHConfigField> fields = entry.fields();
    const auto identityFile = std::find_if(fields.begin(), fields.end(), [](const SSHConfigField &field) {
        return field.normalizedName == QLatin1String("identityfile");
    });
    if (identityFile != fields.end()) {
        const QString path = paths::expandTilde(identityFile->effectiveValue());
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
    showNotification(QStringLiteral("Opened SSH session for ") + entry.effectiveHost() + terminalSuffix,
                     AppNotificationKind::success);
}

void AppModel::copySSHCommand(const SSHConfigEntry &entry)
{
    // The alias Connect would use; an entry Connect refuses is refused the same way.
    QString command;
    try {
        command = SSHHostRemoteActuator::sshCommandLine(entry);
    } catch (...) {
        showNotification(errorDescription(std::current_exception()), AppNotificationKind::danger);
        return;
    }
    keyActions_->copyToPasteboard(command);
    showNotification(QStringLiteral("Copied '") + command + QStringLiteral("' to the clipboard"),
                     AppNotificationKind::success);
}

QCoro::Task<void> AppModel::deployPublicKey(SSHConfigEntry entry, QString publicKeyPath, QString password,
                                            std::shared_ptr<DeploymentCancellation> cancellation)
{
    co_await remoteActuator_->deployPublicKey(entry, publicKeyPath, password, sshDirectoryPath_, std::move(cancellation));
    showNotification(QStringLiteral("Deployed public key to ") + entry.effectiveHost(), AppNotificationKind::success);
}

void AppModel::runSSHCopyIDInTerminal(const SSHConfigEntry &entry, const QString &publicKeyPath)
{
    remoteActuator_->runSSHCopyIDInTerminal(entry, publicKeyPath, sshDirectoryPath_);
    showNotification(QStringLiteral("Launched ssh-copy-id for ") + entry.effectiveHost() + terminalSuffix,
                     AppNotificationKind::success);
}

} // namespace velmora
