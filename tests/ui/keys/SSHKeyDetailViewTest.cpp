/*
 * Tests the key detail pane: how its buttons, metadata rows, sheets and agent calls follow the
 * shape of the selected key and later model changes. Each fixture test goes through showPane,
 * which fills a fresh model, selects the first key, shows the pane in the harness and swaps in a
 * sheet factory that returns plain dialogs. Agent and storage calls land in fakes whose gates the
 * test resolves or fails, so asynchronous results arrive exactly when a test chooses. Looping
 * tests delete the pane at the end of each case, before the next showPane builds another.
 */
#include "keys/SSHKeyActionsView.h"
#include "keys/SSHKeyDetailView.h"
#include "keys/SSHKeyMetadataCard.h"
#include "keys/SSHAgentError.h"
#include "kit/controls/AppButton.h"
#include "kit/panes/CopyableDetailValue.h"
#include "kit/panes/DetailField.h"
#include "kit/panes/DetailTitle.h"

#include "ModelTest.h"
#include "WidgetHarness.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>

using namespace velmora;
using test::keyItem;
using test::noticeOf;

namespace {

// Builds a key of the given kind on top of keyItem. A private key alone gets the placeholder
// comment and an "Unavailable" fingerprint, which is how such keys reach the pane; every other
// kind keeps keyItem's fingerprint. The tests below expect ids such as /w/work and fingerprints
// such as SHA256:work for the name "work".
SSHKeyItem keyShaped(const QString &name, SSHKeyKind kind, bool isProtected = false)
{
    SSHKeyItem key = keyItem(name, "2024-03-01T10:00:00Z", kind);
    key.isPassphraseProtected = isProtected;
    key.comment = kind == SSHKeyKind::privateKey ? QStringLiteral("No public key") : QStringLiteral("me@laptop");
    if (kind == SSHKeyKind::privateKey)
        key.fingerprint = QStringLiteral("Unavailable");
    return key;
}

// Fixture that owns the pane under test. The pane is a raw pointer that each test deletes itself,
// so one test can build several panes in turn.
class KeyDetail : public test::ModelTest {
protected:
    // The pane over a model holding these keys, the first selected. The sheets it opens are plain
    // dialogs, so that a test sees which case was routed.
    void showPane(const QList<SSHKeyItem> &keys, const QSet<QString> &agentFingerprints = {})
    {
        // A new model for every call, so keys, selection and agent state never leak from one case
        // into the next.
        model = &createModel();
        model->setKeys(keys);
        model->setLoadedAgentFingerprints(agentFingerprints);
        model->setSelectedKeyID(keys.first().id);
        // Clearing the log here leaves in it only what happens once the pane exists, not the model
        // setup above.
        fakes.log.clear();
        pane = new SSHKeyDetailView(*model);
        // A fixed size gives the pane the same layout in every case.
        pane->setFixedSize(900, 760);
        harness.show(pane);
        // Installed after show; tests that need to see which key was routed replace this factory
        // again.
        pane->setSheetFactory([](SSHKeyDetailSheet, const SSHKeyItem &) { return new QDialog; });
    }

    AppButton *button(const QString &name) const { return pane->actionsView()->button(name); }
    void click(const QString &name) { harness.click(button(name)); }
    // Rows are found by their visible title, so a renamed row title breaks these lookups.
    DetailField *field(const QString &title) const { return pane->metadataCard()->field(title); }
    bool isCopyable(const QString &title) const
    {
        // A row counts as copyable when its value widget is a CopyableDetailValue rather than
        // plain text.
        return qobject_cast<CopyableDetailValue *>(field(title)->valueWidget()) != nullptr;
    }

    AppModel *model = nullptr;
    WidgetHarness harness;
    SSHKeyDetailView *pane = nullptr;
};

} // namespace

