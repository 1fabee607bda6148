#include "kit/look/Theme.h"

#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

struct SystemColor {
    QRgb light;
    QRgb dark;
};

constexpr SystemColor systemRed { 0xFF3B30, 0xFF453A };
constexpr SystemColor systemGreen { 0x28CD41, 0x32D74B };
constexpr SystemColor systemOrange { 0xFF9500, 0xFF9F0A };
constexpr SystemColor systemYellow { 0xFFCC00, 0xFFD60A };
constexpr SystemColor systemGray { 0x8E8E93, 0x98989D };

} // namespace

Theme::Theme(const QPalette &palette)
    : palette_(palette)
    , appearance_(palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? Appearance::dark
                                                                                      : Appearance::light)
{
}

Theme Theme::of(const QWidget *widget) { return Theme(widget->palette()); }

QColor Theme::color(ColorRole role, qreal opacity) const
{
    // Always the active group: the controls draw their disabled look themselves, and a window in
    // the background keeps its accent.
    const auto paletteColor = [this](QPalette::ColorRole paletteRole) {
        return palette_.color(QPalette::Active, paletteRole);
    };
    const auto system = [this](SystemColor c) { return QColor(isDark() ? c.dark : c.light); };

    QColor color;
    switch (role) {
    case ColorRole::accent:
        color = paletteColor(QPalette::Highlight);
        break;
    case ColorRole::controlBackground:
    case ColorRole::textBackground:
        color = paletteColor(QPalette::Base);
        break;
    case ColorRole::primary:
        color = paletteColor(QPalette::WindowText);
        break;
    case ColorRole::secondary:
        color = paletteColor(QPalette::PlaceholderText);
        break;
    case ColorRole::quaternary:
        color = withOpacity(paletteColor(QPalette::WindowText), 0.1);
        break;
    case ColorRole::separator:
        color = mix(paletteColor(QPalette::Mid), paletteColor(QPalette::Dark), 0.5);
        break;
    case ColorRole::red:
        color = system(systemRed);
        break;
    case ColorRole::green:
        color = system(systemGreen);
        break;
    case ColorRole::orange:
        color = system(systemOrange);
        break;
    case ColorRole::yellow:
        color = system(systemYellow);
        break;
    case ColorRole::gray:
        color = system(systemGray);
        break;
    case ColorRole::white:
        color = Qt::white;
        break;
    case ColorRole::black:
        color = Qt::black;
        break;
    case ColorRole::clear:
        return Qt::transparent;
    }
    return opacity == 1.0 ? color : withOpacity(color, opacity);
}

QColor Theme::hoverFill() const { return color(ColorRole::primary, isDark() ? 0.12 : 0.07); }

QPalette Theme::referencePalette(Appearance appearance)
{
    struct Colors {
        QRgb window, base, text, placeholder, highlight, button, mid, dark;
    };
    const Colors c = appearance == Appearance::light
        ? Colors { 0xECECEC, 0xFFFFFF, 0x1D1D1F, 0x808080, 0x007AFF, 0xFFFFFF, 0xD0D0D0, 0xB8B8B8 }
        : Colors { 0x2B2B2D, 0x1E1E1E, 0xE6E6E6, 0x98989D, 0x0A84FF, 0x3A3A3C, 0x4A4A4C, 0x38383A };

    QPalette palette(QColor(c.button), QColor(c.window));
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, QColor(c.window));
        palette.setColor(group, QPalette::Base, QColor(c.base));
        palette.setColor(group, QPalette::AlternateBase, QColor(c.base));
        palette.setColor(group, QPalette::Button, QColor(c.button));
        palette.setColor(group, QPalette::WindowText, QColor(disabled ? c.placeholder : c.text));
        palette.setColor(group, QPalette::Text, QColor(disabled ? c.placeholder : c.text));
        palette.setColor(group, QPalette::ButtonText, QColor(disabled ? c.placeholder : c.text));
        palette.setColor(group, QPalette::PlaceholderText, QColor(c.placeholder));
        palette.setColor(group, QPalette::Highlight, QColor(c.highlight));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Mid, QColor(c.mid));
        palette.setColor(group, QPalette::Dark, QColor(c.dark));
        palette.setColor(group, QPalette::ToolTipBase, QColor(c.base));
        palette.setColor(group, QPalette::ToolTipText, QColor(c.text));
    }
    return palette;
}

QColor Theme::withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor Theme::mix(const QColor &from, const QColor &to, qreal fraction)
{
    if (fraction <= 0)
        return from;
    if (fraction >= 1)
        return to;
    const auto a = from.toRgb();
    const auto b = to.toRgb();
    const qreal alpha = a.alphaF() + (b.alphaF() - a.alphaF()) * fraction;
    if (alpha <= 0)
        return Qt::transparent;
    const auto channel = [&](float ca, float cb) {
        const qreal premultiplied = ca * a.alphaF() + (cb * b.alphaF() - ca * a.alphaF()) * fraction;
        return float(std::clamp(premultiplied / alpha, 0.0, 1.0));
    };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), float(alpha));
}

QColor Theme::composite(const QColor &over, const QColor &under)
{
    const auto o = over.toRgb();
    const auto u = under.toRgb();
    const float a = o.alphaF();
    return QColor::fromRgbF(o.redF() * a + u.redF() * (1 - a), o.greenF() * a + u.greenF() * (1 - a),
                            o.blueF() * a + u.blueF() * (1 - a));
}

} // namespace velmora
