#pragma once

#include "kit/controls/AppButton.h"
#include "kit/look/HoverTracker.h"
#include "kit/look/SecondarySurfaceBackground.h"
#include "kit/controls/ToolbarIcon.h"

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velmora {

class ElidedLabel;

// The workspace path under a sidebar's title: one line, cut in the middle when too long. While
// the path can be revealed it is a link: highlighted under the pointer, with the pointing hand,
// and a click asks for the reveal. Its help is its tool-tip and accessible name either way.
class RevealPathLabel : public QAbstractButton {
    Q_OBJECT

public:
    explicit RevealPathLabel(QWidget *parent = nullptr);

    [[nodiscard]] QString path() const;
    void setPath(const QString &path);
    [[nodiscard]] bool canRevealPath() const { return canRevealPath_; }
    void setCanRevealPath(bool canReveal);
    void setHelpText(const QString &help);
    [[nodiscard]] bool isHovered() const { return hover_.isHovered(); }
    // Whether it shows itself as a link under the pointer now.
    [[nodiscard]] bool isHighlighted() const { return isHovered() && canRevealPath_; }
    [[nodiscard]] ElidedLabel *textLabel() const { return text_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void revealRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;

private:
    void updateLook();

    ElidedLabel *text_;
    HoverTracker hover_;
    bool canRevealPath_ = false;
};

// The left panel of the list tabs, 360 pixels wide on the secondary surface: a 32-pixel header
// of the title, the workspace path and small trailing buttons 10 apart at its right end; then
// the content (search field and list), which takes the height left; then a centred footer.
class AppSidebarPanel : public SecondarySurfaceBackground {
    Q_OBJECT

public:
    static constexpr int contentWidth = 320;
    static constexpr int padding = 20;

    explicit AppSidebarPanel(QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString &title);
    void setPath(const QString &path);
    void setCanRevealPath(bool canReveal);
    void setRevealHelp(const QString &help);
    [[nodiscard]] RevealPathLabel *pathLabel() const { return path_; }

    // Appended at the right end of the header.
    void addTrailingAction(QWidget *action);
    // Each replaces (and deletes) the one set before.
    void setContent(QWidget *content);
    // The list tabs' content: the search field over the list, which takes the height left. Down in
    // the search field goes on to the list.
    void setSearchAndList(QWidget *search, QWidget *list);
    void setFooter(QWidget *footer);
    [[nodiscard]] QWidget *header() const { return header_; }
    [[nodiscard]] QWidget *content() const { return content_; }
    [[nodiscard]] QWidget *footer() const { return footer_; }

signals:
    void revealPathRequested();

private:
    QVBoxLayout *column_;
    QWidget *header_;
    QHBoxLayout *headerRow_;
    ElidedLabel *title_;
    RevealPathLabel *path_;
    QHBoxLayout *footerRow_;
    QWidget *content_ = nullptr;
    QWidget *footer_ = nullptr;
};

// The reload tile of a sidebar's header. While loading it is disabled and faded to 0.45, shows
// no hover, and after loading it shows the hover only once the pointer comes in again.
class SidebarRefreshButton : public ToolbarIconButton {
    Q_OBJECT

public:
    explicit SidebarRefreshButton(const QString &helpText, const QString &accessibilityLabel, QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return loading_; }
    void setLoading(bool loading);
    [[nodiscard]] bool showsHover() const override;

protected:
    bool event(QEvent *event) override;

private:
    bool loading_ = false;
    // The pointer was already on the tile when loading began.
    bool hoverHeldBack_ = false;
};

// The centred primary button at the foot of a sidebar.
class SidebarPrimaryActionButton : public AppButton {
    Q_OBJECT

public:
    SidebarPrimaryActionButton(const QString &title, const QString &systemImage, const QString &helpText,
                               QWidget *parent = nullptr);
};

// A sheet's explanatory paragraph or error line: body font, plain text, wrapped onto as many lines
// as the width needs and never cut off at the bottom.
QLabel *appSheetSupportingText(QLabel *label);

} // namespace velmora
