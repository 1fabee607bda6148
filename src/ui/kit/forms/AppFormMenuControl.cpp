/*
 * Paints the pull-down label, sizes it and opens its menu: a click, Space, Down or Return all lead
 * to openMenu(), which reads items() once, builds a fresh AnchoredMenu with one action per entry
 * and pops it up under the label. Each action calls the virtual choose(), and marksEntry() decides
 * which rows carry the checkmark. widthShowing(), titleRect() and the painters share the same
 * padding, symbol and chevron constants, so a title is asked for exactly the width it is drawn in.
 * The tool-tip and accessible name are refreshed whenever the title, help or width changes.
 */
#include "kit/forms/AppFormMenuControl.h"

#include "kit/look/FocusRing.h"
#include "kit/controls/AppPopover.h"
#include "kit/look/FontRole.h"
#include "kit/controls/MenuTitle.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"
#include "kit/text/PlainToolTip.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace velmora {

namespace {

constexpr int controlHeight = 30;
constexpr int horizontalPadding = 10;
constexpr qreal cornerRadius = 7;
constexpr int symbolFrame = 16;
// Between the title and the chevron lie two of these spacings plus titledSpacerMinimum, 28 pixels
// in all.
constexpr int titledSpacing = 10;
constexpr int titledSpacerMinimum = 8;
constexpr int iconSpacing = 6;

// A menu that, like the menus of Qt's own buttons, closes without opening again when the press
// that closes it lands on the control that opened it.
class AnchoredMenu : public QMenu {
public:
    explicit AnchoredMenu(QWidget *anchor)
        : QMenu(anchor)
        , anchor_(anchor)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        keepAnchorPressFromReopening(this, anchor_, event);
        QMenu::mousePressEvent(event);
    }

private:
    QPointer<QWidget> anchor_;
};

// Two pixmaps so the mark follows the row: the Normal one in the text colour, and the Active one,
// which Qt's menu styles draw for the highlighted row, in the highlighted-text colour.
QIcon checkmarkIcon(const QPalette &palette)
{
    QIcon icon;
    icon.addPixmap(Symbol::pixmap(QStringLiteral("checkmark"), 14, palette.color(QPalette::Active, QPalette::Text)),
                   QIcon::Normal);
    icon.addPixmap(
        Symbol::pixmap(QStringLiteral("checkmark"), 14, palette.color(QPalette::Active, QPalette::HighlightedText)),
        QIcon::Active);
    return icon;
}

} // namespace

AppFormMenuControl::AppFormMenuControl(LabelKind kind, QWidget *parent)
    : QAbstractButton(parent)
    , kind_(kind)
    , hover_(this)
    , hoverAnimation_(this)
{
    setFont(systemFont(13));
    // Tab focus only, so a mouse click opens the menu without moving the focus onto the label.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The hover tracker drives the animation whose progress paintEvent() blends into the fill and
    // the border.
    connect(&hover_, &HoverTracker::hoveredChanged, &hoverAnimation_, &StateAnimation::setOn);
    connect(this, &QAbstractButton::clicked, this, &AppFormMenuControl::openMenu);
}

// The list and the provider exclude each other: setting one drops the other, which matters because
// items() prefers the provider whenever one is set.
void AppFormMenuControl::setItems(QList<AppFormMenuItem> items)
{
    items_ = std::move(items);
    provider_ = nullptr;
    itemsChanged();
}

void AppFormMenuControl::setItemsProvider(std::function<QList<AppFormMenuItem>()> provider)
{
    provider_ = std::move(provider);
    items_.clear();
    itemsChanged();
}

// A closed menu deletes itself through WA_DeleteOnClose and the QPointer then reads null; a menu
// that is hidden but not yet deleted also counts as closed.
QMenu *AppFormMenuControl::menu() const { return menu_ && menu_->isVisible() ? menu_.data() : nullptr; }

QList<AppFormMenuItem> AppFormMenuControl::items() const { return provider_ ? provider_() : items_; }

