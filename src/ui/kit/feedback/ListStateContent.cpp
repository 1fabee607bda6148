/*
 * Picks the empty-state content for a list's state; missing and empty fall back to the ready
 * content when they have none of their own.
 */
#include "kit/feedback/ListStateContent.h"

namespace velmora {

AppEmptyStateContent listStateContent(ListState state, const std::optional<QString> &errorMessage,
                                      ListStateContents contents)
{
    switch (state) {
    case ListState::loading:
        return std::move(contents.loading);
    case ListState::failed:
        // A failure always gets the warning triangle and no action, with the error text as
        // message, or an empty message without one.
        return { std::move(contents.failedTitle), errorMessage.value_or(QString()),
                 QStringLiteral("exclamationmark.triangle"), std::nullopt };
    case ListState::missing:
        return std::move(contents.missing).value_or(std::move(contents.ready));
    case ListState::empty:
        return std::move(contents.empty).value_or(std::move(contents.ready));
    case ListState::ready:
        return std::move(contents.ready);
    }
    Q_UNREACHABLE();
}

} // namespace velmora
