/*
 * An abstract interface of eight read/write pairs, one per setting; AppPreferences implements it
 * over a SettingsStore, and code holding this type can take another implementation instead.
 */
#pragma once

#include "config/PreferenceValues.h"

#include <QString>

namespace velmora {

// The eight settings. Reads apply defaults and normalisation; writes normalise before storing.
// Nothing here waits or fails.
class AppPreferencesManaging {
public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~AppPreferencesManaging() = default;

    [[nodiscard]] virtual QString sshDirectoryPath() const = 0;
    [[nodiscard]] virtual QString sshKeygenPath() const = 0;
    [[nodiscard]] virtual SSHConfigHostPropertyIndentation hostPropertyIndentation() const = 0;
    [[nodiscard]] virtual int configBackupLimit() const = 0;
    [[nodiscard]] virtual bool isReadOnlyModeEnabled() const = 0;
    [[nodiscard]] virtual bool isMinimizeToMenuBarEnabled() const = 0;
    [[nodiscard]] virtual int clipboardClearSeconds() const = 0;
    [[nodiscard]] virtual bool confirmPrivateKeyCopy() const = 0;

    virtual void setSSHDirectoryPath(const QString &path) = 0;
    virtual void setSSHKeygenPath(const QString &path) = 0;
    virtual void setHostPropertyIndentation(SSHConfigHostPropertyIndentation indentation) = 0;
    // The number setters take a qint64 while their getters return int, so the value reaches the
    // implementation unnarrowed and is normalised there before storing.
    virtual void setConfigBackupLimit(qint64 limit) = 0;
    virtual void setReadOnlyModeEnabled(bool enabled) = 0;
    virtual void setMinimizeToMenuBarEnabled(bool enabled) = 0;
    virtual void setClipboardClearSeconds(qint64 seconds) = 0;
    virtual void setConfirmPrivateKeyCopy(bool confirm) = 0;
};

} // namespace velmora
