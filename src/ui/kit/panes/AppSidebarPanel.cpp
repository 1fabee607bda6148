/*
 * Builds a fixed-width sidebar column: a header row with a title, a clickable path label and any
 * trailing actions, then one replaceable content widget, then a footer centred between two
 * stretches. RevealPathLabel turns its hover state and the canRevealPath flag into a highlight, a
 * pointing-hand cursor and a revealRequested signal, which the panel forwards as
 * revealPathRequested. setContent and setFooter insert at fixed index 1, so the header must sit in
 * the column before the footer row, and the footer row's two stretches must already exist.
 * SidebarRefreshButton disables and fades itself while loading and holds back its hover until the
 * pointer re-enters.
 */
#include "kit/panes/AppSidebarPanel.h"

#include "kit/lists/AppListView.h"
#include "kit/text/ElidedLabel.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/controls/SearchField.h"
#include "kit/look/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Used both as the layout margins and to grow the size hints, so the hints match what the layout
// reserves.
constexpr QMargins pathPadding(1, 2, 1, 2);
constexpr qreal pathCornerRadius = 6;
constexpr int headerHeight = 32;
constexpr int sectionSpacing = 14;
constexpr int headerSpacing = 10;
constexpr int searchSpacing = 10;
// Applied on top of the disabled look, so a loading tile is fainter than a merely disabled one.
constexpr qreal loadingOpacity = 0.45;

} // namespace

RevealPathLabel::RevealPathLabel(QWidget *parent)
    : QAbstractButton(parent)
    , text_(new ElidedLabel({}, Qt::ElideMiddle, this))
    , hover_(this, HoverTracker::Gate::always)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    text_->setFont(fontFor(FontRole::caption));
    // Presses pass through the text to the button, so clicked and hitButton see every click on the
    // label.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(pathPadding);
    layout->addWidget(text_);

    connect(&hover_, &HoverTracker::hoveredChanged, this, &RevealPathLabel::updateLook);
    // clicked fires whether or not the path is revealable; the check drops it when revealing is
    // off, so a plain path asks for nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (canRevealPath_)
            emit revealRequested();
    });
    // Sets the secondary colour before any hover change arrives.
    updateLook();
}

QString RevealPathLabel::path() const { return text_->text(); }

void RevealPathLabel::setPath(const QString &path) { text_->setText(path); }

void RevealPathLabel::setCanRevealPath(bool canReveal)
{
    // An unchanged value skips the cursor reset and the repaint.
    if (canReveal == canRevealPath_)
        return;
    canRevealPath_ = canReveal;
    // The widget's own cursor, not a pushed one: it cannot be left behind when the path stops
    // being a link under the pointer.
    if (canReveal)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    updateLook();
}

