#pragma once

#include "common/Enumeration.h"

#include <QString>

#include <optional>

namespace velmora {

// External tools whose path the user can choose.
enum class ExternalTool { sshKeygen };

template<>
inline constexpr auto allCases<ExternalTool> = std::array { ExternalTool::sshKeygen };

[[nodiscard]] QString rawValue(ExternalTool tool);
[[nodiscard]] QString defaultPath(ExternalTool tool);

// Whether the configured ssh-keygen can be used; every case carries the normalised path.
class ExternalToolStatus {
public:
    enum class Kind { available, missing, notExecutable, invalidBinary };

    ExternalToolStatus(Kind kind, QString path);
    static ExternalToolStatus available(QString path) { return { Kind::available, std::move(path) }; }
    static ExternalToolStatus missing(QString path) { return { Kind::missing, std::move(path) }; }
    static ExternalToolStatus notExecutable(QString path) { return { Kind::notExecutable, std::move(path) }; }
    static ExternalToolStatus invalidBinary(QString path) { return { Kind::invalidBinary, std::move(path) }; }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &path() const { return path_; }
    [[nodiscard]] bool isAvailable() const { return kind_ == Kind::available; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] std::optional<QString> warningMessage() const;

    friend bool operator==(const ExternalToolStatus &, const ExternalToolStatus &) = default;

private:
    Kind kind_;
    QString path_;
};

namespace ExternalToolPath {

// Trimmed; empty becomes defaultPath (untrimmed); "~" expanded; "." and ".." resolved.
[[nodiscard]] QString normalizeExecutablePath(const QString &path, const QString &defaultPath);

// The normalised path with the home folder shown as "~".
[[nodiscard]] QString displayPath(const QString &path);

} // namespace ExternalToolPath

} // namespace velmora
