/*
 * Renders named SVG icons from the resources into single-colour pixmaps and draws them centred on
 * whole pixels. Results are kept in the global QPixmapCache, so each combination of name, tint,
 * size and ratio is rendered only until evicted.
 */
#include "kit/look/Symbol.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>
#include <QtMath>

namespace velmora {

namespace {

QString resourcePath(const QString &name) { return QStringLiteral(":/symbols/%1.svg").arg(name); }

} // namespace

bool Symbol::exists(const QString &name) { return !name.isEmpty() && QFile::exists(resourcePath(name)); }

QPixmap Symbol::pixmap(const QString &name, int pixelSize, const QColor &tint, qreal devicePixelRatio)
{
    // The key holds every input that changes the pixels: the tint is written as eight hex digits
    // including alpha. A change in any input therefore gets its own entry.
    const QString key = QStringLiteral("velmora-symbol:%1:%2:%3:%4")
                            .arg(name)
                            .arg(tint.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(pixelSize)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid()) {
        // Function-static, so each missing name is warned about once for the whole run.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            qWarning("No icon for the symbol \"%s\": add it to kit/symbols.txt", qPrintable(name));
        }
        return {};
    }
    // Rounded up to whole device pixels: 17 pixels at ratio 1.5 is 25.5, so the image is 26
    // square.
    const int side = qCeil(pixelSize * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // The icons are drawn in one colour; keep their coverage and take the tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    // With the ratio set, the pixmap's logical size is about pixelSize.
    image.setDevicePixelRatio(devicePixelRatio);
    QPixmap result = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, result);
    return result;
}

void Symbol::paint(QPainter &painter, const QRectF &frame, const QString &name, int pixelSize, const QColor &tint)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = pixmap(name, pixelSize, tint, ratio);
    if (icon.isNull())
        return;
    // Whole pixels keep the icon's edges sharp.
    const QRectF target(qRound(frame.center().x() - pixelSize / 2.0), qRound(frame.center().y() - pixelSize / 2.0),
                        pixelSize, pixelSize);
    painter.save();
    // A pressed control draws its symbol scaled; without smoothing a whole column can drop out.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The full device-pixel source is mapped onto the logical target.
    painter.drawPixmap(target, icon, QRectF(icon.rect()));
    painter.restore();
}

} // namespace velmora
