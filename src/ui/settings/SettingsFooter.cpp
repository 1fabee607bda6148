/*
 * Draws the footer line from caption labels, a painted heart and an OpenSSH link button. The heart
 * reads its scale from the footer through a callback. A sequence of four animations changes that
 * scale on the footer's first show, and only when animations are enabled. Clicks on the link are
 * passed on as linkClicked.
 */
#include "settings/SettingsFooter.h"

#include "kit/look/FocusRing.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/StateAnimation.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <functional>
#include <utility>

namespace velmora {

namespace {

const QColor heartColor = QColor::fromRgbF(0.64f, 0.12f, 0.20f);
constexpr int heartPadding = 2;

// The PlaceholderText palette role gives the words the palette's dimmed text colour.
QLabel *footerText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fontFor(FontRole::caption));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The heart, painted at its current scale about its centre.
class HeartView : public QWidget {
public:
    explicit HeartView(std::function<qreal()> scale)
        : scale_(std::move(scale))
    {
        // The box is the caption pixel size plus 2 px on each side wide, and one caption line
        // tall, so the heart sits in the text's line.
        const int size = fontFor(FontRole::caption).pixelSize();
        setFixedSize(size + 2 * heartPadding, QFontMetrics(fontFor(FontRole::caption)).height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Smooth sampling keeps the scaled symbol from looking jagged at scales such as 1.26.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Translating to the centre, scaling and translating back makes the heart grow in place
        // rather than toward the bottom right.
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(scale_(), scale_());
        painter.translate(-centre);
        Symbol::paint(painter, rect(), QStringLiteral("heart.fill"), fontFor(FontRole::caption).pixelSize(),
                      heartColor);
    }

private:
    std::function<qreal()> scale_;
};

// "OpenSSH", underlined in the accent colour. It keeps a little room around its text for the
// focus ring.
class FooterLink : public QAbstractButton {
public:
    FooterLink()
    {
        QFont font = fontFor(FontRole::caption);
        font.setUnderline(true);
        setFont(font);
        setText(QStringLiteral("OpenSSH"));
        setCursor(Qt::PointingHandCursor);
        // Tab focus only, so a mouse click does not give the link focus or a ring.
        setFocusPolicy(Qt::TabFocus);
    }

    // The text's advance and line height, plus 3 px on every side, which leaves room for the focus
    // ring.
    [[nodiscard]] QSize sizeHint() const override
    {
        return { fontMetrics().horizontalAdvance(text()) + 2 * ringRoom, fontMetrics().height() + 2 * ringRoom };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Theme theme = Theme::of(this);
        QPainter painter(this);
        painter.setPen(theme.color(ColorRole::accent));
        // The text is drawn by hand in the accent colour; the underline comes from the font set in
        // the constructor.
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        // The ring is drawn only when showsFocusRing allows it, around the whole widget with 4 px
        // corners.
        if (showsFocusRing(this))
            paintFocusRing(painter, RoundedShape(rect(), 4), theme);
    }

private:
    static constexpr int ringRoom = 3;
};

} // namespace

SettingsFooter::SettingsFooter(QWidget *parent)
    : QWidget(parent)
    , heart_(new HeartView([this] { return heartScale_; }))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *link = new FooterLink;
    link->setObjectName(QStringLiteral("openSSHLink"));
    connect(link, &QAbstractButton::clicked, this, &SettingsFooter::linkClicked);
    layout->addWidget(footerText(QStringLiteral("Made with")));
    layout->addWidget(heart_);
    // The link's room around its text makes the spaces beside it.
    layout->addWidget(footerText(QStringLiteral("for")));
    layout->addWidget(link);
    layout->addWidget(footerText(QStringLiteral("users.")));

    // A double beat that ends at the rest size.
    struct Step {
        qreal to;
        int milliseconds;
    };
    // The scale goes 1 to 1.26 to 1.06 to 1.22 to 1.0, over 180 + 120 + 160 + 220 = 680 ms. That
    // makes two swells with a dip between them, ending at rest.
    static constexpr Step steps[] = { { 1.26, 180 }, { 1.06, 120 }, { 1.22, 160 }, { 1.0, 220 } };
    // Each step starts where the previous one ended, so the chained values never jump.
    qreal from = 1.0;
    for (const Step &step : steps) {
        // Parented to beat_, which owns the step animations and deletes them with itself.
        auto *animation = new QVariantAnimation(&beat_);
        animation->setStartValue(from);
        animation->setEndValue(step.to);
        animation->setDuration(step.milliseconds);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        // Every value change goes to setHeartScale, which repaints the heart.
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setHeartScale(value.toReal()); });
        beat_.addAnimation(animation);
        from = step.to;
    }
}

QUrl SettingsFooter::linkUrl() { return QUrl(QStringLiteral("https://www.openssh.com")); }

void SettingsFooter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The footer is made with its tab: its first showing is the tab's. Later ones are the window's
    // coming back from the tray or from being minimized.
    if (!std::exchange(shownBefore_, true))
        animateHeartBeat();
}

void SettingsFooter::animateHeartBeat()
{
    // Stopping and resetting to 1 first means the beat starts from rest. With animations disabled,
    // the heart simply stays at 1.
    beat_.stop();
    setHeartScale(1);
    if (StateAnimation::animationsEnabled())
        beat_.start();
}

void SettingsFooter::setHeartScale(qreal scale)
{
    heartScale_ = scale;
    // update() schedules a repaint, in which paintEvent reads the new scale through the callback.
    heart_->update();
}

} // namespace velmora
