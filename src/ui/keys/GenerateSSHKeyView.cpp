/*
 * Collects a key type, file name, comment and optional passphrase, then hands them to onGenerate
 * as one request. Each change of name, type or folder starts an asynchronous check through
 * availableKeyName, and nameCheckGeneration_ makes only the newest answer count.
 * isCheckingFileNames_ and suggestedFileName_ hold Generate off until a check ends without a
 * suggestion. A default name is replaced quietly by the free one, while a name the user typed or
 * chose shows a row offering the suggestion. After construction, those two fields and the row's
 * visibility change only in showNameCheck.
 */
#include "GenerateSSHKeyView.h"

#include "kit/forms/AppFormMenuItem.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/controls/AppInlineButton.h"
#include "kit/controls/AppPopupPicker.h"
#include "kit/panes/AppSidebarPanel.h"
#include "kit/panes/DetailTitle.h"
#include "kit/look/FontRole.h"
#include "kit/text/PlainTextLabel.h"
#include "kit/look/SymbolView.h"

#include "common/TextRules.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

namespace {

constexpr int suggestionSpacing = 8;

} // namespace

GenerateSSHKeyView::GenerateSSHKeyView(const QString &sshDirectoryPath, AvailableKeyName availableKeyName,
                                       OnGenerate onGenerate, QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Generate New Key"),
                       .subtitle = sshDirectoryPath,
                       .systemImage = QStringLiteral("plus.circle.fill"),
                       .width = 460,
                       .actionTitle = QStringLiteral("Generate"),
                       .showsBusyIndicator = true },
                     parent)
    , availableKeyName_(std::move(availableKeyName))
    , onGenerate_(std::move(onGenerate))
    , keyType_(new AppPopupPicker(QStringLiteral("Key type"), formMenuItems<SSHKeyGenerationType>()))
    , fileName_(AppFormTextField::named(QStringLiteral("fileNameField"), QStringLiteral("Key file name")))
    , suggestionRow_(new QWidget)
    , useSuggestion_(new AppInlineButton({}))
    , comment_(AppFormTextField::named(QStringLiteral("commentField"), QStringLiteral("Comment")))
    , passphrase_(AppFormTextField::named(QStringLiteral("passphraseField"), QStringLiteral("Passphrase"),
                                          AppFormTextField::InputMode::secure))
    , confirmPassphrase_(AppFormTextField::named(QStringLiteral("confirmPassphraseField"),
                                                 QStringLiteral("Confirm passphrase"),
                                                 AppFormTextField::InputMode::secure))
{
    setObjectName(QStringLiteral("generateKeySheet"));
    keyType_->setObjectName(QStringLiteral("keyTypePicker"));
    // Starts on the default type and that type's default name. hasEditedFileName_ is still false,
    // so later type choices or check answers may replace this name.
    keyType_->setSelection(formVariant(keyTypeValue_));
    fileName_->setText(defaultFileName(keyTypeValue_));

    suggestionRow_->setObjectName(QStringLiteral("suggestionRow"));
    useSuggestion_->setObjectName(QStringLiteral("useSuggestion"));
    auto *row = new QHBoxLayout(suggestionRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(suggestionSpacing);
    auto *warning = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 13, ColorRole::warning, { 16, 16 });
    QLabel *taken = appSheetSupportingText(plainTextLabel(QStringLiteral("A key with this name already exists."),
                                                          fontFor(FontRole::body), ColorRole::secondary));
    // One line, with "Use" right after it.
    taken->setWordWrap(false);
    taken->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(warning, 0, Qt::AlignTop);
    row->addWidget(taken);
    row->addWidget(useSuggestion_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    suggestionRow_->hide();

    // The picker is content rather than the first field, so that the sheet opens in the name.
    addContent(keyType_);
    addField(fileName_);
    addContent(suggestionRow_);
    addField(comment_);
    addField(passphrase_);
    addField(confirmPassphrase_);
    addValidationMessage(QStringLiteral("Enter a key file name."), [this] { return trimmedFileName().isEmpty(); });
    // This message applies only to a non-empty name, so an empty field gets just the first
    // message.
    addValidationMessage(QStringLiteral("Use a file name without path separators or .pub extension."), [this] {
        const QString name = trimmedFileName();
        return !name.isEmpty() && !isFileNameValid(name);
    });
    // Gated on a valid name, so at most one of the three predicates is true for any input. For
    // example, an empty name makes only the first one true.
    addValidationMessage(QStringLiteral("Passphrases do not match."),
                         [this] { return isFileNameValid(trimmedFileName()) && !passphrasesMatch(); });

    connect(keyType_, &AppPopupPicker::chosen, this, [this](const QVariant &value) {
        if (const auto type = formValue<SSHKeyGenerationType>(value))
            chooseKeyType(*type);
    });
    // hasEditedFileName_ is set here and in useSuggestedFileName, never by the sheet's own setText
    // calls. That is what lets chooseKeyType and checkName keep replacing a default name.
    connect(fileName_, &AppFormTextField::textEdited, this, [this] {
        hasEditedFileName_ = true;
        queueNameCheck();
    });
    connect(useSuggestion_, &QAbstractButton::clicked, this, &GenerateSSHKeyView::useSuggestedFileName);
    // The row must hide during a run and may show again after it. Replaying the current state
    // makes showNameCheck re-evaluate the row's visibility whenever performing starts or stops.
    connect(controller(), &AsyncActionController::isPerformingChanged, this,
            [this] { showNameCheck(isCheckingFileNames_, suggestedFileName_); });
    // An answer arriving after the sheet closed changes nothing.
    connect(this, &QDialog::finished, this, [this] { ++nameCheckGeneration_; });

    // Checks the default name at once. Until an answer arrives, isCheckingFileNames_ is true and
    // canSubmit is false.
    queueNameCheck();
}

void GenerateSSHKeyView::setSSHDirectoryPath(const QString &sshDirectoryPath)
{
    titleBlock()->setSubtitle(sshDirectoryPath);
    // The name may be free in one folder and taken in another, so it is checked again.
    queueNameCheck();
}

// Both the name check and the generate request use this form, so what is checked is what is
// requested.
QString GenerateSSHKeyView::trimmedFileName() const { return text::trimmedWhitespaceAndNewlines(fileName_->text()); }

bool GenerateSSHKeyView::isFileNameValid(const QString &trimmedName)
{
    // For example, "work" passes, while "keys/work", "..", "a:b" and "work.pub" all fail.
    return !trimmedName.isEmpty() && !trimmedName.contains(QLatin1Char('/')) && !trimmedName.contains(QLatin1Char(':'))
        && trimmedName != QLatin1String(".") && trimmedName != QLatin1String("..")
        && !trimmedName.endsWith(QLatin1String(".pub"));
}

bool GenerateSSHKeyView::passphrasesMatch() const { return passphrase_->text() == confirmPassphrase_->text(); }

bool GenerateSSHKeyView::canSubmit() const
{
    // Two empty passphrases match, which allows a key with no passphrase. A taken name blocks
    // Generate until the user takes the suggestion or types another name.
    return isFileNameValid(trimmedFileName()) && passphrasesMatch() && !suggestedFileName_ && !isCheckingFileNames_;
}

AppSheetDialog::Operation GenerateSSHKeyView::submitOperation()
{
    // Bumping the counter drops any check still in flight, so its answer cannot change the name or
    // the row during the run.
    ++nameCheckGeneration_;
    showNameCheck(false, std::nullopt);
    // An empty passphrase becomes nullopt, so no passphrase is requested. The comment goes as
    // typed and may be empty.
    SSHKeyGenerationRequest request {
        .fileName = trimmedFileName(),
        .keyType = keyTypeValue_,
        .comment = comment_->text(),
        .passphrase = passphrase_->text().isEmpty() ? std::nullopt : std::optional(passphrase_->text()),
    };
    // The request is moved into the lambda, which holds no pointer to the sheet.
    return [onGenerate = onGenerate_, request = std::move(request)] { return onGenerate(request); };
}

// A name taken meanwhile now shows its suggestion.
void GenerateSSHKeyView::submitFailed(const std::exception_ptr &) { queueNameCheck(); }

void GenerateSSHKeyView::chooseKeyType(SSHKeyGenerationType type)
{
    // Picking the current type again starts no check and leaves the name alone.
    if (type == keyTypeValue_)
        return;
    keyTypeValue_ = type;
    // Until the user edits the name, each new type brings its own default name; after any edit,
    // the name stays as it is.
    if (!hasEditedFileName_)
        fileName_->setText(defaultFileName(type));
    queueNameCheck();
}

void GenerateSSHKeyView::useSuggestedFileName()
{
    if (!suggestedFileName_)
        return;
    fileName_->setText(*suggestedFileName_);
    // Marks the name as the user's. If the suggestion is itself taken by the time it is checked,
    // the row shows a new offer instead of the name changing silently.
    hasEditedFileName_ = true;
    queueNameCheck();
}

void GenerateSSHKeyView::queueNameCheck()
{
    // Every call takes a fresh number, even when it returns early, so an older check still running
    // is dropped in every branch.
    const quint64 generation = ++nameCheckGeneration_;
    // No check runs during a run. The row is cleared, and submitFailed queues a new check if the
    // run fails.
    if (isPerforming()) {
        showNameCheck(false, std::nullopt);
        return;
    }
    const QString requested = trimmedFileName();
    // An invalid name needs no lookup. isCheckingFileNames_ goes false, and canSubmit still
    // refuses through isFileNameValid.
    if (!isFileNameValid(requested)) {
        showNameCheck(false, std::nullopt);
        return;
    }
    // Keeps the current suggestion while checking, so the row does not blink off on each keystroke
    // while the name stays taken.
    showNameCheck(true, suggestedFileName_);
    // The task is started and not awaited. It carries the sheet as a QPointer, the generation and
    // its own copy of availableKeyName, so after the await it can tell whether the sheet is gone.
    checkName(this, generation, availableKeyName_, requested);
}

QCoro::Task<void> GenerateSSHKeyView::checkName(QPointer<GenerateSSHKeyView> sheet, quint64 generation,
                                                AvailableKeyName availableKeyName, QString requestedName)
{
    // If the lookup throws, answer stays nullopt and is treated like a free name.
    std::optional<QString> answer;
    try {
        answer = co_await availableKeyName(requestedName);
    } catch (...) {
        // Not knowing lets the user generate, as a free name would.
    }
    // The answer is dropped when the sheet is gone, or when a newer check, a submit or the sheet
    // closing has bumped the counter since this check began.
    if (!sheet || sheet->nameCheckGeneration_ != generation)
        co_return;
    // An answer equal to the requested name, or no answer, gives no suggestion. For example,
    // getting "work" back for "work" offers nothing, while getting "work2" back offers "work2".
    const std::optional<QString> suggestion = answer && *answer != requestedName ? answer : std::nullopt;
    // The sheet's own default name moves on to the first free one; only a name the user typed or
    // chose is questioned.
    if (suggestion && !sheet->hasEditedFileName_) {
        // No new check is queued for the replaced name; the answer itself is taken as free.
        sheet->fileName_->setText(*suggestion);
        sheet->showNameCheck(false, std::nullopt);
        co_return;
    }
    sheet->showNameCheck(false, suggestion);
}

void GenerateSSHKeyView::showNameCheck(bool isChecking, std::optional<QString> suggestion)
{
    isCheckingFileNames_ = isChecking;
    suggestedFileName_ = std::move(suggestion);
    if (suggestedFileName_)
        useSuggestion_->setTitle(QStringLiteral("Use ") + *suggestedFileName_);
    // The row stays hidden during a run even while a suggestion is held. The isPerformingChanged
    // connection shows it again afterwards.
    suggestionRow_->setVisible(suggestedFileName_ && !isPerforming());
    refresh();
}

} // namespace velmora
