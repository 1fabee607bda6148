/*
 * Tests for SSHConfigView: its sidebar host list, its detail pane and the sheets it requests, over
 * an AppModel built on fake services. Several tests are tables of cases. Each case gets its own
 * fakes and model, sets loading, error, missing file and search, and checks which state the list
 * or the detail pane shows. Others drive the view and check what the fakes recorded: loads, file
 * creation, terminal connections and copies. The last group feeds config text through
 * SSHConfigParser and checks that the pane shows markup as plain text, keeps button titles whole,
 * and shows and copies each value just as `ssh -G` resolves it.
 */
#include "ConfigScreenTest.h"
#include "TempWorkspace.h"

#include "config/SSHConfigDetailView.h"
#include "config/SSHConfigEntryList.h"
#include "config/SSHConfigHostEditorView.h"
#include "config/SSHConfigSidebar.h"
#include "config/SSHConfigView.h"
#include "config/SSHConfigParser.h"
#include "kit/controls/AppButton.h"
#include "kit/sheets/AppSheetDialog.h"
#include "kit/panes/CopyableDetailValue.h"
#include "kit/panes/DetailField.h"
#include "kit/panes/DetailTitle.h"
#include "kit/panes/InfoCard.h"
#include "kit/lists/AppListView.h"
#include "kit/text/SelectableValueLine.h"
#include "remote/SSHHostRemoteActuator.h"

#include <QApplication>
#include <QClipboard>
#include <QStandardPaths>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using test::block;

namespace {

// harness, fakes and loadedModel, used unqualified below, come from the base fixture.
class SSHConfigViewTest : public test::ConfigScreenTest {
protected:
    // A fixed size keeps the layout stable across tests; the view is returned already shown.
    SSHConfigView *showView(AppModel &model)
    {
        auto *view = new SSHConfigView(model);
        view->setFixedSize(960, 620);
        return harness.show(view);
    }

    // Reads the title of the detail pane's empty state, which shows when no entry is displayed.
    static QString emptyTitle(SSHConfigView *view)
    {
        return view->detail()->emptyStateView()->titleLabel()->text();
    }
};

} // namespace

// The empty-state reason follows a fixed priority: loading, then error, then missing file, then
// hosts present, then an empty file. Each case runs in two workspaces to check how the config path
// is written.
TEST_F(SSHConfigViewTest, TheDetailPaneSaysWhyNoHostIsShownFirstReasonFirst)
{
    struct Case {
        const char *name;
        bool loading;
        bool error;
        bool missing;
        bool entries;
        bool hidingSearch;
        QString title;
        QString message; // with %1 for the config path
        bool hasAction;
    };
    // Each case turns on more flags than the reason it expects, so the order is tested. For
    // example, "error beats missing" sets error and missing and expects "SSH Config Unavailable".
    // Only the missing-file case offers an action button.
    const Case cases[] = {
        { "loading wins", true, true, true, true, false, "Loading SSH Config", "Please wait while the app reads %1.", false },
        { "error beats missing", false, true, true, true, false, "SSH Config Unavailable", "Unable to load SSH config: gone",
          false },
        { "missing", false, false, true, false, false, "Config File Missing", "No SSH config file was found at %1.", true },
        { "entries", false, false, false, true, false, "Select a Host", "Choose a host entry to inspect its SSH config fields.",
          false },
        { "a search hiding all", false, false, false, true, true, "Select a Host",
          "Choose a host entry to inspect its SSH config fields.", false },
        { "empty", false, false, false, false, false, "Config File Is Empty",
          "No Host blocks were found in %1. Press Add Host Entry to add the first host.", false },
    };
    // The shown path is the directory plus "/config", with the home directory written as "~" and
    // other directories written in full.
    const std::pair<QString, QString> workspaces[] = {
        { QDir::homePath() + "/.ssh", "~/.ssh/config" },
        { "/srv/workspace", "/srv/workspace/config" },
    };
    for (const Case &c : cases) {
        for (const auto &[directory, shownPath] : workspaces) {
            SCOPED_TRACE(std::string(c.name) + " in " + directory.toStdString());
            test::FakeServices fakes;
            // With entries the model holds one "web" host; without them it holds an empty list.
            const auto owned = test::modelOver(fakes, c.entries ? QList { block("web", { { "HostName", "10.0.0.1" } }) }
                                                                : QList<SSHConfigEntry> {});
            AppModel &model = *owned;
            model.setSSHDirectoryPath(directory);
            // With no selection the pane must show an empty state rather than an entry.
            model.setSelectedConfigEntryID(std::nullopt);
            if (c.loading) {
                // The load is started and awaited until the model reports it is loading, so the
                // loading case truly overlaps the other flags.
                model.loadConfig();
                ASSERT_TRUE(WidgetHarness::waitUntil([&] { return model.isLoadingConfig(); }));
            }
            // Not shown, so that it starts no load of its own.
            SSHConfigView view(model);
            // These are set after the view exists, so the view must react to model changes rather
            // than read them only once.
            model.setConfigErrorMessage(c.error ? std::optional<QString>("Unable to load SSH config: gone") : std::nullopt);
            model.setConfigFileMissing(c.missing);
            model.setConfigSearchText(c.hidingSearch ? "zzz" : "");

            const AppEmptyStateView *empty = view.detail()->emptyStateView();
            EXPECT_EQ(empty->titleLabel()->text(), c.title);
            // The %1 in the expected message is replaced with this workspace's shown path.
            EXPECT_EQ(empty->messageLabel()->text(), QString(c.message).replace("%1", shownPath));
            EXPECT_EQ(empty->actionButton() != nullptr, c.hasAction);
            fakes.log.failPending();
        }
    }
}

