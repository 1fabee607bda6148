/*
 * Tests the key detail pane's sheets for rename, duplicate, comment, passphrase, agent and delete
 * over a test model with faked key storage, agent and config services. The KeySheets fixture shows
 * the pane for a list of keys and opens a sheet from an action button. The agent sheet instead
 * opens when the fixture fails the pane's first addKey with passphraseRequired. closePane deletes
 * the pane and fails any pending fake calls, so the table-driven tests can run each case through
 * showPane and closePane in turn. driver maps a sheet name to how it is opened, whether the key
 * must be passphrase-protected, and what is typed into it.
 */
#include "keys/AddSSHKeyToAgentView.h"
#include "keys/DeleteSSHKeyConfirmationView.h"
#include "keys/SSHAgentError.h"
#include "keys/SSHKeyActionsView.h"
#include "keys/SSHKeyDetailView.h"
#include "keys/SSHKeyStoreError.h"
#include "kit/controls/AppButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/sheets/AppSheetDialog.h"
#include "kit/panes/DetailTitle.h"

#include "ModelTest.h"
#include "SheetTesting.h"
#include "WidgetHarness.h"

#include <QCheckBox>
#include <QLabel>
#include <QTextEdit>

using namespace velmora;
using test::keyItem;
using test::noticeOf;

