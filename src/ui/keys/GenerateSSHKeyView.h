#pragma once

#include "keys/KeyTypes.h"
#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;

namespace velmora {

class AppFormTextField;
class AppInlineButton;
class AppPopupPicker;

// The sheet that makes a new key in the workspace folder. While the user types, it asks whether
// the file name is free and, when it is taken, offers the first free variant; "Generate" waits
// for every such check.
class GenerateSSHKeyView : public AppSheetDialog {
    Q_OBJECT

public:
    // The free name for a requested one: that name, another, or none when it cannot be told.
    using AvailableKeyName = std::function<QCoro::Task<std::optional<QString>>(QString name)>;
    using OnGenerate = std::function<QCoro::Task<void>(SSHKeyGenerationRequest request)>;

    GenerateSSHKeyView(const QString &sshDirectoryPath, AvailableKeyName availableKeyName, OnGenerate onGenerate,
                       QWidget *parent = nullptr);

    // The workspace folder changed (as the user reads it): the names are checked there.
    void setSSHDirectoryPath(const QString &sshDirectoryPath);

    [[nodiscard]] AppPopupPicker *keyTypePicker() const { return keyType_; }
    [[nodiscard]] AppFormTextField *fileNameField() const { return fileName_; }
    [[nodiscard]] AppFormTextField *commentField() const { return comment_; }
    [[nodiscard]] AppFormTextField *passphraseField() const { return passphrase_; }
    [[nodiscard]] AppFormTextField *confirmPassphraseField() const { return confirmPassphrase_; }
    [[nodiscard]] QWidget *suggestionRow() const { return suggestionRow_; }
    [[nodiscard]] AppInlineButton *useSuggestionButton() const { return useSuggestion_; }
    [[nodiscard]] const std::optional<QString> &suggestedFileName() const { return suggestedFileName_; }
    [[nodiscard]] bool isCheckingFileNames() const { return isCheckingFileNames_; }

    // The name as it is checked and requested.
    [[nodiscard]] QString trimmedFileName() const;
    // Not empty, neither "." nor "..", no "/" or ":", no ".pub" ending (the key store adds it).
    [[nodiscard]] static bool isFileNameValid(const QString &trimmedName);

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;
    void submitFailed(const std::exception_ptr &error) override;

private:
    void chooseKeyType(SSHKeyGenerationType type);
    void useSuggestedFileName();
    // Starts a check of the name as it is now; an answer for an older check is dropped.
    void queueNameCheck();
    static QCoro::Task<void> checkName(QPointer<GenerateSSHKeyView> sheet, quint64 generation,
                                       AvailableKeyName availableKeyName, QString requestedName);
    void showNameCheck(bool isChecking, std::optional<QString> suggestion);
    [[nodiscard]] bool passphrasesMatch() const;

    AvailableKeyName availableKeyName_;
    OnGenerate onGenerate_;
    SSHKeyGenerationType keyTypeValue_ = SSHKeyGenerationType::ed25519;
    bool hasEditedFileName_ = false;
    std::optional<QString> suggestedFileName_;
    bool isCheckingFileNames_ = true;
    quint64 nameCheckGeneration_ = 0;

    AppPopupPicker *keyType_;
    AppFormTextField *fileName_;
    QWidget *suggestionRow_;
    AppInlineButton *useSuggestion_;
    AppFormTextField *comment_;
    AppFormTextField *passphrase_;
    AppFormTextField *confirmPassphrase_;
};

} // namespace velmora
