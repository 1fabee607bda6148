#include "kit/sheets/AppSheetDialog.h"

#include "kit/forms/AppFormTextField.h"
#include "kit/controls/BusyIndicator.h"
#include "kit/panes/DetailTitle.h"
#include "kit/forms/PortFormField.h"
#include "kit/sheets/SheetScrollArea.h"
#include "kit/sheets/SheetText.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

constexpr int padding = 24;
constexpr int stackSpacing = 18;
constexpr int groupedSpacing = 12;
constexpr int buttonSpacing = 8;
// Before the sheet is shown its frame is unknown: room for a title bar of this many pixels of
// the screen is kept.
constexpr qreal titleBarAllowance = 40;
// Context kept around a control that Tab scrolls into sight.
constexpr int revealMargin = 12;

int titleBarRoom(const QScreen *screen) { return qCeil(titleBarAllowance / screen->devicePixelRatio()); }

int heightAt(QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace

AppSheetDialog::AppSheetDialog(const Options &options, QWidget *parent)
    : QDialog(parent)
    , width_(options.width)
    , controller_(new AsyncActionController(this))
    , title_(new DetailTitle(options.title, options.subtitle, options.systemImage))
    , body_(new QVBoxLayout)
    // Content that spans the width pads itself.
    , bodyArea_(new SheetScrollArea(new QWidget, options.bodySpansWidth ? 0 : padding))
    , errorLine_(new SheetText({}, ColorRole::danger))
    , errorArea_(new SheetScrollArea(errorLine_, padding))
    , column_(new QVBoxLayout)
    , cancelButton_(new AppButton(QStringLiteral("Cancel")))
    , defaultButton_(new AppButton(options.actionTitle, options.actionSymbol, options.actionTone))
    , buttonRow_(new QHBoxLayout)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(options.title);
    setFixedWidth(width_);

    errorLine_->setObjectName(QStringLiteral("errorLine"));
    errorLine_->hide();
    errorArea_->setObjectName(QStringLiteral("errorArea"));
    errorArea_->hide();
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    defaultButton_->setObjectName(QStringLiteral("defaultButton"));

    // The parts that do not scroll keep the padding themselves, so that the scrolling parts'
    // bars stand at the sheet's edge.
    auto *stack = new QVBoxLayout(this);
    stack->setSizeConstraint(QLayout::SetNoConstraint);
    stack->setContentsMargins(0, padding, 0, padding);
    stack->setSpacing(stackSpacing);
    title_->setContentsMargins(padding, 0, padding, 0);
    stack->addWidget(title_);

    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(stackSpacing);
    bodyArea_->widget()->setLayout(body_);
    bodyArea_->widget()->setObjectName(QStringLiteral("sheetBody"));
    bodyArea_->setObjectName(QStringLiteral("sheetBodyArea"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(stackSpacing);
    column_->addWidget(bodyArea_);
    column_->addWidget(errorArea_);
    stack->addLayout(column_);

    buttonRow_->setContentsMargins(padding, 0, padding, 0);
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

    for (SheetScrollArea *area : { bodyArea_, errorArea_ })
        connect(area, &SheetScrollArea::contentChanged, this, [this] { layout()->invalidate(); });
    connect(cancelButton_, &AppButton::clicked, this, &AppSheetDialog::cancelClicked);
    connect(defaultButton_, &AppButton::clicked, this, &AppSheetDialog::submit);
    connect(controller_, &AsyncActionController::isPerformingChanged, this, &AppSheetDialog::applyPerforming);
    connect(controller_, &AsyncActionController::errorMessageChanged, this, &AppSheetDialog::showError);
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
    body_->setSpacing(fieldCount_ >= 2 ? groupedSpacing : stackSpacing);
    column_->setSpacing(body_->spacing());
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
    auto *label = new SheetText(text, ColorRole::danger);
    label->hide();
    addBodyWidget(label);
    validationMessages_.push_back({ label, std::move(shows) });
    return label;
}

void AppSheetDialog::addContent(QWidget *content)
{
    addBodyWidget(content);
    inputs_.push_back(content);
}

AppButton *AppSheetDialog::addButton(AppButton *button)
{
    const int afterIndicator = busyIndicator_ ? 1 : 0;
    buttonRow_->insertWidget(afterIndicator + int(extraButtons_.size()), button);
    extraButtons_.push_back(button);
    return button;
}

void AppSheetDialog::addBodyWidget(QWidget *widget) { body_->addWidget(widget); }

void AppSheetDialog::setStopAction(std::function<void()> stop) { stop_ = std::move(stop); }

void AppSheetDialog::cancelClicked()
{
    if (isPerforming()) {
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
    errorArea_->setVisible(message.has_value());
    errorToReveal_ = message.has_value();
}

void AppSheetDialog::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // AppButton is no QPushButton, so QDialog would not find a default button.
        if (plain && defaultButton_->isVisible() && defaultButton_->isEnabled())
            submit();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (plain) {
            cancelClicked();
            event->accept();
            return;
        }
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
        if (!shownBefore_) {
            shownBefore_ = true;
            arrangeFocus();
            // Taken to another screen, the sheet fits that one.
            if (QWindow *window = windowHandle())
                connect(window, &QWindow::screenChanged, this, &AppSheetDialog::fitHeight);
        }
    }
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Show)
        keepTitleBarOnScreen();
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void AppSheetDialog::keepTitleBarOnScreen()
{
    // Until the window manager has framed it, the position given is where the sheet's own top
    // goes (X11): centred against the screen's top edge, its title bar would be above the screen.
    const QScreen *screen = this->screen();
    if (!isWindow() || !screen || availableHeight_ || frameGeometry() != geometry())
        return;
    const int top = screen->availableGeometry().top() + titleBarRoom(screen);
    if (y() < top)
        move(x(), top);
}

void AppSheetDialog::arrangeFocus()
{
    // A sheet opens ready to type into its first field, its text selected to be replaced.
    if (!firstField_)
        return;
    firstField_->setFocus(Qt::OtherFocusReason);
    if (auto *textField = qobject_cast<AppFormTextField *>(firstField_))
        textField->lineEdit()->selectAll();
}

std::vector<QWidget *> AppSheetDialog::focusStops() const
{
    // Tab goes on from the field the sheet opens in: the fields and content after it, then those
    // above it (a picker over the first field), then the buttons, which were made before the
    // content, in the order they stand.
    std::vector<QWidget *> content(inputs_.begin(), inputs_.end());
    std::rotate(content.begin(), std::find(content.begin(), content.end(), firstField_), content.end());
    content.insert(content.end(), extraButtons_.begin(), extraButtons_.end());
    content.push_back(cancelButton_);
    content.push_back(defaultButton_);

    // Inside a group (a list of rows, a suggestion line with its button) its controls go in Qt's
    // order, which the group may have arranged.
    QHash<const QWidget *, int> chainIndex;
    int index = 0;
    for (const QWidget *widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain())
        chainIndex.insert(widget, index++);
    const auto takesTab = [](const QWidget *widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
    };
    std::vector<QWidget *> stops;
    for (QWidget *widget : content) {
        if (!widget->isVisible() || !widget->isEnabled())
            continue;
        if (!(widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy())
            widget = widget->focusProxy();
        if (takesTab(widget)) {
            stops.push_back(widget);
            continue;
        }
        std::vector<QWidget *> inside;
        for (QWidget *child : widget->findChildren<QWidget *>()) {
            // A field's line edit is reached through the field, which passes it the focus.
            const QWidget *parent = child->parentWidget();
            if (takesTab(child) && !(parent && parent->focusProxy() == child && (parent->focusPolicy() & Qt::TabFocus)))
                inside.push_back(child);
        }
        std::sort(inside.begin(), inside.end(),
                  [&](const QWidget *a, const QWidget *b) { return chainIndex.value(a) < chainIndex.value(b); });
        stops.insert(stops.end(), inside.begin(), inside.end());
    }
    return stops;
}

bool AppSheetDialog::focusNextPrevChild(bool next)
{
    const std::vector<QWidget *> stops = focusStops();
    if (stops.empty())
        return QDialog::focusNextPrevChild(next);
    const QWidget *focused = focusWidget();
    const auto current = std::find_if(stops.begin(), stops.end(), [&](const QWidget *stop) {
        return focused && (stop == focused || stop->isAncestorOf(focused));
    });
    const auto count = std::ptrdiff_t(stops.size());
    std::ptrdiff_t target = next ? 0 : count - 1;
    if (current != stops.end())
        target = ((current - stops.begin()) + (next ? 1 : -1) + count) % count;
    QWidget *reached = stops[std::size_t(target)];
    reached->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    revealFocus(reached);
    return true;
}

void AppSheetDialog::revealFocus(QWidget *focused)
{
    // Innermost first: a row of a list that scrolls inside the scrolling content.
    for (QWidget *outer = focused->parentWidget(); outer && outer != this; outer = outer->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(outer); area && area->widget() && area->widget()->isAncestorOf(focused))
            area->ensureWidgetVisible(focused, 0, revealMargin);
    }
}

void AppSheetDialog::setAvailableHeight(std::optional<int> height)
{
    availableHeight_ = height;
    fitHeight();
}

int AppSheetDialog::availableHeight() const
{
    if (availableHeight_)
        return *availableHeight_;
    // Until it is shown the sheet goes where its parent is.
    const QWidget *placed = isVisible() || !parentWidget() ? this : parentWidget()->window();
    const QScreen *screen = placed->screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    // The room kept stays once the frame is known, unless the frame needs more: a sheet does not
    // grow when it is framed.
    const int frame = isVisible() ? frameGeometry().height() - height() : 0;
    return screen->availableGeometry().height() - std::max(frame, titleBarRoom(screen));
}

void AppSheetDialog::fitHeight()
{
    const bool showsError = !errorArea_->isHidden();
    const int gap = showsError ? column_->spacing() : 0;
    const int fixed = 2 * padding + heightAt(title_, width_) + 2 * stackSpacing + buttonRow_->sizeHint().height() + gap;
    const int bodyWanted = bodyArea_->wantedHeight(width_);
    const int errorWanted = showsError ? errorArea_->wantedHeight(width_) : 0;
    const int room = std::max(0, availableHeight() - fixed);

    int bodyHeight = bodyWanted;
    int errorHeight = errorWanted;
    if (bodyWanted + errorWanted > room) {
        errorHeight = std::min(errorWanted, std::max(room - bodyArea_->leastHeight(width_), room / 2));
        bodyHeight = std::min(bodyWanted, room - errorHeight);
    }
    bodyArea_->fit(width_, bodyHeight);
    if (showsError) {
        errorArea_->fit(width_, errorHeight);
        // A tool's transcript ends with its reason: an error too long for its room opens at its
        // last lines, and scrolls up to its start.
        if (std::exchange(errorToReveal_, false))
            errorArea_->verticalScrollBar()->setValue(errorArea_->verticalScrollBar()->maximum());
    }
    setFixedSize(width_, fixed + bodyHeight + errorHeight);
    keepOnScreen();
}

void AppSheetDialog::keepOnScreen()
{
    // A sheet that grew while shown (an error line) moves up rather than past the screen's end.
    if (!isVisible() || availableHeight_ || !windowHandle() || !windowHandle()->isExposed())
        return;
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.bottom() <= available.bottom())
        return;
    move(frame.left(), std::max(available.top(), available.bottom() + 1 - frame.height()));
}

void AppSheetDialog::forgetSecrets()
{
    for (AppFormTextField *field : findChildren<AppFormTextField *>()) {
        if (field->inputMode() == AppFormTextField::InputMode::secure)
            field->setText({});
    }
}

} // namespace velmora
