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
    // Appended at the end of the file unless a Host line there already names the request's alias
    // among its patterns (compared exactly, as ssh matches them): a second block would be dead,
    // since ssh takes the first value it finds. The check and the write are one storage job, so
    // two of these for one alias leave one block.
    struct AddUnlessNamed {
        SSHConfigHostSaveRequest request;
    };

    SSHConfigMutation(Add add) : change(std::move(add)) { }
    SSHConfigMutation(AddUnlessNamed add) : change(std::move(add)) { }
    SSHConfigMutation(Update update) : change(std::move(update)) { }
    SSHConfigMutation(Delete deletion) : change(std::move(deletion)) { }

    std::variant<Add, Update, Delete, AddUnlessNamed> change;
};

} // namespace velmora
