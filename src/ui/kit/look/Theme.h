#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace velmora {

enum class Appearance { light, dark };

// The colours controls are drawn with. Palette roles follow the desktop's colour scheme and
// accent; the system colours are fixed components with a light and a dark value.
enum class ColorRole {
    accent,
    controlBackground,
    textBackground,
    primary,
    secondary,
    quaternary,
    separator,
    red,
    green,
    orange,
    yellow,
    gray,
    white,
    black,
    clear,
};

// One look, read from a palette each time a control paints, so that a palette change needs no
// more than a repaint. Controls ask for a role, never for a colour of their own.
class Theme {
public:
    explicit Theme(const QPalette &palette);
    [[nodiscard]] static Theme of(const QWidget *widget);

    // Dark when the window colour's lightness is below 128.
    [[nodiscard]] Appearance appearance() const { return appearance_; }
    [[nodiscard]] bool isDark() const { return appearance_ == Appearance::dark; }

    [[nodiscard]] QColor color(ColorRole role, qreal opacity = 1.0) const;
    // The neutral hover fill of controls: primary at 0.07 in light and 0.12 in dark.
    [[nodiscard]] QColor hoverFill() const;
    // The window colour controls are drawn over.
    [[nodiscard]] QColor window() const { return palette_.color(QPalette::Active, QPalette::Window); }

    // Palettes that stand for a light and a dark desktop, for tests and the snapshot pictures.
    [[nodiscard]] static QPalette referencePalette(Appearance appearance);

    [[nodiscard]] static QColor withOpacity(QColor color, qreal opacity);
    // `from` moved towards `to` by `fraction` (0 keeps `from`), on premultiplied components so
    // that fading from clear does not pass through black.
    [[nodiscard]] static QColor mix(const QColor &from, const QColor &to, qreal fraction);
    // What `over` painted on the opaque `under` looks like.
    [[nodiscard]] static QColor composite(const QColor &over, const QColor &under);

private:
    QPalette palette_;
    Appearance appearance_;
};

} // namespace velmora