// The create action must call createEmptyConfig exactly once, including after the reload that
// follows.
TEST_F(SSHConfigViewTest, CreateConfigCreatesTheFileOncePerClick)
{
    AppModel &model = loadedModel({});
    model.setConfigFileMissing(true);
    // Queues the fake's answer so the create call completes.
    fakes.configStorage->calls.createEmptyConfig.answerWith();
    SSHConfigView *view = showView(model);
    AppButton *create = view->detail()->emptyStateView()->actionButton();
    ASSERT_NE(create, nullptr);
    harness.click(create);
    // The count is checked once more after loading ends, so a second create started by the reload
    // would fail the test.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return fakes.configStorage->calls.createEmptyConfig.count() == 1; }));
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return !model.isLoadingConfig(); }));
    EXPECT_EQ(fakes.configStorage->calls.createEmptyConfig.count(), 1u);
}

// A load happens only when the Config view is on screen and the workspace has changed since the
// last load, and it happens once per change.
TEST_F(SSHConfigViewTest, AWorkspaceChangedWhileAnotherTabShowsLoadsOnceWhenConfigIsShown)
{
    AppModel &model = loadedModel({ block("web") });
    {
        SSHConfigView *view = showView(model);
        QApplication::processEvents();
        // Hiding and showing again with the same workspace must not reload.
        view->hide();
        view->show();
        QApplication::processEvents();
        EXPECT_EQ(fakes.configStorage->calls.loadEntries.count(), 0u) << "loaded already for this workspace";
        delete view;
    }
    // The workspace changes while no view exists, so no load is expected yet.
    model.setSSHDirectoryPath("/srv/other");
    QApplication::processEvents();
    EXPECT_EQ(fakes.configStorage->calls.loadEntries.count(), 0u) << "no Config tab on screen";

    SSHConfigView *view = showView(model);
    // The new view loads once, from the directory set while it was absent.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return fakes.configStorage->calls.loadEntries.count() == 1; }));
    EXPECT_EQ(std::get<0>(fakes.configStorage->calls.loadEntries[0].arguments), "/srv/other");

    model.setSSHDirectoryPath("/srv/third");
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return fakes.configStorage->calls.loadEntries.count() == 2; }));
    // Events are drained after the second load so that a duplicate load would be counted.
    QApplication::processEvents();
    EXPECT_EQ(fakes.configStorage->calls.loadEntries.count(), 2u);
    // view is only needed to keep a Config view on screen while the directory changes.
    Q_UNUSED(view);
}

