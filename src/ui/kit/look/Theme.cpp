/*
 * Turns each colour role into a concrete colour for one palette. Surfaces come from palette roles
 * or fixed light values. Text roles start from a palette role and pass through keptApart, so they
 * stand apart from every surface. Status and banner hues come from fixed light and dark pairs, and
 * the rest fade or mix other roles by calling color again. The static helpers serve keptApart,
 * which searches a hue's lightness for a shade that keeps a contrast ratio over several
 * backgrounds.
 */
#include "kit/look/Theme.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velmora {

namespace {

// A colour with a value for each appearance.
struct Pair {
    QColor light;
    QColor dark;
};

// Rounds 0–1 channel fractions to 0–255: 0.88 gives int(224.4 + 0.5) = 224.
constexpr QRgb rgb(double r, double g, double b)
{
    return qRgb(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
}

// Fixed system hues, the first for a light look and the second for a dark one.
const Pair systemRed { QColor(0xFF3B30), QColor(0xFF453A) };
const Pair systemGreen { QColor(0x28CD41), QColor(0x32D74B) };
const Pair systemOrange { QColor(0xFF9500), QColor(0xFF9F0A) };
const Pair systemYellow { QColor(0xFFCC00), QColor(0xFFD60A) };
const Pair systemGray { QColor(0x8E8E93), QColor(0x98989D) };

const Pair successBannerFill { QColor(rgb(0.88, 0.98, 0.90)), QColor(rgb(0.08, 0.32, 0.16)) };
const Pair successBannerBorder { QColor(rgb(0.52, 0.82, 0.58)), QColor(rgb(0.18, 0.58, 0.28)) };
const Pair warningBannerFill { QColor(rgb(1.0, 0.96, 0.83)), QColor(rgb(0.34, 0.24, 0.06)) };
const Pair warningBannerBorder { QColor(rgb(0.94, 0.78, 0.34)), QColor(rgb(0.86, 0.68, 0.18)) };
const Pair dangerBannerFill { QColor(rgb(1.0, 0.90, 0.90)), QColor(rgb(0.38, 0.08, 0.08)) };
const Pair dangerBannerBorder { QColor(rgb(0.90, 0.54, 0.52)), QColor(rgb(0.72, 0.18, 0.16)) };

// Black or white at a given alpha, for borders and fills that let the surface under them show.
QColor black(qreal opacity) { return Theme::withOpacity(Qt::black, opacity); }
QColor white(qreal opacity) { return Theme::withOpacity(Qt::white, opacity); }

} // namespace

// Dark when the active Window colour's HSL lightness is under 128: 0xECECEC, lightness 236, is
// light, and 0x2B2B2D, lightness 44, is dark.
Theme::Theme(const QPalette &palette)
    : palette_(palette)
    , appearance_(palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? Appearance::dark
                                                                                      : Appearance::light)
{
}

Theme Theme::of(const QWidget *widget) { return Theme(widget->palette()); }

QColor Theme::paletteColor(QPalette::ColorRole role) const
{
    // Always the active group: the controls draw their disabled look themselves, and a window in
    // the background keeps its accent.
    return palette_.color(QPalette::Active, role);
}

QColor Theme::shown(ColorRole surface) const
{
    // A widget may clear its Base to stand on what holds it: what shows then is the window.
    QColor window = paletteColor(QPalette::Window);
    // Forced opaque so composite has a solid base. A cleared or translucent surface then resolves
    // to the window colour or a blend with it.
    window.setAlpha(255);
    return composite(color(surface), window);
}

QColor Theme::onSurfaces(const QColor &color) const
{
    // One colour is checked against all four surfaces at once, so a text role holds on whichever
    // of them it is drawn.
    return keptApart(color,
                     { shown(ColorRole::window), shown(ColorRole::controlBackground), shown(ColorRole::fieldFill),
                       shown(ColorRole::secondarySurface) },
                     contentContrast);
}

QColor Theme::color(ColorRole role, qreal opacity) const
{
    // Any opacity other than 1 resolves the role at full strength and then scales its alpha.
    // Derived roles such as hoverFill therefore inherit every rule of the role they fade.
    if (opacity != 1.0)
        return withOpacity(color(role), opacity);

    const bool dark = appearance_ == Appearance::dark;
    const auto pick = [dark](const Pair &pair) { return dark ? pair.dark : pair.light; };
    const auto either = [dark](QColor light, QColor darkValue) { return dark ? darkValue : light; };

    switch (role) {
    case ColorRole::window:
        return paletteColor(QPalette::Window);
    case ColorRole::controlBackground:
        return paletteColor(QPalette::Base);
    case ColorRole::fieldFill:
        // In light, fields and secondary surfaces have their own fixed colours; in dark both
        // follow the palette's Base.
        return either(Qt::white, paletteColor(QPalette::Base));
    case ColorRole::secondarySurface:
        return either(QColor::fromRgbF(0.965f, 0.971f, 0.98f), paletteColor(QPalette::Base));

    case ColorRole::primary:
        return onSurfaces(paletteColor(QPalette::WindowText));
    case ColorRole::secondary:
    case ColorRole::badgeText:
        return onSurfaces(paletteColor(QPalette::PlaceholderText));
    case ColorRole::accent:
        return onSurfaces(paletteColor(QPalette::Highlight));
    case ColorRole::danger:
        return onSurfaces(pick(systemRed));

    case ColorRole::accentFill:
        return paletteColor(QPalette::Highlight);
    case ColorRole::accentFillHover:
        // The accent moves 10% toward black in light and 12% toward white in dark.
        return either(mix(color(ColorRole::accentFill), Qt::black, 0.1), mix(color(ColorRole::accentFill), Qt::white, 0.12));
    case ColorRole::accentFillPressed:
        // Opacity multiplies the accent's alpha: an opaque accent at 0.78 ends with alpha about
        // 199 of 255.
        return color(ColorRole::accentFill, dark ? 0.82 : 0.78);
    case ColorRole::selectedText:
        // White stays if it holds contentContrast on the accent. White has no saturation, so
        // otherwise the search yields the nearest grey that does, or failing that black or white.
        return keptApart(Qt::white, { shown(ColorRole::accentFill) }, contentContrast);

    // Status hues come straight from their pairs, with no contrast check.
    case ColorRole::success:
        return pick(systemGreen);
    case ColorRole::warning:
        return pick(systemOrange);
    case ColorRole::pending:
        return pick(systemGray);

    case ColorRole::separator:
        // Starts halfway between Mid and Dark, about 0xC4 grey for the light reference palette's
        // 0xD0 and 0xB8. It is pushed only to outlineContrast, and only against window and
        // controlBackground.
        return keptApart(mix(paletteColor(QPalette::Mid), paletteColor(QPalette::Dark), 0.5),
                         { shown(ColorRole::window), shown(ColorRole::controlBackground) }, outlineContrast);
    case ColorRole::quaternary:
        return color(ColorRole::primary, 0.1);
    case ColorRole::controlBorder:
        return either(black(0.12), white(0.2));
    case ColorRole::controlHoverBorder:
        return either(black(0.18), white(0.3));
    case ColorRole::fieldBorder:
        return either(black(0.12), white(0.14));
    case ColorRole::tabSelectionBorder:
        return color(ColorRole::selectedText, dark ? 0.18 : 0.24);

    case ColorRole::hoverFill:
        return color(ColorRole::primary, dark ? 0.12 : 0.07);
    case ColorRole::pressedFill:
        return color(ColorRole::accentFill, dark ? 0.22 : 0.14);
    case ColorRole::chosenOptionFill:
        return color(ColorRole::accentFill, dark ? 0.14 : 0.08);
    case ColorRole::dangerHoverFill:
        return color(ColorRole::danger, dark ? 0.16 : 0.09);
    case ColorRole::dangerPressedFill:
        return color(ColorRole::danger, dark ? 0.22 : 0.14);
    case ColorRole::tabHoverFill:
        return color(ColorRole::primary, dark ? 0.1 : 0.05);
    case ColorRole::badgeFill:
        return color(ColorRole::primary, 0.08);
    case ColorRole::disabledSymbol:
        return either(black(0.28), white(0.28));

    case ColorRole::switchTrack:
        return color(ColorRole::primary, dark ? 0.16 : 0.1);
    case ColorRole::switchTrackBorder:
        return black(dark ? 0.2 : 0.06);
    case ColorRole::switchTrackOnBorder:
        return either(Qt::transparent, black(0.2));
    case ColorRole::switchKnob:
        return either(Qt::white, QColor(0xE8E8E8));

    case ColorRole::valueFill:
        return color(ColorRole::controlBackground, dark ? 0.82 : 1.0);
    case ColorRole::valueHoverFill:
        return color(ColorRole::primary, dark ? 0.16 : 0.07);
    case ColorRole::valueDisabledFill:
        return color(ColorRole::controlBackground, dark ? 0.6 : 0.5);
    case ColorRole::valueBorder:
        return color(ColorRole::separator, dark ? 0.52 : 0.34);
    case ColorRole::valueHoverBorder:
        return color(ColorRole::separator, dark ? 0.72 : 0.58);
    case ColorRole::valueSymbol:
        return either(black(0.42), white(0.48));

    case ColorRole::shadow:
        return Qt::black;
    case ColorRole::buttonShadow:
        return either(QColor(0, 0, 0, qRound(0.12 * 255)), Qt::transparent);
    case ColorRole::tabShadow:
        return black(dark ? 0.18 : 0.12);
    case ColorRole::bannerShadow:
        return QColor(0, 0, 0, qRound((dark ? 0.32 : 0.14) * 255));

    case ColorRole::successBannerFill:
        return pick(successBannerFill);
    case ColorRole::successBannerBorder:
        return pick(successBannerBorder);
    case ColorRole::successBannerSymbol:
        return pick(systemGreen);
    case ColorRole::warningBannerFill:
        return pick(warningBannerFill);
    case ColorRole::warningBannerBorder:
        return pick(warningBannerBorder);
    case ColorRole::warningBannerSymbol:
        return pick(systemYellow);
    case ColorRole::dangerBannerFill:
        return pick(dangerBannerFill);
    case ColorRole::dangerBannerBorder:
        return pick(dangerBannerBorder);
    case ColorRole::dangerBannerSymbol:
        return pick(systemRed);
    }
    Q_UNREACHABLE();
}

// Every group gets the same colours, except that the disabled group draws WindowText, Text and
// ButtonText in the placeholder grey.
QPalette Theme::referencePalette(Appearance appearance)
{
    struct Colors {
        QRgb window, base, text, placeholder, highlight, button, mid, dark;
    };
    const Colors c = appearance == Appearance::light
        ? Colors { 0xECECEC, 0xFFFFFF, 0x1D1D1F, 0x808080, 0x007AFF, 0xFFFFFF, 0xD0D0D0, 0xB8B8B8 }
        : Colors { 0x2B2B2D, 0x1E1E1E, 0xE6E6E6, 0x98989D, 0x0A84FF, 0x3A3A3C, 0x4A4A4C, 0x38383A };

    // The two-colour constructor fills the roles not set below from the button and window colours.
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
    // Alpha is multiplied, not replaced: a colour at alpha 0.5 taken to opacity 0.5 ends at 0.25.
    // The clamp keeps opacities above 1 or below 0 within range.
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
    // Two fully transparent ends leave no alpha to divide by.
    if (alpha <= 0)
        return Qt::transparent;
    const auto channel = [&](float ca, float cb) {
        // Channels are mixed premultiplied, then divided by the mixed alpha. From clear (alpha 0)
        // to opaque white at 0.5, alpha is 0.5 and each channel is (0 + (1 − 0) × 0.5) / 0.5 = 1,
        // giving half-clear white.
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
    // Source-over on an opaque base: each channel is over × a + under × (1 − a). The result is
    // opaque, and under's alpha is not used.
    return QColor::fromRgbF(o.redF() * a + u.redF() * (1 - a), o.greenF() * a + u.greenF() * (1 - a),
                            o.blueF() * a + u.blueF() * (1 - a));
}

double Theme::relativeLuminance(const QColor &color)
{
    const auto linear = [](float channel) {
        // Undoes the sRGB curve per channel before weighting: the 0x80 grey, 0.502, becomes about
        // 0.216 in linear light.
        return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double Theme::contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor Theme::withLuminance(const QColor &color, double luminance)
{
    float hue = 0, saturation = 0, lightness = 0;
    color.toRgb().getHslF(&hue, &saturation, &lightness);
    // fromHslF needs a hue in 0–1, and with no saturation the hue does not show.
    hue = std::max(hue, 0.0f); // -1 for greys
    // Luminance grows with HSL lightness, so halving finds it.
    float low = 0, high = 1;
    // Twenty-four halvings narrow the lightness to within 2^-24, far under one 8-bit step.
    for (int step = 0; step < 24; ++step) {
        const float middle = (low + high) / 2;
        if (relativeLuminance(QColor::fromHslF(hue, saturation, middle)) < luminance)
            low = middle;
        else
            high = middle;
    }
    // Going through rgb() rounds to 8-bit channels and drops alpha, so keptApart aims beyond the
    // ratio and rechecks each candidate.
    return QColor(QColor::fromHslF(hue, saturation, (low + high) / 2).rgb());
}

QColor Theme::keptApart(const QColor &color, const QList<QColor> &backgrounds, double ratio)
{
    // The worst contrast over all backgrounds, each measured with the candidate composited onto
    // it, so a translucent colour is judged as it shows.
    const auto smallestContrast = [&](const QColor &candidate) {
        double smallest = std::numeric_limits<double>::max();
        for (const QColor &background : backgrounds)
            smallest = std::min(smallest, contrastRatio(composite(candidate, background), background));
        return smallest;
    };
    // With no backgrounds there is nothing to keep apart from.
    if (backgrounds.isEmpty() || smallestContrast(color) >= ratio)
        return color;

    // Each background rules out the luminances between the darkest and the lightest that stand
    // `ratio` from it. Aimed a little beyond, so that rounding to whole channels keeps the ratio.
    const double aim = ratio * 1.02;
    QList<std::pair<double, double>> tooClose;
    for (const QColor &background : backgrounds) {
        const double luminance = relativeLuminance(background);
        // Solved from contrast = (L_high + 0.05) / (L_low + 0.05). Over white (L = 1) at ratio 3,
        // aim is 3.06, so the range runs from 1.05 / 3.06 − 0.05 ≈ 0.293 to past 1, and only
        // luminances up to 0.293 stay.
        tooClose.append({ (luminance + 0.05) / aim - 0.05, aim * (luminance + 0.05) - 0.05 });
    }
    const QColor shown = composite(color, backgrounds.first());
    const double own = relativeLuminance(shown);
    // The run of overlapping ranges the colour lies in: the nearest luminances left are its ends.
    double darkest = own, lightest = own;
    // Repeats until no range widens the run, since a range skipped in one pass can overlap once a
    // later one has widened it.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[low, high] : tooClose) {
            // A range joins when it overlaps the run and reaches past at least one of its ends.
            if (low < lightest && high > darkest && (low < darkest || high > lightest)) {
                darkest = std::min(darkest, low);
                lightest = std::max(lightest, high);
                grew = true;
            }
        }
    }
    QList<QColor> candidates;
    for (const double luminance : { darkest, lightest }) {
        if (luminance < 0 || luminance > 1)
            continue;
        const QColor candidate = withLuminance(shown, luminance);
        // Rechecked against every background, since withLuminance rounds to whole channels.
        if (smallestContrast(candidate) >= ratio)
            candidates.append(candidate);
    }
    if (candidates.isEmpty())
        return smallestContrast(Qt::black) >= smallestContrast(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    const auto lightnessChange = [&](const QColor &candidate) {
        return std::abs(candidate.lightnessF() - shown.lightnessF());
    };
    // Of the ends that pass, the one needing the smaller HSL lightness change wins, so the colour
    // moves as little as it can.
    return *std::min_element(candidates.begin(), candidates.end(), [&](const QColor &a, const QColor &b) {
        return lightnessChange(a) < lightnessChange(b);
    });
}

} // namespace velmora
