/*
 * Implements the runner's non-template members: the read-only check done before each mutation body
 * runs, and the helpers that pick a selection once a list has changed. After a deletion, the next
 * item is chosen by clamping the removed position into the list as it now stands. Restoring a
 * config entry tries the given ID first, then a host match in file order, then the first entry in
 * displayed order.
 */
#include "WorkspaceMutationRunner.h"

#include "ItemID.h"
#include "common/TextRules.h"
#include "config/PreferenceValues.h"

#include <algorithm>

namespace velmora {

namespace {

// Example: four items, the last one (index 3) deleted, three remain. The clamp gives 2, so the new
// last item is chosen. Deleting index 1 instead chooses the item that moved up into position 1.
template<typename T>
std::optional<QString> idAfterDeleting(const QList<T> &items, qint64 deletedIndex)
{
    // This must come first: with no items the clamp's upper bound would be -1, and std::clamp
    // needs lo <= hi.
    if (items.isEmpty())
        return std::nullopt;
    return itemID(items.at(std::clamp<qint64>(deletedIndex, 0, items.size() - 1)));
}

} // namespace

void WorkspaceMutationRunner::guardWriteAccessIfNeeded(bool requiresWriteAccess)
{
    // The model shows its read-only warning before the throw, so the user sees why the operation
    // did nothing.
    if (requiresWriteAccess && model_.isReadOnlyModeEnabled()) {
        model_.rejectReadOnlyModeMutation();
        throw ReadOnlyModeRestrictionError(ReadOnlyModeRestrictionError::Kind::unavailable);
    }
}

void WorkspaceMutationRunner::clearConfigEntries()
{
    // The selection is dropped as well, so it never names an entry that is no longer in the list.
    model_.assignConfigEntries({});
    model_.setSelectedConfigEntryID(std::nullopt);
}

void WorkspaceMutationRunner::clearKnownHostEntries()
{
    model_.assignKnownHostEntries({});
    model_.setSelectedKnownHostEntryID(std::nullopt);
}

void WorkspaceMutationRunner::selectNextVisibleKey(qint64 deletedIndex)
{
    model_.setSelectedKeyID(idAfterDeleting(model_.displayedKeys(), deletedIndex));
}

void WorkspaceMutationRunner::selectNextConfigEntry(qint64 deletedIndex)
{
    model_.setSelectedConfigEntryID(idAfterDeleting(model_.configEntries(), deletedIndex));
}

void WorkspaceMutationRunner::selectNextKnownHostEntry(qint64 deletedIndex)
{
    model_.setSelectedKnownHostEntryID(idAfterDeleting(model_.displayedKnownHostEntries(), deletedIndex));
}

void WorkspaceMutationRunner::restoreSelectedKey(const QString &keyID, std::optional<SSHKeyListKind> listKind)
{
    if (listKind)
        model_.setSelectedKeyList(*listKind);
    model_.selectDisplayedKey(keyID);
}

void WorkspaceMutationRunner::restoreSelectedConfigEntry(const std::optional<QString> &host,
                                                         const std::optional<QString> &fallbackID,
                                                         bool preferLastHostMatch)
{
    const QList<SSHConfigEntry> &entries = model_.originalConfigEntries();
    // This dereferences fallbackID, so it is only used after the check on the next line; the &&
    // short-circuits when there is no ID.
    const auto hasID = [&](const SSHConfigEntry &entry) { return text::canonicallyEqual(entry.id(), *fallbackID); };
    if (fallbackID && std::any_of(entries.begin(), entries.end(), hasID)) {
        model_.setSelectedConfigEntryID(fallbackID);
        return;
    }
    if (host) {
        std::optional<QString> match;
        // Without preferLastHostMatch the loop stops at the first hit. With it, every later hit
        // overwrites the match: hosts A=x and B=x give A, or B.
        for (const SSHConfigEntry &entry : entries) {
            if (text::canonicallyEqual(entry.host(), *host)) {
                match = entry.id();
                if (!preferLastHostMatch)
                    break;
            }
        }
        if (match) {
            model_.setSelectedConfigEntryID(match);
            return;
        }
    }
    // This falls back to the displayed order, not the file order used above.
    const QList<SSHConfigEntry> &sorted = model_.configEntries();
    model_.setSelectedConfigEntryID(sorted.isEmpty() ? std::nullopt : std::optional<QString>(sorted.first().id()));
}

} // namespace velmora
