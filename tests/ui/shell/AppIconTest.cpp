/*
 * Checks the tray badge colour that AppIcon derives from the desktop accent. For every accent in
 * the table, the badge needs a contrast ratio of at least 3 against the light panel, the dark
 * panel and the white key. It keeps the accent's hue within 0.02, or stays grey for a grey accent.
 * It also renders the tray and window icons at several sizes and samples a badge point and a key
 * point.
 */
#include "kit/look/Theme.h"
#include "shell/AppIcon.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The name becomes the test name suffix; the colour is written 0xRRGGBB.
struct AccentCase {
    const char *name;
    QRgb accent;
};

// Highlight colours of light and dark desktops, from the palest to the darkest.
const AccentCase accents[] = {
    { "LightReferenceBlue", 0x007AFF }, { "DarkReferenceBlue", 0x0A84FF }, { "White", 0xFFFFFF },
    { "Black", 0x000000 },              { "Yellow", 0xFFCC00 },            { "LimeGreen", 0x32CD32 },
    { "PaleCyan", 0xB0F0FF },           { "Navy", 0x000040 },              { "DarkRed", 0x5A0000 },
    { "MidGrey", 0x808080 },            { "PanelGrey", 0x303030 },         { "Purple", 0x8E44AD },
};

class TrayBadgeTest : public ::testing::TestWithParam<AccentCase> { };

TEST_P(TrayBadgeTest, StandsOutOnLightAndDarkPanelsAndKeepsTheAccentsHue)
{
    const QColor accent(GetParam().accent);
    const QColor badge = AppIcon::trayBadgeColor(accent);

    EXPECT_GE(Theme::contrastRatio(badge, QColor(AppIcon::lightPanel)), 3.0) << badge.name().toStdString();
    EXPECT_GE(Theme::contrastRatio(badge, QColor(AppIcon::darkPanel)), 3.0) << badge.name().toStdString();
    EXPECT_GE(Theme::contrastRatio(badge, Qt::white), 3.0) << "the key on the badge";
    // Qt gives grey no hue, so a grey accent such as MidGrey instead requires a grey badge.
    if (accent.hslSaturation() > 0)
        EXPECT_NEAR(badge.hslHueF(), accent.hslHueF(), 0.02) << badge.name().toStdString();
    else
        EXPECT_EQ(badge.hslSaturation(), 0);
}

INSTANTIATE_TEST_SUITE_P(Accents, TrayBadgeTest, ::testing::ValuesIn(accents),
                         [](const auto &info) { return std::string(info.param.name); });

// Renders the icon at size pixels and reads the pixel at a fractional point, e.g. (0.5, 0.2) at
// size 32 reads pixel (16, 6).
QRgb pixelOf(const QIcon &icon, int size, QPointF at)
{
    const QImage image = icon.pixmap(size).toImage();
    return image.pixel(int(at.x() * size), int(at.y() * size));
}

} // namespace

// 0x007AFF passes the contrast checks already, so trayBadgeColor must return it unchanged.
TEST(AppIcon, AnAccentThatStandsOutAlreadyIsKept)
{
    EXPECT_EQ(AppIcon::trayBadgeColor(QColor(0x007AFF)), QColor(0x007AFF));
}

// Sampled where the badge shows and where the key does: the badge and a white key, drawn from
// the SVG at every size.
TEST(AppIcon, TheTrayBadgeHasTheAdjustedAccentAndTheWindowIconTheProgramsBlue)
{
    const QColor accent(0xFFCC00);
    const QIcon tray = AppIcon::tray(accent);
    const QIcon window = AppIcon::application();
    const QPointF badge(0.5, 0.2);
    const QPointF key(0.344, 0.406); // inside the key's bow, beside its hole
    // Sampling at each size checks that the badge and key points hold wherever the icon is drawn.
    for (const int size : { 16, 22, 32, 64 }) {
        EXPECT_EQ(QColor(pixelOf(tray, size, badge)), AppIcon::trayBadgeColor(accent)) << size;
        EXPECT_EQ(QColor(pixelOf(tray, size, key)), QColor(Qt::white)) << size;
        // The window icon's badge stays 0x007AFF whatever the accent.
        EXPECT_EQ(QColor(pixelOf(window, size, badge)), QColor(0x007AFF)) << size;
    }
    EXPECT_FALSE(window.pixmap(256).isNull());
}
