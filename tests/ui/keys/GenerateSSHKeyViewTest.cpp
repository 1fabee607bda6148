/*
 * Tests the generate-key sheet opened from the Keys sidebar over a test model with a faked key
 * store. Each change of file name asks availableKeyName for a free name, and the fake's gates let
 * a test answer those checks in any order or fail them. The GenerateKeySheet fixture opens the
 * sheet over the workspace /w and reads the names asked through nameChecks and askedNames. It
 * edits fields with paste, which replaces the whole text in one event so each edit makes one
 * check. choose picks a key type as a user would, and shows and canGenerate read the visible
 * labels and the Generate button.
 */
#include "keys/GenerateSSHKeyView.h"
#include "keys/SSHKeyStoreError.h"
#include "keys/SSHKeysSidebar.h"
#include "kit/controls/AppButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/controls/AppInlineButton.h"
#include "kit/controls/AppPopupPicker.h"
#include "kit/panes/DetailTitle.h"

#include "ModelTest.h"
#include "SheetTesting.h"
#include "WidgetHarness.h"

#include <QComboBox>
#include <QLabel>

using namespace velmora;

namespace {

// Texts the sheet shows for a refused name, an empty name and unequal passphrases.
const QString badNameText = "Use a file name without path separators or .pub extension.";
const QString emptyNameText = "Enter a key file name.";
const QString mismatchText = "Passphrases do not match.";

class GenerateKeySheet : public test::ModelTest {
public:
    // The sheet belongs to the sidebar, which is deleted before the base class tears down the
    // model.
    void TearDown() override
    {
        delete sidebar;
        test::ModelTest::TearDown();
    }

    // Opens the sheet with the Keys sidebar's button, over a model of the workspace "/w".
    GenerateSSHKeyView *open()
    {
        // Each test opens the sheet once, so the model is created here, with its SSH directory set
        // to /w before the sidebar reads it.
        model = &createModel();
        model->setSSHDirectoryPath("/w");
        sidebar = new SSHKeysSidebar(*model);
        sidebar->setFixedSize(300, 600);
        harness.show(sidebar);
        harness.click(sidebar->generateButton());
        auto *sheet = qobject_cast<GenerateSSHKeyView *>(sidebar->activeSheetDialog());
        EXPECT_NE(sheet, nullptr);
        if (sheet)
            EXPECT_TRUE(activate(sheet));
        return sheet;
    }

    // The fake's record of availableKeyName calls. Each entry holds the arguments, name first and
    // directory second, and a gate the test resolves or fails.
    [[nodiscard]] test::FakeMethod<QString, QString, QString> &nameChecks() const
    {
        return fakes.keyStorage->calls.availableKeyName;
    }
    // The names asked about, in order.
    [[nodiscard]] QStringList askedNames() const
    {
        QStringList names;
        for (std::size_t i = 0; i < nameChecks().count(); ++i)
            names.append(std::get<0>(nameChecks()[i].arguments));
        return names;
    }

    // Replaces the field's text with one edit, as a paste does.
    void paste(AppFormTextField *field, const QString &text)
    {
        // Selects all, then sends one key event carrying the whole text, so the field changes once
        // and asks once; an empty text is a Backspace over the selection. processEvents lets the
        // sheet react before the test reads it.
        harness.click(field->lineEdit());
        field->lineEdit()->selectAll();
        QWindow *window = field->window()->windowHandle();
        if (text.isEmpty())
            QTest::keyClick(window, Qt::Key_Backspace);
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, text, Qt::NoModifier);
        QApplication::processEvents();
    }

    static void choose(GenerateSSHKeyView *sheet, SSHKeyGenerationType type)
    {
        QComboBox *combo = sheet->keyTypePicker()->comboBox();
        // setCurrentIndex alone does not emit activated, which Qt sends only for user picks, so
        // the signal is emitted here as a pick would.
        const int index = combo->findData(formVariant(type));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    [[nodiscard]] static bool shows(GenerateSSHKeyView *sheet, const QString &text)
    {
        // Only visible labels count, so a message that is kept but hidden reads as not shown.
        for (QLabel *label : sheet->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == text)
                return true;
        }
        return false;
    }

    [[nodiscard]] static bool canGenerate(GenerateSSHKeyView *sheet) { return sheet->defaultButton()->isEnabled(); }

    AppModel *model = nullptr;
    WidgetHarness harness;
    SSHKeysSidebar *sidebar = nullptr;
};

} // namespace