TEST_F(KeyDetail, ButtonsAndRowsFollowTheShapeOfTheKey)
{
    struct Case {
        const char *shape;
        SSHKeyItem key;
        bool inAgent;
        QStringList shown;                   // of the agent and passphrase buttons
        QMap<QString, QString> disabled;     // button → the tool-tip saying why
        QString passphraseTitle;
        QMap<QString, QString> rows;         // row title → value
        QStringList unavailable;             // rows reading "Unavailable" without a copy control
    };
    // All nine of these stay visible for every key shape; only their enabled state and tool-tip
    // vary.
    const QString everyone[] = { "connectWithKey", "deployPublicKey", "copyPublicKey", "copyPrivateKey",
                                 "renameKey", "editComment", "duplicateKey", "showInFileManager", "deleteKey" };
    // For example, "private key alone" disables three buttons with a reason each and shows its
    // Public Key row as plain "Unavailable", while "public key alone" hides all three agent and
    // passphrase buttons even though its key is in the agent.
    const Case cases[] = {
        { "protected pair in the agent", keyShaped("work", SSHKeyKind::completePair, true), true,
          { "removeFromAgent", "changePassphrase" }, {}, "Change Passphrase",
          { { "Passphrase", "yes" }, { "SSH Agent", "loaded" }, { "Public Key", "/w/work.pub" } }, {} },
        { "unprotected pair", keyShaped("home", SSHKeyKind::completePair), false,
          { "addToAgent", "changePassphrase" }, {}, "Add Passphrase",
          { { "Passphrase", "no" }, { "SSH Agent", "not loaded" }, { "Private Key", "/w/home" } }, {} },
        { "private key alone", keyShaped("legacy", SSHKeyKind::privateKey), false,
          { "addToAgent", "changePassphrase" },
          { { "deployPublicKey", "A public key (.pub) is required to deploy to a server." },
            { "copyPublicKey", "This key has no public key file." },
            { "editComment", "A public key is required to edit the comment." } },
          "Add Passphrase", { { "Fingerprint", "Unavailable" } }, { "Public Key" } },
        { "public key alone", keyShaped("card", SSHKeyKind::publicKey), true,
          {},
          { { "connectWithKey", "A private key is required to open an SSH connection." },
            { "copyPrivateKey", "This key has no private key file." } },
          "", { { "Type", "ED25519" } }, { "Private Key" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        // A key counts as loaded when its fingerprint is in the agent's set, so inAgent passes
        // that one fingerprint or none.
        showPane({ c.key }, c.inAgent ? QSet<QString> { c.key.fingerprint } : QSet<QString> {});

        EXPECT_EQ(pane->titleView()->title(), c.key.name);
        EXPECT_EQ(pane->titleView()->subtitle(), c.key.comment);
        // Each of the three toggled buttons is checked both ways: visible when listed, hidden when
        // not.
        for (const QString &name : { "removeFromAgent", "addToAgent", "changePassphrase" })
            EXPECT_EQ(button(name)->isVisible(), c.shown.contains(name)) << name.toStdString();
        // An empty passphraseTitle means the button is hidden, so its title is not checked.
        if (!c.passphraseTitle.isEmpty())
            EXPECT_EQ(button("changePassphrase")->title(), c.passphraseTitle);
        for (const QString &name : everyone) {
            EXPECT_TRUE(button(name)->isVisible()) << name.toStdString();
            EXPECT_EQ(button(name)->isEnabled(), !c.disabled.contains(name)) << name.toStdString();
            if (c.disabled.contains(name))
                EXPECT_EQ(button(name)->toolTip(), c.disabled.value(name)) << name.toStdString();
        }
        for (auto row = c.rows.begin(); row != c.rows.end(); ++row)
            EXPECT_EQ(field(row.key())->value(), row.value()) << row.key().toStdString();
        // Both file rows are copyable unless the case lists them as lacking, in which case they
        // must also read "Unavailable".
        for (const QString &title : { "Private Key", "Public Key" }) {
            const bool lacking = c.unavailable.contains(title);
            EXPECT_EQ(isCopyable(title), !lacking) << title.toStdString();
            if (lacking)
                EXPECT_EQ(field(title)->value(), "Unavailable");
        }
        // The Fingerprint row keeps its copy control even for the private-key case, where it reads
        // "Unavailable".
        EXPECT_TRUE(isCopyable("Fingerprint")) << "also when it reads Unavailable";
        // Removed before the next case so its pane does not stay shown beside the new one.
        delete pane;
    }
}

TEST_F(KeyDetail, TheCreatedRowShowsTheLocalesMediumDate)
{
    // Sets the default locale for this test and restores it on exit, also when an expectation
    // fails. previous is built before the constructor body runs, so it holds the default as it was
    // beforehand.
    struct DefaultLocale {
        QLocale previous;
        explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
        ~DefaultLocale() { QLocale::setDefault(previous); }
    } american(QLocale(QLocale::English, QLocale::UnitedStates));
    SSHKeyItem key = keyShaped("work", SSHKeyKind::completePair);
    // Noon UTC keeps the calendar day at the 16th for any offset from UTC-12 to UTC+11.
    key.createdAt = QDateTime::fromString("2026-12-16T12:00:00Z", Qt::ISODate);
    showPane({ key });
    // The English (United States) medium format gives "Dec 16, 2026".
    EXPECT_EQ(field("Created")->value(), "Dec 16, 2026");
}

TEST_F(KeyDetail, EnabledButtonsSayWhatTheyDo)
{
    // A protected pair loaded in the agent; addToAgent's title is checked even though that button
    // is hidden in this state.
    showPane({ keyShaped("work", SSHKeyKind::completePair, true) }, { "SHA256:work" });
    EXPECT_EQ(button("connectWithKey")->toolTip(),
              "Connect to a server in a terminal window using this private key (ssh -i)");
    EXPECT_EQ(button("removeFromAgent")->toolTip(), "Unload this key from ssh-agent (ssh-add -d).");
    EXPECT_EQ(button("addToAgent")->title(), "Add to Agent & Keyring");
    EXPECT_EQ(button("changePassphrase")->toolTip(), "Change the private key passphrase.");
    EXPECT_EQ(button("showInFileManager")->title(), "Show in File Manager");
    EXPECT_EQ(button("deleteKey")->tone(), AppButtonTone::destructive);
    EXPECT_EQ(button("connectWithKey")->tone(), AppButtonTone::primary);
}

// Every button that opens a sheet must route the shown key to it, show it window-modal, and clear
// activeSheet once the dialog is rejected.
TEST_F(KeyDetail, EachButtonOpensItsSheetForTheShownKey)
{
    struct Case {
        QString button;
        bool isProtected;
        SSHKeyDetailSheet sheet;
    };
    // changePassphrase opens a different sheet depending on protection: changePassphrase for a
    // protected key, addPassphrase otherwise.
    const Case cases[] = {
        { "connectWithKey", false, SSHKeyDetailSheet::connectWithKey },
        { "deployPublicKey", false, SSHKeyDetailSheet::deployKey },
        { "renameKey", false, SSHKeyDetailSheet::rename },
        { "duplicateKey", false, SSHKeyDetailSheet::duplicate },
        { "editComment", false, SSHKeyDetailSheet::editComment },
        { "deleteKey", false, SSHKeyDetailSheet::deleteKey },
        { "changePassphrase", true, SSHKeyDetailSheet::changePassphrase },
        { "changePassphrase", false, SSHKeyDetailSheet::addPassphrase },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        showPane({ keyShaped("work", SSHKeyKind::completePair, c.isProtected) });
        std::optional<QString> routedKey;
        // Replaces the fixture's factory so the test records which key the pane handed over.
        pane->setSheetFactory([&](SSHKeyDetailSheet, const SSHKeyItem &key) {
            routedKey = key.id;
            return new QDialog;
        });
        click(c.button);
        EXPECT_EQ(pane->activeSheet(), c.sheet);
        EXPECT_EQ(routedKey, "/w/work");
        ASSERT_NE(pane->activeSheetDialog(), nullptr);
        EXPECT_TRUE(pane->activeSheetDialog()->isVisible());
        EXPECT_EQ(pane->activeSheetDialog()->windowModality(), Qt::WindowModal);

        // Rejecting the dialog must clear the pane's record of it, or the next button would see a
        // sheet still open.
        pane->activeSheetDialog()->reject();
        EXPECT_EQ(pane->activeSheet(), std::nullopt);
        delete pane;
    }
}

TEST_F(KeyDetail, AnOpenSheetGoesWhenThePaneStopsShowingItsKey)
{
    const SSHKeyItem work = keyShaped("work", SSHKeyKind::completePair);
    const SSHKeyItem home = keyShaped("home", SSHKeyKind::completePair);
    struct Case {
        const char *change;
        std::function<void(AppModel &)> apply;
        bool sheetStays;
    };
    // A rename produces a new id, so it counts as another key and closes the sheet; a changed
    // comment keeps the id, so the sheet stays. The search "hom" hides work but still matches
    // home.
    const Case cases[] = {
        { "another key selected", [&](AppModel &m) { m.setSelectedKeyID(home.id); }, false },
        { "the key gone in a reload", [&](AppModel &m) { m.setKeys({ home }); }, false },
        { "the key hidden by the search", [&](AppModel &m) { m.setSearchText("hom"); }, false },
        { "the key renamed (a new id)",
          [&](AppModel &m) {
              SSHKeyItem renamed = keyShaped("office", SSHKeyKind::completePair);
              m.setKeys({ renamed, home });
              m.setSelectedKeyID(renamed.id);
          },
          false },
        { "the same key with a new comment",
          [&](AppModel &m) {
              // A copy of work keeps its id, so only the comment differs.
              SSHKeyItem commented = work;
              commented.comment = "new";
              m.setKeys({ commented, home });
          },
          true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        showPane({ work, home });
        click("deleteKey");
        // QPointer goes null if the pane deletes the dialog, so the check below passes whether the
        // sheet is deleted or only hidden.
        const QPointer<QDialog> sheet = pane->activeSheetDialog();
        ASSERT_TRUE(sheet);

        c.apply(*model);
        EXPECT_EQ(pane->activeSheet().has_value(), c.sheetStays);
        EXPECT_EQ(sheet && sheet->isVisible(), c.sheetStays);
        delete pane;
    }
}

// The first add attempt never carries a passphrase. A passphraseRequired failure opens the
// addToAgent sheet for any key, while a commandFailed failure opens it only for a protected key
// and otherwise becomes a danger notice. If the selection has moved before the result, no sheet
// opens and the failure is announced instead.
TEST_F(KeyDetail, AddingToTheAgentAsksForThePassphraseOnlyWhenItMustAndWhileTheKeyIsShown)
{
    enum class Outcome { success, passphraseRequired, commandFailed };
    struct Case {
        const char *name;
        bool isProtected;
        Outcome outcome;
        bool selectionMoves;
        std::optional<SSHKeyDetailSheet> sheet;
        QString notice;
    };
    const QString added = "success: Added work to ssh-agent";
    const QString needsPassphrase =
        "danger: Unable to add work to ssh-agent: This key requires a passphrase to be loaded into ssh-agent.";
    const Case cases[] = {
        { "protected, added", true, Outcome::success, false, std::nullopt, added },
        { "unprotected, added", false, Outcome::success, false, std::nullopt, added },
        { "protected, passphrase required", true, Outcome::passphraseRequired, false, SSHKeyDetailSheet::addToAgent, "" },
        { "unprotected, passphrase required", false, Outcome::passphraseRequired, false, SSHKeyDetailSheet::addToAgent,
          "" },
        { "protected, ssh-add failed", true, Outcome::commandFailed, false, SSHKeyDetailSheet::addToAgent, "" },
        { "unprotected, ssh-add failed", false, Outcome::commandFailed, false, std::nullopt,
          "danger: Unable to add work to ssh-agent: Could not open a connection to your authentication agent." },
        { "protected, selection moved", true, Outcome::passphraseRequired, true, std::nullopt, needsPassphrase },
        { "unprotected, selection moved", false, Outcome::passphraseRequired, true, std::nullopt, needsPassphrase },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showPane({ keyShaped("work", SSHKeyKind::completePair, c.isProtected), keyShaped("home", SSHKeyKind::completePair) });
        auto &addKey = fakes.agentService->calls.addKey;
        const std::size_t before = addKey.count();
        click("addToAgent");
        // The click starts the agent call asynchronously, so the test waits for it to reach the
        // fake.
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return addKey.count() == before + 1; }));
        // The path, no passphrase, and a true flag, the same for protected and unprotected keys.
        EXPECT_EQ(addKey.last().arguments, std::make_tuple(QString("/w/work"), std::optional<QString>(), true));

        // Moves the selection while the call is still pending, before any result arrives.
        if (c.selectionMoves)
            model->setSelectedKeyID("/w/home");
        switch (c.outcome) {
        case Outcome::success:
            addKey.last().gate.resolve(SSHAgentAddResult {});
            // After a successful add the pane asks the agent for its loaded fingerprints; that
            // call is resolved too.
            fakes.agentService->calls.loadedFingerprints.last().gate.resolve({ "SHA256:work" });
            break;
        case Outcome::passphraseRequired:
            addKey.last().gate.fail(SSHAgentError::passphraseRequired());
            break;
        case Outcome::commandFailed:
            addKey.last().gate.fail(
                SSHAgentError::commandFailed("Could not open a connection to your authentication agent."));
            break;
        }
        EXPECT_EQ(pane->activeSheet(), c.sheet);
        // When a sheet opens, no notice is posted, so the expected notice is empty.
        EXPECT_EQ(noticeOf(*model), c.notice);
        delete pane;
    }
}

