#include "SSHHostReachabilityChecker.h"

#include <QCoroFuture>
#include <QFuture>
#include <QNetworkProxy>
#include <QPromise>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>

namespace velmora {

namespace {

SSHHostReachabilityCheckResult classify(QAbstractSocket::SocketError error, const QString &description)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError: // network or host unreachable, timed out in the kernel
        return SSHHostReachabilityCheckResult::unreachable();
    default:
        return SSHHostReachabilityCheckResult::error(description);
    }
}

} // namespace

QCoro::Task<SSHHostReachabilityCheckResult>
SSHHostReachabilityChecker::check(SSHHostReachabilityTarget target, std::chrono::milliseconds timeout,
                                  std::shared_ptr<const SSHHostReachabilityStop> stop)
{
    QTcpSocket socket;
    // A proxy would answer for the host; the check is about the host itself.
    socket.setProxy(QNetworkProxy::NoProxy);
    QTimer deadline;
    deadline.setSingleShot(true);

    QPromise<SSHHostReachabilityCheckResult> promise;
    QFuture<SSHHostReachabilityCheckResult> outcome = promise.future();
    promise.start();
    // A refused connection is reported at once, possibly before the timer or even inside
    // connectToHost; whichever event comes first decides and the others are ignored.
    bool finished = false;
    const auto finish = [&](const SSHHostReachabilityCheckResult &result) {
        if (finished)
            return;
        finished = true;
        deadline.stop();
        QObject::disconnect(&socket, nullptr, nullptr, nullptr);
        socket.abort();
        promise.addResult(result);
        promise.finish();
    };
    QObject::connect(&socket, &QTcpSocket::connected, [&] { finish(SSHHostReachabilityCheckResult::reachable()); });
    QObject::connect(&socket, &QTcpSocket::errorOccurred,
                     [&](QAbstractSocket::SocketError error) { finish(classify(error, socket.errorString())); });
    QObject::connect(&deadline, &QTimer::timeout, [&] { finish(SSHHostReachabilityCheckResult::unreachable()); });
    // The timer is the connection's context: it goes with this frame.
    if (stop)
        QObject::connect(stop.get(), &SSHHostReachabilityStop::stopped, &deadline,
                         [&] { finish(SSHHostReachabilityCheckResult::unreachable()); });
    // A caller that drops the check mid-way destroys this frame: nothing may call finish then.
    const auto detach = qScopeGuard([&] {
        QObject::disconnect(&socket, nullptr, nullptr, nullptr);
        QObject::disconnect(&deadline, nullptr, nullptr, nullptr);
    });

    if (stop && stop->isStopped()) {
        finish(SSHHostReachabilityCheckResult::unreachable());
    } else {
        deadline.start(timeout);
        // Port 0 cannot be connected to; ssh would use its default.
        socket.connectToHost(target.host, target.port == 0 ? 22 : target.port);
    }
    co_return co_await outcome;
}

} // namespace velmora
