#pragma once

#include "kit/controls/AppToolbarButtonStyle.h"
#include "kit/look/HoverTracker.h"
#include "kit/look/Theme.h"

#include <QAbstractButton>
#include <QRectF>
#include <QString>

class QPainter;

namespace velmora {

// The square icon tile that is the face of the small toolbar buttons: a symbol on a rounded
// tile whose fill and border follow hover, press and the enabled state.
struct ToolbarIcon {
    QString systemName;
    bool isHovered = false;
    bool isPressed = false;
    qreal size = 28;
    qreal iconSize = 16;
    qreal cornerRadius = 7;

    // Paints the tile centred in `bounds`.
    void paint(QPainter &painter, const QRectF &bounds, const Theme &theme, bool isEnabled) const;
    [[nodiscard]] QRectF tileRect(const QRectF &bounds) const;
};

// A 28-pixel toolbar button whose face is a ToolbarIcon, with the toolbar press feedback. The
// whole rounded tile reacts to the pointer.
class ToolbarIconButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToolbarIconButton(const QString &systemName, QWidget *parent = nullptr);

    [[nodiscard]] const QString &systemName() const { return systemName_; }
    [[nodiscard]] bool isHovered() const { return hover_.isHovered(); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;
    // Whether the tile shows its hover look; a subclass may hold it back (while loading).
    [[nodiscard]] virtual bool showsHover() const { return isHovered(); }

private:
    QString systemName_;
    HoverTracker hover_;
    AppToolbarButtonStyle style_;
};

} // namespace velmora
