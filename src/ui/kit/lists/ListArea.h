#pragma once

#include "ListState.h"

#include <QStackedWidget>

#include <optional>

class QLabel;

namespace velmora {

class AppEmptyStateView;

// The list area of a sidebar: its rows, or in their place a spinner over a loading text, an
// error state (a fixed title over the model's message), or nothing at all.
class ListArea : public QStackedWidget {
    Q_OBJECT

public:
    enum class State { loading, error, blank, list };

    // The first that applies: loading, an error message, an empty list, else the rows.
    [[nodiscard]] static State stateFor(bool isLoading, const std::optional<QString> &errorMessage, bool isEmpty);
    // The same for a workspace list whose shown rows may be fewer than it holds.
    [[nodiscard]] static State stateFor(ListState state, bool hasShownRows);

    // Takes the list widget over.
    ListArea(const QString &loadingText, const QString &errorTitle, QWidget *list, QWidget *parent = nullptr);

    [[nodiscard]] State state() const { return state_; }
    // The message is shown in the error state only.
    void setState(State state, const std::optional<QString> &errorMessage = std::nullopt);

    [[nodiscard]] QLabel *loadingLabel() const { return loadingLabel_; }
    [[nodiscard]] AppEmptyStateView *errorView() const { return errorView_; }

private:
    QString errorTitle_;
    QWidget *loading_;
    QLabel *loadingLabel_;
    AppEmptyStateView *errorView_;
    QWidget *blank_;
    QWidget *list_;
    State state_ = State::list;
};

} // namespace velmora
