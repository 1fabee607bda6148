/*
 * Paints the app's push button as a rounded surface, an optional symbol and a title. Colours come
 * from the tone, blended between rest, hover and press by two animations. Sizing and painting
 * share one width rule: the title shrinks toward 90 % before it is cut with an ellipsis. The
 * minimum size hint reserves exactly the 90 % width. A drop shadow is added or removed as the
 * enabled, palette and press states change.
 */
#include "kit/controls/AppButton.h"

#include "kit/look/FocusRing.h"
#include "kit/look/FontRole.h"
#include "kit/look/OpacityLayer.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int horizontalPadding = 14;
constexpr int iconFrame = 16;
constexpr int symbolSize = 13;
constexpr int iconSpacing = 8;
constexpr qreal cornerRadius = 7;
// This is the smallest scale the title shrinks to before titleLayout starts eliding.
constexpr qreal smallestTitleScale = 0.9;

QFont titleFont() { return systemFont(13, QFont::Medium); }

} // namespace

struct AppButton::Look {
    QColor foreground;
    QColor background;
    QColor border;
};

AppButton::AppButton(const QString &title, std::optional<QString> systemImage, AppButtonTone tone, bool expands,
                     QWidget *parent)
    : QAbstractButton(parent)
    , title_(title)
    , systemImage_(std::move(systemImage))
    , tone_(tone)
    , expands_(expands)
    , hover_(this)
    , hoverAnimation_(this)
    , pressAnimation_(this)
{
    // The title is kept out of QAbstractButton::setText, which would turn an "&" of a title such
    // as "Add to Agent & Keyring" into a keyboard shortcut.
    setAccessibleName(title_);
    setFont(titleFont());
    setFocusPolicy(Qt::TabFocus);
    // An expanding button grows with its row; otherwise it never grows past its size hint.
    setSizePolicy(expands ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&hover_, &HoverTracker::hoveredChanged, &hoverAnimation_, &StateAnimation::setOn);
    pressAnimation_.followPressed(this);
    // The shadow is dropped as soon as a press begins and comes back once the press animation
    // returns to 0.
    connect(&pressAnimation_, &StateAnimation::progressChanged, this, &AppButton::updateShadow);
    updateShadow();
}

void AppButton::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    setAccessibleName(title_);
    updateGeometry();
    update();
}

void AppButton::setSystemImage(std::optional<QString> systemImage)
{
    if (systemImage == systemImage_)
        return;
    systemImage_ = std::move(systemImage);
    updateGeometry();
    update();
}

QSize AppButton::sizeHint() const
{
    const int icon = systemImage_ ? iconFrame + iconSpacing : 0;
    // Rounded up from the title's exact width, which the title is laid out by: the whole-pixel
    // width may be a fraction short of it, and the title would shrink at the size asked for.
    const int title = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title_)));
    // A 100-pixel title with a symbol asks for 28 + 24 + 100 = 152 pixels.
    return { 2 * horizontalPadding + icon + title, buttonHeight };
}

QSize AppButton::minimumSizeHint() const
{
    // A layout may shrink the title to its smallest size, never cut it: only a width the caller
    // fixes below this cuts a title.
    const int icon = systemImage_ ? iconFrame + iconSpacing : 0;
    // The same title's minimum is 28 + 24 + 90 = 142, which keeps it whole at 90 %.
    const int title = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title_) * smallestTitleScale));
    return { 2 * horizontalPadding + icon + title, buttonHeight };
}

// Gives the colours for one hover and press state; paintEvent blends three of these.
AppButton::Look AppButton::lookFor(bool hovered, bool pressed) const
{
    const Theme theme = Theme::of(this);
    const bool enabled = isEnabled();

    switch (tone_) {
    case AppButtonTone::secondary:
        return {
            theme.color(enabled ? ColorRole::primary : ColorRole::secondary),
            theme.color(pressed ? ColorRole::pressedFill : hovered ? ColorRole::hoverFill : ColorRole::controlBackground),
            !enabled               ? theme.color(ColorRole::separator, 0.24)
                : pressed || hovered ? theme.color(ColorRole::controlHoverBorder)
                                     : theme.color(ColorRole::controlBorder),
        };
    case AppButtonTone::primary:
        return {
            theme.color(ColorRole::selectedText, !enabled ? 0.82 : pressed ? 0.92 : 1.0),
            !enabled  ? theme.color(ColorRole::accentFill, 0.42)
                : pressed ? theme.color(ColorRole::accentFillPressed)
                : hovered ? theme.color(ColorRole::accentFillHover)
                          : theme.color(ColorRole::accentFill),
            theme.color(ColorRole::selectedText, !enabled || pressed ? 0.16 : hovered ? 0.36 : 0.24),
        };
    case AppButtonTone::destructive:
        return {
            theme.color(enabled ? ColorRole::danger : ColorRole::secondary),
            theme.color(pressed   ? ColorRole::dangerPressedFill
                            : hovered ? ColorRole::dangerHoverFill
                                      : ColorRole::controlBackground),
            !enabled               ? theme.color(ColorRole::separator, 0.24)
                : pressed || hovered ? theme.color(ColorRole::danger, 0.44)
                                     : theme.color(ColorRole::danger, 0.28),
        };
    }
    Q_UNREACHABLE();
}

