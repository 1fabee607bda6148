/*
 * Builds the tray switch's row and hands it to the settings card. The switch's enabled state and
 * tooltip are worked out from hasSystemTray once when the card is made, and again on each change
 * that followSystemTray reports. The stored setting itself is never touched by this.
 */
#include "settings/MinimizeToMenuBarCard.h"

#include "AppModel.h"
#include "kit/forms/FormBindings.h"
#include "settings/SettingRow.h"

namespace velmora {

namespace {

QWidget *content(AppModel &model, std::function<bool()> hasSystemTray,
                 const MinimizeToMenuBarCard::FollowSystemTray &followSystemTray)
{
    auto *toggle = new AppSwitch;
    toggle->setObjectName(QStringLiteral("minimizeToMenuBarSwitch"));
    bindSwitch(toggle, &model, &AppModel::isMinimizeToMenuBarEnabled, &AppModel::setMinimizeToMenuBarEnabled,
                      &AppModel::isMinimizeToMenuBarEnabledChanged);
    // Captures the switch pointer and a copy of hasSystemTray, so the lambda can still be called
    // by followSystemTray after content() has returned.
    const auto showTray = [toggle, hasSystemTray] {
        const bool available = hasSystemTray();
        toggle->setEnabled(available);
        toggle->setToolTip(available ? QStringLiteral("Hide the app in the system tray instead of minimizing it to "
                                                      "the taskbar")
                                     : QStringLiteral("No system tray is available on this desktop."));
    };
    // Runs once now, so the switch starts out right even when no follower is given.
    showTray();
    // An empty followSystemTray is skipped. Otherwise the switch is passed as the context object
    // for the follower's connection, together with the same recompute lambda.
    if (followSystemTray)
        followSystemTray(toggle, showTray);
    return new SettingRow(QStringLiteral("Minimize to System Tray"),
                          QStringLiteral("Hides the taskbar icon and keeps the app available from the system tray "
                                         "when the minimize button is clicked."),
                          toggle);
}

} // namespace

MinimizeToMenuBarCard::MinimizeToMenuBarCard(AppModel &model, std::function<bool()> hasSystemTray,
                                             const FollowSystemTray &followSystemTray, QWidget *parent)
    : SettingsCard(QStringLiteral("menubar.dock.rectangle"),
                   content(model, std::move(hasSystemTray), followSystemTray), parent)
{
}

} // namespace velmora
