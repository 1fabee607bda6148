#pragma once

#include "config/SSHConfigEntry.h"
#include "kit/lists/ListArea.h"

#include <QVariantAnimation>

namespace velmora {

class AppListView;
class AppModel;
class SSHConfigEntryListModel;
class SSHConfigRowDelegate;

// The host list of the Config sidebar, or in its place the loading page, the load error or an
// empty area (no hosts, or no config file). The selection is the model's: a click or an arrow
// key writes it, and the list shows it without scrolling.
class SSHConfigEntryList : public ListArea {
    Q_OBJECT

public:
    static constexpr int rowSpacing = 2;

    SSHConfigEntryList(AppModel &model, SSHConfigEntryListModel &rows, QWidget *parent = nullptr);

    [[nodiscard]] AppListView *view() const { return view_; }
    [[nodiscard]] bool isPulsing() const { return pulse_.state() == QAbstractAnimation::Running; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateState();
    // The dots of checking hosts pulse together, and only while one of them is on screen.
    void updatePulse();
    [[nodiscard]] bool showsCheckingRow() const;
    // A new search or order starts at the top; the same list read again keeps its place, once
    // the rows laid out in batches reach it, unless the user scrolls first.
    void rememberScrollPosition();
    void restoreScrollPosition();

    AppModel &model_;
    SSHConfigEntryListModel &rows_;
    QVariantAnimation pulse_;
    AppListView *view_;
    SSHConfigRowDelegate *delegate_;
    QString shownSearchText_;
    SSHConfigSortOrder shownSortOrder_;
    int scrollPositionToRestore_ = 0;
    QMetaObject::Connection restoreScrollPosition_;
};

} // namespace velmora
