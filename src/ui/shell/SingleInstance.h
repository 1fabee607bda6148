#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace velmora {

// One program per user: the first start listens on a socket that only this user may open, and
// a later start asks it to show its window instead of running a second model over the same
// workspace files.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary,   // this process runs the program
        forwarded, // another one does and was asked to show its window
    };

    // velmora.socket in the user's runtime folder.
    [[nodiscard]] static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Forwards a show request to a running program, or else becomes the one, replacing a socket
    // that an ended program left behind. When the socket cannot be made (an unusable runtime
    // folder) it says so on the standard error and runs alone rather than not at all.
    [[nodiscard]] Role claim();
    [[nodiscard]] bool isListening() const;

signals:
    // Another start asked for the window.
    void showRequested();

private:
    [[nodiscard]] bool forwardShowRequest() const;
    void serve(QLocalSocket *connection);

    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace velmora
