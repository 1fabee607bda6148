/*
 * Renders the program's icon from the one SVG resource as one pixmap per listed size. For the
 * tray, it swaps the badge colour in the SVG text for the accent, adjusted in luminance to reach
 * the contrast ratio against both reference panels.
 */
#include "shell/AppIcon.h"

#include "kit/look/Theme.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>


namespace velmora {

namespace {

// The badge's colour in the SVG, which the tray's replaces.
constexpr QLatin1StringView badgeColor("#007AFF");
constexpr double minimumContrast = 3.0;

QByteArray iconSource()
{
    QFile file(QStringLiteral(":/velmora/app-icon.svg"));
    // Every icon depends on this resource, so a missing one ends the program.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the program's icon is missing from its resources");
    return file.readAll();
}

QIcon render(const QByteArray &svg, std::initializer_list<int> sizes)
{
    QSvgRenderer renderer(svg);
    QIcon icon;
    for (const int size : sizes) {
        // Each size is drawn afresh on its own cleared image, so small sizes are not scaled down
        // from a large pixmap.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

bool standsOutOnPanels(const QColor &color)
{
    return Theme::contrastRatio(color, QColor(AppIcon::darkPanel)) >= minimumContrast
        && Theme::contrastRatio(color, QColor(AppIcon::lightPanel)) >= minimumContrast;
}

} // namespace

QIcon AppIcon::application() { return render(iconSource(), { 16, 22, 24, 32, 48, 64, 128, 256 }); }

QIcon AppIcon::tray(const QColor &accent)
{
    QByteArray svg = iconSource();
    // A plain text replacement: every occurrence of the badge colour's exact spelling becomes the
    // adjusted colour's name.
    svg.replace(QByteArray(badgeColor.data(), badgeColor.size()), trayBadgeColor(accent).name().toLatin1());
    return render(svg, { 16, 22, 24, 32, 48, 64 });
}

QColor AppIcon::trayBadgeColor(const QColor &accent)
{
    QColor opaque = accent.toRgb();
    // Contrast is judged as if the badge were opaque, whatever alpha the accent carried.
    opaque.setAlpha(255);
    if (standsOutOnPanels(opaque))
        return opaque;

    // The luminance halfway between the least that stands out on the dark panel and the most
    // that stands out on the light one.
    const double least = minimumContrast * (Theme::relativeLuminance(QColor(darkPanel)) + 0.05) - 0.05;
    // Solving (L + 0.05) / (dark + 0.05) = 3 gives the least luminance for the dark panel, and
    // (light + 0.05) / (L + 0.05) = 3 gives the most for the light one. When least does not exceed
    // most, any L between them meets 3:1 on both.
    const double most = (Theme::relativeLuminance(QColor(lightPanel)) + 0.05) / minimumContrast - 0.05;
    return Theme::withLuminance(opaque, (least + most) / 2);
}

} // namespace velmora
