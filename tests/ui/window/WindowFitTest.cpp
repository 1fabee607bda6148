// The whole window on the screen this program was started with: tests/CMakeLists.txt runs it on
// screens of 1280×860, 1366×768 and 1920×1080, and on 1920×1080 at a scale of 2 (960×540 to the
// program), as desktops of those sizes show it.

#include "../shell/ShellTest.h"
#include "SheetTesting.h"

#include "common/AppError.h"
#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigHostEditorView.h"
#include "keys/SSHAgentError.h"
#include "known_hosts/SSHKnownHostsStorage.h"
#include "kit/controls/AppButton.h"
#include "kit/panes/DetailField.h"
#include "kit/panes/DetailTitle.h"
#include "kit/text/SelectableValueLine.h"
#include "kit/sheets/AppSheetDialog.h"
#include "shell/AppShellView.h"
#include "shell/HeaderTabsView.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace velmora;

namespace {

// ssh-copy-id's whole transcript as a failed deployment shows it: 40 lines.
struct TranscriptFailure : AppError {
    // Builds 39 numbered INFO lines and a final refusal line, 40 in all, joined by newlines with
    // none after the last.
    QString description() const override
    {
        QStringList lines;
        for (int line = 1; line <= 39; ++line)
            lines.append(QStringLiteral("/usr/bin/ssh-copy-id: INFO: attempt %1 to log in with the new key").arg(line));
        lines.append(QStringLiteral("Permission denied (publickey,password)."));
        return lines.join(QLatin1Char('\n'));
    }
};

// The co_return makes this a coroutine, so the throw reaches whoever awaits the task rather than
// the caller of failWithTranscript.
QCoro::Task<void> failWithTranscript()
{
    throw TranscriptFailure {};
    co_return;
}

// Each test builds its workspace through showWorkspace, which sets model_; the helpers below then
// act on that model and the window over it.
class WindowFit : public test::ShellTest {
protected:
    // A workspace with some of everything: keys of every kind, Host blocks with long values and
    // known_hosts lines, each list with its first item selected.
    AppModel &workspace()
    {
        // The first pair has a long name, a passphrase and a long comment, so its rows and buttons
        // are among the widest the keys tab shows.
        SSHKeyItem pair = test::keyItem("id_ed25519_work_laptop", "2026-12-16T10:00:00Z");
        pair.isPassphraseProtected = true;
        pair.comment = "alex@workstation.example.com";
        const QList<SSHKeyItem> pairs { pair, test::keyItem("deploy", "2026-01-02T10:00:00Z") };
        // A private key without a pair goes in the second list of the inventory, apart from the
        // pairs.
        const QList<SSHKeyItem> others { test::keyItem("legacy", "2020-01-01T00:00:00Z", SSHKeyKind::privateKey) };
        const SSHConfigEntry web = test::withFields(
            test::configEntry("web", 1),
            { { "1:web:host", "Host", "web", "host" },
              { "1:web:hostname", "HostName", "bastion-gateway.eu-west.internal.example.com", "hostname" },
              { "1:web:proxy", "ProxyCommand",
                "ssh -W %h:%p -o StrictHostKeyChecking=accept-new jump.eu-west.internal.example.com", "proxycommand" },
              { "1:web:forward", "LocalForward", "127.0.0.1:15432 db.eu-west.internal.example.com:5432",
                "localforward" } });
        // Two entries: one names a host and an address separated by a comma, the other a bracketed
        // host with a port. Index 1 is used by the minimum-size test.
        const QList<SSHKnownHostEntry> knownHosts = SSHKnownHostsStorage::parse(
            "git.example.com,192.0.2.80 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIMF+73uF0jWFMq6oKFujSQGlAFoWJyurX79rUQGvj5BO\n"
            "[db.example.com]:2222 ecdsa-sha2-nistp256 AAAAE2VjZHNhLXNoYTItbmlzdHAyNTY=\n");

        // The answers are set before createModel, so the first load already gets them. The agent's
        // add fails asking for a passphrase.
        fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory { pairs, others });
        fakes.configStorage->calls.loadEntries.answerWith(QList<SSHConfigEntry> { web });
        fakes.knownHostsStorage->calls.loadEntries.answerWith(knownHosts);
        fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
        fakes.agentService->calls.addKey.failWith(SSHAgentError::passphraseRequired());
        AppModel &model = createModel();
        // The same lists are also put into the model directly, so the first pair can be selected
        // at once instead of after loading.
        model.setKeys(pairs);
        model.setOtherKeys(others);
        model.setSelectedKeyID(pair.id);
        return model;
    }

