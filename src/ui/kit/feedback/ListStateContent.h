#pragma once

#include "ListState.h"
#include "kit/feedback/AppEmptyStateView.h"

#include <optional>

namespace velmora {

// What a tab's detail pane says for each state of its list. A state without content of its own
// says what `ready` says; a failure shows the list's error line under its title.
struct ListStateContents {
    AppEmptyStateContent loading;
    QString failedTitle;
    std::optional<AppEmptyStateContent> missing;
    std::optional<AppEmptyStateContent> empty;
    AppEmptyStateContent ready;
};

[[nodiscard]] AppEmptyStateContent listStateContent(ListState state, const std::optional<QString> &errorMessage,
                                                    ListStateContents contents);

} // namespace velmora
