#pragma once

#include "kit/lists/AppListRowDelegate.h"
#include "remote/SSHHostReachability.h"

#include <QRectF>

#include <optional>

class QVariantAnimation;

namespace velmora {

class AppModel;
class SSHConfigEntry;

// Paints a row of the host list from its entry and status: the server icon, the Host alias over
// its HostName, the User badge and the reachability dot. Holds no state of its own: the status is
// the model's, and a checking dot reads its opacity from the list's one shared pulse. An alias
// wraps, so rows differ in height.
class SSHConfigRowDelegate : public AppListRowDelegate {
    Q_OBJECT

public:
    // The badge of a user longer than this many characters is held to badgeTextLimit pixels.
    static constexpr int userCharacterLimit = 16;
    static constexpr int badgeTextLimit = 92;

    // `pulse`, when given, runs from 0 to 1 and back while a shown row is checking.
    explicit SSHConfigRowDelegate(const AppModel &model, const QVariantAnimation *pulse = nullptr,
                                  QObject *parent = nullptr);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the parts of a row go; `rowRect` gives its top, left and width.
    struct Layout {
        qreal height = 0;
        QRectF icon;
        QRectF host;
        QRectF hostName;
        std::optional<QRectF> badge;
        QRectF dot;
        int hostLines = 1;
    };
    [[nodiscard]] static Layout layout(const SSHConfigEntry &entry, const QRectF &rowRect);

    [[nodiscard]] static QString helpText(SSHConfigHostReachabilityStatus status);

protected:
    [[nodiscard]] int rowHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const override;

private:
    [[nodiscard]] std::optional<SSHConfigHostReachabilityStatus> statusOf(const QString &entryID) const;
    void paintDot(QPainter &painter, const QRectF &rect, SSHConfigHostReachabilityStatus status, bool isSelected,
                  const Theme &theme) const;

    const AppModel &model_;
    const QVariantAnimation *pulse_;
};

} // namespace velmora
