#pragma once

#include "kit/lists/AppListRowDelegate.h"

namespace velmora {

struct SSHKeyItem;

// Paints one key of the key list: the lock or key symbol, the name over the comment (each cut
// with "…" when narrow), the "Agent" badge when ssh-agent holds the key, and the key type on a
// capsule; white on the accent when selected. The agent badge has its own tool-tip.
class SSHKeyRowDelegate : public AppListRowDelegate {
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 8;
    static constexpr int spacing = 10;
    static constexpr int textSpacing = 3;

    using AppListRowDelegate::AppListRowDelegate;

    // Where the parts of a row go.
    struct Layout {
        QRectF icon;
        QRectF name;
        QRectF comment;
        QRectF agentBadge; // empty when the key is not in the agent
        QRectF typeBadge;
    };
    [[nodiscard]] static Layout layout(const QRectF &row, const SSHKeyItem &key, bool isLoadedInAgent);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    [[nodiscard]] int rowHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const override;
};

} // namespace velmora
