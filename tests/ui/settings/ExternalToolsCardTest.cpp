/*
 * Widget tests for the ssh-keygen card in Settings: the status badge, busy indicator, warning,
 * path label, and choose and reset buttons, all found by object name. The fixture knows a check
 * has started from the fake validator's log of checked paths, and that checks have ended once the
 * busy indicator hides. Tests hold and release the fake validator per path to decide which check
 * finishes first. This shows that a re-check ending after a choice began is dropped. It also shows
 * that a refused choice keeps the stored path and badge while the warning names the refused file.
 */
#include "SettingsTest.h"

#include "kit/controls/AppButton.h"
#include "kit/controls/BusyIndicator.h"
#include "settings/ExternalToolStatusBadge.h"
#include "settings/ExternalToolWarning.h"
#include "settings/PathLabel.h"

#include "TempWorkspace.h"
#include "keys/ExternalToolValidator.h"

#include <QDir>
#include <QFile>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

// The stored ssh-keygen path in most tests; the fake validator reports it as found unless a test
// sets another status.
const QString configured = QStringLiteral("/opt/bin/ssh-keygen");

} // namespace

class ExternalToolsCardTest : public SettingsTest {
protected:
    ExternalToolStatusBadge *badge() const { return find<ExternalToolStatusBadge>("sshKeygenStatusBadge"); }
    BusyIndicator *busy() const { return find<BusyIndicator>("sshKeygenCheckBusy"); }
    ExternalToolWarning *warning() const { return find<ExternalToolWarning>("sshKeygenWarning"); }
    // Waits until the validator was asked this many times in all.
    [[nodiscard]] bool checksStarted(qsizetype count) const
    {
        // Compares the total number of calls, repeats included, and accepts more than asked, so
        // tests pass a count built on a baseline.
        return WidgetHarness::waitUntil(
            [this, count] { return fakes.externalToolValidator->checkedPaths().size() >= count; });
    }
    // Waits until the checks started so far have ended and the card shows their outcome.
    [[nodiscard]] bool checksEnded() const
    {
        // Each poll first calls settleBackgroundChecks and then reads the busy indicator; the wait
        // ends once the indicator is hidden.
        return WidgetHarness::waitUntil([this] {
            settleBackgroundChecks();
            return busy()->isHidden();
        });
    }
};

TEST_F(ExternalToolsCardTest, ShowingTheTabChecksOnceInTheBackgroundAndKeepsTheLastResultMeanwhile)
{
    fakes.settings->values = { { "sshKeygenPath", configured } };
    makeModel();
    auto &validator = *fakes.externalToolValidator;
    validator.setStatus(configured, ExternalToolStatus::invalidBinary(configured));
    // hold keeps every check pending until release, so the card can be inspected while its check
    // runs.
    validator.hold();
    // Counting from this baseline keeps checks made before showing out of the totals.
    const qsizetype checksBefore = validator.checkedPaths().size();

    showSettings();
    ASSERT_TRUE(checksStarted(checksBefore + 1));
    bool timerFired = false;
    // A zero-delay timer firing proves the event loop keeps running while the check is held, so
    // the check does not block the window.
    QTimer::singleShot(0, [&] { timerFired = true; });
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return timerFired; })) << "the window answers while the check runs";
    EXPECT_TRUE(busy()->isVisible());
    // Until the held check returns, the badge keeps showing "Found".
    EXPECT_EQ(badge()->title(), "Found");

    validator.release();
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return badge()->title() == "Invalid binary"; }));
    ASSERT_TRUE(checksEnded());
    EXPECT_EQ(validator.checkedPaths().size(), checksBefore + 1);

    // Shown again, as when the tab is selected anew or the window comes back.
    view()->hide();
    view()->show();
    ASSERT_TRUE(checksStarted(checksBefore + 2));
    ASSERT_TRUE(checksEnded());
    EXPECT_EQ(validator.checkedPaths().size(), checksBefore + 2);
}

