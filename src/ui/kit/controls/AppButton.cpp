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
    setSizePolicy(expands ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&hover_, &HoverTracker::hoveredChanged, &hoverAnimation_, &StateAnimation::setOn);
    pressAnimation_.followPressed(this);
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
    return { 2 * horizontalPadding + icon + title, buttonHeight };
}

QSize AppButton::minimumSizeHint() const
{
    // A layout may shrink the title to its smallest size, never cut it: only a width the caller
    // fixes below this cuts a title.
    const int icon = systemImage_ ? iconFrame + iconSpacing : 0;
    const int title = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title_) * smallestTitleScale));
    return { 2 * horizontalPadding + icon + title, buttonHeight };
}

AppButton::Look AppButton::lookFor(bool hovered, bool pressed) const
{
    const Theme theme = Theme::of(this);
    const bool dark = theme.isDark();
    const bool enabled = isEnabled();
    const auto white = [&](qreal opacity) { return theme.color(ColorRole::white, opacity); };
    const auto neutralBorder = [&](qreal lightOpacity, qreal darkOpacity) {
        return dark ? white(darkOpacity) : theme.color(ColorRole::black, lightOpacity);
    };

    switch (tone_) {
    case AppButtonTone::secondary:
        return {
            theme.color(enabled ? ColorRole::primary : ColorRole::secondary),
            pressed   ? theme.color(ColorRole::accent, dark ? 0.22 : 0.14)
                : hovered ? theme.hoverFill()
                          : theme.color(ColorRole::controlBackground),
            !enabled               ? theme.color(ColorRole::separator, 0.24)
                : pressed || hovered ? neutralBorder(0.18, 0.3)
                                     : neutralBorder(0.12, 0.2),
        };
    case AppButtonTone::primary: {
        const QColor accent = theme.color(ColorRole::accent);
        const QColor hoveredAccent = dark ? Theme::mix(accent, Qt::white, 0.12) : Theme::mix(accent, Qt::black, 0.1);
        return {
            !enabled  ? white(0.82)
                : pressed ? white(0.92)
                          : white(1.0),
            !enabled  ? theme.color(ColorRole::accent, 0.42)
                : pressed ? theme.color(ColorRole::accent, dark ? 0.82 : 0.78)
                : hovered ? hoveredAccent
                          : accent,
            !enabled || pressed ? white(0.16)
                : hovered       ? white(0.36)
                                : white(0.24),
        };
    }
    case AppButtonTone::destructive:
        return {
            theme.color(enabled ? ColorRole::red : ColorRole::secondary),
            pressed   ? theme.color(ColorRole::red, dark ? 0.22 : 0.14)
                : hovered ? theme.color(ColorRole::red, dark ? 0.16 : 0.09)
                          : theme.color(ColorRole::controlBackground),
            !enabled               ? theme.color(ColorRole::separator, 0.24)
                : pressed || hovered ? theme.color(ColorRole::red, 0.44)
                                     : theme.color(ColorRole::red, 0.28),
        };
    }
    Q_UNREACHABLE();
}

void AppButton::updateShadow()
{
    // Only an enabled primary button in light appearance casts a shadow, and not while pressed.
    const bool casts = tone_ == AppButtonTone::primary && isEnabled() && !Theme::of(this).isDark()
        && pressAnimation_.progress() == 0.0;
    if (!casts) {
        if (graphicsEffect())
            setGraphicsEffect(nullptr);
        return;
    }
    if (!graphicsEffect()) {
        auto *shadow = new QGraphicsDropShadowEffect;
        shadow->setColor(QColor(0, 0, 0, qRound(0.12 * 255)));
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
    const Look press = lookFor(hovered > 0.5, true);
    const auto animated = [&](QColor Look::*part) {
        return Theme::mix(Theme::mix(rest.*part, hover.*part, hovered), press.*part, pressed);
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal scale = 1.0 - 0.015 * pressed;
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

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
        p.drawText(QRectF(0, -lineHeight / 2, title.width / title.scale + 1, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title.text);
    });
}

} // namespace velmora
