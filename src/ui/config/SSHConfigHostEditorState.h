#pragma once

#include "CallScheduler.h"
#include "config/SSHConfigEntry.h"
#include "config/SSHConfigHostSaveRequest.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

enum class SSHConfigHostEditorMode { add, edit };

[[nodiscard]] QString title(SSHConfigHostEditorMode mode);
[[nodiscard]] QString saveTitle(SSHConfigHostEditorMode mode);
[[nodiscard]] QString helperText(SSHConfigHostEditorMode mode);

struct SSHConfigPropertyMoveAvailability {
    bool canMoveUp = false;
    bool canMoveDown = false;

    friend bool operator==(const SSHConfigPropertyMoveAvailability &, const SSHConfigPropertyMoveAvailability &) = default;
};

enum class SSHConfigPropertyMoveDirection { up, down };

// What the Host block editor holds while the user composes a block: the alias and the property
// rows in display order, with every rule the sheet applies to them. Rows are addressed by their
// id; a change naming an id that is no longer there does nothing. Main thread only.
//
// Moving a row freezes every row's arrows at their states from before the move for a short
// while, so that a quick second click lands on the arrow the first one pressed; each move
// restarts the freeze, and a row added meanwhile shows its live states.
class SSHConfigHostEditorState : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds moveFreezeDuration { 320 };

    // A new block: no alias and empty HostName, User, Port and IdentityFile rows.
    explicit SSHConfigHostEditorState(std::shared_ptr<const CallScheduler> scheduler, QObject *parent = nullptr);
    // The replacement of `entry`: its patterns as written and every line but the Host line.
    SSHConfigHostEditorState(const SSHConfigEntry &entry, std::shared_ptr<const CallScheduler> scheduler,
                             QObject *parent = nullptr);
    ~SSHConfigHostEditorState() override;

    [[nodiscard]] SSHConfigHostEditorMode mode() const { return mode_; }

    [[nodiscard]] const QString &host() const { return host_; }
    void setHost(const QString &host);

    [[nodiscard]] const QList<SSHConfigHostPropertyValue> &properties() const { return properties_; }
    [[nodiscard]] std::optional<SSHConfigHostPropertyValue> property(const QUuid &rowID) const;
    void setPropertyName(const QUuid &rowID, const QString &name);
    void setPropertyValue(const QUuid &rowID, const QString &value);
    // Appends an empty row of the keyword; returns its id.
    QUuid addProperty(const QString &name);
    void removeProperty(const QUuid &rowID);
    void moveProperty(const QUuid &rowID, SSHConfigPropertyMoveDirection direction);

    // The catalogue's keywords no row uses yet, in catalogue order: the "Add Property" menu.
    [[nodiscard]] QList<SSHConfigHostPropertyDefinition> availablePropertyDefinitions() const;
    // The catalogue's keywords one row may take: its own and those no other row uses.
    [[nodiscard]] QList<SSHConfigHostPropertyDefinition> propertyDefinitions(const QUuid &rowID) const;
    // No two rows share a keyword once trimmed and lower-cased; empty names count as one keyword.
    [[nodiscard]] bool hasUniquePropertyNames() const;
    [[nodiscard]] bool canSave(bool isPerforming) const;
    [[nodiscard]] SSHConfigPropertyMoveAvailability moveAvailability(const QUuid &rowID) const;
    [[nodiscard]] bool isMoveFreezePending() const { return moveFreezePending_; }
    // Ends a pending freeze without touching the arrows: the sheet is closing.
    void cancelMoveFreeze();

    // The alias as typed and every row as it is, empty ones included: the model trims and drops.
    [[nodiscard]] SSHConfigHostSaveRequest saveRequest() const;

signals:
    void hostChanged();
    // A row was added, removed or moved.
    void rowsChanged();
    // One row's keyword or value changed.
    void propertyChanged(const QUuid &rowID);
    void moveAvailabilityChanged();

private:
    SSHConfigHostEditorState(SSHConfigHostEditorMode mode, QString host, QList<SSHConfigHostPropertyValue> properties,
                             std::shared_ptr<const CallScheduler> scheduler, QObject *parent);

    void assignPropertyField(const QUuid &rowID, QString SSHConfigHostPropertyValue::*field, const QString &text);
    [[nodiscard]] qsizetype indexOf(const QUuid &rowID) const;
    [[nodiscard]] QSet<QString> propertyNamesExcept(const std::optional<QUuid> &rowID) const;
    [[nodiscard]] SSHConfigPropertyMoveAvailability liveMoveAvailability(qsizetype index) const;
    void endMoveFreeze();

    SSHConfigHostEditorMode mode_;
    QString host_;
    QList<SSHConfigHostPropertyValue> properties_;
    std::shared_ptr<const CallScheduler> scheduler_;
    QHash<QUuid, SSHConfigPropertyMoveAvailability> frozenMoveAvailability_;
    bool moveFreezePending_ = false;
    std::unique_ptr<CallScheduler::ScheduledCall> moveFreezeEnd_;
};

} // namespace velmora
