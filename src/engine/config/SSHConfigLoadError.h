#pragma once

#include "common/AppError.h"

#include <QString>

namespace velmora {

// The workspace has no `config`; the model shows its missing-file state for this one.
class SSHConfigLoadError : public AppError {
public:
    enum class Kind { fileMissing };

    // displayPath is the "~" form of the config file's path.
    [[nodiscard]] static SSHConfigLoadError fileMissing(QString displayPath)
    {
        return SSHConfigLoadError(Kind::fileMissing, std::move(displayPath));
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &path() const { return path_; }
    [[nodiscard]] QString description() const override
    {
        return QStringLiteral("SSH config file does not exist at ") + path_ + QLatin1Char('.');
    }

    friend bool operator==(const SSHConfigLoadError &a, const SSHConfigLoadError &b)
    {
        return a.kind_ == b.kind_ && a.path_ == b.path_;
    }

private:
    SSHConfigLoadError(Kind kind, QString path)
        : kind_(kind)
        , path_(std::move(path))
    {
    }

    Kind kind_;
    QString path_;
};

} // namespace velmora
