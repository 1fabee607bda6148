/*
 * Casts a blurred shadow of a rounded shape. The shape is drawn into an alpha mask with room
 * around it, blurred by three horizontal and vertical box-blur passes approximating a Gaussian,
 * and then tinted with the colour. The tinted image is cached and rebuilt only when the shape's
 * size, radius, colour or the device pixel ratio changes. The shape's position is not part of the
 * cache. margins reports how far the drawn image reaches past the shape, so callers can reserve
 * that room.
 */
#include "kit/look/DropShadow.h"

#include "kit/look/RoundedShape.h"

#include <QPainter>
#include <QtMath>

#include <array>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

// Three box blurs in a row come close to a Gaussian blur of this standard deviation; these are
// their widths.
std::array<int, 3> boxWidths(qreal sigma)
{
    constexpr int passes = 3;
    // This uses the variance of a box of odd width w, (w² − 1) / 12. Three passes add up, so this
    // width would match sigma exactly if all three were equal.
    const qreal ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // This counts how many passes take the lower width so the total variance comes nearest 12σ².
    // For σ = 4, the ideal is about 8.06, giving widths 7 and 9. m is 1.5, which rounds to 2,
    // giving widths {7, 7, 9}.
    const qreal m = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4);
    const int lowerCount = int(std::round(m));
    std::array<int, 3> widths {};
    for (int i = 0; i < passes; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

// One box blur along rows (step 1) or columns (step = line length) of an alpha plane; what lies
// beyond the edges counts as transparent.
void boxBlur(std::vector<int> &plane, int lines, int length, int lineStep, int step, int width)
{
    // For the odd widths from boxWidths, the window spans reach pixels on each side, so 2 × reach
    // + 1 equals width.
    const int reach = width / 2;
    std::vector<int> line(length);
    for (int l = 0; l < lines; ++l) {
        int *first = plane.data() + l * lineStep;
        for (int i = 0; i < length; ++i)
            line[i] = first[i * step];
        // The running sum starts as the window around pixel 0. Its missing left half is treated as
        // zero.
        long sum = 0;
        for (int i = 0; i <= reach && i < length; ++i)
            sum += line[i];
        for (int i = 0; i < length; ++i) {
            // The sum is always divided by the full width, including near edges, which is what
            // fades the shape into transparency there.
            first[i * step] = int(sum / width);
            if (i + reach + 1 < length)
                sum += line[i + reach + 1];
            // Slide the window one pixel: add the pixel entering on the right and drop the one
            // leaving on the left.
            if (i - reach >= 0)
                sum -= line[i - reach];
        }
    }
}

QImage blurredAlpha(const QImage &coverage, qreal sigma)
{
    const int w = coverage.width();
    const int h = coverage.height();
    std::vector<int> plane(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar *row = coverage.constScanLine(y);
        for (int x = 0; x < w; ++x)
            plane[std::size_t(y) * w + x] = row[x];
    }
    // Each box width is applied across rows and then down columns before the next width.
    for (const int width : boxWidths(sigma)) {
        boxBlur(plane, h, w, w, 1, width);
        boxBlur(plane, w, h, 1, w, width);
    }
    QImage result(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        uchar *row = result.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar(plane[std::size_t(y) * w + x]);
    }
    return result;
}

} // namespace

DropShadow::DropShadow(qreal blurRadius, QPointF offset)
    : blurRadius_(blurRadius)
    , offset_(offset)
{
}

QMargins DropShadow::margins() const
{
    // Half the blur radius is the standard deviation, so 1.5 × radius is three of them. For radius
    // 8 and offset (0, 4), the margins are 12, 8, 12, 16.
    const int reach = qCeil(1.5 * blurRadius_); // three standard deviations
    return { qMax(0, reach - qFloor(offset_.x())), qMax(0, reach - qFloor(offset_.y())),
             qMax(0, reach + qCeil(offset_.x())), qMax(0, reach + qCeil(offset_.y())) };
}

void DropShadow::paint(QPainter &painter, const RoundedShape &shape, const QColor &color)
{
    // Without a device, a ratio of 1 is assumed.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int reach = qCeil(1.5 * blurRadius_);
    const QSizeF size = shape.rect().size();
    if (image_.isNull() || size != imageShapeSize_ || shape.radius() != imageRadius_ || color != imageColor_
        || ratio != imageRatio_) {
        // The mask is in device pixels, and a reach of padding on each side leaves room for the
        // blur to spread.
        const QSize pixels = ((size + QSizeF(2 * reach, 2 * reach)) * ratio).toSize();
        QImage coverage(pixels, QImage::Format_Alpha8);
        coverage.fill(0);
        {
            QPainter shapePainter(&coverage);
            shapePainter.scale(ratio, ratio);
            // The shape is drawn in logical units after scaling, offset by the padding so its blur
            // stays inside the image.
            RoundedShape(QRectF(QPointF(reach, reach), size), shape.radius()).fill(shapePainter, Qt::black);
        }
        // The image is in device pixels, so the standard deviation is scaled by the ratio as well.
        const QImage alpha = blurredAlpha(coverage, blurRadius_ / 2 * ratio);
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.fill(color);
        {
            QPainter tint(&image_);
            // DestinationIn keeps the solid colour only where the blurred mask has alpha, scaling
            // it by that alpha.
            tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            tint.drawImage(0, 0, alpha);
        }
        // With the ratio set, drawImage places the image at its logical size.
        image_.setDevicePixelRatio(ratio);
        imageShapeSize_ = size;
        imageRadius_ = shape.radius();
        imageColor_ = color;
        imageRatio_ = ratio;
    }
    // The image is drawn back by the padding and moved by the offset, so the blurred shape sits
    // under the shape, shifted.
    painter.drawImage(shape.rect().topLeft() + offset_ - QPointF(reach, reach), image_);
}

} // namespace velmora
