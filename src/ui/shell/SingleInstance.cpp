#include "shell/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace velmora {

namespace {

const QByteArray showVerb = QByteArrayLiteral("show");
const QByteArray xdgActivationField = QByteArrayLiteral("xdg-activation-token=");
const QByteArray startupIdField = QByteArrayLiteral("desktop-startup-id=");
// "show" with both tokens at their longest fits with room to spare; anything longer is garbage.
constexpr qsizetype requestLimit = 4096;
constexpr int forwardTimeoutMs = 2000;
// A connection that does not finish its request by then is let go.
constexpr int requestTimeoutMs = 5000;

QByteArray encodeRequest(const ActivationToken &token)
{
    QByteArray line = showVerb;
    if (!token.xdgActivationToken.isEmpty())
        line += ' ' + xdgActivationField + token.xdgActivationToken;
    if (!token.desktopStartupId.isEmpty())
        line += ' ' + startupIdField + token.desktopStartupId;
    return line + '\n';
}

// The token a request line (without its end) carries, or nothing when it is not a request.
std::optional<ActivationToken> decodeRequest(const QByteArray &line)
{
    const QList<QByteArray> words = line.split(' ');
    if (words.constFirst() != showVerb)
        return std::nullopt;
    ActivationToken token;
    for (const QByteArray &word : words.sliced(1)) {
        QByteArray *value = nullptr;
        qsizetype start = 0;
        if (word.startsWith(xdgActivationField)) {
            value = &token.xdgActivationToken;
            start = xdgActivationField.size();
        } else if (word.startsWith(startupIdField)) {
            value = &token.desktopStartupId;
            start = startupIdField.size();
        }
        // Each field once, each value a plain token.
        if (!value || !value->isEmpty() || !ActivationToken::isWellFormed(word.sliced(start)))
            return std::nullopt;
        *value = word.sliced(start);
    }
    return token;
}

// Whether the start of a line can still become a request, so that garbage is dropped as soon
// as it shows instead of when the limit or the time-out is reached.
bool mayBecomeRequest(const QByteArray &partial)
{
    if (partial.size() >= requestLimit)
        return false;
    const qsizetype verb = std::min(partial.size(), showVerb.size());
    if (partial.first(verb) != showVerb.first(verb))
        return false;
    if (partial.size() > showVerb.size() && partial.at(showVerb.size()) != ' ')
        return false;
    return std::all_of(partial.begin(), partial.end(), [](char c) { return c >= ' ' && c < 0x7f; });
}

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

SingleInstance::Role SingleInstance::claim(const ActivationToken &token)
{
    // Two starts at once must not both take the other's fresh socket for a stale one.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    (void)lock.tryLock(forwardTimeoutMs);

    if (forwardShowRequest(token))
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

bool SingleInstance::forwardShowRequest(const ActivationToken &token) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(forwardTimeoutMs))
        return false;
    socket.write(encodeRequest(token));
    const bool sent = socket.waitForBytesWritten(forwardTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::serve(QLocalSocket *connection)
{
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    const auto drop = [connection] {
        connection->abort();
        connection->deleteLater();
    };
    QTimer::singleShot(requestTimeoutMs, connection, drop);
    const auto readRequest = [this, connection, drop] {
        if (!connection->canReadLine()) {
            if (!mayBecomeRequest(connection->peek(requestLimit)))
                drop();
            return;
        }
        // One line is all a request is: anything else is dropped with the connection.
        const QByteArray line = connection->readLine(requestLimit);
        if (line.endsWith('\n')) {
            if (const std::optional<ActivationToken> token = decodeRequest(line.chopped(1)))
                emit showRequested(*token);
        }
        drop();
    };
    connect(connection, &QLocalSocket::readyRead, this, readRequest);
    readRequest();
}

} // namespace velmora
