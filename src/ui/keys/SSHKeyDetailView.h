#pragma once

#include "SSHKeySheets.h"
#include "keys/KeyTypes.h"
#include "kit/sheets/ActiveSheet.h"
#include "kit/feedback/AppEmptyStateView.h"
#include "kit/panes/Divider.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace velmora {

class AppModel;
class DetailTitle;
class SSHKeyActionsView;
class SSHKeyMetadataCard;
class VerticalScrollArea;

// The right-hand pane of the Keys tab. With no key selected (or the selected one hidden by the
// list choice or the search) it shows the empty state it is given; with one, a title card, the
// key's facts and its action buttons, and the key sheets, one at a time. Buttons act on the
// model's selected key; an open sheet is dismissed as soon as the pane stops showing its key, so
// that nothing confirmed for one key is done to another.
class SSHKeyDetailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentSpacing = 14;
    static constexpr int contentPadding = 20;
    static constexpr int labelWidth = 110;

    // Builds the view of a sheet case for a key; none opens nothing.
    using SheetFactory = std::function<QDialog *(SSHKeyDetailSheet sheet, const SSHKeyItem &key)>;

    explicit SSHKeyDetailView(AppModel &model, QWidget *parent = nullptr);
    ~SSHKeyDetailView() override;

    // What the pane needs across for a key that shows every button.
    [[nodiscard]] static ContentWidths widths();

    void setEmptyState(AppEmptyStateContent content);
    [[nodiscard]] AppEmptyStateView *emptyStateView() const { return empty_; }

    // The key shown, if any.
    [[nodiscard]] const std::optional<SSHKeyItem> &key() const { return key_; }
    [[nodiscard]] DetailTitle *titleView() const { return title_; }
    [[nodiscard]] SSHKeyMetadataCard *metadataCard() const { return metadata_; }
    [[nodiscard]] SSHKeyActionsView *actionsView() const { return actions_; }

    [[nodiscard]] std::optional<SSHKeyDetailSheet> activeSheet() const { return activeSheet_.current(); }
    [[nodiscard]] QDialog *activeSheetDialog() const { return activeSheet_.sheet(); }
    // Replaces the sheets this pane builds (for previews and tests).
    void setSheetFactory(SheetFactory factory) { sheetFactory_ = std::move(factory); }

    // The comment the comment sheet starts from: the placeholder "No comment" as an empty text.
    [[nodiscard]] static QString editableComment(const SSHKeyItem &key);

private:
    void showSelectedKey();
    void presentSheet(SSHKeyDetailSheet sheet);
    // Opens the agent's passphrase sheet for the key, or, while another sheet is open, once it has
    // closed; a key no longer shown by then is told in a notice instead.
    void askForAgentPassphrase(const SSHKeyItem &key);
    void showWaitingPassphrasePrompt();
    [[nodiscard]] QDialog *makeSheet(SSHKeyDetailSheet sheet, const SSHKeyItem &key);
    // Starts `operation` for the key shown now, unless the model's selection has left it by then.
    void startForShownKey(QCoro::Task<void> (*operation)(QPointer<SSHKeyDetailView>, QPointer<AppModel>, SSHKeyItem));

    static QCoro::Task<void> addToAgent(QPointer<SSHKeyDetailView> pane, QPointer<AppModel> model, SSHKeyItem key);
    static QCoro::Task<void> removeFromAgent(QPointer<SSHKeyDetailView> pane, QPointer<AppModel> model,
                                             SSHKeyItem key);

    AppModel &model_;
    std::optional<SSHKeyItem> key_;
    QStackedLayout *pages_;
    AppEmptyStateView *empty_;
    VerticalScrollArea *content_;
    DetailTitle *title_;
    SSHKeyMetadataCard *metadata_;
    SSHKeyActionsView *actions_;
    ActiveSheet<SSHKeyDetailSheet> activeSheet_ { this };
    std::optional<SSHKeyItem> waitingPassphraseKey_;
    SheetFactory sheetFactory_;
};

} // namespace velmora
