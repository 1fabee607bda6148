#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <chrono>

class QAbstractButton;
class QWidget;

namespace velmora {

// A control's hover, press or focus look, eased between off (0) and on (1) with the kit's
// 120-millisecond ease-out, repainting its widget on every step. One switch turns every kit
// animation off (tests, snapshots): changes then show at once.
class StateAnimation : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds duration { 120 };

    explicit StateAnimation(QWidget *widget, bool on = false);

    // From 0 (off) to 1 (on); in between while it moves.
    [[nodiscard]] qreal progress() const { return progress_; }
    void setOn(bool on);
    // Turns on while the button is pressed and off when it is released.
    void followPressed(QAbstractButton *button);

    [[nodiscard]] static bool animationsEnabled();
    static void setAnimationsEnabled(bool enabled);

signals:
    void progressChanged(qreal progress);

private:
    void setProgress(qreal progress);

    QPointer<QWidget> widget_;
    QVariantAnimation animation_;
    bool on_;
    qreal progress_;
};

} // namespace velmora
