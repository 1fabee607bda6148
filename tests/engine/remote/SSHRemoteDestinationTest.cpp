/*
 * Checks how SSHRemoteDestination::typedTarget reads what a user typed. Surrounding whitespace is
 * trimmed, and the target is split into user and host name at its first "@". The host alias is
 * trimmed too. Targets that ssh would refuse, or would read as an option, throw
 * SSHHostRemoteActionError of kind invalidHostAlias, naming the problem and the target as its
 * subject.
 */
#include "remote/SSHRemoteDestination.h"

#include "ErrorOf.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace velmora;
using Problem = SSHHostRemoteActionError::HostProblem;
using Subject = SSHHostRemoteActionError::HostSubject;

TEST(SSHRemoteDestination, ATypedTargetIsTrimmedAndSplitAtItsFirstAt)
{
    struct Case {
        QString typed;
        QString target;
        std::optional<QString> user;
        QString hostName;
    };
    // An "@" with nothing before it gives no user, as "@web.example" shows. An "@" with nothing
    // after it leaves the whole target as the host name: "deploy@" gives user "deploy" and host
    // "deploy@". In "a@b@c" only the first "@" splits, giving user "a" and host "b@c".
    const Case cases[] = {
        { " deploy@web.example \n", "deploy@web.example", "deploy", "web.example" },
        { "web.example", "web.example", std::nullopt, "web.example" },
        { "@web.example", "@web.example", std::nullopt, "web.example" },
        { "deploy@", "deploy@", "deploy", "deploy@" },
        { "a@b@c", "a@b@c", "a", "b@c" },
        // An "@" that a combining mark belongs to is part of another character.
        { "me@\u0301web", "me@\u0301web", std::nullopt, "me@\u0301web" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The alias "  web \t" comes back trimmed as "web", and port 2222 passes through
        // unchanged.
        const SSHRemoteDestination destination = SSHRemoteDestination::typedTarget(c.typed, 2222, "  web \t");
        ASSERT_TRUE(destination.typed());
        EXPECT_EQ(*destination.typed(), (SSHRemoteDestination::TypedTarget { c.target, c.user, c.hostName, 2222, "web" }));
        EXPECT_EQ(destination.displayName(), c.target);
        EXPECT_FALSE(destination.hostBlockEntry());
    }
    // An alias that trims to nothing is kept as no alias at all, not as an empty string.
    EXPECT_EQ(SSHRemoteDestination::typedTarget("web", 22, " \n").typed()->hostAlias, std::nullopt);
}

TEST(SSHRemoteDestination, ATargetSshWouldRefuseOrReadAsAnOptionIsNeverMade)
{
    const std::pair<QString, Problem> refused[] = {
        { "", Problem::empty },
        { "  \n", Problem::empty },
        { "me@db extra", Problem::whitespace },
        { "-oProxyCommand=x", Problem::optionLike },
        { "-p", Problem::optionLike },
        { "me@db\u001B[2J", Problem::controlCharacter },
    };
    for (const auto &[target, problem] : refused) {
        SCOPED_TRACE(target.toStdString());
        // Structured bindings cannot be captured by a lambda before C++20, so the target is copied
        // into a plain variable first.
        const QString typed = target;
        const auto error = test::errorOf<SSHHostRemoteActionError>(
            [&] { (void)SSHRemoteDestination::typedTarget(typed, 22, "-alias-is-not-checked-here"); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::invalidHostAlias);
        EXPECT_EQ(error->hostProblem(), problem);
        EXPECT_EQ(error->hostSubject(), Subject::target);
    }
}