    // Every title of a button the widget shows, that is cut: "Deploy Publi…" where the title is
    // "Deploy Public Key (ssh-copy-id)".
    static QStringList cutTitles(const QWidget *shown)
    {
        QStringList cut;
        for (const AppButton *button : shown->findChildren<AppButton *>()) {
            // Only visible buttons count: a hidden button's layout text may be cut without a user
            // seeing it.
            if (button->isVisible() && button->titleLayout().text != button->title())
                cut.append(button->title() + " shows as " + button->titleLayout().text);
        }
        for (const HeaderTabButton *tab : shown->findChildren<HeaderTabButton *>()) {
            // Tabs are checked whether shown or not, against the title of the tab each one stands
            // for.
            if (tab->displayedTitle() != title(tab->tab()))
                cut.append(title(tab->tab()) + " shows as " + tab->displayedTitle());
        }
        return cut;
    }

    // Whether the focus changes a control's look plainly: a ring, a border or a caret, not a
    // faint line.
    static bool showsPlainly(const QImage &focused, const QImage &unfocused)
    {
        // A different size means the focus changed the control's geometry, which counts as plain.
        if (focused.size() != unfocused.size())
            return true;
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                const QColor a = focused.pixelColor(x, y);
                const QColor b = unfocused.pixelColor(x, y);
                // A pixel counts as changed when its largest difference in any one channel is at
                // least 80 of 255. A faint tint shifting each channel by 20 never counts, however
                // many pixels it covers.
                const int difference = std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                                  std::abs(a.blue() - b.blue()) });
                if (difference >= 80)
                    ++changed;
            }
        }
        // At least 12 strongly changed pixels are needed: a ring or border passes, a few stray
        // pixels do not.
        return changed >= 12;
    }

    static void settle()
    {
        // Three rounds let events posted while handling the previous round, such as relayouts
        // after a show, run too.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Presses Tab in the window until the focus comes back round, handing `visit` each control
    // reached; returns how many it reached.
    static qsizetype tabThrough(QWidget *window, const std::function<void(QWidget *)> &visit)
    {
        QList<QWidget *> reached;
        // The cap of 100 presses stops a focus chain that never repeats. Stopping at the first
        // control reached twice makes the result the count of distinct controls: a cycle A, B, C,
        // A gives 3.
        for (int presses = 0; presses < 100; ++presses) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            settle();
            QWidget *focused = QApplication::focusWidget();
            if (!focused || reached.contains(focused))
                break;
            reached.append(focused);
            visit(focused);
        }
        return reached.size();
    }

    static AppSheetDialog *openSheet()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // Returns the first visible sheet among top-level windows, or nullptr when none is
            // shown.
            if (auto *sheet = qobject_cast<AppSheetDialog *>(widget); sheet && sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }

    // The window over the workspace, every list's first item selected.
    MainWindow &showWorkspace()
    {
        model_ = &workspace();
        MainWindow &window = showWindow(createController(*model_));
        // A known_hosts directory path appears once known hosts have loaded. Only then are the
        // displayed lists filled, and constFirst needs them non-empty.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model_->loadedKnownHostsDirectoryPath().has_value(); }));
        model_->setSelectedConfigEntryID(model_->displayedConfigEntries().constFirst().id());
        model_->setSelectedKnownHostEntryID(model_->displayedKnownHostEntries().constFirst().id());
        settle();
        return window;
    }

    // Shows each tab and each sheet one button of a tab opens, and hands it to `look` (the
    // window for a tab); closes each sheet afterwards.
    void visitTabsAndSheets(MainWindow &window, const std::function<void(QWidget *)> &look)
    {
        // Buttons are found by object name in the window. The settings tab opens no sheet, so only
        // the window itself is looked at there.
        const std::pair<AppTab, QStringList> sheetsOfTab[] = {
            { AppTab::keys,
              { "generateKey", "connectWithKey", "deployPublicKey", "addToAgent", "renameKey", "editComment",
                "changePassphrase", "duplicateKey", "deleteKey" } },
            { AppTab::config,
              { "configAddHostButton", "configDeployButton", "configEditButton", "configDeleteButton" } },
            { AppTab::knownHosts, { "scanKnownHost", "removeKnownHost" } },
            { AppTab::settings, {} },
        };
        for (const auto &[tab, sheetButtons] : sheetsOfTab) {
            SCOPED_TRACE(rawValue(tab).toStdString());
            model_->setSelectedTab(tab);
            settle();
            look(&window);
            for (const QString &name : sheetButtons) {
                SCOPED_TRACE(name.toStdString());
                auto *button = window.findChild<AppButton *>(name);
                ASSERT_NE(button, nullptr);
                button->click();
                // The sheet opens asynchronously after the click, so the test waits for it to
                // exist, then for it to become active before looking.
                ASSERT_TRUE(QTest::qWaitFor([] { return openSheet() != nullptr; }));
                AppSheetDialog *sheet = openSheet();
                ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
                settle();
                look(sheet);
                sheet->reject();
                // Waiting for the sheet to close keeps the next button's openSheet from finding
                // this one.
                ASSERT_TRUE(QTest::qWaitFor([] { return openSheet() == nullptr; }));
            }
        }
    }

    // The sheet as tall as it gets: a Host editor with eight rows, and every sheet with a failure
    // of 40 lines in its error line.
    static void makeTallest(AppSheetDialog *sheet)
    {
        if (auto *editor = qobject_cast<SSHConfigHostEditorView *>(sheet)) {
            SSHConfigHostEditorState *state = editor->state();
            // Each round adds the first property still offered, until there are eight rows. The
            // list offered must not run empty before then.
            while (state->properties().size() < 8)
                state->addProperty(state->availablePropertyDefinitions().constFirst().name);
        }
        // Running the failing task puts the 40-line transcript into the sheet's error line. The
        // wait ends only once it is shown and the sheet has stopped performing.
        sheet->controller()->run([] { return failWithTranscript(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->errorLine()->isVisible() && !sheet->isPerforming(); }));
        settle();
    }

    // Null until showWorkspace runs.
    AppModel *model_ = nullptr;
};

} // namespace

