#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

class QWidget;

namespace velmora {

enum class Appearance { light, dark };

// What a control paints, named by what it is for. Theme.cpp gives each role its light and dark
// value; a control asks for a role, never for a colour or an appearance of its own.
enum class ColorRole {
    // Surfaces.
    window,            // the palette's Window
    controlBackground, // the palette's Base: buttons, tiles, popup buttons, the tab track
    fieldFill,         // text fields
    secondarySurface,  // a quieter panel: cards, the sidebar

    // Text and symbols drawn on those surfaces, kept at least contentContrast from each of them.
    primary,   // the palette's WindowText
    secondary, // the palette's PlaceholderText
    accent,    // the palette's Highlight: links, accent symbols, the focus ring, a chosen option
    danger,    // error lines, destructive titles, an unreachable host
    badgeText,

    // The accent as a fill, and what is drawn on it.
    accentFill, // the palette's Highlight as it is: primary buttons, the selected row and tab
    accentFillHover,
    accentFillPressed,
    selectedText, // kept at least contentContrast from accentFill

    // Status hues, fixed for each appearance.
    success,
    warning,
    pending, // a host still being checked

    // Lines.
    separator, // kept at least outlineContrast from window and controlBackground
    quaternary,
    controlBorder,
    controlHoverBorder,
    fieldBorder,
    tabSelectionBorder,

    // Quiet fills.
    hoverFill,
    pressedFill,
    chosenOptionFill,
    dangerHoverFill,
    dangerPressedFill,
    tabHoverFill,
    badgeFill,
    disabledSymbol,

    // The switch.
    switchTrack,
    switchTrackBorder,
    switchTrackOnBorder,
    switchKnob,

    // A copyable value's pill.
    valueFill,
    valueHoverFill,
    valueDisabledFill,
    valueBorder,
    valueHoverBorder,
    valueSymbol,

    // Shadows: the colour they are cast in, and those whose strength follows the appearance.
    shadow,
    buttonShadow,
    tabShadow,
    bannerShadow,

    // The notification banner, by kind.
    successBannerFill,
    successBannerBorder,
    successBannerSymbol,
    warningBannerFill,
    warningBannerBorder,
    warningBannerSymbol,
    dangerBannerFill,
    dangerBannerBorder,
    dangerBannerSymbol,
};

// One look, read from a palette each time a control paints, so that a palette change needs no
// more than a repaint. Palette roles follow the desktop's colour scheme and accent; where the
// palette's own colour stands too close to what it is drawn on, its lightness is moved until it
// stands apart enough, so that a dark accent on a dark window still shows.
class Theme {
public:
    // What text and symbols keep from the surfaces they are drawn on, as WCAG 2 measures it.
    static constexpr double contentContrast = 3.0;
    // What lines keep from the surfaces: no more than the reference palettes give them, but
    // never so little that an outline is lost.
    static constexpr double outlineContrast = 1.35;

    explicit Theme(const QPalette &palette);
    [[nodiscard]] static Theme of(const QWidget *widget);

    // Dark when the window colour's lightness is below 128.
    [[nodiscard]] Appearance appearance() const { return appearance_; }

    [[nodiscard]] QColor color(ColorRole role, qreal opacity = 1.0) const;

    // Palettes that stand for a light and a dark desktop, for tests and the snapshot pictures.
    [[nodiscard]] static QPalette referencePalette(Appearance appearance);

    [[nodiscard]] static QColor withOpacity(QColor color, qreal opacity);
    // `from` moved towards `to` by `fraction` (0 keeps `from`), on premultiplied components so
    // that fading from clear does not pass through black.
    [[nodiscard]] static QColor mix(const QColor &from, const QColor &to, qreal fraction);
    // What `over` painted on the opaque `under` looks like.
    [[nodiscard]] static QColor composite(const QColor &over, const QColor &under);

    // WCAG 2's relative luminance of an opaque colour (0 black, 1 white), and the contrast ratio
    // of two (1 to 21).
    [[nodiscard]] static double relativeLuminance(const QColor &color);
    [[nodiscard]] static double contrastRatio(const QColor &a, const QColor &b);
    // The opaque colour of `color`'s hue and saturation whose relative luminance is `luminance`.
    [[nodiscard]] static QColor withLuminance(const QColor &color, double luminance);
    // `color` as it is when, drawn over each of the opaque backgrounds, it stands at least `ratio`
    // from it; otherwise the nearest lightness of its hue that does (opaque), or black or white
    // when none does.
    [[nodiscard]] static QColor keptApart(const QColor &color, const QList<QColor> &backgrounds, double ratio);

private:
    [[nodiscard]] QColor paletteColor(QPalette::ColorRole role) const;
    // The opaque colour a surface role shows where it is painted on the window.
    [[nodiscard]] QColor shown(ColorRole surface) const;
    [[nodiscard]] QColor onSurfaces(const QColor &color) const;

    QPalette palette_;
    Appearance appearance_;
};

} // namespace velmora
