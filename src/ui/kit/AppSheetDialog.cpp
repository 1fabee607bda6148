/*
 * A modal sheet laid out as a title, a body and a button row. The body holds fields, texts and
 * validation messages, and the error line always stays last. The button row holds an optional busy
 * indicator, a stretch, extra buttons, Cancel and the default action. Submitting runs
 * submitOperation through an AsyncActionController, whose signals disable the inputs, toggle the
 * busy indicator and show or hide the error line. The height is refit at the fixed width on every
 * show and layout request. When the dialog finishes, any running action is cancelled and secure
 * text fields are cleared.
 */
#include "AppSheetDialog.h"

#include "kit/AppFormTextField.h"
#include "kit/BusyIndicator.h"
#include "kit/DetailTitle.h"
#include "kit/PortFormField.h"
#include "kit/SheetText.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int padding = 24;
constexpr int stackSpacing = 18;
constexpr int groupedSpacing = 12;
constexpr int buttonSpacing = 8;

} // namespace

AppSheetDialog::AppSheetDialog(const Options &options, QWidget *parent)
    : QDialog(parent)
    , width_(options.width)
    , controller_(new AsyncActionController(this))
    , title_(new DetailTitle(options.title, options.subtitle, options.systemImage))
    , body_(new QVBoxLayout)
    , errorLine_(new SheetText({}, ColorRole::red))
    , cancelButton_(new AppButton(QStringLiteral("Cancel")))
    , defaultButton_(new AppButton(options.actionTitle, options.actionSymbol, options.actionTone))
    , buttonRow_(new QHBoxLayout)
{
    // The dialog deletes itself once closed, so no caller may use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(options.title);
    setFixedWidth(width_);

    errorLine_->setObjectName(QStringLiteral("errorLine"));
    errorLine_->hide();
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    defaultButton_->setObjectName(QStringLiteral("defaultButton"));

    auto *stack = new QVBoxLayout(this);
    // No layout constraint is set, so fitHeight alone decides the size through setFixedSize.
    stack->setSizeConstraint(QLayout::SetNoConstraint);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(stackSpacing);
    stack->addWidget(title_);

    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(stackSpacing);
    // The error line starts as the only body widget; addBodyWidget inserts everything else before
    // it.
    body_->addWidget(errorLine_);
    stack->addLayout(body_);

    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->setSpacing(buttonSpacing);
    if (options.showsBusyIndicator) {
        busyIndicator_ = new BusyIndicator;
        busyIndicator_->setObjectName(QStringLiteral("busyIndicator"));
        busyIndicator_->hide();
        buttonRow_->addWidget(busyIndicator_);
    }
    buttonRow_->addStretch(1);
    buttonRow_->addWidget(cancelButton_);
    buttonRow_->addWidget(defaultButton_);
    stack->addLayout(buttonRow_);
    // Spanning bodies lose the side margins so that their widgets reach the dialog's edges. The
    // title, error line and button row get the padding back one by one.
    if (options.bodySpansWidth) {
        stack->setContentsMargins(0, padding, 0, padding);
        title_->setContentsMargins(padding, 0, padding, 0);
        errorLine_->setContentsMargins(padding, 0, padding, 0);
        buttonRow_->setContentsMargins(padding, 0, padding, 0);
    }

    connect(cancelButton_, &AppButton::clicked, this, &AppSheetDialog::cancelClicked);
    connect(defaultButton_, &AppButton::clicked, this, &AppSheetDialog::submit);
    connect(controller_, &AsyncActionController::isPerformingChanged, this, &AppSheetDialog::applyPerforming);
    connect(controller_, &AsyncActionController::errorMessageChanged, this, &AppSheetDialog::showError);
    // This runs on accept and reject alike, so no action or secret outlives the sheet.
    connect(this, &QDialog::finished, this, [this] {
        controller_->cancel();
        forgetSecrets();
    });
}

void AppSheetDialog::submit()
{
    if (isPerforming() || !canSubmit())
        return;
    run(submitOperation());
}

void AppSheetDialog::run(Operation operation)
{
    // This is re-checked because subclasses may call run directly, bypassing submit's guard.
    if (isPerforming())
        return;
    controller_->run(
        std::move(operation), [this] { submitSucceeded(); },
        [this](const std::exception_ptr &error) { submitFailed(error); });
}

void AppSheetDialog::refresh()
{
    const bool enabled = !isPerforming() && canSubmit();
    defaultButton_->setEnabled(enabled);
    for (AppButton *button : extraButtons_)
        button->setEnabled(enabled);
    for (const ValidationMessage &message : validationMessages_)
        message.label->setVisible(message.shows());
}

void AppSheetDialog::addFieldWidget(QWidget *field)
{
    addBodyWidget(field);
    if (fieldCount_ == 0)
        firstField_ = field;
    inputs_.push_back(field);
    ++fieldCount_;
    // The spacing applies to the whole body: one field keeps 18 pixels, and from the second field
    // on every gap becomes 12.
    body_->setSpacing(fieldCount_ >= 2 ? groupedSpacing : stackSpacing);
    // Only these two field kinds re-run refresh on each edit; other fields are only reflected at
    // the next refresh.
    if (auto *textField = qobject_cast<AppFormTextField *>(field))
        connect(textField, &AppFormTextField::textEdited, this, &AppSheetDialog::refresh);
    else if (auto *portField = qobject_cast<PortFormField *>(field))
        connect(portField, &PortFormField::textEdited, this, &AppSheetDialog::refresh);
}

