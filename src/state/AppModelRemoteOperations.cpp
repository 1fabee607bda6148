#include "AppModelOperationContext.h"

#include "common/AppError.h"
#include "common/Paths.h"
#include "config/SSHConfigHostBlockChecker.h"
#include "config/SSHConfigMutation.h"
#include "config/SSHConfigWriter.h"
#include "remote/SSHHostRemoteActionError.h"
#include "remote/SSHHostRemoteActuator.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace velmora {

namespace {

const QString terminalSuffix = QStringLiteral(" in a terminal window");

// ssh refused the Host block a target is saved as. Its words alone ("hostname contains invalid
// characters") read as if they were about the target, so the alias the block is named by comes
// first; complaints about other lines of the config already say where they are, and follow on
// lines of their own.
class HostAliasSaveError : public AppError {
public:
    HostAliasSaveError(QString alias, QList<SSHConfigCheckError::Complaint> complaints)
        : alias_(std::move(alias))
        , complaints_(std::move(complaints))
    {
    }

    [[nodiscard]] QString description() const override
    {
        QStringList aboutBlock;
        QStringList elsewhere;
        for (const SSHConfigCheckError::Complaint &complaint : complaints_)
            (complaint.aboutBlock ? aboutBlock : elsewhere).append(complaint.text);
        const QStringList lines = QStringList { QStringLiteral("Unable to save the SSH config Host alias ") + alias_
                                                + QStringLiteral(": ") + aboutBlock.join(QLatin1Char('\n')) }
            + elsewhere;
        return lines.join(QLatin1Char('\n'));
    }

private:
    QString alias_;
    QList<SSHConfigCheckError::Complaint> complaints_;
};

SSHConfigHostPropertyValue hostProperty(const QString &name, const QString &value)
{
    return { QUuid::createUuid(), name, value };
}

// Appends the block unless the config names its alias, which throws hostAlreadyNamed; checked and
// written in one storage job, so that two saves of one alias cannot both append.
QCoro::Task<void> appendHostBlock(AppModel::ConfigOperationContext operation, SSHConfigHostSaveRequest request)
{
    const AppModel &model = operation.model();
    co_await operation.configStorage().apply(SSHConfigMutation::AddUnlessNamed { std::move(request) }, operation.path(),
                                             model.hostPropertyIndentation(), int(model.configBackupLimit()));
    if (!operation.isCurrent())
        co_return;
    co_await operation.reload();
    if (!operation.isCurrent())
        co_return;
    operation.list().setFileMissing(false);
    operation.list().setLoadedDirectoryPath(operation.path());
    if (!operation.list().selectedID())
        operation.selectNear(operation.list().sorted(), operation.list().sorted().size() - 1);
}

} // namespace

QCoro::Task<void> AppModel::connectInTerminal(SSHRemoteDestination destination)
{
    std::optional<QString> privateKeyPath;
    if (destination.typed()) {
        const std::optional<SSHKeyItem> &key = selectedKey();
        if (!key || !key->privateKeyPath)
            co_return;
        privateKeyPath = key->privateKeyPath;
    }
    const QString noticeEnding = co_await saveHostBlockUnlessNamed(hostBlockToSave(destination));
    co_await remoteActuator_->connectInTerminal(destination, privateKeyPath, sshDirectoryPath_);
    showNotification(QStringLiteral("Opened SSH session for ") + destination.displayName() + terminalSuffix + noticeEnding,
                     AppNotificationKind::success);
}

QCoro::Task<void> AppModel::deployInTerminal(SSHRemoteDestination destination, QString publicKeyPath)
{
    if (publicKeyPath.isEmpty())
        throw SSHHostRemoteActionError::missingPublicKey();
    const QString noticeEnding = co_await saveHostBlockUnlessNamed(hostBlockToSave(destination));
    co_await remoteActuator_->deployInTerminal(destination, publicKeyPath, sshDirectoryPath_);
    showNotification(QStringLiteral("Launched ssh-copy-id for ") + destination.displayName() + terminalSuffix
                         + noticeEnding,
                     AppNotificationKind::success);
}

