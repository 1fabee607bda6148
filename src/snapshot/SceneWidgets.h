#pragma once

#include "kit/look/Theme.h"

#include <QWidget>

#include <QList>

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

// Widgets side by side or one above the other, for scenes that show several controls at once.
[[nodiscard]] QWidget *sceneRow(const QList<QWidget *> &widgets, int spacing = 10);
[[nodiscard]] QWidget *sceneColumn(const QList<QWidget *> &widgets, int spacing = 10);
// The widget, named for a pose to find.
template<typename W>
W *named(const QString &objectName, W *widget)
{
    widget->setObjectName(objectName);
    return widget;
}

} // namespace velmora::snapshot
