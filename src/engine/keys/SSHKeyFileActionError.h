/*
 * Carries only which of the two key files is missing. Equality and qHash both look at that kind
 * alone, so errors that compare equal also hash equal and can serve as QSet or QHash keys.
 */
#pragma once

#include "common/AppError.h"

#include <QHashFunctions>

namespace velmora {

// A key item lacks the file an action needs.
class SSHKeyFileActionError : public AppError {
public:
    enum class Kind { missingPrivateKey, missingPublicKey };

    explicit SSHKeyFileActionError(Kind kind)
        : kind_(kind)
    {
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] QString description() const override;

    friend bool operator==(const SSHKeyFileActionError &a, const SSHKeyFileActionError &b)
    {
        return a.kind_ == b.kind_;
    }

private:
    Kind kind_;
};

[[nodiscard]] inline size_t qHash(const SSHKeyFileActionError &error, size_t seed = 0)
{
    return ::qHash(int(error.kind()), seed);
}

} // namespace velmora