QCoro::Task<void> AppModel::deployInApp(SSHRemoteDestination destination, QString publicKeyPath, QString password,
                                        std::shared_ptr<DeploymentCancellation> cancellation)
{
    if (publicKeyPath.isEmpty())
        throw SSHHostRemoteActionError::missingPublicKey();
    // An alias that cannot be saved fails before the key is installed, not after.
    std::optional<SSHConfigHostSaveRequest> block = hostBlockToSave(destination);
    co_await remoteActuator_->deployInApp(destination, publicKeyPath, password, sshDirectoryPath_,
                                          std::move(cancellation));
    // Saved only once the key is installed; a failed save still fails the operation.
    const QString noticeEnding = co_await saveHostBlockUnlessNamed(std::move(block));
    if (!destination.typed()) {
        showNotification(QStringLiteral("Deployed public key to ") + destination.displayName(),
                         AppNotificationKind::success);
        co_return;
    }
    showNotification(QStringLiteral("Deployed ") + QFileInfo(publicKeyPath).fileName() + QStringLiteral(" to ")
                         + destination.displayName() + noticeEnding,
                     AppNotificationKind::success);
}

std::optional<SSHConfigHostSaveRequest> AppModel::hostBlockToSave(const SSHRemoteDestination &destination) const
{
    const SSHRemoteDestination::TypedTarget *typed = destination.typed();
    if (!typed || !typed->hostAlias || isReadOnlyModeEnabled_)
        return std::nullopt;
    // The alias lands on a Host line and is what ssh is later asked for, so it meets the target's
    // rule: an alias beginning with "-" would be read as an option.
    SSHConfigHostSaveRequest request {
        SSHRemoteDestination::checkedName(*typed->hostAlias, SSHHostRemoteActionError::HostSubject::hostAlias),
        { hostProperty(QStringLiteral("HostName"), typed->hostName) },
    };
    if (typed->user)
        request.properties.append(hostProperty(QStringLiteral("User"), *typed->user));
    if (typed->port > 0 && typed->port != 22)
        request.properties.append(hostProperty(QStringLiteral("Port"), QString::number(typed->port)));
    if (const std::optional<SSHKeyItem> &key = selectedKey(); key && key->privateKeyPath) {
        request.properties.append(hostProperty(QStringLiteral("IdentityFile"),
                                               paths::abbreviatingHome(*key->privateKeyPath, paths::homeDirectory())));
        request.properties.append(hostProperty(QStringLiteral("IdentitiesOnly"), QStringLiteral("yes")));
    }
    return request;
}

QCoro::Task<QString> AppModel::saveHostBlockUnlessNamed(std::optional<SSHConfigHostSaveRequest> block)
{
    if (!block)
        co_return QString();
    try {
        // Not refused here: read-only mode already left the block out when the action started,
        // and a deployment begun before the mode was turned on saves what the user asked for.
        co_await runOperation(configList_, { .requiresWriteAccess = false, .resetErrorLine = false },
                              [request = *block](ConfigOperationContext operation) {
                                  return appendHostBlock(operation, request);
                              });
    } catch (const SSHConfigWriterError &error) {
        if (error.kind() != SSHConfigWriterError::Kind::hostAlreadyNamed)
            throw;
        co_return QStringLiteral(" (Host ") + error.subject() + QStringLiteral(" is already in SSH config)");
    } catch (const SSHConfigCheckError &error) {
        // A refusal only for lines the new block does not hold names those lines alone.
        if (error.kind() != SSHConfigCheckError::Kind::refusedBySSH || !error.concernsBlock())
            throw;
        throw HostAliasSaveError(block->host, error.complaints());
    }
    co_return QString();
}

QList<DeployableSSHPublicKeyOption> AppModel::deployablePublicKeyOptions() const
{
    QList<DeployableSSHPublicKeyOption> options;
    for (const SSHKeyItem &key : keys() + otherKeys()) {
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

} // namespace velmora
