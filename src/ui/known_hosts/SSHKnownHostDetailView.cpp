/*
 * Shows the model's selected known_hosts entry in a stacked pane: an empty-state page when nothing
 * is selected, otherwise a scrollable column of a title card, a card of labelled fields and a card
 * with two action buttons. The constructor builds every widget once, and showSelectedEntry refills
 * them on each selection change from the model and switches the page. entry_ holds the shown
 * entry, and the copy and remove actions act on it and do nothing while it is empty.
 */
#include "SSHKnownHostDetailView.h"

#include "AppModel.h"
#include "kit/controls/AppButton.h"
#include "kit/panes/ButtonRowLayout.h"
#include "kit/panes/VerticalScrollArea.h"
#include "kit/panes/DetailField.h"
#include "kit/panes/DetailTitle.h"
#include "kit/panes/InfoCard.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int titleCardSpacing = 16;
constexpr int titleCardPadding = 18;
constexpr int fieldCardSpacing = 10;
constexpr int fieldCardPadding = 16;
constexpr int actionCardSpacing = 12;
constexpr int actionCardPadding = 16;
constexpr int actionSpacing = 10;

// Every field row gets the same label width so the values line up in one column; each value starts
// empty until an entry is shown.
DetailField *field(const QString &title, DetailFieldOptions options)
{
    return new DetailField(title, {}, SSHKnownHostDetailView::labelWidth, std::move(options));
}

} // namespace

SSHKnownHostDetailView::SSHKnownHostDetailView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , pages_(new QStackedLayout(this))
    , empty_(new AppEmptyStateView)
    , content_(new VerticalScrollArea)
    , title_(new DetailTitle({}, {}, QStringLiteral("network.badge.shield.half.filled")))
    , hostPattern_(field(QStringLiteral("Host Pattern"),
                         { .isMonospaced = true,
                           .copyHelpText = QStringLiteral("Copy host pattern to clipboard") }))
    , algorithm_(field(QStringLiteral("Algorithm"), { .isMonospaced = true }))
    , fingerprint_(field(QStringLiteral("Fingerprint"),
                         { .isMonospaced = true,
                           .copyHelpText = QStringLiteral("Copy SHA256 fingerprint to clipboard"),
                           .onCopy = [this] {
                               // entry_ is empty while the empty page is up, so the copy reaches
                               // the model only when an entry is shown.
                               if (entry_)
                                   model_.copyKnownHostFingerprint(*entry_);
                           } }))
    , lineNumber_(field(QStringLiteral("Line Number"), { .isMonospaced = true }))
    , marker_(field(QStringLiteral("Marker"), { .isMonospaced = true }))
    , comment_(field(QStringLiteral("Comment"), {}))
    , publicKey_(field(QStringLiteral("Public Key"),
                       { .isMonospaced = true,
                         .copyHelpText = QStringLiteral("Copy base64 public key to clipboard") }))
    , copyFullEntry_(new AppButton(QStringLiteral("Copy Full Entry"), QStringLiteral("doc.on.doc"),
                                   AppButtonTone::primary, true))
    , remove_(new AppButton(QStringLiteral("Remove from known_hosts"), QStringLiteral("trash"),
                            AppButtonTone::destructive, true))
{
    auto *titleCard = new InfoCard(titleCardSpacing, titleCardPadding);
    titleCard->addWidget(title_);
    auto *fieldCard = new InfoCard(fieldCardSpacing, fieldCardPadding);
    // The card's order here is the order shownFields reports, so the two lists must stay the same.
    for (DetailField *row : { hostPattern_, algorithm_, fingerprint_, lineNumber_, marker_, comment_, publicKey_ })
        fieldCard->addWidget(row);
    auto *actionCard = new InfoCard(actionCardSpacing, actionCardPadding);
    auto *actions = new QWidget;
    auto *actionRow = new ButtonRowLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(actionSpacing);
    actionRow->addWidget(copyFullEntry_);
    actionRow->addWidget(remove_);
    actionCard->addWidget(actions);

    copyFullEntry_->setObjectName(QStringLiteral("copyKnownHostEntry"));
    remove_->setObjectName(QStringLiteral("removeKnownHost"));
    remove_->setToolTip(QStringLiteral("Remove this host fingerprint from known_hosts (useful when a server is rebuilt)"));

    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    stack->setSpacing(contentSpacing);
    stack->addWidget(titleCard);
    stack->addWidget(fieldCard);
    stack->addWidget(actionCard);
    stack->addStretch();
    content_->setObjectName(QStringLiteral("knownHostDetail"));
    content_->setWidget(column);
    empty_->setObjectName(QStringLiteral("knownHostDetailEmptyState"));
    // The empty page is added first, so it is the current page until showSelectedEntry chooses
    // otherwise.
    pages_->addWidget(empty_);
    pages_->addWidget(content_);

    connect(copyFullEntry_, &QAbstractButton::clicked, this, [this] {
        if (entry_)
            model_.copyKnownHostPublicKeyLine(*entry_);
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        if (entry_)
            emit deleteRequested(*entry_);
    });
    // showSelectedEntry also runs once here so that a selection made before this view existed is
    // shown.
    connect(&model_, &AppModel::selectedKnownHostEntryChanged, this, &SSHKnownHostDetailView::showSelectedEntry);
    showSelectedEntry();
}

void SSHKnownHostDetailView::setEmptyState(AppEmptyStateContent content) { empty_->setContent(std::move(content)); }

QList<DetailField *> SSHKnownHostDetailView::shownFields() const
{
    QList<DetailField *> shown;
    // Only Marker and Comment are ever hidden by this view; each row is judged by its own hidden
    // flag, so the answer holds even before the pane is shown.
    for (DetailField *row : { hostPattern_, algorithm_, fingerprint_, lineNumber_, marker_, comment_, publicKey_ }) {
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}

void SSHKnownHostDetailView::showSelectedEntry()
{
    // Kept in entry_ so the buttons and the copy callback act on the entry that is on screen.
    entry_ = model_.selectedKnownHostEntry();
    if (!entry_) {
        pages_->setCurrentWidget(empty_);
        return;
    }
    const QString keyType = entry_->displayKeyType();
    const QString line = QString::number(entry_->lineNumber());
    title_->setTitle(entry_->displayHost());
    title_->setSubtitle(QStringLiteral("Line ") + line + QStringLiteral(" \u2022 ") + keyType);
    hostPattern_->setValue(entry_->hosts());
    // The display name of the key type comes first, with the raw key type in brackets after it.
    algorithm_->setValue(keyType + QStringLiteral(" (") + entry_->keyType() + QLatin1Char(')'));
    fingerprint_->setValue(entry_->fingerprint());
    lineNumber_->setValue(line);
    const std::optional<QString> marker = entry_->marker();
    // An absent marker or comment still replaces the field's old value before the field is hidden,
    // so a later entry never carries a stale one.
    marker_->setValue(marker.value_or(QString()));
    marker_->setHidden(!marker);
    const std::optional<QString> comment = entry_->comment();
    comment_->setValue(comment.value_or(QString()));
    comment_->setHidden(!comment);
    publicKey_->setValue(entry_->publicKeyBase64());
    // The content page is shown only after every field has been filled.
    pages_->setCurrentWidget(content_);
}

} // namespace velmora
