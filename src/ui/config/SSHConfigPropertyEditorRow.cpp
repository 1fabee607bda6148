/*
 * Builds one property row and ties each control to the editor state by the row's id: arrows move
 * it, the picker renames it, the field and key menu set its value, and the minus button removes
 * it. The state's propertyChanged, filtered to this id, and moveAvailabilityChanged refresh the
 * widgets in place. The state is held through a guarded pointer, so each handler does nothing once
 * it is gone. The loaded-key menu is filled once, from the options given at construction.
 */
#include "SSHConfigPropertyEditorRow.h"

#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigIdentityFileMenuPresentation.h"
#include "kit/forms/AppFormMenuButton.h"
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/controls/AppFormPlainIconButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/text/ElidedLabel.h"
#include "kit/look/FontRole.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

namespace {

using Definition = SSHConfigHostPropertyDefinition;

// Fixed height of the cluster of arrows and picker.
constexpr int controlHeight = 30;
// Two arrows and the gap between them fill the picker's height.
constexpr int moveButtonHeight = 14;

} // namespace

SSHConfigPropertyEditorRow::SSHConfigPropertyEditorRow(SSHConfigHostEditorState *state, const QUuid &rowID,
                                                       QList<SSHConfigIdentityFileOption> identityFileOptions,
                                                       QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , rowID_(rowID)
    , identityFileOptions_(std::move(identityFileOptions))
    , moveUp_(new AppFormPlainIconButton(QStringLiteral("chevron.up"), QStringLiteral("Move property up")))
    , moveDown_(new AppFormPlainIconButton(QStringLiteral("chevron.down"), QStringLiteral("Move property down")))
    , picker_(new AppFormMenuPicker({}, QStringLiteral("Select SSH config property")))
    , value_(new AppFormTextField(QStringLiteral("Value")))
    , identityFileMenu_(new AppFormIconMenuButton(QStringLiteral("key.horizontal")))
    , caption_(new ElidedLabel)
    , remove_(new AppFormPlainIconButton(QStringLiteral("minus.circle"), QStringLiteral("Remove property")))
{
    setObjectName(QStringLiteral("propertyRow"));
    moveUp_->setObjectName(QStringLiteral("propertyMoveUp"));
    moveDown_->setObjectName(QStringLiteral("propertyMoveDown"));
    picker_->setObjectName(QStringLiteral("propertyPicker"));
    value_->setObjectName(QStringLiteral("propertyValue"));
    identityFileMenu_->setObjectName(QStringLiteral("propertyIdentityFileMenu"));
    caption_->setObjectName(QStringLiteral("propertyCaption"));
    remove_->setObjectName(QStringLiteral("propertyRemove"));

    auto *moveControls = new QVBoxLayout;
    moveControls->setContentsMargins(0, 0, 0, 0);
    // Two 14-pixel arrows and this 2-pixel gap make 30, the cluster's height.
    moveControls->setSpacing(2);
    for (AppFormPlainIconButton *arrow : { moveUp_, moveDown_ }) {
        arrow->setFixedSize(moveControlsWidth, moveButtonHeight);
        moveControls->addWidget(arrow, 0, Qt::AlignHCenter);
    }

    // Every row's picker is as wide as the longest keyword of the catalogue, so that keywords
    // read whole and the value fields line up; where the row is short of room it gives way.
    QStringList keywords;
    for (const Definition &definition : Definition::all())
        keywords.append(definition.name);
    picker_->setTitlesToFit(keywords);
    picker_->setMinimumWidth(propertyPickerWidth);
    picker_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lists the keywords the state allows for this row; with the state gone the menu is empty. The
    // lambda holds the id by value, not the row.
    picker_->setItemsProvider([state = state_, rowID] {
        QList<AppFormMenuItem> items;
        if (state) {
            for (const Definition &definition : state->propertyDefinitions(rowID))
                items.append({ definition.name, definition.name });
        }
        return items;
    });

    auto *keyCluster = new QHBoxLayout;
    keyCluster->setContentsMargins(0, 0, 0, 0);
    keyCluster->setSpacing(8);
    keyCluster->addLayout(moveControls);
    keyCluster->addWidget(picker_, 0, Qt::AlignVCenter);
    auto *keyClusterBox = new QWidget;
    keyClusterBox->setLayout(keyCluster);
    keyClusterBox->setFixedHeight(controlHeight);

    identityFileMenu_->setFixedWidth(identityButtonWidth);
    QList<AppFormMenuItem> identityItems;
    // Titles are made against the whole option list so that duplicate key names gain their paths;
    // each item's value is the path itself.
    for (const SSHConfigIdentityFileOption &option : identityFileOptions_)
        identityItems.append({ SSHConfigIdentityFileMenuPresentation::menuTitle(option, identityFileOptions_), option.value });
    identityFileMenu_->setItems(identityItems);
    identityFileMenu_->setHelp(identityFileOptions_.isEmpty() ? QStringLiteral("No loaded private keys available")
                                                              : QStringLiteral("Select loaded private key path"));
    // With no loaded keys the button stays disabled and its help says why.
    identityFileMenu_->setEnabled(!identityFileOptions_.isEmpty());

    auto *valueLine = new QHBoxLayout;
    valueLine->setContentsMargins(0, 0, 0, 0);
    valueLine->setSpacing(10);
    valueLine->addWidget(value_, 0, Qt::AlignTop);
    valueLine->addWidget(identityFileMenu_, 0, Qt::AlignTop);

    caption_->setFont(fontFor(FontRole::caption));
    caption_->setColorRole(ColorRole::secondary);
    // An ignored width keeps a long help line from widening the row.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto *valueColumn = new QVBoxLayout;
    valueColumn->setContentsMargins(0, 0, 0, 0);
    valueColumn->setSpacing(4);
    valueColumn->addLayout(valueLine);
    valueColumn->addWidget(caption_);

    auto *removeColumn = new QVBoxLayout;
    // The 6-pixel top margin and the stretch below hold the remove button near the top of the row.
    removeColumn->setContentsMargins(0, 6, 0, 0);
    removeColumn->addWidget(remove_);
    removeColumn->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(keyClusterBox, 0, Qt::AlignTop);
    // The value column takes all spare width; the key cluster and remove button keep their own.
    row->addLayout(valueColumn, 1);
    row->addLayout(removeColumn);

    // Only the state is changed here; the list repositions rows when the state reports
    // rowsChanged.
    connect(moveUp_, &QAbstractButton::clicked, this, [this] {
        if (state_)
            state_->moveProperty(rowID_, SSHConfigPropertyMoveDirection::up);
    });
    connect(moveDown_, &QAbstractButton::clicked, this, [this] {
        if (state_)
            state_->moveProperty(rowID_, SSHConfigPropertyMoveDirection::down);
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        if (state_)
            state_->removeProperty(rowID_);
    });
    // Whatever the state then reports for this row through propertyChanged is shown by
    // showProperty.
    connect(picker_, &AppFormMenuPicker::chosen, this, [this](const QVariant &name) {
        if (state_)
            state_->setPropertyName(rowID_, name.toString());
    });
    connect(value_, &AppFormTextField::textEdited, this, [this](const QString &text) {
        if (state_)
            state_->setPropertyValue(rowID_, text);
    });
    // Picking a key sets the whole value to its path, replacing what was typed.
    connect(identityFileMenu_, &AppFormIconMenuButton::chosen, this, [this](const QVariant &path) {
        if (state_)
            state_->setPropertyValue(rowID_, path.toString());
    });
    // Every row hears every row's changes, so only its own id is acted on.
    connect(state, &SSHConfigHostEditorState::propertyChanged, this, [this](const QUuid &changed) {
        if (changed == rowID_)
            showProperty();
    });
    connect(state, &SSHConfigHostEditorState::moveAvailabilityChanged, this,
            &SSHConfigPropertyEditorRow::showMoveAvailability);

    // Fills the widgets and arrow states once, since no signal has fired for this new row.
    showProperty();
    showMoveAvailability();
}

QList<QWidget *> SSHConfigPropertyEditorRow::focusChain() const
{
    // The field itself, not its line edit, so that the two move together: the field left behind
    // would take Tab on to the line edit wherever that went.
    return { moveUp_, moveDown_, picker_, value_, identityFileMenu_, remove_ };
}

void SSHConfigPropertyEditorRow::showProperty()
{
    // Nothing changes when the state is gone or no longer has this id.
    const std::optional<SSHConfigHostPropertyValue> property = state_ ? state_->property(rowID_) : std::nullopt;
    if (!property)
        return;
    picker_->setSelection(property->name);
    value_->setText(property->value);
    // The key menu shows only on an IdentityFile row and follows a change of keyword.
    identityFileMenu_->setVisible(Definition::isIdentityFilePropertyName(property->name));
    caption_->setText(property->definition().comment);
    // Names the button after its keyword, for example Remove User, so that assistive tools can
    // tell rows apart.
    remove_->setAccessibleName(QStringLiteral("Remove ") + property->name);
}

void SSHConfigPropertyEditorRow::showMoveAvailability()
{
    if (!state_)
        return;
    // The state decides, by id, whether each arrow can be used.
    const SSHConfigPropertyMoveAvailability availability = state_->moveAvailability(rowID_);
    moveUp_->setEnabled(availability.canMoveUp);
    moveDown_->setEnabled(availability.canMoveDown);
}

} // namespace velmora
