#pragma once

#include "HelperProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QProcess;

#include <optional>
#include <sys/types.h>

namespace velmora::test {

// A fresh folder for one test, removed afterwards, with helpers that make real key files.
class TempWorkspace {
public:
    TempWorkspace();

    [[nodiscard]] QString path() const;
    [[nodiscard]] QString filePath(const QString &name) const;

    QString write(const QString &name, const QByteArray &contents, mode_t mode = 0644) const;
    [[nodiscard]] QByteArray read(const QString &name) const;
    [[nodiscard]] bool exists(const QString &name) const;
    [[nodiscard]] mode_t mode(const QString &name) const;

    struct KeyOptions {
        QString type = QStringLiteral("ed25519"); // -t
        std::optional<int> bits;                  // -b
        QString passphrase;                       // -N
        QString comment = QStringLiteral("test@velmora");
        std::optional<QString> format;            // -m: "PEM", "PKCS8", "RFC4716"
    };
    // Runs the real ssh-keygen; returns the private key's path. Fails the test on error.
    QString makeKey(const QString &name, const KeyOptions &options) const;
    QString makeKey(const QString &name) const { return makeKey(name, KeyOptions {}); }

private:
    QTemporaryDir dir_;
};

// Output of a tool run in a test, with stdin from /dev/null.
struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errorOutput;
};
ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs = 30000);

// "SHA256:…" as `ssh-keygen -lf` prints it for a public key file.
[[nodiscard]] QString sshKeygenFingerprint(const QString &publicKeyPath);

} // namespace velmora::test
