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

struct KindColors {
    QRgb fillLight, fillDark, borderLight, borderDark;
};

constexpr QRgb rgb(double r, double g, double b) { return qRgb(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5)); }

KindColors colorsOf(AppNotificationKind kind)
{
    switch (kind) {
    case AppNotificationKind::success:
        return { rgb(0.88, 0.98, 0.90), rgb(0.08, 0.32, 0.16), rgb(0.52, 0.82, 0.58), rgb(0.18, 0.58, 0.28) };
    case AppNotificationKind::warning:
        return { rgb(1.0, 0.96, 0.83), rgb(0.34, 0.24, 0.06), rgb(0.94, 0.78, 0.34), rgb(0.86, 0.68, 0.18) };
    case AppNotificationKind::danger:
        return { rgb(1.0, 0.90, 0.90), rgb(0.38, 0.08, 0.08), rgb(0.90, 0.54, 0.52), rgb(0.72, 0.18, 0.16) };
    }
    Q_UNREACHABLE();
}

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
    line_ = ElidedLabel::singleLine(notification_.message);
    setAccessibleName(notification_.message);
    updateGeometry();
    update();
}

void NotificationBannerView::setPresence(qreal presence)
{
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
    return { qMin(maximumCapsuleWidth, 2 * horizontalPadding + content),
             2 * verticalPadding + qMax(symbolFrame, qCeil(metrics.height())) };
}

QSize NotificationBannerView::sizeHint() const { return capsuleSizeHint().grownBy(shadowMargins()); }

QRect NotificationBannerView::capsuleRect() const { return rect().marginsRemoved(shadowMargins()); }

QRectF NotificationBannerView::messageRect() const
{
    const QRect capsule = capsuleRect();
    return QRectF(capsule.left() + horizontalPadding + symbolFrame + spacing, capsule.top(),
                  qMax(0, capsule.width() - 2 * horizontalPadding - symbolFrame - spacing), capsule.height());
}

QString NotificationBannerView::displayedMessage() const
{
    return QFontMetrics(messageFont()).elidedText(line_, Qt::ElideRight, int(messageRect().width()));
}

QColor NotificationBannerView::tint(AppNotificationKind kind, const Theme &theme)
{
    switch (kind) {
    case AppNotificationKind::success:
        return theme.color(ColorRole::green);
    case AppNotificationKind::warning:
        return theme.color(ColorRole::yellow);
    case AppNotificationKind::danger:
        return theme.color(ColorRole::red);
    }
    Q_UNREACHABLE();
}

QColor NotificationBannerView::fill(AppNotificationKind kind, Appearance appearance)
{
    const KindColors colors = colorsOf(kind);
    return QColor(appearance == Appearance::dark ? colors.fillDark : colors.fillLight);
}

QColor NotificationBannerView::border(AppNotificationKind kind, Appearance appearance)
{
    const KindColors colors = colorsOf(kind);
    return QColor(appearance == Appearance::dark ? colors.borderDark : colors.borderLight);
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
        shadow_.paint(face, capsule, QColor(0, 0, 0, qRound((theme.isDark() ? 0.32 : 0.14) * 255)));
        capsule.fill(face, fill(notification_.kind, theme.appearance()));
        capsule.strokeInside(face, border(notification_.kind, theme.appearance()));

        // Symbol and message are centred together; a message that is cut fills the capsule.
        const QString message = displayedMessage();
        const QRectF available = messageRect();
        const qreal messageWidth = qMin(QFontMetricsF(font()).horizontalAdvance(message), available.width());
        const qreal left = capsuleRect().x() + (capsuleRect().width() - (symbolFrame + spacing + messageWidth)) / 2;
        const QRectF symbol(left, available.top() + (available.height() - symbolFrame) / 2, symbolFrame, symbolFrame);
        Symbol::paint(face, symbol, systemImage(notification_.kind), symbolSize, tint(notification_.kind, theme));
        face.setPen(theme.color(ColorRole::primary));
        face.drawText(QRectF(symbol.right() + spacing, available.top(), available.right() - symbol.right(), available.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, message);
    });
}

} // namespace velmora
