#include "KeyringPassphraseVault.h"

#include "common/AppError.h"

#include <QCoroSignal>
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
    if (job->error() != QKeychain::NoError) {
        const QString reason = job->errorString();
        throw KeyringError(reason.isEmpty() ? QStringLiteral("The keyring is not available.") : reason);
    }
}

} // namespace velmora