TEST_F(ExternalToolsCardTest, EachStatusShowsItsBadgeAndWarning)
{
    struct Case {
        ExternalToolStatus status;
        QString title;
        ColorRole color;
    };
    const Case cases[] = {
        { ExternalToolStatus::available(configured), "Found", ColorRole::success },
        { ExternalToolStatus::missing(configured), "Missing", ColorRole::warning },
        { ExternalToolStatus::notExecutable(configured), "Not executable", ColorRole::warning },
        { ExternalToolStatus::invalidBinary(configured), "Invalid binary", ColorRole::warning },
    };
    fakes.settings->values = { { "sshKeygenPath", configured } };
    showSettings();
    // Waits until at least two checks have started and all have ended, so no late result lands
    // over the statuses set below.
    ASSERT_TRUE(checksStarted(2));
    ASSERT_TRUE(checksEnded());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The status is set on the model directly. The warning must show exactly when the status
        // has a warning message, and only "Found" uses the success color.
        model().setSSHKeygenStatus(c.status);

        EXPECT_EQ(badge()->title(), c.title);
        EXPECT_EQ(badge()->colorRole(), c.color);
        EXPECT_EQ(badge()->accessibleName(), "ssh-keygen status: " + c.title);
        EXPECT_EQ(warning()->isVisible(), c.status.warningMessage().has_value());
        EXPECT_EQ(warning()->message(), c.status.warningMessage().value_or(QString()));
    }
}

TEST_F(ExternalToolsCardTest, AChosenBinaryIsCheckedAndAdoptedOrRefusedKeepingThePath)
{
    fakes.settings->values = { { "sshKeygenPath", configured } };
    fakes.keyStorage->calls.updateSSHKeygenPath.answerWith();
    const QString wrong = "/opt/other/not-keygen";
    const QString right = "/opt/new/ssh-keygen";
    fakes.externalToolValidator->setStatus(wrong, ExternalToolStatus::invalidBinary(wrong));
    showSettings();
    ASSERT_TRUE(checksStarted(2));
    ASSERT_TRUE(checksEnded());

    // The chooser request is recorded, not shown. It starts in the stored path's directory:
    // /opt/bin for /opt/bin/ssh-keygen.
    click(find("chooseSSHKeygenButton"));
    ASSERT_EQ(chooser->requests.size(), 1);
    EXPECT_EQ(chooser->requests[0],
              (FileChoice { FileChoice::Kind::file, "Choose ssh-keygen Binary",
                            "Select the ssh-keygen executable used to generate keys and change passphrases.",
                            "Use Binary", "/opt/bin" }));
    // The chosen file is checked before it is adopted. invalidBinary gives a danger notice and
    // leaves the stored path, label and badge unchanged.
    chooser->answer(wrong);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return noticeOf(model()) == "danger: Wrong binary selected"; }));
    ASSERT_TRUE(checksEnded());
    // The warning says what is wrong with the chosen file; the stored path stays, and the badge
    // stays with it.
    EXPECT_EQ(find<PathLabel>("sshKeygenPath")->path(), configured);
    EXPECT_EQ(model().sshKeygenPath(), configured);
    EXPECT_EQ(badge()->title(), "Found");
    EXPECT_TRUE(warning()->isVisible());
    // The warning gives the refused file's problem and then the binary that stays in use.
    EXPECT_EQ(warning()->message(), "The file at " + wrong + " does not behave like ssh-keygen. Choose the real "
                                    "ssh-keygen binary in Settings. ssh-keygen at " + configured + " stays in use.");

    click(find("chooseSSHKeygenButton"));
    // A path with no status set checks as found, so it is adopted: the label shows it, the notice
    // is success and the warning clears.
    chooser->answer(right);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return noticeOf(model()) == "success: Updated ssh-keygen path"; }));
    EXPECT_EQ(find<PathLabel>("sshKeygenPath")->path(), right);
    EXPECT_EQ(badge()->title(), "Found");
    EXPECT_FALSE(warning()->isVisible());
}

