/*
 * Maps each tab to its strings: a fixed identifier, a display title, an accessibility label built
 * from the title, a symbol name and a shortcut digit. Each function switches over all four
 * enumerators with no default, so a compiler with switch warnings can point at any switch that
 * misses a new tab.
 */
#include "AppTab.h"

namespace velmora {

QString rawValue(AppTab tab)
{
    switch (tab) {
    case AppTab::keys:
        return QStringLiteral("keys");
    case AppTab::config:
        return QStringLiteral("config");
    case AppTab::knownHosts:
        return QStringLiteral("knownHosts");
    case AppTab::settings:
        return QStringLiteral("settings");
    }
    // Only a value outside the four enumerators gets here.
    Q_UNREACHABLE();
}

QString title(AppTab tab)
{
    switch (tab) {
    case AppTab::keys:
        return QStringLiteral("Keys");
    case AppTab::config:
        return QStringLiteral("Config");
    case AppTab::knownHosts:
        return QStringLiteral("Known Hosts");
    case AppTab::settings:
        return QStringLiteral("Settings");
    }
    Q_UNREACHABLE();
}

// For example, knownHosts gives "Known Hosts tab".
QString accessibilityLabel(AppTab tab) { return title(tab) + QStringLiteral(" tab"); }

QString systemImage(AppTab tab)
{
    switch (tab) {
    case AppTab::keys:
        return QStringLiteral("key.horizontal");
    case AppTab::config:
        return QStringLiteral("doc.text.magnifyingglass");
    case AppTab::knownHosts:
        return QStringLiteral("network.badge.shield.half.filled");
    case AppTab::settings:
        return QStringLiteral("gearshape");
    }
    Q_UNREACHABLE();
}

QString keyboardShortcut(AppTab tab)
{
    switch (tab) {
    case AppTab::keys:
        // The digits follow the header order of allCases, 1 for keys through 4 for settings.
        return QStringLiteral("1");
    case AppTab::config:
        return QStringLiteral("2");
    case AppTab::knownHosts:
        return QStringLiteral("3");
    case AppTab::settings:
        return QStringLiteral("4");
    }
    Q_UNREACHABLE();
}

} // namespace velmora
