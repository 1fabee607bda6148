#include "kit/look/SecondarySurfaceBackground.h"
#include "kit/look/Theme.h"

#include "WidgetHarness.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QPalette paletteWithWindow(QColor window)
{
    QPalette palette = Theme::referencePalette(Appearance::light);
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

TEST(Theme, IsDarkExactlyWhenTheWindowLightnessIsBelow128)
{
    EXPECT_EQ(Theme(paletteWithWindow(QColor::fromHsl(0, 0, 127))).appearance(), Appearance::dark);
    EXPECT_EQ(Theme(paletteWithWindow(QColor::fromHsl(0, 0, 128))).appearance(), Appearance::light);
    EXPECT_EQ(Theme(Theme::referencePalette(Appearance::light)).appearance(), Appearance::light);
    EXPECT_EQ(Theme(Theme::referencePalette(Appearance::dark)).appearance(), Appearance::dark);
}

TEST(Theme, RolesComeFromThePaletteAndSystemColoursFromTheAppearance)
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

    struct Case {
        ColorRole role;
        QColor expected;
    };
    const Case cases[] = {
        { ColorRole::accent, QColor(0x12, 0x34, 0x56) },
        { ColorRole::controlBackground, QColor(0xFA, 0xFA, 0xF0) },
        { ColorRole::textBackground, QColor(0xFA, 0xFA, 0xF0) },
        { ColorRole::primary, QColor(0x10, 0x20, 0x30) },
        { ColorRole::secondary, QColor(0x70, 0x70, 0x70) },
        { ColorRole::quaternary, QColor(0x10, 0x20, 0x30, 26) },
        { ColorRole::separator, QColor(0xB0, 0xB0, 0xB0) },
        { ColorRole::red, QColor(0xFF, 0x3B, 0x30) },
        { ColorRole::green, QColor(0x28, 0xCD, 0x41) },
        { ColorRole::orange, QColor(0xFF, 0x95, 0x00) },
        { ColorRole::yellow, QColor(0xFF, 0xCC, 0x00) },
        { ColorRole::clear, QColor(Qt::transparent) },
    };
    for (const auto &c : cases)
        EXPECT_TRUE(colorNear(light.color(c.role), c.expected, 1)) << int(c.role);

    const Theme dark(Theme::referencePalette(Appearance::dark));
    EXPECT_EQ(dark.color(ColorRole::red), QColor(0xFF, 0x45, 0x3A));
    EXPECT_EQ(dark.color(ColorRole::green), QColor(0x32, 0xD7, 0x4B));
    EXPECT_EQ(dark.color(ColorRole::orange), QColor(0xFF, 0x9F, 0x0A));
    EXPECT_EQ(dark.color(ColorRole::yellow), QColor(0xFF, 0xD6, 0x0A));

    EXPECT_EQ(light.color(ColorRole::accent, 0.5).alpha(), 128);
    EXPECT_EQ(light.hoverFill().alpha(), qRound(0.07 * 255));
    EXPECT_EQ(dark.hoverFill().alpha(), qRound(0.12 * 255));
}

TEST(Theme, MixingFromClearFadesInWithoutDarkening)
{
    const QColor half = Theme::mix(Qt::transparent, QColor(255, 255, 255), 0.5);
    EXPECT_TRUE(colorNear(half, QColor(255, 255, 255, 128), 1));
    EXPECT_TRUE(colorNear(Theme::composite(QColor(0, 0, 0, 51), Qt::white), QColor(204, 204, 204), 1));
}

TEST(SecondarySurfaceBackground, IsTheFixedGreyBlueInLightAndFollowsThePaletteInDark)
{
    WidgetHarness harness(Appearance::light);
    auto *surface = new SecondarySurfaceBackground(16);
    surface->setFixedSize(100, 60);
    harness.show(surface);

    EXPECT_TRUE(colorNear(harness.pixel(surface, { 50, 30 }), QColor::fromRgbF(0.965f, 0.971f, 0.98f)));
    // The rounded corner leaves the window showing.
    EXPECT_TRUE(colorNear(harness.pixel(surface, { 0, 0 }), Theme::of(surface).window()));

    harness.setAppearance(Appearance::dark);
    EXPECT_TRUE(colorNear(harness.pixel(surface, { 50, 30 }), Theme::referencePalette(Appearance::dark).color(QPalette::Base)));
}
