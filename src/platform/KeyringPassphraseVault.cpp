#include "KeyringPassphraseVault.h"

#include "common/AppError.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUuid>
#include <qt6keychain/keychain.h>

#include <memory>

namespace velmora {

namespace {

class KeyringError final : public AppError {
public:
    explicit KeyringError(QString reason)
        : reason_(std::move(reason))
    {
    }
    [[nodiscard]] QString description() const override { return reason_; }

private:
    QString reason_;
};

template<typename Job>
std::unique_ptr<Job> makeJob(const QString &service, const QString &account)
{
    auto job = std::make_unique<Job>(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

// Why the keyring did not take a passphrase, in words: QtKeychain hands on the D-Bus or libsecret
// message as it came ("Could not connect: No such file or directory"), which tells a user nothing.
QString storeFailureReason(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("The keyring was not unlocked.");
    case QKeychain::AccessDenied:
        return QStringLiteral("The keyring refused access.");
    default:
        break;
    }
    // A connection of its own: the shared session bus connection may predate the current address.
    const QString name = QStringLiteral("velmora-keyring-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QString> reason;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        const QString secretService = QStringLiteral("org.freedesktop.secrets");
        if (!bus.isConnected())
            reason = QStringLiteral("No desktop session bus is running, so no keyring can be reached.");
        else if (QDBusConnectionInterface *services = bus.interface();
                 services && !services->isServiceRegistered(secretService).value()
                 && !services->activatableServiceNames().value().contains(secretService))
            reason = QStringLiteral("No keyring service (Secret Service) is running in this desktop session.");
    }
    QDBusConnection::disconnectFromBus(name);
    if (reason)
        return *reason;
    const QString detail = job.errorString();
    return detail.isEmpty() ? QStringLiteral("The keyring did not store it.")
                            : QStringLiteral("The keyring did not store it (%1).").arg(detail);
}

QCoro::Task<void> runToEnd(QKeychain::Job *job)
{
    // Some back ends may finish inside start(), before anything awaits the signal.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
    job->start();
    while (!*finished)
        co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

KeyringPassphraseVault::KeyringPassphraseVault(QString service)
    : service_(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeyringPassphraseVault::findPassphrase(QString privateKeyPath)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(service_, privateKeyPath);
    co_await runToEnd(job.get());
    // Not found, no keyring, a locked keyring the user did not open: all mean nothing stored.
    if (job->error() != QKeychain::NoError)
        co_return std::nullopt;
    co_return job->textData();
}

QCoro::Task<void> KeyringPassphraseVault::storePassphrase(QString privateKeyPath, QString passphrase)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(service_, privateKeyPath);
    job->setTextData(passphrase);
    co_await runToEnd(job.get());
    if (job->error() != QKeychain::NoError)
        throw KeyringError(storeFailureReason(*job));
}

} // namespace velmora