TEST_F(WindowFit, TheWindowFitsTheScreenAndShowsEveryTitleWholeOnEachTabAndSheet)
{
    MainWindow &window = showWorkspace();
    const QRect available = window.screen()->availableGeometry();
    SCOPED_TRACE(QStringLiteral("available %1×%2, window %3×%4")
                     .arg(available.width())
                     .arg(available.height())
                     .arg(window.frameGeometry().width())
                     .arg(window.frameGeometry().height())
                     .toStdString());
    // The outer frame, title bar included, must lie within the screen's available area, not just
    // the client area.
    EXPECT_TRUE(available.contains(window.frameGeometry()));
    EXPECT_LE(window.minimumSize().width(), available.width());
    EXPECT_LE(window.minimumSize().height(), available.height());
    // Where the screen has room, the window is as large as its content asks for, at least the
    // 960×660 it is designed for; else as large as the screen lets it be.
    const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                         window.geometry().top() - window.frameGeometry().top(),
                         window.frameGeometry().right() - window.geometry().right(),
                         window.frameGeometry().bottom() - window.geometry().bottom());
    // Example: a size hint of 900×700 gives a wanted size of 960×700. Its height is checked only
    // when the room is at least 740 pixels tall.
    const QSize wanted = window.sizeHint().expandedTo(QSize(960, 660));
    const QSize room = available.size().shrunkBy(frame);
    if (room.width() >= wanted.width())
        EXPECT_EQ(window.width(), wanted.width());
    // Height needs 40 pixels of room beyond the wanted height before it must match exactly; width
    // needs none.
    if (room.height() >= wanted.height() + 40)
        EXPECT_EQ(window.height(), wanted.height());

    // On every tab and sheet, no title may be cut and the shown window must stay within the
    // available area.
    visitTabsAndSheets(window, [&](QWidget *shown) {
        EXPECT_EQ(cutTitles(shown), QStringList());
        EXPECT_TRUE(available.contains(shown->frameGeometry()))
            << shown->frameGeometry().width() << "×" << shown->frameGeometry().height();
    });
}

TEST_F(WindowFit, EveryControlTabReachesShowsThatItHasTheFocusInLightAndDark)
{
    MainWindow &window = showWorkspace();
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        // The palette changes before each pass, so every tab and sheet is tabbed through once per
        // appearance.
        QApplication::setPalette(Theme::referencePalette(appearance));
        visitTabsAndSheets(window, [](QWidget *shown) {
            shown->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
            const qsizetype reached = tabThrough(shown, [](QWidget *focused) {
                // A field shows the focus its line edit takes.
                QWidget *control = focused->parentWidget() && focused->parentWidget()->focusProxy() == focused
                    ? focused->parentWidget()
                    : focused;
                const QImage withFocus = control->grab().toImage();
                // The same control is grabbed again without focus; the two images must differ
                // plainly.
                focused->clearFocus();
                settle();
                EXPECT_TRUE(showsPlainly(withFocus, control->grab().toImage()))
                    << control->metaObject()->className() << " " << control->objectName().toStdString();
                // Focus goes back with the Tab reason so the next Tab press continues from this
                // control and tabThrough sees the chain in order.
                focused->setFocus(Qt::TabFocusReason);
                settle();
            });
            // Fewer than two would mean Tab stops at one control or reaches none.
            EXPECT_GE(reached, 2) << "Tab reaches the controls";
        });
    }
}

