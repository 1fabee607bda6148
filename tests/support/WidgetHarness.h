#pragma once

#include "kit/look/Theme.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace velmora {

// Shows widgets to a test as a person meets them: in a window of a reference palette, with the
// kit's animations off, driven by pointer and key events sent through the window, and looked at
// through the window's painted pixels.
class WidgetHarness {
public:
    explicit WidgetHarness(Appearance appearance = Appearance::light);
    ~WidgetHarness();
    WidgetHarness(const WidgetHarness &) = delete;
    WidgetHarness &operator=(const WidgetHarness &) = delete;

    // Adds the widget to the window's row (with room around it for the pointer to leave to) and
    // shows the window, active.
    template<typename W>
    W *show(W *widget)
    {
        place(widget);
        return widget;
    }
    [[nodiscard]] QWidget *window() const { return window_.get(); }
    void setAppearance(Appearance appearance);

    // The pointer moves onto the widget (its centre unless `at` says where in it). Pointer input
    // goes through the widget's own window, so it reaches popups the window opened too.
    void hover(QWidget *widget, std::optional<QPoint> at = std::nullopt);
    // The pointer moves onto the window's margin, off every widget shown.
    void leave();
    // At the widget's centre unless `at` says where in it.
    void press(QWidget *widget, std::optional<QPoint> at = std::nullopt);
    void release(QWidget *widget, std::optional<QPoint> at = std::nullopt);
    void click(QWidget *widget, std::optional<QPoint> at = std::nullopt);
    // Keys typed into the focused widget of the window.
    void type(const QString &text);
    // One key, such as an arrow, pressed and released on the focused widget.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    [[nodiscard]] QImage grab() const;
    // The colour painted at a point of the widget.
    [[nodiscard]] QColor pixel(QWidget *widget, QPoint at) const;

    template<typename W = QWidget>
    [[nodiscard]] W *find(const QString &objectName) const
    {
        return window_->findChild<W *>(objectName);
    }
    // Runs the event loop until the condition holds, or the generous bound passes.
    [[nodiscard]] static bool waitUntil(const std::function<bool()> &condition,
                                        std::chrono::milliseconds bound = std::chrono::seconds(10));

private:
    void place(QWidget *widget);
    static void settleLayouts();
    [[nodiscard]] QPoint windowPoint(QWidget *widget, std::optional<QPoint> at) const;

    QPalette previousPalette_;
    bool previousAnimations_;
    std::unique_ptr<QWidget> window_;
};

// The text a label or tool-tip of this format shows, read as Qt reads it: as rich text where Qt
// takes it for rich text (Qt::AutoText guesses), as it stands otherwise. An image shows as U+FFFC.
[[nodiscard]] QString renderedText(const QString &text, Qt::TextFormat format = Qt::AutoText);
[[nodiscard]] QString shownText(const QLabel *label);
// The widget's tool-tip as Qt shows it.
[[nodiscard]] QString shownToolTip(const QWidget *widget);
// The tool-tip Qt pops up over the widget when the pointer rests on its centre, read from the tip
// on screen; none when no tip shows. The tip is gone again when this returns.
[[nodiscard]] std::optional<QString> popUpToolTip(QWidget *widget);

// Colours equal within `tolerance` in each of red, green, blue and alpha.
[[nodiscard]] ::testing::AssertionResult colorNear(const QColor &actual, const QColor &expected, int tolerance = 3);

} // namespace velmora
