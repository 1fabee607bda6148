#pragma once

#include <QScrollArea>

namespace velmora {

// A pane's column that scrolls up and down, never sideways: the column takes the pane's width,
// and the pane is never narrower than the column can be (its minimum width), so that nothing is
// cut at the right edge. It asks for the column's width, and for a little height only: the column
// scrolls. No frame and no background of its own, and no stop for Tab: the controls in it are.
class VerticalScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit VerticalScrollArea(QWidget *parent = nullptr);

    // The width the scroll bar takes beside the column.
    [[nodiscard]] static int scrollBarWidth();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace velmora
