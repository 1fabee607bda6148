#pragma once

#include "kit/forms/AppFormMenuItem.h"
#include "kit/look/HoverTracker.h"
#include "kit/look/StateAnimation.h"

#include <QAbstractButton>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <functional>

namespace velmora {

// What the form's pull-down controls share: a painted 30-pixel label that opens a menu of
// entries below it, at least as wide as itself, on a click, on Space or Down, and on Return
// outside a dialog (in a sheet Return submits, wherever the focus rests). Choosing an entry
// signals its value. The entries are given as a list, or by a provider that is asked each time
// the menu opens. A title too long for the label is cut with "…" and its tool-tip holds it whole.
class AppFormMenuControl : public QAbstractButton {
    Q_OBJECT

public:
    void setItems(QList<AppFormMenuItem> items);
    void setItemsProvider(std::function<QList<AppFormMenuItem>()> provider);
    // The entries the menu shows when it opens now.
    [[nodiscard]] QList<AppFormMenuItem> items() const;
    // The tool-tip; empty for none.
    void setHelp(const QString &help);
    [[nodiscard]] const QString &help() const { return help_; }
    // The label asks for the width that shows each of these titles whole, as well as its own:
    // the titles of every entry it may offer, so that it need not change width with its choice.
    void setTitlesToFit(QStringList titles);
    // The title as the label shows it at its current width.
    [[nodiscard]] QString displayedTitle() const;

    [[nodiscard]] bool isHovered() const { return hover_.isHovered(); }
    // The menu while it is open.
    [[nodiscard]] QMenu *menu() const;
    void openMenu();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void chosen(const QVariant &value);

protected:
    // A title with an optional leading symbol, or a symbol alone; both end in a chevron.
    enum class LabelKind { titled, icon };

    AppFormMenuControl(LabelKind kind, QWidget *parent);

    void setLabel(const QString &title, const QString &symbol);
    [[nodiscard]] const QString &labelTitle() const { return title_; }
    [[nodiscard]] const QString &labelSymbol() const { return symbol_; }
    // Called whenever the label or the help changes.
    virtual void updateAccessibleName() = 0;
    // Whether the entry carries the checkmark.
    [[nodiscard]] virtual bool marksEntry(const AppFormMenuItem &) const { return false; }
    virtual void choose(const QVariant &value);
    virtual void itemsChanged() { }

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int widthShowing(const QString &title) const;
    [[nodiscard]] QRectF titleRect() const;
    void updateToolTip();

    void paintTitledLabel(QPainter &painter, const QRectF &content, const QColor &foreground,
                          const QColor &chevron) const;
    void paintIconLabel(QPainter &painter, const QRectF &content, const QColor &foreground,
                        const QColor &chevron) const;

    LabelKind kind_;
    QString title_;
    QString symbol_;
    QString help_;
    QStringList titlesToFit_;
    QList<AppFormMenuItem> items_;
    std::function<QList<AppFormMenuItem>()> provider_;
    HoverTracker hover_;
    StateAnimation hoverAnimation_;
    QPointer<QMenu> menu_;
};

} // namespace velmora
