#pragma once

#include <QWidget>

namespace velmora {

// A one-pixel line in the separator colour between two parts of a window: a vertical one between
// a list tab's sidebar and its detail pane, a horizontal one under a header.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A list tab's root: the sidebar at its own width, a vertical divider, and the detail pane taking
// the rest.
void layOutListTab(QWidget *tab, QWidget *sidebar, QWidget *detail);

// How wide a screen or a pane needs to be whatever it shows: at least `minimum`, and `preferred`
// to show every row of buttons on one line.
struct ContentWidths {
    int minimum = 0;
    int preferred = 0;
};

// A list tab's widths: the sidebar's, the divider's and the detail pane's.
[[nodiscard]] ContentWidths listTabWidths(ContentWidths detail);

} // namespace velmora
