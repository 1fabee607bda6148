#include "settings/MinimizeToMenuBarCard.h"

#include "AppModel.h"
#include "kit/forms/FormBindings.h"
#include "settings/SettingRow.h"

namespace velmora {

namespace {

QWidget *content(AppModel &model, bool hasSystemTray)
{
    auto *toggle = new AppSwitch;
    toggle->setObjectName(QStringLiteral("minimizeToMenuBarSwitch"));
    bindSwitch(toggle, &model, &AppModel::isMinimizeToMenuBarEnabled, &AppModel::setMinimizeToMenuBarEnabled,
                      &AppModel::isMinimizeToMenuBarEnabledChanged);
    toggle->setEnabled(hasSystemTray);
    toggle->setToolTip(hasSystemTray ? QStringLiteral("Hide the app in the system tray instead of minimizing it to "
                                                      "the taskbar")
                                     : QStringLiteral("No system tray is available on this desktop."));
    return new SettingRow(QStringLiteral("Minimize to System Tray"),
                          QStringLiteral("Hides the taskbar icon and keeps the app available from the system tray "
                                         "when the minimize button is clicked."),
                          toggle);
}

} // namespace

MinimizeToMenuBarCard::MinimizeToMenuBarCard(AppModel &model, bool hasSystemTray, QWidget *parent)
    : SettingsCard(QStringLiteral("menubar.dock.rectangle"), content(model, hasSystemTray), parent)
{
}

} // namespace velmora
