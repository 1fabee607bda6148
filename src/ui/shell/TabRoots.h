#pragma once

#include "AppTab.h"

#include <array>
#include <functional>

class QWidget;

namespace velmora {

class AppModel;

// The screen each tab shows. The window makes a tab's root anew each time the tab is selected
// and deletes it when another one is; a tab without a screen shows an empty pane.
class TabRoots {
public:
    // Builds a root over the model; the caller owns it.
    using Factory = std::function<QWidget *(AppModel &model)>;

    // The tab screens of the program: each registers its factory here.
    [[nodiscard]] static TabRoots standard();

    void setFactory(AppTab tab, Factory factory);
    // A new root for the tab, owned by the caller.
    [[nodiscard]] QWidget *make(AppTab tab, AppModel &model) const;

private:
    std::array<Factory, allCases<AppTab>.size()> factories_;
};

} // namespace velmora
