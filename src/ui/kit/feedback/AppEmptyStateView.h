#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace velmora {

class AppButton;
class SymbolView;

// The one button of an empty state.
struct AppEmptyStateAction {
    QString title;
    std::optional<QString> systemImage;
    std::function<void()> action;
};

// What an empty pane says: a symbol, a short title, a message (which may carry a model error)
// and, when the user can do something about it, one action.
struct AppEmptyStateContent {
    QString title;
    QString message;
    QString systemImage;
    std::optional<AppEmptyStateAction> primaryAction;
};

// The placeholder of a pane with nothing to show: a centred column, at most 360 pixels wide,
// of the symbol, the title and the message (both wrapped and centred) and the action's primary
// button, if there is one. It fills the pane it stands in.
class AppEmptyStateView : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumColumnWidth = 360;

    explicit AppEmptyStateView(AppEmptyStateContent content = {}, QWidget *parent = nullptr);

    void setContent(AppEmptyStateContent content);

    [[nodiscard]] QWidget *column() const { return column_; }
    [[nodiscard]] QLabel *titleLabel() const { return title_; }
    [[nodiscard]] QLabel *messageLabel() const { return message_; }
    // The action's button; none without an action.
    [[nodiscard]] AppButton *actionButton() const { return button_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeColumn();
    [[nodiscard]] int columnHeight(int width) const;

    QWidget *column_;
    QVBoxLayout *layout_;
    SymbolView *symbol_;
    QLabel *title_;
    QLabel *message_;
    AppButton *button_ = nullptr;
    std::optional<AppEmptyStateAction> action_;
};

} // namespace velmora
