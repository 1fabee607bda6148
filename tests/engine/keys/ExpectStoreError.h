#pragma once

#include "keys/SSHKeyStoreError.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace velmora::test {

// Runs the operation and checks that it fails with this key store error and payload.
inline void expectStoreError(const std::function<void()> &operation, SSHKeyStoreError::Kind kind,
                             const QString &payload = {})
{
    std::optional<SSHKeyStoreError> error;
    try {
        operation();
    } catch (const SSHKeyStoreError &thrown) {
        error = thrown;
    }
    ASSERT_TRUE(error.has_value()) << "no key store error";
    EXPECT_EQ(error->kind(), kind) << error->description().toStdString();
    EXPECT_EQ(error->payload(), payload);
}

} // namespace velmora::test
