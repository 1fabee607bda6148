#include "KeyringPassphraseVault.h"

#include "common/AppError.h"

#include "AwaitTask.h"
#include "PrivateSessionBus.h"
#include "QtPrinters.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

std::optional<QString> found(KeyringPassphraseVault &vault, const QString &keyPath)
{
    return test::awaitTask(vault.findPassphrase(keyPath));
}

// Why storing failed, as the vault says it; empty when it did not fail.
QString storeFailure(KeyringPassphraseVault &vault, const QString &keyPath, const QString &passphrase)
{
    try {
        test::awaitTask(vault.storePassphrase(keyPath, passphrase));
    } catch (const AppError &error) {
        return error.description();
    }
    return {};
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
    EXPECT_EQ(storeFailure(vault, key, QStringLiteral("nowhere to go")),
              "No keyring service (Secret Service) is running in this desktop session.");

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

// A session without any bus: the reason names the missing bus, not the socket path D-Bus tried.
TEST(KeyringPassphraseVault, WithoutASessionBusTheReasonSaysSoInWords)
{
    const test::ScopedEnvironmentVariable noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/velmora-bus"));
    KeyringPassphraseVault vault;
    const QString key = QStringLiteral("/home/me/.ssh/id_ed25519");

    EXPECT_EQ(found(vault, key), std::nullopt);
    EXPECT_EQ(storeFailure(vault, key, QStringLiteral("nowhere to go")),
              "No desktop session bus is running, so no keyring can be reached.");
}

} // namespace
