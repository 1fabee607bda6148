#pragma once

#include <QScrollArea>

namespace velmora {

// A part of a sheet that is given a height and scrolls when its content needs more: the content
// takes the area's width, inside a side inset of the sheet's, and the height given, or its least
// height for that width when that is more (a layout gives its compressible parts up first). The
// scroll bar stands at the sheet's edge, in the inset, so the content keeps its width where the
// inset has room for the bar. No frame and no background of its own, and no stop for Tab.
class SheetScrollArea : public QScrollArea {
    Q_OBJECT

public:
    SheetScrollArea(QWidget *content, int sideInset, QWidget *parent = nullptr);

    // The height the content asks for at the area's `width`, when it does not scroll.
    [[nodiscard]] int wantedHeight(int width) const;
    // The least height the content can take at the area's `width`, when it does not scroll.
    [[nodiscard]] int leastHeight(int width) const;
    // Shows `height` pixels of the content at the area's `width`.
    void fit(int width, int height);
    [[nodiscard]] bool scrolls() const { return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }

signals:
    // The content's sizes changed: the sheet fits again.
    void contentChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] int contentWidth(int width, bool scrolling) const;
    [[nodiscard]] int barWidth() const;

    int sideInset_;
};

} // namespace velmora
