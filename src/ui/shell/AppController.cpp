#include "shell/AppController.h"

#include "AppModel.h"
#include "shell/MainWindow.h"
#include "shell/StatusMenuController.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

namespace velmora {

AppController::Desktop AppController::Desktop::live()
{
    return { [] { return QSystemTrayIcon::isSystemTrayAvailable(); }, [] { QCoreApplication::quit(); } };
}

AppController::AppController(AppModel &model, TabRoots roots, Desktop desktop, QObject *parent)
    : QObject(parent)
    , model_(model)
    , desktop_(std::move(desktop))
    , window_(std::make_unique<MainWindow>(model, *this, std::move(roots)))
{
}

AppController::~AppController() = default;

bool AppController::hidesToTray() const { return model_.isMinimizeToMenuBarEnabled() && desktop_.hasSystemTray(); }

void AppController::configureStatusItem()
{
    if (statusMenu_)
        return;
    statusMenu_ = std::make_unique<StatusMenuController>(
        model_, [this] { showAppWindow(); }, [this] { quit(); });
}

void AppController::showAppWindow() { window_->present(); }

void AppController::quit() { desktop_.quit(); }

} // namespace velmora
