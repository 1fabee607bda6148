/*
 * Tests AppSheetDialog, a window-modal form sheet whose default button starts an asynchronous run,
 * through a probe subclass whose runs wait on gates the test resolves or fails. The fixture owns
 * the deque of gates, and the probe appends one on each submit. It also keeps a QPointer to the
 * open sheet, so a test can settle a run after the sheet has closed or been deleted and then check
 * that it is gone. The tests cover the validation rule and message, focus and Tab order, Return
 * and Enter, success, failure, closing during a run, stopping a run, clearing secure fields, and
 * layout when the error or the content outgrows the screen.
 */
#include "Gate.h"
#include "SheetTesting.h"
#include "WidgetHarness.h"
#include "common/AppError.h"
#include "kit/controls/AppButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/sheets/AppSheetDialog.h"
#include "kit/controls/BusyIndicator.h"
#include "kit/panes/DetailTitle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <deque>

namespace velmora {
namespace {

using test::Gate;

// An error with a fixed description, used to fail gates. The failure test expects exactly this
// text on the error line.
struct ProbeFailure : AppError {
    QString description() const override { return QStringLiteral("The probe failed."); }
};

// Wraps a gate in a coroutine, so a submitted operation finishes only when the test settles that
// gate.
QCoro::Task<void> awaitGate(Gate<void> gate) { co_await gate; }

QLabel *messageLabel(QWidget *sheet, const QString &text)
{
    // Returns the first descendant label whose text matches exactly, or null when none does.
    for (QLabel *label : sheet->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// A sheet whose runs wait until the test settles them.
class ProbeSheet : public AppSheetDialog {
public:
    // Keeps the fixture's deque by reference and appends a gate to it on every submit, so the
    // deque must outlive every run of this sheet.
    explicit ProbeSheet(QWidget *parent, std::deque<Gate<void>> &runs, int width = 420)
        : AppSheetDialog({ .title = QStringLiteral("Probe"),
                           .subtitle = QStringLiteral("subject"),
                           .systemImage = QStringLiteral("pencil"),
                           .width = width,
                           .actionTitle = QStringLiteral("Save"),
                           .showsBusyIndicator = true },
                         parent)
        , name(addField(new AppFormTextField(QStringLiteral("Name"))))
        , secret(addField(new AppFormTextField(QStringLiteral("Secret"), AppFormTextField::InputMode::secure)))
        , runs_(runs)
    {
        // The message shows while the name is anything other than "hello". It is separate from
        // canSubmit, so a name such as "a" can be submitted while the message still shows.
        addValidationMessage(QStringLiteral("Say hello."), [this] { return name->text() != QStringLiteral("hello"); });
    }

    using AppSheetDialog::addSupportingText;
    using AppSheetDialog::setStopAction;

    AppFormTextField *name;
    AppFormTextField *secret;
    QStringList sent;
    int failures = 0;

protected:
    // Any non-empty name enables the default button.
    bool canSubmit() const override { return !name->text().isEmpty(); }
    Operation submitOperation() override
    {
        // Each submit adds a pending gate and records the name typed at that moment. The test ends
        // the run by settling that deque entry.
        runs_.emplace_back();
        sent.append(name->text());
        return [gate = runs_.back()] { return awaitGate(gate); };
    }
    // Counts failures, so a test can check that the hook ran once for each failed run.
    void submitFailed(const std::exception_ptr &) override { ++failures; }

private:
    std::deque<Gate<void>> &runs_;
};

class AppSheetDialogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A run left pending would keep its coroutine for good.
        for (Gate<void> &run : runs) {
            if (run.isPending())
                run.fail(ProbeFailure {});
        }
        QApplication::processEvents();
    }

    ProbeSheet *openProbe(int width = 420)
    {
        // The QPointer lets tests see when the event loop deletes the sheet.
        auto *probe = openSheet(harness, new ProbeSheet(harness.window(), runs, width));
        sheet = probe;
        return probe;
    }

    // The sheet is filled in and submitted; its run is pending.
    ProbeSheet *submittedProbe()
    {
        ProbeSheet *probe = openProbe();
        typeInto(harness, probe->name, QStringLiteral("hello"));
        typeInto(harness, probe->secret, QStringLiteral("s3cret"));
        harness.click(probe->defaultButton());
        // The gate may be added only after the click returns, so the helper waits until exactly
        // one run exists.
        EXPECT_TRUE(WidgetHarness::waitUntil([&] { return runs.size() == 1; }));
        return probe;
    }

    WidgetHarness harness;
    std::deque<Gate<void>> runs;
    QPointer<AppSheetDialog> sheet;
};

TEST_F(AppSheetDialogTest, OpensWindowModalAtItsFixedWidthWithTheRuleDisablingTheDefaultButton)
{
    ProbeSheet *probe = openProbe(460);
    EXPECT_EQ(probe->windowModality(), Qt::WindowModal);
    EXPECT_EQ(probe->width(), 460);
    // The name is empty when the sheet opens, so canSubmit is false and only Cancel starts
    // enabled.
    EXPECT_FALSE(probe->defaultButton()->isEnabled());
    EXPECT_TRUE(probe->cancelButton()->isEnabled());
    EXPECT_FALSE(probe->errorLine()->isVisible());
    QLabel *message = messageLabel(probe, QStringLiteral("Say hello."));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());