void AppFormMenuControl::setHelp(const QString &help)
{
    help_ = help;
    updateToolTip();
    updateAccessibleName();
}

void AppFormMenuControl::setTitlesToFit(QStringList titles)
{
    titlesToFit_ = std::move(titles);
    updateGeometry();
}

// The tool-tip repeats the title only when the label cuts it: an icon label or an uncut title
// shows just the help, while a cut title "Production server" with help "Host" gives both on two
// lines, or the title alone when the help is empty.
void AppFormMenuControl::updateToolTip()
{
    const QString title = displayedTitle();
    if (kind_ == LabelKind::icon || title == title_)
        setPlainToolTip(this, help_);
    else
        setPlainToolTip(this, help_.isEmpty() ? title_ : title_ + QLatin1Char('\n') + help_);
}

void AppFormMenuControl::setLabel(const QString &title, const QString &symbol)
{
    // An unchanged label returns early, sparing a relayout, a repaint and a new accessible name.
    if (title == title_ && symbol == symbol_)
        return;
    title_ = title;
    symbol_ = symbol;
    updateGeometry();
    update();
    updateToolTip();
    updateAccessibleName();
}

void AppFormMenuControl::choose(const QVariant &value) { emit chosen(value); }

void AppFormMenuControl::openMenu()
{
    // A second request while the menu shows, or one on a disabled label, does nothing.
    if (menu() || !isEnabled())
        return;
    // The entries are read once, so a provider is called once per opening and the actions match
    // what is shown.
    const QList<AppFormMenuItem> entries = items();
    if (entries.isEmpty())
        return;

    auto *menu = new AnchoredMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(font());
    menu->setMinimumWidth(width());
    const QIcon checkmark = checkmarkIcon(menu->palette());
    for (const AppFormMenuItem &item : entries) {
        QAction *action = menu->addAction(escapeMnemonics(item.title));
        if (marksEntry(item))
            action->setIcon(checkmark);
        // Each action copies its own value, so later changes to the list cannot alter what it
        // chooses.
        connect(action, &QAction::triggered, this, [this, value = item.value] { choose(value); });
    }
    menu_ = menu;
    menu->popup(mapToGlobal(QPoint(0, height())));
}

// With a symbol and a title 57.3 pixels wide: 20 padding + 26 for the symbol + 58 for the
// rounded-up text + 20 spacing + 8 spacer + 16 chevron = 148.
int AppFormMenuControl::widthShowing(const QString &title) const
{
    const int symbol = symbol_.isEmpty() ? 0 : symbolFrame + titledSpacing;
    // Rounded up: a title drawn in a rectangle a fraction too narrow is cut.
    const int text = qCeil(QFontMetricsF(font()).horizontalAdvance(title));
    return 2 * horizontalPadding + symbol + text + 2 * titledSpacing + titledSpacerMinimum + symbolFrame;
}

QSize AppFormMenuControl::sizeHint() const
{
    // The icon label has one size: 20 padding + two 16-pixel frames + two 6-pixel spacings = 64 by
    // 30.
    if (kind_ == LabelKind::icon)
        return { 2 * horizontalPadding + 2 * symbolFrame + 2 * iconSpacing, controlHeight };
    int width = widthShowing(title_);
    for (const QString &title : titlesToFit_)
        width = std::max(width, widthShowing(title));
    return { width, controlHeight };
}

QSize AppFormMenuControl::minimumSizeHint() const
{
    if (kind_ == LabelKind::icon)
        return sizeHint();
    // The title gives way down to an ellipsis; the chevron always stays.
    const int symbol = symbol_.isEmpty() ? 0 : symbolFrame + titledSpacing;
    const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("…"));
    return { 2 * horizontalPadding + symbol + ellipsis + 2 * titledSpacing + titledSpacerMinimum + symbolFrame, controlHeight };
}

void AppFormMenuControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a sheet Return is the default action's, wherever the focus rests; Space and Down
        // still open the menu there.
        if (qobject_cast<QDialog *>(window())) {
            // The ignored event travels up to the dialog, which acts on its default button.
            event->ignore();
            return;
        }
        openMenu();
        event->accept();
        return;
    case Qt::Key_Down:
        openMenu();
        event->accept();
        return;
    default:
        // Everything else, Space included, keeps QAbstractButton's handling, which clicks the
        // button and so opens the menu.
        QAbstractButton::keyPressEvent(event);
    }
}

void AppFormMenuControl::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    const bool enabled = isEnabled();
    const qreal hovered = enabled ? hoverAnimation_.progress() : 0.0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const RoundedShape box(rect(), cornerRadius);
    // Fill and border blend from rest to hover by the same progress, so they move together.
    box.fill(painter, enabled ? Theme::mix(theme.color(ColorRole::controlBackground), theme.color(ColorRole::hoverFill), hovered)
                              : theme.color(ColorRole::controlBackground, 0.52));
    box.strokeInside(painter, Theme::mix(theme.color(ColorRole::separator, 0.34),
                                         theme.color(ColorRole::separator, 0.58), hovered));
    if (showsFocusRing(this))
        paintFocusRing(painter, box, theme);

    const QColor foreground = theme.color(enabled ? ColorRole::primary : ColorRole::secondary);
    const QColor chevron = theme.color(ColorRole::secondary, enabled ? 1.0 : 0.65);
    const QRectF content = QRectF(rect()).adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    if (kind_ == LabelKind::icon)
        paintIconLabel(painter, content, foreground, chevron);
    else
        paintTitledLabel(painter, content, foreground, chevron);
}

QRectF AppFormMenuControl::titleRect() const
{
    const QRectF content = QRectF(rect()).adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const qreal x = content.left() + (symbol_.isEmpty() ? 0 : symbolFrame + titledSpacing);
    // At a width of 148 with a symbol, the content runs from 10 to 138, so x = 36, right = 138 −
    // 16 − 20 − 8 = 94 and the title gets 58, as widthShowing() asked.
    const qreal right = content.right() - symbolFrame - 2 * titledSpacing - titledSpacerMinimum;
    // Clamped at zero, so a label narrower than its fixed parts yields an empty rectangle, not a
    // negative width.
    return { x, content.top(), std::max(0.0, right - x), content.height() };
}

QString AppFormMenuControl::displayedTitle() const
{
    // Cut at the same width it is drawn in, so the painted text and the tool-tip test in
    // updateToolTip() agree.
    return fontMetrics().elidedText(title_, Qt::ElideRight, int(titleRect().width()));
}

void AppFormMenuControl::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The cut of the title depends on the width, so the tool-tip must follow every resize.
    updateToolTip();
}

void AppFormMenuControl::paintTitledLabel(QPainter &painter, const QRectF &content, const QColor &foreground,
                                          const QColor &chevron) const
{
    const qreal middle = content.center().y();
    const QRectF chevronFrame(content.right() - symbolFrame, middle - symbolFrame / 2.0, symbolFrame, symbolFrame);
    Symbol::paint(painter, chevronFrame, QStringLiteral("chevron.down"), 12, chevron);

    if (!symbol_.isEmpty()) {
        Symbol::paint(painter, QRectF(content.left(), middle - symbolFrame / 2.0, symbolFrame, symbolFrame), symbol_, 13,
                      foreground);
    }
    painter.setPen(foreground);
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedTitle());
}

void AppFormMenuControl::paintIconLabel(QPainter &painter, const QRectF &content, const QColor &foreground,
                                        const QColor &chevron) const
{
    const qreal middle = content.center().y();
    Symbol::paint(painter, QRectF(content.left(), middle - symbolFrame / 2.0, symbolFrame, symbolFrame), symbol_, 14,
                  foreground);
    Symbol::paint(painter, QRectF(content.right() - symbolFrame, middle - symbolFrame / 2.0, symbolFrame, symbolFrame),
                  QStringLiteral("chevron.down"), 12, chevron);
}

} // namespace velmora
