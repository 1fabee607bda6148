#include "ExternalToolValidator.h"

#include "common/AppError.h"
#include "common/CapturedRun.h"
#include "common/ChildProcess.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

// Never shown: the validator turns every failed probe run into invalidBinary.
class ExternalToolProbeError : public AppError {
public:
    explicit ExternalToolProbeError(QString executablePath)
        : executablePath_(std::move(executablePath))
    {
    }
    [[nodiscard]] QString description() const override
    {
        return QStringLiteral("Timed out while probing ") + executablePath_;
    }

private:
    QString executablePath_;
};

struct ProbeResult {
    int exitStatus = 0;
    QString output;
    QString errorOutput;

    [[nodiscard]] QString combinedOutput() const { return output + QLatin1Char('\n') + errorOutput; }
};

ProbeResult runProbe(const QString &executablePath, const QStringList &arguments,
                     const ExternalToolProbeLimits &limits)
{
    const std::optional<CapturedRun> run = runCapturingOutput(
        executablePath, arguments, ChildProcess::currentEnvironment(), limits.runLimit, limits.terminationGrace);
    if (!run)
        throw ExternalToolProbeError(executablePath);
    return { run->exitStatus, decodeUtf8OrEmpty(run->output), decodeUtf8OrEmpty(run->errorOutput) };
}

bool isValidSSHKeygenHelpOutput(const QString &output)
{
    static const std::array markers { "-f", "-N", "-p", "-y", "-l", "-B", "-F", "-R", "-Y" };
    static const std::array words { "usage: ssh-keygen", "ed25519", "ecdsa", "rsa", "[-t" };
    const auto markersFound = std::count_if(markers.begin(), markers.end(), [&](const char *marker) {
        return output.contains(QLatin1String(marker));
    });
    const QString lowered = text::lowercased(output);
    const bool allWords = std::all_of(words.begin(), words.end(),
                                      [&](const char *word) { return lowered.contains(QLatin1String(word)); });
    return allWords && markersFound >= 3;
}

bool isValidSSHKeygenPublicKeyFailure(const ProbeResult &result)
{
    const QString lowered = text::lowercased(text::trimmedWhitespaceAndNewlines(result.combinedOutput()));
    return result.exitStatus != 0 && lowered.contains(QLatin1String("/dev/null"))
        && lowered.contains(QLatin1String("not a public key file"));
}

bool probeSSHKeygenBinary(const QString &executablePath, const ExternalToolProbeLimits &limits)
{
    try {
        const ProbeResult usage = runProbe(executablePath, { QStringLiteral("-?") }, limits);
        if (!isValidSSHKeygenHelpOutput(usage.combinedOutput()))
            return false;
        const ProbeResult publicKey = runProbe(
            executablePath, { QStringLiteral("-l"), QStringLiteral("-f"), QStringLiteral("/dev/null") }, limits);
        return isValidSSHKeygenPublicKeyFailure(publicKey);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

ExternalToolValidator::ExternalToolValidator(std::shared_ptr<const FileSystem> fileSystem,
                                             ExternalToolProbeLimits limits)
    : fileSystem_(std::move(fileSystem))
    , limits_(limits)
{
}

ExternalToolStatus ExternalToolValidator::status(ExternalTool tool, const QString &path) const
{
    const QString normalized = ExternalToolPath::normalizeExecutablePath(path, defaultPath(tool));
    if (!fileSystem_->exists(normalized))
        return ExternalToolStatus::missing(normalized);
    if (fileSystem_->isDirectory(normalized) || !fileSystem_->isExecutableByUser(normalized))
        return ExternalToolStatus::notExecutable(normalized);
    if (!probeSSHKeygenBinary(normalized, limits_))
        return ExternalToolStatus::invalidBinary(normalized);
    return ExternalToolStatus::available(normalized);
}

} // namespace velmora
