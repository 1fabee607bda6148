#pragma once

#include "known_hosts/SSHKnownHostEntry.h"
#include "kit/feedback/AppEmptyStateView.h"

#include <QWidget>

#include <optional>

class QStackedLayout;

namespace velmora {

class AppButton;
class AppModel;
class DetailField;
class DetailTitle;
class VerticalScrollArea;

// The right-hand pane of the Known Hosts tab. With no entry selected (or the selected one hidden
// by the search) it shows the empty state it is given; with one, a title card, the entry's
// fields (Marker and Comment only when the line has them) and its two actions.
class SSHKnownHostDetailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int labelWidth = 130;
    static constexpr int contentSpacing = 14;
    static constexpr int contentPadding = 20;

    explicit SSHKnownHostDetailView(AppModel &model, QWidget *parent = nullptr);

    void setEmptyState(AppEmptyStateContent content);
    [[nodiscard]] AppEmptyStateView *emptyStateView() const { return empty_; }

    // The entry shown, if any.
    [[nodiscard]] const std::optional<SSHKnownHostEntry> &entry() const { return entry_; }
    [[nodiscard]] DetailTitle *titleView() const { return title_; }
    // The fields shown now, in order.
    [[nodiscard]] QList<DetailField *> shownFields() const;
    [[nodiscard]] AppButton *copyFullEntryButton() const { return copyFullEntry_; }
    [[nodiscard]] AppButton *removeButton() const { return remove_; }

signals:
    // "Remove from known_hosts" for the entry shown.
    void deleteRequested(const SSHKnownHostEntry &entry);

private:
    void showSelectedEntry();

    AppModel &model_;
    std::optional<SSHKnownHostEntry> entry_;
    QStackedLayout *pages_;
    AppEmptyStateView *empty_;
    VerticalScrollArea *content_;
    DetailTitle *title_;
    DetailField *hostPattern_;
    DetailField *algorithm_;
    DetailField *fingerprint_;
    DetailField *lineNumber_;
    DetailField *marker_;
    DetailField *comment_;
    DetailField *publicKey_;
    AppButton *copyFullEntry_;
    AppButton *remove_;
};

} // namespace velmora
