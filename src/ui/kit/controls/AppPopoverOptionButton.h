#pragma once

#include "kit/controls/AppToolbarButtonStyle.h"
#include "kit/look/HoverTracker.h"
#include "kit/look/StateAnimation.h"

#include <QAbstractButton>

namespace velmora {

// One choice in a small popover list: a checkmark (kept in place while hidden, so the titles of
// all rows line up) and a title, on a row that is tinted when selected or hovered. Rows take the
// width of their list.
class AppPopoverOptionButton : public QAbstractButton {
    Q_OBJECT

public:
    AppPopoverOptionButton(const QString &title, bool isSelected, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return title_; }
    // Shown to assistive tools as the checked state; only setSelected() changes it, never a click.
    [[nodiscard]] bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }
    [[nodiscard]] bool isHovered() const { return hover_.isHovered(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // Where the title starts, for lining rows up.
    [[nodiscard]] int titleOffset() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override {}

private:
    [[nodiscard]] QRectF rowRect() const;

    QString title_;
    HoverTracker hover_;
    StateAnimation hoverAnimation_;
    AppToolbarButtonStyle style_;
};

} // namespace velmora
