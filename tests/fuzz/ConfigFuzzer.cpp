// Holds the config engine's promises for any UTF-8 text: the text comes back byte for byte, and
// re-indenting, appending, removing and replacing blocks change nothing else.
#include "SSHConfigProperties.h"

#include "common/StrictDecoding.h"

#include <QUuid>

#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

void require(const QString &failure, const QString &text)
{
    if (failure.isEmpty())
        return;
    std::fprintf(stderr, "%s\ninput: %s\n", qPrintable(failure), text.toUtf8().toPercentEncoding(" #=").constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Text that is not UTF-8 is refused before parsing.
    const auto text = decodeUtf8Strict(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!text)
        return 0;
    const QString configPath = QStringLiteral("/fuzz/config");
    require(test::parsedRoundTripFailure(*text, configPath), *text);
    const SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(*text, configPath);
    require(test::reindentationFailure(snapshot, configPath), *text);
    const SSHConfigHostSaveRequest request { QStringLiteral(" added "),
                                             { { QUuid(), QStringLiteral("HostName"), QStringLiteral("192.0.2.1") },
                                               { QUuid(), QStringLiteral("Port"), QStringLiteral("2222") } } };
    require(test::appendFailure(snapshot, request, configPath), *text);
    const qsizetype entries = std::min<qsizetype>(snapshot.entries().size(), 4);
    for (qsizetype i = 0; i < entries; ++i) {
        require(test::removalFailure(snapshot, i), *text);
        require(test::replacementFailure(snapshot, i, request, configPath), *text);
    }
    return 0;
}
