/*
 * Edits a key's comment. The field starts with the current comment, and submitOperation passes the
 * field's text to onSave as typed, possibly empty.
 */
#include "EditSSHKeyCommentView.h"

#include "kit/forms/AppFormTextField.h"

namespace velmora {

EditSSHKeyCommentView::EditSSHKeyCommentView(const QString &keyName, const QString &initialComment, OnSave onSave,
                                             QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Edit Comment"),
                       .subtitle = keyName,
                       .systemImage = QStringLiteral("text.cursor"),
                       .width = 420,
                       .actionTitle = QStringLiteral("Save") },
                     parent)
    , onSave_(std::move(onSave))
    , comment_(addField(new AppFormTextField(QStringLiteral("Comment"))))
{
    setObjectName(QStringLiteral("editCommentSheet"));
    comment_->setObjectName(QStringLiteral("commentField"));
    comment_->setText(initialComment);
}

AppSheetDialog::Operation EditSSHKeyCommentView::submitOperation()
{
    // No canSubmit override exists here, so this file adds no rule against an empty or unchanged
    // comment, and the text is not trimmed.
    return [onSave = onSave_, comment = comment_->text()] { return onSave(comment); };
}

} // namespace velmora
