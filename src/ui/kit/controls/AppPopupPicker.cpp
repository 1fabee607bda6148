/*
 * Builds a row of an optional label and a QComboBox filled from the options, with each item
 * storing its value as item data. The selection is read and set by value through that data, and
 * chosen carries the value of the item the user activated.
 */
#include "kit/controls/AppPopupPicker.h"

#include "kit/look/FontRole.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

AppPopupPicker::AppPopupPicker(const QString &title, const QList<AppFormMenuItem> &options,
                               std::optional<int> width, bool hidesLabel, bool expands, QWidget *parent)
    : QWidget(parent)
    , expands_(expands)
    , combo_(new QComboBox(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    combo_->setObjectName(QStringLiteral("popup"));
    combo_->setFont(systemFont(13));
    // The box widens to fit its longest item.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo_->setAccessibleName(title);
    for (const AppFormMenuItem &option : options)
        combo_->addItem(option.title, option.value);
    if (!hidesLabel) {
        label_ = new QLabel(title, this);
        label_->setObjectName(QStringLiteral("label"));
        label_->setTextFormat(Qt::PlainText);
        label_->setFont(systemFont(13));
        // As buddy, the box receives focus when the label's mnemonic is used.
        label_->setBuddy(combo_);
        row->addWidget(label_);
    }
    row->addWidget(combo_);
    if (width) {
        // The stretch after the box keeps the label and box at their natural widths, at the left
        // of the fixed width.
        row->addStretch(1);
        setFixedWidth(*width);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The box takes the focus given to the picker, and the picker's place in the Tab order.
    setFocusProxy(combo_);
    // activated fires only on a user's choice, not on setSelection, so chosen never echoes a value
    // set from code.
    connect(combo_, &QComboBox::activated, this, [this](int index) { emit chosen(combo_->itemData(index)); });
}

QVariant AppPopupPicker::selection() const { return combo_->currentData(); }

// A value not among the items makes findData return -1, which leaves the box with no current item.
void AppPopupPicker::setSelection(const QVariant &value) { combo_->setCurrentIndex(combo_->findData(value)); }

} // namespace velmora
