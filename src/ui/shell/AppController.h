#pragma once

#include "ActivationToken.h"
#include "shell/TabRoots.h"

#include <QObject>

#include <functional>
#include <memory>

namespace velmora {

class AppModel;
class MainWindow;
class StatusMenuController;

// Decides what minimizing and closing the window do, brings the window back, quits, and owns
// the window and the tray. Nothing but quit() or Ctrl+Q ends the program: closing the window
// quits only because this controller says so.
class AppController : public QObject {
    Q_OBJECT

public:
    // What the desktop is asked for, replaceable in tests.
    struct Desktop {
        std::function<bool()> hasSystemTray;
        std::function<void()> quit;
        // Has the callback called whenever a system tray starts or goes; may be left empty.
        std::function<void(std::function<void()>)> followSystemTray;
        // Told when the tray icon is made, which decides what kind of tray can show it; may be
        // left empty.
        std::function<void()> trayIconMade;

        [[nodiscard]] static Desktop live();
    };

    AppController(AppModel &model, TabRoots roots, Desktop desktop = Desktop::live(), QObject *parent = nullptr);
    ~AppController() override;

    [[nodiscard]] MainWindow *window() const { return window_.get(); }
    // Absent until the window is first shown.
    [[nodiscard]] StatusMenuController *statusMenu() const { return statusMenu_.get(); }

    // Minimizing and closing hide the window to the tray: the setting is on and there is a tray
    // to come back from.
    [[nodiscard]] bool hidesToTray() const;
    // Makes the tray's menu once, when the window is first shown, and its icon as soon as there
    // is a tray. When the tray goes while the window is hidden in it, the window is shown: nothing
    // else would be left to bring it back with.
    void configureStatusItem();
    // Brings the window to the front, also after it was closed or hidden to the tray, with the
    // activation token of the start that asked for it.
    void showAppWindow(const velmora::ActivationToken &token = {});
    void quit();

private:
    void systemTrayChanged();

    AppModel &model_;
    Desktop desktop_;
    // Declared first, so that the window goes before the tray it may still call.
    std::unique_ptr<StatusMenuController> statusMenu_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace velmora