// Opening asks once for the default name in /w, and Generate stays off while that check is
// pending.
TEST_F(GenerateKeySheet, GenerateWaitsForEveryNameCheckAndOnlyTheNewestAnswerCounts)
{
    GenerateSSHKeyView *sheet = open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleBlock()->subtitle(), "/w");
    EXPECT_EQ(sheet->fileNameField()->text(), "id_ed25519");
    EXPECT_EQ(sheet->keyTypePicker()->comboBox()->currentText(), "ED25519");
    ASSERT_EQ(askedNames(), QStringList({ "id_ed25519" }));
    EXPECT_EQ(std::get<1>(nameChecks()[0].arguments), "/w");
    EXPECT_TRUE(sheet->isCheckingFileNames());
    EXPECT_FALSE(canGenerate(sheet));

    // Two checks pending; they answer newest first, and the older answer is dropped.
    paste(sheet->fileNameField(), "id_work");
    ASSERT_EQ(askedNames(), QStringList({ "id_ed25519", "id_work" }));
    // The newer check answers its own name back, which means free, and Generate enables at once.
    nameChecks()[1].gate.resolve(QString("id_work"));
    EXPECT_TRUE(canGenerate(sheet));
    // The older check's answer would suggest another name, but it is dropped, so no suggestion row
    // appears.
    nameChecks()[0].gate.resolve(QString("id_ed25519_1"));
    EXPECT_FALSE(sheet->suggestionRow()->isVisible());
    EXPECT_TRUE(canGenerate(sheet));

    // A folder that cannot be read tells nothing, and generating is allowed.
    paste(sheet->fileNameField(), "id_home");
    EXPECT_FALSE(canGenerate(sheet));
    // A failed check counts as no answer: Generate enables and nothing is suggested.
    nameChecks().last().gate.fail(SSHKeyStoreError::sshDirectoryIsNotDirectory("/w"));
    EXPECT_TRUE(canGenerate(sheet));
    EXPECT_EQ(sheet->suggestedFileName(), std::nullopt);

    // A taken name: the row offers the free one, and taking it checks again.
    paste(sheet->fileNameField(), "id_ed25519");
    // An answer that differs from the name asked means the name is taken, and the row offers the
    // answer.
    nameChecks().last().gate.resolve(QString("id_ed25519_2"));
    EXPECT_TRUE(sheet->suggestionRow()->isVisible());
    EXPECT_TRUE(shows(sheet, "A key with this name already exists."));
    EXPECT_EQ(sheet->useSuggestionButton()->title(), "Use id_ed25519_2");
    EXPECT_FALSE(canGenerate(sheet));
    // Taking the suggestion fills the field and asks again, and Generate waits for that answer.
    harness.click(sheet->useSuggestionButton());
    EXPECT_EQ(sheet->fileNameField()->text(), "id_ed25519_2");
    EXPECT_EQ(askedNames().last(), "id_ed25519_2");
    EXPECT_FALSE(canGenerate(sheet));
    nameChecks().last().gate.resolve(QString("id_ed25519_2"));
    EXPECT_FALSE(sheet->suggestionRow()->isVisible());
    EXPECT_TRUE(canGenerate(sheet));

    // The workspace changes under the open sheet: the name is checked there.
    model->setSSHDirectoryPath("/elsewhere");
    EXPECT_EQ(sheet->titleBlock()->subtitle(), "/elsewhere");
    EXPECT_EQ(std::get<1>(nameChecks().last().arguments), "/elsewhere");
    EXPECT_FALSE(canGenerate(sheet));

    // The sheet closes with that check pending; its answer touches nothing.
    const QPointer<GenerateSSHKeyView> guard = sheet;
    sheet->reject();
    ASSERT_TRUE(waitUntilGone(guard));
    // The check is settled after the sheet was deleted; processEvents delivers whatever the answer
    // queues while no sheet is there.
    nameChecks().last().gate.resolve(QString("id_ed25519_3"));
    QApplication::processEvents();
}

