#pragma once

#include "kit/look/Theme.h"

#include <QWidget>

#include <optional>

namespace velmora {

// The surface of cards and the sidebar, in the theme's secondary surface colour. With a corner
// radius it is a rounded rectangle, else a plain one.
class SecondarySurfaceBackground : public QWidget {
    Q_OBJECT

public:
    explicit SecondarySurfaceBackground(std::optional<qreal> cornerRadius = std::nullopt, QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRectF &rect, std::optional<qreal> cornerRadius, const Theme &theme);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<qreal> cornerRadius_;
};

} // namespace velmora
