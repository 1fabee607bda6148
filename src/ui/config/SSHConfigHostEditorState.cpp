/*
 * Holds and edits the Host block editor's alias and property rows. Both public constructors go
 * through one private constructor: the add form seeds four empty rows, and the edit form copies
 * every line except the Host line under fresh row ids. Each setter finds its row by id with a
 * linear search and emits a signal only for a known id and a changed value. The keyword menus and
 * the save check compare names normalized by the property definition catalogue. Moving a row
 * snapshots every row's arrow states and schedules the end of that freeze through the shared
 * CallScheduler.
 */
#include "SSHConfigHostEditorState.h"

#include "common/TextRules.h"

#include <utility>

namespace velmora {

namespace {

using Definition = SSHConfigHostPropertyDefinition;

QList<SSHConfigHostPropertyValue> newBlockProperties()
{
    QList<SSHConfigHostPropertyValue> rows;
    // The four rows a new block starts with, in this order, each with a fresh id and an empty
    // value.
    for (const char *name : { "HostName", "User", "Port", "IdentityFile" })
        rows.append({ QUuid::createUuid(), QString::fromLatin1(name), {} });
    return rows;
}

QList<SSHConfigHostPropertyValue> editableProperties(const SSHConfigEntry &entry)
{
    QList<SSHConfigHostPropertyValue> rows;
    for (const SSHConfigField &field : entry.fields()) {
        // The comparison uses the normalized name, so the Host line is left out whatever its
        // casing; its patterns go to host_ instead.
        if (field.normalizedName != QLatin1String("host"))
            rows.append({ QUuid::createUuid(), field.name, field.value });
    }
    return rows;
}

} // namespace

QString title(SSHConfigHostEditorMode mode)
{
    return mode == SSHConfigHostEditorMode::add ? QStringLiteral("Add Host Entry") : QStringLiteral("Edit Host Entry");
}

QString saveTitle(SSHConfigHostEditorMode mode)
{
    return mode == SSHConfigHostEditorMode::add ? QStringLiteral("Add Host") : QStringLiteral("Save Changes");
}

QString helperText(SSHConfigHostEditorMode mode)
{
    return mode == SSHConfigHostEditorMode::add
        ? QStringLiteral("The new Host block will be appended to the end of the config file with a blank line before it.")
        : QStringLiteral("Changes will replace the selected Host block in the config file.");
}

SSHConfigHostEditorState::SSHConfigHostEditorState(std::shared_ptr<const CallScheduler> scheduler, QObject *parent)
    : SSHConfigHostEditorState(SSHConfigHostEditorMode::add, {}, newBlockProperties(), std::move(scheduler), parent)
{
}

SSHConfigHostEditorState::SSHConfigHostEditorState(const SSHConfigEntry &entry,
                                                   std::shared_ptr<const CallScheduler> scheduler, QObject *parent)
    : SSHConfigHostEditorState(SSHConfigHostEditorMode::edit, entry.host(), editableProperties(entry), std::move(scheduler),
                               parent)
{
}

SSHConfigHostEditorState::SSHConfigHostEditorState(SSHConfigHostEditorMode mode, QString host,
                                                   QList<SSHConfigHostPropertyValue> properties,
                                                   std::shared_ptr<const CallScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , mode_(mode)
    , host_(std::move(host))
    , properties_(std::move(properties))
    , scheduler_(std::move(scheduler))
{
}

SSHConfigHostEditorState::~SSHConfigHostEditorState() = default;

void SSHConfigHostEditorState::setHost(const QString &host)
{
    // Assigning an equal alias emits nothing.
    if (host == host_)
        return;
    host_ = host;
    emit hostChanged();
}

std::optional<SSHConfigHostPropertyValue> SSHConfigHostEditorState::property(const QUuid &rowID) const
{
    const qsizetype index = indexOf(rowID);
    if (index < 0)
        return std::nullopt;
    return properties_[index];
}

void SSHConfigHostEditorState::setPropertyName(const QUuid &rowID, const QString &name)
{
    assignPropertyField(rowID, &SSHConfigHostPropertyValue::name, name);
}

void SSHConfigHostEditorState::setPropertyValue(const QUuid &rowID, const QString &value)
{
    assignPropertyField(rowID, &SSHConfigHostPropertyValue::value, value);
}

// A pointer to member lets name and value edits share one lookup, one unchanged check and one
// signal.
void SSHConfigHostEditorState::assignPropertyField(const QUuid &rowID, QString SSHConfigHostPropertyValue::*field,
                                                   const QString &text)
{
    const qsizetype index = indexOf(rowID);
    if (index < 0 || properties_[index].*field == text)
        return;
    properties_[index].*field = text;
    emit propertyChanged(rowID);
}

QUuid SSHConfigHostEditorState::addProperty(const QString &name)
{
    // The caller keeps the returned id to address later edits of this row.
    const QUuid rowID = QUuid::createUuid();
    properties_.append({ rowID, name, {} });
    emit rowsChanged();
    // Neighbouring rows' arrows change as well; for example, the row that was last gains a down
    // arrow.
    emit moveAvailabilityChanged();
    return rowID;
}

void SSHConfigHostEditorState::removeProperty(const QUuid &rowID)
{
    // removeIf returns how many rows it removed; 0 means the id was unknown, so no signal is sent.
    if (properties_.removeIf([&](const SSHConfigHostPropertyValue &row) { return row.id == rowID; }) == 0)
        return;
    emit rowsChanged();
    emit moveAvailabilityChanged();
}

void SSHConfigHostEditorState::moveProperty(const QUuid &rowID, SSHConfigPropertyMoveDirection direction)
{
    const qsizetype index = indexOf(rowID);
    if (index < 0)
        return;
    // For example, index 0 moved up gives -1 and is rejected, as is the last row moved down; a
    // rejected move freezes nothing.
    const qsizetype neighbour = direction == SSHConfigPropertyMoveDirection::up ? index - 1 : index + 1;
    if (neighbour < 0 || neighbour >= properties_.size())
        return;

    // The snapshot is taken before the swap, so each id keeps its arrows from before the move. For
    // example, with rows A, B, C and B moved up, A lands at index 1 but still shows no up arrow
    // until the freeze ends.
    frozenMoveAvailability_.clear();
    for (qsizetype i = 0; i < properties_.size(); ++i)
        frozenMoveAvailability_.insert(properties_[i].id, liveMoveAvailability(i));
    moveFreezePending_ = true;
    // The handle stays in moveFreezeEnd_, which the next move replaces and cancelMoveFreeze
    // resets.
    moveFreezeEnd_ = scheduler_->callAfter(moveFreezeDuration, [this] { endMoveFreeze(); });

    properties_.swapItemsAt(index, neighbour);
    emit rowsChanged();
    emit moveAvailabilityChanged();
}

void SSHConfigHostEditorState::endMoveFreeze()
{
    // Runs inside the scheduled call: its handle stays until the next move or the end.
    moveFreezePending_ = false;
    // With the map cleared, moveAvailability falls back to each row's live position.
    frozenMoveAvailability_.clear();
    emit moveAvailabilityChanged();
}

void SSHConfigHostEditorState::cancelMoveFreeze()
{
    // Drops the scheduled call's handle and clears the flag; the frozen states stay and no signal
    // is sent.
    moveFreezeEnd_.reset();
    moveFreezePending_ = false;
}

QList<SSHConfigHostPropertyDefinition> SSHConfigHostEditorState::availablePropertyDefinitions() const
{
    // nullopt matches no row, so every row's name counts as used.
    const QSet<QString> used = propertyNamesExcept(std::nullopt);
    QList<Definition> definitions;
    for (const Definition &definition : Definition::all()) {
        if (!used.contains(Definition::normalizedPropertyName(definition.name)))
            definitions.append(definition);
    }
    return definitions;
}

QList<SSHConfigHostPropertyDefinition> SSHConfigHostEditorState::propertyDefinitions(const QUuid &rowID) const
{
    const qsizetype index = indexOf(rowID);
    if (index < 0)
        return {};
    const QString own = Definition::normalizedPropertyName(properties_[index].name);
    const QSet<QString> others = propertyNamesExcept(rowID);
    QList<Definition> definitions;
    for (const Definition &definition : Definition::all()) {
        const QString name = Definition::normalizedPropertyName(definition.name);
        // A row's own keyword stays on its menu. For example, with rows User and Port, the User
        // row offers User and every unused keyword, but not Port.
        if (name == own || !others.contains(name))
            definitions.append(definition);
    }
    return definitions;
}

bool SSHConfigHostEditorState::hasUniquePropertyNames() const
{
    // The set collapses names that normalize alike. For example, rows User and user give a set of
    // one against two rows, so the result is false.
    return propertyNamesExcept(std::nullopt).size() == properties_.size();
}

bool SSHConfigHostEditorState::canSave(bool isPerforming) const
{
    // The alias must be non-blank once whitespace and newlines are trimmed, and nothing may be in
    // progress.
    return !isPerforming && !text::trimmedWhitespaceAndNewlines(host_).isEmpty() && hasUniquePropertyNames();
}

SSHConfigPropertyMoveAvailability SSHConfigHostEditorState::moveAvailability(const QUuid &rowID) const
{
    // A frozen state wins. A row added during the freeze has no frozen entry, so it shows its live
    // states.
    if (const auto frozen = frozenMoveAvailability_.constFind(rowID); frozen != frozenMoveAvailability_.cend())
        return *frozen;
    const qsizetype index = indexOf(rowID);
    // An unknown id gets both arrows off.
    if (index < 0)
        return {};
    return liveMoveAvailability(index);
}

SSHConfigHostSaveRequest SSHConfigHostEditorState::saveRequest() const { return { host_, properties_ }; }

qsizetype SSHConfigHostEditorState::indexOf(const QUuid &rowID) const
{
    for (qsizetype i = 0; i < properties_.size(); ++i) {
        if (properties_[i].id == rowID)
            return i;
    }
    return -1;
}

QSet<QString> SSHConfigHostEditorState::propertyNamesExcept(const std::optional<QUuid> &rowID) const
{
    QSet<QString> names;
    for (const SSHConfigHostPropertyValue &row : properties_) {
        // A nullopt never equals a row id, so passing it includes every row.
        if (row.id != rowID)
            names.insert(Definition::normalizedPropertyName(row.name));
    }
    return names;
}

SSHConfigPropertyMoveAvailability SSHConfigHostEditorState::liveMoveAvailability(qsizetype index) const
{
    // For example, with three rows, index 0 gives up off and down on, and index 2 gives up on and
    // down off; a single row has neither arrow.
    return { index > 0, index < properties_.size() - 1 };
}

} // namespace velmora
