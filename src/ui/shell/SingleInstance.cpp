#include "shell/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>

namespace velmora {

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");
constexpr int requestLimit = 64;
constexpr int forwardTimeoutMs = 2000;

} // namespace

QString SingleInstance::defaultSocketPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/velmora.socket");
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , socketPath_(std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const { return server_ && server_->isListening(); }

SingleInstance::Role SingleInstance::claim()
{
    // Two starts at once must not both take the other's fresh socket for a stale one.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    (void)lock.tryLock(forwardTimeoutMs);

    if (forwardShowRequest())
        return Role::forwarded;

    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_) && server_->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered on it: a program that ended without removing it left it behind.
        QLocalServer::removeServer(socketPath_);
        (void)server_->listen(socketPath_);
    }
    if (!server_->isListening()) {
        std::fprintf(stderr, "Velmora: cannot listen on %s (%s); a second start will open a second window.\n",
                     qPrintable(socketPath_), qPrintable(server_->errorString()));
        server_.reset();
        return Role::primary;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *connection = server_->nextPendingConnection())
            serve(connection);
    });
    return Role::primary;
}

bool SingleInstance::forwardShowRequest() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(forwardTimeoutMs))
        return false;
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(forwardTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::serve(QLocalSocket *connection)
{
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    const auto readRequest = [this, connection] {
        if (!connection->canReadLine() && connection->bytesAvailable() < requestLimit)
            return;
        // One line is all a request is: anything else is dropped with the connection.
        if (connection->readLine(requestLimit) == showRequest)
            emit showRequested();
        connection->abort();
        connection->deleteLater();
    };
    connect(connection, &QLocalSocket::readyRead, this, readRequest);
    readRequest();
}

} // namespace velmora
