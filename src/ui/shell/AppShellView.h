#pragma once

#include "shell/TabRoots.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velmora {

class AppModel;
class HeaderTabsView;

// The window's content: the header tabs, a divider and the root of the selected tab, which is
// made anew each time a tab is selected.
class AppShellView : public QWidget {
    Q_OBJECT

public:
    AppShellView(AppModel &model, TabRoots roots, QWidget *parent = nullptr);

    [[nodiscard]] HeaderTabsView *header() const { return header_; }
    [[nodiscard]] QWidget *tabRoot() const { return tabRoot_; }

private:
    void showSelectedTab();

    AppModel &model_;
    TabRoots roots_;
    HeaderTabsView *header_;
    QVBoxLayout *layout_;
    QPointer<QWidget> tabRoot_;
};

} // namespace velmora