namespace {

// The error-line text for a write tried in read-only mode.
const QString readOnlyText = "Operation is unavailable. Exit Read-only mode to perform it.";

// Each key gets the same comment and keyItem's paths under /w. isProtected decides whether the
// passphrase button opens the change sheet or the add sheet.
SSHKeyItem keyShaped(const QString &name, SSHKeyKind kind = SSHKeyKind::completePair, bool isProtected = false)
{
    SSHKeyItem key = keyItem(name, "2024-03-01T10:00:00Z", kind);
    key.isPassphraseProtected = isProtected;
    key.comment = QStringLiteral("me@laptop");
    return key;
}

// The texts of the sheet's visible labels, top to bottom.
QStringList shownTexts(QWidget *sheet)
{
    // Empty and hidden labels are skipped, so a test can look for a text among those a user would
    // read.
    QStringList texts;
    for (QLabel *label : sheet->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// showPane and closePane pair up per case. The pane, and its sheet with it, is owned here and
// deleted in TearDown if a case left it.
class KeySheets : public test::ModelTest {
public:
    // The pane was built over the model, so it goes before the base class tears down.
    void TearDown() override
    {
        delete pane;
        test::ModelTest::TearDown();
    }

    // The detail pane over a model holding these keys, the first selected, with the sheets it
    // really opens.
    void showPane(const QList<SSHKeyItem> &keys)
    {
        // Each call makes a fresh model. Clearing the log drops the calls made while setting it
        // up, so a failure message lists only what the sheet caused.
        model = &createModel();
        model->setKeys(keys);
        // keys must not be empty, since the first one is selected.
        model->setSelectedKeyID(keys.first().id);
        fakes.log.clear();
        pane = new SSHKeyDetailView(*model);
        pane->setFixedSize(900, 760);
        harness.show(pane);
    }

    // The pane goes, with its sheet; calls it left pending fail, so the next case starts afresh.
    void closePane()
    {
        delete pane;
        pane = nullptr;
        // The pane is gone before its calls fail, so those failures reach no sheet.
        fakes.log.failPending();
    }

    // Opens a sheet with the pane's button and waits until it is the active window.
    AppSheetDialog *open(const QString &button)
    {
        harness.click(pane->actionsView()->button(button));
        return activeSheet();
    }

    // The agent sheet, which the pane opens when loading the key asked for its passphrase.
    AppSheetDialog *openAgentSheet()
    {
        // Counts the calls before the click so the wait is for this click's addKey. It then fails
        // that call with passphraseRequired, which makes the pane open the agent sheet.
        auto &addKey = fakes.agentService->calls.addKey;
        const std::size_t before = addKey.count();
        harness.click(pane->actionsView()->button("addToAgent"));
        EXPECT_TRUE(WidgetHarness::waitUntil([&] { return addKey.count() == before + 1; }));
        addKey.last().gate.fail(SSHAgentError::passphraseRequired());
        return activeSheet();
    }

    AppSheetDialog *activeSheet()
    {
        // The cast fails when the pane shows no sheet or a sheet of another type; the expectation
        // reports it and null is returned.
        auto *sheet = qobject_cast<AppSheetDialog *>(pane->activeSheetDialog());
        EXPECT_NE(sheet, nullptr);
        if (sheet)
            EXPECT_TRUE(activate(sheet));
        return sheet;
    }

    static AppFormTextField *field(QWidget *sheet, const QString &name)
    {
        // A missing child is reported with its name, and the null is still returned.
        auto *found = sheet->findChild<AppFormTextField *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void type(QWidget *sheet, const QString &name, const QString &text)
    {
        typeInto(harness, field(sheet, name), text, true);
    }

    // Lets the reloads that follow a change answer at once.
    void reloadsAnswer(const QList<SSHKeyItem> &pairs)
    {
        // Later loads answer with these keys and no agent fingerprints, and reference renames
        // succeed, so the model's reload after a change ends without the test settling each call.
        fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory { pairs, {} });
        fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
        fakes.configStorage->calls.renameIdentityFileReferences.answerWith();
    }

    AppModel *model = nullptr;
    WidgetHarness harness;
    SSHKeyDetailView *pane = nullptr;
};

// How a person opens one sheet for the key "work" and fills it in.
struct SheetDriver {
    // isProtected sets the key's passphrase state, which decides whether the changePassphrase
    // button opens the change sheet or the add sheet. open returns the active sheet and fill types
    // into it.
    const char *sheet;
    bool isProtected;
    std::function<AppSheetDialog *(KeySheets &)> open;
    std::function<void(KeySheets &, AppSheetDialog *)> fill;
};

const SheetDriver &driver(const QString &sheet)
{
    // Makes an opener that clicks the named action button.
    static const auto opening = [](const char *button) {
        return [button](KeySheets &t) { return t.open(button); };
    };
    // For sheets submitted with nothing typed: duplicate keeps its default name and delete only
    // confirms.
    static const auto leaving = [](KeySheets &, AppSheetDialog *) {};
    // Built once on first use. Typed values carry spaces at their ends and the comment is emptied,
    // so the tests can see nothing is trimmed or dropped. Both passphrase drivers use the
    // changePassphrase button.
    static const SheetDriver drivers[] = {
        { "rename", false, opening("renameKey"),
          [](KeySheets &t, AppSheetDialog *s) { t.type(s, "nameField", "office "); } },
        { "duplicate", false, opening("duplicateKey"), leaving },
        { "comment", false, opening("editComment"), [](KeySheets &t, AppSheetDialog *s) { t.type(s, "commentField", ""); } },
        { "change passphrase", true, opening("changePassphrase"),
          [](KeySheets &t, AppSheetDialog *s) {
              t.type(s, "oldPassphraseField", " old");
              t.type(s, "newPassphraseField", "n ");
              t.type(s, "confirmPassphraseField", "n ");
          } },
        { "add passphrase", false, opening("changePassphrase"),
          [](KeySheets &t, AppSheetDialog *s) {
              t.type(s, "passphraseField", "x");
              t.type(s, "confirmPassphraseField", "x");
          } },
        { "add to agent", true, [](KeySheets &t) { return t.openAgentSheet(); },
          [](KeySheets &t, AppSheetDialog *s) { t.type(s, "passphraseField", "secret "); } },
        { "delete", false, opening("deleteKey"), leaving },
    };
    for (const SheetDriver &d : drivers) {
        if (sheet == QLatin1String(d.sheet))
            return d;
    }
    // An unknown sheet name throws, so a misspelled case stops the test.
    throw std::invalid_argument(sheet.toStdString());
}

} // namespace

// For each sheet: open it, fill it and press Return, then see the service call made with the typed
// values while the sheet stays visible and performing. Settling that call with success must close
// the sheet and leave no key error.
TEST_F(KeySheets, EachSheetSendsItsValuesAsTypedAndClosesWhenTheModelIsDone)
{
    struct Case {
        const char *sheet;
        // Whether the pending call carries what was typed; settling it with success.
        std::function<bool(test::FakeServices &)> callMade;
        std::function<void(test::FakeServices &)> succeed;
    };
    // The first argument of each key call is the key, whose id is its private path /w/work.
    const auto onWork = [](auto &call) { return std::get<0>(call.last().arguments).id == "/w/work"; };
    const Case cases[] = {
        { "rename",
          [&](test::FakeServices &f) {
              auto &call = f.keyStorage->calls.rename;
              // Rename sends the new name with its trailing space.
              return call.count() > 0 && onWork(call) && std::get<1>(call.last().arguments) == "office ";
          },
          [](test::FakeServices &f) {
              f.keyStorage->calls.rename.last().gate.resolve(
                  SSHKeyRenameResult { "/w/office", { { "/w/work", "/w/office" }, { "/w/work.pub", "/w/office.pub" } } });
          } },
        { "duplicate",
          [&](test::FakeServices &f) {
              auto &call = f.keyStorage->calls.duplicate;
              // Duplicate sends its default name, work-copy, since nothing was typed.
              return call.count() > 0 && onWork(call) && std::get<1>(call.last().arguments) == "work-copy";
          },
          [](test::FakeServices &f) { f.keyStorage->calls.duplicate.last().gate.resolve(QString("/w/work-copy")); } },
        { "comment",
          [&](test::FakeServices &f) {
              auto &call = f.keyStorage->calls.updateComment;
              // Clearing the comment sends an empty string.
              return call.count() > 0 && onWork(call) && std::get<1>(call.last().arguments) == "";
          },
          [](test::FakeServices &f) { f.keyStorage->calls.updateComment.last().gate.resolve(); } },
        { "change passphrase",
          [&](test::FakeServices &f) {
              auto &call = f.keyStorage->calls.changePassphrase;
              return call.count() > 0 && onWork(call) && std::get<1>(call.last().arguments) == " old"
                  && std::get<2>(call.last().arguments) == "n ";
          },
          [](test::FakeServices &f) { f.keyStorage->calls.changePassphrase.last().gate.resolve(); } },
        { "add passphrase",
          [&](test::FakeServices &f) {
              auto &call = f.keyStorage->calls.changePassphrase;
              // Adding a passphrase sends an empty old passphrase.
              return call.count() > 0 && onWork(call) && std::get<1>(call.last().arguments) == ""
                  && std::get<2>(call.last().arguments) == "x";
          },
          [](test::FakeServices &f) { f.keyStorage->calls.changePassphrase.last().gate.resolve(); } },
        { "add to agent",
          [](test::FakeServices &f) {
              auto &call = f.agentService->calls.addKey;
              // The agent gets the private path, the passphrase with its space, and true, since
              // the keyring box starts ticked.
              return call.count() > 0
                  && call.last().arguments == std::make_tuple(QString("/w/work"), std::optional<QString>("secret "), true);
          },
          [](test::FakeServices &f) { f.agentService->calls.addKey.last().gate.resolve(SSHAgentAddResult {}); } },
        { "delete",
          [&](test::FakeServices &f) {
              auto &call = f.keyStorage->calls.deleteKey;
              // Delete sends nothing typed; its call only has to be pending.
              return call.count() > 0 && onWork(call) && call.last().gate.isPending();
          },
          [](test::FakeServices &f) { f.keyStorage->calls.deleteKey.last().gate.resolve(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        const SheetDriver &person = driver(c.sheet);
        // The reload answers with the same key, so the model's state after success matches the one
        // shown.
        showPane({ keyShaped("work", SSHKeyKind::completePair, person.isProtected) });
        reloadsAnswer({ keyShaped("work", SSHKeyKind::completePair, person.isProtected) });
        AppSheetDialog *sheet = person.open(*this);
        ASSERT_NE(sheet, nullptr);
        const QPointer<AppSheetDialog> guard = sheet;
        person.fill(*this, sheet);
        pressKey(sheet, Qt::Key_Return);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return c.callMade(fakes); }))
            << fakes.log.calls().join(", ").toStdString();
        EXPECT_TRUE(sheet->isPerforming());
        EXPECT_TRUE(guard->isVisible());

        c.succeed(fakes);
        EXPECT_TRUE(waitUntilGone(guard));
        // activeSheet is empty once the sheet is gone.
        EXPECT_EQ(pane->activeSheet(), std::nullopt);
        EXPECT_EQ(model->keyErrorMessage(), std::nullopt);
        closePane();
    }
}

TEST_F(KeySheets, AFailureShowsTheModelsErrorInTheSheetWhichKeepsWhatWasTyped)
{
    // Two keys, so the new name can be one that already exists.
    showPane({ keyShaped("work"), keyShaped("home") });
    AppSheetDialog *sheet = open("renameKey");
    type(sheet, "nameField", "home");
    harness.click(sheet->defaultButton());
    auto &rename = fakes.keyStorage->calls.rename;
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return rename.count() == 1; }));
    // The fake fails as the store would for a name already taken.
    rename[0].gate.fail(SSHKeyStoreError::keyNameAlreadyExists("home"));

    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
    EXPECT_EQ(sheet->errorLine()->text(), "A key file named home already exists.");
    EXPECT_EQ(noticeOf(*model), "danger: Unable to rename work: A key file named home already exists.");
    // A sheet's failure goes to the sheet and to a notice, not to the key list's error.
    EXPECT_EQ(model->keyErrorMessage(), std::nullopt) << "the list stays";
    EXPECT_EQ(field(sheet, "nameField")->text(), "home");
    // After the failure the sheet is usable again: its buttons and field are enabled.
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    EXPECT_TRUE(field(sheet, "nameField")->isEnabled());

    // The user corrects the name; the line stays until the next submit clears it.
    type(sheet, "nameField", "office");
    EXPECT_TRUE(sheet->errorLine()->isVisible());
    pressKey(sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet->errorLine()->isVisible());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return rename.count() == 2; }));
    EXPECT_EQ(std::get<1>(rename[1].arguments), "office");
}

