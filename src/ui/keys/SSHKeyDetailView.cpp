/*
 * A right-hand pane whose QStackedLayout switches between an empty-state page and a scrolling
 * column that holds a title card, a metadata card and an SSHKeyActionsView. It refreshes from the
 * model's selected key when the selection or the agent's loaded fingerprints change. Action
 * signals do one of three things: call the model at once, start an agent coroutine through
 * startForShownKey, or open a sheet through presentSheet. presentSheet has ActiveSheet show one
 * dialog tied to the key id, built by an injected factory or by makeSheet. A key that needs its
 * agent passphrase while another sheet is open is parked in waitingPassphraseKey_. That parked key
 * is resolved when a sheet finishes, or by the destructor.
 */
#include "SSHKeyDetailView.h"

#include "AddSSHKeyPassphraseView.h"
#include "AddSSHKeyToAgentView.h"
#include "AppModel.h"
#include "ChangeSSHKeyPassphraseView.h"
#include "ConnectWithSSHKeyView.h"
#include "DeleteSSHKeyConfirmationView.h"
#include "DeployKeyFromKeysTabView.h"
#include "EditSSHKeyCommentView.h"
#include "SSHKeyActionsView.h"
#include "SSHKeyMetadataCard.h"
#include "SSHKeyNameEditorView.h"
#include "common/AppError.h"
#include "config/SSHWorkspacePath.h"
#include "keys/SSHAgentError.h"
#include "kit/panes/DetailTitle.h"
#include "kit/panes/InfoCard.h"
#include "kit/controls/StartFromView.h"
#include "kit/panes/VerticalScrollArea.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

namespace {

constexpr int titleCardSpacing = 16;
constexpr int titleCardPadding = 18;
constexpr int actionCardSpacing = 14;
constexpr int actionItemSpacing = 10;

} // namespace

// Members are built in their declaration order. pages_ is given this widget, so it becomes its
// layout, and the metadata callback may use model_ because model_ is set before it.
SSHKeyDetailView::SSHKeyDetailView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , pages_(new QStackedLayout(this))
    , empty_(new AppEmptyStateView)
    , content_(new VerticalScrollArea)
    , title_(new DetailTitle({}, {}, QStringLiteral("key.viewfinder")))
    , metadata_(new SSHKeyMetadataCard(labelWidth, [this] { model_.copySelectedFingerprint(); }))
    , actions_(new SSHKeyActionsView(actionCardSpacing, actionItemSpacing))
{
    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    stack->setSpacing(contentSpacing);
    auto *titleCard = new InfoCard(titleCardSpacing, titleCardPadding);
    titleCard->addWidget(title_);
    stack->addWidget(titleCard);
    stack->addWidget(metadata_);
    stack->addWidget(actions_);
    stack->addStretch();
    content_->setObjectName(QStringLiteral("keyDetail"));
    metadata_->setObjectName(QStringLiteral("keyMetadata"));
    content_->setWidget(column);
    empty_->setObjectName(QStringLiteral("keyDetailEmptyState"));
    // The empty page is added first, so it is the page shown until showSelectedKey picks one.
    pages_->addWidget(empty_);
    pages_->addWidget(content_);

    connect(actions_, &SSHKeyActionsView::reveal, this, [this] { model_.revealSelectedKeyInFinder(); });
    // The copy actions call the model's selected-key operations directly, with no check that the
    // shown key is still the selected one.
    connect(actions_, &SSHKeyActionsView::copyPublicKey, this,
            [this] { startFromView(this, &model_, [model = &model_] { return model->copySelectedPublicKey(); }); });
    connect(actions_, &SSHKeyActionsView::copyPrivateKey, this,
            [this] { startFromView(this, &model_, [model = &model_] { return model->copySelectedPrivateKey(); }); });
    // The agent actions pass a static coroutine, and startForShownKey captures the key by value at
    // click time.
    connect(actions_, &SSHKeyActionsView::addToAgent, this, [this] { startForShownKey(&SSHKeyDetailView::addToAgent); });
    connect(actions_, &SSHKeyActionsView::removeFromAgent, this,
            [this] { startForShownKey(&SSHKeyDetailView::removeFromAgent); });
    // Returns a fresh slot for each sheet value, so each connect below opens its own fixed sheet.
    const auto opens = [this](SSHKeyDetailSheet sheet) { return [this, sheet] { presentSheet(sheet); }; };
    connect(actions_, &SSHKeyActionsView::connectWithKey, this, opens(SSHKeyDetailSheet::connectWithKey));
    connect(actions_, &SSHKeyActionsView::deployPublicKey, this, opens(SSHKeyDetailSheet::deployKey));
    connect(actions_, &SSHKeyActionsView::rename, this, opens(SSHKeyDetailSheet::rename));
    connect(actions_, &SSHKeyActionsView::duplicate, this, opens(SSHKeyDetailSheet::duplicate));
    connect(actions_, &SSHKeyActionsView::editComment, this, opens(SSHKeyDetailSheet::editComment));
    connect(actions_, &SSHKeyActionsView::deleteRequest, this, opens(SSHKeyDetailSheet::deleteKey));
    // The change or add choice is made at click time from the shown key, which matches the title
    // setFlags gave the button.
    connect(actions_, &SSHKeyActionsView::changePassphrase, this, [this] {
        if (key_)
            presentSheet(key_->isPassphraseProtected ? SSHKeyDetailSheet::changePassphrase
                                                     : SSHKeyDetailSheet::addPassphrase);
    });

    // Agent changes also rerun showSelectedKey, so the metadata and the add/remove button follow
    // the agent without a change of selection.
    connect(&model_, &AppModel::selectedKeyChanged, this, &SSHKeyDetailView::showSelectedKey);
    connect(&model_, &AppModel::loadedAgentFingerprintsChanged, this, &SSHKeyDetailView::showSelectedKey);
    showSelectedKey();
}

