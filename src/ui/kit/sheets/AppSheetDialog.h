#pragma once

#include "kit/controls/AppButton.h"
#include "kit/sheets/AsyncActionController.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velmora {

class AppFormTextField;
class BusyIndicator;
class DetailTitle;
class SheetScrollArea;

// The common sheet: a window-modal dialog of fixed width whose height follows its content, within
// the available area of its screen, that runs one model operation through its own
// AsyncActionController, closes itself on success and shows the failure in red. Every sheet of
// the program is built on it.
//
// How a sheet is built: subclass it, hand the base its fixed parts, add the content in the
// constructor, and override the submit rule and the operation.
//
//     class RenameSheet : public AppSheetDialog {
//     public:
//         RenameSheet(AppModel *model, QWidget *parent)
//             : AppSheetDialog({ .title = "Rename Key", .subtitle = name, .systemImage = "pencil",
//                                .width = 420, .actionTitle = "Rename" }, parent)
//             , model_(model)
//             , name_(addField(new AppFormTextField("Key file name")))  // refreshes the rule on edits
//         {
//             addSupportingText("The private key file will be renamed.");
//             refresh();
//         }
//     protected:
//         bool canSubmit() const override { return !name_->text().isEmpty(); }
//         Operation submitOperation() override
//         {
//             return [model = model_, name = name_->text()] { return model->renameSelectedKey(name); };
//         }
//     };
//
//     (new RenameSheet(&model, pane))->open();   // never exec(); the sheet deletes itself on close
//
// The sheet opens with the focus in its first field, that field's text selected; Tab goes from it
// through the fields and content after it, then the content above it, then the buttons from left
// to right.
//
// Layout, top to bottom, 18 apart inside a padding of 24: the title block; the content in the
// order added (fields, supporting texts, validation messages, other content), then the error line,
// 12 apart instead when the sheet has two or more fields; the button row: the busy indicator
// (when `showsBusyIndicator`), extra buttons, a stretch, "Cancel" and the default button.
//
// Where the screen is too short for the whole sheet, the title and the button row keep their
// place and the rest shares the room: the content first gives up what it can do without (a list
// its rows) and then scrolls; the error line keeps its whole height while the content fits at its
// least, else half the room, and scrolls too, opening at its last lines. Tab scrolls the control
// it reaches into sight.
//
// Submitting (the default button, Return or Enter): submit() re-checks canSubmit() and that no
// run is pending, then runs submitOperation() through the controller; success calls
// submitSucceeded(), which accepts the sheet unless a sheet of several steps overrides it;
// failure shows the error's description in the error line (it stays until the next submit) and
// calls submitFailed(). While a run is pending the fields, the content and the
// buttons are disabled, and Escape and the window's close button do nothing; accept(), reject(),
// done() and close() called by the program still close the sheet. However the sheet closes, its
// controller's run is cancelled (no error, no callback; the model's operation runs on) and its
// secure fields are emptied.
class AppSheetDialog : public QDialog {
    Q_OBJECT

public:
    using Operation = AsyncActionController::Operation;

    struct Options {
        QString title;
        QString subtitle;
        QString systemImage;
        int width = 420;
        QString actionTitle;
        std::optional<QString> actionSymbol = std::nullopt;
        AppButtonTone actionTone = AppButtonTone::primary;
        bool showsBusyIndicator = false;
        // The content added reaches the sheet's side edges and pads itself (a list whose rows
        // scroll under the whole width); the title, error line and buttons keep the padding.
        bool bodySpansWidth = false;
    };

    explicit AppSheetDialog(const Options &options, QWidget *parent = nullptr);

    [[nodiscard]] AsyncActionController *controller() const { return controller_; }
    [[nodiscard]] bool isPerforming() const { return controller_->isPerforming(); }
    [[nodiscard]] DetailTitle *titleBlock() const { return title_; }
    [[nodiscard]] AppButton *defaultButton() const { return defaultButton_; }
    [[nodiscard]] AppButton *cancelButton() const { return cancelButton_; }
    [[nodiscard]] QLabel *errorLine() const { return errorLine_; }

    // Runs the default action when the rule holds and no run is pending.
    void submit();
    // Re-evaluates the submit rule and the validation messages; call it after every change of
    // what they read (text fields added with addField() call it themselves).
    void refresh();

    // The height the sheet fits into instead of its screen's available height, less a title bar:
    // for a picture of the sheet as a smaller screen shows it.
    void setAvailableHeight(std::optional<int> height);

protected:
    // The default action's rule; the default button is enabled while it holds and no run is pending.
    [[nodiscard]] virtual bool canSubmit() const { return true; }
    // The default action: a plain callable that returns the model's task, with the values to send
    // copied in, never read from the sheet later.
    [[nodiscard]] virtual Operation submitOperation() = 0;
    // After a successful run; the sheet closes unless a step of it is still to come.
    virtual void submitSucceeded() { accept(); }
    // After a failed run, once the error line shows it and the sheet is enabled again.
    virtual void submitFailed(const std::exception_ptr &error) { Q_UNUSED(error) }

    // Content, in the order added. A field is an input control; a text field or port field
    // among them refreshes the rule on every edit.
    template<typename W>
    W *addField(W *field)
    {
        addFieldWidget(field);
        return field;
    }
    // A paragraph in the secondary colour.
    QLabel *addSupportingText(const QString &text);
    // A red message shown while `shows` holds (evaluated by refresh()).
    QLabel *addValidationMessage(const QString &text, std::function<bool()> shows);
    // Any other content (a list, a composite group of its own).
    void addContent(QWidget *content);
    // A button between the busy indicator and the stretch (a second way to submit, such as
    // "Run in Terminal"): enabled like the default button; its action calls run() itself.
    AppButton *addButton(AppButton *button);

    // Runs an operation as submit() does, without the rule: for a second way to submit.
    void run(Operation operation);

    // Declares the run stoppable (an in-app deployment): Cancel, Escape and the close button stay
    // active during a run and call `stop` before the sheet closes.
    void setStopAction(std::function<void()> stop);

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void addFieldWidget(QWidget *field);
    void addBodyWidget(QWidget *widget);
    void cancelClicked();
    void applyPerforming(bool performing);
    void showError(const std::optional<QString> &message);
    void fitHeight();
    [[nodiscard]] int availableHeight() const;
    void keepOnScreen();
    void keepTitleBarOnScreen();
    void revealFocus(QWidget *focused);
    void arrangeFocus();
    // The controls Tab goes through, in order, that can take the focus now.
    [[nodiscard]] std::vector<QWidget *> focusStops() const;
    void forgetSecrets();

    struct ValidationMessage {
        QLabel *label;
        std::function<bool()> shows;
    };

    int width_;
    AsyncActionController *controller_;
    DetailTitle *title_;
    QVBoxLayout *body_;
    SheetScrollArea *bodyArea_;
    QLabel *errorLine_;
    SheetScrollArea *errorArea_;
    QVBoxLayout *column_;
    BusyIndicator *busyIndicator_ = nullptr;
    AppButton *cancelButton_;
    AppButton *defaultButton_;
    QHBoxLayout *buttonRow_;
    int fieldCount_ = 0;
    QWidget *firstField_ = nullptr;
    bool shownBefore_ = false;
    std::optional<int> availableHeight_;
    bool errorToReveal_ = false;
    std::vector<QWidget *> inputs_;
    std::vector<AppButton *> extraButtons_;
    std::vector<ValidationMessage> validationMessages_;
    std::function<void()> stop_;
    QPointer<QWidget> focusBeforeRun_;
};

} // namespace velmora
