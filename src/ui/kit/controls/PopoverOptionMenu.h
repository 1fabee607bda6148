#pragma once

#include "kit/forms/AppFormMenuItem.h"
#include "kit/controls/AppPopoverOptionButton.h"
#include "kit/controls/AppPopover.h"
#include "kit/controls/ToolbarIcon.h"

#include <QPointer>

#include <functional>

namespace velmora {

// A sidebar header tile that opens a 190-pixel popover of options, the current one checked, built
// anew at each opening. Choosing a row signals its value (also the current one's) and closes the
// popover. Up and Down move between rows, Return or Space chooses, Escape or a click elsewhere
// closes it without a choice. Its popover, option list and rows are named after `name`
// ("<name>Popover", "<name>Options", "<name>:<value>").
class PopoverOptionMenu : public ToolbarIconButton {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 190;

    PopoverOptionMenu(const QString &systemName, const QString &name, const QString &help,
                      const QString &accessibilityLabel, QWidget *parent = nullptr);

    // The options in menu order, and the current one; both asked at each opening.
    void setOptions(std::function<QList<AppFormMenuItem>()> options, std::function<QVariant()> current);

    [[nodiscard]] bool isPresented() const { return popover(); }
    // The popover while it is shown.
    [[nodiscard]] AppPopover *popover() const { return popover_ && popover_->isVisible() ? popover_.data() : nullptr; }
    [[nodiscard]] QList<AppPopoverOptionButton *> rows() const;
    void showPopover();

signals:
    void chosen(const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QVariant &value);

    QString name_;
    std::function<QList<AppFormMenuItem>()> options_;
    std::function<QVariant()> current_;
    QPointer<AppPopover> popover_;
};

} // namespace velmora
