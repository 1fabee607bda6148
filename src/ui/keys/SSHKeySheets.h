#pragma once

#include "common/Enumeration.h"

#include <QString>

namespace velmora {

// The sheet shown over the Keys sidebar.
enum class SSHKeysSidebarSheet { generateKey };

template<>
inline constexpr auto allCases<SSHKeysSidebarSheet> = std::array { SSHKeysSidebarSheet::generateKey };

[[nodiscard]] inline QString rawValue(SSHKeysSidebarSheet sheet)
{
    switch (sheet) {
    case SSHKeysSidebarSheet::generateKey:
        return QStringLiteral("generateKey");
    }
    Q_UNREACHABLE();
}

// The sheets the key detail pane opens for the key it shows, one at a time.
enum class SSHKeyDetailSheet {
    editComment,
    changePassphrase,
    addPassphrase,
    rename,
    duplicate,
    deleteKey, // "delete"
    addToAgent,
    connectWithKey,
    deployKey,
};

template<>
inline constexpr auto allCases<SSHKeyDetailSheet> = std::array {
    SSHKeyDetailSheet::editComment, SSHKeyDetailSheet::changePassphrase, SSHKeyDetailSheet::addPassphrase,
    SSHKeyDetailSheet::rename,      SSHKeyDetailSheet::duplicate,        SSHKeyDetailSheet::deleteKey,
    SSHKeyDetailSheet::addToAgent,  SSHKeyDetailSheet::connectWithKey,   SSHKeyDetailSheet::deployKey,
};

[[nodiscard]] inline QString rawValue(SSHKeyDetailSheet sheet)
{
    switch (sheet) {
    case SSHKeyDetailSheet::editComment:
        return QStringLiteral("editComment");
    case SSHKeyDetailSheet::changePassphrase:
        return QStringLiteral("changePassphrase");
    case SSHKeyDetailSheet::addPassphrase:
        return QStringLiteral("addPassphrase");
    case SSHKeyDetailSheet::rename:
        return QStringLiteral("rename");
    case SSHKeyDetailSheet::duplicate:
        return QStringLiteral("duplicate");
    case SSHKeyDetailSheet::deleteKey:
        return QStringLiteral("delete");
    case SSHKeyDetailSheet::addToAgent:
        return QStringLiteral("addToAgent");
    case SSHKeyDetailSheet::connectWithKey:
        return QStringLiteral("connectWithKey");
    case SSHKeyDetailSheet::deployKey:
        return QStringLiteral("deployKey");
    }
    Q_UNREACHABLE();
}

} // namespace velmora
