/*
 * Declares the Host block editor sheet: one public constructor for a new block and one for
 * replacing an entry, each by default given its own CallScheduler, both handing a newly made
 * editor state to the private constructor. The size constants are read by the rows' scroll area
 * and the padding helper, and the accessors expose the state and property list the sheet builds.
 */
#pragma once

#include "CallScheduler.h"
#include "config/SSHConfigEntry.h"
#include "config/SSHConfigHostSaveRequest.h"
#include "config/SSHConfigIdentityFileCatalog.h"
#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace velmora {

class AppFormMenuButton;
class AppFormTextField;
class SSHConfigHostEditorState;
class SSHConfigPropertyList;

// The sheet in which the user composes one Host block: its alias and its keyword rows. It only
// assembles the request; `onSave` (the model's add or update) checks, writes and reports.
class SSHConfigHostEditorView : public AppSheetDialog {
    Q_OBJECT

public:
    using SaveAction = std::function<QCoro::Task<void>(SSHConfigHostSaveRequest)>;

    static constexpr int sheetWidth = 660;
    static constexpr int modalHorizontalPadding = 24;
    // The rows' scroll area keeps its preferred height between this and the next value.
    static constexpr int minimumRowsHeight = 220;
    static constexpr int maximumRowsHeight = 320;

    // A new block.
    SSHConfigHostEditorView(const QString &configPath, QList<SSHConfigIdentityFileOption> identityFileOptions,
                            SaveAction onSave, QWidget *parent = nullptr,
                            std::shared_ptr<const CallScheduler> scheduler = std::make_shared<CallScheduler>());
    // The replacement of `entry`.
    SSHConfigHostEditorView(const SSHConfigEntry &entry, const QString &configPath,
                            QList<SSHConfigIdentityFileOption> identityFileOptions, SaveAction onSave,
                            QWidget *parent = nullptr,
                            std::shared_ptr<const CallScheduler> scheduler = std::make_shared<CallScheduler>());

    // Owned by the sheet and valid while it exists.
    [[nodiscard]] SSHConfigHostEditorState *state() const { return state_; }
    [[nodiscard]] SSHConfigPropertyList *propertyList() const { return list_; }

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;

private:
    // Takes ownership of state by becoming its parent.
    SSHConfigHostEditorView(SSHConfigHostEditorState *state, const QString &configPath,
                            QList<SSHConfigIdentityFileOption> identityFileOptions, SaveAction onSave, QWidget *parent);

    void showAvailableProperties();

    SSHConfigHostEditorState *state_;
    // Copied into every submit operation together with a snapshot of the request.
    SaveAction onSave_;
    AppFormTextField *host_;
    AppFormMenuButton *addProperty_;
    SSHConfigPropertyList *list_;
};

} // namespace velmora
