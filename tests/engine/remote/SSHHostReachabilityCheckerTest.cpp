/*
 * Checks SSHHostReachabilityChecker against loopback targets. A listening port is reachable; a
 * closed port and a silent one are unreachable; IPv6 loopback works; concurrent checks keep their
 * own outcomes; a shared SSHHostReachabilityStop ends checks that are waiting. checkAll runs any
 * number of check tasks in one QEventLoop and stores each result in its own slot. A 60-second
 * bound turns a hung check into an empty slot instead of a hung test. closedPort and
 * SilentListener provide the refusing target and the never-answering one.
 */
#include "remote/SSHHostReachabilityChecker.h"

#include "AwaitTask.h"
#include "QtPrinters.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include "common/FileDescriptor.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace velmora {
void PrintTo(const SSHHostReachabilityCheckResult &result, std::ostream *out)
{
    // The kind is used as an index, so this array must follow the enum's order; the description is
    // printed only when it is not empty.
    static const char *const names[] = { "error", "reachable", "unreachable" };
    *out << names[static_cast<int>(result.kind())];
    if (!result.errorDescription().isEmpty())
        *out << "(" << result.errorDescription().toStdString() << ")";
}
} // namespace velmora

namespace {

// Far longer than any answer on loopback: a check that waited for its time-out instead of the
// refusal would fail the bound below instead of passing slowly.
constexpr auto patientTimeout = 10min;
// checkAll stops waiting after this long, far below patientTimeout.
constexpr auto waitBound = 60s;

// Runs the checks side by side; absent results are checks that did not end within the bound.
std::vector<std::optional<SSHHostReachabilityCheckResult>>
checkAll(const std::vector<std::pair<SSHHostReachabilityTarget, std::chrono::milliseconds>> &checks,
         const std::shared_ptr<const SSHHostReachabilityStop> &stop = nullptr)
{
    SSHHostReachabilityChecker checker;
    std::vector<std::optional<SSHHostReachabilityCheckResult>> results(checks.size());
    std::size_t pending = checks.size();
    QEventLoop loop;
    // Awaits one check, stores the result in its slot, and quits the loop when the last pending
    // check ends.
    const auto collect = [](QCoro::Task<SSHHostReachabilityCheckResult> task,
                            std::optional<SSHHostReachabilityCheckResult> &slot, std::size_t &left,
                            QEventLoop &done) -> QCoro::Task<void> {
        slot = co_await std::move(task);
        if (--left == 0)
            done.quit();
    };
    std::vector<QCoro::Task<void>> running;
    for (std::size_t i = 0; i < checks.size(); ++i)
        running.push_back(
            collect(checker.check(checks[i].first, checks[i].second, stop), results[i], pending, loop));
    // Checks that already finished while being started have called quit, and a quit before exec
    // does not end a later exec, so the loop runs only while some check is still pending.
    if (pending > 0) {
        // The timer ends the loop after waitBound even if some checks never finish, leaving their
        // slots empty.
        QTimer::singleShot(waitBound, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return results;
}

std::optional<SSHHostReachabilityCheckResult> checkOne(const SSHHostReachabilityTarget &target,
                                                       std::chrono::milliseconds timeout)
{
    return checkAll({ { target, timeout } }).front();
}

std::uint16_t closedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    // The server closes when it goes out of scope, so the returned port has no listener and
    // connections to it are refused.
    return server.serverPort();
}

// A listener whose accept queue is full: the kernel drops further connection attempts without an
// answer, so a check can only end by its time-out.
class SilentListener {
public:
    SilentListener()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr *>(&address), length), 0);
        // A backlog of 0 plus the connection from queued_, which is never accepted, fills the
        // accept queue, so later attempts get no reply.
        EXPECT_EQ(::listen(listener_.get(), 0), 0);
        // Binding to port 0 lets the kernel choose a port, and getsockname reads that port back.
        EXPECT_EQ(::getsockname(listener_.get(), reinterpret_cast<sockaddr *>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
        EXPECT_EQ(::connect(queued_.get(), reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    }
    [[nodiscard]] std::uint16_t port() const { return port_; }

private:
    FileDescriptor listener_ { ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) };
    FileDescriptor queued_ { ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) };
    std::uint16_t port_ = 0;
};

} // namespace

TEST(SSHHostReachabilityChecker, AListeningPortIsReachableAndAClosedOneUnreachableWithoutWaitingOut)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // patientTimeout is ten minutes, so a result within waitBound shows that the closed port was
    // reported from the refusal, not from the time-out.
    EXPECT_EQ(checkOne({ "127.0.0.1", server.serverPort() }, patientTimeout),
              SSHHostReachabilityCheckResult::reachable());
    EXPECT_EQ(checkOne({ "127.0.0.1", closedPort() }, patientTimeout), SSHHostReachabilityCheckResult::unreachable());
}

TEST(SSHHostReachabilityChecker, ReachesIPv6Loopback)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    EXPECT_EQ(checkOne({ "::1", server.serverPort() }, patientTimeout), SSHHostReachabilityCheckResult::reachable());
}

TEST(SSHHostReachabilityChecker, AHostThatNeverAnswersIsUnreachableAtTheTimeOut)
{
    const SilentListener silent;
    // Only the 200ms time-out can end this check.
    EXPECT_EQ(checkOne({ "127.0.0.1", silent.port() }, 200ms), SSHHostReachabilityCheckResult::unreachable());
}

TEST(SSHHostReachabilityChecker, ConcurrentChecksEachDeliverTheirOwnOutcome)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const SilentListener silent;
    const std::uint16_t closed = closedPort();
    std::vector<std::pair<SSHHostReachabilityTarget, std::chrono::milliseconds>> checks;
    std::vector<SSHHostReachabilityCheckResult> expected;
    // Four rounds of three targets make twelve checks, ordered reachable, unreachable,
    // unreachable, so expected[i] lines up with checks[i].
    for (int i = 0; i < 4; ++i) {
        checks.push_back({ { "127.0.0.1", server.serverPort() }, patientTimeout });
        expected.push_back(SSHHostReachabilityCheckResult::reachable());
        checks.push_back({ { "127.0.0.1", closed }, patientTimeout });
        expected.push_back(SSHHostReachabilityCheckResult::unreachable());
        checks.push_back({ { "127.0.0.1", silent.port() }, 300ms });
        expected.push_back(SSHHostReachabilityCheckResult::unreachable());
    }
    const auto results = checkAll(checks);
    for (std::size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i].has_value()) << "check " << i << " never ended";
        EXPECT_EQ(*results[i], expected[i]) << "check " << i;
    }
}

TEST(SSHHostReachabilityChecker, AStopEndsChecksThatWouldWaitOutTheirTimeOut)
{
    const SilentListener silent;
    const SSHHostReachabilityTarget target { "127.0.0.1", silent.port() };
    const auto stop = std::make_shared<SSHHostReachabilityStop>();
    // The stop fires after 100ms while both checks wait on the silent port with ten-minute
    // time-outs.
    QTimer::singleShot(100ms, stop.get(), &SSHHostReachabilityStop::stop);
    for (const auto &result : checkAll({ { target, patientTimeout }, { target, patientTimeout } }, stop)) {
        ASSERT_TRUE(result.has_value()) << "a stopped check went on";
        EXPECT_EQ(*result, SSHHostReachabilityCheckResult::unreachable());
    }
    // One that starts stopped ends at once too.
    EXPECT_EQ(checkAll({ { target, patientTimeout } }, stop).front(), SSHHostReachabilityCheckResult::unreachable());
}
