/*
 * Tests Theme, which turns a QPalette into ColorRole colours, and SecondarySurfaceBackground,
 * which paints a surface from them. The appearance is dark when the Window colour's HSL lightness
 * is under 128. Most roles are read from palette entries, while status hues depend only on the
 * appearance. Contrast follows the WCAG ratio, and keptApart moves a colour that falls short along
 * its hue just far enough, so content and outline roles stay apart from every surface across four
 * palettes. composite and mix handle alpha so that a clear colour fades in without darkening.
 */
#include "kit/look/SecondarySurfaceBackground.h"
#include "kit/look/Theme.h"

#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace velmora;

namespace {

// Changes only Window on the light reference, so that colour alone decides the appearance.
QPalette paletteWithWindow(QColor window)
{
    QPalette palette = Theme::referencePalette(Appearance::light);
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

TEST(Theme, IsDarkExactlyWhenTheWindowLightnessIsBelow128)
{
    // Lightness 127 and 128, with hue and saturation 0, sit on either side of the threshold.
    EXPECT_EQ(Theme(paletteWithWindow(QColor::fromHsl(0, 0, 127))).appearance(), Appearance::dark);
    EXPECT_EQ(Theme(paletteWithWindow(QColor::fromHsl(0, 0, 128))).appearance(), Appearance::light);
    EXPECT_EQ(Theme(Theme::referencePalette(Appearance::light)).appearance(), Appearance::light);
    EXPECT_EQ(Theme(Theme::referencePalette(Appearance::dark)).appearance(), Appearance::dark);
}

TEST(Theme, RolesComeFromThePaletteAndStatusHuesFromTheAppearance)
{
    QPalette palette = Theme::referencePalette(Appearance::light);
    palette.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::Base, QColor(0xFA, 0xFA, 0xF0));
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x20, 0x30));
    palette.setColor(QPalette::PlaceholderText, QColor(0x70, 0x70, 0x70));
    palette.setColor(QPalette::Mid, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Dark, QColor(0xA0, 0xA0, 0xA0));
    // A disabled group must not leak into the colours: controls draw their disabled look.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, Qt::magenta);
    const Theme light(palette);
    const Theme dark(Theme::referencePalette(Appearance::dark));

    // The theme is held by reference and outlives the table. Among the expectations, quaternary is
    // WindowText at alpha 26, about a tenth of 255, and separator 0xB0 lies midway between the Mid
    // 0xC0 and Dark 0xA0 set above.
    struct Case {
        const Theme &theme;
        ColorRole role;
        QColor expected;
    };
    // Each of these stands far enough from its surfaces to be taken as it is.
    const Case cases[] = {
        { light, ColorRole::accent, QColor(0x12, 0x34, 0x56) },
        { light, ColorRole::accentFill, QColor(0x12, 0x34, 0x56) },
        { light, ColorRole::controlBackground, QColor(0xFA, 0xFA, 0xF0) },
        { light, ColorRole::fieldFill, QColor(Qt::white) },
        { light, ColorRole::primary, QColor(0x10, 0x20, 0x30) },
        { light, ColorRole::secondary, QColor(0x70, 0x70, 0x70) },
        { light, ColorRole::quaternary, QColor(0x10, 0x20, 0x30, 26) },
        { light, ColorRole::separator, QColor(0xB0, 0xB0, 0xB0) },
        { light, ColorRole::selectedText, QColor(Qt::white) },
        { light, ColorRole::danger, QColor(0xFF, 0x3B, 0x30) },
        { light, ColorRole::success, QColor(0x28, 0xCD, 0x41) },
        { light, ColorRole::warning, QColor(0xFF, 0x95, 0x00) },
        { light, ColorRole::warningBannerSymbol, QColor(0xFF, 0xCC, 0x00) },
        { dark, ColorRole::fieldFill, QColor(0x1E, 0x1E, 0x1E) },
        { dark, ColorRole::danger, QColor(0xFF, 0x45, 0x3A) },
        { dark, ColorRole::success, QColor(0x32, 0xD7, 0x4B) },
        { dark, ColorRole::warning, QColor(0xFF, 0x9F, 0x0A) },
        { dark, ColorRole::warningBannerSymbol, QColor(0xFF, 0xD6, 0x0A) },
    };
    // Allows 1 per channel; on failure the role's number is printed.
    for (const auto &c : cases)
        EXPECT_TRUE(colorNear(c.theme.color(c.role), c.expected, 1)) << int(c.role);

    // A widget that clears its Base stands on the window, not on black.
    QPalette cleared = Theme::referencePalette(Appearance::light);
    cleared.setColor(QPalette::Base, Qt::transparent);
    // Primary stays the WindowText colour and the separator matches the reference theme's, so a
    // cleared Base changes neither.
    EXPECT_EQ(Theme(cleared).color(ColorRole::primary), cleared.color(QPalette::WindowText));
    EXPECT_EQ(Theme(cleared).color(ColorRole::separator), Theme(Theme::referencePalette(Appearance::light)).color(ColorRole::separator));

    // The opacity argument scales alpha: 0.5 of 255 rounds to 128.
    EXPECT_EQ(light.color(ColorRole::accent, 0.5).alpha(), 128);
    // hoverFill alpha is 7 percent in light, 17.85 rounded to 18, and 12 percent in dark, 30.6
    // rounded to 31.
    EXPECT_EQ(light.color(ColorRole::hoverFill).alpha(), qRound(0.07 * 255));
    EXPECT_EQ(dark.color(ColorRole::hoverFill).alpha(), qRound(0.12 * 255));
}