// The first attempt may come back asking for a passphrase while the user has opened another sheet
// meanwhile: the question waits for that sheet, and is never dropped without a word.
TEST_F(KeyDetail, APassphrasePromptWaitsForTheOtherSheetToClose)
{
    // After the deferred prompt: the other sheet closing shows it, while the selection moving or
    // the pane going turns it into a warning notice instead.
    enum class Then { otherSheetCloses, selectionMoves, paneGoes };
    struct Case {
        const char *name;
        Then then;
        std::optional<SSHKeyDetailSheet> sheet;
        QString notice;
    };
    const Case cases[] = {
        { "other sheet closed", Then::otherSheetCloses, SSHKeyDetailSheet::addToAgent, "" },
        { "selection moves", Then::selectionMoves, std::nullopt,
          "warning: work was not added to ssh-agent: it needs its passphrase, and it is no longer selected. Select "
          "it and add it again." },
        { "pane goes", Then::paneGoes, std::nullopt,
          "warning: work was not added to ssh-agent: it needs its passphrase. Add it again." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showPane({ keyShaped("work", SSHKeyKind::completePair, true), keyShaped("home", SSHKeyKind::completePair) });
        auto &addKey = fakes.agentService->calls.addKey;
        const std::size_t before = addKey.count();
        click("addToAgent");
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return addKey.count() == before + 1; }));
        // Opens another sheet while the add call is still pending.
        click("renameKey");
        const QPointer<QDialog> other = pane->activeSheetDialog();
        ASSERT_TRUE(other);

        addKey.last().gate.fail(SSHAgentError::passphraseRequired());
        // Lets the failure be delivered; the prompt must then wait behind the rename sheet without
        // posting any notice.
        QApplication::processEvents();
        EXPECT_EQ(pane->activeSheet(), SSHKeyDetailSheet::rename);
        EXPECT_EQ(noticeOf(*model), "");

        switch (c.then) {
        case Then::otherSheetCloses:
            other->reject();
            break;
        case Then::selectionMoves:
            model->setSelectedKeyID("/w/home");
            break;
        case Then::paneGoes:
            delete pane;
            // Nulled so the wait and the final delete below handle a pane that is already gone;
            // the wait's lambda reads pane only in the case that expects a sheet.
            pane = nullptr;
            break;
        }
        // The deferred prompt or warning may arrive only after further events, hence a wait rather
        // than an immediate check.
        ASSERT_TRUE(WidgetHarness::waitUntil([&] {
            return c.sheet ? pane->activeSheet() == c.sheet : !noticeOf(*model).isEmpty();
        }));
        EXPECT_EQ(noticeOf(*model), c.notice);
        if (pane)
            EXPECT_EQ(pane->activeSheet(), c.sheet);
        delete pane;
    }
}