TEST_F(ExternalToolsCardTest, ARefusedChoiceIsSaidInTheWarningWhileTheBadgeTellsTheStoredBinary)
{
    // Uses real files in a temporary workspace: a shell script that prints a usage line, a
    // non-executable text file, a path in a directory that does not exist, and a copy of
    // /usr/bin/ssh-keygen. That last file must exist on the machine running the test.
    const test::TempWorkspace tools;
    const QString standIn = tools.write("fake-keygen", "#!/bin/sh\necho 'usage: fake-keygen [-q]'\n", 0755);
    const QString text = tools.write("notes.txt", "ssh-keygen\n", 0644);
    const QString gone = tools.filePath("gone/ssh-keygen");
    // The real ssh-keygen, elsewhere than at its default path.
    const QString real = tools.filePath("ssh-keygen");
    ASSERT_TRUE(QFile::copy("/usr/bin/ssh-keygen", real));
    // Expected texts use each path's display form, as the card does.
    const auto shown = [](const QString &path) { return ExternalToolPath::displayPath(path); };
    const QString notKeygen = "The file at " + shown(standIn)
        + " does not behave like ssh-keygen. Choose the real ssh-keygen binary in Settings.";
    const QString notExecutable = "ssh-keygen at " + shown(text) + " is not executable. Choose a valid binary in Settings.";
    const QString missing = "ssh-keygen was not found at " + shown(gone)
        + ". Choose the binary in Settings to enable key generation and passphrase changes.";

    // The stored binary is the stand-in at first, then the real one: each step chooses a file.
    struct Step {
        QString chosen;
        QString notice;
        QString badge;
        QString storedPath;
        QString warning; // empty: none shown
    };
    // Each step chooses one file. The first refusal comes while the stored binary is itself
    // invalid, so its warning joins the text file's problem to the stored binary's, with no "stays
    // in use" sentence. Once real is stored, each refusal ends by saying real stays in use, and
    // the badge stays "Found".
    const Step steps[] = {
        { text, "danger: Wrong binary selected", "Invalid binary", standIn, notExecutable + " " + notKeygen },
        { real, "success: Updated ssh-keygen path", "Found", real, "" },
        { standIn, "danger: Wrong binary selected", "Found", real,
          notKeygen + " ssh-keygen at " + shown(real) + " stays in use." },
        { gone, "danger: Wrong binary selected", "Found", real,
          missing + " ssh-keygen at " + shown(real) + " stays in use." },
    };
    fakes.settings->values = { { "sshKeygenPath", standIn } };
    fakes.keyStorage->calls.updateSSHKeygenPath.answerWith();
    AppModelDependencies dependencies = fakes.dependencies();
    // Only the validator is the real ExternalToolValidator; the other dependencies remain the
    // fakes.
    dependencies.externalToolValidator = std::make_shared<ExternalToolValidator>();
    makeModel(dependencies);
    showSettings();
    ASSERT_TRUE(checksEnded());
    ASSERT_EQ(badge()->title(), "Invalid binary");
    ASSERT_EQ(warning()->message(), notKeygen);

    for (const Step &step : steps) {
        SCOPED_TRACE(step.chosen.toStdString());
        // The notice is cleared before each step so the wait below sees this step's notice and not
        // the previous one.
        model().setNotification(std::nullopt);
        click(find("chooseSSHKeygenButton"));
        chooser->answer(step.chosen);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return model().notification().has_value(); }));
        ASSERT_TRUE(checksEnded());

        EXPECT_EQ(noticeOf(model()), step.notice);
        EXPECT_EQ(model().sshKeygenPath(), step.storedPath);
        // The label shows the display form of the stored path, which after a refusal is not the
        // chosen one.
        EXPECT_EQ(find<PathLabel>("sshKeygenPath")->path(), shown(step.storedPath));
        EXPECT_EQ(badge()->title(), step.badge);
        EXPECT_EQ(badge()->colorRole(), step.badge == "Found" ? ColorRole::success : ColorRole::warning);
        EXPECT_EQ(warning()->isVisible(), !step.warning.isEmpty());
        EXPECT_EQ(warning()->message(), step.warning);
    }
}