// A lowercase .pub suffix, a slash, a colon, and the names . and .. get the bad-name text, and a
// blank name gets the empty-name text; neither kind is sent to the store. An uppercase .PUB is
// allowed, and spaces are trimmed before asking, so " k " is asked as k.
TEST_F(GenerateKeySheet, AFileNameTheSheetRefusesIsExplainedAndNeverAsked)
{
    struct Case {
        QString typed;
        std::optional<QString> asked; // absent: refused
        QString refusal;
    };
    const Case cases[] = {
        { "my_key.pub", std::nullopt, badNameText },
        { "a/b", std::nullopt, badNameText },
        { "a:b", std::nullopt, badNameText },
        { ".", std::nullopt, badNameText },
        { "..", std::nullopt, badNameText },
        { "   ", std::nullopt, emptyNameText },
        { "", std::nullopt, emptyNameText },
        { "MY_KEY.PUB", "MY_KEY.PUB", {} },
        { " k ", "k", {} },
    };
    GenerateSSHKeyView *sheet = open();
    ASSERT_NE(sheet, nullptr);
    // Each later check answers k, so only the trimmed k counts as free and MY_KEY.PUB reads as
    // taken.
    fakes.keyStorage->calls.availableKeyName.answerWith(QString("k")); // free for the last name
    // A passphrase mismatch too: the name's message is the one shown.
    paste(sheet->passphraseField(), "secret");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::size_t before = nameChecks().count();
        paste(sheet->fileNameField(), c.typed);
        // The field keeps what was typed; only the name asked is trimmed.
        EXPECT_EQ(sheet->fileNameField()->text(), c.typed);
        EXPECT_FALSE(canGenerate(sheet));
        if (c.asked) {
            ASSERT_EQ(nameChecks().count(), before + 1);
            EXPECT_EQ(std::get<0>(nameChecks().last().arguments), *c.asked);
            // An accepted name clears the refusal texts, and the passphrase mismatch can show
            // again.
            EXPECT_FALSE(shows(sheet, badNameText) || shows(sheet, emptyNameText));
            EXPECT_TRUE(shows(sheet, mismatchText));
        } else {
            EXPECT_EQ(nameChecks().count(), before);
            // Only the message that names the problem.
            EXPECT_TRUE(shows(sheet, c.refusal));
            EXPECT_FALSE(shows(sheet, c.refusal == badNameText ? emptyNameText : badNameText));
            EXPECT_FALSE(shows(sheet, mismatchText));
            // A refused name leaves no check pending.
            EXPECT_FALSE(sheet->isCheckingFileNames());
        }
    }
    // Matching passphrases clear the mismatch, and with k free, Generate enables.
    paste(sheet->confirmPassphraseField(), "secret");
    EXPECT_FALSE(shows(sheet, mismatchText));
    EXPECT_TRUE(canGenerate(sheet));
}

// Each new type replaces the default name and asks about it, while picking the same type again
// asks nothing. After the user pastes a name, a type change keeps that name but still asks again,
// so mine appears twice.
TEST_F(GenerateKeySheet, TheTypeSetsTheNameUntilTheUserEditsIt)
{
    GenerateSSHKeyView *sheet = open();
    ASSERT_NE(sheet, nullptr);
    choose(sheet, SSHKeyGenerationType::rsa);
    EXPECT_EQ(sheet->fileNameField()->text(), "id_rsa");
    choose(sheet, SSHKeyGenerationType::ecdsa);
    EXPECT_EQ(sheet->fileNameField()->text(), "id_ecdsa");
    EXPECT_EQ(askedNames(), QStringList({ "id_ed25519", "id_rsa", "id_ecdsa" }));
    choose(sheet, SSHKeyGenerationType::ecdsa);
    EXPECT_EQ(askedNames().size(), 3) << "the type did not change";

    paste(sheet->fileNameField(), "mine");
    choose(sheet, SSHKeyGenerationType::ed25519);
    EXPECT_EQ(sheet->fileNameField()->text(), "mine");
    EXPECT_EQ(askedNames(), QStringList({ "id_ed25519", "id_rsa", "id_ecdsa", "mine", "mine" }));
}

// The sheet's own name is never shown as taken: it moves on to the first free one. A name the
// user gave is questioned instead.
TEST_F(GenerateKeySheet, ATakenDefaultNameGivesWayToTheFirstFreeOne)
{
    GenerateSSHKeyView *sheet = open();
    ASSERT_NE(sheet, nullptr);
    // When the sheet's own default is taken, the answer replaces the field quietly, without the
    // row, and Generate enables.
    nameChecks().last().gate.resolve(QString("id_ed25519_1"));
    EXPECT_EQ(sheet->fileNameField()->text(), "id_ed25519_1");
    EXPECT_FALSE(sheet->suggestionRow()->isVisible());
    EXPECT_TRUE(canGenerate(sheet));

    choose(sheet, SSHKeyGenerationType::rsa);
    EXPECT_EQ(askedNames().last(), "id_rsa");
    nameChecks().last().gate.resolve(QString("id_rsa_2"));
    EXPECT_EQ(sheet->fileNameField()->text(), "id_rsa_2");
    EXPECT_FALSE(sheet->suggestionRow()->isVisible());

    // The same taken name typed by hand stays in the field, shows the row and keeps Generate off.
    paste(sheet->fileNameField(), "id_rsa");
    nameChecks().last().gate.resolve(QString("id_rsa_2"));
    EXPECT_EQ(sheet->fileNameField()->text(), "id_rsa");
    EXPECT_TRUE(sheet->suggestionRow()->isVisible());
    EXPECT_FALSE(canGenerate(sheet));
}