    // The rule and the message follow the text as it is typed.
    typeInto(harness, probe->name, QStringLiteral("hello"));
    EXPECT_TRUE(probe->defaultButton()->isEnabled());
    EXPECT_FALSE(message->isVisible());
}

TEST_F(AppSheetDialogTest, OpensReadyToTypeInItsFirstFieldAndTabsThroughFieldsThenButtons)
{
    auto *probe = new ProbeSheet(harness.window(), runs);
    probe->name->setText(QStringLiteral("old name"));
    openSheet(harness, probe);
    // Text set before opening comes up wholly selected in the first field, so typing replaces it.
    EXPECT_TRUE(probe->name->lineEdit()->hasFocus());
    EXPECT_EQ(probe->name->lineEdit()->selectedText(), QStringLiteral("old name"));

    QStringList order;
    // Four Tabs from the name field visit secret, Cancel and the default button (known by its
    // object name), then wrap back to name.
    for (int i = 0; i < 4; ++i) {
        pressKey(probe, Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        order.append(focused == probe->secret->lineEdit() ? "secret"
                         : focused == probe->cancelButton() ? "cancel"
                         : focused == probe->name->lineEdit() ? "name"
                                                              : focused->objectName());
    }
    EXPECT_EQ(order, QStringList({ "secret", "cancel", "defaultButton", "name" }));
}

TEST_F(AppSheetDialogTest, ReturnAndEnterSubmitOnlyWhileTheDefaultButtonIsEnabled)
{
    ProbeSheet *probe = openProbe();
    harness.click(probe->name->lineEdit());
    // With an empty name, neither Return nor keypad Enter starts a run.
    pressKey(probe, Qt::Key_Return);
    pressKey(probe, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::processEvents();
    EXPECT_TRUE(runs.empty());

    typeInto(harness, probe->name, QStringLiteral("a"));
    pressKey(probe, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return runs.size() == 1; }));
    // A second Return while the run is pending starts nothing.
    pressKey(probe, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(probe->sent, QStringList { "a" });
}

TEST_F(AppSheetDialogTest, ASuccessfulRunClosesAndDeletesTheSheet)
{
    ProbeSheet *probe = submittedProbe();
    EXPECT_TRUE(probe->isPerforming());
    // The busy indicator shows during the run because the probe sets showsBusyIndicator.
    EXPECT_TRUE(probe->findChild<BusyIndicator *>()->isVisible());
    // Resolving the gate completes the run, and the sheet closes and is deleted.
    runs[0].resolve();
    EXPECT_TRUE(waitUntilGone(sheet));
}

TEST_F(AppSheetDialogTest, AFailedRunShowsItsErrorInRedAndGivesTheSheetBack)
{
    ProbeSheet *probe = submittedProbe();
    runs[0].fail(ProbeFailure {});
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return probe->errorLine()->isVisible(); }));

    EXPECT_EQ(probe->errorLine()->text(), QStringLiteral("The probe failed."));
    // The error is plain text in the theme's danger colour. The fields keep their values and the
    // controls come back, so the user can correct the form and submit again.
    EXPECT_EQ(probe->errorLine()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(colorNear(probe->errorLine()->palette().color(QPalette::WindowText),
                          Theme::of(probe).color(ColorRole::danger)));
    EXPECT_EQ(probe->failures, 1);
    EXPECT_FALSE(probe->isPerforming());
    EXPECT_EQ(probe->name->text(), QStringLiteral("hello"));
    EXPECT_EQ(probe->secret->text(), QStringLiteral("s3cret"));
    EXPECT_TRUE(probe->name->isEnabled());
    EXPECT_TRUE(probe->defaultButton()->isEnabled());
    EXPECT_TRUE(probe->cancelButton()->isEnabled());
    EXPECT_FALSE(probe->findChild<BusyIndicator *>()->isVisible());

    // Editing keeps the line; the next submit clears it before the new run starts.
    typeInto(harness, probe->name, QStringLiteral("!"));
    // Typing after a failure leaves the error showing. The next submit hides it before the new
    // run's gate exists.
    EXPECT_TRUE(probe->errorLine()->isVisible());
    pressKey(probe, Qt::Key_Return);
    EXPECT_FALSE(probe->errorLine()->isVisible());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return runs.size() == 2; }));
    // Each submit records the name as it was then, so the second run sends the edited text.
    EXPECT_EQ(probe->sent, QStringList({ "hello", "hello!" }));

    // The field typed in before the run has the focus back, ready for a correction.
    EXPECT_FALSE(probe->name->lineEdit()->hasFocus());
    runs[1].fail(ProbeFailure {});
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return !probe->isPerforming(); }));
    EXPECT_TRUE(probe->name->lineEdit()->hasFocus());
}

