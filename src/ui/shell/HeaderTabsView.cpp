/*
 * Builds the window header: a rounded track holding one checkable button per AppTab in an
 * exclusive group, plus a read-only badge that shares the track's grid cell. Each button paints
 * itself through the toolbar button style: a shadowed accent fill when checked, or a hover fill
 * that fades with the hover animation, then its symbol and a title shortened to fit. Selection
 * flows both ways. Checking a button or pressing its shortcut writes the model, and the model's
 * selectedTabChanged checks the matching button.
 */
#include "shell/HeaderTabsView.h"

#include "AppModel.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QtMath>

#include <algorithm>

namespace velmora {

namespace {

// Shared by the track, the selection and the hit test, so clicks follow the drawn corners.
constexpr qreal cornerRadius = 7;
// The box the symbol is laid out in, the size it is painted at, and the gap before the title.
constexpr int symbolFrame = 16;
constexpr int symbolSize = 13;
constexpr int symbolSpacing = 9;
// The bounds within which displayedTitle shrinks the side padding as the title grows.
constexpr int fullPadding = 16;
constexpr int narrowPadding = 4;
constexpr int pickerSpacing = 6;
constexpr int pickerPadding = 4;

QString objectNameFor(AppTab tab) { return QStringLiteral("headerTab-") + rawValue(tab); }

// The track behind the tab buttons.
class HeaderTabPicker : public QWidget {
public:
    explicit HeaderTabPicker(QWidget *parent)
        : QWidget(parent)
    {
        // The buttons' shadow margins make up the padding and the spacing.
        constexpr int margin = pickerPadding - HeaderTabButton::shadowMargin;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(margin, margin, margin, margin);
        row->setSpacing(pickerSpacing - 2 * HeaderTabButton::shadowMargin);
        // The track is exactly as large as its buttons, and the grid centres it.
        row->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Theme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const RoundedShape track(rect(), cornerRadius);
        track.fill(painter, theme.color(ColorRole::controlBackground));
        track.strokeInside(painter, theme.color(ColorRole::primary, 0.08));
    }
};

void paintSelection(QPainter &painter, const Theme &theme, const QRectF &frame)
{
    // A shadow of radius 2 one pixel down: two soft layers under the fill.
    const QColor shadow = theme.color(ColorRole::tabShadow);
    // The outer layer is one pixel larger each way, with a matching radius, at half the shadow's
    // opacity, which softens the shadow's edge.
    RoundedShape(frame.translated(0, 1).adjusted(-1, -1, 1, 1), cornerRadius + 1)
        .fill(painter, Theme::withOpacity(shadow, 0.5));
    RoundedShape(frame.translated(0, 1), cornerRadius).fill(painter, shadow);
    const RoundedShape selection(frame, cornerRadius);
    selection.fill(painter, theme.color(ColorRole::accentFill));
    selection.strokeInside(painter, theme.color(ColorRole::tabSelectionBorder));
}

// A pale success-coloured capsule with a checkmark and a title, shown by HeaderTabsView only while
// read-only mode is on.
class HeaderReadOnlyModeBadge : public QWidget {
public:
    explicit HeaderReadOnlyModeBadge(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("readOnlyModeBadge"));
        setAccessibleName(QStringLiteral("Read-only mode is enabled"));
        setFont(systemFont(12, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        // Example: a 40-pixel title gives 8 + 12 + 5 + 40 + 8 = 73 wide; the height is the taller
        // of symbol and text, plus 4 above and below.
        return { horizontalPadding + symbolSize + spacing + metrics.horizontalAdvance(title()) + horizontalPadding,
                 verticalPadding + std::max(symbolSize, metrics.height()) + verticalPadding };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Theme theme = Theme::of(this);
        const QColor success = theme.color(ColorRole::success);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        RoundedShape::capsule(rect()).fill(painter, Theme::withOpacity(success, 0.14));
        const QRect symbolRect(horizontalPadding, (height() - symbolSize) / 2, symbolSize, symbolSize);
        Symbol::paint(painter, symbolRect, QStringLiteral("checkmark.circle.fill"), symbolSize, success);
        painter.setPen(success);
        // QRect::right() is one less than left plus width, so the +1 starts the text exactly
        // `spacing` after the symbol.
        painter.drawText(rect().adjusted(symbolRect.right() + 1 + spacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         title());
    }

private:
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 4;
    static constexpr int symbolSize = 12;
    static constexpr int spacing = 5;

    static QString title() { return QStringLiteral("Read-only"); }
};

} // namespace

HeaderTabButton::HeaderTabButton(AppTab tab, QWidget *parent)
    : QAbstractButton(parent)
    , tab_(tab)
    , hover_(this)
    , hoverAnimation_(this)
    , style_(this)
{
    setObjectName(objectNameFor(tab));
    setAccessibleName(accessibilityLabel(tab));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFont(systemFont(13, QFont::DemiBold));
    // Every tab button gets the same fixed size, whatever its title; long titles are elided
    // instead of widening the button.
    setFixedSize(sizeHint());
    // The hover tracker drives the animation whose progress paintEvent reads for the hover fill.
    connect(&hover_, &HoverTracker::hoveredChanged, &hoverAnimation_, &StateAnimation::setOn);
}

QSize HeaderTabButton::sizeHint() const
{
    // 142 + 2 * 3 = 148 wide by 34 + 2 * 3 = 40 high.
    return frameSize + QSize(2 * shadowMargin, 2 * shadowMargin);
}

QRect HeaderTabButton::frame() const
{
    return rect().adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
}

QString HeaderTabButton::displayedTitle() const
{
    const QString title = velmora::title(tab_);
    const int symbolSpan = symbolFrame + symbolSpacing;
    const int width = frameSize.width();
    const int titleWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(title));
    // Example with the 25-pixel symbol span: a 60-pixel title gives (142 - 25 - 60) / 2 = 28,
    // clamped to 16, leaving 85 pixels, so it is whole. A 100-pixel title gives padding 8 and 101
    // pixels, so it still fits. A 120-pixel title gives -1, clamped to 4, leaving 109 pixels, so
    // it is elided.
    const int padding = std::clamp((width - symbolSpan - titleWidth) / 2, narrowPadding, fullPadding);
    return fontMetrics().elidedText(title, Qt::ElideRight, width - 2 * padding - symbolSpan);
}

bool HeaderTabButton::hitButton(const QPoint &pos) const
{
    // Clicks in the shadow margin or outside the rounded corners do not press the button.
    return RoundedShape(frame(), cornerRadius).path().contains(pos);
}

void HeaderTabButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    style_.paint(painter, rect(), [&](QPainter &face) {
        const QRect frame = this->frame();
        // The selected tab never shows the hover fill.
        if (isChecked()) {
            paintSelection(face, theme, frame);
        } else if (isEnabled() && hoverAnimation_.progress() > 0) {
            // The fill's opacity follows the animation's progress, so it fades in and out with
            // hover.
            RoundedShape(frame, cornerRadius).fill(face, theme.color(ColorRole::tabHoverFill, hoverAnimation_.progress()));
        }

        const QColor foreground = theme.color(isChecked() ? ColorRole::selectedText : ColorRole::secondary);
        const QString shown = displayedTitle();
        const int textWidth = fontMetrics().horizontalAdvance(shown);
        // Symbol and title are centred as one group. Example: a 60-pixel title gives 3 + (142 - 25
        // - 60) / 2 = 31 as the symbol's left edge.
        const int left = frame.left() + (frame.width() - symbolFrame - symbolSpacing - textWidth) / 2;
        const QRect symbolRect(left, frame.top() + (frame.height() - symbolFrame) / 2, symbolFrame, symbolFrame);
        Symbol::paint(face, symbolRect, systemImage(tab_), symbolSize, foreground);
        face.setPen(foreground);
        face.drawText(QRect(symbolRect.right() + 1 + symbolSpacing, frame.top(), textWidth + 1, frame.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    });
}

HeaderTabsView::HeaderTabsView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , buttons_(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("headerTabs"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *picker = new HeaderTabPicker(this);
    // Checking one button unchecks the one checked before, so only one tab shows as selected.
    buttons_->setExclusive(true);
    for (const AppTab tab : allCases<AppTab>) {
        auto *button = new HeaderTabButton(tab, picker);
        picker->layout()->addWidget(button);
        // The id is int(tab), which button() uses to find it again.
        buttons_->addButton(button, int(tab));
        // A tab checked in any way selects it: a click, or the accessibility "Toggle" action,
        // which checks the button without clicking it. Following the model checks it too, and
        // then writes the tab that is selected already, which changes nothing.
        connect(button, &QAbstractButton::toggled, this, [this, tab](bool checked) {
            if (checked)
                model_.setSelectedTab(tab);
        });
        // The shortcut belongs to this widget with Qt's default window context, so it fires
        // wherever focus is in the window.
        auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+") + keyboardShortcut(tab)), this);
        connect(shortcut, &QShortcut::activated, this, [this, tab] { model_.setSelectedTab(tab); });
    }

    auto *badge = new HeaderReadOnlyModeBadge(this);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    // Both in one cell: the picker stays centred whether or not the badge shows.
    layout->addWidget(picker, 0, 0, Qt::AlignCenter);
    layout->addWidget(badge, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    const auto followReadOnlyMode = [this, badge] { badge->setVisible(model_.isReadOnlyModeEnabled()); };
    // Applied once now, then on each change; the badge as context ends the connection with it.
    followReadOnlyMode();
    connect(&model_, &AppModel::isReadOnlyModeEnabledChanged, badge, followReadOnlyMode);
    // Checks the model's current tab before any change arrives.
    followSelectedTab();
    connect(&model_, &AppModel::selectedTabChanged, this, &HeaderTabsView::followSelectedTab);
}

HeaderTabButton *HeaderTabsView::button(AppTab tab) const
{
    // Every AppTab got a button with this id in the constructor, and the group holds only
    // HeaderTabButtons, so the cast holds.
    return static_cast<HeaderTabButton *>(buttons_->button(int(tab)));
}

void HeaderTabsView::followSelectedTab() { button(model_.selectedTab())->setChecked(true); }

} // namespace velmora