void AppButton::updateShadow()
{
    // Only an enabled primary button casts a shadow, where the appearance has one, and not while
    // pressed.
    const QColor shadowColor = Theme::of(this).color(ColorRole::buttonShadow);
    // A theme whose shadow colour is fully transparent means no effect at all.
    const bool casts = tone_ == AppButtonTone::primary && isEnabled() && shadowColor.alpha() > 0
        && pressAnimation_.progress() == 0.0;
    if (!casts) {
        if (graphicsEffect())
            setGraphicsEffect(nullptr);
        return;
    }
    if (!graphicsEffect()) {
        auto *shadow = new QGraphicsDropShadowEffect;
        shadow->setColor(shadowColor);
        shadow->setBlurRadius(2);
        shadow->setOffset(0, 0.5);
        setGraphicsEffect(shadow);
    }
}

void AppButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        updateShadow();
    QAbstractButton::changeEvent(event);
}

AppButton::TitleLayout AppButton::titleLayout() const
{
    const QFontMetricsF metrics(font());
    const qreal icon = systemImage_ ? iconFrame + iconSpacing : 0;
    const qreal room = std::max(0.0, width() - 2.0 * horizontalPadding - icon);
    const qreal fullWidth = metrics.horizontalAdvance(title_);
    // With 80 pixels of room and a 100-pixel title, the scale is max(0.9, 0.8) = 0.9. Since 90 >
    // 80, the title is elided to 80 / 0.9 ≈ 89 unscaled pixels.
    const qreal scale = fullWidth <= room ? 1.0 : std::max(smallestTitleScale, room / fullWidth);
    const QString text = fullWidth * scale <= room ? title_ : metrics.elidedText(title_, Qt::ElideRight, room / scale);
    return { text, scale, std::min(metrics.horizontalAdvance(text) * scale, room) };
}

void AppButton::paintEvent(QPaintEvent *)
{
    const qreal hovered = hoverAnimation_.progress();
    const qreal pressed = pressAnimation_.progress();
    const Look rest = lookFor(false, false);
    const Look hover = lookFor(true, false);
    // Under a press, the look is the hovered or the rest one depending on which the hover
    // animation is nearer to.
    const Look press = lookFor(hovered > 0.5, true);
    const auto animated = [&](QColor Look::*part) {
        // Colours blend from rest toward hover by the hover progress, then toward the press look
        // by the press progress.
        return Theme::mix(Theme::mix(rest.*part, hover.*part, hovered), press.*part, pressed);
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // A full press scales the whole button down by 1.5 % around its centre.
    const qreal scale = 1.0 - 0.015 * pressed;
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    // A disabled button is drawn at 62 % opacity as a single layer, so overlapping parts do not
    // darken.
    paintInLayer(painter, rect(), isEnabled() ? 1.0 : 0.62, [&](QPainter &p) {
        const RoundedShape shape(rect(), cornerRadius);
        shape.fill(p, animated(&Look::background));
        shape.strokeInside(p, animated(&Look::border));
        if (showsFocusRing(this))
            paintFocusRing(p, shape, Theme::of(this), tone_ == AppButtonTone::primary);

        // The symbol and the title, centred together.
        const QColor foreground = animated(&Look::foreground);
        const TitleLayout title = titleLayout();
        const qreal icon = systemImage_ ? iconFrame + iconSpacing : 0;
        // The symbol and title are centred as one block, using the title's drawn, possibly shrunk,
        // width.
        qreal x = (width() - icon - title.width) / 2;
        const qreal middle = height() / 2.0;
        if (systemImage_) {
            Symbol::paint(p, QRectF(x, middle - iconFrame / 2.0, iconFrame, iconFrame), *systemImage_, symbolSize, foreground);
            x += icon;
        }
        const qreal lineHeight = QFontMetricsF(font()).height();
        p.setPen(foreground);
        p.translate(x, middle);
        p.scale(title.scale, title.scale);
        // After p.scale, the width is in unscaled units, so title.width is divided by the scale;
        // one pixel more absorbs rounding.
        p.drawText(QRectF(0, -lineHeight / 2, title.width / title.scale + 1, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title.text);
    });
}

} // namespace velmora
