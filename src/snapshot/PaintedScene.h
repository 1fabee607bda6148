#pragma once

#include "kit/Theme.h"

#include <QWidget>

#include <functional>

namespace velmora::snapshot {

// A scene drawn by a function, for what is painted rather than a widget of its own (colours,
// symbols, shapes).
class PaintedScene : public QWidget {
public:
    using Paint = std::function<void(QPainter &, const Theme &)>;

    PaintedScene(QSize size, Paint paint)
        : paint_(std::move(paint))
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Paint paint_;
};

} // namespace velmora::snapshot
