#pragma once

#include "SSHConfigHostPropertyDefinition.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace velmora {

// One property row of the Host editor, as typed.
struct SSHConfigHostPropertyValue {
    QUuid id;
    QString name;
    QString value;

    [[nodiscard]] SSHConfigHostPropertyDefinition definition() const
    {
        return SSHConfigHostPropertyDefinition::definition(name);
    }

    friend bool operator==(const SSHConfigHostPropertyValue &, const SSHConfigHostPropertyValue &) = default;
};

[[nodiscard]] size_t qHash(const SSHConfigHostPropertyValue &property, size_t seed = 0) noexcept;

// What the Host editor asks to be written as one Host block; rows untrimmed, empty ones included.
struct SSHConfigHostSaveRequest {
    QString host;
    QList<SSHConfigHostPropertyValue> properties;

    [[nodiscard]] QString trimmedHost() const;
    // Rows whose keyword and value are both non-blank, unchanged and in order.
    [[nodiscard]] QList<SSHConfigHostPropertyValue> writableProperties() const;

    friend bool operator==(const SSHConfigHostSaveRequest &, const SSHConfigHostSaveRequest &) = default;
};

[[nodiscard]] size_t qHash(const SSHConfigHostSaveRequest &request, size_t seed = 0) noexcept;

} // namespace velmora