// The lambda runs only on the first call; later calls return the stored widths, even if the flags
// or fonts have changed since.
ContentWidths SSHKeyDetailView::widths()
{
    // Measured once on a key that shows every button: a pair with a passphrase, not in the agent.
    static const ContentWidths measured = [] {
        SSHKeyActionsView actions(actionCardSpacing, actionItemSpacing);
        actions.setFlags({ .canCopyPublicKey = true,
                           .canCopyPrivateKey = true,
                           .canEditComment = true,
                           .hasPrivateKey = true,
                           .isPassphraseProtected = true,
                           .isLoadedInAgent = false });
        // Two paddings (2 × 20 = 40) plus the scroll bar's width, added to both the minimum and
        // the preferred width of the actions view alone.
        const int margins = 2 * contentPadding + VerticalScrollArea::scrollBarWidth();
        return ContentWidths { actions.minimumSizeHint().width() + margins, actions.sizeHint().width() + margins };
    }();
    return measured;
}

void SSHKeyDetailView::setEmptyState(AppEmptyStateContent content) { empty_->setContent(std::move(content)); }

QString SSHKeyDetailView::editableComment(const SSHKeyItem &key)
{
    // Maps the placeholder to an empty field; a comment whose text is exactly that string also
    // opens as empty.
    return key.comment == QStringLiteral("No comment") ? QString() : key.comment;
}

void SSHKeyDetailView::showSelectedKey()
{
    const std::optional<SSHKeyItem> &selected = model_.selectedKey();
    // Runs before key_ is replaced, with a test that holds only while the new selection has the id
    // the open sheet was presented for.
    activeSheet_.dismissIfGone([&](const QString &keyID) { return selected && selected->id == keyID; });
    key_ = selected;
    // With no key, the title and cards keep the old key's text but are hidden behind the empty
    // page.
    if (!key_) {
        pages_->setCurrentWidget(empty_);
        return;
    }
    // The agent state is read once and passed to both the metadata card and the flags, so the two
    // always agree.
    const bool isLoadedInAgent = model_.isKeyLoadedInAgent(*key_);
    title_->setTitle(key_->name);
    title_->setSubtitle(key_->comment);
    metadata_->setKey(*key_, isLoadedInAgent);
    actions_->setFlags(SSHKeyActionsView::Flags::of(*key_, isLoadedInAgent));
    pages_->setCurrentWidget(content_);
}

void SSHKeyDetailView::presentSheet(SSHKeyDetailSheet sheet)
{
    if (!key_)
        return;
    // A copy, so that the factory and the sheet's id do not depend on key_, which showSelectedKey
    // may replace while the sheet is open.
    const SSHKeyItem key = *key_;
    QDialog *dialog = activeSheet_.present(
        sheet, [&] { return sheetFactory_ ? sheetFactory_(sheet, key) : makeSheet(sheet, key); }, key.id);
    if (!dialog)
        return;
    // On the next turn: the sheet has let go of the window by then.
    connect(dialog, &QDialog::finished, this,
            [this] { QTimer::singleShot(0, this, &SSHKeyDetailView::showWaitingPassphrasePrompt); });
}

