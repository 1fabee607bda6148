/*
 * Keeps a selection beside the base control: refreshTitle() turns it into the label, marksEntry()
 * puts the checkmark on the matching entry, and choose() selects before signalling.
 */
#include "kit/forms/AppFormMenuPicker.h"

namespace velmora {

AppFormMenuPicker::AppFormMenuPicker(QList<AppFormMenuItem> items, const QString &help, QWidget *parent)
    : AppFormMenuControl(LabelKind::titled, parent)
{
    setItems(std::move(items));
    setHelp(help);
}

void AppFormMenuPicker::setSelection(const QVariant &value)
{
    if (value == selection_)
        return;
    selection_ = value;
    refreshTitle();
}

void AppFormMenuPicker::refreshTitle()
{
    // The first matching entry wins; with no match the variant's own text stays.
    QString title = selection_.toString();
    for (const AppFormMenuItem &item : items()) {
        if (item.value == selection_) {
            title = item.title;
            break;
        }
    }
    setLabel(title, {});
}

void AppFormMenuPicker::updateAccessibleName() { setAccessibleName(labelTitle()); }

bool AppFormMenuPicker::marksEntry(const AppFormMenuItem &item) const { return item.value == selection_; }

void AppFormMenuPicker::choose(const QVariant &value)
{
    // Selected before emitting, so slots of chosen() already read the new selection().
    setSelection(value);
    AppFormMenuControl::choose(value);
}

void AppFormMenuPicker::itemsChanged() { refreshTitle(); }

} // namespace velmora
