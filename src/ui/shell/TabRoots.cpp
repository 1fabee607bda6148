/*
 * Holds one factory and one optional width query per tab. standard() registers the program's
 * screens, the window reads widths() before any screen exists, and make() builds a fresh root
 * whenever a tab is chosen, falling back to an empty pane for a tab left without a factory.
 */
#include "shell/TabRoots.h"

#include "config/SSHConfigView.h"
#include "keys/SSHKeysView.h"
#include "known_hosts/SSHKnownHostsView.h"
#include "settings/SettingsView.h"

#include <QWidget>

#include <algorithm>

namespace velmora {

TabRoots TabRoots::standard()
{
    TabRoots roots;
    // One line per tab screen. The Known Hosts and Settings screens are narrower than these two.
    roots.setFactory(AppTab::keys, [](AppModel &model) { return new SSHKeysView(model); }, &SSHKeysView::widths);
    roots.setFactory(AppTab::config, [](AppModel &model) { return new SSHConfigView(model); }, &SSHConfigView::widths);
    roots.setFactory(AppTab::knownHosts, [](AppModel &model) { return new SSHKnownHostsView(model); });
    roots.setFactory(AppTab::settings, [](AppModel &model) { return new SettingsView(model); });
    return roots;
}

void TabRoots::setFactory(AppTab tab, Factory factory, WidthsOf widths)
{
    // at() throws std::out_of_range for a tab outside the arrays instead of writing past them. A
    // second call for the same tab replaces the first.
    factories_.at(std::size_t(tab)) = std::move(factory);
    widths_.at(std::size_t(tab)) = std::move(widths);
}

TabRoots::Widths TabRoots::widths() const
{
    Widths widest;
    for (const WidthsOf &widthsOf : widths_) {
        if (!widthsOf)
            continue;
        const Widths tab = widthsOf();
        // Minimum and preferred are maxed separately, so the result can pair one tab's minimum
        // with another's preferred width. For example, minimums 500 and 600 with preferred 900 and
        // 800 give 600 and 900.
        widest.minimum = std::max(widest.minimum, tab.minimum);
        widest.preferred = std::max(widest.preferred, tab.preferred);
    }
    return widest;
}

QWidget *TabRoots::make(AppTab tab, AppModel &model) const
{
    const Factory &factory = factories_.at(std::size_t(tab));
    if (factory)
        return factory(model);
    auto *emptyPane = new QWidget;
    emptyPane->setObjectName(QStringLiteral("emptyTabPane"));
    return emptyPane;
}

} // namespace velmora
