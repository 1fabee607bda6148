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

} // namespace velmora