namespace {

struct NamedPalette {
    const char *name;
    QPalette palette;
};

// Starts from the light reference, so entries not set here keep their reference values;
// placeholder is a QColor so it can carry alpha.
QPalette paletteOf(QRgb window, QRgb base, QRgb text, QColor placeholder, QRgb highlight, QRgb mid, QRgb dark)
{
    QPalette palette = Theme::referencePalette(Appearance::light);
    palette.setColor(QPalette::Window, QColor(window));
    palette.setColor(QPalette::Base, QColor(base));
    palette.setColor(QPalette::WindowText, QColor(text));
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Highlight, QColor(highlight));
    palette.setColor(QPalette::Mid, QColor(mid));
    palette.setColor(QPalette::Dark, QColor(dark));
    return palette;
}

std::vector<NamedPalette> contrastPalettes()
{
    return {
        { "default light", Theme::referencePalette(Appearance::light) },
        { "default dark", Theme::referencePalette(Appearance::dark) },
        // qt6ct's "darker": a dark blue highlight on dark grey, a half-transparent placeholder.
        { "darker", paletteOf(0x222020, 0x3D3D3D, 0xFFFFFF, QColor(255, 255, 255, 0x80), 0x12608A, 0x4A4947, 0x302F2E) },
        // High contrast: white on black with a pale cyan highlight that white text cannot sit on.
        { "high contrast", paletteOf(0x000000, 0x000000, 0xFFFFFF, QColor(0xC0C0C0), 0x1AEBFF, 0x808080, 0x606060) },
    };
}

} // namespace

// Content roles must reach contentContrast on each of the four surfaces, and selected text must
// reach it on accentFill. The separator needs only outlineContrast, and only on window and
// controlBackground.
TEST(Theme, EveryRoleDrawnOnASurfaceStandsApartFromItInEveryPalette)
{
    const ColorRole surfaces[] = { ColorRole::window, ColorRole::controlBackground, ColorRole::fieldFill,
                                   ColorRole::secondarySurface };
    const ColorRole content[] = { ColorRole::primary, ColorRole::secondary, ColorRole::accent, ColorRole::danger,
                                  ColorRole::badgeText };
    const ColorRole outlines[] = { ColorRole::separator };
    const ColorRole outlineSurfaces[] = { ColorRole::window, ColorRole::controlBackground };

    for (const auto &[name, palette] : contrastPalettes()) {
        SCOPED_TRACE(name);
        const Theme theme(palette);
        // Composites the role over the surface before comparing, so a translucent colour is
        // measured as it shows.
        const auto contrast = [&](ColorRole over, ColorRole under) {
            const QColor background = theme.color(under);
            return Theme::contrastRatio(Theme::composite(theme.color(over), background), background);
        };
        for (const ColorRole role : content)
            for (const ColorRole surface : surfaces)
                EXPECT_GE(contrast(role, surface), Theme::contentContrast) << int(role) << " on " << int(surface);
        EXPECT_GE(contrast(ColorRole::selectedText, ColorRole::accentFill), Theme::contentContrast);
        for (const ColorRole role : outlines)
            for (const ColorRole surface : outlineSurfaces)
                EXPECT_GE(contrast(role, surface), Theme::outlineContrast) << int(role) << " on " << int(surface);
    }
}