TEST_F(AppSheetDialogTest, WhileRunningCancelEscapeAndTheCloseButtonAreIgnored)
{
    ProbeSheet *probe = submittedProbe();
    // With no stop action, a run disables Cancel, the default button and the fields.
    EXPECT_FALSE(probe->cancelButton()->isEnabled());
    EXPECT_FALSE(probe->defaultButton()->isEnabled());
    EXPECT_FALSE(probe->name->isEnabled());

    harness.click(probe->cancelButton());
    ASSERT_TRUE(probe->isVisible());
    pressKey(probe, Qt::Key_Escape);
    ASSERT_TRUE(probe->isVisible());
    // Cancel, Escape and the window's close button each leave the sheet open while the run goes
    // on.
    pressCloseButton(probe);
    QApplication::processEvents();

    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(probe->isVisible());
    EXPECT_TRUE(probe->isPerforming());
}

TEST_F(AppSheetDialogTest, TheProgramStillClosesARunningSheetAndTheLateOutcomeReachesNothing)
{
    // A programmatic reject still closes a running sheet, and finished is emitted once. A later
    // success or failure of the dropped run adds nothing.
    for (const bool succeeds : { true, false }) {
        SCOPED_TRACE(succeeds ? "run succeeds later" : "run fails later");
        // Emptying the deque each time makes runs[0] the run of this pass's sheet.
        runs.clear();
        ProbeSheet *probe = submittedProbe();
        int finished = 0;
        QObject::connect(probe, &QDialog::finished, [&] { ++finished; });
        probe->reject();
        ASSERT_TRUE(waitUntilGone(sheet));
        if (succeeds)
            runs[0].resolve();
        else
            runs[0].fail(ProbeFailure {});
        QApplication::processEvents();
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(AppSheetDialogTest, ASheetDeletedDuringItsRunIsNeverTouchedAgain)
{
    ProbeSheet *probe = submittedProbe();
    // The sheet is deleted mid-run, then its gate fails; the outcome must not reach the deleted
    // sheet.
    delete probe;
    runs[0].fail(ProbeFailure {});
    QApplication::processEvents();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(AppSheetDialogTest, AStoppableRunKeepsCancelWhichStopsItAndCloses)
{
    // With a stop action set, Cancel stays enabled during a run. Cancel, Escape or the close
    // button each call the stop action once and close the sheet.
    struct Case {
        const char *how;
        std::function<void(ProbeSheet *)> cancel;
    };
    const Case cases[] = {
        { "Cancel", [&](ProbeSheet *probe) { harness.click(probe->cancelButton()); } },
        { "Escape", [](ProbeSheet *probe) { pressKey(probe, Qt::Key_Escape); } },
        { "close button", [](ProbeSheet *probe) { pressCloseButton(probe); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        runs.clear();
        int stops = 0;
        ProbeSheet *probe = openProbe();
        probe->setStopAction([&] { ++stops; });
        typeInto(harness, probe->name, QStringLiteral("hello"));
        harness.click(probe->defaultButton());
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return runs.size() == 1; }));
        EXPECT_TRUE(probe->cancelButton()->isEnabled());
        EXPECT_FALSE(probe->defaultButton()->isEnabled());

        c.cancel(probe);
        EXPECT_TRUE(waitUntilGone(sheet));
        EXPECT_EQ(stops, 1);
        // The stopped run's gate is failed after the sheet is gone so its coroutine can end.
        runs[0].fail(ProbeFailure {});
    }
}

TEST_F(AppSheetDialogTest, ClosingEmptiesTheSecureFieldsOnly)
{
    ProbeSheet *probe = openProbe();
    typeInto(harness, probe->name, QStringLiteral("hello"));
    typeInto(harness, probe->secret, QStringLiteral("s3cret"));
    // reject empties the secure field at once, while the plain field keeps its text until the
    // sheet is deleted.
    probe->reject();
    // Still there until the event loop deletes it.
    EXPECT_EQ(probe->name->text(), QStringLiteral("hello"));
    EXPECT_TRUE(probe->secret->text().isEmpty());
    EXPECT_TRUE(waitUntilGone(sheet));
}

TEST_F(AppSheetDialogTest, ALongErrorGrowsTheSheetDownwardsOnly)
{
    ProbeSheet *probe = submittedProbe();
    const int heightBefore = probe->height();
    struct LongFailure : AppError {
        // Eighty repeated words make an error line that wraps over many lines at the sheet's
        // width.
        QString description() const override { return QStringLiteral("Unable to write the file: ") + QStringLiteral("word ").repeated(80); }
    };
    runs[0].fail(LongFailure {});
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return probe->errorLine()->isVisible(); }));
    QApplication::processEvents();
    // The width stays at the probe's 420 while the height grows by more than 60 px, and the
    // error's right edge stays inside the 24 px padding.
    EXPECT_EQ(probe->width(), 420);
    EXPECT_GT(probe->height(), heightBefore + 60);
    EXPECT_LE(placeInWindow(probe->errorLine()).right(), 420 - 24);
}

