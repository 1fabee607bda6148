#include "KeyringPassphraseVault.h"

#include "common/AppError.h"

#include "AwaitTask.h"
#include "PrivateSessionBus.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

std::optional<QString> found(KeyringPassphraseVault &vault, const QString &keyPath)
{
    return test::awaitTask(vault.findPassphrase(keyPath));
}

// Runs against gnome-keyring-daemon on a bus of the test's own: the user's keyring is never touched.
TEST(KeyringPassphraseVault, KeepsPassphrasesInTheSecretServiceAndFindsNothingWithoutOne)
{
    test::PrivateSessionBus bus;
    if (!bus.unavailableReason().isEmpty())
        GTEST_SKIP() << bus.unavailableReason().toStdString();
    bus.becomeProcessSessionBus();
    KeyringPassphraseVault vault;
    const QString key = QStringLiteral("/home/me/.ssh/id_ed25519");

    EXPECT_EQ(found(vault, key), std::nullopt);
    EXPECT_THROW(test::awaitTask(vault.storePassphrase(key, QStringLiteral("nowhere to go"))), AppError);

    const QString keyringProblem = bus.startKeyring();
    if (keyringProblem.contains("not installed"))
        GTEST_SKIP() << keyringProblem.toStdString();
    ASSERT_TRUE(keyringProblem.isEmpty()) << keyringProblem.toStdString();

    EXPECT_EQ(found(vault, key), std::nullopt);
    test::awaitTask(vault.storePassphrase(key, QStringLiteral("first passphrase")));
    EXPECT_EQ(found(vault, key), "first passphrase");
    test::awaitTask(vault.storePassphrase(key, QStringLiteral("second passphrase")));
    EXPECT_EQ(found(vault, key), "second passphrase");
    EXPECT_EQ(found(vault, QStringLiteral("/home/me/.ssh/id_rsa")), std::nullopt);
}

} // namespace
