#pragma once

#include "kit/look/Theme.h"

#include <QWidget>

#include <optional>

namespace velmora {

// The surface of cards and the sidebar: a fixed very light grey-blue in light appearance, the
// control background in dark. With a corner radius it is a rounded rectangle, else a plain one.
class SecondarySurfaceBackground : public QWidget {
    Q_OBJECT

public:
    explicit SecondarySurfaceBackground(std::optional<qreal> cornerRadius = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] static QColor color(const Theme &theme);
    static void paint(QPainter &painter, const QRectF &rect, std::optional<qreal> cornerRadius, const Theme &theme);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<qreal> cornerRadius_;
};

} // namespace velmora