// Each button must emit sheetRequested carrying a copy of the shown entry (web), and an id of the
// form "kind:" plus the entry id, or just "add".
TEST_F(SSHConfigViewTest, SheetsCarryACopyOfTheEntryTheyWereOpenedFor)
{
    const SSHConfigEntry web = block("web", { { "HostName", "10.0.0.1" } }, 1);
    const SSHConfigEntry db = block("db", {}, 4);
    AppModel &model = loadedModel({ web, db });
    SSHConfigView *view = showView(model);
    std::vector<SSHConfigSheet> requested;
    QObject::connect(view, &SSHConfigView::sheetRequested, [&](const SSHConfigSheet &sheet) { requested.push_back(sheet); });

    const std::pair<const char *, QString> routes[] = {
        { "configEditButton", "edit:" + web.id() },
        { "configDeleteButton", "delete:" + web.id() },
        { "configDeployButton", "deployKey:" + web.id() },
        { "configAddHostButton", "add" },
    };
    for (const auto &[button, id] : routes) {
        harness.click(harness.find<QWidget>(button));
        // The ASSERT here ends the whole test at the first button that requests nothing.
        ASSERT_FALSE(requested.empty()) << button;
        // Copied and cleared so each button is judged only by its own request.
        const SSHConfigSheet sheet = requested.back();
        requested.clear();
        EXPECT_EQ(sheet.id(), id);
        if (sheet.kind() != SSHConfigSheet::Kind::add)
            EXPECT_EQ(sheet.entry(), web);
        // If a host editor appears, it must belong to an add or edit sheet.
        if (auto *editor = view->findChild<SSHConfigHostEditorView *>())
            EXPECT_TRUE(sheet.kind() == SSHConfigSheet::Kind::add || sheet.kind() == SSHConfigSheet::Kind::edit);
        // Any open sheet is rejected so it cannot block the next button's click.
        if (auto *open = view->findChild<AppSheetDialog *>()) {
            open->reject();
            QApplication::processEvents();
        }
    }
}

TEST_F(SSHConfigViewTest, ConnectAndCopyNameTheShownEntry)
{
    AppModel &model = loadedModel({ block("web", { { "HostName", "10.0.0.1" } }) });
    showView(model);
    harness.click(harness.find<QWidget>("configConnectButton"));
    harness.click(harness.find<QWidget>("configCopyCommandButton"));
    // The fake records the connection in its log as "remote.connectInTerminal"; copying the
    // command gives "ssh web" for the host alias.
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return fakes.log.calls().contains("remote.connectInTerminal"); }));
    ASSERT_FALSE(fakes.keyActions->copies.isEmpty());
    EXPECT_EQ(fakes.keyActions->copies.last().text, "ssh web");
}

TEST_F(SSHConfigViewTest, TheListWritesTheSelectionOnAClickAndKeepsItWhileASearchHidesIt)
{
    const SSHConfigEntry web = block("web", { { "HostName", "10.0.0.1" } }, 1);
    const SSHConfigEntry db = block("db", { { "User", "postgres" } }, 4);
    AppModel &model = loadedModel({ web, db });
    SSHConfigView *view = showView(model);
    AppListView *list = view->sidebar()->list()->view();
    // Row 1 is db, because the entries are listed web, db.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(model.selectedConfigEntryID(), db.id());
    EXPECT_EQ(view->detail()->entry(), db);

    model.setConfigSearchText("web");
    // The search hides db, yet the model keeps db selected; only the pane and the count change.
    EXPECT_EQ(model.selectedConfigEntryID(), db.id());
    EXPECT_EQ(view->detail()->entry(), std::nullopt);
    EXPECT_EQ(emptyTitle(view), "Select a Host");
    // The sidebar title counts visible hosts: one here, with singular "host".
    EXPECT_EQ(view->sidebar()->title(), "1 host");

    model.setConfigSearchText("");
    EXPECT_EQ(view->detail()->entry(), db);
    // Clearing the search brings back both the pane's entry and the list's row selection.
    EXPECT_EQ(list->selectionModel()->selectedIndexes().value(0).row(), 1);
}

