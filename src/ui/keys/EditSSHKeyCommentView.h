#pragma once

#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>

#include <functional>

namespace velmora {

class AppFormTextField;

// The sheet that replaces the comment of a key's public key file. An empty comment is a valid
// value: the key service then removes it.
class EditSSHKeyCommentView : public AppSheetDialog {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<void>(QString comment)>;

    EditSSHKeyCommentView(const QString &keyName, const QString &initialComment, OnSave onSave,
                          QWidget *parent = nullptr);

    [[nodiscard]] AppFormTextField *commentField() const { return comment_; }

protected:
    [[nodiscard]] Operation submitOperation() override;

private:
    OnSave onSave_;
    AppFormTextField *comment_;
};

} // namespace velmora