TEST_F(ExternalToolsCardTest, TheChoiceOfABinaryHasTheLastWordOverReChecksAroundIt)
{
    fakes.settings->values = { { "sshKeygenPath", configured } };
    fakes.keyStorage->calls.updateSSHKeygenPath.answerWith();
    const QString wrong = "/opt/other/not-keygen";
    const QString chosen = "/opt/new/ssh-keygen";
    auto &validator = *fakes.externalToolValidator;
    makeModel();
    // From now on the configured binary is gone: a re-check that lands shows "Missing".
    validator.setStatus(configured, ExternalToolStatus::missing(configured));
    validator.setStatus(wrong, ExternalToolStatus::invalidBinary(wrong));

    // A re-check that ends after a choice began is dropped, even when the choice is refused.
    validator.hold(configured);
    validator.hold(wrong);
    showSettings();
    ASSERT_TRUE(checksStarted(2));
    click(find("chooseSSHKeygenButton"));
    chooser->answer(wrong);
    ASSERT_TRUE(checksStarted(3));
    validator.release();
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return noticeOf(model()) == "danger: Wrong binary selected"; }));
    ASSERT_TRUE(checksEnded());
    EXPECT_EQ(badge()->title(), "Found") << "the stored path's status, not the dropped re-check's";
    EXPECT_EQ(model().sshKeygenStatus().title(), "Found");
    EXPECT_TRUE(warning()->message().startsWith("The file at " + wrong + " does not behave like ssh-keygen."));

    // A re-check begun while a choice runs leaves the choice to land.
    validator.hold(chosen);
    click(find("chooseSSHKeygenButton"));
    chooser->answer(chosen);
    ASSERT_TRUE(checksStarted(4));
    view()->hide();
    view()->show();
    ASSERT_TRUE(checksStarted(5));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return badge()->title() == "Missing"; }));
    EXPECT_TRUE(busy()->isVisible());
    validator.release(chosen);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return noticeOf(model()) == "success: Updated ssh-keygen path"; }));
    ASSERT_TRUE(checksEnded());
    EXPECT_EQ(badge()->title(), "Found");
    EXPECT_EQ(find<PathLabel>("sshKeygenPath")->path(), chosen);
}

TEST_F(ExternalToolsCardTest, ResetIsOfferedOnlyAwayFromTheDefaultPath)
{
    struct Case {
        QString stored;
        QString shown;
        bool resettable;
    };
    // The default path /usr/bin/ssh-keygen leaves reset disabled. A home-relative path enables it
    // and is shown as stored, tilde included.
    const Case cases[] = {
        { "/usr/bin/ssh-keygen", "/usr/bin/ssh-keygen", false },
        { "~/bin/ssh-keygen", "~/bin/ssh-keygen", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        fakes.settings->values = { { "sshKeygenPath", c.stored } };
        // Each case builds its own harness, model and SettingsView, so the settings values set
        // just above are read by a fresh model.
        WidgetHarness window;
        AppModel &model = createModel();
        auto *view = new SettingsView(model, { .fileChooser = chooser, .hasSystemTray = [] { return true; } });
        view->setFixedSize(900, 600);
        window.show(view);

        EXPECT_EQ(window.find<AppButton>("resetSSHKeygenButton")->isEnabled(), c.resettable);
        EXPECT_EQ(window.find<PathLabel>("sshKeygenPath")->path(), c.shown);
    }
}

TEST_F(ExternalToolsCardTest, ResetToABrokenDefaultKeepsTheStoredPath)
{
    fakes.settings->values = { { "sshKeygenPath", configured } };
    // The default binary reports missing, so a reset is handled like a refused choice: a danger
    // notice, the stored path kept, and reset still offered.
    fakes.externalToolValidator->setStatus("/usr/bin/ssh-keygen", ExternalToolStatus::missing("/usr/bin/ssh-keygen"));
    showSettings();

    click(find("resetSSHKeygenButton"));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return noticeOf(model()) == "danger: Wrong binary selected"; }));
    ASSERT_TRUE(checksEnded());

    EXPECT_EQ(model().sshKeygenPath(), configured);
    EXPECT_TRUE(find("resetSSHKeygenButton")->isEnabled());
}
