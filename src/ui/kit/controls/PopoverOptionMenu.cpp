/*
 * Connects a toolbar icon button to a popover of option rows. Each click calls showPopover, which
 * asks the stored callbacks for the options and the current value, builds a fixed-width column of
 * rows, pops it up, and focuses the selected row or else the first. The menu filters each row's
 * key presses for arrow movement and Return, and a row's click goes through choose, which emits
 * chosen and closes the popover. popover_ is a QPointer, so it clears itself once the closed
 * popover is deleted.
 */
#include "kit/controls/PopoverOptionMenu.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int verticalPadding = 6;
constexpr int rowSpacing = 2;

} // namespace

PopoverOptionMenu::PopoverOptionMenu(const QString &systemName, const QString &name, const QString &help,
                                     const QString &accessibilityLabel, QWidget *parent)
    : ToolbarIconButton(systemName, parent)
    , name_(name)
{
    setToolTip(help);
    setAccessibleName(accessibilityLabel);
    // The press that closes an open popover on this tile never reaches it, so a click only opens.
    connect(this, &QAbstractButton::clicked, this, &PopoverOptionMenu::showPopover);
}

void PopoverOptionMenu::setOptions(std::function<QList<AppFormMenuItem>()> options, std::function<QVariant()> current)
{
    options_ = std::move(options);
    current_ = std::move(current);
}

QList<AppPopoverOptionButton *> PopoverOptionMenu::rows() const
{
    // With no visible popover the list of rows is empty.
    if (!popover())
        return {};
    return popover_->content()->findChildren<AppPopoverOptionButton *>(Qt::FindDirectChildrenOnly);
}

void PopoverOptionMenu::showPopover()
{
    // A click while the popover shows, or before options are set, does nothing. Without a current
    // callback, every option is compared with an empty QVariant.
    if (popover() || !options_)
        return;
    const QVariant current = current_ ? current_() : QVariant();

    auto *list = new QWidget;
    list->setObjectName(name_ + QStringLiteral("Options"));
    list->setFixedWidth(popoverWidth);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    column->setSpacing(rowSpacing);
    AppPopoverOptionButton *selected = nullptr;
    for (const AppFormMenuItem &option : options_()) {
        // Rows are checked by QVariant equality, so repeated values check several rows, and the
        // last of them gets focus.
        auto *row = new AppPopoverOptionButton(option.title, option.value == current, list);
        row->setObjectName(QStringLiteral("%1:%2").arg(name_, option.value.toString()));
        // Key presses on a row reach eventFilter before the row handles them.
        row->installEventFilter(this);
        connect(row, &QAbstractButton::clicked, this, [this, value = option.value] { choose(value); });
        column->addWidget(row);
        if (row->isSelected())
            selected = row;
    }

    // The popover's parent is this tile, which also serves as its anchor.
    popover_ = new AppPopover(this);
    popover_->setObjectName(name_ + QStringLiteral("Popover"));
    popover_->setContent(list);
    popover_->popUp();
    const QList<AppPopoverOptionButton *> all = rows();
    if (AppPopoverOptionButton *first = selected ? selected : all.value(0))
        first->setFocus(Qt::PopupFocusReason);
}

void PopoverOptionMenu::choose(const QVariant &value)
{
    // The guard lets choose stop safely if a handler of chosen deleted this menu.
    const QPointer<PopoverOptionMenu> self(this);
    emit chosen(value);
    if (self && popover())
        popover_->close();
}

bool PopoverOptionMenu::eventFilter(QObject *watched, QEvent *event)
{
    auto *row = qobject_cast<AppPopoverOptionButton *>(watched);
    if (row && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QList<AppPopoverOptionButton *> all = rows();
        const auto index = all.indexOf(row);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Movement stops at the first and last rows without wrapping, but the key is consumed
            // either way.
            const auto next = index + (key->key() == Qt::Key_Up ? -1 : 1);
            if (next >= 0 && next < all.size())
                all[next]->setFocus(Qt::TabFocusReason);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // click() emits clicked, which reaches choose through the connection made when the row
            // was built.
            row->click();
            return true;
        default:
            break;
        }
    }
    return ToolbarIconButton::eventFilter(watched, event);
}

} // namespace velmora