// The list page follows a priority: loading beats error. A missing file shows a blank list and
// disables adding, even with entries. The title counts entries in every case, for example "2
// hosts" while loading.
TEST_F(SSHConfigViewTest, TheListShowsLoadingTheErrorRowsOrNothing)
{
    struct Case {
        const char *name;
        bool loading;
        bool error;
        bool missing;
        int entries;
        ListArea::State page;
        QString title;
        bool canAdd;
    };
    const Case cases[] = {
        { "loading", true, true, false, 2, ListArea::State::loading, "2 hosts", true },
        { "error", false, true, false, 2, ListArea::State::error, "2 hosts", true },
        { "rows", false, false, false, 1, ListArea::State::list, "1 host", true },
        { "no rows", false, false, false, 0, ListArea::State::blank, "0 hosts", true },
        { "missing", false, false, true, 2, ListArea::State::blank, "2 hosts", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<SSHConfigEntry> entries;
        for (int i = 0; i < c.entries; ++i)
            entries.append(block(QStringLiteral("host-%1").arg(i), {}, i * 3 + 1));
        test::FakeServices fakes;
        const auto owned = test::modelOver(fakes, entries);
        AppModel &model = *owned;
        if (c.loading) {
            model.loadConfig();
            ASSERT_TRUE(WidgetHarness::waitUntil([&] { return model.isLoadingConfig(); }));
        }
        SSHConfigSidebar *sidebar = nullptr;
        {
            // Never shown, so, as in the detail-pane test, it starts no load of its own. Only the
            // sidebar's reaction to the flags set next is checked.
            auto *view = new SSHConfigView(model);
            sidebar = view->sidebar();
            model.setConfigErrorMessage(c.error ? std::optional<QString>("Unable to load SSH config: bad") : std::nullopt);
            model.setConfigFileMissing(c.missing);
            EXPECT_EQ(sidebar->list()->state(), c.page);
            EXPECT_EQ(sidebar->title(), c.title);
            EXPECT_EQ(sidebar->footer()->isEnabled(), c.canAdd);
            // Deleted inside the loop, before the next case builds a new model.
            delete view;
        }
        fakes.log.failPending();
    }
}

// Wildcard patterns (*, ?, !), several patterns on one line and aliases starting with "-" disable
// connect, deploy and copy. Each tooltip then names the refused kind. Edit and delete stay enabled
// for every host.
TEST_F(SSHConfigViewTest, TheDetailPaneOffersWhatTheHostAllowsAndSaysWhyNot)
{
    struct Case {
        QString host;
        QString refused; // the hosts' kind in the help texts; empty when reachable
        QString command;
    };
    const Case cases[] = {
        { "*", "Wildcard Host patterns", "" },
        { "a?b", "Wildcard Host patterns", "" },
        { "!x", "Wildcard Host patterns", "" },
        { "one two", "Host lines with several patterns", "" },
        { "-oProxyCommand=x", "Host aliases starting with \"-\"", "" },
        { "web", "", "ssh web" },
        { "web # the alias", "", "ssh web" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const bool direct = c.refused.isEmpty();
        // A fresh pane per case, destroyed at the end of each iteration.
        SSHConfigDetailView pane;
        pane.setEntry(block(c.host));
        harness.show(&pane);
        const auto button = [&](const char *name) { return pane.findChild<AppButton *>(name); };
        EXPECT_EQ(button("configConnectButton")->isEnabled(), direct);
        EXPECT_EQ(button("configDeployButton")->isEnabled(), direct);
        EXPECT_EQ(button("configCopyCommandButton")->isEnabled(), direct);
        EXPECT_TRUE(button("configEditButton")->isEnabled());
        EXPECT_TRUE(button("configDeleteButton")->isEnabled());
        EXPECT_EQ(shownToolTip(button("configConnectButton")),
                  direct ? "Open an interactive SSH session in a terminal window"
                         : c.refused + " cannot be connected to directly");
        EXPECT_EQ(shownToolTip(button("configDeployButton")),
                  direct ? "Install a public key in ~/.ssh/authorized_keys on web"
                         : c.refused + " cannot receive deployed keys");
        EXPECT_EQ(shownToolTip(button("configCopyCommandButton")),
                  direct ? "Copy '" + c.command + "' to clipboard" : c.refused + " cannot be copied as an ssh command");
        // Cleared so the stack object has no parent when it is destroyed.
        pane.setParent(nullptr);
    }
}

TEST_F(SSHConfigViewTest, TheActionButtonsTakeMoreRowsRatherThanCutATitle)
{
    AppModel &model = loadedModel({ block("web", { { "HostName", "10.0.0.1" } }) });
    SSHConfigView *view = showView(model);
    const auto *connect = view->findChild<AppButton *>("configConnectButton");
    const auto *copy = view->findChild<AppButton *>("configCopyCommandButton");
    // Button titles are checked at both the preferred and the minimum width of the view.
    for (const int width : { SSHConfigView::widths().preferred, SSHConfigView::widths().minimum }) {
        SCOPED_TRACE(width);
        view->setFixedWidth(width);
        (void)harness.grab();
        for (const AppButton *button : view->findChildren<AppButton *>()) {
            // Each title is shown whole and at full scale, neither cut nor shrunk.
            EXPECT_EQ(button->titleLayout().text, button->title());
            EXPECT_EQ(button->titleLayout().scale, 1.0) << button->title().toStdString();
        }
        // One row where the width asks for it; the narrowest pane puts each button on a row of its own.
        EXPECT_EQ(copy->y() == connect->y(), width == SSHConfigView::widths().preferred);
    }
}

// Titles are shown with the keyword's case as written. Copy buttons are given only to host,
// hostname, User and each IdentityFile, whatever their case; Port and the 200-character ProxyJump
// stay plain.
TEST_F(SSHConfigViewTest, HostHostNameUserAndEachIdentityFileAreCopyable)
{
    SSHConfigDetailView pane;
    SSHConfigEntry entry = block("web", { { "hostname", "10.0.0.1" },
                                          { "User", "deploy" },
                                          { "Port", "2222" },
                                          { "IdentityFile", "~/.ssh/a" },
                                          { "IdentityFile", "~/.ssh/b" },
                                          { "ProxyJump", QString(200, 'j') } });
    QList<SSHConfigField> fields = entry.fields();
    // Renames the first field to lowercase "host" to check that a copyable keyword is found
    // regardless of case.
    fields.first().name = "host";
    entry = test::withFields(entry, fields);
    pane.setEntry(entry);
    const QList<DetailField *> rows = pane.findChildren<DetailField *>();
    QStringList copyable;
    QStringList titles;
    for (const DetailField *row : rows) {
        titles.append(row->title());
        if (qobject_cast<CopyableDetailValue *>(row->valueWidget()))
            copyable.append(row->title() + "=" + row->value());
    }
    EXPECT_EQ(titles, QStringList({ "host", "hostname", "User", "Port", "IdentityFile", "IdentityFile", "ProxyJump" }));
    EXPECT_EQ(copyable, QStringList({ "host=web", "hostname=10.0.0.1", "User=deploy", "IdentityFile=~/.ssh/a",
                                      "IdentityFile=~/.ssh/b" }));
}

TEST_F(SSHConfigViewTest, MarkupInTheConfigReadsAsWrittenInThePane)
{
    // The command holds markup, entities and "&&", all of which must show literally.
    const QString command = "<img src=/tmp/x.png> echo &lt;b&gt;done&lt;/b&gt; && logger -t velmora session ended";
    const QString text = "Host <b>web</b>\n"
                         "  HostName <i>web</i>.example\n"
                         "  RemoteCommand " + command + "\n";
    const SSHConfigEntry entry = SSHConfigParser::parseDocument(text, "/srv/workspace/config").entries().first();
    SSHConfigDetailView pane;
    pane.setEntry(entry);
    // At minimum width the long RemoteCommand is cut, so the full text appears only in the
    // tooltip.
    pane.setFixedWidth(pane.minimumSizeHint().width());
    harness.show(&pane);
    (void)harness.grab();

    const QList<QLabel *> heading = pane.findChild<DetailTitle *>()->findChildren<QLabel *>();
    // The heading has two labels: the host and its HostName.
    ASSERT_EQ(heading.size(), 2);
    EXPECT_EQ(shownText(heading.at(0)), "<b>web</b>");
    EXPECT_EQ(shownText(heading.at(1)), "<i>web</i>.example");
    DetailField *remoteCommand = nullptr;
    for (DetailField *row : pane.findChildren<DetailField *>()) {
        if (row->title() == "RemoteCommand")
            remoteCommand = row;
    }
    ASSERT_NE(remoteCommand, nullptr);
    auto *value = qobject_cast<SelectableValueLine *>(remoteCommand->valueWidget());
    ASSERT_TRUE(value && value->isCut());
    // The tooltip gives the whole command, with entities left as written.
    EXPECT_EQ(popUpToolTip(value), command);
    EXPECT_EQ(shownToolTip(pane.findChild<AppButton *>("configDeployButton")),
              "Install a public key in ~/.ssh/authorized_keys on <b>web</b>");
    EXPECT_EQ(shownToolTip(pane.findChild<AppButton *>("configCopyCommandButton")),
              "Copy '" + SSHHostRemoteActuator::sshCommandLine(entry) + "' to clipboard");
}

TEST_F(SSHConfigViewTest, ThePaneShowsAndCopiesEachValueAsSshReadsIt)
{
    // The test depends on the real ssh client and is skipped without it.
    if (QStandardPaths::findExecutable("ssh").isEmpty())
        GTEST_SKIP() << "the OpenSSH client is not installed";
    const test::TempWorkspace workspace;
    const QString text = "Host web # production\n"
                         "  HostName \"192.0.2.8\" # office\n"
                         "  User alice # account\n"
                         "  IdentityFile \"~/.ssh/my key\" # work\n"
                         "  ProxyCommand sh -c \"nc %h %p\" # as written\n";
    const QString config = workspace.write("config", text.toUtf8(), 0600);
    // `ssh -G` prints the configuration resolved for "web" as lowercase "keyword value" lines.
    // CanonicalizeHostname=no keeps HostName as written, and "--" ends the options before the
    // host.
    const test::ToolRun resolved =
        test::runTool("ssh", { "-G", "-T", "-o", "CanonicalizeHostname=no", "-F", config, "--", "web" });
    ASSERT_EQ(resolved.exitCode, 0) << resolved.errorOutput.toStdString();
    QMap<QString, QString> client;
    for (const QByteArray &line : resolved.output.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        // Each line is split at its first space into keyword and value.
        client.insert(QString::fromUtf8(line.left(space)), QString::fromUtf8(line.mid(space + 1)));
    }

    SSHConfigDetailView pane;
    pane.setEntry(SSHConfigParser::parseDocument(text, config).entries().first());
    harness.show(&pane);
    EXPECT_EQ(pane.findChild<DetailTitle *>()->title(), "web");
    // The comment after "Host web" is not part of the alias, so the command is "ssh web".
    EXPECT_EQ(shownToolTip(pane.findChild<AppButton *>("configCopyCommandButton")), "Copy 'ssh web' to clipboard");
    for (DetailField *row : pane.findChildren<DetailField *>()) {
        SCOPED_TRACE(row->title().toStdString());
        // Host is checked on its own, since its value is compared with "web" directly.
        if (row->title() == "Host") {
            EXPECT_EQ(row->value(), "web");
            continue;
        }
        // Values must match ssh's reading: quotes removed and trailing "#" comments dropped.
        // Keywords are compared in lowercase.
        EXPECT_EQ(row->value(), client.value(row->title().toLower()));
        if (auto *copyable = qobject_cast<CopyableDetailValue *>(row->valueWidget())) {
            // Copying must put the same resolved value on the clipboard as the pane shows.
            copyable->click();
            EXPECT_EQ(QApplication::clipboard()->text(), client.value(row->title().toLower()));
        }
    }
}
