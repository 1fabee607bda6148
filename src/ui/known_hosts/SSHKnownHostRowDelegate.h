#pragma once

#include "kit/lists/AppListRowDelegate.h"

namespace velmora {

class SSHKnownHostEntry;

// Paints one known_hosts entry of the list: a shield (with a number for a hashed host), the
// display host over the fingerprint (cut in its middle when narrow), and the key type on a
// capsule; white on the accent when selected.
class SSHKnownHostRowDelegate : public AppListRowDelegate {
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
        QRectF host;
        QRectF fingerprint;
        QRectF typeBadge;
    };
    [[nodiscard]] static Layout layout(const QRectF &row, const QString &displayKeyType);
    [[nodiscard]] static QString symbolFor(const SSHKnownHostEntry &entry);

protected:
    [[nodiscard]] int rowHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const override;
};

} // namespace velmora
