#pragma once

#include "config/SSHConfigIdentityFileCatalog.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace velmora {

class AppFormIconMenuButton;
class AppFormMenuPicker;
class AppFormPlainIconButton;
class AppFormTextField;
class ElidedLabel;
class SSHConfigHostEditorState;

// One keyword row of the Host block editor: move arrows, the keyword picker, the value (with the
// loaded keys' menu on an IdentityFile row), the keyword's help line and the remove button. It
// reads and changes its row of the editor's state by id, and follows every change of it in place,
// so that its text field keeps focus and caret while the row is renamed or moved.
class SSHConfigPropertyEditorRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int propertyPickerWidth = 190;
    static constexpr int moveControlsWidth = 12;
    static constexpr int identityButtonWidth = 64;

    SSHConfigPropertyEditorRow(SSHConfigHostEditorState *state, const QUuid &rowID,
                               QList<SSHConfigIdentityFileOption> identityFileOptions, QWidget *parent = nullptr);

    [[nodiscard]] const QUuid &rowID() const { return rowID_; }
    [[nodiscard]] AppFormTextField *valueField() const { return value_; }
    // The widgets in the order Tab visits them; the value field hands the focus to its line edit.
    [[nodiscard]] QList<QWidget *> focusChain() const;

private:
    void showProperty();
    void showMoveAvailability();

    QPointer<SSHConfigHostEditorState> state_;
    QUuid rowID_;
    QList<SSHConfigIdentityFileOption> identityFileOptions_;
    AppFormPlainIconButton *moveUp_;
    AppFormPlainIconButton *moveDown_;
    AppFormMenuPicker *picker_;
    AppFormTextField *value_;
    AppFormIconMenuButton *identityFileMenu_;
    ElidedLabel *caption_;
    AppFormPlainIconButton *remove_;
};

} // namespace velmora
