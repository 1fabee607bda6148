#pragma once

#include "kit/look/StateAnimation.h"

#include <QAbstractButton>

namespace velmora {

// An on/off setting drawn as a switch: a track, accent-coloured when on, with a round knob that
// slides to the on side. Toggled by a click or by Space; it has no text of its own, so callers
// give it a tool-tip and an accessible name.
class AppSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit AppSwitch(QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;

private:
    [[nodiscard]] QRectF trackRect() const;

    StateAnimation knob_;
};

} // namespace velmora
