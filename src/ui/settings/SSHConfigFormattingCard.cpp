/*
 * Shows a picker of Host property indentations and ties it to the model's hostPropertyIndentation
 * setting. The picker's entries are built by formMenuItems from the
 * SSHConfigHostPropertyIndentation type.
 */
#include "settings/SSHConfigFormattingCard.h"

#include "AppModel.h"
#include "kit/forms/FormBindings.h"
#include "settings/SettingRow.h"

namespace velmora {

namespace {

QWidget *content(AppModel &model)
{
    // The entries come from the type rather than being listed here. The second text is the
    // picker's description of the choice as 2 or 4 leading spaces.
    auto *picker = new AppFormMenuPicker(
        formMenuItems<SSHConfigHostPropertyIndentation>(),
        QStringLiteral("Choose whether Host properties are written with 2 or 4 leading spaces"));
    picker->setObjectName(QStringLiteral("hostPropertyIndentationPicker"));
    bindPicker(picker, &model, &AppModel::hostPropertyIndentation, &AppModel::setHostPropertyIndentation,
                      &AppModel::hostPropertyIndentationChanged);
    return new SettingRow(QStringLiteral("SSH Config Formatting"),
                          QStringLiteral("Choose the indentation used for properties inside Host blocks."), picker);
}

} // namespace

SSHConfigFormattingCard::SSHConfigFormattingCard(AppModel &model, QWidget *parent)
    : SettingsCard(QStringLiteral("text.alignleft"), content(model), parent)
{
}

} // namespace velmora
