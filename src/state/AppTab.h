#pragma once

#include "common/Enumeration.h"

#include <QString>

namespace velmora {

// The four tabs of the window, in the order the header shows them.
enum class AppTab { keys, config, knownHosts, settings };

template<>
inline constexpr auto allCases<AppTab> = std::array { AppTab::keys, AppTab::config, AppTab::knownHosts, AppTab::settings };

[[nodiscard]] QString rawValue(AppTab tab);
[[nodiscard]] QString title(AppTab tab);
[[nodiscard]] QString accessibilityLabel(AppTab tab);
// The symbol name the header draws; the interface maps it to an icon of its own.
[[nodiscard]] QString systemImage(AppTab tab);
// One character; the header adds the Ctrl modifier.
[[nodiscard]] QString keyboardShortcut(AppTab tab);

} // namespace velmora
