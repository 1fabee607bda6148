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

} // namespace velmora
