#pragma once

#include <QString>

namespace velmora {

// A title for a QAction or QMenu shown as written: "&" is doubled, since Qt would take it as a
// mnemonic marker and swallow it. Key names, hosts and keywords reach menus from outside.
[[nodiscard]] inline QString escapeMnemonics(QString title)
{
    return title.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace velmora