void SSHKeyDetailView::askForAgentPassphrase(const SSHKeyItem &key)
{
    // With no sheet open, the agent sheet opens now, for key_; the calling coroutine has already
    // checked that key_ has this key's id.
    if (!activeSheet_.current()) {
        presentSheet(SSHKeyDetailSheet::addToAgent);
        return;
    }
    // Another sheet of this pane is open: the prompt waits for it to close.
    waitingPassphraseKey_ = key;
}

void SSHKeyDetailView::showWaitingPassphrasePrompt()
{
    // Keeps waiting if nothing is queued, or if another sheet has been opened in the meantime.
    if (!waitingPassphraseKey_ || activeSheet_.current())
        return;
    // std::exchange clears the slot before acting, so the prompt is used only once and the
    // destructor gives no second notice for it.
    const SSHKeyItem waiting = *std::exchange(waitingPassphraseKey_, std::nullopt);
    // The sheet opens only if the pane still shows the key with the same id; presentSheet works on
    // key_.
    if (key_ && key_->id == waiting.id) {
        presentSheet(SSHKeyDetailSheet::addToAgent);
        return;
    }
    model_.showNotification(QStringLiteral("%1 was not added to ssh-agent: it needs its passphrase, and it is no "
                                           "longer selected. Select it and add it again.")
                                .arg(waiting.name),
                            AppNotificationKind::warning);
}

// The notice goes through model_, so the model must still exist when this pane is destroyed.
SSHKeyDetailView::~SSHKeyDetailView()
{
    // The pane goes (the tab was left) before the other sheet closed: the question goes with it.
    if (waitingPassphraseKey_) {
        model_.showNotification(
            QStringLiteral("%1 was not added to ssh-agent: it needs its passphrase. Add it again.")
                .arg(waitingPassphraseKey_->name),
            AppNotificationKind::warning);
    }
}

QDialog *SSHKeyDetailView::makeSheet(SSHKeyDetailSheet sheet, const SSHKeyItem &key)
{
    // Each callback returns the model's task; the model acts on its selected key, which is this
    // key for as long as the sheet is open.
    AppModel *model = &model_;
    // Each callback captures only the model pointer; the key itself reaches the sheets only as the
    // arguments given here.
    switch (sheet) {
    case SSHKeyDetailSheet::editComment:
        return new EditSSHKeyCommentView(key.name, editableComment(key),
                                         [model](QString comment) { return model->updateSelectedKeyComment(comment); });
    case SSHKeyDetailSheet::changePassphrase:
        return new ChangeSSHKeyPassphraseView(key.name, [model](QString oldPassphrase, QString newPassphrase) {
            return model->changeSelectedKeyPassphrase(oldPassphrase, newPassphrase);
        });
    case SSHKeyDetailSheet::addPassphrase:
        return new AddSSHKeyPassphraseView(key.name, [model](QString passphrase) {
            // Adding a passphrase uses the change operation with an empty old passphrase.
            return model->changeSelectedKeyPassphrase(QString(), passphrase);
        });
    case SSHKeyDetailSheet::rename:
        return new SSHKeyNameEditorView(SSHKeyNameEditMode::rename, key,
                                        [model](QString name) { return model->renameSelectedKey(name); });
    case SSHKeyDetailSheet::duplicate:
        return new SSHKeyNameEditorView(SSHKeyNameEditMode::duplicate, key,
                                        [model](QString name) { return model->duplicateSelectedKey(name); });
    case SSHKeyDetailSheet::deleteKey:
        return new DeleteSSHKeyConfirmationView(key, [model] { return model->deleteSelectedKey(); });
    case SSHKeyDetailSheet::addToAgent:
        // The sheet supplies the typed passphrase and whether to store it in the keyring.
        return new AddSSHKeyToAgentView(key.name, [model](QString passphrase, bool storeInKeychain) {
            return model->addSelectedKeyToAgent(passphrase, storeInKeychain);
        });
    case SSHKeyDetailSheet::connectWithKey:
        return new ConnectWithSSHKeyView(
            key, SSHWorkspacePath::configDisplayPath(model->sshDirectoryPath()),
            [model](SSHRemoteDestination destination) { return model->connectInTerminal(std::move(destination)); });
    case SSHKeyDetailSheet::deployKey:
        // Two routes: an in-app deploy that takes a password and a shared cancellation object, or
        // one run in a terminal.
        return new DeployKeyFromKeysTabView(
            key, SSHWorkspacePath::configDisplayPath(model->sshDirectoryPath()),
            [model](SSHRemoteDestination destination, QString publicKeyPath, QString password,
                    std::shared_ptr<DeploymentCancellation> cancellation) {
                return model->deployInApp(std::move(destination), std::move(publicKeyPath), std::move(password),
                                          std::move(cancellation));
            },
            [model](SSHRemoteDestination destination, QString publicKeyPath) {
                return model->deployInTerminal(std::move(destination), std::move(publicKeyPath));
            });
    }
    // Reached only for a value outside the listed cases; presentSheet then gets nullptr.
    return nullptr;
}