TEST_F(KeySheets, ASheetGoneDuringItsRunIsLeftAloneWhileTheModelFinishes)
{
    showPane({ keyShaped("work") });
    reloadsAnswer({ keyShaped("work") });
    AppSheetDialog *sheet = open("editComment");
    type(sheet, "commentField", "new");
    harness.click(sheet->defaultButton());
    auto &updateComment = fakes.keyStorage->calls.updateComment;
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return updateComment.count() == 1; }));

    // The program quits with the sheet open: the pane and its sheet go first.
    delete pane;
    pane = nullptr;
    // The pending call fails after its sheet was deleted; the model still posts its own notice.
    updateComment[0].gate.fail(SSHKeyStoreError::keyFileMissing("/w/work.pub"));
    QApplication::processEvents();
    EXPECT_EQ(noticeOf(*model), "danger: Unable to update comment for work: The key file does not exist: /w/work.pub");
}

// Sheets that write are refused with the read-only error line and a warning notice before any
// service call, and they stay open. Duplicate and the agent sheet are let through and make exactly
// one call each.
TEST_F(KeySheets, ReadOnlyModeRefusesTheSheetsThatWriteAndLetsDuplicateAndTheAgentThrough)
{
    struct Case {
        const char *sheet;
        bool refused;
        std::function<std::size_t(test::FakeServices &)> serviceCalls;
    };
    const Case cases[] = {
        { "rename", true, [](test::FakeServices &f) { return f.keyStorage->calls.rename.count(); } },
        { "comment", true, [](test::FakeServices &f) { return f.keyStorage->calls.updateComment.count(); } },
        { "change passphrase", true, [](test::FakeServices &f) { return f.keyStorage->calls.changePassphrase.count(); } },
        { "add passphrase", true, [](test::FakeServices &f) { return f.keyStorage->calls.changePassphrase.count(); } },
        { "delete", true, [](test::FakeServices &f) { return f.keyStorage->calls.deleteKey.count(); } },
        { "duplicate", false, [](test::FakeServices &f) { return f.keyStorage->calls.duplicate.count(); } },
        // Beside the first attempt, made before the sheet opened.
        { "add to agent", false, [](test::FakeServices &f) { return f.agentService->calls.addKey.count() - 1; } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        const SheetDriver &person = driver(c.sheet);
        showPane({ keyShaped("work", SSHKeyKind::completePair, person.isProtected) });
        // Read-only mode is turned on before the sheet opens.
        model->setReadOnlyModeEnabled(true);
        AppSheetDialog *sheet = person.open(*this);
        ASSERT_NE(sheet, nullptr);
        person.fill(*this, sheet);
        harness.click(sheet->defaultButton());
        if (c.refused) {
            ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
            EXPECT_EQ(sheet->errorLine()->text(), readOnlyText);
            EXPECT_EQ(noticeOf(*model), "warning: Operation is unavailable.");
            // Zero calls: the refusal comes before the store is asked.
            EXPECT_EQ(c.serviceCalls(fakes), 0u);
            EXPECT_TRUE(sheet->isVisible());
        } else {
            EXPECT_TRUE(WidgetHarness::waitUntil([&] { return c.serviceCalls(fakes) == 1; }));
            EXPECT_FALSE(sheet->errorLine()->isVisible());
        }
        closePane();
    }
}

// A name must differ from the key's own after trimming, contain no path separator, and not be . or
// ..; the comparison is case-sensitive, so ID_WORK is allowed. Rename and duplicate follow the
// same rules in the same pane.
TEST_F(KeySheets, TheNameSheetTakesOnlyANameTheKeyCanBeGivenAndStartsFromItsDefault)
{
    struct Case {
        QString typed;
        bool enabled;
    };
    // " id_work " trims to id_work and is refused like the key's own name, while "new " trims to
    // new and is allowed.
    const Case cases[] = {
        { "id_work", false },  { " id_work ", false }, { "a/b", false },    { "a:b", false }, { ".", false },
        { "..", false },       { "   ", false },       { "", false },       { "new ", true }, { "id_work2", true },
        { "ID_WORK", true },
    };
    showPane({ keyShaped("id_work") });
    for (const bool duplicate : { false, true }) {
        AppSheetDialog *sheet = open(duplicate ? "duplicateKey" : "renameKey");
        ASSERT_NE(sheet, nullptr);
        // Rename starts from the key's name, and duplicate starts from that name plus -copy.
        EXPECT_EQ(field(sheet, "nameField")->text(), duplicate ? "id_work-copy" : "id_work");
        for (const Case &c : cases) {
            SCOPED_TRACE((duplicate ? "duplicate " : "rename ") + c.typed.toStdString());
            type(sheet, "nameField", c.typed);
            EXPECT_EQ(sheet->defaultButton()->isEnabled(), c.enabled);
            if (!c.enabled) {
                // Return on a disabled button must not start a run; processEvents lets any queued
                // submit happen first.
                pressKey(sheet, Qt::Key_Return);
                QApplication::processEvents();
                EXPECT_FALSE(sheet->isPerforming());
            }
        }
        const QPointer<AppSheetDialog> guard = sheet;
        sheet->reject();
        EXPECT_TRUE(waitUntilGone(guard));
    }
    // No case reached the store.
    EXPECT_EQ(fakes.keyStorage->calls.rename.count() + fakes.keyStorage->calls.duplicate.count(), 0u);

    // A public key alone starts from its name without ".pub".
    closePane();
    // A lone public key's name ends in .pub, and both sheets start from its stem.
    SSHKeyItem lonePublic = keyShaped("deploy.pub", SSHKeyKind::publicKey);
    showPane({ lonePublic });
    for (const auto &[button, start] : { std::pair { "renameKey", "deploy" }, std::pair { "duplicateKey", "deploy-copy" } }) {
        AppSheetDialog *sheet = open(button);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(field(sheet, "nameField")->text(), start);
        // Rename's starting value, the key's own stem, is refused, while duplicate's deploy-copy
        // is enabled.
        EXPECT_EQ(sheet->defaultButton()->isEnabled(), QString(button) == "duplicateKey");
        // Rejected without waiting; processEvents lets the sheet go before the next button is
        // clicked.
        sheet->reject();
        QApplication::processEvents();
    }
}

// The change sheet needs an old passphrase and two equal, non-empty new ones; the add sheet needs
// two equal, non-empty ones. The mismatch shows when the two differ and one is non-empty, so a
// trailing space counts as a difference, while an empty pair shows nothing.
TEST_F(KeySheets, PassphraseSheetsEnableTheirButtonAndShowTheMismatchAsTyped)
{
    struct Case {
        const char *name;
        bool isProtected;
        QStringList fields;
        QStringList typed;
        bool enabled;
        bool mismatch;
    };
    const QStringList change = { "oldPassphraseField", "newPassphraseField", "confirmPassphraseField" };
    const QStringList add = { "passphraseField", "confirmPassphraseField" };
    const Case cases[] = {
        { "change, no current passphrase", true, change, { "", "new", "new" }, false, false },
        { "change, both new fields empty", true, change, { "old", "", "" }, false, false },
        { "change, one character", true, change, { "old", "n", "n" }, true, false },
        { "change, a trailing space", true, change, { "old", "new ", "new" }, false, true },
        { "change, only the new one", true, change, { "old", "new", "" }, false, true },
        { "add, only the first field", false, add, { "new", "" }, false, true },
        { "add, both alike", false, add, { "new", "new" }, true, false },
        { "add, nothing", false, add, { "", "" }, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showPane({ keyShaped("work", SSHKeyKind::completePair, c.isProtected) });
        AppSheetDialog *sheet = open("changePassphrase");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->titleBlock()->title(), c.isProtected ? "Change Passphrase" : "Add Passphrase");
        for (int i = 0; i < c.fields.size(); ++i) {
            // Fields start empty, so an empty value is left untyped.
            if (!c.typed[i].isEmpty())
                type(sheet, c.fields[i], c.typed[i]);
        }
        EXPECT_EQ(sheet->defaultButton()->isEnabled(), c.enabled);
        EXPECT_EQ(shownTexts(sheet).contains("Passphrases do not match."), c.mismatch);
        // Each passphrase field hides its text.
        for (const QString &name : c.fields)
            EXPECT_EQ(field(sheet, name)->lineEdit()->echoMode(), QLineEdit::Password);
        closePane();
    }
}

TEST_F(KeySheets, TheAgentSheetNeedsAPassphraseAndSendsTheKeyringChoice)
{
    // Runs once with the keyring box left ticked and once with it unticked.
    for (const bool store : { true, false }) {
        SCOPED_TRACE(store ? "stored in the keyring" : "not stored");
        showPane({ keyShaped("work", SSHKeyKind::completePair, true) });
        // Later fingerprint loads answer at once.
        fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> { "SHA256:work" });
        auto &addKey = fakes.agentService->calls.addKey;
        AppSheetDialog *sheet = openAgentSheet();
        ASSERT_NE(sheet, nullptr);
        // The pane's own first attempt is already counted, and later checks are relative to it.
        const std::size_t firstAttempts = addKey.count();
        EXPECT_EQ(shownTexts(sheet).last(),
                  "Loads the private key into ssh-agent so SSH connections can authenticate without prompting.");
        auto *box = sheet->findChild<QCheckBox *>("storeInKeychainBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Store passphrase in the keyring");
        EXPECT_TRUE(box->isChecked());

        // Without a passphrase the box changes nothing and Return does nothing.
        for (int i = 0; i < 2; ++i) {
            harness.click(box);
            EXPECT_FALSE(sheet->defaultButton()->isEnabled());
        }
        pressKey(sheet, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(addKey.count(), firstAttempts);

        type(sheet, "passphraseField", "secret");
        // The box starts ticked, so one click sends false.
        if (!store)
            harness.click(box);
        pressKey(sheet, Qt::Key_Return);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return addKey.count() == firstAttempts + 1; }));
        EXPECT_EQ(addKey.last().arguments, std::make_tuple(QString("/w/work"), std::optional<QString>("secret"), store));
        // passphraseStored in the result picks the notice's wording.
        addKey.last().gate.resolve(SSHAgentAddResult { .passphraseStored = store });
        EXPECT_EQ(noticeOf(*model), store ? "success: Added work to ssh-agent and keyring" : "success: Added work to ssh-agent");
        closePane();
    }
}