QLabel *AppSheetDialog::addSupportingText(const QString &text)
{
    auto *label = new SheetText(text, ColorRole::secondary);
    addBodyWidget(label);
    return label;
}

QLabel *AppSheetDialog::addValidationMessage(const QString &text, std::function<bool()> shows)
{
    auto *label = new SheetText(text, ColorRole::red);
    label->hide();
    addBodyWidget(label);
    // The predicate is asked again at every refresh, which shows or hides the label.
    validationMessages_.push_back({ label, std::move(shows) });
    return label;
}

void AppSheetDialog::addContent(QWidget *content)
{
    addBodyWidget(content);
    // Content is disabled during a run and joins the tab order, but it never becomes the first
    // focused field and does not change the spacing.
    inputs_.push_back(content);
}

AppButton *AppSheetDialog::addButton(AppButton *button)
{
    const int afterIndicator = busyIndicator_ ? 1 : 0;
    // The stretch sits right after the indicator, so inserting here keeps extra buttons on the
    // left in the order they were added. With an indicator, the first goes to index 1 and the
    // second to 2.
    buttonRow_->insertWidget(afterIndicator + int(extraButtons_.size()), button);
    extraButtons_.push_back(button);
    return button;
}

void AppSheetDialog::addBodyWidget(QWidget *widget)
{
    // The error line stays last.
    body_->insertWidget(body_->count() - 1, widget);
}

void AppSheetDialog::setStopAction(std::function<void()> stop) { stop_ = std::move(stop); }

void AppSheetDialog::cancelClicked()
{
    if (isPerforming()) {
        // Without a stop action a running operation cannot be cancelled, so the click does
        // nothing.
        if (!stop_)
            return;
        stop_();
    }
    reject();
}

void AppSheetDialog::applyPerforming(bool performing)
{
    // Disabled controls lose the focus; after a failure it returns where the user left it.
    if (performing)
        focusBeforeRun_ = focusWidget();
    for (QWidget *input : inputs_)
        input->setEnabled(!performing);
    // While performing, Cancel stays usable only if a stop action can interrupt the run.
    cancelButton_->setEnabled(!performing || stop_);
    if (busyIndicator_)
        busyIndicator_->setVisible(performing);
    refresh();
    if (!performing && focusBeforeRun_ && focusBeforeRun_->isEnabled())
        focusBeforeRun_->setFocus(Qt::OtherFocusReason);
}

void AppSheetDialog::showError(const std::optional<QString> &message)
{
    errorLine_->setText(message.value_or(QString()));
    errorLine_->setVisible(message.has_value());
}

void AppSheetDialog::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is ignored so that the keypad's Enter counts as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // AppButton is no QPushButton, so QDialog would not find a default button.
        if (plain && defaultButton_->isVisible() && defaultButton_->isEnabled())
            submit();
        // Return is consumed even when it does not submit, so QDialog never acts on it.
        event->accept();
        return;
    case Qt::Key_Escape:
        if (plain) {
            cancelClicked();
            event->accept();
            return;
        }
        // Escape with modifiers goes on to QDialog's own handling.
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void AppSheetDialog::closeEvent(QCloseEvent *event)
{
    // The window's close button is the user's Cancel; a close by the program goes through.
    if (event->spontaneous() && isPerforming()) {
        if (!stop_) {
            event->ignore();
            return;
        }
        stop_();
    }
    QDialog::closeEvent(event);
}

bool AppSheetDialog::event(QEvent *event)
{
    // Sized before QDialog centres it over its parent.
    if (event->type() == QEvent::Show) {
        refresh();
        fitHeight();
        // Tab order and initial focus are set once; a later show keeps the user's focus.
        if (!shownBefore_) {
            shownBefore_ = true;
            arrangeFocus();
        }
    }
    const bool handled = QDialog::event(event);
    // The refit comes after QDialog has handled the request, so it sees the updated layout.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void AppSheetDialog::arrangeFocus()
{
    // The buttons were made before the content: put them last, in the order they stand.
    std::vector<QWidget *> order(inputs_.begin(), inputs_.end());
    order.insert(order.end(), extraButtons_.begin(), extraButtons_.end());
    order.push_back(cancelButton_);
    order.push_back(defaultButton_);
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A sheet opens ready to type into its first field, its text selected to be replaced.
    if (!firstField_)
        return;
    firstField_->setFocus(Qt::OtherFocusReason);
    if (auto *textField = qobject_cast<AppFormTextField *>(firstField_))
        textField->lineEdit()->selectAll();
}

void AppSheetDialog::fitHeight()
{
    QLayout *stack = layout();
    stack->activate();
    // Height-for-width content, such as wrapping text, gets the height it needs at the fixed
    // width.
    const int height = stack->hasHeightForWidth() ? stack->totalHeightForWidth(width_)
                                                  : stack->totalSizeHint().height();
    setFixedSize(width_, height);
}

void AppSheetDialog::forgetSecrets()
{
    for (AppFormTextField *field : findChildren<AppFormTextField *>()) {
        if (field->inputMode() == AppFormTextField::InputMode::secure)
            field->setText({});
    }
}

} // namespace velmora
