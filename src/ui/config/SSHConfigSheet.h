#pragma once

#include "config/SSHConfigEntry.h"

#include <QString>

#include <optional>

namespace velmora {

// The sheet the Config tab shows. A case made for an entry carries a copy of it, taken when the
// action was chosen: the sheet works on that copy, not on whatever is selected later. The id
// tells one entry's sheet from another's.
class SSHConfigSheet {
public:
    enum class Kind { edit, deleteEntry, deployKey, add };

    [[nodiscard]] static SSHConfigSheet edit(SSHConfigEntry entry) { return { Kind::edit, std::move(entry) }; }
    [[nodiscard]] static SSHConfigSheet deleteEntry(SSHConfigEntry entry)
    {
        return { Kind::deleteEntry, std::move(entry) };
    }
    [[nodiscard]] static SSHConfigSheet deployKey(SSHConfigEntry entry) { return { Kind::deployKey, std::move(entry) }; }
    [[nodiscard]] static SSHConfigSheet add() { return { Kind::add, std::nullopt }; }

    [[nodiscard]] Kind kind() const { return kind_; }
    // Present for every kind but add.
    [[nodiscard]] const std::optional<SSHConfigEntry> &entry() const { return entry_; }
    // "edit:<entry id>", "delete:<entry id>", "deployKey:<entry id>" or "add".
    [[nodiscard]] QString id() const;

    friend bool operator==(const SSHConfigSheet &, const SSHConfigSheet &) = default;

private:
    SSHConfigSheet(Kind kind, std::optional<SSHConfigEntry> entry)
        : kind_(kind)
        , entry_(std::move(entry))
    {
    }

    Kind kind_;
    std::optional<SSHConfigEntry> entry_;
};

} // namespace velmora
