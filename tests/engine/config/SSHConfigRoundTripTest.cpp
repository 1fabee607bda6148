/*
 * Tests the config engine's shared promises against random documents instead of hand-picked ones.
 * A seeded generator builds each document from Host, Match, Include, comment, blank and property
 * lines, varying keyword case, indentation, separators and line endings, and sometimes adding a
 * leading byte order mark. Each round checks the parse round trip, reindentation and appending.
 * When the document has an entry, it also checks removal and replacement of one randomly chosen
 * entry. The fixed seed gives the same sequence of documents on every run, so a failure can be
 * reproduced, and the scoped trace prints the text that failed.
 */
#include "SSHConfigProperties.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <random>

using namespace velmora;

namespace {

// Configs built from the pieces real files are made of, in shapes a hand-written test would miss.
class ConfigGenerator {
public:
    // The seed fixes the whole mt19937 sequence, so the documents, requests and chosen indexes are
    // the same on every run.
    explicit ConfigGenerator(unsigned seed) : random_(seed) { }

    QString document()
    {
        // chance(10) holds for 10 of the 100 outcomes, so about one document in ten starts with
        // U+FEFF.
        QString text = chance(10) ? QString(QChar(0xFEFF)) : QString();
        // Both bounds are inclusive, so the document can have 0 to 24 lines; zero lines gives an
        // empty text or a lone unterminated line.
        const int lines = pick(0, 24);
        for (int i = 0; i < lines; ++i)
            text += line() + ending();
        if (chance(50))
            text += line(); // no final line ending
        return text;
    }

    SSHConfigHostSaveRequest request()
    {
        // The host choices include surrounding spaces, non-ASCII text and an '=' sign, so requests
        // test how the engine trims and accepts aliases.
        SSHConfigHostSaveRequest made { oneOf({ u"web", u" db-* *.example ", u"café", u"日本", u"x=y" }), {} };
        // The request gets 0 to 4 properties, and some have a leading space, an empty name, a
        // trailing space or a blank value.
        const int count = pick(0, 4);
        for (int i = 0; i < count; ++i)
            made.properties.append({ QUuid::createUuid(), oneOf({ u"HostName", u"Port", u"User", u" IdentityFile", u"" }),
                                     oneOf({ u"10.0.0.1", u"22 ", u"é🙂", u"'~/.ssh/my key'", u" " }) });
        return made;
    }

    // uniform_int_distribution includes both ends, so pick(0, 9) has ten outcomes; the test also
    // calls this method to choose an entry index.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    bool chance(int percent) { return pick(1, 100) <= percent; }

    QString oneOf(std::initializer_list<const char16_t *> choices)
    {
        // The list must not be empty: for 5 choices the index is pick(0, 4), and an empty list
        // would give pick(0, -1).
        return QString::fromUtf16(*(choices.begin() + pick(0, int(choices.size()) - 1)));
    }

    // The repeated empty entry doubles its weight, so two of the seven picks give no indentation.
    QString indentation() { return oneOf({ u"", u"", u"  ", u"    ", u"\t", u" \t", u"\u00a0" }); }
    QString separator() { return oneOf({ u" ", u"\t", u"=", u" = ", u"\t=", u"= ", u"\u00a0", u"  " }); }
    // LF appears three times, so it comes up in 3 of 5 picks, and CR LF and a lone CR come up once
    // each.
    QString ending() { return oneOf({ u"\n", u"\n", u"\n", u"\r\n", u"\r" }); }

    QString line()
    {
        switch (pick(0, 9)) {
        case 0:
        case 1:
            return indentation() + oneOf({ u"Host", u"host", u"HOST", u"hOsT" }) + separator()
                + oneOf({ u"a", u"web db-*", u"*.example", u"café", u"日本 🙂", u"a # b" });
        case 2:
            return indentation() + oneOf({ u"# comment", u"#", u"## é", u"#Host x" });
        case 3:
            return oneOf({ u"", u"", u"  ", u"\t", u"\u00a0" });
        case 4:
            return indentation() + oneOf({ u"Match", u"match" }) + separator() + oneOf({ u"all", u"host x user y" });
        case 5:
            return indentation() + oneOf({ u"Include", u"include" }) + separator() + QStringLiteral("other.conf");
        case 6:
            // Keywords with no value, and a value with no keyword, test lines that have no
            // complete directive.
            return indentation() + oneOf({ u"Host", u"ForwardAgent", u"Port=", u"=22", u"Port =" });
        default:
            return indentation() + oneOf({ u"HostName", u"Port", u"User", u"IdentityFile", u"ProxyJump", u"Ünïcode" })
                + separator() + oneOf({ u"10.0.0.1", u"22  ", u"ünï", u"'~/.ssh/my key'", u"x # y", u"🙂" });
        }
    }

    std::mt19937 random_;
};

const QString configPath = QStringLiteral("/home/me/.ssh/config");

} // namespace

TEST(SSHConfigRoundTrip, GeneratedConfigsKeepEveryPropertyThroughEveryChange)
{
    ConfigGenerator generator(20240611);
    for (int round = 0; round < 1500; ++round) {
        const QString text = generator.document();
        SCOPED_TRACE(text.toStdString());
        // Each check returns an empty text when its promise holds, so comparing with "" puts the
        // broken promise's description in the failure message.
        EXPECT_EQ(test::parsedRoundTripFailure(text, configPath).toStdString(), "");
        const SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(text, configPath);
        EXPECT_EQ(test::reindentationFailure(snapshot, configPath).toStdString(), "");
        const SSHConfigHostSaveRequest request = generator.request();
        EXPECT_EQ(test::appendFailure(snapshot, request, configPath).toStdString(), "");
        // Removal and replacement need an existing entry, so a document with no Host block skips
        // them.
        const qsizetype entries = snapshot.entries().size();
        if (entries == 0)
            continue;
        const qsizetype chosen = generator.pick(0, int(entries) - 1);
        EXPECT_EQ(test::removalFailure(snapshot, chosen).toStdString(), "");
        EXPECT_EQ(test::replacementFailure(snapshot, chosen, request, configPath).toStdString(), "");
        // Stopping at the first failing round keeps the output down to that round's document.
        if (HasFailure())
            break;
    }
}
