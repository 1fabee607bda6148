/*
 * Table test of SSHHostReachabilityResolver::resolveTarget. Each config text holds one Host block
 * parsed by SSHConfigParser, and described() prints the resolution as "host:port",
 * "invalid:<message>" or "unsupported". The cases cover how the alias and HostName choose the
 * host, how Port is read and checked, and which of these decides first.
 */
#include "config/SSHConfigParser.h"
#include "remote/SSHHostReachabilityResolver.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

SSHConfigEntry entry(const QString &text)
{
    // Each config must parse to exactly one entry; when it doesn't, value(0) still returns a
    // default entry, so the table goes on.
    const QList<SSHConfigEntry> entries = SSHConfigParser::parseDocument(text, "/c").entries();
    EXPECT_EQ(entries.size(), 1) << text.toStdString();
    return entries.value(0);
}

// "host:port", "invalid:<message>" or "unsupported", so a table reads at a glance.
QString described(const SSHHostReachabilityResolution &resolution)
{
    switch (resolution.kind()) {
    case SSHHostReachabilityResolution::Kind::target:
        // checkTarget() is dereferenced only for the target kind.
        return resolution.checkTarget()->host + ":" + QString::number(resolution.checkTarget()->port);
    case SSHHostReachabilityResolution::Kind::invalidConfiguration:
        return "invalid:" + resolution.message();
    case SSHHostReachabilityResolution::Kind::unsupported:
        return "unsupported";
    }
    // Reached only for a kind outside the three handled cases.
    return {};
}

} // namespace

TEST(SSHHostReachabilityResolver, ResolvesOneConcreteHostAndItsPort)
{
    struct Case {
        QString config;
        QString expected;
    };
    // A HostName that is empty or only a comment falls back to the alias. The first HostName and
    // the first Port win. "+2222" reads as 2222 and "022" as 22. A port that is 0, above 65535,
    // negative, non-numeric, two values or written in full-width digits is invalid. Wildcards,
    // negation, several aliases, a non-breaking space, a "%" token or a two-word HostName are
    // unsupported.
    const Case cases[] = {
        { "Host web\n", "web:22" },
        { "Host web\n  HostName 10.0.0.5\n  Port 2200\n", "10.0.0.5:2200" },
        { "Host web\n  HostName\n", "web:22" },
        { "Host web\n  HostName   db.internal  \n", "db.internal:22" },
        { "Host web\n  HostName first\n  HostName second\n  Port 1\n  Port 2\n", "first:1" },
        { "Host web\n  Port +2222\n", "web:2222" },
        { "Host web\n  Port 022\n", "web:22" },
        { "Host web\n  Port 65535\n", "web:65535" },
        { "Host web\n  Port = 2022\n", "web:2022" },
        { "Host web\n  port=2022\n", "web:2022" },
        // Values as ssh reads them: a trailing comment is not part of them, quotes group.
        { "Host web # production\n  HostName 10.0.0.5  # office\n  Port 2200 # not 22\n", "10.0.0.5:2200" },
        { "Host \"web\"\n  HostName 'db.internal'\n", "db.internal:22" },
        { "Host web\n  HostName #only a comment\n", "web:22" },
        { "Host *\n", "unsupported" },
        { "Host web-?\n", "unsupported" },
        { "Host !bad\n", "unsupported" },
        { "Host a b\n", "unsupported" },
        { "Host a\u00A0b\n", "unsupported" },
        { "Host web\n  HostName %h.example\n", "unsupported" },
        { "Host web\n  HostName a b\n", "unsupported" },
        { "Host web\n  Port 0\n", "invalid:Port is invalid for web" },
        { "Host web\n  Port 65536\n", "invalid:Port is invalid for web" },
        { "Host web\n  Port 99999999999999999999\n", "invalid:Port is invalid for web" },
        { "Host web\n  Port ssh\n", "invalid:Port is invalid for web" },
        { "Host web\n  Port -22\n", "invalid:Port is invalid for web" },
        { "Host web\n  Port +\n", "invalid:Port is invalid for web" },
        { "Host web\n  Port 22 23\n", "invalid:Port is invalid for web" },
        { "Host web\n  Port \uFF12\uFF12\n", "invalid:Port is invalid for web" },
        // The alias and HostName decide before the Port is looked at.
        { "Host web*\n  Port 0\n", "unsupported" },
        { "Host web\n  HostName %h\n  Port ssh\n", "unsupported" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(described(SSHHostReachabilityResolver::resolveTarget(entry(c.config))), c.expected)
            << c.config.toStdString();
}
