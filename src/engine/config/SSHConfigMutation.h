#pragma once

#include "SSHConfigEntry.h"
#include "SSHConfigHostSaveRequest.h"

#include <variant>

namespace velmora {

// One Host block change handed to the config storage.
struct SSHConfigMutation {
    // Appended at the end of the file.
    struct Add {
        SSHConfigHostSaveRequest request;
    };
    // Replaces the entry's block where it stands.
    struct Update {
        SSHConfigEntry entry;
        SSHConfigHostSaveRequest request;
    };
    struct Delete {
        SSHConfigEntry entry;
    };

    SSHConfigMutation(Add add) : change(std::move(add)) { }
    SSHConfigMutation(Update update) : change(std::move(update)) { }
    SSHConfigMutation(Delete deletion) : change(std::move(deletion)) { }

    std::variant<Add, Update, Delete> change;
};

} // namespace velmora
