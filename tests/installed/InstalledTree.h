#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace velmora::test {

// The tree that `cmake --install` made from this build for these tests, and what it must hold.
struct InstalledTree {
    [[nodiscard]] static QString prefix();
    [[nodiscard]] static QString program() { return prefix() + QStringLiteral("/bin/velmora"); }
    [[nodiscard]] static QString desktopEntry();
    [[nodiscard]] static QString metainfo();
    // Every file the install rules put in a prefix, relative to it, sorted.
    [[nodiscard]] static QStringList expectedFiles();
    // Every file and link under a folder, relative to it, sorted.
    [[nodiscard]] static QStringList filesUnder(const QString &folder);
    // A key's value in the desktop entry's main group.
    [[nodiscard]] static QString desktopEntryValue(const QString &key);
};

// A program of the test's, started in an environment of its own, whose standard error is kept;
// it has started once made.
class StartedProgram {
public:
    StartedProgram(const QString &program, const QProcessEnvironment &environment);
    ~StartedProgram();
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    [[nodiscard]] qint64 processId() const { return process_.processId(); }
    [[nodiscard]] bool isRunning() const { return process_.state() == QProcess::Running; }
    // Everything it wrote to its standard error so far.
    [[nodiscard]] const QByteArray &errorOutput();

private:
    QProcess process_;
    QByteArray errorOutput_;
};

} // namespace velmora::test