TEST(Theme, AColourThatFallsShortKeepsItsHueAndMovesOnlyAsFarAsItMust)
{
    struct Case {
        const char *name;
        QColor color;
        QList<QColor> backgrounds;
        double ratio;
    };
    const Case cases[] = {
        // The darker palette's highlight on its base: lightened.
        { "dark accent on dark grey", QColor(0x12608A), { QColor(0x3D3D3D) }, 3.0 },
        // A pale accent on white: darkened.
        { "pale accent on white", QColor(0x7FD4FF), { Qt::white }, 3.0 },
        // Between a dark and a mid grey only a light colour stands apart from both.
        { "two backgrounds", QColor(0x12608A), { QColor(0x222020), QColor(0x5A5A5A) }, 3.0 },
        // A half-transparent colour is judged as it shows.
        { "translucent", QColor(255, 255, 255, 0x30), { QColor(0x3D3D3D) }, 3.0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every background in the case must reach the ratio once the kept colour is composited
        // over it.
        const QColor kept = Theme::keptApart(c.color, c.backgrounds, c.ratio);
        for (const QColor &background : c.backgrounds)
            EXPECT_GE(Theme::contrastRatio(Theme::composite(kept, background), background), c.ratio);
        // Hue is compared only for opaque colours with saturation, since a grey or translucent
        // colour has no hue to hold.
        if (c.color.alpha() == 255 && c.color.hslSaturation() > 0)
            EXPECT_NEAR(kept.hslHueF(), c.color.hslHueF(), 0.02);
        // Just past the goal, not pushed to black or white.
        double smallest = 100;
        // smallest starts above the maximum ratio of 21 and takes the lowest raw ratio, which must
        // stay under 1.15 times the goal, 3.45 for a goal of 3.
        for (const QColor &background : c.backgrounds)
            smallest = std::min(smallest, Theme::contrastRatio(kept, background));
        EXPECT_LT(smallest, c.ratio * 1.15);
    }
    // A colour that already stands apart is left alone, transparency and all.
    const QColor enough(0, 0, 0, 200);
    EXPECT_EQ(Theme::keptApart(enough, { Qt::white }, 3.0), enough);
}

TEST(Theme, ContrastIsMeasuredAsWcagDoes)
{
    // White on black is the top of the scale, 21, and a colour on itself is 1.
    EXPECT_DOUBLE_EQ(Theme::contrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(Theme::contrastRatio(QColor(0x336699), QColor(0x336699)), 1.0);
    // Mid grey 0x777777 on white comes to about 4.48.
    EXPECT_NEAR(Theme::contrastRatio(QColor(0x777777), Qt::white), 4.48, 0.01);
}

TEST(Theme, MixingFromClearFadesInWithoutDarkening)
{
    // Halfway from transparent to white gives white at alpha 128, not a grey.
    const QColor half = Theme::mix(Qt::transparent, QColor(255, 255, 255), 0.5);
    EXPECT_TRUE(colorNear(half, QColor(255, 255, 255, 128), 1));
    // Black at alpha 51, a fifth of 255, over white leaves 255 × 0.8 = 204 per channel.
    EXPECT_TRUE(colorNear(Theme::composite(QColor(0, 0, 0, 51), Qt::white), QColor(204, 204, 204), 1));
}

TEST(SecondarySurfaceBackground, IsTheFixedGreyBlueInLightAndFollowsThePaletteInDark)
{
    WidgetHarness harness(Appearance::light);
    auto *surface = new SecondarySurfaceBackground(16);
    surface->setFixedSize(100, 60);
    harness.show(surface);

    // The centre, away from the rounded corners, shows the fixed light fill given as float RGB.
    EXPECT_TRUE(colorNear(harness.pixel(surface, { 50, 30 }), QColor::fromRgbF(0.965f, 0.971f, 0.98f)));
    // The rounded corner leaves the window showing.
    EXPECT_TRUE(colorNear(harness.pixel(surface, { 0, 0 }), Theme::of(surface).color(ColorRole::window)));

    harness.setAppearance(Appearance::dark);
    // In dark, the same widget takes the dark reference palette's Base colour.
    EXPECT_TRUE(colorNear(harness.pixel(surface, { 50, 30 }), Theme::referencePalette(Appearance::dark).color(QPalette::Base)));
}
