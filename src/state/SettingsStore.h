#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace velmora {

// Where the preferences live. Values keep their types: a number stays a number, a Boolean a
// Boolean, a text a text, also after a restart.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // An invalid QVariant when nothing is stored under the key.
    [[nodiscard]] virtual QVariant value(const QString &key) const = 0;
    // Persisted at once.
    virtual void setValue(const QString &key, const QVariant &value) = 0;
};

// The user's settings file, in JSON, since QSettings' INI files read every value back as text.
// Stores over the same file share what they hold, so a write through one is seen by all.
class JsonSettingsStore final : public SettingsStore {
public:
    explicit JsonSettingsStore(const QString &filePath = defaultFilePath());
    ~JsonSettingsStore() override;

    // "velmora/settings.json" in the user's configuration folder.
    [[nodiscard]] static QString defaultFilePath();

    [[nodiscard]] QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace velmora
