/*
 * Connects the controller to the desktop. live() builds the Desktop callbacks around one shared
 * tray watcher, and the constructor subscribes to tray changes. configureStatusItem makes the
 * status menu once, then hands over to systemTrayChanged, which either brings the window back or
 * makes the tray icon.
 */
#include "shell/AppController.h"

#include "AppModel.h"
#include "SystemTrayWatcher.h"
#include "shell/MainWindow.h"
#include "shell/StatusMenuController.h"

#include <QCoreApplication>

namespace velmora {

AppController::Desktop AppController::Desktop::live()
{
    // Each lambda captures the shared pointer by value, so the watcher lives as long as any copy
    // of this Desktop.
    const std::shared_ptr<SystemTrayWatcher> tray = SystemTrayWatcher::shared();
    return {
        [tray] { return tray->isAvailable(); },
        [] { QCoreApplication::quit(); },
        [tray](std::function<void()> changed) {
            QObject::connect(tray.get(), &SystemTrayWatcher::availabilityChanged, tray.get(), std::move(changed));
        },
        [tray] { tray->iconMade(); },
    };
}

AppController::AppController(AppModel &model, TabRoots roots, Desktop desktop, QObject *parent)
    : QObject(parent)
    , model_(model)
    , desktop_(std::move(desktop))
    , window_(std::make_unique<MainWindow>(model, *this, std::move(roots)))
{
    // If this is left empty, the tray is checked only when configureStatusItem runs.
    if (desktop_.followSystemTray)
        desktop_.followSystemTray([this] { systemTrayChanged(); });
}

AppController::~AppController() = default;

bool AppController::hidesToTray() const { return model_.isMinimizeToMenuBarEnabled() && desktop_.hasSystemTray(); }

void AppController::configureStatusItem()
{
    // Later calls, made on every launch-pending show, keep the first menu.
    if (statusMenu_)
        return;
    statusMenu_ = std::make_unique<StatusMenuController>(
        model_, [this] { showAppWindow(); }, [this] { quit(); });
    systemTrayChanged();
}

void AppController::systemTrayChanged()
{
    // Tray changes before the menu exists are ignored; configureStatusItem calls this itself to
    // catch up.
    if (!statusMenu_)
        return;
    if (!desktop_.hasSystemTray()) {
        if (window_->isHidden())
            showAppWindow();
        return;
    }
    // The icon is made, and trayIconMade told, only while no icon exists yet.
    if (statusMenu_->trayIcon())
        return;
    statusMenu_->showTrayIcon();
    if (desktop_.trayIconMade)
        desktop_.trayIconMade();
}

void AppController::showAppWindow(const ActivationToken &token) { window_->present(token); }

void AppController::quit() { desktop_.quit(); }

} // namespace velmora
