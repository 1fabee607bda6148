/*
 * Model-shaped settings for form-binding tests. Each setter goes through assign, which counts the
 * call in writes and only stores the value and emits the pair's change signal when the value
 * differs. This lets a test tell a control's write from a model echo and see which signals a
 * binding would receive. The backup limit is clamped before comparing, so a refused value reaches
 * bound controls as the value actually kept.
 */
#pragma once

#include "config/PreferenceValues.h"
#include "config/SSHConfigEntry.h"
#include "keys/KeyTypes.h"
#include "known_hosts/SSHKnownHostEntry.h"

#include <QObject>

#include <algorithm>

namespace velmora {

// Values with getters, setters and change signals in the shape of the application model's, for
// binding form controls to. Every setter call is counted, also one that changes nothing.
class BoundSettings : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] SSHKeySortOrder keySortOrder() const { return keySortOrder_; }
    void setKeySortOrder(SSHKeySortOrder order) { assign(keySortOrder_, order, &BoundSettings::keySortOrderChanged); }
    [[nodiscard]] SSHConfigSortOrder configSortOrder() const { return configSortOrder_; }
    void setConfigSortOrder(SSHConfigSortOrder order) { assign(configSortOrder_, order, &BoundSettings::configSortOrderChanged); }
    [[nodiscard]] SSHKnownHostSortOrder knownHostsSortOrder() const { return knownHostsSortOrder_; }
    void setKnownHostsSortOrder(SSHKnownHostSortOrder order)
    {
        assign(knownHostsSortOrder_, order, &BoundSettings::knownHostsSortOrderChanged);
    }
    [[nodiscard]] SSHConfigHostPropertyIndentation indentation() const { return indentation_; }
    void setIndentation(SSHConfigHostPropertyIndentation value) { assign(indentation_, value, &BoundSettings::indentationChanged); }
    // Kept within 0...5, as the model keeps the backup limit.
    [[nodiscard]] qint64 backupLimit() const { return backupLimit_; }
    // Example: setBackupLimit(9) stores 5, counts one write and emits backupLimitChanged. A second
    // setBackupLimit(9) counts another write but emits nothing, because 5 is already held.
    // setBackupLimit(-3) clamps to 0, the default, so it emits nothing from a fresh object.
    void setBackupLimit(qint64 limit) { assign(backupLimit_, std::clamp<qint64>(limit, 0, 5), &BoundSettings::backupLimitChanged); }
    [[nodiscard]] const QString &text() const { return text_; }
    void setText(QString text) { assign(text_, std::move(text), &BoundSettings::textChanged); }
    [[nodiscard]] bool flag() const { return flag_; }
    void setFlag(bool flag) { assign(flag_, flag, &BoundSettings::flagChanged); }

    // Public and never reset; every setter call raises it by one, whether or not the value
    // changed.
    int writes = 0;

signals:
    void keySortOrderChanged();
    void configSortOrderChanged();
    void knownHostsSortOrderChanged();
    void indentationChanged();
    void backupLimitChanged();
    void textChanged();
    void flagChanged();

private:
    template<typename T>
    void assign(T &field, T value, void (BoundSettings::*changed)())
    {
        // Counted before the comparison, so a call that changes nothing still shows up in writes.
        ++writes;
        if (field == value)
            return;
        // Stored before the signal is emitted, so a slot that reads the getter sees the new value.
        field = std::move(value);
        // Emits the signal passed in as a pointer to member, so one helper serves all seven
        // properties.
        emit(this->*changed)();
    }

    // Picker tests rely on these defaults; for example, the indentation picker first reads "2
    // spaces" from twoSpaces.
    SSHKeySortOrder keySortOrder_ = SSHKeySortOrder::nameAscending;
    SSHConfigSortOrder configSortOrder_ = SSHConfigSortOrder::original;
    SSHKnownHostSortOrder knownHostsSortOrder_ = SSHKnownHostSortOrder::original;
    SSHConfigHostPropertyIndentation indentation_ = SSHConfigHostPropertyIndentation::twoSpaces;
    qint64 backupLimit_ = 0;
    QString text_;
    bool flag_ = false;
};

} // namespace velmora