TEST_F(GenerateKeySheet, TheRequestCarriesTheTrimmedNameAndTheCommentAndAFailureChecksTheNameAgain)
{
    GenerateSSHKeyView *sheet = open();
    ASSERT_NE(sheet, nullptr);
    choose(sheet, SSHKeyGenerationType::rsa);
    // The names asked so far: the default, the rsa default after choose, then the trimmed k.
    paste(sheet->fileNameField(), " k ");
    EXPECT_EQ(askedNames(), QStringList({ "id_ed25519", "id_rsa", "k" }));
    nameChecks().last().gate.resolve(QString("k"));
    paste(sheet->commentField(), " me at home ");
    ASSERT_TRUE(canGenerate(sheet));
    pressKey(sheet, Qt::Key_Return);

    auto &generate = fakes.keyStorage->calls.generateKey;
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return generate.count() == 1; }));
    // The request holds the trimmed name, the chosen type, the comment with its spaces, and no
    // passphrase, since both passphrase fields are empty.
    EXPECT_EQ(std::get<0>(generate[0].arguments),
              (SSHKeyGenerationRequest { "k", SSHKeyGenerationType::rsa, " me at home ", std::nullopt }));
    EXPECT_EQ(std::get<1>(generate[0].arguments), "/w");
    EXPECT_TRUE(sheet->isPerforming());
    EXPECT_FALSE(sheet->fileNameField()->isEnabled());

    // The file appeared meanwhile: the error shows, and the check offers the next name.
    const std::size_t checks = nameChecks().count();
    // Failing with keyNameAlreadyExists shows its message and asks about k again exactly once.
    generate[0].gate.fail(SSHKeyStoreError::keyNameAlreadyExists("k"));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
    EXPECT_EQ(sheet->errorLine()->text(), "A key file named k already exists.");
    ASSERT_EQ(nameChecks().count(), checks + 1);
    EXPECT_EQ(std::get<0>(nameChecks().last().arguments), "k");
    nameChecks().last().gate.resolve(QString("k_1"));
    EXPECT_TRUE(sheet->suggestionRow()->isVisible());
    EXPECT_EQ(sheet->commentField()->text(), " me at home ");

    // With a passphrase, generated: the sheet closes and the model says so.
    fakes.keyStorage->calls.availableKeyName.answerWith(QString("k_1"));
    harness.click(sheet->useSuggestionButton());
    paste(sheet->passphraseField(), " pass ");
    paste(sheet->confirmPassphraseField(), " pass ");
    const QPointer<GenerateSSHKeyView> guard = sheet;
    harness.click(sheet->defaultButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return generate.count() == 2; }));
    EXPECT_FALSE(sheet->suggestionRow()->isVisible());
    // The passphrase is sent untrimmed.
    EXPECT_EQ(std::get<0>(generate[1].arguments).passphrase, std::optional<QString>(" pass "));
    // The model reloads keys and agent fingerprints after generating, and answering them at once
    // lets the run finish and the sheet close.
    fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory {});
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    generate[1].gate.resolve(QString("/w/k_1"));
    EXPECT_TRUE(waitUntilGone(guard));
    EXPECT_EQ(test::noticeOf(*model), "success: Generated k_1");
}

TEST_F(GenerateKeySheet, TabGoesFromTheNameThroughTheFieldsAndTheKeyTypeToTheButtonsAndRound)
{
    GenerateSSHKeyView *sheet = open();
    // Exactly one check, for the default name, is pending before it is resolved as free.
    ASSERT_EQ(nameChecks().count(), 1u);
    nameChecks().last().gate.resolve(QString("id_ed25519"));
    // A typed name that is taken shows the suggestion row, whose button Tab reaches too.
    paste(sheet->fileNameField(), "work");
    nameChecks().last().gate.resolve(QString("work_1"));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->suggestionRow()->isVisible(); }));
    sheet->fileNameField()->setFocus(Qt::OtherFocusReason);
    // Walks up from the focused widget to the first one with an object name other than input or
    // popup, so an inner line edit or combo reports its field's name.
    const auto named = [](QWidget *focused) {
        for (QWidget *widget = focused; widget; widget = widget->parentWidget()) {
            if (!widget->objectName().isEmpty() && widget->objectName() != "input" && widget->objectName() != "popup")
                return widget->objectName();
        }
        return QString();
    };
    QStringList order;
    // Nine presses record nine stops, enough to see the order wrap past Cancel back to the name
    // field.
    for (int i = 0; i < 9; ++i) {
        order.append(named(QApplication::focusWidget()));
        pressKey(sheet, Qt::Key_Tab);
    }
    // "Generate" is disabled while a name is taken: Tab passes it by.
    EXPECT_EQ(order, QStringList({ "fileNameField", "useSuggestion", "commentField", "passphraseField",
                                   "confirmPassphraseField", "keyTypePicker", "cancelButton", "fileNameField",
                                   "useSuggestion" }));
}
