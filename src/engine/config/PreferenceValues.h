#pragma once

#include "common/AppError.h"
#include "common/Enumeration.h"
#include "common/NumberedBackups.h"

#include <QString>

namespace velmora {

// The indentation written before every property line of a Host block; stored as its number.
enum class SSHConfigHostPropertyIndentation { twoSpaces, fourSpaces };

template<>
inline constexpr auto allCases<SSHConfigHostPropertyIndentation> =
    std::array { SSHConfigHostPropertyIndentation::twoSpaces, SSHConfigHostPropertyIndentation::fourSpaces };

[[nodiscard]] int rawValue(SSHConfigHostPropertyIndentation indentation);
[[nodiscard]] inline int id(SSHConfigHostPropertyIndentation indentation) { return rawValue(indentation); }
[[nodiscard]] QString title(SSHConfigHostPropertyIndentation indentation);
// The spaces themselves.
[[nodiscard]] QString value(SSHConfigHostPropertyIndentation indentation);

namespace SSHConfigBackupLimit {

inline constexpr int maximum = NumberedBackups::maximum;

// The number of numbered backups kept, limited to 0...5.
[[nodiscard]] int clamped(qint64 limit);

} // namespace SSHConfigBackupLimit

// How read-only mode refuses an operation that would write the workspace.
class ReadOnlyModeRestrictionError : public AppError {
public:
    enum class Kind { unavailable };

    explicit ReadOnlyModeRestrictionError(Kind kind = Kind::unavailable) : kind_(kind) { }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] QString description() const override;
    // The shorter text of the warning notification.
    [[nodiscard]] QString notificationMessage() const;

    friend bool operator==(const ReadOnlyModeRestrictionError &a, const ReadOnlyModeRestrictionError &b)
    {
        return a.kind_ == b.kind_;
    }

private:
    Kind kind_;
};

} // namespace velmora