void RevealPathLabel::setHelpText(const QString &help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void RevealPathLabel::updateLook()
{
    // isHighlighted needs both hover and canRevealPath_, so a hovered path that cannot be revealed
    // stays secondary.
    text_->setColorRole(isHighlighted() ? ColorRole::primary : ColorRole::secondary);
    // Repaints the background, which paintEvent fills only while highlighted.
    update();
}

QSize RevealPathLabel::sizeHint() const
{
    // For example a 100x16 text hint becomes 102x20 (1+1 across, 2+2 down).
    return text_->sizeHint().grownBy(pathPadding);
}

QSize RevealPathLabel::minimumSizeHint() const { return text_->minimumSizeHint().grownBy(pathPadding); }

// Only points inside the rounded rectangle count, so the corners cut off by the 6-pixel radius do
// not click.
bool RevealPathLabel::hitButton(const QPoint &pos) const { return RoundedShape(rect(), pathCornerRadius).path().contains(pos); }

void RevealPathLabel::paintEvent(QPaintEvent *)
{
    if (!isHighlighted())
        return;
    QPainter painter(this);
    RoundedShape(rect(), pathCornerRadius).fill(painter, Theme::of(this).color(ColorRole::primary, 0.08));
}

// title_ and path_ are made without a parent; adding them to titleColumn, under header_, gives
// them one.
AppSidebarPanel::AppSidebarPanel(QWidget *parent)
    : SecondarySurfaceBackground(std::nullopt, parent)
    , column_(new QVBoxLayout(this))
    , header_(new QWidget(this))
    , headerRow_(new QHBoxLayout(header_))
    , title_(new ElidedLabel)
    , path_(new RevealPathLabel)
    , footerRow_(new QHBoxLayout)
{
    // 320 + 2 × 20 = 360 pixels.
    setFixedWidth(contentWidth + 2 * padding);
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(sectionSpacing);

    header_->setObjectName(QStringLiteral("sidebarHeader"));
    header_->setFixedHeight(headerHeight);
    headerRow_->setContentsMargins(0, 0, 0, 0);
    headerRow_->setSpacing(headerSpacing);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    QFont titleFont = fontFor(FontRole::subheadline);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setObjectName(QStringLiteral("sidebarTitle"));
    path_->setObjectName(QStringLiteral("sidebarPath"));
    titleColumn->addWidget(title_);
    titleColumn->addWidget(path_);
    // Stretch 1 lets the title column take the header's spare width, which pushes actions added
    // later to the right end.
    headerRow_->addLayout(titleColumn, 1);

    footerRow_->setContentsMargins(0, 0, 0, 0);
    // The two stretches flank index 1, where setFooter inserts, so the footer stays centred.
    footerRow_->addStretch(1);
    footerRow_->addStretch(1);

    // The header is index 0 and the footer row index 1; setContent inserts at 1, between them.
    column_->addWidget(header_);
    column_->addLayout(footerRow_);

    connect(path_, &RevealPathLabel::revealRequested, this, &AppSidebarPanel::revealPathRequested);
}

QString AppSidebarPanel::title() const { return title_->text(); }

void AppSidebarPanel::setTitle(const QString &title) { title_->setText(title); }

void AppSidebarPanel::setPath(const QString &path) { path_->setPath(path); }

void AppSidebarPanel::setCanRevealPath(bool canReveal) { path_->setCanRevealPath(canReveal); }

void AppSidebarPanel::setRevealHelp(const QString &help) { path_->setHelpText(help); }

void AppSidebarPanel::addTrailingAction(QWidget *action) { headerRow_->addWidget(action); }

void AppSidebarPanel::setContent(QWidget *content)
{
    // Deleting null is a no-op the first time; afterwards the old widget goes, so only one content
    // widget sits between header and footer.
    delete content_;
    content_ = content;
    // Stretch 1 gives the content all the height the header and footer leave.
    column_->insertWidget(1, content, 1);
}

void AppSidebarPanel::setSearchAndList(QWidget *search, QWidget *list)
{
    // Either argument may be a plain container: qobject_cast gives null for another type, and the
    // list is then looked up among the children of list.
    auto *field = qobject_cast<SearchField *>(search);
    auto *rows = qobject_cast<AppListView *>(list);
    if (!rows)
        rows = list->findChild<AppListView *>();
    // The Down connection is made only when both are found; otherwise the two are still laid out,
    // without it.
    if (field && rows)
        connect(field, &SearchField::downPressed, rows, &AppListView::enterFromAbove);
    // Made without a parent; the layout under setContent gives it one.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(searchSpacing);
    column->addWidget(search);
    column->addWidget(list, 1);
    // Replaces and deletes any earlier content, including a wrapper from a previous call.
    setContent(content);
}

void AppSidebarPanel::setFooter(QWidget *footer)
{
    delete footer_;
    footer_ = footer;
    // Index 1 is between the two stretches.
    footerRow_->insertWidget(1, footer);
}

SidebarRefreshButton::SidebarRefreshButton(const QString &helpText, const QString &accessibilityLabel, QWidget *parent)
    : ToolbarIconButton(QStringLiteral("arrow.clockwise"), parent)
{
    setToolTip(helpText);
    setAccessibleName(accessibilityLabel);
}

void SidebarRefreshButton::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    // The flag is cleared only in event() on an Enter while not loading, so a pointer already on
    // the tile when loading ends shows no hover until it leaves and comes back.
    if (loading)
        hoverHeldBack_ = true;
    setEnabled(!loading);
    // The tile's own disabled look, faded once more as a whole.
    if (loading) {
        // A new effect each time loading starts; setGraphicsEffect deletes the effect it replaces.
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(loadingOpacity);
        setGraphicsEffect(fade);
    } else {
        // Removing the effect with nullptr also deletes it.
        setGraphicsEffect(nullptr);
    }
    update();
}

bool SidebarRefreshButton::showsHover() const { return isHovered() && !loading_ && !hoverHeldBack_; }

bool SidebarRefreshButton::event(QEvent *event)
{
    // An Enter during loading leaves the flag set.
    if (event->type() == QEvent::Enter && !loading_)
        hoverHeldBack_ = false;
    return ToolbarIconButton::event(event);
}

SidebarPrimaryActionButton::SidebarPrimaryActionButton(const QString &title, const QString &systemImage,
                                                       const QString &helpText, QWidget *parent)
    : AppButton(title, systemImage.isEmpty() ? std::nullopt : std::optional(systemImage), AppButtonTone::primary, false,
                parent)
{
    setToolTip(helpText);
}

QLabel *appSheetSupportingText(QLabel *label)
{
    label->setFont(fontFor(FontRole::body));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Minimum height with height-for-width lets the layout give the label as many lines as its
    // width needs.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

} // namespace velmora
