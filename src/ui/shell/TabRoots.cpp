#include "shell/TabRoots.h"

#include "config/SSHConfigView.h"
#include "keys/SSHKeysView.h"
#include "known_hosts/SSHKnownHostsView.h"
#include "settings/SettingsView.h"

#include <QWidget>

namespace velmora {

TabRoots TabRoots::standard()
{
    TabRoots roots;
    // One line per tab screen.
    roots.setFactory(AppTab::keys, [](AppModel &model) { return new SSHKeysView(model); });
    roots.setFactory(AppTab::config, [](AppModel &model) { return new SSHConfigView(model); });
    roots.setFactory(AppTab::knownHosts, [](AppModel &model) { return new SSHKnownHostsView(model); });
    roots.setFactory(AppTab::settings, [](AppModel &model) { return new SettingsView(model); });
    return roots;
}

void TabRoots::setFactory(AppTab tab, Factory factory) { factories_.at(std::size_t(tab)) = std::move(factory); }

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
