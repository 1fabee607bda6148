#pragma once

#include "AppPreferencesManaging.h"
#include "SettingsStore.h"

#include <array>
#include <memory>

namespace velmora {

// The settings over a settings store, one key per setting named after its getter. No defaults
// are registered and nothing is cached: every read looks at the store, so a write through
// another AppPreferences over the same store is seen at once.
class AppPreferences final : public AppPreferencesManaging {
public:
    // Seconds after which a copied private key leaves the clipboard; 0 never clears.
    static constexpr std::array<int, 5> allowedClipboardClearSeconds { 0, 30, 60, 120, 300 };

    // Without a store: the user's settings file.
    explicit AppPreferences(std::shared_ptr<SettingsStore> store = nullptr);

    [[nodiscard]] QString sshDirectoryPath() const override;
    [[nodiscard]] QString sshKeygenPath() const override;
    [[nodiscard]] SSHConfigHostPropertyIndentation hostPropertyIndentation() const override;
    [[nodiscard]] int configBackupLimit() const override;
    [[nodiscard]] bool isReadOnlyModeEnabled() const override;
    [[nodiscard]] bool isMinimizeToMenuBarEnabled() const override;
    [[nodiscard]] int clipboardClearSeconds() const override;
    [[nodiscard]] bool confirmPrivateKeyCopy() const override;

    void setSSHDirectoryPath(const QString &path) override;
    void setSSHKeygenPath(const QString &path) override;
    void setHostPropertyIndentation(SSHConfigHostPropertyIndentation indentation) override;
    void setConfigBackupLimit(qint64 limit) override;
    void setReadOnlyModeEnabled(bool enabled) override;
    void setMinimizeToMenuBarEnabled(bool enabled) override;
    void setClipboardClearSeconds(qint64 seconds) override;
    void setConfirmPrivateKeyCopy(bool confirm) override;

private:
    std::shared_ptr<SettingsStore> store_;
};

} // namespace velmora
