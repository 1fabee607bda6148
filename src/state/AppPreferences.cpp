/*
 * Reads and writes the app's settings in a SettingsStore, a JSON-backed one when none is given.
 * Each getter accepts a stored value only if its type matches the setting, then normalizes or
 * clamps it, falling back to a default otherwise. Each setter normalizes the same way before
 * writing. Nothing is cached: every getter reads the store again.
 */
#include "AppPreferences.h"

#include "config/SSHWorkspacePath.h"
#include "keys/ExternalTool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velmora {

namespace {

const QString sshDirectoryPathKey = QStringLiteral("sshDirectoryPath");
const QString sshKeygenPathKey = QStringLiteral("sshKeygenPath");
const QString hostPropertyIndentationKey = QStringLiteral("hostPropertyIndentation");
const QString configBackupLimitKey = QStringLiteral("configBackupLimit");
const QString isReadOnlyModeEnabledKey = QStringLiteral("isReadOnlyModeEnabled");
const QString isMinimizeToMenuBarEnabledKey = QStringLiteral("isMinimizeToMenuBarEnabled");
const QString clipboardClearSecondsKey = QStringLiteral("clipboardClearSeconds");
const QString confirmPrivateKeyCopyKey = QStringLiteral("confirmPrivateKeyCopy");

// Also used when a stored value is missing, is not an integer, or is not one of the allowed
// choices.
constexpr int defaultClipboardClearSeconds = 60;

// Only values stored with the setting's own type count; a text "30" is not a number.
std::optional<qint64> storedInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values above the largest qint64 become that maximum instead of wrapping to a
        // negative number.
        return static_cast<qint64>(std::min<quint64>(value.toULongLong(), std::numeric_limits<qint64>::max()));
    case QMetaType::Double:
    case QMetaType::Float: {
        // JSON has one number type: 30.0 is the integer 30, 30.5 is no integer.
        const double number = value.toDouble();
        // The strict bound keeps the cast in range: 30.0 gives 30, while 1e19 and infinity are
        // rejected.
        if (std::isfinite(number) && std::trunc(number) == number
            && std::abs(number) < static_cast<double>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> storedBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

std::optional<QString> storedText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// Only an exact match with one of the allowed choices is kept; any other value becomes 60.
int normalizedClipboardClearSeconds(qint64 seconds)
{
    const auto &allowed = AppPreferences::allowedClipboardClearSeconds;
    const bool isAllowed = std::find(allowed.begin(), allowed.end(), seconds) != allowed.end();
    return isAllowed ? static_cast<int>(seconds) : defaultClipboardClearSeconds;
}

QString normalizedSSHKeygenPath(const QString &path)
{
    return ExternalToolPath::normalizeExecutablePath(path, defaultPath(ExternalTool::sshKeygen));
}

} // namespace

// A null store is replaced here, so store_ is never null.
AppPreferences::AppPreferences(std::shared_ptr<SettingsStore> store)
    : store_(store ? std::move(store) : std::make_shared<JsonSettingsStore>())
{
}

QString AppPreferences::sshDirectoryPath() const
{
    const auto stored = storedText(store_->value(sshDirectoryPathKey));
    return SSHWorkspacePath::normalizeDirectoryPath(stored.value_or(SSHWorkspacePath::defaultDirectoryPath()));
}

QString AppPreferences::sshKeygenPath() const
{
    const auto stored = storedText(store_->value(sshKeygenPathKey));
    return normalizedSSHKeygenPath(stored.value_or(defaultPath(ExternalTool::sshKeygen)));
}

SSHConfigHostPropertyIndentation AppPreferences::hostPropertyIndentation() const
{
    // Missing, non-integer or unknown values all mean four spaces; only the exact raw value of
    // twoSpaces selects two.
    const qint64 stored = storedInteger(store_->value(hostPropertyIndentationKey)).value_or(0);
    return stored == rawValue(SSHConfigHostPropertyIndentation::twoSpaces) ? SSHConfigHostPropertyIndentation::twoSpaces
                                                                           : SSHConfigHostPropertyIndentation::fourSpaces;
}

int AppPreferences::configBackupLimit() const
{
    // A missing or non-integer value is clamped as 0.
    return SSHConfigBackupLimit::clamped(storedInteger(store_->value(configBackupLimitKey)).value_or(0));
}

bool AppPreferences::isReadOnlyModeEnabled() const
{
    return storedBoolean(store_->value(isReadOnlyModeEnabledKey)).value_or(false);
}

bool AppPreferences::isMinimizeToMenuBarEnabled() const
{
    return storedBoolean(store_->value(isMinimizeToMenuBarEnabledKey)).value_or(false);
}

int AppPreferences::clipboardClearSeconds() const
{
    const auto stored = storedInteger(store_->value(clipboardClearSecondsKey));
    return stored ? normalizedClipboardClearSeconds(*stored) : defaultClipboardClearSeconds;
}

bool AppPreferences::confirmPrivateKeyCopy() const
{
    // Defaults to true when unset or stored with a type other than bool, unlike the other two
    // booleans.
    return storedBoolean(store_->value(confirmPrivateKeyCopyKey)).value_or(true);
}

void AppPreferences::setSSHDirectoryPath(const QString &path)
{
    store_->setValue(sshDirectoryPathKey, SSHWorkspacePath::normalizeDirectoryPath(path));
}

void AppPreferences::setSSHKeygenPath(const QString &path)
{
    store_->setValue(sshKeygenPathKey, normalizedSSHKeygenPath(path));
}

void AppPreferences::setHostPropertyIndentation(SSHConfigHostPropertyIndentation indentation)
{
    store_->setValue(hostPropertyIndentationKey, rawValue(indentation));
}

void AppPreferences::setConfigBackupLimit(qint64 limit)
{
    // Clamped before writing, so what is saved already meets the getter's range.
    store_->setValue(configBackupLimitKey, SSHConfigBackupLimit::clamped(limit));
}

void AppPreferences::setReadOnlyModeEnabled(bool enabled) { store_->setValue(isReadOnlyModeEnabledKey, enabled); }

void AppPreferences::setMinimizeToMenuBarEnabled(bool enabled)
{
    store_->setValue(isMinimizeToMenuBarEnabledKey, enabled);
}

void AppPreferences::setClipboardClearSeconds(qint64 seconds)
{
    // An unlisted value is saved as 60, not as given.
    store_->setValue(clipboardClearSecondsKey, normalizedClipboardClearSeconds(seconds));
}

void AppPreferences::setConfirmPrivateKeyCopy(bool confirm) { store_->setValue(confirmPrivateKeyCopyKey, confirm); }

} // namespace velmora
