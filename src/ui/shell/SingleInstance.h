#pragma once

#include "ActivationToken.h"

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace velmora {

// One program per user: the first start listens on a socket that only this user may open, and
// a later start asks it to show its window instead of running a second model over the same
// workspace files. The request carries the later start's activation token, since the desktop
// lets only the program that holds the token bring a window to the front.
//
// A request is one line: "show", then for each token given " xdg-activation-token=<token>" or
// " desktop-startup-id=<id>". Anything else is dropped with its connection.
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

    // Forwards a show request with the token to a running program, or else becomes the one,
    // replacing a socket that an ended program left behind. When the socket cannot be made (an
    // unusable runtime folder) it says so on the standard error and runs alone rather than not
    // at all.
    [[nodiscard]] Role claim(const ActivationToken &token = {});
    [[nodiscard]] bool isListening() const;

signals:
    // Another start asked for the window, with the token it was started with.
    void showRequested(const velmora::ActivationToken &token);

private:
    [[nodiscard]] bool forwardShowRequest(const ActivationToken &token) const;
    void serve(QLocalSocket *connection);

    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace velmora
