#pragma once

#include "AppTab.h"
#include "kit/panes/Divider.h"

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
    // How wide a tab's screen needs to be whatever it shows. The window asks before any root is
    // made, so that its size does not change with the tab.
    using Widths = ContentWidths;
    using WidthsOf = std::function<Widths()>;

    // The tab screens of the program: each registers its factory here.
    [[nodiscard]] static TabRoots standard();

    void setFactory(AppTab tab, Factory factory, WidthsOf widths = {});
    // A new root for the tab, owned by the caller.
    [[nodiscard]] QWidget *make(AppTab tab, AppModel &model) const;
    // The largest of the tabs' widths; 0 for tabs that give none.
    [[nodiscard]] Widths widths() const;

private:
    std::array<Factory, allCases<AppTab>.size()> factories_;
    std::array<WidthsOf, allCases<AppTab>.size()> widths_;
};

} // namespace velmora
