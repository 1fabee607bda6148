#pragma once

#include "ActivationToken.h"
#include "shell/TabRoots.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace velmora {

class AppController;
class AppModel;
class AppShellView;

// The one window: "Velmora", showing the shell, never smaller than the shell's minimum. It opens
// centred on its screen at the size the content asks for (at least 960 by 660 where there is
// room), never larger than the screen's available area with the window's frame. When it is shown
// for the first time, and again after it was closed, it loads what the workspace lists still
// lack and asks ssh-agent which keys it holds. Minimizing and closing hide it to the tray when the
// controller says so; closing otherwise quits.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    MainWindow(AppModel &model, AppController &controller, TabRoots roots, QWidget *parent = nullptr);

    [[nodiscard]] AppShellView *shell() const { return shell_; }
    // Shows the window at the front, not minimized, with the sheets it was hidden with, also when
    // it was shown already but covered or minimized by a desktop that does not say so. The token
    // is the launcher's, for a desktop that lets only its holder take the front.
    void present(const ActivationToken &token = {});

signals:
    // The loads started by a show have all ended.
    void workspaceLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The window was minimized, by the desktop or by its title bar.
    void minimized();
    void hideToTray();
    void hideWithSheets();
    // The window, or one of its sheets, has the keyboard.
    [[nodiscard]] bool holdsFocus() const;
    // Makes the window, with its frame, fit the screen's available area: at the size it wants,
    // centred, or as it is, moved and shrunk only as far as needed.
    void fitIntoScreen(bool centre);
    [[nodiscard]] QList<QWidget *> openSheets() const;

    AppModel &model_;
    AppController &controller_;
    AppShellView *shell_;
    bool launchPending_ = true;
    bool placed_ = false;
    bool fitsAfterShow_ = false;
    bool followsWindowState_ = false;
    bool hideToTrayPending_ = false;
    QList<QPointer<QWidget>> sheetsHiddenWithWindow_;
};

} // namespace velmora