// The SSH Agent row and the remove and add buttons follow the model's loaded fingerprints with no
// reload of the key.
TEST_F(KeyDetail, TheAgentRowAndButtonFollowTheAgentAndAFailedRemovalIsAnnounced)
{
    showPane({ keyShaped("work", SSHKeyKind::completePair) });
    EXPECT_EQ(field("SSH Agent")->value(), "not loaded");
    model->setLoadedAgentFingerprints({ "SHA256:work" });
    EXPECT_EQ(field("SSH Agent")->value(), "loaded");
    EXPECT_TRUE(button("removeFromAgent")->isVisible());
    EXPECT_FALSE(button("addToAgent")->isVisible());

    click("removeFromAgent");
    auto &removeKey = fakes.agentService->calls.removeKey;
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return removeKey.count() == 1; }));
    removeKey.last().gate.fail(SSHAgentError::commandFailed("agent refused operation"));
    EXPECT_EQ(noticeOf(*model), "danger: Unable to remove work from ssh-agent: agent refused operation");
    // A failed removal is announced only as a notice; it does not set the model's key error.
    EXPECT_EQ(model->keyErrorMessage(), std::nullopt);
}

// Copying the public key reads its contents through storage for the shown key. The fingerprint is
// copied at once from the key itself, so that notice needs no wait.
TEST_F(KeyDetail, CopyButtonsAndTheFingerprintActOnTheSelectedKey)
{
    showPane({ keyShaped("work", SSHKeyKind::completePair) });
    click("copyPublicKey");
    auto &publicKeyContents = fakes.keyStorage->calls.publicKeyContents;
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return publicKeyContents.count() == 1; }));
    // The first argument of the storage call is the key item; its id must be the selected key's.
    EXPECT_EQ(std::get<0>(publicKeyContents.last().arguments).id, "/w/work");
    publicKeyContents.last().gate.resolve("ssh-ed25519 AAAA me@laptop");
    EXPECT_EQ(noticeOf(*model), "success: Public key was copied to the clipboard");

    harness.click(field("Fingerprint")->valueWidget());
    EXPECT_EQ(noticeOf(*model), "success: Fingerprint was copied to the clipboard");
    ASSERT_FALSE(fakes.keyActions->copies.isEmpty());
    EXPECT_EQ(fakes.keyActions->copies.last().text, "SHA256:work");

    click("showInFileManager");
    EXPECT_EQ(fakes.keyActions->revealed, QStringList({ "/w/work" }));
}

// Clearing the selection switches the pane to its empty state and leaves it with no key.
TEST_F(KeyDetail, WithoutAShownKeyThePaneShowsItsEmptyState)
{
    showPane({ keyShaped("work", SSHKeyKind::completePair) });
    pane->setEmptyState({ "Select a Key", "Choose a key in the sidebar to display its details.", "key", std::nullopt });
    EXPECT_FALSE(pane->emptyStateView()->isVisible());
    model->setSelectedKeyID(std::nullopt);
    EXPECT_TRUE(pane->emptyStateView()->isVisible());
    EXPECT_EQ(pane->key(), std::nullopt);
}

// Only the exact placeholder "No comment" becomes an empty field; a real comment that merely
// starts with it is kept as is.
TEST(SSHKeyDetailView, TheCommentSheetStartsEmptyForThePlaceholderComment)
{
    SSHKeyItem key = keyItem("work", "2024-01-01T00:00:00Z");
    key.comment = "No comment";
    EXPECT_EQ(SSHKeyDetailView::editableComment(key), "");
    key.comment = "No comment at all";
    EXPECT_EQ(SSHKeyDetailView::editableComment(key), "No comment at all");
}