void SSHKeyDetailView::startForShownKey(
    QCoro::Task<void> (*operation)(QPointer<SSHKeyDetailView>, QPointer<AppModel>, SSHKeyItem))
{
    // With no key shown, the click does nothing.
    if (!key_)
        return;
    // The pane and the model are held as QPointers, so the coroutine can see, after each await,
    // whether either one has been destroyed.
    startFromView(this, &model_,
                  [operation, pane = QPointer<SSHKeyDetailView>(this), model = QPointer<AppModel>(&model_),
                   key = *key_] { return operation(pane, model, key); });
}

namespace {

// Whether the model still has this key selected, so that an action clicked for it acts on it.
bool stillSelected(const QPointer<AppModel> &model, const SSHKeyItem &key)
{
    // A destroyed model, or no selection, counts as not selected.
    return model && model->selectedKey() && model->selectedKey()->id == key.id;
}

} // namespace

// Static, so that no raw this outlives the pane; the pane is reached only through the QPointer.
QCoro::Task<void> SSHKeyDetailView::addToAgent(QPointer<SSHKeyDetailView> pane, QPointer<AppModel> model, SSHKeyItem key)
{
    if (!stillSelected(model, key))
        co_return;
    bool passphraseRequired = false;
    QString description;
    try {
        // The first attempt lets ssh-add use a passphrase the keyring holds.
        co_await model->addSelectedKeyToAgent(std::nullopt, true);
        // On success there is no notice; the badge and button follow from the agent signal.
        co_return;
    } catch (const SSHAgentError &error) {
        // Only an agent error can report that a passphrase is needed; any other exception supplies
        // only its description.
        passphraseRequired = error.kind() == SSHAgentError::Kind::passphraseRequired;
        description = error.description();
    } catch (...) {
        description = errorDescription(std::current_exception());
    }
    // A key known to be protected asks for its passphrase even when the failure was of another
    // kind. For example, a protected key that ssh-add rejects for any reason goes to the sheet if
    // the pane still shows it.
    const bool asksForPassphrase = passphraseRequired || key.isPassphraseProtected;
    // If the pane is gone or shows another key, the code falls through to the failure notice.
    if (asksForPassphrase && pane && pane->key_ && pane->key_->id == key.id) {
        pane->askForAgentPassphrase(key);
        co_return;
    }
    // A model destroyed during the await means no notice at all.
    if (model)
        model->showNotification(QStringLiteral("Unable to add %1 to ssh-agent: %2").arg(key.name, description),
                                AppNotificationKind::danger);
}

// The pane is not needed, because a failure only ever gives a notice.
QCoro::Task<void> SSHKeyDetailView::removeFromAgent(QPointer<SSHKeyDetailView>, QPointer<AppModel> model,
                                                    SSHKeyItem key)
{
    if (!stillSelected(model, key))
        co_return;
    QString description;
    try {
        // When the call succeeds, the coroutine ends with no notice.
        co_await model->removeSelectedKeyFromAgent();
        co_return;
    } catch (...) {
        description = errorDescription(std::current_exception());
    }
    // Reached only after an exception, and only while the model still exists.
    if (model)
        model->showNotification(QStringLiteral("Unable to remove %1 from ssh-agent: %2").arg(key.name, description),
                                AppNotificationKind::danger);
}

} // namespace velmora