TEST_F(AppSheetDialogTest, ASheetTallerThanItsScreenKeepsTitleErrorAndButtonsInSightAndScrollsTheRest)
{
    ProbeSheet *probe = submittedProbe();
    // Thirty paragraphs of supporting text and a 40-line error make the sheet taller than its
    // screen.
    for (int paragraph = 0; paragraph < 30; ++paragraph)
        probe->addSupportingText(QStringLiteral("Paragraph %1 of the sheet's explanation.").arg(paragraph));
    struct TranscriptFailure : AppError {
        QString description() const override { return QStringLiteral("a line of the tool's output\n").repeated(40).trimmed(); }
    };
    runs[0].fail(TranscriptFailure {});
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return probe->errorLine()->isVisible() && !probe->isPerforming(); }));
    QApplication::processEvents();

    const QRect available = probe->screen()->availableGeometry();
    // The frame fits the screen's available area at unchanged width, and both buttons and the
    // title block stay wholly visible.
    EXPECT_TRUE(available.contains(probe->frameGeometry()));
    EXPECT_EQ(probe->width(), 420);
    for (QWidget *part : std::initializer_list<QWidget *> { probe->cancelButton(), probe->defaultButton() })
        EXPECT_TRUE(wholeInSight(part));
    EXPECT_TRUE(wholeInSight(probe->titleBlock()));

    // The error opens at its end, where a tool gives its reason, and scrolls to its start.
    QLabel *error = probe->errorLine();
    // The error area opens scrolled to its end and shows at least three lines. Setting its scroll
    // bar to 0 brings its first line into view.
    EXPECT_EQ(shownPart(error).bottom(), placeInWindow(error).bottom());
    EXPECT_GE(shownPart(error).height(), 3 * error->fontMetrics().height());
    auto *errorArea = probe->findChild<QScrollArea *>(QStringLiteral("errorArea"));
    ASSERT_TRUE(errorArea->verticalScrollBar()->isVisible());
    errorArea->verticalScrollBar()->setValue(0);
    EXPECT_EQ(shownPart(error).top(), placeInWindow(error).top());

    // The content scrolls, its text keeping the sheet's padding; Tab brings a field into sight.
    auto *body = probe->findChild<QScrollArea *>(QStringLiteral("sheetBodyArea"));
    ASSERT_TRUE(body->verticalScrollBar()->isVisible());
    // The scrolled body keeps the 24 px padding: the name field's left edge is at 24 and its last
    // pixel column at 420 - 24 - 1 = 395.
    EXPECT_EQ(placeInWindow(probe->name).left(), 24);
    EXPECT_EQ(placeInWindow(probe->name).right(), 420 - 24 - 1);
    // With the body scrolled to its end, the name field is out of sight. Backtab from secret
    // focuses name and scrolls it back into view.
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
    EXPECT_FALSE(wholeInSight(probe->name));
    probe->secret->setFocus();
    pressKey(probe, Qt::Key_Backtab);
    EXPECT_TRUE(probe->name->lineEdit()->hasFocus());
    EXPECT_TRUE(wholeInSight(probe->name));
}

} // namespace
} // namespace velmora
