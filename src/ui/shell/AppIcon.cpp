#include "shell/AppIcon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The badge's colour in the SVG, which the tray's replaces.
constexpr QLatin1StringView badgeColor("#007AFF");
constexpr double minimumContrast = 3.0;

QByteArray iconSource()
{
    QFile file(QStringLiteral(":/velmora/app-icon.svg"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the program's icon is missing from its resources");
    return file.readAll();
}

QIcon render(const QByteArray &svg, std::initializer_list<int> sizes)
{
    QSvgRenderer renderer(svg);
    QIcon icon;
    for (const int size : sizes) {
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
    return AppIcon::contrastRatio(color, QColor(AppIcon::darkPanel)) >= minimumContrast
        && AppIcon::contrastRatio(color, QColor(AppIcon::lightPanel)) >= minimumContrast;
}

} // namespace

QIcon AppIcon::application() { return render(iconSource(), { 16, 22, 24, 32, 48, 64, 128, 256 }); }

QIcon AppIcon::tray(const QColor &accent)
{
    QByteArray svg = iconSource();
    svg.replace(QByteArray(badgeColor.data(), badgeColor.size()), trayBadgeColor(accent).name().toLatin1());
    return render(svg, { 16, 22, 24, 32, 48, 64 });
}

QColor AppIcon::trayBadgeColor(const QColor &accent)
{
    QColor opaque = accent.toRgb();
    opaque.setAlpha(255);
    if (standsOutOnPanels(opaque))
        return opaque;

    // The luminance halfway between the least that stands out on the dark panel and the most
    // that stands out on the light one. Luminance grows with HSL lightness, so halving finds it.
    const double least = minimumContrast * (AppIcon::relativeLuminance(QColor(darkPanel)) + 0.05) - 0.05;
    const double most = (AppIcon::relativeLuminance(QColor(lightPanel)) + 0.05) / minimumContrast - 0.05;
    const double target = (least + most) / 2;
    float hue = 0, saturation = 0, lightness = 0;
    opaque.getHslF(&hue, &saturation, &lightness);
    hue = std::max(hue, 0.0f); // -1 for greys
    float low = 0, high = 1;
    for (int step = 0; step < 24; ++step) {
        const float middle = (low + high) / 2;
        if (AppIcon::relativeLuminance(QColor::fromHslF(hue, saturation, middle)) < target)
            low = middle;
        else
            high = middle;
    }
    return QColor(QColor::fromHslF(hue, saturation, (low + high) / 2).rgb());
}

double AppIcon::relativeLuminance(const QColor &color)
{
    const auto linear = [](float channel) {
        return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double AppIcon::contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace velmora