TEST_F(WindowFit, EverySheetInItsTallestStateFitsTheScreenWithTitleErrorAndButtonsInSight)
{
    MainWindow &window = showWorkspace();
    const QRect available = window.screen()->availableGeometry();
    visitTabsAndSheets(window, [&](QWidget *shown) {
        auto *sheet = qobject_cast<AppSheetDialog *>(shown);
        if (!sheet)
            return;
        makeTallest(sheet);
        EXPECT_TRUE(available.contains(sheet->frameGeometry()))
            << sheet->frameGeometry().width() << "×" << sheet->frameGeometry().height() << " on "
            << available.width() << "×" << available.height();
        // Title, cancel and default button must stay wholly visible even in the tallest state.
        for (const QWidget *part : { static_cast<QWidget *>(sheet->titleBlock()), static_cast<QWidget *>(sheet->cancelButton()),
                                     static_cast<QWidget *>(sheet->defaultButton()) })
            EXPECT_TRUE(wholeInSight(part)) << part->objectName().toStdString();

        // The error opens at its last lines, where a tool gives its reason, and scrolls to its start.
        QLabel *error = sheet->errorLine();
        // The shown part of the error ends where the label ends, so the last line is visible. It
        // must also show at least three lines of text.
        EXPECT_EQ(shownPart(error).bottom(), placeInWindow(error).bottom()) << "the last line can be read";
        EXPECT_GE(shownPart(error).height(), 3 * error->fontMetrics().height());
        // Each scroll area between the error line and the sheet is scrolled to its top before
        // checking that the first line comes into sight.
        for (QWidget *outer = error->parentWidget(); outer != sheet; outer = outer->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(outer))
                area->verticalScrollBar()->setValue(0);
        }
        EXPECT_EQ(shownPart(error).top(), placeInWindow(error).top()) << "the first line can be read";

        // Tab brings each control into sight, the content scrolling under the fixed parts.
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        // Every control Tab reaches must come wholly into sight, which needs the content to scroll
        // while title and buttons stay put.
        const qsizetype reached = tabThrough(sheet, [](QWidget *focused) {
            EXPECT_TRUE(wholeInSight(focused))
                << focused->metaObject()->className() << " " << focused->objectName().toStdString();
        });
        EXPECT_GE(reached, 2) << "Tab reaches the controls";
    });
}

TEST_F(WindowFit, AtTheWindowsMinimumSizeACutKnownHostValueEndsInAnEllipsisAndReadsWhole)
{
    MainWindow &window = showWorkspace();
    model_->setSelectedTab(AppTab::knownHosts);
    // Index 1 is the entry with the bracketed host and port, whose algorithm, ecdsa-sha2-nistp256,
    // is the longest value.
    model_->setSelectedKnownHostEntryID(model_->displayedKnownHostEntries().at(1).id());
    window.resize(window.minimumSize());
    settle();

    QStringList cutValues;
    for (const DetailField *field : window.findChildren<DetailField *>()) {
        const auto *line = qobject_cast<const SelectableValueLine *>(field->valueWidget());
        if (!field->isVisible() || !line)
            continue;
        SCOPED_TRACE(field->title().toStdString());
        // The line's text stays whole even when cut on screen, so selecting and copying give the
        // full value.
        EXPECT_EQ(line->text(), field->value()) << "the value is selected and copied whole";
        if (line->displayedText() == field->value())
            continue;
        cutValues.append(field->title());
        // A cut value must end in an ellipsis and carry the full value in its tooltip.
        EXPECT_TRUE(line->displayedText().endsWith(QStringLiteral("…"))) << line->displayedText().toStdString();
        EXPECT_EQ(shownToolTip(line), field->value());
    }
    // At the minimum size the Algorithm field must be among the cut ones, so the cut path is
    // surely exercised.
    EXPECT_TRUE(cutValues.contains(QStringLiteral("Algorithm"))) << cutValues.join(", ").toStdString();
}