// Title, text and button depend on the kind of key: a complete pair deletes both files, while a
// lone private or public key deletes only its own file. Each path sits in a read-only, selectable
// QTextEdit named pathText, and the button is destructive.
TEST_F(KeySheets, TheDeleteSheetNamesWhatGoesByTheKindOfKey)
{
    struct Case {
        SSHKeyItem key;
        QString title;
        QString text;
        QString button;
        QStringList paths;
    };
    const Case cases[] = {
        { keyShaped("work"), "Delete Keys", "This action permanently removes both key files from disk.", "Delete Both",
          { "/w/work", "/w/work.pub" } },
        { keyShaped("legacy", SSHKeyKind::privateKey), "Delete Key",
          "This action permanently removes the private key file from disk.", "Delete", { "/w/legacy" } },
        { keyShaped("card.pub", SSHKeyKind::publicKey), "Delete Key",
          "This action permanently removes the public key file from disk.", "Delete", { "/w/card.pub" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.name.toStdString());
        showPane({ c.key });
        AppSheetDialog *sheet = open("deleteKey");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->titleBlock()->title(), c.title);
        EXPECT_EQ(sheet->titleBlock()->subtitle(), c.key.name);
        EXPECT_TRUE(shownTexts(sheet).contains(c.text));
        EXPECT_EQ(sheet->defaultButton()->title(), c.button);
        EXPECT_EQ(sheet->defaultButton()->tone(), AppButtonTone::destructive);
        QStringList paths;
        // Paths are collected in the order the sheet lists them.
        for (QTextEdit *row : sheet->findChildren<QTextEdit *>("pathText")) {
            paths.append(row->toPlainText());
            EXPECT_TRUE(row->isReadOnly());
            EXPECT_TRUE(row->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
        EXPECT_EQ(paths, c.paths);

        // Return confirms, also from the path the user selected text in.
        const std::size_t before = fakes.keyStorage->calls.deleteKey.count();
        // Clicking the first path's viewport puts focus in that text row before Return is pressed.
        harness.click(sheet->findChildren<QTextEdit *>("pathText").first()->viewport());
        pressKey(sheet, Qt::Key_Return);
        EXPECT_TRUE(WidgetHarness::waitUntil([&] { return fakes.keyStorage->calls.deleteKey.count() == before + 1; }));
        closePane();
    }
}

// The path is /w/ plus 14 copies of a 21-character folder plus deploy, giving 3 + 294 + 6 = 303
// characters.
TEST_F(KeySheets, ALongPathWrapsOnItsRowAndKeepsTheSheetItsWidth)
{
    SSHKeyItem key = keyShaped("deploy", SSHKeyKind::privateKey);
    key.filePath = "/w/" + QString("deeply-nested-folder/").repeated(14) + "deploy";
    // The id and private path follow the file path, so the sheet lists that long path.
    key.id = key.filePath;
    key.privateKeyPath = key.filePath;
    ASSERT_GE(key.filePath.size(), 300);
    showPane({ key });
    AppSheetDialog *sheet = open("deleteKey");
    ASSERT_NE(sheet, nullptr);
    auto *row = sheet->findChild<QTextEdit *>("pathText");
    ASSERT_NE(row, nullptr);
    // The sheet stays 460 wide however long the path is.
    EXPECT_EQ(sheet->width(), 460);
    EXPECT_EQ(row->toPlainText(), key.filePath);
    // Every line of the path is inside the row, none cut off below it.
    EXPECT_LE(row->document()->size().height(), row->height() + 1);
    // The row is taller than three lines, so the path wraps instead of widening the sheet.
    EXPECT_GT(row->height(), 3 * row->fontMetrics().height());
    // The row's right edge stays at least 24 pixels inside the sheet.
    EXPECT_LE(row->mapTo(sheet, QPoint(row->width(), 0)).x(), 460 - 24);
}

// Replacing the key list without work moves the selection to home. The delete sheet for work
// closes, and no delete call is made.
TEST_F(KeySheets, AReloadThatMovesTheSelectionClosesTheDeleteSheetUnconfirmed)
{
    const SSHKeyItem work = keyShaped("work");
    const SSHKeyItem home = keyShaped("home");
    showPane({ work, home });
    AppSheetDialog *sheet = open("deleteKey");
    ASSERT_NE(sheet, nullptr);
    const QPointer<AppSheetDialog> guard = sheet;

    // A reload finds the key gone: the model selects another.
    model->setKeys({ home });
    EXPECT_TRUE(waitUntilGone(guard));
    QApplication::processEvents();
    // The sheet closed without confirming, so the store was never asked to delete.
    EXPECT_EQ(fakes.keyStorage->calls.deleteKey.count(), 0u);
}
