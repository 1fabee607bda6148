#pragma once

#include "config/SSHConfigIdentityFileCatalog.h"

#include <QList>
#include <QString>

namespace velmora::SSHConfigIdentityFileMenuPresentation {

// The key name alone, or, when another option's key name is the same once trimmed and
// lower-cased, the key name, " • " and the path, so that the two can be told apart. Plain text:
// the menu keeps an "&" as written.
[[nodiscard]] QString menuTitle(const SSHConfigIdentityFileOption &option,
                                const QList<SSHConfigIdentityFileOption> &allOptions);

} // namespace velmora::SSHConfigIdentityFileMenuPresentation
