/*
 * Draws one notification as a capsule inside a widget enlarged by the shadow's margins.
 * setNotification keeps the message as a single line and asks for new layout; capsuleSizeHint
 * measures that line, and paintEvent fits it into messageRect, cutting it with an ellipsis when
 * the capsule is narrower than needed. presence both sets the drawing's opacity and is announced
 * through presenceChanged; at zero or below nothing is drawn.
 */
#include "kit/feedback/NotificationBannerView.h"

#include "kit/text/ElidedLabel.h"
#include "kit/look/FontRole.h"
#include "kit/look/OpacityLayer.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"

#include <QPainter>
#include <QtMath>

namespace velmora {

namespace {

constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 11;
constexpr int symbolFrame = 18;
constexpr int symbolSize = 17;
constexpr int spacing = 10;

QFont messageFont() { return systemFont(14, QFont::DemiBold); }

} // namespace

NotificationBannerView::NotificationBannerView(AppNotification notification, QWidget *parent)
    : QWidget(parent)
    , shadow_(18, QPointF(0, 8))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(messageFont());
    setNotification(std::move(notification));
}

void NotificationBannerView::setNotification(AppNotification notification)
{
    notification_ = std::move(notification);
    // The stored line, not the raw message, is what the size hint measures and the painting
    // elides.
    line_ = ElidedLabel::singleLine(notification_.message);
    setAccessibleName(notification_.message);
    updateGeometry();
    update();
}

void NotificationBannerView::setPresence(qreal presence)
{
    // An unchanged value neither repaints nor emits a redundant presenceChanged.
    if (presence == presence_)
        return;
    presence_ = presence;
    update();
    emit presenceChanged(presence);
}

QSize NotificationBannerView::capsuleSizeHint() const
{
    const QFontMetricsF metrics(messageFont());
    // Whole pixels rounded up: a message that fits must not be cut by rounding.
    const int content = symbolFrame + spacing + qCeil(metrics.horizontalAdvance(line_));
    // Example: a 200-pixel message gives 18 + 10 + 200 = 228 of content and 260 with padding; a
    // long one stops at 420 and displayedMessage cuts it. Height is 22 plus the taller of the
    // 18-pixel symbol frame and the font's line height.
    return { qMin(maximumCapsuleWidth, 2 * horizontalPadding + content),
             2 * verticalPadding + qMax(symbolFrame, qCeil(metrics.height())) };
}

QSize NotificationBannerView::sizeHint() const { return capsuleSizeHint().grownBy(shadowMargins()); }

QRect NotificationBannerView::capsuleRect() const { return rect().marginsRemoved(shadowMargins()); }

QRectF NotificationBannerView::messageRect() const
{
    const QRect capsule = capsuleRect();
    // The text column starts after the left padding, symbol and gap and ends at the right padding;
    // qMax keeps its width from going negative in a very narrow capsule.
    return QRectF(capsule.left() + horizontalPadding + symbolFrame + spacing, capsule.top(),
                  qMax(0, capsule.width() - 2 * horizontalPadding - symbolFrame - spacing), capsule.height());
}

QString NotificationBannerView::displayedMessage() const
{
    // Elides to the whole-pixel width of messageRect in the same font the widget draws with.
    return QFontMetrics(messageFont()).elidedText(line_, Qt::ElideRight, int(messageRect().width()));
}

NotificationBannerView::KindRoles NotificationBannerView::rolesOf(AppNotificationKind kind)
{
    switch (kind) {
    case AppNotificationKind::success:
        return { ColorRole::successBannerFill, ColorRole::successBannerBorder, ColorRole::successBannerSymbol };
    case AppNotificationKind::warning:
        return { ColorRole::warningBannerFill, ColorRole::warningBannerBorder, ColorRole::warningBannerSymbol };
    case AppNotificationKind::danger:
        return { ColorRole::dangerBannerFill, ColorRole::dangerBannerBorder, ColorRole::dangerBannerSymbol };
    }
    Q_UNREACHABLE();
}

void NotificationBannerView::paintEvent(QPaintEvent *)
{
    if (presence_ <= 0)
        return;
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    // One layer, so that the shadow does not show through the capsule while it fades.
    paintInLayer(painter, rect(), presence_, [&](QPainter &face) {
        const RoundedShape capsule = RoundedShape::capsule(capsuleRect());
        const KindRoles roles = rolesOf(notification_.kind);
        shadow_.paint(face, capsule, theme.color(ColorRole::bannerShadow));
        capsule.fill(face, theme.color(roles.fill));
        capsule.strokeInside(face, theme.color(roles.border));

        // Symbol and message are centred together; a message that is cut fills the capsule.
        const QString message = displayedMessage();
        const QRectF available = messageRect();
        // The drawn text's width, capped at the column, so an elided message counts as filling it.
        const qreal messageWidth = qMin(QFontMetricsF(font()).horizontalAdvance(message), available.width());
        // Example: a capsule 300 wide at x 10 with a 150-pixel message leaves 300 − 178 = 122, so
        // the symbol starts at 10 + 61 = 71. When elided, left works out to x + 16, the padding
        // edge.
        const qreal left = capsuleRect().x() + (capsuleRect().width() - (symbolFrame + spacing + messageWidth)) / 2;
        const QRectF symbol(left, available.top() + (available.height() - symbolFrame) / 2, symbolFrame, symbolFrame);
        Symbol::paint(face, symbol, systemImage(notification_.kind), symbolSize, theme.color(roles.symbol));
        face.setPen(theme.color(ColorRole::primary));
        // The text is left-aligned, so it starts one gap after wherever the symbol was centred to.
        face.drawText(QRectF(symbol.right() + spacing, available.top(), available.right() - symbol.right(), available.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, message);
    });
}

} // namespace velmora
