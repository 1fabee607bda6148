#pragma once

#include "SettingsStore.h"

#include <QStringList>
#include <QVariantMap>

namespace velmora::test {

// Settings kept in memory, with every write logged so a test can see that an unchanged value
// was still written.
class MemorySettingsStore final : public SettingsStore {
public:
    [[nodiscard]] QVariant value(const QString &key) const override { return values.value(key); }
    void setValue(const QString &key, const QVariant &value) override
    {
        values.insert(key, value);
        writes.append(key);
    }

    QVariantMap values;
    QStringList writes;
};

} // namespace velmora::test
