#pragma once

#include "shell/TabRoots.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velmora {

class AppModel;
class HeaderTabsView;
class NotificationOverlay;

// The window's content: the header tabs, a divider and the root of the selected tab, which is
// made anew each time a tab is selected, with the model's notifications floating over it all.
// Ctrl+F puts the cursor in the selected tab's search field.
class AppShellView : public QWidget {
    Q_OBJECT

public:
    AppShellView(AppModel &model, TabRoots roots, QWidget *parent = nullptr);

    [[nodiscard]] HeaderTabsView *header() const { return header_; }
    [[nodiscard]] QWidget *tabRoot() const { return tabRoot_; }
    [[nodiscard]] NotificationOverlay *notificationOverlay() const { return overlay_; }

    // The widest of the tabs' needs, whichever tab is shown: the window's size does not change
    // with the tab.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    void showSelectedTab();

    AppModel &model_;
    TabRoots roots_;
    TabRoots::Widths widths_;
    int tallestMinimum_ = 0;
    HeaderTabsView *header_;
    QVBoxLayout *layout_;
    NotificationOverlay *overlay_ = nullptr;
    QPointer<QWidget> tabRoot_;
};

} // namespace velmora
