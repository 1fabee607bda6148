#pragma once

#include "AppTab.h"
#include "kit/controls/AppToolbarButtonStyle.h"
#include "kit/look/HoverTracker.h"
#include "kit/look/StateAnimation.h"

#include <QAbstractButton>
#include <QWidget>

class QButtonGroup;

namespace velmora {

class AppModel;

// One tab of the header: symbol and title on a 142 by 34 frame, on the accent when selected.
// The widget is a little larger than its frame, for the selection's shadow.
class HeaderTabButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize frameSize { 142, 34 };
    static constexpr int shadowMargin = 3;

    explicit HeaderTabButton(AppTab tab, QWidget *parent = nullptr);

    [[nodiscard]] AppTab tab() const { return tab_; }
    // Where the button is drawn and takes clicks, in its own coordinates.
    [[nodiscard]] QRect frame() const;
    // The title as drawn: cut with "…" only when the side padding, shrunk from 16 to 4, leaves
    // it too little room.
    [[nodiscard]] QString displayedTitle() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;

private:
    AppTab tab_;
    HoverTracker hover_;
    StateAnimation hoverAnimation_;
    AppToolbarButtonStyle style_;
};

// The header of the window: the four tab buttons, centred, and at the trailing edge a badge
// while read-only mode is on. Writes the model's selected tab and follows it; Ctrl+1 to Ctrl+4
// select a tab anywhere in the window.
class HeaderTabsView : public QWidget {
    Q_OBJECT

public:
    explicit HeaderTabsView(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] HeaderTabButton *button(AppTab tab) const;

private:
    void followSelectedTab();

    AppModel &model_;
    QButtonGroup *buttons_;
};

} // namespace velmora
