#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace velmora::test {

// A private sshd on 127.0.0.1 for one test: host keys made now, a config of its own, and a
// throw-away user with a random password whose home lies in this harness's folder. Needs root
// (to create the user and to run sshd); everything is removed again on destruction.
//
// ssh takes "~" from the password database, not from HOME, so a client run against this server
// would keep its host key in the account's own ~/.ssh/known_hosts and read the account's config.
// Runs that find `ssh` through clientSearchPath() (ssh-copy-id does) get an ssh that reads a
// config of the harness's own (unless the command gives -F) and always keeps host keys in
// clientKnownHostsPath(). On destruction the harness fails the test if this server's host key
// reached the account's known_hosts all the same.
class SshdHarness {
public:
    // Why this machine cannot run the harness, or nothing when it can.
    [[nodiscard]] static std::optional<QString> unavailableReason();

    // Host keys of these ssh-keygen types ("ed25519", "ecdsa", "rsa"), offered in this order.
    explicit SshdHarness(const QStringList &hostKeyTypes = { QStringLiteral("ed25519") });
    ~SshdHarness();
    SshdHarness(const SshdHarness &) = delete;
    SshdHarness &operator=(const SshdHarness &) = delete;

    [[nodiscard]] bool isRunning() const { return running_; }
    [[nodiscard]] quint16 port() const { return port_; }
    [[nodiscard]] const QString &userName() const { return userName_; }
    [[nodiscard]] const QString &password() const { return password_; }
    [[nodiscard]] QString userHome() const;
    // The first host key's public half.
    [[nodiscard]] QString hostPublicKeyPath() const;
    [[nodiscard]] QStringList hostPublicKeyPaths() const;

    // PATH with the client's folder first.
    [[nodiscard]] QByteArray clientSearchPath() const;
    [[nodiscard]] QString clientKnownHostsPath() const;

private:
    bool createUser();
    bool start();
    bool makeClient();
    void expectAccountKnownHostsUntouched() const;

    QTemporaryDir dir_;
    QStringList hostKeys_;
    QProcess sshd_;
    QString userName_;
    QString password_;
    quint16 port_ = 0;
    bool userCreated_ = false;
    bool running_ = false;
};

} // namespace velmora::test
