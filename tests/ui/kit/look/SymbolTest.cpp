/*
 * Checks Symbol, which turns named symbols from the :/symbols resources into tinted pixmaps. Every
 * resource name, without its extension, must render at 16 pixels in the given tint. The tint is
 * judged by coreColor's most opaque pixel, because antialiased strokes blend at their edges. The
 * tab and notification symbols must exist, an unknown or empty name reports false and draws a null
 * pixmap, and a pixel ratio of 2 doubles the pixel size while keeping the device-independent size.
 */
#include "kit/look/Symbol.h"

#include "AppNotification.h"
#include "AppTab.h"

#include "WidgetHarness.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The colour of the most opaque pixel, the least blended by antialiasing.
QColor coreColor(const QImage &image)
{
    // Starts fully transparent, so the first pixel with any alpha replaces it; ties keep the
    // earliest pixel in row order.
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > best.alpha())
                best = c;
        }
    }
    return best;
}

} // namespace

TEST(Symbol, EveryNameOfTheTableRendersInItsTint)
{
    const QStringList files = QDir(QStringLiteral(":/symbols")).entryList(QDir::Files);
    // More than 40 files keeps an empty or missing resource directory from passing with no checks.
    ASSERT_GT(files.size(), 40);
    const QColor tint(0x0A, 0x84, 0xFF);
    for (const QString &file : files) {
        // chopped(4) drops the file's four-character extension, leaving the symbol name.
        const QString name = file.chopped(4);
        const QPixmap pixmap = Symbol::pixmap(name, 16, tint);
        ASSERT_FALSE(pixmap.isNull()) << qPrintable(name);
        EXPECT_EQ(pixmap.size(), QSize(16, 16)) << qPrintable(name);
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // Thin strokes never cover a whole pixel at this size: the colour counts, not the cover.
        const QColor core = coreColor(image);
        // An alpha above 200 shows some pixel is nearly solid; the colour check then compares only
        // RGB, within 2.
        EXPECT_GT(core.alpha(), 200) << qPrintable(name);
        EXPECT_TRUE(colorNear(QColor(core.red(), core.green(), core.blue()), tint, 2)) << qPrintable(name);
    }
}

TEST(Symbol, TheSymbolsOfTabsAndNoticesAreInTheTable)
{
    for (const AppTab tab : allCases<AppTab>)
        EXPECT_TRUE(Symbol::exists(systemImage(tab))) << qPrintable(systemImage(tab));
    for (const AppNotificationKind kind : allCases<AppNotificationKind>)
        EXPECT_TRUE(Symbol::exists(systemImage(kind))) << qPrintable(systemImage(kind));
}

TEST(Symbol, AnUnknownNameDrawsNothing)
{
    EXPECT_FALSE(Symbol::exists(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(Symbol::exists(QString()));
    EXPECT_TRUE(Symbol::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black).isNull());
}

TEST(Symbol, ATintedPixmapIsSizedForTheScreensPixelRatio)
{
    const QPixmap pixmap = Symbol::pixmap(QStringLiteral("magnifyingglass"), 10, Qt::black, 2.0);
    // 10 logical pixels at ratio 2 give a 20 by 20 pixmap.
    EXPECT_EQ(pixmap.size(), QSize(20, 20));
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(10, 10));
}
