#pragma once

namespace velmora {

// The sheet shown over the Keys sidebar.
enum class SSHKeysSidebarSheet { generateKey };

// The sheets the key detail pane opens for the key it shows, one at a time.
enum class SSHKeyDetailSheet {
    editComment,
    changePassphrase,
    addPassphrase,
    rename,
    duplicate,
    deleteKey,
    addToAgent,
    connectWithKey,
    deployKey,
};

} // namespace velmora
